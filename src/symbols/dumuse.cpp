// Dummy-argument use records: each pass of a dummy argument of the unit in a call, with the
// dummy's usage before the call, kept per dummy and per unit for the merge; and the unit's
// private callee records.
#include "symbols.h"

#include "../statements/statements.h"

#include <cstring>

dumuse *dumusehead;
dumuse *dumusetail;
symnode *calleehead;
symnode *calleetail;

constexpr uint64_t DUMUSEBITS = QB_SET | QB_REF | QB_INDET | QB_RBS; // moved into the record

static void addrecord(argnode *node, locsym *callee, locsym *dummy, uint32_t pos)
{
  dumuse *rec = (dumuse *)qcalloc(localpool, sizeof(dumuse));
  rec->number = (uint32_t)++ndumuse;
  rec->callee = callee;
  rec->argpos = pos;
  rec->usage = dummy->usage & DUMUSEBITS;
  dummy->usage &= ~DUMUSEBITS;
  if (dumusetail) dumusetail->nextunit = rec;
  else dumusehead = rec;
  dumusetail = rec;
  if (!node->uses) {
    node->uses = rec;
    node->firstuse = rec->number;
    return;
  }
  dumuse *last = node->uses;
  while (last->nextsame) last = last->nextsame;
  last->nextsame = rec;
  last->nextnum = rec->number;
}

// The dummy list of an entry point; a name that became the result variable keeps it aside.
static argnode *entryargs(locsym *entry)
{
  return entry->qual == SQ_FUNCVAR ? hiddenargs(entry) : entry->members.args;
}

// One sweep over a unit and its ENTRY names: -1 when an entry point is a generic name (the
// operation ends), else the number of records made.
static int sweep(locsym *unit, locsym *const *entries, int nentries, locsym *callee, locsym *dummy,
                 uint32_t pos)
{
  int made = 0;
  for (int i = -1; i < nentries; i++) {
    locsym *entry = i < 0 ? unit : entries[i];
    if (!entry) continue;
    if (entry->attrs & SA_SCOPE1) return -1;
    for (argnode *node = entryargs(entry); node; node = node->next)
      if (node->sym == dummy) {
        addrecord(node, callee, dummy, pos);
        made++;
      }
  }
  return made;
}

void loc_dumarg_use(locsym *callee, locsym *dummy, uint32_t pos)
{
  if (!callee || !dummy || (dummy->attrs & SA_SCOPE1)) return;
  if (defer_marks) {
    defermark *d = defermark_add(DM_DUMARG, dummy);
    d->callee = callee;
    d->argpos = pos;
    return;
  }
  locsym *unit = loc_current_unit();
  if (!unit) interr("LOC-005");
  // Only a procedure passes dummies on; a main program wrongly contained in one (660) sees its
  // host's dummies but records nothing for them.
  if (cur_unit_kind != SC_FUNC && cur_unit_kind != SC_SUB) return;
  int n = nenames < 0 ? 0 : nenames > MAXENAMES ? MAXENAMES : nenames;
  int made = sweep(unit, ENAMES, n, callee, dummy, pos);
  if (made != 0) return;
  locsym *host = loc_host_unit();
  if (scopelevel < 2 || !host) return;
  const scoping_level &parent = scopes[scopelevel - 1];
  sweep(host, parent.entries, parent.entries ? (int)parent.nentries : 0, callee, dummy, pos);
}

locsym *loc_callee_copy(const locsym *callee, locsym *home)
{
  if (!callee || !callee->name) return nullptr;
  // A procedure of the module home is another procedure than one of the same name elsewhere:
  // each keeps its record.
  for (symnode *n = calleehead; n; n = n->next)
    if (n->sym->name && strcmp(n->sym->name, callee->name) == 0 && n->sym->origin == home) return n->sym;
  int len = (int)strnlen(callee->name, MAXNAME);
  locsym *rec = loc_new_symbol(callee->name, len, LK_NOLENCHK, NS_PRIVATE, 0, nullptr, nullptr);
  rec->sclass = callee->sclass;
  rec->type = callee->type;
  if (home) {
    rec->attrs |= SA_USEASSOC;
    rec->origin = home;
  }
  symnode *node = (symnode *)qcalloc(localpool, sizeof(symnode));
  node->sym = rec;
  if (calleetail) calleetail->next = node;
  else calleehead = node;
  calleetail = node;
  return rec;
}
