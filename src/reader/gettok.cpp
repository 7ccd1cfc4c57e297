// The tokenizer: names, integers, constants and single characters read from the statement buffer.
#include "reader.h"

int tokpos;
int toklen;
uint8_t tokkind;
uint8_t tokchar;
int tokclen;
const uint8_t *tokctext;

void gettok() {}
