// Type parameters of a derived type: the names of its heading, each a component of the type marked
// SA_TYPEPARAM and declared by an INTEGER statement with KIND or LEN; while the definition is read,
// a name standing for each on the level's chains (a constant of unknown value for a KIND parameter,
// a variable for a LEN one), so that the components' kinds, bounds and lengths may use it; and the
// values a declaration or a structure constructor gives them.
#include "statements.h"

#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>
#include <vector>

static bool named(const locsym *sym, const char *name, int len)
{
  return (int)strlen(sym->name) == len && memcmp(sym->name, name, (size_t)len) == 0;
}

static tparamnode *paramnamed(const typedefent *def, const char *name, int len)
{
  for (tparamnode *p = def->params; p; p = p->next)
    if (named(p->comp, name, len)) return p;
  return nullptr;
}

// The heading's parameter at the name token: a component of the type and the name standing for it.
static bool addparam(typedefent *def, tparamnode ***tail)
{
  const char *name = (const char *)stmtbuf + tokpos;
  if (paramnamed(def, name, toklen)) {
    errmsg(22, "");
    return false;
  }
  locsym *comp = loc_lookup(name, toklen, LK_INSERT, NS_COMPONENT);
  if (!comp) {
    errmsg(24, "");
    return false;
  }
  comp->sclass = SC_VAR;
  comp->attrs |= SA_TYPEPARAM;
  def->type->attrs |= SA_TYPEPARAM;
  comp->link = def->type;
  markuse(comp, QB_DECL, tokpos);
  symnode *node = (symnode *)qcalloc(localpool, sizeof(symnode));
  node->sym = comp;
  if (def->tail) def->tail->next = node;
  else def->type->members.list = node;
  def->tail = node;
  tparamnode *p = (tparamnode *)qcalloc(localpool, sizeof(tparamnode));
  p->comp = comp;
  p->standin = loc_chained_symbol(name, toklen);
  if (p->standin) {
    p->standin->sclass = SC_VAR;
    p->standin->usage |= QB_DECL | QB_SET;
  }
  **tail = p;
  *tail = &p->next;
  return true;
}

bool typeparamnames(locsym *type)
{
  typedefent *def = typedeftop();
  if (def && def->type != type) def = nullptr;
  if (def) def->level = (uint8_t)scopelevel;
  tparamnode **tail = def ? &def->params : nullptr;
  gettok();
  do {
    gettok();
    if (tokkind != TT_NAME) {
      errmsg(24, "");
      return false;
    }
    if (def && !addparam(def, &tail)) return false;
    gettok();
  } while (tokis(','));
  if (!closeparen()) return false;
  return true;
}

static void paramsof(const locsym *type, std::vector<locsym *> *out, int depth);

// The name standing for a parameter takes its declaration: a constant of unknown value for a KIND
// parameter, a variable for a LEN one.
static void standfor(locsym *s, const typedesc *t, bool kind)
{
  if (!s) return;
  s->type = *t;
  s->sclass = kind ? SC_PAR : SC_VAR;
  if (kind) s->attrs |= SA_PARAMETER;
}

void typeparamsinherit(locsym *parent)
{
  typedefent *def = typedeftop();
  if (!def || !def->type || !parent || !hastypeparams(parent)) return;
  static std::vector<locsym *> params; // reused: one definition at a time
  params.clear();
  paramsof(parent, &params, 0);
  def->level = (uint8_t)scopelevel;
  tparamnode **tail = &def->params;
  while (*tail) tail = &(*tail)->next;
  for (locsym *comp : params) {
    tparamnode *p = (tparamnode *)qcalloc(localpool, sizeof(tparamnode));
    p->comp = comp;
    p->inherited = true;
    bool kind = comp->attrs & SA_KINDPARAM;
    if (!kind) def->lenparams = 1;
    p->standin = loc_chained_symbol(comp->name, (int)strlen(comp->name));
    if (p->standin) p->standin->usage |= QB_DECL | QB_SET;
    standfor(p->standin, &comp->type, kind);
    *tail = p;
    tail = &p->next;
  }
}

void typeparamsend(typedefent *def)
{
  if (!def) return;
  for (tparamnode *p = def->params; p; p = p->next) {
    loc_unchain(p->standin, def->level);
    // A parameter needs its declaration as a dummy does: the implicit rules or message 136.
    if (!p->inherited && p->comp->type.code == DT_UNK) implicittype(p->comp, tokpos);
  }
  def->params = nullptr;
}

