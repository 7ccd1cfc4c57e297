// Cross-reference selection rules: the -X words become a list of include and exclude rules, newest
// first; the listings ask it, entity by entity, whether to show something. The newest rule that
// applies decides.
#include "global.h"

#include "../symbols/symbols.h"
#include "../driver/driver.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Decides what a cross-reference listing shows and walks the records behind it. Rules are pushed
// onto one global chain, which matchxrule searches with class, kind and usage masks; xrclass and
// xrkind derive such masks from a global record. An entity's reference records are read through a
// cursor that xrefstart must set up first; xrefgroup then moves it to the next group the rules let
// through. The dump at the end ignores the rules and prints the records as stored.
xrule *xrules;

// The rule and its pattern both come from the pool runpermpool gives, and the pattern is copied,
// so the caller's string need not outlive the call.
void addxrule(uint32_t include, uint32_t negusage, uint64_t usage, uint32_t negkind, uint32_t kind,
              uint32_t negclass, uint32_t cls, const char *pattern)
{
  qlist *pool = runpermpool();
  xrule *r = (xrule *)qcalloc(pool, sizeof(xrule));
  r->include = include;
  r->negusage = negusage;
  r->usage = usage;
  r->negkind = negkind;
  r->kind = kind;
  r->negclass = negclass;
  r->cls = cls;
  if (pattern) {
    // A pattern longer than XRPATLEN is cut to that many bytes; strnlen also keeps the scan from
    // running beyond them.
    size_t n = strnlen(pattern, XRPATLEN);
    r->pattern = (char *)qmalloc(pool, n + 1);
    memcpy(r->pattern, pattern, n);
    r->pattern[n] = 0;
  }
  // Pushing at the head is what makes a later rule override an earlier one, since matchxrule stops
  // at the first that applies.
  r->next = xrules;
  xrules = r;
}

// A selector the caller supplies (have) against a rule's mask: plain rules need a shared bit,
// negated ones none. A rule without the mask, or a caller without the selector, always passes.
static bool selects(uint64_t have, uint64_t mask, uint32_t negate)
{
  if (!have || !mask) return true;
  // Comparing two truth values flips the test for a negated rule. With have 0x80 and mask 0x480 a
  // bit is shared, so a plain rule passes and a negated one fails; with have 0x100 it is the other
  // way round.
  return ((have & mask) != 0) != (negate != 0);
}

// Answers the include field of the deciding rule, or 0 when none applies, so an empty chain
// selects nothing.
uint32_t matchxrule(uint32_t cls, uint32_t kind, uint64_t usage, const char *name)
{
  for (const xrule *r = xrules; r; r = r->next) {
    // An exclude rule must not remove what it cannot see.
    if (!r->include && ((r->pattern && !name) || (r->cls && !cls) || (r->kind && !kind) ||
                        (r->usage && !usage)))
      continue;
    // wildmatch answers 0 for a match. An include rule with a pattern still applies when the
    // caller has no name, because the pattern is then not tested.
    if (r->pattern && name && wildmatch(r->pattern, name) != 0) continue;
    if (!selects(cls, r->cls, r->negclass)) continue;
    if (!selects(kind, r->kind, r->negkind)) continue;
    if (!selects(usage, r->usage, r->negusage)) continue;
    return r->include;
  }
  return 0;
}

// Listing rows 18 down to 1 of the usage table whose bits are set, referenced or indeterminate.
const char *usageletters(uint64_t usage)
{
  // The text is shared by all calls: the next call overwrites it, so a caller must use or copy it
  // first.
  static char text[NUSAGEROWS + 1];
  int n = 0;
  uint64_t u = usage & (QB_SET | QB_REF | QB_INDET);
  for (int row = XRLISTROWS - 1; row >= 1; row--)
    if (usagetbl[row].bit & u) text[n++] = usagetbl[row].letter;
  text[n] = 0;
  return text;
}

