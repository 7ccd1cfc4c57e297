// The module USE statement in the form the statement loop needs until its analysis is built:
// the statement-order check.
#include "statements.h"

#include "../reader/reader.h"

void shuse(const stmtkey *row)
{
  (void)row;
  stmtorderkind(curkind);
}
