// The statement loop: the statements of one program unit read one at a time, told apart as
// assignments or classified by keyword, checked for sequence, labels defined and labelled DO
// loops ended, and each handed to the handler of its kind; unrecognised statements and the end
// of the input inside a unit are reported here.
#include "reader.h"

#include "../driver/driver.h"
#include "../statements/statements.h"
#include "../symbols/symbols.h"

int blockunpaired;
int nmainprogs;
int fileeof;
bool hostcontains;
bool allocguard;
labelrec *stmtlabel;
int skipprocs;

// The buffer text at p begins with kw (within the statement).
static bool textat(int p, const char *kw)
{
  for (int i = 0; kw[i]; i++)
    if (p + i >= stmtlen || stmtbuf[p + i] != (uint8_t)kw[i]) return false;
  return true;
}

// The bytes findtext stops at: the constant markers (1) and the first letter of its words (2).
struct findstops {
  uint8_t at[256] = {};
  constexpr findstops() { at['a'] = at['q'] = at['h'] = 1, at['A'] = 2; }
};
static constexpr findstops stops;

// The first position from p where kw (a word beginning with 'A') begins outside constants, 0
// when none.
static int findtext(int p, const char *kw)
{
  if (kw[0] != 'A') interr("findtext");
  while (p < stmtlen) {
    uint8_t stop = stops.at[stmtbuf[p]];
    if (!stop) {
      p++;
    } else if (stop == 1) {
      p += 6 + (stmtbuf[p + 1] << 8 | stmtbuf[p + 2]);
    } else {
      if (textat(p, kw)) return p;
      p++;
    }
  }
  return 0;
}

constexpr char ALLOCWORD[] = "ALLOCATE(";

// The text from p up to the next ')' (or the end), as a length.
static int toparen(int p)
{
  int n = 0;
  while (p + n < stmtlen && stmtbuf[p + n] != ')') n++;
  return n;
}

// ALLOCATE(x) in the same statement as ASSOCIATED(x) or ALLOCATED(x) guards the intrinsic's
// argument checks.
static void setallocguard()
{
  allocguard = false;
  // Every statement is asked and few hold the word: the assembly tells those that may.
  int alloc = allocopen ? findtext(stmtpos, ALLOCWORD) : 0;
  if (!alloc) return;
  int test = findtext(stmtpos, "ASSOCIATED(");
  int arg = test ? test + 11 : 0;
  if (!test) {
    test = findtext(stmtpos, "ALLOCATED(");
    arg = test + 10;
  }
  if (!test) return;
  int n = toparen(arg), m = toparen(alloc + 9);
  if (n > m) return;
  for (int i = 0; i < n; i++)
    if (stmtbuf[arg + i] != stmtbuf[alloc + 9 + i]) return;
  allocguard = true;
}

// The keyword statements that may hold a '=' at level 0 and are told by their opening alone.
static const char *const eqkeywords[] = {"IF(", "WHERE(", "ENUMERATOR", "FORALL("};

// Those openings by their first letters, which differ, and the first letters of TYPE( and
// PARAMETER: every other statement with a '=' is passed by one look-up.
struct eqopeners {
  const char *word[256] = {};
  bool at[256] = {};
  constexpr eqopeners()
  {
    for (const char *kw : eqkeywords) word[(uint8_t)kw[0]] = kw, at[(uint8_t)kw[0]] = true;
    at['T'] = at['P'] = true;
  }
};
static constexpr eqopeners openers;

// The DEC PARAMETER statement without parentheses: in free form the keyword must end before the
// name it defines, so PARAMETERS = 1 assigns a variable whose name only begins with the word.
static bool decparameter(int after)
{
  return !freeform || freekeyend(after);
}

// The position after the ')' that closes the '(' at pos, peeking tokens so that constants are
// skipped whole; -1 when pos holds no '(' or the statement ends first.
static int pastgroup(int pos)
{
  int start, len, type, depth = 0;
  do {
    peektok(&pos, &start, &len, &type);
    if (start >= stmtlen) return -1;
    if (type == TT_OTHER && stmtbuf[start] == '(') depth++;
    else if (type == TT_OTHER && stmtbuf[start] == ')') depth--;
    else if (!depth) return -1;
  } while (depth > 0);
  return pos;
}

