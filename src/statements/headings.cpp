// Program-unit and procedure headings: PROGRAM, MODULE, BLOCK DATA, FUNCTION and SUBROUTINE open
// their unit (scoping level, unit symbol, host links, unit heading) with the dummy-argument list,
// the prefix chain of RECURSIVE, PURE and ELEMENTAL, and the statements that name procedures:
// ENTRY, CONTAINS, EXTERNAL, INTRINSIC and statement-function definitions.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../global/global.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>

int nfuncs;
int nsubrs;
int nprogs;
int nblkdata;
int nmodules;
int enamemax;
locsym *ENAMES[MAXENAMES];
int nenames;

// The saved state of a statement-function dummy while the body is analysed.
struct sfslot {
  locsym *dummy;
  uint8_t sclass;
  uint8_t qual;
  uint64_t usage;
  decltype(locsym::members) members;
};

static sfslot sftab[NSFDUMMIES];

// The statement-function slots need no clearing: a slot is written before it is read, and
// shstmtfunc empties those it used.
void headingsreset() { nenames = 0; }


// The current token is the word (exact length, upper case as stored).
static bool tokword(const char *word)
{
  int n = (int)strlen(word);
  return tokkind == TT_NAME && toklen == n && memcmp(stmtbuf + tokpos, word, (size_t)n) == 0;
}

static bool hpflocal(const locsym *proc) { return hpflevel && proc && (proc->hpfbits & HPF_LOCAL); }

// ")" that closes a list: 7 at the end of the statement, 6 for another token.
bool closeparen()
{
  if (tokis(')')) return true;
  errmsg(tokiseos() ? 7 : 6, "");
  return false;
}

// ======================================================================================
// Opening a unit
// ======================================================================================

static void countunit(int cls)
{
  if (!reportpass) return;
  switch (cls) {
  case SC_FUNC: nfuncs++; break;
  case SC_SUB: nsubrs++; break;
  case SC_PROG: nprogs++; break;
  case SC_BLKD: nblkdata++; break;
  case SC_MODULE: nmodules++; break;
  default: break;
  }
}

// A scoping level for the unit: level 1 again when a lookup before the heading opened it with no
// unit; false when the levels are used up (the heading is then refused, not opened).
static bool openlevel(bool *opened)
{
  *opened = false;
  if (scopelevel > 0 && scopelevel == unit_depth && !scopes[scopelevel].unit) return true;
  if (scopelevel >= MAXSCOPE) return false;
  increase_scoping_level();
  *opened = true;
  return true;
}

// Steps common to every heading up to the unit symbol; the name is the current token when len
// is 0 and name is null. Answers the symbol, or none after an error.
locsym *openunit(int cls, const char *name, int len, int namemsg)
{
  if (cur_unit_kind != 0) {
    errmsg(66, "");
    return nullptr;
  }
  if (scopelevel >= MAXSCOPE) {
    // No level is left for this unit (a CONTAINS refused at the deepest level, a unit that
    // includes itself): the heading is refused and the procedure is passed over to its END.
    errmsg(66, "");
    skipprocs = 1;
    return nullptr;
  }
  if (!stmtorder(SECT_HEAD, SECT_HEAD)) return nullptr;
  unitfirstline = unitlastline = stmtline;
  firstexecline = execendline = 0;
  unit_depth++;
  if (unit_depth > 1 && (cls == SC_PROG || cls == SC_MODULE || cls == SC_BLKD)) errmsg(660, "");
  bool opened;
  if (!openlevel(&opened)) {
    unit_depth--;
    return nullptr;
  }
  cur_unit = nullptr;
  if (unit_depth == 1) submodclear();
  sepbodyclear();
  locsym *sym = nullptr;
  if (name) sym = loc_lookup(name, len, LK_INSERT | LK_NOLENCHK, 0);
  else if (tokkind == TT_NAME) sym = loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0);
  if (!sym) {
    errmsg(namemsg, "");
    unit_depth--;
    if (opened) decrease_scoping_level();
    return nullptr;
  }
  sym->sclass = (uint8_t)cls;
  sym->usage |= QB_SET;
  sym->firstline = (uint32_t)stmtline;
  sym->owner = sym;
  cur_unit_kind = cls;
  cur_unit = sym;
  setlevelunit(sym);
  if (unit_depth > 1) {
    locsym *host = unit_depth - 1 < MAXUNITDEPTH ? unitsyms[unit_depth - 1] : nullptr;
    if (!host) unit_depth = 1;
    else host_unit = host;
  }
  if (unit_depth < MAXUNITDEPTH) unitsyms[unit_depth] = sym;
  if (unit_depth == 1) top_unit = sym;
  getsymext(sym);
  return sym;
}

