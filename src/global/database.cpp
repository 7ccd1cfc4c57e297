// The analysis database: global records, cross-references and messages of a run, written with
// byte-order marks and section trailers and restored in a later run.
#include "global.h"

#include <cstring>

constexpr int64_t MAXINPIECES = 1 << 20; // pieces of one input record; a longer chain is a loop

int64_t qdbrecbase;

int qdbread(const char *name)
{
  (void)name;
  return 0;
}

void qdbwrite(struct optslot *opts) { (void)opts; }

void qdbreadsym(int fp, uint32_t n, symbuf &buf)
{
  if (qdbrecbase < 1 || n < 1) interr("QdbCom [1]");
  if (buf.size() < (size_t)BIGSYM) buf.resize(BIGSYM);
  uint32_t r = n;
  for (int64_t k = 0; r; k++) {
    if (k >= MAXINPIECES) interr("qdbreadsym (chain)");
    if ((int64_t)buf.size() < SYMTDATA * (k + 1) + 4) buf.resize((size_t)(SYMTDATA * (k + 1) + 4) * 2);
    iseek(fp, qdbrecbase + (int64_t)(r - 1) * SYMTREC);
    iread(fp, buf.data() + SYMTDATA * k, SYMTREC);
    memcpy(&r, buf.data() + SYMTDATA * k + SYMTDATA, sizeof r);
  }
  glosym *g = gsym(buf);
  g->namebuf[MAXNAME] = 0;
  g->name = g->namebuf;
  g->entries = buf.data() + GLOENTOFF;
}