// The IF at the scan position is the arithmetic IF: a label follows its parenthesised condition.
// It is the one IF that may stand as the action of a logical IF.
static bool arithifform()
{
  int pos = pastgroup(stmtpos), start, len, type;
  if (pos < 0) return false;
  peektok(&pos, &start, &len, &type);
  return type == TT_INT;
}

// TYPE(...) = is the assignment to an element or substring of an array or variable named TYPE:
// a declaration never has '=' right after its type's parentheses.
static bool typearrayset(int open)
{
  int p = open;
  while (p >= 0 && nextchar(p) == '(') p = pastgroup(p);
  return p > open && nextchar(p) == '=' && nextchar(p + 1) != '>';
}

// A statement without keyword: an assignment, pointer assignment or statement function.
static bool nokeyword()
{
  if (lvl0comma || (eqcount <= 0 && arrowcount <= 0) || dcoloncount || hpfstmt) return false;
  int p = stmtpos;
  uint8_t first = p < stmtlen ? stmtbuf[p] : 0;
  if (openers.at[first]) {
    const char *kw = openers.word[first];
    if (kw && textat(p, kw)) return false;
    if (first == 'T' && textat(p, "TYPE(") && !(langlevel == 1 && eqcount > 0) && !typearrayset(p + 4))
      return false;
    if (first == 'P' && (dialect & (DIA_DEC | DIA_SUN | DIA_SGI | DIA_HPUX)) && textat(p, "PARAMETER") &&
        p + 9 < stmtlen && stmtbuf[p + 9] != '_' && decparameter(p + 9))
      return false;
  }
  return !laterhead(p);
}

// The row's note says the statement does not exist at the current language level.
static bool refused(const stmtkey *row)
{
  return langlevel == 1 ? row->f77note < 0 : row->f90note < 0;
}

static void conformance(const stmtkey *row)
{
  int note = 0;
  if (langlevel != 1) {
    if (f2003rules && row->f90note > 0 && !(row->kind == SK_ELEMENTAL && row->f90note == 9160)) note = row->f90note;
  } else if (row->f77note > 0) {
    note = row->f77note;
  }
  if (!note) return;
  msgloc(tokpos);
  msgargs[0].setstr(row->keyword);
  condmsg(note, "s");
}

static void unrecognised(const stmtkey *row, int start)
{
  bool hpfon = hpflevel != 0;
  if (langlevel == 1 && row && (row->f77note == -90 || row->f77note == -91)) {
    msgloc(tokpos);
    errmsg(row->f77note == -90 ? 634 : 791, "");
  } else if (row && row->f77note == -92 && !hpfon) {
    msgloc(tokpos);
    errmsg(578, "");
  } else if (hpfon && hpfstmt) {
    msgloc(stmtpos);
    errmsg(577, "");
  } else {
    stmtpos = start;
    gettok();
    if (stmtpos < stmtlen && stmtbuf[stmtpos] == ':') {
      msgloc(stmtpos);
      errmsg(616, "");
    } else {
      msgloc(start);
      errmsg(28, "");
    }
  }
}

void writesline()
{
  if (!veldamode || !reportpass || !zebfp) return;
  char line[1200];
  int n = snprintf(line, sizeof line, "S %s %d %d %d\n", getfnameWithDir(curfile), stmtline, curkind, nestdepth);
  iwrite(zebfp, line, n < (int)sizeof line ? n : (int)sizeof line - 1);
}

// Most statements stand outside WHERE and FORALL constructs, with HPF directives off, after a
// statement that leaves no action pending: no sequence rule applies to them (asked on every
// statement: inline).
static bool seqrules()
{
  int prev = prevstmt.curkind;
  return hpflevel || prev == SK_FORALL || prev == SK_WHERE || prev == SK_IF ||
         (local_checks_on && (nesttop(NEST_WHERE) || nesttop(NEST_ELSEWHERE) || nesttop(NEST_FORALL)));
}

