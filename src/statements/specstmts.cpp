// IMPLICIT, INTENT, NAMELIST, PARAMETER, POINTER and the other specification statements in the
// form the statement loop needs until their analysis is built: the statement-order check.
#include "statements.h"

#include "../reader/reader.h"

void shsdeffig(int kind)
{
  if (kind == SK_IMPLICITNONE) stmtorderkind(curkind);
  else stmtorderkind(curkind);
}
void shnamelist() { stmtorderkind(curkind); }
void shparameter() { stmtorderkind(curkind); }
void shsave() { stmtorderkind(curkind); }
void shintent() { stmtorderkind(curkind); }
void shoptional() { stmtorderkind(curkind); }
void shtarget() { stmtorderkind(curkind); }
void shpointer() { stmtorderkind(curkind); }
void shenum() { stmtorderkind(curkind); }
void shendenum() { stmtorderkind(curkind); }
void shenumerator() { stmtorderkind(curkind); }
