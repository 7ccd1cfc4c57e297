// CYCLE and EXIT in the form the statement loop needs until their analysis is built: the
// statement-order check.
#include "statements.h"

#include "../reader/reader.h"

void shcycle() { stmtorderkind(curkind); }
void shexit() { stmtorderkind(curkind); }
