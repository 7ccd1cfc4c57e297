// Type declaration statements in the form the statement loop needs until their analysis is
// built: statement order, and a typed FUNCTION heading handed to the heading code.
#include "statements.h"

#include "../reader/reader.h"

void shtypedecl(const stmtkey *row)
{
  (void)row;
  if (!procheading()) stmtorderkind(curkind);
}

void shvardec_type(const stmtkey *row)
{
  (void)row;
  if (!procheading()) stmtorderkind(curkind);
}

void shvolatile() { stmtorderkind(curkind); }
void shtypedef(const stmtkey *row)
{
  (void)row;
  stmtorderkind(curkind);
}
void shendtype() { stmtorderkind(curkind); }