static bool listhas(const attrlist *list, int code)
{
  for (int i = 0; i < list->count; i++)
    if (list->codes[i] == code) return true;
  return false;
}

bool typeparamattrs(const attrlist *list) { return listhas(list, AT_KIND) || listhas(list, AT_LEN); }

// The value of the constant expression just read as a kind: 0 when not worked out or no kind.
static int16_t kindvalue()
{
  int64_t v = 0;
  if (!expres.isconst || !expres.known || !intvalr(&expres.type, &expres.value, &v)) return 0;
  return v > 0 && v <= INT16_MAX ? (int16_t)v : 0;
}

// One parameter's declaration at its name token, with the default value after "="; false to stop.
static bool paramdecl(typedefent *def, const typedesc *t, bool kind)
{
  tparamnode *p = tokkind == TT_NAME ? paramnamed(def, (const char *)stmtbuf + tokpos, toklen) : nullptr;
  if (!p || p->inherited) {
    errmsg(tokkind == TT_NAME ? 633 : 24, "");
    return false;
  }
  locsym *comp = p->comp;
  if (comp->type.code != DT_UNK) {
    msgargs[0].settype(&comp->type);
    msgargs[1].setstr(symname(comp));
    errmsg(14, "qs");
  }
  comp->type = *t;
  if (kind) comp->attrs |= SA_KINDPARAM;
  else def->lenparams = 1;
  markuse(comp, QB_DECL, tokpos);
  standfor(p->standin, t, kind);
  gettok();
  if (!tokis('=')) return true;
  if (!expr(EX_VALUE | EXO_CONSTVAL)) return false;
  chkintres();
  // A KIND parameter's default is a kind: a constant expression.
  if (kind && !expres.isconst) errmsg(170, "");
  p->dflt = kind ? kindvalue() : 0;
  gettok();
  return true;
}

void typeparamdecls(int code, const typedesc *t, const attrlist *list, uint32_t mask)
{
  typedefent *def = typedeftop();
  bool kind = listhas(list, AT_KIND);
  // KIND or LEN alone, of an INTEGER type, for the parameters of the definition's heading.
  if (!def || !def->type || code != TK_INTEGER || list->count != 1 || mask) {
    errmsg(633, "");
    return;
  }
  for (;;) {
    if (!paramdecl(def, t, kind)) return;
    if (tokiseos()) return;
    if (!tokis(',')) {
      errmsg(20, "");
      return;
    }
    gettok();
  }
}

// A parameter's place among its type's, where a parent's come first.
static int paramindex(const locsym *type, const locsym *param)
{
  static std::vector<locsym *> params; // reused: one selector at a time
  params.clear();
  paramsof(type, &params, 0);
  for (size_t i = 0; i < params.size(); i++)
    if (params[i] == param) return (int)i;
  return -1;
}

int kindparamat(int from, int *dflt)
{
  const typedefent *def = typedeftop();
  if (!def || !def->type || !def->params) return -1;
  int p = from, start, len, type;
  peektok(&p, &start, &len, &type);
  if (len == 4 && type == TT_NAME && tokcmp((const char *)stmtbuf + start, "KIND", 4) == 0 && nextchar(p) == '=') {
    peektok(&p, &start, &len, &type);
    peektok(&p, &start, &len, &type);
  }
  if (len <= 0 || type != TT_NAME || nextchar(p) != ')') return -1;
  const tparamnode *n = paramnamed(def, (const char *)stmtbuf + start, len);
  if (!n || !(n->comp->attrs & SA_KINDPARAM)) return -1;
  *dflt = n->dflt;
  return paramindex(def->type, n->comp);
}

bool lenparamin(int from, int to)
{
  const typedefent *def = typedeftop();
  if (!def || !def->lenparams) return false;
  for (int p = from; p < to && p < stmtlen;) {
    int start, len, type;
    peektok(&p, &start, &len, &type);
    if (len <= 0) break;
    if (type != TT_NAME) continue;
    const tparamnode *n = paramnamed(def, (const char *)stmtbuf + start, len);
    if (n && !(n->comp->attrs & SA_KINDPARAM)) return true;
  }
  return false;
}

// ------------------------------------------------------------------ values