// The last step of a heading: the flow graph, the unit heading and the count.
void unitstarted(int cls, const locsym *sym)
{
  if (local_checks_on) flow_event(FLOW_EV_START, nullptr);
  prnunithdr(cls, sym);
  countunit(cls);
}

// The twin of a contained procedure: the host level's symbol of the same name.
locsym *hosttwin(const locsym *sym)
{
  if (scopelevel <= 1) return nullptr;
  int len = (int)strlen(sym->name);
  locsym *pos, *pred;
  return loc_chain_search(sym->name, len, LK_HOST, 0, loc_levelhash(sym->name, len), scopelevel - 1, &pos, &pred);
}

// The twin of a module's or a program unit's own procedure: a used module's private procedure
// of the name (a specific of one of its generics, imported with it) is another procedure, which
// this one neither defines nor names.
static locsym *owntwin(const locsym *sym)
{
  locsym *t = hosttwin(sym);
  if (!t || !hiddenimport(t)) return t;
  // The name is this procedure's from here on: the used module's generics keep their specific.
  loc_unchain(t, scopelevel - 1);
  return nullptr;
}

// Links a contained procedure to its host and to the host's symbol of its name.
void containedlinks(locsym *sym, locsym *twin, bool modhost)
{
  if (unit_depth <= 1 || !host_unit) return;
  symext *hx = getsymext(host_unit);
  if (hx) {
    symnode *n = (symnode *)qcalloc(localpool, sizeof(symnode));
    n->sym = sym;
    if (hx->unit.conttail) hx->unit.conttail->next = n;
    else hx->unit.conthead = n;
    hx->unit.conttail = n;
  }
  sym->link = host_unit;
  sym->qual = SQ_CONTAINED;
  if (!twin) return;
  twin->qual = SQ_CONTAINED;
  if (!twin->link) twin->link = sym;
  int c = twin->sclass;
  if (c == SC_SUB || c == SC_FUNC || c == SC_EXT ||
      ((c == SC_VAR || c == SC_REC90) && (twin->attrs & (SA_PUBLIC | SA_PRIVATE))))
    sym->partner = twin;
  if (modhost && (twin->attrs & SA_SCOPE3)) fixmodproc(sym);
}

// ======================================================================================
// Dummy-argument lists
// ======================================================================================

void appendarg(locsym *proc, locsym *dummy)
{
  argnode *node = (argnode *)qcalloc(localpool, sizeof(argnode));
  node->sym = dummy;
  argnode **tail = &proc->members.args;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
}

// The letters of a usage annotation "name/letters" after a dummy.
static void annotate(locsym *dummy)
{
  gettok();
  if (tokkind != TT_NAME) return;
  for (int p = tokpos; p < tokpos + toklen; p++) {
    switch (stmtbuf[p]) {
    case 'I': dummy->usage |= QB_INDET; break;
    case 'L': dummy->usage |= 0x400; break;
    case 'O': dummy->usage |= 0x200; break;
    case 'Q': dummy->usage |= 0x2000; break;
    case 'R': dummy->usage |= QB_REF; break;
    case 'S': dummy->usage |= QB_SET; break;
    case 'V': dummy->usage |= 0x800; break;
    case 'Z': dummy->usage |= 0x1000; break;
    default: return;
    }
  }
}

int dumargs(locsym *proc)
{
  int n = 0;
  bool altmsg = false, elemmsg = false, hpfmsg = false;
  for (;;) {
    gettok();
    bool slashed = tokis('/');
    if (slashed) {
      condmsg(9071, "");
      gettok();
    }
    if (proc->sclass == SC_SUB && (tokis('*') || tokis('&'))) {
      if (langlevel != 1 && !altmsg) errmsg(600, ""), altmsg = true;
      if (tokchar == '&') condmsg(9131, "");
      if ((proc->attrs & SA_ELEMENTAL) && !elemmsg) errmsg(795, ""), elemmsg = true;
      if (hpflocal(proc) && !hpfmsg) errmsg(801, ""), hpfmsg = true;
      appendarg(proc, nullptr);
    } else {
      locsym *dummy = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0) : nullptr;
      if (!dummy) {
        errmsg(24, "");
        return 0;
      }
      markuse(dummy, QB_DUM, tokpos);
      if (dummy->sclass == SC_EXT || dummy->sclass == SC_FUNC || dummy->sclass == SC_SUB) {
        dummy->qual = SQ_DUMRTN;
        if (hpflocal(proc)) errmsg(803, "");
      }
      if (slashed) {
        gettok();
        if (!tokis('/')) {
          errmsg(5, "");
          return 0;
        }
      }
      appendarg(proc, dummy);
      gettok();
      if (!slashed && tokis('/')) {
        annotate(dummy);
        gettok();
      }
      n++;
      if (tokis(',')) continue;
      return n;
    }
    n++;
    gettok();
    if (!tokis(',')) return n;
  }
}

