// Statement assembly: physical lines joined into the normalised statement buffer.
#include "reader.h"

bool srcposition(const char **path, int *line)
{
  (void)path;
  (void)line;
  return false;
}

uint8_t stmtbuf[STMTBUFSIZE + 3];
uint8_t stmtflg[STMTBUFSIZE + 3];
uint16_t stmtcol[STMTBUFSIZE + 3];
uint16_t stmtlin[STMTBUFSIZE + 3];
int stmtbody;
int stmtlen;
int stmtpos;
int eqcount;
int arrowcount;
int dcoloncount;
int firstcolon;
int lvl0comma;
uint32_t hpfstmt;
