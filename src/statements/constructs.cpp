// The construct stack with the DO, END DO, IF family, GO TO and END handlers: block serials for
// the label checks, the nesting checks of closing statements and construct names, the DO and IF
// forms with their type checks, the branches they feed to the path analysis and the lines of the
// data-export file.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstdarg>
#include <cstring>

nestent nesttab[NESTCOD];
int nestdepth;
int nestmax;
uint32_t blkserctr;
uint32_t curblkser = 1;

constexpr int ZEBLINE = 1200; // one line of the data-export file

int nestpush()
{
  nestdepth++;
  if (nestdepth > nestmax) nestmax = nestdepth;
  if (nestdepth < NESTCOD) {
    nesttab[nestdepth] = nestent{};
    return 1;
  }
  outstr("INTERNAL OVERFLOW - exceeded NESTCOD max of ");
  outint(NESTCOD);
  outstr("\n");
  local_checks_on = false;
  intovflcnt++;
  nestdepth = NESTCOD - 1;
  return 0;
}

// Gives the entry just pushed its kind and a fresh serial of its class.
void nestopen(int kind, int cls, labelrec *dolabel)
{
  nestent &e = nesttab[nestdepth];
  e.kind = (uint8_t)kind;
  e.dolabel = dolabel;
  blkserctr += 5;
  e.serial = blkserctr + (uint32_t)cls;
  e.ctname = ctname;
  curblkser = e.serial;
}

uint32_t allocserial()
{
  int d = nestdepth < NESTCOD ? nestdepth : NESTCOD - 1;
  while (d > 0 && isscopekind(nesttab[d].kind)) d--;
  return nesttab[d].serial;
}

void nestpop()
{
  if (nestdepth <= 0) return;
  allocblockended(curblkser);
  nestdepth--;
  curblkser = nesttab[nestdepth].serial;
}

void nestreset()
{
  nestdepth = 0;
  nesttab[0] = nestent{};
  nesttab[0].kind = NEST_UNIT;
  nesttab[0].serial = 1;
  curblkser = 1;
  blkserctr = 0;
}

void newbranch(int kind, int cls)
{
  allocblockended(curblkser);
  nestent &e = nesttab[nestdepth];
  e.kind = (uint8_t)kind;
  blkserctr += 5;
  e.serial = blkserctr + (uint32_t)cls;
  curblkser = e.serial;
}

bool zebopen() { return veldamode && zebfp; }

void zebprintf(const char *fmt, ...)
{
  if (!zebopen()) return;
  char line[ZEBLINE];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  iwrite(zebfp, line, n < (int)sizeof line ? n : (int)sizeof line - 1);
}

// The "L" line of a construct name matched by a closing or branch statement.
void zebnameline(int kind, const char *name, int depth)
{
  zebprintf("L %s %d %d %s %d %d\n", getfnameWithDir(curfile), stmtline, kind, name, 1, depth);
}

// ======================================================================================
// DO and END DO
// ======================================================================================

// The DO line of the data-export file, built while the statement is read and written once.
static char doline[ZEBLINE];
static int dolinelen;

static void doputf(const char *fmt, ...)
{
  if (dolinelen >= ZEBLINE - 1) return;
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(doline + dolinelen, (size_t)(ZEBLINE - dolinelen), fmt, ap);
  va_end(ap);
  if (n > 0) dolinelen = dolinelen + n < ZEBLINE - 1 ? dolinelen + n : ZEBLINE - 1;
}

// Every DO statement passes here, nearly always with no export file: asked before the call.
template <typename... A> static void doput(const char *fmt, A... args)
{
  if (zebopen()) doputf(fmt, args...);
}

static void doend()
{
  if (zebopen()) {
    doputf(" %d\n", nestdepth);
    iwrite(zebfp, doline, dolinelen);
  }
  dolinelen = 0;
}

static bool realtype(int code)
{
  return (code >= DT_R4 && code <= DT_R16) || (code >= DT_REAL && code <= DT_CPX);
}