// "(" list ")" after a heading's name, the "(" read: false after an error.
static bool arglist(locsym *proc)
{
  if (stmtpos < stmtlen && stmtbuf[stmtpos] == ')') {
    gettok();
    return true;
  }
  if (!dumargs(proc)) return false;
  return closeparen();
}

// ======================================================================================
// Suffixes: RESULT and BIND(C)
// ======================================================================================

int bindsuffix(locsym *proc)
{
  uint64_t label = 0;
  int r = bindspec(&label);
  if (r < 0) return -2;
  if (r == 1 && proc) proc->bindlabel = label;
  else if (proc && proc->name) proc->bindlabel = bindlabelhash((const uint8_t *)proc->name, (int)strlen(proc->name), true);
  return 0;
}

// RESULT(name) of a FUNCTION or ENTRY, the word read: -2 after an error, else 0.
static int resultsuffix(locsym *proc)
{
  if (explpar(1)) return -2;
  gettok();
  locsym *res = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT | LK_NOOUTER, 0)
                                   : nullptr;
  if (!res) {
    errmsg(24, "");
    return -2;
  }
  if (res == proc) {
    errmsg(22, "");
    return -2;
  }
  res->sclass = SC_VAR;
  // An ENTRY's result variable is one of the unit's own names, which its entry points may share.
  res->owner = (proc->flags & CP_ENTRY) && cur_unit ? cur_unit : proc;
  res->workflags |= WF_RESULTVAR;
  markuse(res, QB_DECL, tokpos);
  symext *x = getsymext(proc);
  if (x) x->unit.resultvar = res;
  gettok();
  return closeparen() ? 0 : -2;
}

// A type given in the prefix of a FUNCTION with RESULT(name) is the result variable's.
static void prefixresult(const locsym *fn)
{
  locsym *res = fn->ext ? fn->ext->unit.resultvar : nullptr;
  if (!res || res->type.code != DT_UNK || fn->type.code == DT_UNK) return;
  res->type = fn->type;
  if (res->type.code == DT_REC90) res->sclass = SC_REC90;
}

// The word appears in the rest of the statement outside constants.
static bool wordin(const char *word)
{
  int n = (int)strlen(word);
  for (int p = stmtpos; p + n <= stmtlen;) {
    uint8_t c = stmtbuf[p];
    if (c == 'a' || c == 'q' || c == 'h') {
      p += 6 + (stmtbuf[p + 1] << 8 | stmtbuf[p + 2]);
      continue;
    }
    if (memcmp(stmtbuf + p, word, (size_t)n) == 0) return true;
    p++;
  }
  return false;
}

// The suffixes of a FUNCTION heading and the end of the statement.
void funcsuffixes(locsym *fn)
{
  bool result = !wordin("RESULT"), bind = !wordin("BIND");
  gettok();
  while (!result || !bind) {
    if (tokis(',')) gettok();
    if (tokword("RESULT") && !result) {
      result = true;
      if (resultsuffix(fn)) return;
      prefixresult(fn);
    } else if (tokword("BIND") && !bind) {
      bind = true;
      if (bindsuffix(fn)) return;
    } else {
      break;
    }
    gettok();
  }
  expeos(0);
}

// ======================================================================================
// PROGRAM, MODULE, BLOCK DATA
// ======================================================================================

void shprogram()
{
  gettok();
  locsym *sym = openunit(SC_PROG, nullptr, 0, 18);
  if (!sym) return;
  unitstarted(SC_PROG, sym);
  if (reportpass) nmainprogs++;
  gettok();
  if (tokis('(')) {
    condmsg(9095, "");
    if (!arglist(sym)) return;
    gettok();
  }
  expeos(0);
}

void shmodule()
{
  // MODULE before FUNCTION, SUBROUTINE, a prefix or a type opens a separate module procedure.
  if ((unit_depth > 0 || intf_state != INTF_NONE) && isprocheading()) {
    prefixflags |= PF_MODULE;
    shprefix(curstmt, 0, nullptr, 0);
    return;
  }
  gettok();
  locsym *sym = openunit(SC_MODULE, nullptr, 0, 24);
  if (!sym) return;
  sym->qual = SQ_EXTERNAL;
  if (depscan) {
    mkdepdef(symname(sym));
    return;
  }
  unitstarted(SC_MODULE, sym);
  expeos(1);
}

