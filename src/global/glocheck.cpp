// Global checking: after the last file the records of the whole program are checked against each
// other: routines called but defined nowhere or defined but never called, the main programs,
// duplicate definitions, interface bodies against definitions, COMMON member usage and interface
// bodies never compared with a definition.
#include "global.h"

#include "../driver/driver.h"
#include "../reader/reader.h"
#include "../statements/statements.h"

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

static const char *const kindwords[] = {
  "UNKNOWN",   "PARAMETER", "VARIABLE",  "EXTERNAL",  "COMMON",           "FUNCTION",  "SUBROUTINE",
  "PROGRAM",   "BLOCK DATA","NAMELIST",  "STRUCTURE", "RECORD",           "MODULE",    "INTERFACE",
  "TYPE",      "MODULE PROCEDURE",       "PARAMETER", "PARAMETER",        "RECORD",    "PROCESSORS",
  "TEMPLATE",
};

constexpr uint64_t ROUTINEBITS = 0x50008000; // defined, called and the bit that keeps a record out

static const char *glokind(int sclass)
{
  return sclass >= 0 && sclass < (int)(sizeof kindwords / sizeof kindwords[0]) ? kindwords[sclass] : "UNKNOWN";
}

// A file of the store by number, copied to out (the accessor reuses its buffer); "???" for -1
// and numbers outside the file table.
static const char *filename(int32_t file, char *out)
{
  const char *s = file >= 1 && file <= nfilnam ? getfnameWithDir(file) : nullptr;
  strcpyn(out, s ? s : "???", FNAMEBUF);
  return out;
}

static bool defined(const glosym *g) { return g->usage & QB_SET; }

// Prints a group of names under one message: the full form for the first, the short form after.
struct group {
  int number;
  bool first = true;
  bool printed = false;
  explicit group(int n) : number(n) {}
  // The location is set by the caller (none, or the entity's reference record).
  void add(const char *text)
  {
    msgargs[0].setstr(text);
    if (errmsg(number, first ? "s" : "S")) printed = true;
    first = false;
  }
  bool end()
  {
    if (printed) outstr("\n\n");
    return printed;
  }
};

// A walk is skipped for a disabled message unless the database takes every message record.
static bool walked(int number) { return dbwrite || errfilter(number); }

// The message location at a unit of the store: its file; a number outside the store or a file
// outside the table is none.
void glosetloc(uint32_t unit)
{
  unsigned char hdr[SYMTREC];
  const glosym *g = unit >= 1 && unit <= (uint32_t)glocount && readsymhdr(unit, hdr) ? (const glosym *)hdr : nullptr;
  bool known = g && g->file >= 1 && g->file <= nfilnam;
  curfile = known ? g->file : 0;
  msgfile = known ? nullptr : "???";
}

// With a database written, a finding points at the first reference record of the entity that
// passes the test; fatal when that record keeps no line.
static void refloc(uint32_t n, const char *which, bool (*test)(const unsigned char *rec))
{
  msgloc(LOC_NONE);
  curfile = 0;
  msgfile = nullptr;
  if (!dbwrite || !xrefstream.fp) return;
  unsigned char hdr[SYMTREC], rec[sizeof(normxref)];
  if (!readsymhdr(n, hdr)) return;
  const glosym *g = (const glosym *)hdr;
  int64_t pos = g->xrefoff;
  for (uint32_t k = 0; k < g->nxref; k++) {
    if (!xrefread(&pos, rec)) return;
    if (!test(rec)) continue;
    const normxref *r = (const normxref *)rec;
    if (!r->line) interr(which);
    glosetloc(rec[0] == XK_LINK ? ((const subprogxref *)rec)->other : r->unit);
    const char *inc = getincnam((int)r->incidx);
    if (inc) msgfile = inc;
    msgxline = (int)r->line;
    msgxcol = r->col > 0 ? r->col - 1 : 0;
    msgloc(LOC_GLOBAL);
    return;
  }
}

