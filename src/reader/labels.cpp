// Statement labels of the current unit: definitions and references with the checks that need
// the construct stack (branches into blocks, label kinds), and the end of labelled DO loops.
#include "reader.h"

#include "../driver/driver.h"
#include "../statements/statements.h"
#include "../symbols/symbols.h"

labelrec *labelhead;
labelrec *labeltail;

// The unit's labels by number, each valid while its stamp is the current list's: a unit of many
// labels finds each at once instead of searching its list.
static labelrec *bynumber[MAXLABEL + 1];
static uint32_t stamps[MAXLABEL + 1];
static uint32_t liststamp = 1;

void labelsreset()
{
  labelhead = labeltail = nullptr;
  liststamp++;
}

labelrec *labelfor(uint32_t value)
{
  bool indexed = value <= MAXLABEL;
  if (indexed && stamps[value] == liststamp) return bynumber[value];
  if (!indexed)
    for (labelrec *l = labelhead; l; l = l->next)
      if (l->number == value) return l;
  labelrec *l = (labelrec *)qcalloc(localpool, sizeof(labelrec));
  l->number = value;
  if (labeltail) labeltail->next = l;
  else labelhead = l;
  labeltail = l;
  if (indexed) {
    bynumber[value] = l;
    stamps[value] = liststamp;
  }
  return l;
}

labelrec *getlabel()
{
  if (!local_checks_on) return nullptr;
  uint32_t value = 0;
  for (int p = tokpos; p < stmtpos && p < stmtlen; p++) {
    uint8_t c = stmtbuf[p];
    if (c < '0' || c > '9') break;
    value = value * 10 + (uint32_t)(c - '0');
    if (value > MAXLABEL) break; // already out of range; the rest cannot bring it back
  }
  if (value == 0 || value > MAXLABEL) {
    errmsg(26, "");
    return nullptr;
  }
  return labelfor(value);
}

static void labelmsg(int number, const labelrec *label)
{
  msgargs[0].setint((int32_t)label->number);
  errmsg(number, "d");
}

// A branch into a block that is not open (the label is behind the branch).
static int closedblockmsg(uint32_t serial)
{
  static const int bycls[5] = {46, 47, 556, 555, 554};
  return bycls[serial % 5];
}

// A branch from outside into the block where the label now stands.
static int enteredblockmsg(uint32_t serial)
{
  static const int bycls[5] = {53, 54, 649, 650, 552};
  return bycls[serial % 5];
}

// A branch inside one block to the statement that closes it, by the label's defining kind.
static void endtargetmsg(const labelrec *label)
{
  int n = 0;
  switch (label->kind) {
  case SK_ENDDO: n = 557; break;
  case SK_ENDIF: n = langlevel == 1 ? 0 : 604; break;
  case SK_ENDSELECT: n = 558; break;
  case SK_ENDWHERE: n = 559; break;
  case SK_ENDFORALL: n = 560; break;
  case SK_ENDBLOCK: n = 561; break;
  default: break;
  }
  if (n) labelmsg(n, label);
}

// Records the serials of the open constructs, innermost first, the unit level last.
static void addforwardref(labelrec *label)
{
  int depth = nestdepth < 0 ? 0 : (nestdepth >= NESTCOD ? NESTCOD - 1 : nestdepth);
  labelref *r = (labelref *)qcalloc(localpool, sizeof(labelref));
  r->nserials = (uint32_t)depth + 1;
  r->serials = (uint32_t *)qmalloc(localpool, sizeof(uint32_t) * r->nserials);
  for (int d = depth, i = 0; d >= 0; d--, i++) r->serials[i] = nesttab[d].serial;
  r->next = label->refs;
  label->refs = r;
}

static void backwardbranch(const labelrec *label)
{
  int depth = nestdepth < NESTCOD ? nestdepth : NESTCOD - 1;
  for (int d = depth; d >= 0; d--) {
    if (nesttab[d].serial != label->serial) continue;
    if (d == depth) endtargetmsg(label);
    return;
  }
  labelmsg(closedblockmsg(label->serial), label);
}

static void resolverefs(labelrec *label)
{
  // References were added at the head: walk them in the order the branches came.
  labelref *rev = nullptr;
  while (label->refs) {
    labelref *r = label->refs;
    label->refs = r->next;
    r->next = rev;
    rev = r;
  }
  for (labelref *r = rev; r; r = r->next) {
    uint32_t i = 0;
    while (i < r->nserials && r->serials[i] != curblkser) i++;
    if (i == r->nserials) {
      labelmsg(enteredblockmsg(curblkser), label);
      break;
    }
    if (i == 0) endtargetmsg(label);
  }
}

void uselabel(labelrec *label, int use)
{
  if (!label) return;
  bool definition = use & (LBL_DEFINED | LBL_FORMAT);
  if (definition) {
    if (label->use & (LBL_DEFINED | LBL_FORMAT)) {
      labelmsg(101, label);
      return;
    }
    if (!label->kind) label->kind = curkind;
  }
  bool conflict = ((use & LBL_DEFINED) && (label->use & LBL_FMTREF)) ||
                  ((use & (LBL_BRANCH | LBL_DO)) && (label->use & LBL_FORMAT)) ||
                  ((use & LBL_FMTREF) && (label->use & LBL_DEFINED)) ||
                  ((use & LBL_FORMAT) && (label->use & (LBL_BRANCH | LBL_DO)));
  if (conflict) labelmsg(196, label);
  bool defined = label->use & (LBL_DEFINED | LBL_FORMAT);
  if ((use & LBL_BRANCH) && !defined) addforwardref(label);
  else if (use & LBL_BRANCH) backwardbranch(label);
  if (definition) {
    if (use & LBL_DEFINED) resolverefs(label);
    label->refs = nullptr;
    label->serial = curblkser;
  }
  label->use |= (uint8_t)use;
}

static void popdo(labelrec *label)
{
  if (veldamode && zebfp) {
    char line[1200];
    int n = snprintf(line, sizeof line, "L %s %d %d %d %d %d\n", getfnameWithDir(curfile), stmtline,
                     label->kind, (int)label->number, (int)(int8_t)label->use, nestdepth - 1);
    iwrite(zebfp, line, n < (int)sizeof line ? n : (int)sizeof line - 1);
  }
  flow_event(FLOW_EV_ENDDO, nullptr);
  allocblockended(curblkser);
  nestdepth--;
  curblkser = nesttab[nestdepth].serial;
}

// The loop-end messages show the first line of the statement that ends the loops.
static void atstmtline()
{
  msgline = tokline(1);
  msgloc(LOC_SHOWN);
}

void dotermlab(labelrec *label)
{
  if (!label) return;
  bool f90 = langlevel != 1;
  int ended = 0;
  for (int d = nestdepth < NESTCOD ? nestdepth : NESTCOD - 1; d >= 1; d--) {
    if (nesttab[d].kind != NEST_LABDO || nesttab[d].dolabel != label) continue;
    if (d != nestdepth) {
      msgloc(stmtbody);
      labelmsg(113, label);
      if (f90 && ended >= 2) {
        atstmtline();
        labelmsg(602, label);
      }
      return;
    }
    popdo(label);
    ended++;
    if (f90 && !isstmt(SK_ENDDO) && !isstmt(SK_CONTINUE)) {
      atstmtline();
      labelmsg(603, label);
    }
  }
  if (f90 && ended >= 2) {
    atstmtline();
    labelmsg(602, label);
  }
}