// The class group and kind of a global record as the -X words name them.
void xrclass(const glosym *g, int cls, uint32_t *cmask, uint32_t *kmask)
{
  static const struct {
    uint32_t cmask, kmask;
  } masks[] = {
    {0,      0},    // 0
    {0x400,  0x20}, // PARAMETER
    {0x80,   0},    // VARIABLE; 0x100 with dimensions
    {0x10,   0},    // EXTERNAL
    {0x20,   0x1},  // COMMON
    {0x4,    0},    // FUNCTION
    {0x2,    0},    // SUBROUTINE
    {0x1,    0x4},  // PROGRAM
    {0x8,    0x4},  // BLOCK DATA
    {0,      0},    // NAMELIST
    {0x40,   0x20}, // STRUCTURE
    {0x200,  0},    // RECORD
    {0x800,  0x4},  // MODULE
    {0x1000, 0x4},  // INTERFACE
    {0x40,   0x20}, // TYPE
    {0,      0},    // MODULE PROCEDURE
    {0x400,  0x20}, // PARAMETER array
    {0x400,  0x20}, // PARAMETER record
    {0x200,  0},    // RECORD of a derived type
    {0x2000, 0},    // PROCESSORS
    {0x2000, 0},    // TEMPLATE
  };
  *cmask = *kmask = 0;
  // A class outside the table leaves both masks 0, which matchxrule reads as not supplied: include
  // rules pass on them, exclude rules that name a class or kind are skipped.
  if (cls < 0 || cls >= (int)(sizeof masks / sizeof masks[0])) return;
  *cmask = masks[cls].cmask;
  *kmask = masks[cls].kmask;
  // An array gets 0x100 in place of 0x80, not beside it, so a rule for 0x80 alone does not cover
  // arrays.
  if (cls == SC_VAR && g->nentries > 0) *cmask = 0x100;
}

bool comember(const glosym *g)
{
  if (g->flags & CP_COMBLK) return true;
  if (g->sclass != SC_VAR && g->sclass != SC_REC && g->sclass != SC_REC90) return false;
  unsigned char hdr[SYMTREC];
  // The owner number is checked to lie in 1..glocount before it is read; an owner that cannot be
  // read counts as not a common block.
  return g->owner && g->owner <= (uint32_t)glocount && readsymhdr(g->owner, hdr) &&
         ((glosym *)hdr)->sclass == SC_COM;
}

uint32_t xrkind(const glosym *g, int cls, uint32_t kmask)
{
  // The order of the tests decides: a contained function that is also marked QB_DUM comes out as
  // internal, not dummy. Classes without a case keep the caller's kmask.
  switch (cls) {
  case SC_EXT: case SC_MODULE: case SC_INTERFACE: return XRK_EXTERNAL;
  case SC_FUNC: case SC_SUB:
    if (g->qual == SQ_INTRINSIC) return XRK_INTRINSIC;
    if (g->qual == SQ_STATFUN) return XRK_STATEMENT;
    if (g->qual == SQ_CONTAINED) return XRK_INTERNAL;
    if (g->usage & QB_DUM) return XRK_DUMMY;
    return XRK_EXTERNAL;
  case SC_VAR: case SC_REC: case SC_REC90:
    if (comember(g)) return XRK_COMMON;
    // A dummy argument is a dummy, as its reference groups are.
    if (g->usage & QB_DUM) return XRK_DUMMY;
    if (g->flags & CP_PTRBASED) {
      unsigned char hdr[SYMTREC];
      // A pointer-based item counts as common when its owner is itself in a common block. The
      // header is enough here, as comember looks at no entries.
      if (g->owner && g->owner <= (uint32_t)glocount && readsymhdr(g->owner, hdr) && comember((glosym *)hdr))
        return XRK_COMMON;
    }
    return XRK_LOCAL;
  default: return kmask;
  }
}

// The usage of the group of records that starts at the cursor: their OR, and where the next starts.
static uint64_t groupusage(const glosym *g, xrefcursor c, xrefcursor *next)
{
  // Starting from a set bit keeps the result nonzero even when every record's usage is 0;
  // matchxrule would take 0 as no usage supplied and skip exclude rules that test it.
  uint64_t usage = 0x100;
  uint32_t unit = c.rec.unit;
  // The index is tested before the unit because rec keeps the last record once the entity's
  // records end. Only adjacent records of one unit form a group; the cursor is a copy, so the
  // caller's stays put.
  while (c.index < g->nxref && c.rec.unit == unit) {
    usage |= c.rec.usage;
    xrefstep(g, &c);
  }
  *next = c;
  return usage;
}

void xrefstart(const glosym *g, xrefcursor *c)
{
  c->pos = g->xrefoff;
  c->index = 0;
  // With no records xrefload returns at once, so at is set here, while rec and next stay unset:
  // test index against nxref before using them.
  c->at = c->pos;
  xrefload(g, c);
}

