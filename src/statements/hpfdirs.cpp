// HPF directives in the form the statement loop needs until their analysis is built: the
// statement-order check.
#include "statements.h"

#include "../reader/reader.h"

void shdynamic() { stmtorderkind(curkind); }
void shindependent() { stmtorderkind(curkind); }
void shinherit() { stmtorderkind(curkind); }
void shprocessors() { stmtorderkind(curkind); }
void shtemplate() { stmtorderkind(curkind); }
void shextrinsic() { stmtorderkind(curkind); }
void shhpfsequence() { stmtorderkind(curkind); }
