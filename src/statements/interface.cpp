// INTERFACE blocks: the generic specification of the block with its descriptor and operator
// record, the interface bodies read as units of their own with a fresh statement order and
// implicit typing, MODULE PROCEDURE lists, and END INTERFACE, which gives the enclosing unit or
// body back the parser state it had at its INTERFACE statement.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../global/global.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>
#include <vector>

int intf_state;
gennode *unitgenerics;
genintf *curintf; // the block being read, none outside
static int intfnest;     // open blocks; a block may sit in a body of another
static gennode *unitgenericstail;

// The parser state an INTERFACE statement puts aside, one frame per open block.
struct intfframe {
  genintf *enclosing;      // the block of the body this block sits in, none for the outermost
  int state;               // intf_state before the statement
  locsym *unit;            // current unit, unit ended next and host
  int depth;
  locsym *host;
  int unitkind;
  uint8_t types[NTYPEKW];  // default type codes of the type keywords
  typedesc rules[NIMPLICIT];
  int lines[SECT_END + 1]; // first lines of the statement-order sections
  int section;
  bool impnone, implist;
  uint8_t import;
};

static std::vector<intfframe> frames; // grows with the nesting of blocks in bodies

// The operator names by operator code; codes 0, 1 and 29 have none.
struct opname {
  uint8_t code;
  const char *name;
  int32_t operands;
};

static const opname opnames[30] = {
  {0,  nullptr,    0}, {1,  nullptr,     0}, {2,  "ADD",  2}, {3,  "SUB",  2}, {4,  "MULT", 2},
  {5,  "DIV",      2}, {6,  "EXP",       2}, {7,  "POS",  1}, {8,  "NEG",  1}, {9,  "CCAT", 2},
  {10, "GT",       2}, {11, "GE",        2}, {12, "EQ",   2}, {13, "NE",   2}, {14, "LT",   2},
  {15, "LE",       2}, {16, "NOT",       1}, {17, "AND",  2}, {18, "OR",   2}, {19, "XOR",  2},
  {20, "EQV",      2}, {21, "NEQV",      2}, {22, "N",    1}, {23, "A",    2}, {24, "O",    2},
  {25, "X",        2}, {26, "MATCHES",   2}, {27, "CONTAINS", 2}, {28, "EOR", 2}, {29, nullptr, 0},
};

constexpr int OPNAMEMAX = MAXNAME;     // characters of a user operator's name
constexpr int OPGENMAX = 9 + OPNAMEMAX; // "OPERATOR_" and the name

static bool nextis(uint8_t c) { return stmtpos < stmtlen && stmtbuf[stmtpos] == c; }

static bool tokword(const char *word)
{
  int n = (int)strlen(word);
  return tokkind == TT_NAME && toklen == n && memcmp(stmtbuf + tokpos, word, (size_t)n) == 0;
}

void intfreset()
{
  // Blocks left open at the end of the input give the unit back to the unit that held them.
  if (!frames.empty()) {
    const intfframe &f = frames.front();
    cur_unit = f.unit;
    unit_depth = f.depth;
    host_unit = f.host;
    cur_unit_kind = f.unitkind;
    if (cur_unit) setlevelunit(cur_unit);
  }
  intf_state = INTF_NONE;
  curintf = nullptr;
  intfnest = 0;
  unitgenerics = unitgenericstail = nullptr;
  frames.clear();
}

const char *curintfname() { return curintf && curintf->gensym ? symname(curintf->gensym) : nullptr; }

int inintfbody(const locsym *sym)
{
  return sym && (sym->attrs & SA_INTFBODY) && sym->owner && (sym->owner->attrs & SA_SCOPE2) ? 1 : 0;
}

// ======================================================================================
// Operator names and records
// ======================================================================================

int opcodebyname(const char *name)
{
  for (int c = 2; c <= 28; c++)
    if (strcmp(opnames[c].name, name) == 0) return c;
  return 1;
}

// Every operator reference asks for its generic name: the names are made once.
const char *opgenname(int code)
{
  static char names[29][OPGENMAX + 1];
  if (code < 2 || code > 28 || !opnames[code].name) return nullptr;
  if (!names[code][0]) snprintf(names[code], sizeof names[code], "OPERATOR_%s", opnames[code].name);
  return names[code];
}

void optypedflt(locsym *sym, int code)
{
  if (!sym || sym->type.code != DT_UNK) return;
  if (code == OP_CCAT) settypekw(&sym->type, TK_CHARACTER, SIZE_DEFAULT, 0);
  else if (code >= OP_GT && code <= OP_NEQV) settypekw(&sym->type, TK_LOGICAL, SIZE_DEFAULT, 0);
}

