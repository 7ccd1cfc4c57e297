// COMMON, DIMENSION and EQUIVALENCE statements and the EQUIVALENCE scratch records: COMMON
// members join their blocks in declaration order; DIMENSION declares arrays; EQUIVALENCE objects
// are checked for what the statement alone shows and written, in the reporting pass, for the
// deferred layout at the unit's first executable statement.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

int datafpno;
int eqvfpno;
int ndatarecs;
int neqvrecs;
void *dataobjs;
void *datavals;

static const char BLANKCOMMON[] = "BLANK-COMMON";



// The block named after a '/' just read; null when the statement ends.
static locsym *comblock()
{
  gettok();
  locsym *blk;
  if (tokis('/')) {
    blk = loc_lookup(BLANKCOMMON, (int)sizeof BLANKCOMMON - 1, LK_INSERT | LK_NOLENCHK, SC_COM);
  } else {
    if (tokkind != TT_NAME) {
      errmsg(3, "");
      return nullptr;
    }
    blk = loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, SC_COM);
    gettok();
    if (!tokis('/')) {
      errmsg(5, "");
      return nullptr;
    }
  }
  if (!blk) {
    errmsg(24, "");
    return nullptr;
  }
  if (blk->sclass != SC_UNK && blk->sclass != SC_COM) {
    blk->usage |= QB_BADUSE;
    errmsg(22, "");
    return nullptr;
  }
  if (blk->sclass != SC_COM) blk->firstline = (uint32_t)stmtline;
  blk->sclass = SC_COM;
  blk->usage |= QB_DECL;
  return blk;
}

// The first test a COMMON member fails, 0 when it may join; 455 is a note, the member still joins.
static int comrefusal(const locsym *m)
{
  if (m->usage & QB_DUM) return 50;
  if (m->flags & CP_PTRBASED) return 263;
  if (m->flags & CP_COMBLK) return 88;
  if (m->attrs & SA_USERENAME) return 614;
  if (m->sclass == SC_FUNC || m->qual == SQ_FUNCVAR) return 720;
  if (m->attrs & SA_ALLOCATABLE) return 722;
  if (hpflevel && m->sclass == SC_TEMPLATE) return 581;
  return 0;
}

static void addmember(locsym *blk, locsym *m)
{
  m->flags = (uint8_t)((m->flags & ~CP_EQVGRP) | CP_COMBLK);
  m->link = blk;
  comnode *node = (comnode *)qcalloc(localpool, sizeof(comnode));
  node->sym = m;
  node->bits = (uint32_t)stmtline;
  comnode **tail = &blk->members.common;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
}

// One member: a name with an optional explicit shape.
static int commember(locsym *blk)
{
  int pos = tokpos;
  locsym *m = nullptr;
  int rc = entdecl(&m, DECL_COMMON | DECL_EXPLICIT);
  if (rc == -2) return -2;
  gettok();
  if (rc == -1) return -1;
  int refusal = comrefusal(m);
  msgloc(pos);
  if (refusal == 88) {
    msgargs[0].setstr(symname(m->link));
    errmsg(88, "s");
    return -1;
  }
  if (refusal) {
    errmsg(refusal, "");
    return -1;
  }
  if (m->attrs & SA_SAVE) {
    errmsg(455, "");
    msgloc(tokpos);
  }
  addmember(blk, m);
  return 0;
}

void shcommon()
{
  if (!stmtorderkind(curkind)) return;
  gettok();
  locsym *blk = nullptr;
  if (tokis('/')) {
    blk = comblock();
    if (!blk) return;
    gettok();
  } else {
    blk = loc_lookup(BLANKCOMMON, (int)sizeof BLANKCOMMON - 1, LK_INSERT | LK_NOLENCHK, SC_COM);
    if (!blk) return;
    if (blk->sclass != SC_COM) blk->firstline = (uint32_t)stmtline;
    blk->sclass = SC_COM;
    blk->usage |= QB_DECL;
  }
  for (;;) {
    if (commember(blk) == -2) return;
    if (tokiseos()) return;
    if (tokis(',')) {
      gettok();
      if (!tokis('/')) continue;
    } else if (!tokis('/')) {
      errmsg(6, "");
      return;
    }
    blk = comblock();
    if (!blk) return;
    gettok();
  }
}

// ======================================================================================
// DIMENSION
// ======================================================================================

void shdimension()
{
  if (!stmtorderkind(curkind)) return;
  gettok();
  if (langlevel >= 2 && optdcolon() == -2) return;
  for (;;) {
    locsym *sym;
    if (entdecl(&sym, 0) == -2) return;
    gettok();
    if (tokis('/')) {
      if (!skipvalues()) return;
      gettok();
    }
    if (tokiseos()) return;
    if (!tokis(',')) {
      errmsg(6, "");
      return;
    }
    gettok();
  }
}

// ======================================================================================
// EQUIVALENCE
// ======================================================================================