void chkstmtseq(const stmtkey *row, int pendif, int pendwhere, int pendforall)
{
  msgloc(tokpos);
  int kind = row ? row->kind : SK_NONE;
  int prev = prevstmt.curkind;
  bool where = nesttop(NEST_WHERE) || nesttop(NEST_ELSEWHERE);
  if (hpflevel && prev == SK_INDEPENDENT && !pendif && !pendwhere && !pendforall) {
    if (prevstmt.indepnew && kind != SK_DO) errmsg(762, "");
    else if (kind != SK_DO && kind != SK_FORALL) errmsg(761, "");
  } else if (prev == SK_FORALL && pendforall) {
    if (row) errmsg(765, "");
  } else if (local_checks_on && nesttop(NEST_FORALL)) {
    if (row && kind != SK_FORALL && kind != SK_WHERE && kind != SK_ENDFORALL) errmsg(766, "");
  } else if (prev == SK_WHERE && pendwhere) {
    if (row) errmsg(767, "");
  } else if (local_checks_on && where) {
    if (row && kind != SK_ENDWHERE && kind != SK_ELSEWHERE && kind != SK_WHERE) errmsg(767, "");
  }
  if (prev != SK_IF || !pendif) return;
  if ((kind == SK_IF && !arithifform()) || kind == SK_ENDPROGRAM || kind == SK_ENDFUNCTION || kind == SK_ENDSUBROUTINE) {
    msgargs[0].setstr(row->keyword);
    errmsg(886, "s");
  }
}

void seltype(const stmtkey *row)
{
  msgloc(tokpos);
  if (langlevel == 1) {
    shiolt(row);
    return;
  }
  uint8_t c = nextchar(stmtpos);
  if (c == '(') {
    shvardec_type(row);
  } else if (stmt_section == SECT_EXEC || c == '*' || (c >= '0' && c <= '9')) {
    msgargs[0].setstr(row->keyword);
    condmsg(9039, "s");
    shiolt(row);
  } else {
    shtypedef(row);
  }
}

void seluse(const stmtkey *row)
{
  msgloc(tokpos);
  if (langlevel != 1) {
    shuse(row);
    ProcFwdPrefix(false);
  } else {
    shdbstmt(row);
  }
}

void selpointer()
{
  msgloc(tokpos);
  uint8_t c = nextchar(stmtpos);
  if (langlevel != 1 && c != '(' && c != '/') {
    shpointer();
    return;
  }
  if (langlevel != 1) {
    msgargs[0].setstr("POINTER");
    condmsg(9052, "s");
  }
  shcraypointer();
}

int endstmt(bool fwdtypes)
{
  ProcFwdPrefix(true);
  if (fwdtypes) ProcFwdTypes(1);
  writesline();
  if (incend() == 1) shend(1);
  return DR_UNITEND;
}

int containsstmt()
{
  // A CONTAINS inside a derived-type definition opens its type-bound procedures, not the unit's.
  if (typedefdepth > 0) {
    shcontains();
    return DR_DONE;
  }
  ProcFwdPrefix(true);
  ProcFwdTypes(1);
  writesline();
  shcontains();
  return DR_UNITEND;
}

// The last check after every statement: a statement that needs a unit opens one.
static void unitcheck()
{
  if (cur_unit_kind != 0 || stmt_section < SECT_USE) return;
  if (hostcontains && cur_unit) cur_unit_kind = cur_unit->sclass;
  else if (intf_state == INTF_NONE) implmain();
}

static void endofinput()
{
  fileeof = 1;
  skipprocs = 0;
  if (intf_state != INTF_NONE) {
    msgloc(0);
    errmsg(690, "");
    intfreset();
  }
  if (cur_unit) {
    msgloc(0);
    errmsg(117, "");
    shend(0);
  }
}

// What became of a statement: handled, handled as a unit end, skipped or unrecognised (its
// label then stays undefined), or passed over inside a refused procedure (not even its label
// counts).
enum stmtfate { SF_HANDLED, SF_UNITEND, SF_DROPPED, SF_PASSED };

static bool opensunit(const stmtkey *row)
{
  int k = row->kind;
  return k == SK_PROGRAM || k == SK_MODULE || k == SK_SUBMODULE || k == SK_BLOCKDATA || k == SK_FUNCTION ||
         k == SK_SUBROUTINE || isprocheading();
}