oprec *getdefop(int kind, int code, locsym *gensym) { return getdefopat(scopelevel, kind, code, gensym); }

oprec *getdefopat(int level, int kind, int code, locsym *gensym)
{
  if (!gensym || level < 1 || level > MAXSCOPE) return nullptr;
  scoping_level &lv = scopes[level];
  if (kind == GI_ASSIGNMENT) {
    if (!lv.assign) {
      lv.assign = (oprec *)qcalloc(localpool, sizeof(oprec));
      lv.assign->nopnds = 2;
      lv.assign->gensym = gensym;
    }
    return lv.assign;
  }
  if (kind != GI_OPERATOR || code < 2 || code > 29) return nullptr;
  for (oprec *r = lv.ophead; r; r = r->next)
    if (r->code == code && (code != OP_DEFINED || (r->gensym && strcmp(r->gensym->name, gensym->name) == 0)))
      return r;
  oprec *r = (oprec *)qcalloc(localpool, sizeof(oprec));
  r->code = (uint8_t)code;
  r->nopnds = code == OP_DEFINED ? 0 : opnames[code].operands;
  r->gensym = gensym;
  if (lv.optail) lv.optail->next = r;
  else lv.ophead = r;
  lv.optail = r;
  return r;
}

// ======================================================================================
// Generic specifications
// ======================================================================================

// The operator after OPERATOR "(": its code (1 after an error); a user operator's generic name in buf.
int opspec(char *buf)
{
  gettok();
  if (!tokis('(')) {
    errmsg(17, "");
    return 1;
  }
  gettok();
  if (tokiseos()) {
    errmsg(21, "");
    return 1;
  }
  int code = 1;
  uint8_t c = tokkind == TT_OTHER ? tokchar : 0;
  auto two = [](uint8_t next) {
    if (!nextis(next)) return false;
    stmtpos++;
    return true;
  };
  switch (c) {
  case '!': condmsg(9133, ""); code = OP_OR; break;
  case '&': condmsg(9133, ""); code = OP_AND; break;
  case '*': code = two('*') ? OP_EXP : OP_MULT; break;
  case '+': code = OP_ADD; break;
  case '-': code = OP_SUB; break;
  case '/': code = two('/') ? OP_CCAT : two('=') ? OP_NE : OP_DIV; break;
  case '<': code = two('=') ? OP_LE : two('>') ? OP_NE : OP_LT; break;
  case '>': code = two('=') ? OP_GE : OP_GT; break;
  case '=':
    if (!two('=')) {
      errmsg(33, "");
      return 1;
    }
    code = OP_EQ;
    break;
  case '.': {
    gettok();
    if (tokkind != TT_NAME) {
      errmsg(71, "");
      return 1;
    }
    char name[OPNAMEMAX + 1];
    int n = toklen < OPNAMEMAX ? toklen : OPNAMEMAX;
    memcpy(name, stmtbuf + tokpos, (size_t)n);
    name[n] = 0;
    gettok();
    if (!tokis('.')) {
      errmsg(73, "");
      return 1;
    }
    code = opcodebyname(name);
    if (code < 2) {
      code = OP_DEFINED;
      snprintf(buf, OPGENMAX + 1, "OPERATOR_%s", name);
    } else if (code >= OP_N && code <= OP_X) {
      condmsg(9094, "");
    }
    break;
  }
  default:
    errmsg(6, "");
    return 1;
  }
  gettok();
  if (!tokis(')')) {
    errmsg(7, "");
    return 1;
  }
  return code;
}

int asgnspec()
{
  gettok();
  if (!tokis('(')) {
    errmsg(17, "");
    return -2;
  }
  gettok();
  if (!tokis('=')) {
    errmsg(33, "");
    return -2;
  }
  gettok();
  if (!tokis(')')) {
    errmsg(7, "");
    return -2;
  }
  return 0;
}

static locsym *genlookup(const char *name, int len)
{
  locsym *sym = loc_lookup(name, len, LK_INSERT | LK_NOLENCHK, 0);
  if (!sym) errmsg(24, "");
  return sym;
}

// The generics of defined input/output, named with their parentheses, which no user's name holds.
static const char *const dtionames[] = {"READ(FORMATTED)", "READ(UNFORMATTED)", "WRITE(FORMATTED)", "WRITE(UNFORMATTED)"};

bool genspecahead()
{
  return tokkind == TT_NAME && nextis('(') &&
         (tokword("OPERATOR") || tokword("ASSIGNMENT") || tokword("READ") || tokword("WRITE"));
}

