// Attribute statements and the IMPORT list; until their analysis is built the statements get
// their statement-order check only.
#include "statements.h"

#include "../reader/reader.h"

void implistdump() {}

void shautomatic(int kind)
{
  (void)kind;
  stmtorderkind(curkind);
}
void shallocatable() { stmtorderkind(curkind); }
void shaccess(int kind)
{
  (void)kind;
  stmtorderkind(curkind);
}
void shbind() { stmtorderkind(curkind); }
void shvalue() { stmtorderkind(curkind); }
void shimport() { stmtorderkind(curkind); }
