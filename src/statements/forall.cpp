// FORALL in the form the statement loop needs until its analysis is built: statement order, the
// construct entries, and the one-line FORALL statement whose action follows in the buffer.
#include "statements.h"

#include "../reader/reader.h"
#include "../symbols/symbols.h"

int shforall()
{
  if (!stmtorderkind(curkind)) return 0;
  if (explpar(1)) return 0;
  skipparen();
  bool action = stmtpos < stmtlen;
  if (local_checks_on && nestpush()) nestopen(action ? NEST_FORALLSTMT : NEST_FORALL, BLK_FORALL, nullptr);
  return action ? 1 : 0;
}

void shendforall()
{
  if (!stmtorderkind(curkind)) return;
  if (local_checks_on && nesttop(NEST_FORALL)) nestpop();
}

void popforall()
{
  if (local_checks_on && nesttop(NEST_FORALLSTMT)) nestpop();
}