// READ or WRITE, current, then "(FORMATTED)" or "(UNFORMATTED)": the generic's name, or null after
// a message.
static const char *dtiospec()
{
  int base = tokword("WRITE") ? 2 : 0;
  gettok();
  gettok();
  int form = tokword("FORMATTED") ? 0 : tokword("UNFORMATTED") ? 1 : -1;
  if (form < 0) {
    errmsg(24, "");
    return nullptr;
  }
  gettok();
  if (!tokis(')')) {
    errmsg(7, "");
    return nullptr;
  }
  return dtionames[base + form];
}

const char *genspecname(int *opcode)
{
  static char buf[OPGENMAX + 1];
  *opcode = 0;
  if ((tokword("READ") || tokword("WRITE")) && nextis('(')) return dtiospec();
  if (tokword("OPERATOR") && nextis('(')) {
    int code = opspec(buf);
    if (code < 2 || code > 29) return nullptr;
    const char *name = code == OP_DEFINED ? buf : opgenname(code);
    if (!name) errmsg(24, "");
    *opcode = code;
    return name;
  }
  return asgnspec() ? nullptr : "ASSIGNMENT";
}

locsym *genspec(int *opcode, const genintf *match)
{
  *opcode = 0;
  if (tokkind != TT_NAME) {
    errmsg(24, "");
    return nullptr;
  }
  int first = tokpos;
  uint32_t kind = GI_NAMED;
  locsym *sym;
  bool oper = tokword("OPERATOR") && nextis('(');
  bool dtio = !oper && nextis('(') && (tokword("READ") || tokword("WRITE"));
  if (oper || dtio || (tokword("ASSIGNMENT") && nextis('('))) {
    const char *name = genspecname(opcode);
    if (!name || !(sym = genlookup(name, (int)strlen(name)))) return nullptr;
    // A defined input/output generic is a named one whose specifics the I/O statements call.
    if (dtio) {
      if (curkind == SK_INTERFACE) sym->sclass = SC_UNK;
    } else {
      sym->sclass = oper ? SC_FUNC : SC_SUB;
      kind = oper ? GI_OPERATOR : GI_ASSIGNMENT;
    }
  } else {
    sym = loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0);
    if (!sym) {
      errmsg(24, "");
      return nullptr;
    }
    if (curkind == SK_INTERFACE) sym->sclass = SC_UNK;
  }
  if (match && (match->kind != kind || (kind == GI_OPERATOR && match->code != *opcode) ||
                (kind == GI_NAMED && match->gensym != sym))) {
    int keep = tokpos;
    msgloc(first);
    errmsg(796, "");
    msgloc(keep);
  }
  return sym;
}

// Appends a node of the generic interface to a list given by its head and tail.
static void genappend(gennode **head, gennode **tail, genintf *gen)
{
  gennode *n = (gennode *)qcalloc(localpool, sizeof(gennode));
  n->gen = gen;
  if (*tail) (*tail)->next = n;
  else *head = n;
  *tail = n;
}

void intfaddspec(genintf *gen, locsym *sym)
{
  if (!gen || !sym || sym == gen->gensym) return;
  symext *x = getsymext(sym);
  if (x) genappend(&x->unit.genhead, &x->unit.gentail, gen);
  specnode *s = (specnode *)qcalloc(localpool, sizeof(specnode));
  s->sym = sym;
  if (gen->spectail) gen->spectail->next = s;
  else gen->spechead = s;
  gen->spectail = s;
}

// ======================================================================================
// INTERFACE
// ======================================================================================

static void intfsave(genintf *enclosing)
{
  intfframe f{};
  f.enclosing = intfnest > 0 ? enclosing : nullptr;
  f.state = intf_state;
  f.unit = cur_unit;
  f.depth = unit_depth;
  f.host = host_unit;
  f.unitkind = cur_unit_kind;
  memcpy(f.types, default_types, sizeof f.types);
  for (int i = 0; i < NIMPLICIT; i++) f.rules[i] = implicit_rules[i];
  for (int s = 0; s <= SECT_END; s++) f.lines[s] = sectline[s];
  f.section = stmt_section;
  f.impnone = implicit_none;
  f.implist = implistflag;
  f.import = importbody;
  frames.push_back(f);
  intf_state = INTF_BLOCK;
  intfnest++;
}

// A named generic block of the level that a second block of the same name reopens.
static genintf *reopened(const locsym *sym)
{
  if (intfnest > 0 || !(sym->attrs & SA_SCOPE1) || sym->sclass == SC_FUNC || sym->sclass == SC_SUB) return nullptr;
  if (scopelevel < 1 || scopelevel > MAXSCOPE) return nullptr;
  for (genintf *g = scopes[scopelevel].genhead; g; g = g->next)
    if (g->kind == GI_NAMED && g->gensym == sym && g->code == 0) return g;
  return nullptr;
}