static bool tokisname(const char *word)
{
  int n = (int)strlen(word);
  return tokkind == TT_NAME && toklen == n && memcmp(stmtbuf + tokpos, word, (size_t)n) == 0;
}


// A bound or step of a counted DO: value class with its constant value; 601 for a real type.
static bool dobound(opvalue *v)
{
  uint32_t cls = expr(EX_VALUE | EXO_CONSTVAL);
  if (!cls) return false;
  *v = opvalue{expres.rank, expres.type, expres.known, expres.isconst, expres.value, expres.sym};
  if (langlevel != 1 && realtype(v->type.code)) errmsg(601, "");
  return true;
}

// The export part of a bound: its name when it is a lone known name, else its value when it is
// one token; peeked before the bound is analysed.
static void boundpart(char which, bool eosok, const opvalue *v, int start)
{
  if (!zebopen()) return;
  int pos = start, tstart, tlen, ttype;
  peektok(&pos, &tstart, &tlen, &ttype);
  int next = pos, nstart, nlen, ntype;
  peektok(&next, &nstart, &nlen, &ntype);
  bool lonecomma = ntype == TT_OTHER && nlen == 1 && nstart < stmtlen && stmtbuf[nstart] == ',';
  bool eos = nstart >= stmtlen;
  if (ttype == TT_NAME && (lonecomma || eos)) {
    locsym *sym = loc_find((const char *)stmtbuf + tstart, tlen, 0, 0);
    if (sym) {
      doput(" %ca %s %d", which, symname(sym), sym->type.code);
      return;
    }
  }
  if (lonecomma || (eosok && eos)) doput(" %cb %lld %d", which, (long long)v->value.i, v->type.code);
}

// Trip sign of a counted DO from constant bounds: -1 only skipped, +1 only entered, 0 both.
static int tripsign(const opvalue *start, const opvalue *end, const opvalue *step)
{
  if (!start->isconst || !end->isconst || !step->isconst) return 0;
  opvalue zero{}, r{};
  zero.type.code = DT_INT;
  zero.known = zero.isconst = 1;
  ccompare(OP_LT, step, &zero, &r, 0);
  if (!r.known) return 0;
  bool negative = r.value.i != 0;
  ccompare(negative ? OP_LT : OP_GT, start, end, &r, 0);
  if (!r.known) return 0;
  return r.value.i ? -1 : 1;
}

// A CHARACTER, LOGICAL or structure type, which no loop can count with; BYTE counts as integer.
static bool nonnumeric(int code)
{
  if (code <= DT_UNK || code >= NDTINFO) return false;
  int mask = dtinfo[code].mask;
  return !(mask & 2) && (mask & (1 | 128 | 256));
}

// The counted DO from the control variable on; false when it gives up before the flow event.
static bool countedloop(int varpos, bool pushed)
{
  stmtpos = varpos;
  if (!expr(EX_SCALAR) || !expres.sym) return false;
  locsym *var = expres.sym;
  decisions++;
  markuse(var, QB_SET | QB_REF | QB_LOOPCTR, varpos);
  if (pushed) {
    nesttab[nestdepth].ctlvar = var;
    for (int d = nestdepth - 1; d >= 1; d--) {
      if ((nesttab[d].kind == NEST_DO || nesttab[d].kind == NEST_LABDO) && nesttab[d].ctlvar == var) {
        msgloc(varpos);
        errmsg(768, "");
        break;
      }
    }
  }
  if (langlevel != 1 && realtype(var->type.code)) {
    msgloc(varpos);
    errmsg(601, "");
  } else if (nonnumeric(var->type.code)) {
    msgloc(varpos);
    errmsg(82, "");
  }
  gettok();
  if (!tokis('=')) {
    errmsg(33, "");
    flow_do(0, symname(var));
    return true;
  }
  if (zebopen()) doputf(" 2R %s %d", symname(var), var->type.code);
  opvalue start{}, end{}, step{};
  int at = stmtpos;
  if (!dobound(&start)) return true;
  boundpart('3', false, &start, at);
  gettok();
  if (!tokis(',')) {
    errmsg(36, "");
    flow_do(0, symname(var));
    return true;
  }
  at = stmtpos;
  if (!dobound(&end)) return true;
  boundpart('4', true, &end, at);
  if (!tokiseos()) gettok();
  if (tokis(',')) {
    int steppos = stmtpos;
    if (!dobound(&step)) return true;
    int64_t v = 0;
    if (step.isconst && step.known && intvalr(&step.type, &step.value, &v) && v == 0) {
      msgloc(steppos);
      errmsg(747, "");
    }
    if (!tokiseos()) gettok();
  } else {
    step.type.code = DT_INT;
    step.known = step.isconst = 1;
    step.value.i = 1;
  }
  // A component the analysis could not follow (a structure not yet declared) is its own matter.
  if (!tokis('%')) expeos(0);
  if (local_checks_on) flow_do(tripsign(&start, &end, &step), symname(var));
  return true;
}

