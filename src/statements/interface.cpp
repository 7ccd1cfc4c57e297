// INTERFACE blocks in the form the statement loop needs until their analysis is built: the
// interface state, and the statement-order state of the host kept apart while bodies are read.
#include "statements.h"

#include "../reader/reader.h"
#include "../symbols/symbols.h"

int intf_state;

static int hostkind;                  // the unit kind of the unit that holds the block
static int hostsection;               // its statement-order section
static int hostsectline[SECT_END + 1];// and the first lines of its sections
static int intfnest;                  // open INTERFACE blocks

void shinterface()
{
  if (!stmtorderkind(curkind)) return;
  if (intfnest++ == 0) {
    hostkind = cur_unit_kind;
    hostsection = stmt_section;
    for (int s = 0; s <= SECT_END; s++) hostsectline[s] = sectline[s];
  }
  intf_state = INTF_BLOCK;
}

void shmodproc()
{
  if (!stmtorderkind(curkind)) return;
  if (intf_state == INTF_BLOCK) intf_state = INTF_MODPROC;
}

void shendinterface()
{
  if (intfnest == 0) {
    stmtorderkind(curkind);
    return;
  }
  if (--intfnest == 0) {
    intf_state = INTF_NONE;
    cur_unit_kind = hostkind;
    for (int s = 0; s <= SECT_END; s++) sectline[s] = hostsectline[s];
    stmt_section = hostsection;
  } else {
    intf_state = INTF_BODY;
  }
  stmtorderkind(curkind);
}

// A heading inside a block opens an interface body.
static void intfbodybegin(int cls)
{
  if (intf_state == INTF_BLOCK || intf_state == INTF_MODPROC) {
    for (int s = 0; s <= SECT_END; s++) sectline[s] = 0;
    stmt_section = SECT_OPTION;
    intf_state = INTF_BODY;
    cur_unit_kind = cls;
  }
  stmtorder(SECT_HEAD, SECT_HEAD);
}

void intffunction(int code, const typedesc *type, int pos)
{
  (void)code, (void)type, (void)pos;
  intfbodybegin(SC_FUNC);
}

void intfsubroutine() { intfbodybegin(SC_SUB); }

void intfbodyend()
{
  if (intf_state != INTF_BODY) return;
  intf_state = INTF_BLOCK;
  stmt_section = SECT_HEAD;
  cur_unit_kind = hostkind;
}

void intfreset()
{
  intf_state = INTF_NONE;
  intfnest = 0;
}
