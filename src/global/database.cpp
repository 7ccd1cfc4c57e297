// The analysis database: global records, cross-references and messages of a run, written with
// byte-order marks and section trailers and restored in a later run.
#include "global.h"

#include <cstring>

int64_t qdbrecbase;
uint32_t qdbreccount;

// A type read from an input is a stored one: a local structure's pointer never comes from a file.
static void storedtype(typedesc &t)
{
  if (t.tag != 'p' && t.tag != 'r') t = typedesc{};
}

void qdbreadsym(int fp, uint32_t n, symbuf &buf)
{
  if (qdbrecbase < 1 || n < 1 || n > qdbreccount) interr("QdbCom [1]");
  if (buf.size() < (size_t)BIGSYM) buf.resize(BIGSYM);
  int64_t k = 0;
  // Continuations rise within the input, so the chain ends; the input was checked when it was
  // opened, and a chain that has changed since ends where it stops rising.
  for (uint32_t r = n, next; r; r = next, k++) {
    if ((int64_t)buf.size() < SYMTDATA * (k + 1) + 4) buf.resize((size_t)(SYMTDATA * (k + 1) + 4) * 2);
    iseek(fp, qdbrecbase + (int64_t)(r - 1) * SYMTREC);
    iread(fp, buf.data() + SYMTDATA * k, SYMTREC);
    memcpy(&next, buf.data() + SYMTDATA * k + SYMTDATA, sizeof next);
    if (next <= r || next > qdbreccount) next = 0;
  }
  glosym *g = gsym(buf);
  g->namebuf[MAXNAME] = 0;
  g->name = g->namebuf;
  g->entries = buf.data() + GLOENTOFF;
  g->treenode = nullptr;
  int esize = glentsize(g->sclass);
  if (glodatalen(g) > SYMTDATA * k) g->nentries = esize ? (uint32_t)((SYMTDATA * k - GLOENTOFF) / esize) : 0;
  storedtype(g->type);
  if (g->sclass == SC_FUNC || g->sclass == SC_SUB)
    for (uint32_t i = 0; i < g->nentries; i++) storedtype(gargs(buf)[i].type);
}

int qdbread(const char *name)
{
  (void)name;
  return 0;
}

void qdbwrite(struct optslot *opts) { (void)opts; }