// Reads the record at the cursor; one of another kind, or none, ends the entity's records.
void xrefload(const glosym *g, xrefcursor *c)
{
  if (c->index >= g->nxref) return;
  c->at = c->pos;
  unsigned char rec[sizeof(normxref)];
  // Reading moves a copy of the position, so pos stays on the current record and next gets the
  // start of the following one.
  int64_t pos = c->pos;
  if (xrefread(&pos, rec) != XK_REF) {
    c->index = g->nxref;
    return;
  }
  memcpy(&c->rec, rec, sizeof c->rec);
  c->next = pos;
}

void xrefstep(const glosym *g, xrefcursor *c)
{
  // The index must advance before the load, which tests it to see whether a record is left.
  c->index++;
  c->pos = c->next;
  xrefload(g, c);
}

// Leaves the cursor on the first record of the accepted group, or at the end, and answers 1 when
// groups were passed over on the way. The caller must step past the accepted group, or the next
// call finds it again.
int xrefgroup(const glosym *g, uint32_t cmask, uint32_t kmask, xrefcursor *c)
{
  int skipped = 0;
  while (c->index < g->nxref) {
    xrefcursor next;
    uint64_t usage = groupusage(g, *c, &next);
    uint32_t kind = usage & QB_DUM ? XRK_DUMMY : kmask;
    // Structure fields are taken without asking the rules.
    bool take = g->qual == SQ_STRUCTFLD;
    if (!take && (g->attrs & SA_INTFBODY)) {
      unsigned char hdr[SYMTREC];
      const glosym *u = readsymhdr(c->rec.unit, hdr) ? (const glosym *)hdr : nullptr;
      if (u && (u->attrs & SA_SCOPE2) && u->qual != SQ_CONTAINED) {
        *c = next;
        skipped = 1;
        continue;
      }
    }
    if (!take) take = matchxrule(cmask, kind, usage, g->namebuf) == 1;
    if (take) return skipped;
    *c = next;
    skipped = 1;
  }
  return skipped;
}

// ---- the debugging dump ----

