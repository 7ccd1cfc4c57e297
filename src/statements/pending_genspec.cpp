// Stand-in until INTERFACE blocks land: a plain generic name is looked up; OPERATOR(op) and
// ASSIGNMENT(=) give the symbol of their generic name ("OPERATOR_" and the operator's name,
// "ASSIGNMENT"), so that access statements and USE lists can name them.
#include "statements.h"

#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>

struct opname {
  const char *text;
  const char *name;
};

static const opname symbolic[] = {
  {"+",  "ADD"},  {"-",  "SUB"}, {"*",  "MULT"}, {"/", "DIV"}, {"**", "EXP"}, {"//", "CCAT"},
  {">",  "GT"},   {">=", "GE"},  {"==", "EQ"},   {"/=", "NE"}, {"<",  "LT"},  {"<=", "LE"},
};

// The operator's name from its text between the parentheses; null when it is none.
static const char *nameof(const char *t, int n, char *buf, int size)
{
  if (n >= 3 && t[0] == '.' && t[n - 1] == '.') {
    if (n - 2 >= size) return nullptr;
    memcpy(buf, t + 1, (size_t)(n - 2));
    buf[n - 2] = 0;
    return buf;
  }
  for (const opname &o : symbolic)
    if ((int)strlen(o.text) == n && memcmp(o.text, t, (size_t)n) == 0) return o.name;
  return nullptr;
}

locsym *genspec(int *opcode, const intfdesc *match)
{
  (void)match;
  *opcode = 0;
  if (tokkind != TT_NAME) return nullptr;
  if (!(stmtpos < stmtlen && stmtbuf[stmtpos] == '(')) return loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0);
  bool assign = toklen == 10 && memcmp(stmtbuf + tokpos, "ASSIGNMENT", 10) == 0;
  bool oper = toklen == 8 && memcmp(stmtbuf + tokpos, "OPERATOR", 8) == 0;
  int from = stmtpos + 1;
  gettok();
  skipparen();
  int to = stmtpos - 1; // the closing parenthesis
  if (assign) return loc_lookup("ASSIGNMENT", 10, LK_INSERT | LK_NOLENCHK, 0);
  char buf[MAXNAME + 1], gen[MAXNAME + 1];
  const char *name = oper && to > from ? nameof((const char *)stmtbuf + from, to - from, buf, MAXNAME - 9) : nullptr;
  if (!name) return nullptr;
  int n = snprintf(gen, sizeof gen, "OPERATOR_%s", name);
  return loc_lookup(gen, n, LK_INSERT | LK_NOLENCHK, 0);
}