void shblockdata()
{
  gettok();
  if (tokkind == TT_NAME) {
    locsym *sym = openunit(SC_BLKD, nullptr, 0, 24);
    if (!sym) return;
    unitstarted(SC_BLKD, sym);
    expeos(1);
    return;
  }
  // An unnamed unit: the counter tells the second and later ones of the pass apart.
  char name[24] = "Blockdata";
  if (++blkdatactr > 1) snprintf(name + 9, sizeof name - 9, "%u", blkdatactr);
  locsym *sym = openunit(SC_BLKD, name, (int)strlen(name), 24);
  if (!sym) return;
  if (local_checks_on) flow_event(FLOW_EV_START, nullptr);
  prnunithdr(SC_BLKD, nullptr);
  countunit(SC_BLKD);
  expeos(0);
}

// ======================================================================================
// FUNCTION and SUBROUTINE
// ======================================================================================

// "*n" after a function's name: the length builds the result type. False when the statement ends.
static bool namelength(int code, typedesc *type)
{
  int at = stmtpos;
  gettok();
  int len = starlen(code);
  if (len == -2) return false;
  if (!code) errmsg(288, "");
  else if (code == TK_TYPE) errmsg(285, "");
  else if (settypekw(type, code, len, -1)) lennote(at, code, 3, 1);
  return true;
}

void shfunction(int code, const typedesc *type, int pos)
{
  if (intf_state != INTF_NONE) {
    intffunction(code, type, pos);
    prefixflags = 0;
    return;
  }
  typedesc rtype = type ? *type : typedesc{};
  if (code != TK_TYPE && pos > 0) lennote(pos, code, 1, 1);
  gettok();
  int namepos = tokpos;
  locsym *fn = openunit(SC_FUNC, nullptr, 0, 24);
  if (!fn) return;
  locsym *twin = owntwin(fn);
  if (stmtpos < stmtlen && stmtbuf[stmtpos] == '*' && !namelength(code, &rtype)) return;
  if (!type && code == TK_TYPE) prefixtypeearly(&rtype);
  if (!type && code && rtype.code == DT_UNK) settypekw(&rtype, code, SIZE_DEFAULT, -1);
  fn->type = rtype;
  ProcFwdPrefixType(fn);
  if (!type) prefixkindbind(fn);
  fn->usage = 0;
  markuse(fn, QB_SET, namepos);
  setprefix(fn);
  containedlinks(fn, twin, host_unit && host_unit->sclass == SC_MODULE);
  unitstarted(SC_FUNC, fn);
  gettok();
  // The function's name is its result variable however its dummy list ended, so that the body
  // sets the result rather than defining a statement function of that name.
  bool listed = true;
  if (tokiseos()) {
    condmsg(9002, "");
  } else if (tokis('(')) {
    listed = arglist(fn);
  } else {
    errmsg(17, "");
    listed = false;
  }
  funcresvar(fn);
  prefixkinddummy();
  if (!listed || tokiseos()) return;
  funcsuffixes(fn);
}

void shsubroutine()
{
  if (intf_state != INTF_NONE) {
    intfsubroutine();
    prefixflags = 0;
    return;
  }
  gettok();
  int namepos = tokpos;
  locsym *sub = openunit(SC_SUB, nullptr, 0, 24);
  if (!sub) return;
  locsym *twin = owntwin(sub);
  markuse(sub, QB_SET, namepos);
  setprefix(sub);
  containedlinks(sub, twin, scopes[1].unit && scopes[1].unit->sclass == SC_MODULE);
  unitstarted(SC_SUB, sub);
  gettok();
  if (tokis('(')) {
    if (!arglist(sub)) return;
    gettok();
  }
  if (tokis(',')) gettok();
  if (tokword("BIND")) {
    if (bindsuffix(sub)) return;
    gettok();
  }
  expeos(0);
}

// ======================================================================================
// Prefixes
// ======================================================================================

// Sets a prefix flag; 748 when it was set already, or when PURE and IMPURE meet.
static void prefixflag(uint32_t flag)
{
  uint32_t clash = flag == PF_PURE ? PF_IMPURE : flag == PF_IMPURE ? PF_PURE : 0;
  if (prefixflags & (flag | clash)) {
    errmsg(748, "");
    return;
  }
  if (flag == PF_RECURSIVE && (prefixflags & PF_HPFLOCAL)) {
    errmsg(800, "");
    return;
  }
  prefixflags |= flag;
}

// The keyword just classified is followed by a letter (or, for EXTRINSIC, a "(").
static bool letterafter(bool paren)
{
  uint8_t c = nextchar(stmtpos);
  return (c >= 'A' && c <= 'Z') || (paren && c == '(');
}

// A type keyword met in a chain that has its type already: skipped with its selector.
static void skiptypekw()
{
  if (stmtpos < stmtlen && stmtbuf[stmtpos] == '*') {
    gettok();
    starlen(0);
  } else if (stmtpos < stmtlen && stmtbuf[stmtpos] == '(') {
    gettok();
    skipparen();
  }
}

