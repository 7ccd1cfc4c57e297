// Other executable statements: BUFFER IN and OUT, the database-manipulation statements with their
// clause table, RETURN, STOP and PAUSE, the AOS %LIST line and OPTIONS (accepted as they are), and
// the OS/32 directive lists of $SETS, $USES and $GOES, and the test for a word that ends the
// statement text.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cctype>
#include <cstring>

// Which clauses each database statement takes: letter i belongs to database statement i (1 INVOKE
// .. 19 STORE). Blank: not allowed; '?' value skipped; 'd' a variable that may be set; 'e' an
// expression with the matching operators; 'i' an expression; 'r' a procedure; 's' a label or a
// subroutine.
const dbclauserow dbclause[NDBCLAUSES] = {
  {"?  ??              ", "STREAM"},
  {"   ? ?   ???     ??", "RETAINING"},
  {" ssssssssssssssssss", "ERR"},
  {"?    ??????????????", "RECORD"},
  {"     ??   ???????? ", "SET"},
  {"       ?   ??      ", "ALL"},
  {"          ???????  ", "CURRENT"},
  {"          ??      ?", "DBKEY"},
  {"          ???????  ", "KEEPLIST"},
  {"          ??       ", "OWNER"},
  {" ?        ??????? ?", "REALM"},
  {" ?        ??       ", "UPDATE"},
  {"          ???????  ", "FIRST"},
  {"          ???????  ", "LAST"},
  {"          iiiiiii  ", "OFFSET"},
  {"          ss       ", "END"},
  {"          ??       ", "NEXT"},
  {"          ??       ", "PRIOR"},
  {"          ??       ", "RELATIVE"},
  {"          dd   ??  ", "USING"},
  {"          ee       ", "WHERE"},
  {"?                  ", "SUBSCHEMA"},
  {"?                  ", "SCHEMA"},
  {"?                  ", "DATABASE"},
  {" ?                 ", "BATCH"},
  {" ?                 ", "CONCURRENT"},
  {" ?                 ", "EXCLUSIVE"},
  {" ?                 ", "PROTECTED"},
  {" ?                 ", "RETRIEVAL"},
  {" ?                 ", "WAIT"},
  {"                  ?", "NEAR"},
  {"  r                ", "PROCEDURE"},
  {"  ?                ", "PREVIOUS"},
  {"  ?                ", "AFTER"},
  {"  ?                ", "BEFORE"},
  {"  ?                ", "OTHER"},
  {"  ?                ", "STATUS"},
};

constexpr int DB_GET = 9, DB_MODIFY = 10, DB_FETCH = 11, DB_FIND = 12; // database numbers


// The clause letter of the name text for database statement dbno, or blank when no row has it.
char dbletter(int dbno, const char *name, int len)
{
  if (dbno < 1 || dbno > NDBLETTERS) return ' ';
  for (const dbclauserow &row : dbclause) {
    char letter = row.letters[dbno - 1];
    if (letter != ' ' && (int)strlen(row.keyword) == len && memcmp(row.keyword, name, (size_t)len) == 0)
      return letter;
  }
  return ' ';
}

static char toklett(int dbno)
{
  if (tokkind != TT_NAME) return ' ';
  return dbletter(dbno, (const char *)stmtbuf + tokpos, toklen);
}

// A FIND whose clause list holds a clause that is no database clause is an I/O statement; the
// look-ahead moves nothing.
static bool findisio()
{
  int pos = stmtpos, start, len, type;
  peektok(&pos, &start, &len, &type);
  if (type != TT_OTHER || start >= stmtlen || stmtbuf[start] != '(') return false;
  int depth = 0;
  bool clausestart = true;
  while (pos < stmtlen) {
    peektok(&pos, &start, &len, &type);
    if (len == 0) break;
    if (clausestart) {
      if (type != TT_NAME || dbletter(DB_FIND, (const char *)stmtbuf + start, len) == ' ') return true;
      clausestart = false;
    }
    if (type != TT_OTHER) continue;
    uint8_t c = stmtbuf[start];
    if (c == '(') depth++;
    else if (c == ')' && depth-- == 0) break;
    else if (c == ',' && depth == 0) clausestart = true;
  }
  return false;
}

// Passes over one value up to a comma or ")" at depth 0, which is left as the current token.
void skipvalue()
{
  int depth = 0;
  for (;;) {
    gettok();
    if (tokiseos()) return;
    if (tokis('(')) depth++;
    else if (tokis(')') && depth-- == 0) return;
    else if (tokis(',') && depth == 0) return;
  }
}

