// I/O statements and FORMAT in the form the statement loop needs until their analysis is built:
// the statement-order check of each.
#include "statements.h"

#include "../reader/reader.h"

void shiolt(const stmtkey *row)
{
  (void)row;
  // TYPE as an output statement is executable, whatever its declaration row says.
  stmtorder(SECT_EXEC, SECT_EXEC);
}
void shformat() { stmtorderkind(curkind); }
void shwait() { stmtorderkind(curkind); }
void shflush() { stmtorderkind(curkind); }
void shasynchronous() { stmtorderkind(curkind); }