static int prefixdepth; // type statements nested in one prefix chain

// The chain of prefixes after a prefix keyword or a type: a loop, so that any number of
// repeated prefixes is read without nesting.
static int prefixchain(const stmtkey *row, int code, const typedesc *type, int pos)
{
  for (;;) {
    int save = stmtpos;
    const stmtkey *rest = findkey();
    if (row->tycode && (!rest || rest->kind == SK_SUBROUTINE)) {
      stmtpos = save;
      setstmt(row);
      return -2;
    }
    bool typed = code != 0 || type;
    if (rest && rest->tycode && typed) {
      errmsg(748, "");
      skiptypekw();
      continue;
    }
    int kind = rest ? rest->kind : SK_NONE;
    bool f90 = langlevel != 1;
    if (kind == SK_FUNCTION && letterafter(false)) {
      shfunction(code, type, pos);
      return 0;
    }
    if (kind == SK_SUBROUTINE && letterafter(false)) {
      if (typed) errmsg(749, "");
      shsubroutine();
      return 0;
    }
    if (kind == SK_RECURSIVE && letterafter(false)) {
      if (langlevel == 1 && row->kind != SK_RECURSIVE) {
        msgargs[0].setstr(rest->keyword);
        condmsg(9092, "s");
      }
      prefixflag(PF_RECURSIVE);
    } else if (f90 && kind == SK_ELEMENTAL && letterafter(false)) {
      prefixflag(PF_ELEMENTAL);
    } else if (f90 && kind == SK_PURE && letterafter(false)) {
      prefixflag(PF_PURE);
    } else if (f90 && kind == SK_IMPURE && letterafter(false)) {
      prefixflag(PF_IMPURE);
    } else if (f90 && kind == SK_MODULE && letterafter(false)) {
      prefixflag(PF_MODULE);
    } else if (f90 && kind == SK_EXTRINSIC && letterafter(true)) {
      if (!extrprefix()) return 0;
    } else if (rest && rest->tycode && letterafter(true) && prefixdepth < 1) {
      // A type after the prefixes: the type statement reads it and hands the rest back.
      prefixdepth++;
      if (rest->tycode == TK_TYPE) shvardec_type(rest);
      else shtypedecl(rest);
      prefixdepth--;
      return 0;
    } else {
      if (!row->tycode) errmsg(39, "");
      return -2;
    }
    row = rest;
  }
}

int shprefix(const stmtkey *row, int code, const typedesc *type, int pos)
{
  if (!row) return -2;
  int r = prefixchain(row, code, type, pos);
  // Flags that no heading took do not carry over to a later one.
  if (prefixdepth == 0) prefixflags = 0;
  return r;
}

bool isprocheading()
{
  const stmtkey *first = curstmt, *row = curstmt;
  int save = stmtpos;
  bool heading = false;
  while (row) {
    if (row->tycode) skiptypekw();
    const stmtkey *rest = findkey();
    if (!rest) break;
    if (rest->kind == SK_FUNCTION || (rest->kind == SK_SUBROUTINE && !row->tycode)) {
      heading = letterafter(false);
      break;
    }
    bool prefix = rest->kind == SK_RECURSIVE || rest->kind == SK_PURE || rest->kind == SK_ELEMENTAL ||
                  rest->kind == SK_IMPURE || rest->kind == SK_MODULE;
    if (!prefix && !rest->tycode) break;
    row = rest;
  }
  stmtpos = save;
  setstmt(first);
  return heading;
}

void shrecursive(int code, const typedesc *type, int pos)
{
  prefixflag(PF_RECURSIVE);
  shprefix(curstmt, code, type, pos);
}

void shpure(int code, const typedesc *type, int pos)
{
  prefixflag(PF_PURE);
  shprefix(curstmt, code, type, pos);
}

void shelemental(int code, const typedesc *type, int pos)
{
  prefixflag(PF_ELEMENTAL);
  shprefix(curstmt, code, type, pos);
}

void shimpure(int code, const typedesc *type, int pos)
{
  prefixflag(PF_IMPURE);
  shprefix(curstmt, code, type, pos);
}

// ======================================================================================
// ENTRY
// ======================================================================================

// An ENTRY name in a FUNCTION: unclassified, or a variable that nothing has used yet.
static bool entryfree(const locsym *sym)
{
  if (sym->sclass == SC_UNK) return true;
  bool var = sym->sclass == SC_VAR || (langlevel != 1 && sym->sclass == SC_REC90);
  return var && !sym->dims && !(sym->usage & (QB_SET | QB_REF | QB_EQV | QB_DUM)) &&
         !(sym->flags & (CP_COMBLK | CP_EQVGRP | CP_POINTER | CP_PTRBASED)) && sym->qual != SQ_FUNCVAR;
}