static bool callordef(const unsigned char *rec)
{
  return rec[0] == XK_LINK && (((const subprogxref *)rec)->code & (XL_CALLEDBY | XL_DEFINED));
}
static bool anyref(const unsigned char *rec) { return rec[0] == XK_REF; }
static bool refrec(const unsigned char *rec) { return anyref(rec) && (((const normxref *)rec)->usage & QB_REF); }
static bool setrec(const unsigned char *rec) { return anyref(rec) && (((const normxref *)rec)->usage & QB_SET); }

static bool routinegroup(int number, int sclass, bool called)
{
  if (!walked(number)) return false;
  group grp(number);
  unsigned char hdr[SYMTREC];
  for (const glolistnode *p = glolist; p; p = p->next) {
    if (p->sclass != sclass || !readsymhdr(p->number, hdr)) continue;
    const glosym *g = (const glosym *)hdr;
    if ((g->qual != SQ_EXTERNAL && g->qual != SQ_CONTAINED) || (g->usage & QB_DUM)) continue;
    uint64_t u = g->usage & ROUTINEBITS;
    if (called) {
      // A call of an intrinsic that the call analysis left as an external is not a missing routine;
      // a CALL of an intrinsic function's name is, and so is any name declared EXTERNAL.
      int kind = sclass == SC_SUB ? INTR_SUB : INTR_FUNC;
      if (u != QB_CALLED || (!(g->attrs & SA_EXTERNAL) && (intrkinds(g->namebuf) & kind))) continue;
      // A generic name is called through its specifics, which carry the calls.
      if (g->attrs & SA_SCOPE1) continue;
    } else {
      // The intrinsic modules' helper sources define routines no program need call.
      if (scopecode(g->attrs) || g->file < 1 || u != QB_SET || helpersource(g->file)) continue;
    }
    refloc(p->number, "glocurx3", callordef);
    grp.add(g->namebuf);
  }
  return grp.end();
}

// ------------------------------------------------------------------ interface bodies

static bool sametype(const typedesc &a, const typedesc &b)
{
  if (a.code != b.code) return false;
  if (a.code == DT_REC || a.code == DT_REC90) return a.glostruct == b.glostruct;
  return true;
}

static bool samelength(const typedesc &a, const typedesc &b)
{
  return a.code != DT_CHAR || PGetQCharsize(&a) == PGetQCharsize(&b);
}

// Interface body I against definition D: 1 when I was newly marked as compared.
static int gloifcmp(symbuf &ib, symbuf &db, bool *flag)
{
  glosym *I = gsym(ib), *D = gsym(db);
  int marked = 0;
  if (!(I->checked & 1)) I->checked |= 1, marked = 1;
  if (!showglo && implisthas(I->namebuf)) {
    char f[FNAMEBUF];
    if (debugifi) fprintf(stderr, "gciae suppressing on %s - %s line %d\n", I->namebuf, filename(I->file, f), (int)I->line);
    return marked;
  }
  msgloc(LOC_NONE);
  char ibuf[FNAMEBUF], dbuf[FNAMEBUF];
  const char *name = I->namebuf, *ifile = filename(I->file, ibuf), *dfile = filename(D->file, dbuf);
  auto typed = [&](int n, const char *lead, const typedesc *dt, const typedesc *it) {
    int k = 0;
    if (lead) msgargs[k++].setstr(lead);
    msgargs[k++].setstr(name);
    msgargs[k++].settype(dt);
    msgargs[k++].setstr(dfile);
    msgargs[k++].setint((int32_t)D->line);
    msgargs[k++].settype(it);
    msgargs[k++].setstr(ifile);
    msgargs[k++].setint((int32_t)I->line);
    if (errmsg(n, lead ? "ssgsdgsd" : "sgsdgsd")) *flag = true;
  };
  if (I->sclass == SC_FUNC && D->sclass == SC_FUNC) {
    if (!sametype(D->type, I->type)) typed(575, nullptr, &D->type, &I->type);
    else if (!samelength(D->type, I->type)) typed(576, nullptr, &D->type, &I->type);
  }
  if (I->nentries != D->nentries) {
    msgargs[0].setstr(name);
    msgargs[1].setstr(ifile);
    msgargs[2].setint((int32_t)I->line);
    msgargs[3].setstr(dfile);
    msgargs[4].setint((int32_t)D->line);
    if (errmsg(I->nentries < D->nentries ? 570 : 571, "ssdsd")) *flag = true;
    return marked;
  }
  for (uint32_t k = 0; k < I->nentries; k++) {
    const gloarg &d = gargs(db)[k], &i = gargs(ib)[k];
    if (d.argclass == GA_SPECIFIC || i.argclass == GA_SPECIFIC) continue;
    if (!sametype(d.type, i.type)) {
      typed(573, d.name, &d.type, &i.type);
    } else if (!samelength(d.type, i.type)) {
      typed(574, d.name, &d.type, &i.type);
    } else if ((d.attrs & 0x60) != (i.attrs & 0x60)) {
      msgargs[0].setstr(d.name);
      msgargs[1].setstr(name);
      msgargs[2].setstr(dfile);
      msgargs[3].setint((int32_t)D->line);
      msgargs[4].setstr(ifile);
      msgargs[5].setint((int32_t)I->line);
      if (errmsg(835, "sssdsd")) *flag = true;
    } else if (strncmp(d.name, i.name, sizeof d.name)) {
      msgargs[0].setint((int32_t)k + 1);
      msgargs[1].setstr(name);
      msgargs[2].setstr(d.name);
      msgargs[3].setstr(dfile);
      msgargs[4].setint((int32_t)D->line);
      msgargs[5].setstr(i.name);
      msgargs[6].setstr(ifile);
      msgargs[7].setint((int32_t)I->line);
      if (errmsg(572, "dsssdssd")) *flag = true;
    }
  }
  return marked;
}

