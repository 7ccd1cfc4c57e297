// Other executable statements (database statements, OPTIONS, PAUSE and STOP, RETURN, BUFFER IN
// and OUT, %LIST) in the form the statement loop needs until their analysis is built.
#include "statements.h"

#include "../reader/reader.h"

void shdbstmt(const stmtkey *row)
{
  (void)row;
  // The database USE statement of FORTRAN 77 stands with the executable statements.
  stmtorder(SECT_EXEC, SECT_EXEC);
}
void shoptions() { stmtorderkind(curkind); }
void shstop(int kind)
{
  (void)kind;
  stmtorderkind(curkind);
}
void shreturn() { stmtorderkind(curkind); }
void shbuffer(int kind)
{
  (void)kind;
  stmtorderkind(curkind);
}
void shlist() {}