// A constant integer of the object, the expression next: 0 with its value, 1 for a value that is
// not constant (message 170), 2 for a constant whose value is not known (passed over silently),
// -1 when the expression failed. The token after the expression is current.
static int eqvconst(int32_t *value)
{
  int pos = stmtpos;
  if (!expr(EX_VALUE | EXO_CONSTVAL)) return -1;
  int64_t v = 0;
  bool isconst = expres.isconst, known = expres.known && intvalr(&expres.type, &expres.value, &v);
  gettok();
  if (!isconst) {
    msgloc(pos);
    errmsg(170, "");
    msgloc(tokpos);
    return 1;
  }
  if (!known) return 2;
  *value = (int32_t)(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
  return 0;
}

// The rest of a parenthesis whose value could not be taken: to its ')'.
static void eqvskip()
{
  while (!tokiseos() && !tokis(')')) {
    if (tokis('(')) skipparen();
    gettok();
  }
}

// The last character of a substring range, the ":" current; false when the expression failed.
static bool eqvsubstr(locsym *sym, int32_t first, int32_t *last, int *result)
{
  if (stmtpos < stmtlen && stmtbuf[stmtpos] == ')') {
    gettok();
    *last = 0;
    return true;
  }
  int32_t v = 1;
  int rc = eqvconst(&v);
  if (rc < 0) return false;
  if (rc) {
    *result = 2;
    v = 1;
  } else if (v < 1) {
    msgargs[0].setsym(sym);
    errmsg(169, "y");
    v = 1;
  } else if (v < first) {
    errmsg(123, "");
  }
  *last = v;
  return true;
}

// A subscript list, its first subscript next; false when an expression failed.
static bool eqvsubs(int rc, int32_t v, int *nsubs, int32_t *subs, int *result)
{
  for (;;) {
    if (rc < 0) return false;
    if (rc) *result = 2;
    else if (*nsubs < EQVSUBS) subs[*nsubs] = v;
    if (*nsubs >= EQVSUBS) errmsg(23, "");
    ++*nsubs;
    if (!tokis(',')) return true;
    rc = eqvconst(&v);
  }
}

int equivobj(locsym **sym, int *nsubs, int32_t *subs, int32_t *first, int32_t *last)
{
  *sym = nullptr;
  *nsubs = 0;
  *first = *last = 0;
  if (tokkind != TT_NAME) {
    errmsg(24, "");
    return 0;
  }
  locsym *s = loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0);
  if (!s) {
    errmsg(24, "");
    return 0;
  }
  *sym = s;
  if (s->sclass == SC_UNK) s->sclass = SC_VAR;
  int refusal = 0;
  if (s->sclass != SC_VAR && !(langlevel >= 2 && s->sclass == SC_REC90)) refusal = 229;
  else if (s->qual == SQ_FUNCVAR) refusal = 239;
  else if (s->usage & QB_DUM) refusal = 240;
  else if (s->flags & CP_PTRBASED) refusal = 241;
  else if (s->attrs & SA_USERENAME) refusal = 614;
  else if ((s->attrs & SA_USEASSOC) && s->owner == loc_current_unit()) refusal = 229; // its storage is the module's
  else if (s->attrs & SA_POINTER) refusal = 724;
  else if (s->attrs & SA_ALLOCATABLE) refusal = 725;
  if (refusal) {
    msgargs[0].setsym(s);
    errmsg(refusal, refusal == 229 || refusal == 241 ? "y" : "");
    s->usage |= QB_BADUSE;
  } else {
    s->usage |= QB_EQV;
  }
  int result = refusal ? 2 : 1;
  bool subsdone = false;
  gettok();
  while (tokis('(')) {
    int32_t v = 1;
    int rc = 0;
    if (stmtpos < stmtlen && stmtbuf[stmtpos] == ':') {
      gettok();
    } else {
      rc = eqvconst(&v);
      if (rc < 0) return 0;
    }
    if (tokis(':')) {
      if (rc) {
        result = 2;
        v = 1;
      } else if (v < 1) {
        msgargs[0].setsym(s);
        errmsg(169, "y");
        v = 1;
      }
      *first = v;
      if (!eqvsubstr(s, v, last, &result)) return 0;
    } else if (subsdone) {
      errmsg(87, "");
      eqvskip();
    } else {
      subsdone = true;
      if (!eqvsubs(rc, v, nsubs, subs, &result)) return 0;
    }
    if (!tokis(')')) {
      errmsg(7, "");
      return 0;
    }
    gettok();
  }
  return result;
}

static void eqvwrite(const eqvrec *rec)
{
  if (!reportpass) return;
  if (neqvrecs == 0) {
    if (!eqvfpno) eqvfpno = iopen(nullptr, 35, nullptr, 0);
    else iseek(eqvfpno, 0);
  }
  if (!eqvfpno) return;
  neqvrecs++;
  iwrite(eqvfpno, rec, (int)sizeof *rec);
}

void shequivalence()
{
  if (!stmtorderkind(curkind)) return;
  gettok();
  for (;;) {
    if (!tokis('(')) {
      errmsg(17, "");
      return;
    }
    gettok();
    for (;;) {
      eqvrec rec = {};
      int nsubs = 0;
      int rc = equivobj(&rec.sym, &nsubs, rec.subs, &rec.first, &rec.last);
      if (rc != 1) rec.sym = nullptr;
      rec.nsubs = (uint32_t)nsubs;
      rec.more = tokis(',') ? 1 : 0;
      rec.line = (uint32_t)stmtline;
      eqvwrite(&rec);
      if (rc == 0) return;
      if (!rec.more) break;
      gettok();
    }
    if (!tokis(')')) {
      errmsg(7, "");
      return;
    }
    gettok();
    if (tokiseos()) return;
    if (!tokis(',')) {
      errmsg(20, "");
      return;
    }
    gettok();
  }
}
