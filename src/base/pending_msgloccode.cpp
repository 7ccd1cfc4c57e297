// Stand-in until the message-location state is defined by its owner.
#include "base.h"

int msgloccode;
int msgline;
const char *msgfile;
int msgxline;
int msgxcol;