static void dumpline(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
static void dumpline(const char *fmt, ...)
{
  va_list ap;
  va_start(ap, fmt);
  vprintf(fmt, ap);
  va_end(ap);
  putchar('\n');
}

// These classes store glodim entries after the header; dumpentry relies on this before it reads
// the entries as dimensions.
static bool hasdims(int cls)
{
  return cls == SC_VAR || cls == SC_REC || cls == SC_REC90 || cls == SC_PARARR || cls == SC_PROCESSORS ||
         cls == SC_TEMPLATE;
}

static void dumpvalue(const glosym *g, const unsigned char *e)
{
  int code = g->type.code;
  int vclass = code >= 0 && code < NDTINFO ? dtinfo[code].vclass : 0;
  if (vclass == 4) {
    dumpline("value:%.*s", (int)g->nentries, (const char *)e);
    return;
  }
  // For a constant nentries is the value's length in bytes. Two doubles are copied below, so a
  // value of, say, 8 bytes prints nothing rather than being read past its end.
  if (g->nentries < 16) return;
  int64_t i;
  double d[2];
  memcpy(&i, e, sizeof i);
  memcpy(d, e, sizeof d);
  if (vclass == 2) dumpline("value:%lg", d[0]);
  else if (vclass == 3) dumpline("value:(%g,%g)", d[0], d[1]);
  else dumpline("value:%ld", (long)i);
}

static void dumprefs(const glosym *g, bool links, const char *indent)
{
  int64_t pos = g->xrefoff;
  unsigned char rec[sizeof(normxref)];
  // Records of both kinds share one sequence, so each is read to move the position on, and only
  // the wanted kind is printed.
  for (uint32_t i = 0; i < g->nxref; i++) {
    int kind = xrefread(&pos, rec);
    if (kind == 0) break;
    if (links && kind == XK_LINK) {
      const subprogxref *x = (const subprogxref *)rec;
      dumpline("subprogxref:G%u (%02x,%u)", x->other, x->code, x->line);
    } else if (!links && kind == XK_REF) {
      const normxref *x = (const normxref *)rec;
      dumpline("%snormxref:G%u (%08lx,%u)", indent, x->unit, (unsigned long)x->usage, x->line);
    }
  }
}

static void dumpfields(symbuf &b)
{
  // The fields need a buffer of their own: reading them into b would overwrite the list of numbers
  // being walked.
  symbuf f;
  glosym *g = gsym(b);
  for (uint32_t k = 0; k < g->nentries; k++) {
    uint32_t n = gnums(b)[k];
    dumpline("field:G%u", n);
    if (!readsymh(n, f)) continue;
    const glosym *c = gsym(f);
    dumpline("  fieldname:%s", c->namebuf);
    dumpline("  fielddt:%d", c->type.code);
    if (c->type.code == DT_REC || c->type.code == DT_REC90) dumpline("  fieldstruct:G%u", c->type.glostruct);
    else if (c->type.code == DT_CHAR) dumpline("  fieldcharsize:%d", c->type.charsize);
    dumpline("  fieldsize:%d", c->size);
    dumprefs(c, false, "  ");
  }
}

static void dumpentry(uint32_t number, symbuf &b)
{
  glosym *g = gsym(b);
  int cls = g->sclass;
  // What lies here depends on the class: dimensions, a constant's bytes, arguments or members,
  // with nentries counting accordingly.
  unsigned char *e = b.data() + GLOENTOFF;
  dumpline("******** %u ********", number);
  dumpline("name:%s", g->namebuf);
  dumpline("sc:%d", cls);
  dumpline("sq:%d", g->qual);
  dumpline("dt:%d", g->type.code);
  if (g->type.code == DT_CHAR) dumpline("dtcharsize:%d", g->type.charsize);
  else if (g->type.code == DT_REC || g->type.code == DT_REC90) dumpline("dtstruct:G%u", g->type.glostruct);
  dumpline("scope:%08x", g->flags);
  bool member = comember(g);
  if ((cls == SC_VAR || cls == SC_REC || cls == SC_REC90) && (member || (g->flags & CP_PTRBASED)))
    dumpline("based:G%u", g->owner);
  if (cls == SC_FUNC || cls == SC_SUB) dumpline("owner:G%u", g->owner);
  if (member) dumpline("offset:%d", g->offset);
  dumpline("size:%d", g->size);
  dumpline("usage:%08lx", (unsigned long)g->usage);
  dumpline("file:%d", g->file);
  if (hasdims(cls))
    for (uint32_t k = 0; k < g->nentries; k++) {
      const glodim *d = (const glodim *)(e + sizeof(glodim) * k);
      dumpline("dimension:(%d:%d,%02x)", d->lower, d->upper, d->flags);
    }
  if (cls == SC_PAR && g->nentries > 0) dumpvalue(g, e);
  if (cls == SC_FUNC || cls == SC_SUB)
    for (uint32_t k = 0; k < g->nentries; k++) {
      const gloarg *a = &gargs(b)[k];
      dumpline("dummyarg class:%d", a->argclass);
      dumpline("dummyarg type:%d", a->type.code);
      dumpline("dummyarg usage:%08lx", (unsigned long)a->usage);
      dumpline("dummyarg size:%d", a->size);
      if (a->type.code == DT_REC || a->type.code == DT_REC90) dumpline("dummyarg struct:G%u", a->type.glostruct);
      else if (a->type.code == DT_CHAR) dumpline("dummyarg charsize:%d", a->type.charsize);
    }
  if (cls == SC_COM)
    for (uint32_t k = 0; k < g->nentries; k++) {
      const glomember *m = (const glomember *)(e + sizeof(glomember) * k);
      dumpline("commonmember:G%u (%08lx)", m->number, (unsigned long)m->usage);
    }
  // A NAMELIST holds member numbers only: their usage shows as 0.
  if (cls == SC_NML)
    for (uint32_t k = 0; k < g->nentries; k++) dumpline("commonmember:G%u (%08lx)", gnums(b)[k], 0UL);
  if (cls == SC_STRUCT || cls == SC_STRUCT90) dumpfields(b);
  bool unit = cls == SC_FUNC || cls == SC_SUB || cls == SC_PROG || cls == SC_MODULE || cls == SC_BLKD;
  if (unit) dumprefs(g, true, "");
  if (cls == SC_COM || hasdims(cls) || cls == SC_PAR || cls == SC_PAR90REC) dumprefs(g, false, "");
}

void xrefdump()
{
  outstr("******** DEBUGGING XREF DUMP ********\n");
  // The heading goes through outstr but the entries through printf, so the report is flushed first
  // to keep them in order.
  flushreport();
  symbuf b;
  for (const glolistnode *n = glolist; n; n = n->next)
    if (readsymh(n->number, b)) dumpentry(n->number, b);
  fflush(stdout);
}
