// WHERE and SELECT CASE in the form the statement loop needs until their analysis is built:
// statement order, the WHERE construct entries, and the one-line WHERE statement whose
// assignment follows in the buffer.
#include "statements.h"

#include "../reader/reader.h"
#include "../symbols/symbols.h"

int pn90exp1(int kind)
{
  if (!stmtorderkind(curkind)) return 0;
  if (kind == SK_WHERE) {
    if (explpar(1)) return 0;
    skipparen();
    bool action = stmtpos < stmtlen;
    if (local_checks_on && nestpush()) nestopen(action ? NEST_WHERESTMT : NEST_WHERE, BLK_WHERE, nullptr);
    return action ? 1 : 0;
  }
  if (!local_checks_on) return 0;
  if (kind == SK_ELSEWHERE && (nesttop(NEST_WHERE) || nesttop(NEST_ELSEWHERE))) {
    nestpop();
    if (nestpush()) nestopen(NEST_ELSEWHERE, BLK_WHERE, nullptr);
  } else if (kind == SK_ENDWHERE && (nesttop(NEST_WHERE) || nesttop(NEST_ELSEWHERE))) {
    nestpop();
  }
  return 0;
}

void popwhere()
{
  if (local_checks_on && nesttop(NEST_WHERESTMT)) nestpop();
}

void shselectcase() { stmtorderkind(curkind); }
void shcase() { stmtorderkind(curkind); }
void shendselect() { stmtorderkind(curkind); }