// A condition, read whole up to its ")", decides one branch: an array, whole (167) or a section
// or expression (449), does not. A function value's rank is only as good as the call analysis
// and is not judged.
static void scalarcond(uint32_t cls, int start)
{
  if (expres.rank <= 0 || expres.rankunknown || expres.opflags) return;
  msgloc(start);
  errmsg(cls & (EX_ARRAY | EX_STRUCTARR) ? 167 : 449, "");
}

// DO WHILE: the trip sign of its condition.
static int dowhile()
{
  decisions++;
  if (explpar(1)) return 0;
  int start = stmtpos;
  uint32_t cls = expr(EX_VALUE | EXO_CONSTVAL);
  opvalue cond{expres.rank, expres.type, expres.known, expres.isconst, expres.value, expres.sym};
  if (exprpar(1)) return 0;
  if (cls) scalarcond(cls, start);
  doput(" 2W");
  expeos(1);
  int trip = 0;
  if (cond.isconst) {
    opvalue zero{}, r{};
    zero.type.code = DT_INT;
    zero.known = zero.isconst = 1;
    ccompare(OP_EQ, &cond, &zero, &r, 0);
    if (r.known) trip = r.value.i ? -1 : 1;
  }
  return trip;
}

void shdo()
{
  if (!stmtorder(SECT_EXEC, SECT_EXEC)) return;
  dolinelen = 0;
  if (zebopen()) doputf("D %s %d", getfnameWithDir(curfile), stmtline); // no file name looked up for nothing
  gettok();
  bool pushed = false;
  if (tokkind == TT_INT) {
    if (local_checks_on) {
      labelrec *label = getlabel();
      uselabel(label, LBL_DO);
      if (nestpush()) {
        pushed = true;
        if (label && zebopen())
          zebprintf("L %s %d %d %d %d %d\n", getfnameWithDir(curfile), stmtline, label->kind, (int)label->number,
                    (int)(int8_t)label->use, nestdepth);
        nestopen(NEST_LABDO, BLK_DO, label);
      }
    }
    gettok();
  } else if (local_checks_on && nestpush()) {
    pushed = true;
    nestopen(NEST_DO, BLK_DO, nullptr);
  }
  if (tokiseos()) {
    doput(" 2N");
    if (local_checks_on) flow_do(0, nullptr);
    doend();
    return;
  }
  if (tokis(',')) gettok();
  int kept = tokpos;
  if (tokisname("WHILE")) {
    int trip = dowhile();
    if (local_checks_on) flow_do(trip, nullptr);
  } else if (tokisname("CONCURRENT")) {
    decisions++;
    concurrenthdr();
    doput(" 2C");
    if (local_checks_on) flow_do(0, nullptr);
  } else {
    countedloop(kept, pushed);
  }
  doend();
}

