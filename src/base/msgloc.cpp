// Message locations: where a diagnostic points (the current token, a given line, or none).
#include "base.h"

static int loccode;

void msgloc(int code) { loccode = code; }
