// ALLOCATE, DEALLOCATE, NULLIFY and pointer assignment in the form the statement loop needs
// until their analysis is built: the statement-order check.
#include "statements.h"

#include "../reader/reader.h"

void shallocate() { stmtorderkind(curkind); }
void shdeallocate() { stmtorderkind(curkind); }
void shnullify() { stmtorderkind(curkind); }
void shptrassign() { stmtorderkind(curkind); }
