// STRUCTURE, RECORD, SEQUENCE and Cray pointers in the form the statement loop needs until their
// analysis is built: the statement-order check.
#include "statements.h"

#include "../reader/reader.h"

void shstructure() { stmtorderkind(curkind); }
void shendstructure() { stmtorderkind(curkind); }
void shrec() { stmtorderkind(curkind); }
void shsequence() { stmtorderkind(curkind); }
void shcraypointer() { stmtorderkind(curkind); }
