// COMMON, DATA, DIMENSION and EQUIVALENCE statements and their scratch records; until their
// analysis is built the statements get their statement-order check only.
#include "statements.h"

#include "../reader/reader.h"

int datafpno;
int eqvfpno;
int ndatarecs;
int neqvrecs;
void *dataobjs;
void *datavals;

void complistdump() {}

void shcommon() { stmtorderkind(curkind); }
void shdata() { stmtorderkind(curkind); }
void shdimension() { stmtorderkind(curkind); }
void shequivalence() { stmtorderkind(curkind); }