// ------------------------------------------------------------------ duplicates

static bool dupclass(int c) { return (c >= SC_COM && c <= SC_BLKD) || c == SC_MODULE; }

static bool unitclass(int c) { return c == SC_FUNC || c == SC_SUB || c == SC_MODULE; }

static bool intfbody(const glosym *g) { return langlevel == 2 && (g->attrs & SA_SCOPE2); }

static void duplicate(const glosym *cur, const glosym *prev, bool *flag)
{
  char cbuf[FNAMEBUF], pbuf[FNAMEBUF];
  msgloc(LOC_NONE);
  msgargs[0].setstr(cur->namebuf);
  msgargs[1].setstr(glokind(cur->sclass));
  msgargs[2].setstr(filename(cur->file, cbuf));
  msgargs[3].setint((int32_t)cur->line);
  msgargs[4].setstr(glokind(prev->sclass));
  msgargs[5].setstr(filename(prev->file, pbuf));
  msgargs[6].setint((int32_t)prev->line);
  if (errmsg(191, "sssdssd")) *flag = true;
}

// A routine or module record the duplicate walk keeps: defined, and external, contained or an
// interface body.
static bool dupkept(const glosym *c)
{
  if (!unitclass(c->sclass)) return true;
  return defined(c) && (intfbody(c) || c->qual == SQ_EXTERNAL || c->qual == SQ_CONTAINED);
}

// The definition an interface body declares: an external procedure, or for a separate module
// procedure's interface the module procedure of a submodule or of the module.
static bool definedby(const glosym *intf, const glosym *def)
{
  return def->qual == SQ_EXTERNAL || ((intf->flags & CP_SEPARATE) && def->qual == SQ_CONTAINED);
}

// Two kept records that stand for one global entity, cur after prev: a second definition is
// reported, an interface body is compared with its definition. True when prev stays the record
// the next one is compared with.
static bool dupcompare(symbuf &cur, uint32_t curnum, symbuf &prev, uint32_t prevnum, bool *flag)
{
  glosym *c = gsym(cur), *q = gsym(prev);
  bool cintf = intfbody(c), pintf = intfbody(q);
  if (c->owner == q->owner && c->file >= 0 && q->file >= 0 && !cintf && !pintf) {
    duplicate(c, q, flag);
  } else if (cintf && !pintf && definedby(c, q)) {
    if (gloifcmp(cur, prev, flag)) writesymh(curnum, cur);
    return true;
  } else if (pintf && !cintf && definedby(q, c)) {
    if (gloifcmp(prev, cur, flag)) writesymh(prevnum, prev);
  }
  return false;
}