static genintf *newintf(locsym *gensym)
{
  genintf *g = (genintf *)qcalloc(localpool, sizeof(genintf));
  g->gensym = gensym;
  if (scopelevel >= 1 && scopelevel <= MAXSCOPE) {
    scoping_level &lv = scopes[scopelevel];
    if (lv.gentail) lv.gentail->next = g;
    else lv.genhead = g;
    lv.gentail = g;
  }
  return g;
}

// The kind and operator record of a new block with a generic specification, and its lists.
static void genericsetup(genintf *g, locsym *sym, int code)
{
  symext *x = getsymext(sym);
  if (sym->sclass == SC_FUNC) {
    g->kind = GI_OPERATOR;
    g->reqclass = SC_FUNC;
    g->code = (uint8_t)code;
    optypedflt(sym, code);
    if (!g->op) g->op = getdefop(GI_OPERATOR, code, sym);
  } else if (sym->sclass == SC_SUB) {
    g->kind = GI_ASSIGNMENT;
    g->reqclass = SC_SUB;
    if (!g->op) g->op = getdefop(GI_ASSIGNMENT, 0, sym);
  } else {
    g->kind = GI_NAMED;
  }
  if (x) genappend(&x->unit.genhead, &x->unit.gentail, g);
  genappend(&unitgenerics, &unitgenericstail, g);
}

// The INTERFACE statement and ABSTRACT INTERFACE (abstract: no generic specification follows).
static void openblock(bool abstract)
{
  if (cur_unit_kind == SC_BLKD) {
    errmsg(693, "");
    return;
  }
  if (!stmtorder(SECT_SPEC, SECT_SPEC)) return;
  gettok();
  if (cur_unit) getsymext(cur_unit);
  locsym *sym;
  int code = 0, pos = tokpos;
  genintf *g = nullptr;
  bool plain = tokiseos() || abstract, reopen = false;
  if (plain) {
    if (!(sym = genlookup("INTERFACE", 9))) return;
    sym->sclass = SC_INTERFACE;
    g = newintf(nullptr);
    g->abstract = abstract;
  } else {
    if (tokkind != TT_NAME) {
      errmsg(24, "");
      return;
    }
    if (!(sym = genspec(&code, nullptr))) return;
    // A procedure that came by USE under the generic's name: the block may list it as a specific,
    // though the name is the generic's from here on.
    uint32_t usedtwin = (sym->attrs & (SA_USEASSOC | SA_SCOPE1)) == SA_USEASSOC && !code ? useprocrecord(sym) : 0;
    sym->attrs &= SA_SCOPE1 | SA_PRIVATE | SA_PUBLIC;
    g = reopened(sym);
    reopen = g != nullptr;
    if (!g) g = newintf(sym);
    if (!reopen) g->usedtwin = usedtwin;
  }
  genintf *enclosing = curintf;
  curintf = g;
  intfsave(enclosing);
  sym->attrs = (sym->attrs | SA_SCOPE1) & ~SA_INTFBODY;
  markusesym(sym, QB_SET, pos);
  if (!reopen || !sym->link) {
    sym->firstline = (uint32_t)stmtline;
    sym->link = cur_unit;
  }
  if (g->gensym && !reopen) genericsetup(g, sym, code);
  expeos(plain ? 0 : 1);
  stmt_section = SECT_HEAD;
  cur_unit_kind = 0;
}

void shinterface() { openblock(false); }
void shabstractintf() { openblock(true); }

// The unit kind of a unit symbol: a function name serving as its result variable counts as one.
static int unitkindof(const locsym *unit)
{
  if (!unit) return 0;
  if ((unit->sclass == SC_VAR || unit->sclass == SC_REC90) && unit->qual == SQ_FUNCVAR) return SC_FUNC;
  return unit->sclass;
}

void shendinterface()
{
  if (intfnest <= 0 || frames.empty()) {
    errmsg(679, "");
    return;
  }
  gettok();
  if (tokkind != TT_NAME) {
    if (!tokiseos()) errmsg(curintf && curintf->gensym ? 796 : 20, "");
  } else if (curintf && curintf->gensym) {
    condmsg(9162, "");
    int code;
    genspec(&code, curintf);
  } else {
    errmsg(20, "");
  }
  if (intf_state == INTF_BODY) errmsg(695, "");
  intfframe f = frames.back();
  frames.pop_back();
  intfnest--;
  curintf = f.enclosing;
  intf_state = f.enclosing ? f.state : INTF_NONE;
  if (intfnest == 0) intf_state = INTF_NONE;
  cur_unit = f.unit;
  unit_depth = f.depth;
  host_unit = f.host;
  if (cur_unit) setlevelunit(cur_unit);
  memcpy(default_types, f.types, sizeof f.types);
  for (int i = 0; i < NIMPLICIT; i++) implicit_rules[i] = f.rules[i];
  for (int s = 0; s <= SECT_END; s++) sectline[s] = f.lines[s];
  stmt_section = f.section > SECT_SPEC ? f.section : SECT_SPEC;
  implicit_none = f.impnone;
  implistflag = f.implist;
  importbody = f.import;
  cur_unit_kind = f.unitkind ? f.unitkind : unitkindof(cur_unit);
  typedefdepth = 0;
  defer_marks = false;
  unitquiet = false;
}