void shenddo(labelrec *label)
{
  if (!stmtorder(SECT_EXEC, SECT_EXEC) || !local_checks_on) return;
  bool aos = dialect & DIA_AOS;
  bool labdo = !aos && nesttop(NEST_LABDO) && label && nesttab[nestdepth].dolabel == label;
  if (!nesttop(NEST_DO) && !labdo) {
    errmsg(114, "");
    return;
  }
  gettok();
  const char *name = nesttab[nestdepth].ctname;
  bool named = false;
  if (langlevel != 1 && name) {
    if (tokiseos()) {
      errmsg(708, "");
      named = true;
    } else if (tokkind != TT_NAME || toklen != (int)strlen(name) ||
               memcmp(stmtbuf + tokpos, name, (size_t)toklen) != 0) {
      errmsg(707, "");
      named = true;
    } else {
      zebnameline(SK_ENDDO, name, nestdepth - 1);
      gettok();
    }
  }
  if (!named) expeos(0);
  flow_event(FLOW_EV_ENDDO, nullptr);
  nestpop();
}

// ======================================================================================
// IF, ELSE IF, ELSE, END IF
// ======================================================================================

static bool typeless(int code) { return code == DT_UNK || (dtinfo[code].mask & 512); }
static bool logicaltype(int code) { return dtinfo[code].mask & 1; }

// The text of the condition for the path analysis: from start up to the closing ")". Only the
// path analysis reads it: without it, none is made.
static const char *condtext(int start, int close)
{
  return local_checks_on && flowon ? stmttext(start, close) : nullptr;
}

// Arithmetic IF after its ")": two or three branch labels and the type checks of the condition.
static int arithif(int kind, int code, const char *text)
{
  bool lahey = langlevel == 1 && (dialect & DIA_LAHEY) && kind == SK_IF;
  if (langlevel != 1) errmsg(600, "");
  labelrec *labs[3] = {nullptr, nullptr, nullptr};
  int n = 0;
  bool eosread = false;
  for (int i = 0; i < 3; i++) {
    bool empty = lahey && (stmtpos < stmtlen ? stmtbuf[stmtpos] == ',' : i == 2);
    if (!empty) {
      gettok();
      if (tokiseos()) {
        errmsg(43, "");
        return 0;
      }
      if (tokkind != TT_INT) {
        errmsg(26, "");
        return 0;
      }
      if (local_checks_on) {
        labs[i] = getlabel();
        uselabel(labs[i], LBL_BRANCH);
      }
    }
    n = i + 1;
    if (i == 2) break;
    gettok();
    if (i == 1 && tokiseos()) {
      eosread = true;
      break;
    }
    if (!tokis(',')) {
      errmsg(36, "");
      return 0;
    }
  }
  if (local_checks_on) flow_arith_if(labs[0], labs[1], labs[2], text);
  msgargs[0].setint(code);
  if (n == 2) {
    if (typnumeric(code)) condmsg(9096, "");
    else if (logicaltype(code)) condmsg(9097, "");
    else if (!typeless(code)) errmsg(81, "t");
  } else if (logicaltype(code)) {
    condmsg(9027, "");
    errmsg(880, "t");
  } else if (!typnumeric(code) && !typeless(code)) {
    errmsg(81, "t");
  }
  expeos(eosread ? 0 : 1);
  return 0;
}

// The construct name after THEN, ELSE or END IF and the end of the statement: the name given,
// or none.
static const char *ifname(char *buf)
{
  gettok();
  const char *name = nullptr;
  if (langlevel != 1 && tokkind == TT_NAME && nestdepth > 0 && nesttab[nestdepth].ctname) {
    int n = toklen < CTNAMELEN ? toklen : CTNAMELEN;
    memcpy(buf, stmtbuf + tokpos, (size_t)n);
    buf[n] = 0;
    name = buf;
    gettok();
  }
  expeos(0);
  return name;
}

static bool samename(const char *given, const char *top) { return strcmp(given, top) == 0; }