// The module's own symbol of an entry point's name, where the entry is in a module procedure: a
// generic block, an access statement or EXTERNAL may have named it before the ENTRY. It is the
// entry's twin at the module's level, as the module procedure's name is its own; none otherwise.
static locsym *moduletwin(const locsym *sym)
{
  if (scopelevel != 2 || !host_unit || host_unit->sclass != SC_MODULE) return nullptr;
  locsym *t = hosttwin(sym);
  if (!t) return nullptr;
  int c = t->sclass;
  bool proc = c == SC_UNK || c == SC_SUB || c == SC_FUNC || c == SC_EXT;
  bool access = (c == SC_VAR || c == SC_REC90) && (t->attrs & (SA_PUBLIC | SA_PRIVATE)) &&
                !(t->usage & (QB_SET | QB_REF)) && !t->dims;
  return proc || access ? t : nullptr;
}

// The open level's own symbol of a name, made when the level has none.
static locsym *levelsymbol(const char *name, int len)
{
  if (len > MAXNAME) len = MAXNAME;
  int hash = loc_levelhash(name, len);
  locsym *pos = nullptr, *pred = nullptr;
  locsym *s = loc_chain_search(name, len, 0, 0, hash, scopelevel, &pos, &pred);
  return s ? s : loc_new_symbol(name, len, LK_INSERT, 0, hash, pos, pred);
}

// The entry symbol from the current token; none after a message.
static locsym *entryname()
{
  gettok();
  locsym *e = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0) : nullptr;
  if (!e) {
    errmsg(24, "");
    return nullptr;
  }
  locsym *twin = moduletwin(e);
  if (twin && twin == e) {
    // The procedure's own symbol of the name is made at its level, beside the module's twin.
    e = levelsymbol((const char *)stmtbuf + tokpos, toklen);
  } else if (scopelevel >= 2 && hosttwin(e) == e) {
    // A host's entity of the name that is no procedure's twin (a module variable) conflicts.
    e->usage |= QB_BADUSE;
    errmsg(22, "");
    return nullptr;
  }
  int at = tokpos;
  bool free = cur_unit_kind == SC_SUB ? e->sclass == SC_UNK : entryfree(e);
  if (!free) {
    e->usage |= QB_BADUSE;
    errmsg(22, "");
    return nullptr;
  }
  if (cur_unit_kind == SC_SUB) {
    e->sclass = SC_SUB;
  } else {
    e->sclass = SC_FUNC;
    e->usage = 0;
  }
  markuse(e, QB_SET, at);
  getsymext(e);
  fixentrytwin(e, twin);
  return e;
}

// An entry with RESULT takes the variable's type once the variable has one. One without is typed
// as a variable of its name, by a type declaration that may still follow the ENTRY: the implicit
// rules apply where it is first used as a variable or at the unit's end, as for the function's
// own name.
static void entrytype(locsym *e)
{
  if (e->type.code != DT_UNK) return;
  const locsym *res = e->ext ? e->ext->unit.resultvar : nullptr;
  if (res && res->type.code != DT_UNK) e->type = res->type;
}

// Records the entry in ENAMES; past the limit the rest of the unit is given up.
static void recordentry(locsym *e)
{
  if (nenames >= MAXENAMES) {
    outstr("INTERNAL OVERFLOW - exceeded ENAMES max of ");
    outint(MAXENAMES);
    outstr("\n");
    unitquiet = true;
    intovflcnt++;
    return;
  }
  ENAMES[nenames++] = e;
  if (nenames > enamemax) enamemax = nenames;
}

void shentry()
{
  msgloc(stmtpos - 5);
  errmsg(895, "");
  if (intf_state != INTF_NONE) {
    errmsg(692, "");
    return;
  }
  if (cur_unit_kind == SC_MODULE) {
    errmsg(699, "");
    return;
  }
  if (!stmtorder(SECT_EXEC, SECT_IMPNONE)) return;
  bool proc = cur_unit_kind == SC_FUNC || cur_unit_kind == SC_SUB;
  bool depth = unit_depth == 1 || (unit_depth == 2 && top_unit && top_unit->sclass == SC_MODULE);
  if (!proc || !depth) {
    errmsg(104, "");
    return;
  }
  locsym *e = entryname();
  if (!e) return;
  e->link = cur_unit;
  e->firstline = (uint32_t)stmtline;
  e->flags |= CP_ENTRY;
  if (local_checks_on) flow_event(FLOW_EV_ENTRY, nullptr);
  gettok();
  bool failed = false;
  if (tokis('(')) {
    failed = !arglist(e);
    if (!failed) gettok();
  }
  recordentry(e);
  if (cur_unit_kind == SC_FUNC) {
    funcresvar(e);
    if (!failed && tokword("RESULT")) {
      failed = resultsuffix(e) != 0;
      if (!failed) gettok();
    }
    entrytype(e);
  }
  if (failed) return;
  if (tokis(',')) gettok();
  if (tokword("BIND")) {
    if (bindsuffix(e)) return;
    gettok();
  }
  expeos(0);
}