// ======================================================================================
// MODULE PROCEDURE
// ======================================================================================

static bool inmodule()
{
  locsym *holder = frames.empty() ? cur_unit : frames.back().unit;
  return (holder && holder->sclass == SC_MODULE) || (top_unit && top_unit->sclass == SC_MODULE);
}

// The class of a specific against its block: the first one fixes the block's; 683, 684, 691.
static void specclass(genintf *g, int cls)
{
  if (!g->reqclass) {
    g->reqclass = (uint32_t)cls;
    if (g->gensym && g->gensym->sclass == SC_UNK) g->gensym->sclass = (uint8_t)cls;
  } else if (g->kind == GI_NAMED && g->gensym && g->gensym->sclass == SC_UNK) {
    g->gensym->sclass = (uint8_t)cls;
  }
  if (g->kind == GI_ASSIGNMENT && cls != SC_SUB) errmsg(683, "");
  else if (g->kind == GI_OPERATOR && cls != SC_FUNC) errmsg(684, "");
  else if ((uint32_t)cls != g->reqclass && g->gensym) errmsg(691, "");
}

static bool procspecific(locsym *sym, int pos);

// The generic already has the procedure among its specifics; one that came with the generic
// from a module may be listed again.
static bool namedtwice(const genintf *g, const locsym *sym)
{
  if (sym->attrs & SA_USEASSOC) return false;
  for (const specnode *s = g->spechead; s; s = s->next)
    if (s->sym == sym) return true;
  return false;
}

// The USE-associated procedure a generic is named like, listed by that name: a specific known by
// its record alone, since the name stands for the generic. Listed twice it gets 22.
static bool usedspecific(genintf *g, int pos)
{
  msgloc(pos);
  for (const specnode *s = g->spechead; s; s = s->next)
    if (!s->sym && s->globalnum == g->usedtwin) {
      errmsg(22, "");
      return true;
    }
  static symbuf buf;
  if (readsymb(g->usedtwin, buf)) specclass(g, gsym(buf)->sclass);
  specnode *s = (specnode *)qcalloc(localpool, sizeof(specnode));
  s->globalnum = g->usedtwin;
  if (g->spectail) g->spectail->next = s;
  else g->spechead = s;
  g->spectail = s;
  return true;
}

// One name of the list: false when the statement stops. modonly: a MODULE PROCEDURE list, whose
// names are module procedures; a PROCEDURE list may also name external and dummy procedures and
// procedure pointers.
static bool modprocname(bool modonly)
{
  gettok();
  int pos = tokpos;
  // Outside a module a name not yet known is an internal procedure defined further on, which
  // its own heading declares.
  if (!modonly && tokkind == TT_NAME && !inmodule() && !loc_find((const char *)stmtbuf + tokpos, toklen, LK_HOST, 0)) {
    gettok();
    return true;
  }
  locsym *sym = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0) : nullptr;
  // A used module's private procedure is not this module's to name: the name is a procedure of
  // its own, which the used module's generics do not see.
  if (sym && modonly && scopelevel == 1 && hiddenimport(sym)) {
    loc_unchain(sym, 1);
    sym = loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0);
  }
  if (!sym) {
    errmsg(24, "");
    return false;
  }
  gettok();
  if (sym == curintf->gensym && curintf->usedtwin) return usedspecific(curintf, pos);
  if (namedtwice(curintf, sym)) {
    msgloc(pos);
    errmsg(22, "");
    return true;
  }
  bool external = !modonly && sym->sclass == SC_EXT, unknown = sym->sclass == SC_UNK;
  if (sym->sclass != SC_UNK && sym->sclass != SC_FUNC && sym->sclass != SC_SUB && !external) {
    msgloc(pos);
    errmsg(689, "");
    return true;
  }
  // A procedure not yet defined takes the block's class; while the block has none, its own
  // heading decides later.
  if ((sym->sclass == SC_UNK || external) && curintf->reqclass) sym->sclass = (uint8_t)curintf->reqclass;
  if (!modonly && !unknown) return procspecific(sym, pos);
  if (!(sym->attrs & (SA_USEASSOC | SA_USEONLY)) && !inmodule()) {
    msgloc(pos);
    errmsg(689, "");
    return true;
  }
  // A sibling module procedure may be named; a procedure contained elsewhere may not.
  if (sym->qual == SQ_CONTAINED && !(sym->link && sym->link->sclass == SC_MODULE)) {
    msgloc(pos);
    errmsg(678, "");
    return true;
  }
  msgloc(pos);
  bool classless = sym->sclass == SC_UNK;
  if (!classless) specclass(curintf, sym->sclass);
  locsym *holder = frames.empty() ? cur_unit : frames.back().unit;
  sym->link = holder;
  sym->owner = holder;
  sym->attrs = (sym->attrs | SA_SCOPE3) & ~SA_INTFBODY;
  markusesym(sym, QB_SET, pos);
  // An untyped function keeps no implicit type here: its own heading, later in the module, types it.
  if (curintf->kind == GI_OPERATOR) optypedflt(sym, curintf->code);
  intfaddspec(curintf, sym);
  if (classless && curintf->spectail && curintf->spectail->sym == sym) curintf->spectail->line = (uint32_t)stmtline;
  return true;
}