// ELSE IF and ELSE: the name check against the construct on top.
static void branchname(int kind, const char *given)
{
  const char *top = nesttab[nestdepth].ctname;
  if (langlevel == 1 || !given || !top) return;
  if (!samename(given, top)) errmsg(707, "");
  else zebnameline(kind, top, nestdepth);
}

static int ifblock(int kind, const char *text)
{
  char buf[CTNAMELEN + 1];
  const char *given = ifname(buf);
  if (!local_checks_on) return 0;
  switch (kind) {
  case SK_IF:
    if (nestpush()) {
      nestopen(NEST_IF, BLK_IF, nullptr);
      flow_event(FLOW_EV_IF, text);
    }
    break;
  case SK_ELSEIF: {
    if (!nesttop(NEST_IF) && !nesttop(NEST_ELSEIF)) {
      errmsg(110, "");
      return 0;
    }
    branchname(SK_ELSEIF, given);
    const char *name = nesttab[nestdepth].ctname;
    newbranch(NEST_ELSEIF, BLK_IF);
    if (nestpush()) {
      nestopen(NEST_IF, BLK_IF, nullptr);
      nesttab[nestdepth].ctname = name;
      flow_event(FLOW_EV_IF, text);
    }
    break;
  }
  case SK_ELSE:
    if (!nesttop(NEST_IF) && !nesttop(NEST_ELSEIF)) {
      errmsg(111, "");
      return 0;
    }
    branchname(SK_ELSE, given);
    flow_event(FLOW_EV_ELSE, nullptr);
    newbranch(NEST_ELSE, BLK_IF);
    break;
  default: { // END IF
    if (!nesttop(NEST_IF) && !nesttop(NEST_ELSE)) {
      errmsg(112, "");
      return 0;
    }
    const char *top = nesttab[nestdepth].ctname;
    if (langlevel != 1 && top) {
      if (given && !samename(given, top)) errmsg(707, "");
      else if (!given) errmsg(708, "");
      zebnameline(SK_ENDIF, top, nestdepth - 1);
    }
    do {
      flow_event(FLOW_EV_ENDIF, nullptr);
      nestpop();
    } while (nesttop(NEST_ELSEIF));
    break;
  }
  }
  return 0;
}

// The statement ends in ")THEN" (the block form, whatever the condition held).
static bool endsthen()
{
  static const char tail[] = ")THEN";
  if (stmtlen - stmtbody < 6) return false;
  return memcmp(stmtbuf + stmtlen - 5, tail, 5) == 0;
}

static uint32_t condclasses()
{
  if (langlevel == 1) return EX_VALUE;
  return EX_VALUE | EX_ARRAY | EX_STRUCT | EX_STRUCTARR | EX_SECTION | EX_STRUCTSECT | EX_ARRAYEXPR | EX_DTVALUE |
         EX_DTARRAY;
}

static int ifcond(int kind)
{
  decisions++;
  if (explpar(1)) return 0;
  if (kind == SK_ELSEIF && local_checks_on && (nesttop(NEST_IF) || nesttop(NEST_ELSEIF)))
    flow_event(FLOW_EV_ELSE, nullptr);
  int start = stmtpos;
  uint32_t cls = expr(condclasses());
  if (!cls) {
    if (!endsthen()) return 0;
    stmtpos = stmtlen;
    return ifblock(kind, condtext(start, stmtlen - 5));
  }
  int code = expres.type.code;
  gettok();
  if (!tokis(')')) {
    errmsg(7, "");
    return 0;
  }
  scalarcond(cls, start);
  int close = tokpos;
  uint8_t next = nextchar(stmtpos);
  bool lahey = langlevel == 1 && (dialect & DIA_LAHEY) && kind == SK_IF && next == ',';
  if ((next >= '0' && next <= '9') || lahey) {
    if (kind == SK_ELSEIF) {
      errmsg(109, "");
      return ifblock(kind, condtext(start, close));
    }
    return arithif(kind, code, condtext(start, close));
  }
  msgargs[0].setint(code);
  // A function value's type is only as good as the call analysis: it is not judged here.
  if (expres.opflags) code = DT_UNK;
  if (!logicaltype(code) && (dtinfo[code].mask & 2)) {
    condmsg(9020, "");
    errmsg(879, "t");
  } else if (!logicaltype(code) && !typeless(code)) {
    errmsg(80, "t");
  }
  if (!wordends("THEN")) {
    if (kind == SK_ELSEIF) {
      errmsg(109, "");
      return ifblock(kind, condtext(start, close));
    }
    if (local_checks_on && nestpush()) {
      nestopen(NEST_LOGIF, BLK_IF, nullptr);
      flow_event(FLOW_EV_IF, condtext(start, close));
    }
    return 1;
  }
  stmtpos += 4;
  return ifblock(kind, condtext(start, close));
}