// ======================================================================================
// CONTAINS
// ======================================================================================

// The ENTRY names of a procedure with contained procedures stay with its scope record.
static void keepentries()
{
  if (nenames <= 0 || scopelevel <= 0 || (cur_unit_kind != SC_FUNC && cur_unit_kind != SC_SUB)) return;
  scoping_level &lv = scopes[scopelevel];
  lv.nentries = (uint32_t)nenames;
  lv.entries = (locsym **)qmalloc(localpool, sizeof(locsym *) * (size_t)nenames);
  memcpy(lv.entries, ENAMES, sizeof(locsym *) * (size_t)nenames);
}

void shcontains()
{
  // The type-bound procedures of a derived type: the CONTAINS belongs to the type.
  if (typedefdepth > 0) {
    if (typedefent *def = typedeftop()) def->bindpart = 1;
    return;
  }
  // At the deepest level a contained procedure would have no level of its own. The refusal comes
  // before the order check, which would move the unit on to its CONTAINS part.
  if (scopelevel >= MAXSCOPE) {
    errmsg(612, "");
    return;
  }
  if (!stmtorder(SECT_CONTAINS, SECT_CONTAINS)) return;
  int most = scopes[1].unit && scopes[1].unit->sclass == SC_MODULE ? 2 : 1;
  if (scopelevel < 1) return;
  if (scopelevel > most) {
    errmsg(612, "");
    return;
  }
  if (cur_unit) cur_unit->attrs |= SA_HASCONTAINS;
  if (scopelevel == 1 && cur_unit && cur_unit->sclass == SC_MODULE) modaccess = dfltaccess;
  expeos(1);
  unitendlines();
  stmt_section = SECT_CONTAINS;
  if (depscan) return;
  if (local_checks_on) reportopen();
  if (intf_state != INTF_NONE) {
    msgloc(0);
    errmsg(690, "");
  }
  if (local_checks_on) flow_event(FLOW_EV_END, nullptr);
  keepentries();
}

// ======================================================================================
// EXTERNAL and INTRINSIC
// ======================================================================================

// The unit's own name was declared INTRINSIC, by an attribute or a statement; a host's name that
// the unit declares anew is not its own.
static bool isintrinsicname(const locsym *sym)
{
  return sym->owner == loc_current_unit() && ((sym->attrs & SA_INTRINSIC) || sym->qual == SQ_INTRINSIC);
}

// The same for EXTERNAL.
static bool isexternalname(const locsym *sym)
{
  return sym->owner == loc_current_unit() && ((sym->attrs & SA_EXTERNAL) || (sym->sclass == SC_EXT && sym->qual == SQ_EXTERNAL));
}

void shexternal()
{
  if (!stmtorder(SECT_SPEC, SECT_SPEC)) return;
  for (;;) {
    gettok();
    if (optdcolon() == -2) return;
    locsym *sym = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0) : nullptr;
    if (!sym) {
      errmsg(18, "");
      return;
    }
    markuse(sym, QB_DECL, tokpos);
    if (isintrinsicname(sym)) {
      errmsg(629, "");
    } else if (attragain(sym, isexternalname(sym))) {
    } else if (!(sym->usage & QB_DUM)) {
      sym->sclass = SC_EXT;
      sym->qual = SQ_EXTERNAL;
    } else if (hpflocal(cur_unit)) {
      errmsg(803, "");
    } else {
      sym->sclass = SC_EXT;
      sym->qual = SQ_DUMRTN;
    }
    gettok();
    if (!tokis(',')) break;
  }
  expeos(0);
}

void shintrinsic()
{
  if (!stmtorder(SECT_SPEC, SECT_SPEC)) return;
  // The list may follow a double colon, as in every Fortran 90 attribute statement.
  bool first = true;
  for (;;) {
    gettok();
    if (first && optdcolon() == -2) return;
    first = false;
    locsym *sym = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0) : nullptr;
    if (!sym) {
      errmsg(24, "");
      return;
    }
    markuse(sym, QB_DECL, tokpos);
    const intrdesc *form = intrfirst(intrsearch(sym->name));
    if (isexternalname(sym)) {
      errmsg(629, "");
    } else if (attragain(sym, sym->attrs & SA_INTRINSIC)) {
    } else if (sym->usage & QB_DUM) {
      errmsg(22, "");
    } else if (!form) {
      errmsg(158, "");
    } else {
      sym->sclass = intrissub(form->cls) ? SC_SUB : SC_FUNC;
      if (sym->sclass == SC_FUNC && form->restype != DT_UNK) {
        sym->type = typedesc{};
        sym->type.code = int8_t(dfltcode(form->restype));
      }
      sym->attrs |= SA_INTRINSIC;
      sym->qual = SQ_INTRINSIC;
    }
    gettok();
    if (!tokis(',')) break;
  }
  expeos(0);
}