void intfspecclasses()
{
  for (genintf *g = scopes[1].genhead; g; g = g->next) {
    if (g->kind != GI_NAMED || !g->gensym) continue;
    const specnode *first = nullptr;
    for (const specnode *sp = g->spechead; sp; sp = sp->next) {
      // Only a procedure the module contains has a class of its own heading here; an ENTRY
      // takes its procedure's.
      if (!sp->sym || sp->sym->qual != SQ_CONTAINED || (sp->sym->flags & CP_ENTRY)) continue;
      int cls = sp->sym->sclass;
      if (cls != SC_FUNC && cls != SC_SUB) continue;
      if (!first) {
        first = sp;
      } else if (cls != first->sym->sclass && (sp->line || first->line)) {
        msgline = (int)(sp->line ? sp->line : first->line);
        msgloc(LOC_SHOWN);
        errmsg(691, "");
        break;
      }
    }
  }
}

// A name of a PROCEDURE list in a generic block: any procedure with an interface. Its link and
// owner stay those its declaration gave it.
static bool procspecific(locsym *sym, int pos)
{
  msgloc(pos);
  if (sym->sclass != SC_UNK && sym->sclass != SC_EXT) specclass(curintf, sym->sclass);
  sym->attrs &= ~SA_INTFBODY;
  markusesym(sym, QB_SET, pos);
  if (curintf->kind == GI_OPERATOR) optypedflt(sym, curintf->code);
  intfaddspec(curintf, sym);
  return true;
}

// The specifics a MODULE PROCEDURE or PROCEDURE statement names in a generic block, with the
// double colon that may come before them.
static void speclist(bool modonly)
{
  if (intfnest <= 0 || !curintf) {
    errmsg(680, "");
    return;
  }
  if (intf_state == INTF_BODY) {
    errmsg(66, "");
    return;
  }
  if (curintf->kind == GI_PLAIN) {
    errmsg(677, "");
    return;
  }
  if (stmtpos + 1 < stmtlen && stmtbuf[stmtpos] == ':' && stmtbuf[stmtpos + 1] == ':') stmtpos += 2;
  do {
    if (!modprocname(modonly)) return;
  } while (tokis(','));
  expeos(0);
  intf_state = INTF_MODPROC;
}

void shgenproc() { speclist(false); }

void shmodproc() { speclist(true); }

// ======================================================================================
// Interface bodies
// ======================================================================================

static void intfbodyreset()
{
  loc_importreset();
  for (int i = 0; i < 26; i++) implicit_rules[i] = defaultrule(i);
  for (int s = SECT_OPTION; s <= SECT_EXEC; s++) sectline[s] = 0;
  stmt_section = SECT_OPTION;
  if (unit_depth >= 1 && unit_depth < MAXUNITDEPTH && unitsyms[unit_depth]) cur_unit = unitsyms[unit_depth];
  cur_unit_kind = 0;
  unitquiet = false;
  implicit_none = implistflag = false;
  typedefdepth = 0;
  defer_marks = false;
}

// The checks before a body heading: false when the statement stops.
static bool bodyopens(int cls)
{
  intfbodyreset();
  if (!stmtorder(SECT_HEAD, SECT_HEAD)) return false;
  if (intfnest <= 0 || !curintf) {
    errmsg(680, "");
    return false;
  }
  // Under the Fortran 2003 rules bodies and MODULE PROCEDURE statements mix freely.
  bool mixed = intf_state == INTF_MODPROC && langlevel != 1 && f2003rules;
  if (intf_state != INTF_BLOCK && !mixed) {
    errmsg(66, "");
    return false;
  }
  specclass(curintf, cls);
  return true;
}