// The procedures whose binding labels agree under different Fortran names are one entity too:
// they are taken by label, definitions before interface bodies, and compared as by name.
static void labeldupchk(bool *flag)
{
  struct labelled {
    uint64_t label;
    bool intf;
    uint32_t number;
  };
  std::vector<labelled> list;
  static symbuf cur, prev;
  for (const glolistnode *p = glolist; p; p = p->next) {
    uint64_t label = bindlabelof(p->number);
    if (!label || (p->sclass != SC_FUNC && p->sclass != SC_SUB) || !readsymb(p->number, cur)) continue;
    if (dupkept(gsym(cur))) list.push_back({label, intfbody(gsym(cur)), p->number});
  }
  std::stable_sort(list.begin(), list.end(), [](const labelled &a, const labelled &b) {
    return a.label != b.label ? a.label < b.label : a.intf < b.intf;
  });
  uint32_t prevnum = 0;
  for (size_t i = 0; i < list.size(); i++) {
    if (!readsymb(list[i].number, cur)) continue;
    bool keepprev = false;
    // Records of one name were compared by the walk over the names.
    if (prevnum && list[i].label == bindlabelof(prevnum) &&
        strncmp(gsym(cur)->namebuf, gsym(prev)->namebuf, sizeof gsym(cur)->namebuf))
      keepprev = dupcompare(cur, list[i].number, prev, prevnum, flag);
    if (!keepprev) {
      std::swap(cur, prev);
      prevnum = list[i].number;
    }
  }
}

static int glodupchk()
{
  bool flag = false;
  msgloc(LOC_NONE);
  if (nmainprogs == 0) {
    if (errmsg(189, "")) flag = true;
  } else if (nmainprogs > 1) {
    msgargs[0].setint(nmainprogs);
    if (errmsg(190, "d")) flag = true;
  }
  static symbuf cur, prev;
  uint32_t prevnum = 0;
  for (const glolistnode *p = glolist; p; p = p->next) {
    if (!dupclass(p->sclass) || !readsymb(p->number, cur)) continue;
    glosym *c = gsym(cur);
    if (!dupkept(c)) continue;
    bool keepprev = false;
    // A binding label, where one is given, is what links the procedure: a label that differs
    // makes another procedure of the same name.
    if (prevnum && !strncmp(c->namebuf, gsym(prev)->namebuf, sizeof c->namebuf) &&
        bindlabelof(p->number) == bindlabelof(prevnum))
      keepprev = dupcompare(cur, p->number, prev, prevnum, &flag);
    if (!keepprev) {
      std::swap(cur, prev);
      prevnum = p->number;
    }
  }
  labeldupchk(&flag);
  return flag;
}

// ------------------------------------------------------------------ COMMON members

static constexpr uint64_t COMBAD = 0x80; // the block's member lists differ between units

static bool comwalk(int walk)
{
  static const int numbers[4] = {0, 133, 134, 135};
  static symbuf blk;
  unsigned char hdr[SYMTREC];
  if (walk && !walked(numbers[walk])) return false;
  group grp(walk ? numbers[walk] : 0);
  bool any = false;
  for (const glolistnode *p = glolist; p; p = p->next) {
    if (p->sclass != SC_COM || !readsymb(p->number, blk)) continue;
    const glosym *g = gsym(blk);
    if (!walk) {
      if (!(g->usage & COMBAD)) continue;
      outstr("\n*** Inconsistent organization of common /");
      outstr(g->namebuf);
      outstr("/,\n      ref/set checking suppressed for this common block\n");
      any = true;
      continue;
    }
    if (g->usage & COMBAD) continue;
    const glomember *m = (const glomember *)(blk.data() + GLOENTOFF);
    for (uint32_t i = 0; i < g->nentries; i++) {
      uint64_t u = m[i].usage;
      bool hit = walk == 1 ? (u & 0x78300000) == QB_REF : walk == 2 ? (u & 0x78000000) == QB_SET : !(u & 0x78000000);
      if (!hit) continue;
      const char *member = readsymhdr(m[i].number, hdr);
      char text[2 * 64 + 4];
      snprintf(text, sizeof text, "/%s/%s", g->namebuf, member ? member : "???");
      refloc(m[i].number, "glocurx1", walk == 1 ? refrec : walk == 2 ? setrec : anyref);
      grp.add(text);
    }
  }
  return grp.end() || any;
}