// ======================================================================================
// Statement functions
// ======================================================================================

// Saves a dummy's state and makes it a plain scalar of the statement function.
static bool sfdummy(int n)
{
  locsym *d = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0) : nullptr;
  if (!d) {
    errmsg(116, "");
    return false;
  }
  if (n >= NSFDUMMIES) {
    d->usage |= QB_BADUSE;
    errmsg(52, "");
    return false;
  }
  markuse(d, QB_SFD, tokpos);
  if (d->sclass == SC_UNK) d->sclass = SC_VAR;
  sftab[n] = sfslot{d, d->sclass, d->qual, d->usage, d->members};
  if (d->sclass == SC_VAR && d->dims) condmsg(9122, "");
  else if (d->sclass != SC_VAR) errmsg(144, "");
  if (d->type.code == DT_UNK) implicittype(d, tokpos);
  if (d->qual == SQ_SFDUMARG) errmsg(41, "");
  d->sclass = SC_VAR;
  d->qual = SQ_SFDUMARG;
  d->usage = 0;
  d->members = {};
  return true;
}

// The dummies up to ")": the number saved; *ok when the list was read whole.
static int sfdummies(bool *ok)
{
  int n = 0;
  *ok = false;
  for (;;) {
    gettok();
    if (n == 0 && tokis(')')) break;
    if (!sfdummy(n)) return n;
    n++;
    gettok();
    if (tokis(')')) break;
    if (!tokis(',')) {
      errmsg(tokiseos() ? 7 : 116, "");
      return n;
    }
  }
  *ok = true;
  return n;
}

// The body's queued marks of the dummies name them by position.
static void sfmarks(int n)
{
  for (defermark *m = deferhead; m; m = m->next) {
    if (m->sfdummy) continue;
    for (int i = 0; i < n; i++) {
      if (m->sym != sftab[i].dummy) continue;
      m->sfdummy = 1;
      m->index = (uint32_t)i;
      break;
    }
  }
}

static void sfbody(locsym *fn, sfdef *def, int n)
{
  gettok();
  if (!tokis('=')) {
    errmsg(33, "");
    return;
  }
  deferhead = defertail = nullptr;
  defer_marks = true;
  uint32_t cls = expr(EX_VALUE);
  sfmarks(n);
  if (!cls) return;
  def->body = deferhead;
  const typedesc &l = fn->type, &r = expres.type;
  if (r.code != DT_UNK)
    asgcompat(l.code, r.code, l.tag == 'p' ? l.charsize : 0, r.tag == 'p' ? r.charsize : 0,
              l.tag == 'q' ? l.structsym : nullptr, r.tag == 'q' ? r.structsym : nullptr,
              l.tag == 'r' ? l.glostruct : 0, r.tag == 'r' ? r.glostruct : 0);
  expeos(1);
}

void shstmtfunc(locsym *fn)
{
  // A second definition of the name: the later one is analysed and stands.
  if (fn->qual == SQ_STATFUN) errmsg(22, "");
  markuse(fn, QB_SET, tokpos);
  fn->firstline = (uint32_t)stmtline;
  fn->qual = SQ_STATFUN;
  // References to it are function references, not subscripts.
  if (fn->sclass == SC_UNK || fn->sclass == SC_VAR) fn->sclass = SC_FUNC;
  sfdef *def = (sfdef *)qcalloc(localpool, sizeof(sfdef));
  fn->members.stmtfn = def;
  if (fn->type.code == DT_UNK) implicittype(fn, tokpos);
  bool ok;
  int n = sfdummies(&ok);
  if (ok) sfbody(fn, def, n);
  defer_marks = false;
  sftype **tail = &def->types;
  for (int i = 0; i < n; i++) {
    sftype *t = (sftype *)qcalloc(localpool, sizeof(sftype));
    t->type = sftab[i].dummy->type;
    *tail = t;
    tail = &t->next;
  }
  // Last saved first: a repeated dummy gets back the state it had before the first.
  for (int i = n - 1; i >= 0; i--) {
    sfslot &s = sftab[i];
    s.dummy->sclass = s.sclass;
    s.dummy->qual = s.qual;
    s.dummy->usage = s.usage;
    s.dummy->members = s.members;
    s = sfslot{};
  }
}