// The parameters of a type in the order its values are given: a parent's before its own.
static void paramsof(const locsym *type, std::vector<locsym *> *out, int depth)
{
  for (const symnode *n = type->members.list; n; n = n->next) {
    locsym *comp = n->sym;
    if ((comp->attrs & SA_PARENTCOMP) && depth < MAXCONSPARENTS) {
      if (const locsym *p = parenttype(type)) paramsof(p, out, depth + 1);
    } else if (comp->attrs & SA_TYPEPARAM) {
      out->push_back(comp);
    }
  }
}

bool hastypeparams(const locsym *type)
{
  for (int depth = 0; type && depth < MAXCONSPARENTS; depth++) {
    if (type->attrs & SA_TYPEPARAM) return true;
    type = parenttype(type);
  }
  return false;
}

// The parameter a value is for: by its keyword, else the next in order; none when there is none.
static const locsym *valuefor(const std::vector<locsym *> &params, const char *keyword, int len, size_t next)
{
  if (!keyword) return next < params.size() ? params[next] : nullptr;
  for (const locsym *p : params)
    if (named(p, keyword, len)) return p;
  return nullptr;
}

// The KIND values the declaration being read gives, by the parameters' places; given marks a
// declaration with a list.
static struct {
  bool given;
  int16_t vals[KINDPARAMMAX];
} declkinds;

void kindvalsclear() { declkinds.given = false; }

bool declkindvals(int16_t *vals)
{
  if (!declkinds.given) return false;
  for (int i = 0; i < KINDPARAMMAX; i++) vals[i] = declkinds.vals[i];
  return true;
}

// The value for the parameter at place i: the kind worked out, -1 one not worked out.
static void keepkind(const std::vector<locsym *> &params, const locsym *param, int16_t v)
{
  for (size_t i = 0; i < params.size() && i < (size_t)KINDPARAMMAX; i++)
    if (params[i] == param) declkinds.vals[i] = v;
}

int typeparamvalues(const locsym *type)
{
  static std::vector<locsym *> params; // reused: declarations are read one at a time
  params.clear();
  if (type) paramsof(type, &params, 0);
  // A type whose definition is not in sight (not yet defined, or known by its name alone) has its
  // values read unchecked.
  bool check = !params.empty();
  declkinds.given = check;
  for (int16_t &v : declkinds.vals) v = 0;
  gettok();
  for (size_t next = 0;; next++) {
    gettok();
    // A keyword names the parameter; ":" is a deferred value, "*" an assumed one.
    const char *keyword = nullptr;
    int kwlen = 0, kwpos = tokpos;
    if (tokkind == TT_NAME && nextchar(stmtpos) == '=' && nextchar(stmtpos + 1) != '=') {
      keyword = (const char *)stmtbuf + tokpos;
      kwlen = toklen;
      gettok();
      gettok();
    }
    const locsym *param = check ? valuefor(params, keyword, kwlen, next) : nullptr;
    if (check && !param) {
      msgloc(kwpos);
      errmsg(keyword ? 24 : 7, "");
      return -2;
    }
    bool kind = param && (param->attrs & SA_KINDPARAM);
    if ((tokis(':') || tokis('*')) && (nextchar(stmtpos) == ',' || nextchar(stmtpos) == ')')) {
      // A KIND parameter's value is a constant, never deferred or assumed.
      if (kind) errmsg(170, "");
      gettok();
    } else {
      // Read as a kind selector is: the names of a host or a module are visible at once.
      stmtpos = tokpos;
      bool held = inselector;
      inselector = true;
      uint32_t cls = expr(EX_VALUE | EXO_CONSTVAL);
      inselector = held;
      if (!cls) return -2;
      chkintres();
      if (kind && !expres.isconst) errmsg(170, "");
      if (kind) {
        int16_t v = kindvalue();
        keepkind(params, param, v ? v : -1);
      }
      gettok();
    }
    if (tokis(')')) return 0;
    if (!tokis(',')) {
      errmsg(7, "");
      return -2;
    }
  }
}

// The parenthesis just read closes with another opening right after it.
static bool secondgroup()
{
  int p = stmtpos;
  for (int depth = 1; depth > 0;) {
    int c = peekchar(&p);
    if (c < 0) return false;
    if (c == '(' || c == '[') depth++;
    else if (c == ')' || c == ']') depth--;
  }
  return peekchar(&p) == '(';
}

int consparams(const locsym *type)
{
  if (!hastypeparams(type) || !secondgroup()) return 0;
  stmtpos = tokpos;
  if (typeparamvalues(type) == -2) return -2;
  gettok();
  if (!tokis('(')) {
    errmsg(17, "");
    return -2;
  }
  return 0;
}
