// HPF data mapping (ALIGN, REALIGN, DISTRIBUTE, REDISTRIBUTE) in the form the statement loop
// needs until its analysis is built: the statement-order check; no ALIGN chains to resolve yet.
#include "statements.h"

#include "../reader/reader.h"

void shalign() { stmtorderkind(curkind); }
void shdistribute() { stmtorderkind(curkind); }
void hpfalignres() {}