// The body's procedure symbol at the name token; none after message 24.
static locsym *bodyproc(int cls, const typedesc *type)
{
  locsym *holder = cur_unit;
  gettok();
  unit_depth++;
  locsym *sym = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0) : nullptr;
  if (!sym) {
    errmsg(24, "");
    unit_depth--;
    cur_unit = holder;
    return nullptr;
  }
  int pos = tokpos;
  // A body for a dummy argument of the host describes a dummy procedure.
  bool dummy = (sym->usage & QB_DUM) || sym->qual == SQ_DUMRTN;
  sym->sclass = (uint8_t)cls;
  if (dummy) sym->qual = SQ_DUMRTN;
  if (cls == SC_FUNC) {
    sym->type = type ? *type : typedesc{};
    sym->usage &= QB_DUM; // the body of a dummy procedure leaves it a dummy
  }
  sym->firstline = (uint32_t)stmtline;
  sym->owner = sym;
  sym->link = holder;
  sym->attrs = (sym->attrs | SA_SCOPE2) & ~SA_INTFBODY;
  if (curintf && curintf->abstract) getsymext(sym)->unit.abstractbody = true;
  markuse(sym, QB_SET, pos);
  cur_unit = sym;
  if (unit_depth < MAXUNITDEPTH) unitsyms[unit_depth] = sym;
  host_unit = holder;
  setlevelunit(sym);
  cur_unit_kind = cls;
  intf_state = INTF_BODY;
  setprefix(sym);
  return sym;
}

// A separate interface body reaches its host's entities by host association, as if it imported
// them all (a dummy's bounds may use the module's constants, types and their components); its
// dummies and result, read first, are its own and hide host entities of their names.
static void sephostopen(const locsym *proc)
{
  if (proc->flags & CP_SEPARATE) loc_import(nullptr, 0);
}

static int countargs(const locsym *proc)
{
  int n = 0;
  for (const argnode *a = proc->members.args; a; a = a->next) n++;
  return n;
}

void intffunction(int code, const typedesc *type, int pos)
{
  if (!bodyopens(SC_FUNC)) return;
  typedesc rtype = type ? *type : typedesc{};
  if (code != TK_TYPE && pos > 0) lennote(pos, code, 1, 1);
  locsym *fn = bodyproc(SC_FUNC, nullptr);
  if (!fn) return;
  if (nextis('*')) {
    int at = stmtpos;
    gettok();
    int len = starlen(code);
    if (len == -2) return;
    if (!code) errmsg(288, "");
    else if (settypekw(&rtype, code, len, -1)) lennote(at, code, 3, 1);
  }
  if (code && rtype.code == DT_UNK) settypekw(&rtype, code, SIZE_DEFAULT, -1);
  fn->type = rtype;
  if (!type) prefixkindbind(fn);
  genintf *g = curintf;
  if (!g->spechead && g->gensym && rtype.code != DT_REC && rtype.code != DT_REC90) g->gensym->type = rtype;
  gettok();
  if (tokiseos()) {
    condmsg(9002, "");
  } else if (!tokis('(')) {
    errmsg(17, "");
    return;
  } else if (nextis(')')) {
    gettok();
    // An operator needs its operands; a generic name may well have a specific without arguments.
    if (g->kind == GI_OPERATOR) errmsg(258, "");
  } else {
    int n = dumargs(fn);
    if (!n) return;
    if (g->kind == GI_OPERATOR && n > 2) errmsg(685, "");
    if (!closeparen()) return;
  }
  intfaddspec(g, fn);
  funcresvar(fn);
  prefixkinddummy();
  modtbl_unlink_local();
  if (!tokiseos()) funcsuffixes(fn);
  sephostopen(fn);
}

void intfsubroutine()
{
  if (!bodyopens(SC_SUB)) return;
  locsym *sub = bodyproc(SC_SUB, nullptr);
  if (!sub) return;
  gettok();
  if (tokis('(')) {
    if (nextis(')')) {
      gettok();
    } else if (!dumargs(sub) || !closeparen()) {
      return;
    }
    gettok();
  }
  intfaddspec(curintf, sub);
  modtbl_unlink_local();
  sephostopen(sub);
  if (tokis(',')) gettok();
  if (tokkind == TT_NAME && toklen == 4 && memcmp(stmtbuf + tokpos, "BIND", 4) == 0) {
    if (bindsuffix(sub)) return;
    gettok();
  }
  expeos(0);
}

