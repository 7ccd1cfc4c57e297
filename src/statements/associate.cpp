// ASSOCIATE and END ASSOCIATE, and the associate names that they and SELECT TYPE declare: each takes
// its selector's type, length, rank and attributes in the construct's own scoping level, and the
// name of a variable's selector stands for that variable, so that its sets and references are the
// variable's.
#include "statements.h"

#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <vector>

// The classes a selector may have: any variable, left unmarked (its uses come through the name),
// and any value.
static constexpr uint32_t SELCLASSES = EX_VALUE | EX_SCALAR | EX_ARRAY | EX_SECTION | EX_STRUCT | EX_STRUCTARR |
                                       EX_STRUCTSECT | EX_ARRAYEXPR | EX_FUNCREF | EX_ARRAYFUNC | EX_ARRCONS |
                                       EX_STRUCTCONS | EX_DTVALUE | EX_DTARRAY;

// The attributes an associate name shares with a variable it stands for.
static constexpr uint32_t SHAREDATTRS = SA_TARGET | SA_VOLATILE;

static bool variableclass(uint32_t cls)
{
  return cls == EX_SCALAR || cls == EX_ARRAY || cls == EX_SECTION || cls == EX_STRUCT || cls == EX_STRUCTARR ||
         cls == EX_STRUCTSECT;
}

static bool datasym(const locsym *s)
{
  return s && (s->sclass == SC_VAR || s->sclass == SC_REC || s->sclass == SC_REC90 || s->sclass == SC_UNK);
}

// The dimensions of an associate name of the given rank: the variable's own for a whole array of
// constant bounds, else from 1 with an upper bound that is not known here.
static dimnode *assocdims(int rank, const dimnode *from)
{
  bool same = from != nullptr;
  int n = 0;
  for (const dimnode *d = from; d; d = d->next, n++)
    if (d->flags) same = false;
  if (n != rank) same = false;
  dimnode *head = nullptr, **link = &head;
  for (int i = 0; i < rank && i < MAXDIMS; i++) {
    dimnode *d = (dimnode *)qcalloc(localpool, sizeof(dimnode));
    if (same) {
      d->lower = from->lower;
      d->upper = from->upper;
      from = from->next;
    } else {
      d->lower = 1;
      d->flags = DF_NOUPPER;
    }
    *link = d;
    link = &d->next;
  }
  return head;
}

locsym *assocname(const char *name, int len, const typedesc *type, const selinfo *sel)
{
  locsym *pos1, *pred;
  int hash = loc_levelhash(name, len);
  locsym *sym = loc_chain_search(name, len, 0, 0, hash, scopelevel, &pos1, &pred);
  if (!sym) sym = loc_new_symbol(name, len, 0, 0, hash, pos1, pred);
  // A selector whose type is not known (its analysis failed) leaves the name to the implicit rules,
  // as an undeclared name would be.
  sym->type = *type;
  sym->sclass = type->code == DT_REC90 ? SC_REC90 : type->code == DT_REC ? SC_REC : SC_VAR;
  sym->attrs |= sel->attrs;
  if (sel->rank > 0) sym->dims = assocdims(sel->rank, sel->dims);
  sym->assocvar = sel->var;
  // Its own uses are its selector's: nothing of its usage is its own to report.
  sym->usage |= QB_DECL | QB_SET | QB_REF;
  sym->firstline = (uint32_t)stmtline;
  return sym;
}

bool selectorexpr(selinfo *out)
{
  uint32_t cls = expr(SELCLASSES);
  if (!cls) return false;
  *out = selinfo{expres.type, expres.rank, nullptr, 0, nullptr, nullptr};
  locsym *s = expres.sym;
  if (!variableclass(cls) || !datasym(s)) return true;
  bool whole = expres.npath <= 1;
  locsym *base = whole || !expres.base ? s : expres.base;
  out->var = base;
  out->attrs = (s->attrs | base->attrs) & SHAREDATTRS;
  if (s->attrs & SA_POINTER) out->attrs |= SA_TARGET;
  if (whole) out->name = s->name;
  if (whole && cls == EX_ARRAY) out->dims = s->dims;
  return true;
}

// One item of an ASSOCIATE list as read, before the construct's level is open.
struct associtem {
  int namepos, namelen;
  selinfo sel;
};

static std::vector<associtem> items; // reused by every ASSOCIATE statement

// Past a selector whose analysis failed: the position after the "," that ends it at depth 0, or the
// closing ")" of the list.
static int nextitem(int pos, int close)
{
  int depth = 0;
  while (pos < close) {
    int start, len, type;
    peektok(&pos, &start, &len, &type);
    if (type != TT_OTHER || len != 1) continue;
    uint8_t c = stmtbuf[start];
    if (c == '(' || c == '[') depth++;
    else if (c == ')' || c == ']') depth--;
    else if (c == ',' && depth == 0) return pos;
  }
  return close;
}

// The list "(a => selector, ...)": false when it is not well formed.
static bool assoclist(int close)
{
  items.clear();
  for (;;) {
    gettok();
    if (tokkind != TT_NAME) {
      errmsg(24, "");
      return false;
    }
    associtem it{tokpos, toklen, selinfo{}};
    if (!(stmtpos + 1 < stmtlen && stmtbuf[stmtpos] == '=' && stmtbuf[stmtpos + 1] == '>')) {
      msgloc(stmtpos);
      errmsg(33, "");
      return false;
    }
    stmtpos += 2;
    if (selectorexpr(&it.sel)) {
      items.push_back(it);
      gettok();
    } else {
      items.push_back(it);
      stmtpos = nextitem(stmtpos, close);
      if (stmtpos >= close) {
        stmtpos = close;
        gettok();
      } else {
        continue;
      }
    }
    if (tokis(')')) return true;
    if (!tokis(',')) {
      errmsg(7, "");
      return false;
    }
  }
}

void shassociate()
{
  if (!stmtorderkind(curkind)) return;
  if (explpar(1)) return;
  int close = matchparen(tokpos);
  if (!close) {
    errmsg(7, "");
    return;
  }
  bool wellformed = assoclist(close);
  stmtpos = close + 1;
  if (wellformed) expeos(1);
  // The construct opens in any case, so that its END ASSOCIATE and the names read find it.
  nestscope(NEST_ASSOC);
  if (!consopen(NEST_ASSOC)) return;
  for (const associtem &it : items)
    assocname((const char *)stmtbuf + it.namepos, it.namelen < MAXNAME ? it.namelen : MAXNAME, &it.sel.type,
              &it.sel);
}

void shendassociate()
{
  if (stmtorderkind(curkind)) consend(NEST_ASSOC, SK_ENDASSOCIATE);
}