// A procedure named by a clause ('r', or 's' when no label): a name not yet known is taken as a
// procedure before its analysis. Answers the symbol, none when the analysis failed.
static locsym *dbprocedure(int newclass)
{
  int pos = stmtpos, start, len, type;
  peektok(&pos, &start, &len, &type);
  if (type == TT_NAME) {
    locsym *sym = loc_lookup((const char *)stmtbuf + start, len, LK_INSERT, 0);
    if (sym && sym->sclass == SC_UNK) sym->sclass = (uint8_t)newclass;
  }
  int at = stmtpos;
  if (!expr(EX_PROC) || !expres.sym) return nullptr;
  locsym *sym = expres.sym;
  markusesym(sym, QB_CALLED, at);
  return sym;
}

// A label or a subroutine given to an 's' clause; answers -2 when the statement is abandoned.
static int dbtarget()
{
  int pos = stmtpos, start, len, type;
  peektok(&pos, &start, &len, &type);
  if (type == TT_INT) {
    gettok();
    labelrec *label = getlabel();
    if (local_checks_on && label) {
      uselabel(label, LBL_BRANCH);
      flow_cond_jump(label);
    }
    gettok();
    return 0;
  }
  locsym *sym = dbprocedure(SC_SUB);
  if (!sym) return -2;
  sym->sclass = SC_SUB;
  if (stmtpos < stmtlen && stmtbuf[stmtpos] == '(') {
    locsym *subst;
    if (!arglist(sym, 0, &subst)) return -2;
  }
  gettok();
  return 0;
}

// One element of a clause value; the token after it is current.
static int dbelement(char letter)
{
  int at = stmtpos;
  switch (letter) {
  case 's': return dbtarget();
  case 'r':
    if (!dbprocedure(SC_EXT)) return -2;
    break;
  case 'd':
    if (!expr(EX_SCALAR) || !expres.sym) return -2;
    markdesig(&expres, QB_INDET, at);
    break;
  case 'e':
    if (!expr(EX_VALUE | EXO_MATCHOPS)) return -2;
    break;
  case 'i':
    if (!expr(EX_VALUE)) return -2;
    break;
  default:
    skipvalue();
    return 0;
  }
  gettok();
  return 0;
}

// The value after "=": one element, or a parenthesised list of elements of the same letter.
static int dbvalue(char letter)
{
  int pos = stmtpos, start, len, type;
  peektok(&pos, &start, &len, &type);
  bool list = type == TT_OTHER && start < stmtlen && stmtbuf[start] == '(' && letter != '?';
  if (!list) return dbelement(letter);
  gettok();
  do {
    if (dbelement(letter)) return -2;
  } while (tokis(','));
  if (!tokis(')')) {
    errmsg(tokiseos() ? 7 : 25, "");
    return -2;
  }
  gettok();
  return 0;
}

static int dbclauses(int dbno)
{
  do {
    gettok();
    char letter = toklett(dbno);
    if (tokkind != TT_NAME) {
      msgargs[0].settext((const char *)stmtbuf + tokpos, toklen);
      errmsg(479, "f");
      return -2;
    }
    if (letter == ' ') {
      msgargs[0].settext((const char *)stmtbuf + tokpos, toklen);
      errmsg(479, "f");
      letter = '?';
    }
    gettok();
    if (!tokis('=')) {
      errmsg(33, "");
      return -2;
    }
    if (dbvalue(letter)) return -2;
  } while (tokis(','));
  if (!tokis(')')) {
    errmsg(tokiseos() ? 7 : 25, "");
    return -2;
  }
  return 0;
}

// The variables after the clause list of FETCH, GET and MODIFY receive values from the database.
static void dbreceived()
{
  gettok();
  if (tokiseos()) return;
  if (!tokis(',')) stmtpos = tokpos; // the list may follow the ")" directly
  do {
    int at = stmtpos;
    if (!expr(EX_SCALAR) || !expres.sym) return;
    markdesig(&expres, QB_INDET, at);
    gettok();
  } while (tokis(','));
  expeos(0);
}

void shdbstmt(const stmtkey *row)
{
  int dbno = row ? row->dbno : 0;
  if (dbno == DB_FIND && findisio()) {
    shiolt(row);
    return;
  }
  // The database USE statement of FORTRAN 77 stands with the executable statements.
  if (!stmtorder(SECT_EXEC, SECT_EXEC)) return;
  int pos = stmtpos, start, len, type;
  peektok(&pos, &start, &len, &type);
  if (type != TT_OTHER || start >= stmtlen || stmtbuf[start] != '(') return;
  gettok();
  if (dbclauses(dbno)) return;
  if (dbno == DB_FETCH || dbno == DB_GET || dbno == DB_MODIFY) {
    dbreceived();
    return;
  }
  expeos(1);
}

void shoptions() { stmtorderkind(curkind); }
void shlist() {}