// The rules for dummies of operator and assignment bodies, at the dummy's own line.
static void intfdumchk(const locsym *proc, const locsym *dummy, int position)
{
  (void)proc;
  genintf *g = curintf;
  if (!dummy || !g || (g->kind != GI_OPERATOR && g->kind != GI_ASSIGNMENT)) return;
  int keep = tokpos;
  msgline = (int)dummy->firstline;
  msgloc(LOC_SHOWN);
  msgargs[0].setstr(symname(dummy));
  uint32_t a = dummy->attrs;
  if (a & SA_OPTIONAL) errmsg(686, "s");
  if (g->kind == GI_OPERATOR) {
    if (!(a & SA_INTENT_IN)) errmsg(687, "s");
  } else if (position == 1) {
    if (!(a & SA_INTENT_OUT)) errmsg(688, "s");
  } else if (position == 2 && (!(a & SA_INTENT_IN) || (a & SA_INTENT_OUT))) {
    errmsg(687, "s");
  }
  msgloc(keep);
}

static void intfbodyfinish(locsym *proc)
{
  for (int i = 0; i < 26; i++) implicitrule(i);
  if (scopelevel >= 1 && scopelevel <= MAXSCOPE) {
    for (locsym *s = scopes[scopelevel].symhead; s; s = s->levelnext) {
      if (s->owner != proc || !(s->attrs & SA_INTFBODY)) continue;
      if (s->sclass == SC_UNK) s->sclass = SC_VAR;
      if ((s->sclass == SC_VAR || s->sclass == SC_FUNC) && s->type.code == DT_UNK) implicittype(s, 0);
      if (s->sclass == SC_VAR && s->type.code == DT_REC90) s->sclass = SC_REC90;
      if ((s->sclass == SC_FUNC || s->sclass == SC_SUB || s->sclass == SC_MODULE) && s->qual == SQ_UNK)
        s->qual = SQ_EXTERNAL;
    }
  }
  bool func = proc->sclass == SC_FUNC || proc->qual == SQ_FUNCVAR;
  locsym *res = func && proc->ext ? proc->ext->unit.resultvar : nullptr;
  if (res) {
    if (res->type.code != DT_UNK && res->type.code != proc->type.code) proc->type = res->type;
    dimnode **tail = &proc->dims;
    if (res->dims) *tail = nullptr;
    for (const dimnode *d = res->dims; d; d = d->next) {
      dimnode *c = (dimnode *)qcalloc(localpool, sizeof(dimnode));
      *c = *d;
      c->next = nullptr;
      *tail = c;
      tail = &c->next;
    }
  }
  // The function's own type follows the body's implicit rules, never those of the host.
  if (func && proc->type.code == DT_UNK) implicittype(proc, 0);
  chkpureelem(proc);
}

// END of a body: its name, the rules for its dummies and its operand signature.
static void bodyname(locsym *proc)
{
  gettok();
  if (tokkind == TT_NAME) {
    locsym *sym = loc_find((const char *)stmtbuf + tokpos, toklen, LK_NOLENCHK, 0);
    if (sym != proc) errmsg(610, "");
    else if (curintf->kind == GI_OPERATOR) optypedflt(sym, curintf->code);
    gettok();
  }
  expeos(0);
}

void intfbodyend(int endstmt)
{
  if (unit_depth <= 1 || intfnest <= 0 || !curintf) {
    errmsg(680, "");
    return;
  }
  if (intf_state != INTF_BODY) {
    errmsg(66, "");
    return;
  }
  locsym *proc = cur_unit;
  if (typedefdepth > 0) {
    msgloc(0);
    errmsg(267, "");
    typedefdepth = 0;
  }
  int i = 1;
  for (const argnode *a = proc ? proc->members.args : nullptr; a; a = a->next) intfdumchk(proc, a->sym, i++);
  if (endstmt && proc) bodyname(proc);
  if (proc) intfbodyfinish(proc);
  genintf *g = curintf;
  if (proc && g->op) {
    oprec *rec = g->op;
    // A one-operand body of OPERATOR(+) or (-) is the unary operator's.
    if (g->kind == GI_OPERATOR && countargs(proc) == 1 && (g->code == OP_ADD || g->code == OP_SUB))
      rec = getdefop(GI_OPERATOR, g->code == OP_ADD ? OP_POS : OP_NEG, g->gensym);
    if (rec) olopd1(rec, proc, (int)g->kind);
  }
  if (proc) proc->lastline = (uint32_t)stmtline;
  locsym *holder = frames.empty() ? nullptr : frames.back().unit;
  if (unit_depth > 1) unit_depth--;
  cur_unit = holder ? holder : (unit_depth < MAXUNITDEPTH ? unitsyms[unit_depth] : nullptr);
  host_unit = frames.empty() ? nullptr : frames.back().host;
  intf_state = INTF_BLOCK;
  loc_importreset();
  ProcFwdTypes(0);
  if (cur_unit) setlevelunit(cur_unit);
  cur_unit_kind = unitkindof(cur_unit);
  stmt_section = SECT_HEAD;
  implicit_none = implistflag = false;
}