static bool glocomchk()
{
  bool flag = false;
  for (int walk = 0; walk < 4; walk++)
    if (comwalk(walk)) flag = true;
  return flag;
}

// Module variables only referenced, only set, or never used.
static bool modwalk(int number)
{
  if (!walked(number)) return false;
  group grp(number);
  unsigned char hdr[SYMTREC], mod[SYMTREC];
  for (const glolistnode *p = glolist; p; p = p->next) {
    if ((p->sclass != SC_VAR && p->sclass != SC_REC && p->sclass != SC_REC90) || !readsymhdr(p->number, hdr)) continue;
    const glosym *g = (const glosym *)hdr;
    if (!g->module || (g->flags & CP_COMBLK)) continue;
    uint64_t u = g->usage;
    bool hit = number == 742 ? (u & 0x70300000) == QB_REF : number == 743 ? (u & 0x70000000) == QB_SET
                                                                         : !(u & 0x72c00007);
    if (!hit) continue;
    const char *m = g->module <= (uint32_t)glocount ? readsymhdr(g->module, mod) : nullptr;
    char text[2 * 64 + 2];
    snprintf(text, sizeof text, "%s:%s", m ? m : "???", g->namebuf);
    refloc(p->number, "glocurx2", number == 742 ? refrec : number == 743 ? setrec : anyref);
    grp.add(text);
  }
  return grp.end();
}

static bool glomodvar()
{
  bool flag = false;
  for (int number : {742, 743, 744})
    if (modwalk(number)) flag = true;
  return flag;
}

// Whether the name is a dummy procedure of the routine record n.
static bool dummyof(uint32_t n, const char *name)
{
  static symbuf own;
  if (!n || n > (uint32_t)glocount || !readsymb(n, own)) return false;
  const glosym *o = gsym(own);
  if (o->sclass != SC_FUNC && o->sclass != SC_SUB) return false;
  for (uint32_t k = 0; k < o->nentries; k++) {
    const gloarg &a = gargs(own)[k];
    if (a.argclass != GA_SPECIFIC && !strncmp(a.name, name, sizeof a.name)) return true;
  }
  return false;
}

// Interface bodies defined and called whose definition was never compared with them.
static bool glomodproc()
{
  bool flag = false;
  unsigned char hdr[SYMTREC], own[SYMTREC];
  for (const glolistnode *p = glolist; p; p = p->next) {
    if (!dupclass(p->sclass) || !readsymhdr(p->number, hdr)) continue;
    const glosym *g = (const glosym *)hdr;
    if (!(g->usage & QB_SET) || !(g->usage & QB_CALLED) || (g->attrs & 0x3080000) != SA_SCOPE2 || (g->checked & 1))
      continue;
    // A dummy procedure has no definition to be compared with, nor has an abstract interface
    // or a procedure of an intrinsic module, which the helper sources declare by interface bodies.
    if ((g->usage & QB_DUM) || dummyof(g->owner, g->namebuf) || helpersource(g->file)) continue;
    if (abstractbody(p->number)) continue;
    const char *owner = g->owner && g->owner <= (uint32_t)glocount ? readsymhdr(g->owner, own) : nullptr;
    msgloc(LOC_NONE);
    msgargs[0].setstr(g->namebuf);
    msgargs[1].setstr(owner ? owner : "<UNDEF>");
    if (errmsg(833, "ss")) flag = true;
  }
  return flag;
}