constexpr int64_t STOPCODEMAX = 99999; // the largest STOP or PAUSE code the standard allows
constexpr int PAUSELEN = 5;            // letters of the PAUSE keyword

void shreturn()
{
  if (!stmtorderkind(curkind)) return;
  // The alternate return chosen is an expression like any other.
  if (stmtpos < stmtlen && expr(EX_VALUE)) expeos(1);
  if (local_checks_on) flow_event(FLOW_EV_RETURN, nullptr);
}

// The code of a STOP, ERROR STOP or PAUSE: false when its analysis failed. Under the later rules
// the code is any INTEGER or CHARACTER expression (a constant one in Fortran 2008, any scalar one
// since), so only its type is checked.
static bool stopcode(int kind)
{
  int at = stmtpos;
  if (!expr(EX_VALUE | EXO_CONSTVAL)) return false;
  int code = expres.type.code;
  bool anyexpr = kind != SK_PAUSE && langlevel != 1 && f2003rules;
  if (code == DT_CHAR) {
    if (!expres.known && !anyexpr) errmsg(180, "");
  } else if (!(code > 0 && code < NDTINFO && dtinfo[code].mask == 2) ||
             (!anyexpr && !(stmtbuf[at] >= '0' && stmtbuf[at] <= '9'))) {
    errmsg(565, "");
  } else if (!expres.known) {
    if (!anyexpr) errmsg(180, "");
  } else if (expres.value.i > STOPCODEMAX) {
    condmsg(9148, "");
  }
  return true;
}

void shstop(int kind)
{
  if (!stmtorderkind(curkind)) return;
  if (kind == SK_PAUSE && langlevel != 1) {
    msgloc(stmtpos - PAUSELEN);
    errmsg(605, "");
  }
  if (stmtpos < stmtlen && !stopcode(kind)) return;
  expeos(1);
  if (local_checks_on) flow_event(FLOW_EV_STOP, nullptr);
}

// One parenthesised pair of a BUFFER statement: "(", two items, ")"; false after a message.
static bool bufpair(bool variables, uint64_t startbits)
{
  if (explpar(1)) return false;
  uint32_t classes = variables ? EX_SCALAR | EX_ARRAY : EX_VALUE;
  int at = stmtpos;
  if (!expr(classes) || (variables && !expres.sym)) return false;
  if (startbits) markdesig(&expres, startbits, at);
  gettok();
  if (!tokis(',')) {
    errmsg(36, "");
    return false;
  }
  if (!expr(classes)) return false;
  return exprpar(1) == 0;
}

void shbuffer(int kind)
{
  if (!stmtorderkind(curkind)) return;
  if (!bufpair(false, 0)) return;
  if (!bufpair(true, kind == SK_BUFFERIN ? QB_SET : QB_REF)) return;
  expeos(1);
}

// Skips blanks and tabs of a directive's text.
static const char *skipblanks(const char *p)
{
  while (*p == ' ' || *p == '\t') p++;
  return p;
}

void dirsetsuses(const char *text, int mode)
{
  const char *p = text;
  for (;;) {
    p = skipblanks(p);
    char name[DIRNAMEMAX + 1];
    int len = 0;
    for (; isalpha((unsigned char)*p); p++)
      if (len < DIRNAMEMAX) name[len++] = (char)toupper((unsigned char)*p);
    if (len > 0) {
      locsym *sym = loc_lookup(name, len, LK_INSERT | LK_NOLENCHK, 0);
      if (sym) {
        if (sym->sclass == SC_UNK) sym->sclass = SC_VAR;
        bool var = sym->sclass == SC_VAR || sym->sclass == SC_REC || sym->sclass == SC_REC90;
        markuse(sym, var ? (mode ? QB_SET : QB_REF) : QB_DECL, 0);
      }
    }
    p = skipblanks(p);
    if (*p != ',') return;
    p++;
  }
}

void dirgoes(const char *text)
{
  const char *p = text;
  for (;;) {
    p = skipblanks(p);
    uint32_t value = 0;
    int digits = 0;
    for (; isdigit((unsigned char)*p); p++)
      if (digits++ < 5) value = value * 10 + (uint32_t)(*p - '0');
    uselabel(labelfor(value), LBL_BRANCH);
    p = skipblanks(p);
    if (*p != ',') return;
    p++;
  }
}

// Compared in place at once: the word is short and asked for on every block IF, and a loop over
// its letters ended in a mispredicted exit.
int wordends(const char *word)
{
  int n = (int)strlen(word);
  if (stmtpos < 0 || stmtpos > stmtlen - n || memcmp(stmtbuf + stmtpos, word, (size_t)n) != 0) return 0;
  int p = stmtpos + n;
  return p >= stmtlen || stmtflg[p] != 0;
}