// A statement of a procedure refused past the scoping levels: passed over, the headings nested in
// it counted, up to the END that closes it. An INCLUDE is still followed: that END may stand in
// the included file.
static int passover()
{
  clrstmt();
  int start = stmtpos, delta;
  const stmtkey *row = stmtpos < stmtlen && !nokeyword() ? findkey() : nullptr;
  if (laterpass(row, start, &delta)) {
    skipprocs += delta;
    return SF_PASSED;
  }
  if (isendunit(row->kind)) skipprocs--;
  else if (row->kind == SK_INCLUDE) shinclude(SK_INCLUDE);
  else if (opensunit(row)) skipprocs++;
  return SF_PASSED;
}

// Steps of one statement and of the action statements of its one-line forms; the counts of
// pending one-line IF, WHERE and FORALL statements are kept for the closing step.
static int onestatement(int *firstkind, int pend[3], bool *labelopen)
{
  if (skipprocs) return passover();
  for (;;) {
    int start = stmtpos;
    if (stmtpos >= stmtlen) {
      unrecognised(nullptr, start);
      return SF_DROPPED;
    }
    clrstmt();
    ctname = nullptr;
    const stmtkey *row = nullptr;
    if (!nokeyword()) {
      row = findkey();
      if (laterstmt(row, start) || !row || refused(row)) {
        unrecognised(row, start);
        return SF_DROPPED;
      }
    }
    if (unitquiet && intf_state == INTF_NONE && !(row && isendunit(row->kind))) return SF_DROPPED;
    if (*labelopen && local_checks_on && !isstmt(SK_ENDIF)) {
      msgloc(1);
      uselabel(stmtlabel, isstmt(SK_FORMAT) ? LBL_FORMAT : LBL_DEFINED);
      if (!isstmt(SK_FORMAT)) flow_label(stmtlabel);
      *labelopen = false;
    }
    if (seqrules()) chkstmtseq(row, pend[0], pend[1], pend[2]);
    else msgloc(tokpos);
    if (!row) {
      if (!*firstkind) *firstkind = -1;
      if (langlevel != 1 && arrowcount > 0) shptrassign();
      else shassignment();
      return SF_HANDLED;
    }
    conformance(row);
    if (!*firstkind) {
      *firstkind = row->kind;
      hostcontains = isendunit(row->kind) && cur_unit && (cur_unit->attrs & SA_HASCONTAINS);
    }
    if (qmsanemode) {
      char label[32];
      snprintf(label, sizeof label, "main 2 [%d]", row->kind);
      checkmem(label);
    }
    int r = seltypeend(row) ? DR_DONE : dispatch(row);
    if (r == DR_UNRECOGNISED) {
      unrecognised(row, start);
      return SF_DROPPED;
    }
    if (r == DR_UNITEND) return SF_UNITEND;
    writesline();
    if (r == DR_DONE) return SF_HANDLED;
    pend[r == DR_IFACTION ? 0 : r == DR_WHEREACTION ? 1 : 2]++;
    savestmtstate();
  }
}

void parseunit()
{
  int firstkind = 0;
  hostcontains = false;
  laterreset();
  while (stmt_section < SECT_CONTAINS) {
    allocguard = false;
    acdepth = 0; // a constructor abandoned in the last statement leaves nothing open
    labelrec *label = nullptr;
    int r = precharb(&label);
    if (r == PRE_EOF) {
      endofinput();
      return;
    }
    if (r == PRE_PINCLUDE) {
      shinclude(SK_INCLUDE);
      continue;
    }
    if (r == PRE_PLIST) {
      shlist();
      continue;
    }
    if (r == PRE_PBAD) exitrun(4);
    stmtlabel = label;
    setallocguard();
    int pend[3] = {0, 0, 0};
    bool labelopen = label != nullptr;
    int fate = onestatement(&firstkind, pend, &labelopen);
    if (fate == SF_PASSED) continue;
    if (fate != SF_UNITEND) {
      // Innermost first: a logical IF may hold a WHERE or FORALL statement, not the other way.
      for (int i = 0; i < pend[1]; i++) popwhere();
      for (int i = 0; i < pend[2]; i++) popforall();
      for (int i = 0; i < pend[0]; i++) poplogif();
      if (fate == SF_HANDLED && labelopen && local_checks_on) {
        msgloc(1);
        uselabel(label, LBL_DEFINED);
        flow_label(label);
      }
      if (label) dotermlab(label);
    }
    unitcheck();
  }
}