// A called defined operator or assignment calls its specifics: the call analysis marks only the
// generic, whose record lists them. A defined input/output generic is called by the I/O
// statements that transfer its type's objects, which no call record shows: its specifics count
// as called.
static void operatorcalls()
{
  static symbuf gen, spec;
  for (const glolistnode *p = glolist; p; p = p->next) {
    if ((p->sclass != SC_FUNC && p->sclass != SC_SUB) || !readsymb(p->number, gen)) continue;
    const glosym *g = gsym(gen);
    bool op = !strncmp(g->namebuf, "OPERATOR_", 9) || !strcmp(g->namebuf, "ASSIGNMENT");
    bool dtio = !strncmp(g->namebuf, "READ(", 5) || !strncmp(g->namebuf, "WRITE(", 6);
    if (!(op || dtio) || !(g->attrs & SA_SCOPE1) || !(dtio || (g->usage & QB_CALLED))) continue;
    for (uint32_t k = 0; k < g->nentries; k++) {
      const gloarg &e = gargs(gen)[k];
      for (uint32_t n = e.argclass == GA_SPECIFIC ? e.firstuse : 0, hops = 0; n && hops < 2; hops++) {
        if (n > (uint32_t)glocount || !readsymb(n, spec)) break;
        gsym(spec)->usage |= QB_CALLED;
        writesymh(n, spec);
        // An interface body's definition is called with it.
        n = (gsym(spec)->attrs & SA_SCOPE2) ? gsym(spec)->ring : 0;
      }
    }
  }
}

// A separate module procedure is called through its interface body, whose record the calls
// reach: the bodies of its name that a module or submodule contains are called with it (they are
// matched by name, as the comparison of interface bodies with their definitions matches them).
static void separatecalls()
{
  std::vector<std::string> called;
  unsigned char hdr[SYMTREC];
  for (const glolistnode *p = glolist; p; p = p->next) {
    if ((p->sclass != SC_FUNC && p->sclass != SC_SUB) || !readsymhdr(p->number, hdr)) continue;
    const glosym *g = (const glosym *)hdr;
    if ((g->attrs & SA_SCOPE2) && (g->flags & CP_SEPARATE) && (g->usage & QB_CALLED))
      called.emplace_back(g->namebuf, strnlen(g->namebuf, MAXNAME));
  }
  if (called.empty()) return;
  std::sort(called.begin(), called.end());
  symbuf def;
  for (const glolistnode *p = glolist; p; p = p->next) {
    if ((p->sclass != SC_FUNC && p->sclass != SC_SUB) || !readsymb(p->number, def)) continue;
    glosym *g = gsym(def);
    if (g->qual != SQ_CONTAINED || (g->attrs & SA_SCOPE2) || !(g->usage & QB_SET) || (g->usage & QB_CALLED)) continue;
    const glosym *o = g->owner && g->owner <= (uint32_t)glocount && readsymhdr(g->owner, hdr) ? (const glosym *)hdr : nullptr;
    if (!o || o->sclass != SC_MODULE) continue;
    if (!std::binary_search(called.begin(), called.end(), std::string(g->namebuf, strnlen(g->namebuf, MAXNAME))))
      continue;
    g->usage |= QB_CALLED;
    writesymh(p->number, def);
  }
}

void glocheck()
{
  if (pagelen > 0) linesleft = 0;
  mksecthdr("(global checking)");
  outstr("\n");
  outstr("Global checking:\n");
  outstr("\n");
  bool any = false;
  if (glocount > 0) {
    operatorcalls();
    separatecalls();
    dispatchcalls();
    if (routinegroup(129, SC_FUNC, true)) any = true;
    if (routinegroup(130, SC_SUB, true)) any = true;
    if (routinegroup(131, SC_FUNC, false)) any = true;
    if (routinegroup(132, SC_SUB, false)) any = true;
  }
  if (glodupchk()) any = true;
  if (libcom) qdbinputs(1);
  if (glocomchk()) any = true;
  if (langlevel != 1 && glomodvar()) any = true;
  if (langlevel != 1 && glomodproc()) any = true;
  if (!any) outstr("--- No additional global inconsistencies found ---\n");
  curfile = 0;
  msgfile = nullptr;
  msgloc(LOC_NONE);
}