int shif(int kind)
{
  if (kind != SK_ELSE && kind != SK_ENDIF && !stmtorder(SECT_EXEC, SECT_EXEC)) return 0;
  if (kind == SK_IF || kind == SK_ELSEIF) return ifcond(kind);
  return ifblock(kind, nullptr);
}

void poplogif()
{
  if (!local_checks_on || !nesttop(NEST_LOGIF)) return;
  flow_event(FLOW_EV_ENDIF, nullptr);
  nestpop();
}

// ======================================================================================
// GO TO
// ======================================================================================

// A branch label of a GO TO list: false (after message 26 when asked) when the token is none.
static bool golabel(labelrec **label, bool report)
{
  gettok();
  if (tokkind != TT_INT) {
    if (report) errmsg(26, "");
    return false;
  }
  *label = nullptr;
  if (local_checks_on) {
    *label = getlabel();
    uselabel(*label, LBL_BRANCH);
  }
  return true;
}

static void computedgoto()
{
  if (langlevel != 1) errmsg(703, "");
  if (local_checks_on) flow_computed_goto(0, nullptr);
  for (int i = 1;; i++) {
    labelrec *label;
    if (!golabel(&label, true)) return;
    if (local_checks_on) flow_computed_goto(i, label);
    gettok();
    if (tokis(')')) break;
    if (!tokis(',')) {
      errmsg(7, "");
      return;
    }
  }
  if (stmtpos < stmtlen && stmtbuf[stmtpos] == ',') stmtpos++;
  expr(EX_VALUE);
  gettok();
}

static void assignedgoto()
{
  int at = tokpos;
  locsym *var = loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0);
  if (!var) {
    errmsg(24, "");
    return;
  }
  if (var->sclass == SC_UNK) var->sclass = SC_VAR;
  if (var->type.code == DT_UNK) implicittype(var, at);
  markuse(var, QB_REFLAB, at);
  if (langlevel != 1) errmsg(605, "");
  if (!(dtinfo[var->type.code].mask & 2)) {
    msgloc(at);
    errmsg(84, "");
    return;
  }
  if (!(stmtpos + 1 < stmtlen && stmtbuf[stmtpos] == ',' && stmtbuf[stmtpos + 1] == '(')) return;
  stmtpos += 2;
  if (local_checks_on) flow_assigned_goto(0, nullptr);
  for (int i = 1;; i++) {
    labelrec *label;
    if (!golabel(&label, false)) return;
    if (local_checks_on) flow_assigned_goto(i, label);
    gettok();
    if (!tokis(',')) return;
  }
}

void shgoto()
{
  if (!stmtorder(SECT_EXEC, SECT_EXEC)) return;
  gettok();
  if (tokkind == TT_INT) {
    if (local_checks_on) {
      labelrec *label = getlabel();
      uselabel(label, LBL_BRANCH);
      flow_goto(label);
    }
    gettok();
  } else if (tokis('(')) {
    computedgoto();
  } else if (tokkind == TT_NAME) {
    assignedgoto();
  } else {
    errmsg(6, "");
  }
}

