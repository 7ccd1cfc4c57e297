// The current statement: its keyword row and kind, and the construct name given before it.
#include "reader.h"

const stmtkey *curstmt;
int curkind;
char *ctname;

void clrstmt()
{
  curstmt = nullptr;
  curkind = SK_NONE;
}

void setstmt(const stmtkey *row)
{
  curstmt = row;
  curkind = row ? row->kind : SK_NONE;
}

int isstmt(int kind) { return kind != SK_NONE && kind == curkind; }

int nokeystmt() { return curstmt == nullptr; }

int isendunit(int kind)
{
  return kind == SK_END || (kind >= SK_ENDBLOCKDATA && kind <= SK_ENDSUBROUTINE);
}