// ======================================================================================
// END of a program unit
// ======================================================================================

// The unterminated-construct message of a block class.
static const int openmsg[5] = {48, 49, 714, 715, 551};

void reportopen()
{
  msgloc(0);
  // A BLOCK left open is told at the end of the run; ASSOCIATE and CRITICAL have no message of
  // their own and take the IF construct's, their entries' class.
  for (int d = nestdepth; d >= 1; d--)
    if (nesttab[d].kind != NEST_BLOCK) errmsg(openmsg[nesttab[d].serial % 5], "");
}

// The END statement's own checks: its form and the unit name after it.
static void endform()
{
  bool given = false;
  if (isstmt(SK_END)) {
    // Fortran 90 and 95 close a contained or module procedure with END FUNCTION or END
    // SUBROUTINE only; the later rules, which reach Fortran 2008, let a plain END close it too.
    if (langlevel != 1 && !f2003rules && unit_depth > 1 && (cur_unit_kind == SC_FUNC || cur_unit_kind == SC_SUB)) {
      msgloc(stmtbody);
      errmsg(cur_unit_kind == SC_FUNC ? 709 : 710, "");
      given = true;
    }
  } else if (langlevel == 1) {
    condmsg(9134, "");
  }
  gettok();
  if (tokkind == TT_NAME) {
    locsym *sym = loc_find((const char *)stmtbuf + tokpos, toklen, LK_NOLENCHK, 0);
    if (sym != cur_unit && !given && !lookupoverflow) {
      errmsg(610, "");
      given = true;
    }
    gettok();
  }
  if (!tokiseos() && !given) errmsg(20, "");
}

// The line markers of a unit ended at its END, or at its CONTAINS when it has one.
void unitendlines()
{
  unitlastline = stmtline;
  if (cur_unit) cur_unit->lastline = (uint32_t)stmtline;
  if (!unitfirstline) unitfirstline = 1;
  if (!firstexecline) {
    if (sectline[SECT_EXEC]) firstexecline = sectline[SECT_EXEC];
    else if (cur_unit_kind == SC_BLKD && sectline[SECT_SPEC]) firstexecline = sectline[SECT_SPEC];
    else firstexecline = stmtline;
  }
  if (!execendline && firstexecline) execendline = stmtline;
}

void shend(int endstmt)
{
  if (intf_state != INTF_NONE) {
    intfbodyend(endstmt);
    importbody = 0;
    return;
  }
  conscloseall();
  if (cur_unit && (cur_unit->attrs & SA_HASCONTAINS)) {
    cur_unit_kind = cur_unit->sclass;
    stmt_section = SECT_CONTAINS;
  }
  if (langlevel != 1 && cur_unit && cur_unit_kind == SC_FUNC && cur_unit->ext && cur_unit->ext->unit.resultvar) {
    locsym *res = cur_unit->ext->unit.resultvar;
    cur_unit->attrs = (cur_unit->attrs & ~(SA_POINTER | SA_TARGET)) | (res->attrs & (SA_POINTER | SA_TARGET));
    optypecopy(&res->type, &cur_unit->type);
  }
  if (!stmtorder(SECT_END, SECT_END)) return;
  if (endstmt) endform();
  stmt_section = SECT_END;
  if (cur_unit && !(cur_unit->attrs & SA_HASCONTAINS)) {
    unitendlines();
    if (local_checks_on) reportopen();
    if (typedefdepth > 0) {
      msgloc(0);
      errmsg(267, "");
      while (typedefdepth > 0) {
        typeparamsend(typedeftop());
        typedefpop();
      }
    }
    if (local_checks_on) flow_event(FLOW_EV_END, nullptr);
  }
  if (unit_depth > 0) unit_depth--;
  if (unit_depth > 0 && unit_depth < MAXUNITDEPTH) host_unit = unitsyms[unit_depth];
}
