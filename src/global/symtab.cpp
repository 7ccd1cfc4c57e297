// Symbol-table listings: every entity of the global store that the -X rules admit, in sections by
// class, with its type, shape, attributes, definition place and, from the final cross-reference
// file, where and how it is used. The free form writes a descriptive line and indented detail
// lines per entry; the tabular form puts cells under column headers on pages of 132 columns.
#include "global.h"

#include "../driver/driver.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

constexpr int TABWIDTH = 132;      // the tabular form's least page width
constexpr int TABRULE = 131;       // its rules of '-'
constexpr int FREEVALUE = 4995;    // characters of a CHARACTER value in the free form
constexpr int TABVALUE = 50;       // and in the tabular form
constexpr int RUNAWAYPASSES = 10;  // passes without output that count once towards the guard
constexpr int RUNAWAYCOUNT = 300;  // counts that end an entry
constexpr int EQVSTEPS = 100;      // steps along an EQUIVALENCE ring
constexpr int DETAILINDENT = 20;   // the detail lines of the free form
constexpr int REFINDENT = 30;      // a unit reference broken onto a line of its own
constexpr int LISTBREAK = 26;      // indentation of a broken argument or member list
constexpr uint64_t OVERFLOWBIT = 0x10000; // references were lost
constexpr uint64_t NAMESDIFFER = 0x8000000, LAYOUTDIFFERS = 0x80; // COMMON consistency marks

// ---- sections and texts ----

static const int freesection[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 1, 11, 23, 23};
// Both section tables are indexed by class. This one gathers classes 5 to 8, 12 and 15 into
// section 21, which the free form keeps apart, and folds class 11 into section 2. A class added to
// one table needs an entry at the same place in the other, because sectionof checks the index
// against NCLASSES alone.
static const int tabsection[] = {0, 1, 2, 3, 4, 21, 21, 21, 21, 9, 10, 2, 21, 13, 10, 21, 1, 1, 2, 23, 23};
// The place in this list matters as well as the order: printsection gets it as the ordinal and
// lets the first four sections (7, 8, 6, 5) run on without a page break. A section number that
// stands in neither order table, such as 0, is not printed.
static const int freeorder[] = {7, 8, 6, 5, 12, 13, 4, 9, 10, 14, 11, 3, 2, 1, 22, 23};
// Section 21 has to come before 13, since the interface bodies met while printing 21 are queued
// and written out at the end of 13.
static const int taborder[] = {21, 13, 4, 9, 10, 3, 2, 1, 22, 23};
constexpr int NCLASSES = sizeof freesection / sizeof freesection[0];
constexpr int COMPSECTION = 22;

// Indexed by class and not by section, except for the last entry, which belongs to COMPSECTION. A
// section is headed by the title of the first entry printed in it, so section 1 reads "Parameters"
// when that entry has class 16 and "Parameters/Enumerations" when it has class 1.
static const char *const titles[] = {
  "",                        "Parameters/Enumerations", "Vars/Arrays",       "Externals",
  "Common blocks",           "Functions",               "Subroutines",       "Program",
  "Block data",              "Namelists",               "Structures",        "Records",
  "Modules",                 "Interfaces",              "Types",             "Module procedures",
  "Parameters",              "Parameters",              "Records",           "HPF processors/templates",
  "HPF processors/templates","Subprograms",             "Structure components",
};

static const char *const legend[] = {
  "------------------ LEGEND ------------------",
  "",
  " A - actual argument",
  " B - used as an assumed array bound",
  " C - associated",
  " c - Loop Counter",
  " D - declaration",
  " d - implicit declaration",
  " E - equivalenced",
  " F - statement function dummy argument",
  " G - used as a label in a goto statement",
  " I - initialized",
  " i - initialized indirectly",
  " L - used as a label in an assign statement",
  " M - allocated",
  " N - nullified",
  " O - optional dummy argument",
  " P - dummy argument",
  " R - referenced",
  " S - set",
  " X - usage cannot be determined",
  " Z - deallocated",
  "",
  "--------------------------------------------",
};
// printlegend resizes each line to this width, so a longer legend line would be cut.
constexpr int LEGENDWIDTH = 44;

// Tabular column headers by class group, with a first line for the groups that have one.
enum tabgroup { TG_PARAM, TG_VAR, TG_COMMON, TG_UNITS, TG_STRUCT, TG_HPF, TG_COMP, NTABGROUPS };

struct tabheader {
  const char *above;
  const char *names;
};

// The 80 blanks put the Calls bracket over column 80, where tabentry writes the calls. That
// bracket is 13 wide and 5 blanks follow, so the References bracket starts at 98, the column of
// the caller names.
static std::string unitsabove()
{
  return std::string(80, ' ') + "/---Calls---\\" + std::string(5, ' ') + "/----------References----------\\";
}

// The 22 blanks bring the left end of the bracket over the Field column, where tabentry puts
// component names.
static std::string structabove()
{
  return std::string(22, ' ') + "/" + std::string(41, '-') + "Fields" + std::string(44, '-') + "\\ ";
}

// The spacing in these lines is layout data. tabcolumn finds the Subprogram, File and References
// columns of the reference lists here, while tabentry and xcurxn2 write the other cells at fixed
// columns, for instance Type at 13 and Kind at 34 for variables. Moving a heading of the second
// sort means changing those numbers too.
static const char *const headernames[NTABGROUPS] = {
  "Name         Type                 Kind  Value                 Subprogram      File          References",
  "Name         Type                 Kind  Attributes               Subprogram      File          References",
  "Name         Size     Members                                       Consistency     References",
  "Name         Class           Type         Definition         Arguments          Line-Subprog      Subprog      File          Line",
  "Name         Size     Field        Type                 Kind  Attributes  Subprogram      File          References",
  "Name         Type                       Subprogram      File          References",
  "Name                             TYPE                  Kind      Subprogram      File          References",
};

// A group out of range gives an empty string and not a null pointer, so the result can go straight
// to tabcolumn, which then answers -1.
const char *tabheadernames(int group) { return group >= 0 && group < NTABGROUPS ? headernames[group] : ""; }

// The column of a heading word: where it stands alone between blanks in the header line.
int tabcolumn(const char *header, const char *word)
{
  size_t n = strlen(word);
  // A match inside a longer word is passed over. Looking for "Line" in the units header first
  // meets "Line-Subprog", which fails because '-' follows, and the search goes on to the last
  // heading at column 125.
  for (const char *p = strstr(header, word); p; p = strstr(p + 1, word))
    if ((p == header || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return (int)(p - header);
  return -1;
}

static int tabgroupof(int cls)
{
  switch (cls) {
  case SC_PAR: case SC_PARARR: case SC_PAR90REC: return TG_PARAM;
  case SC_VAR: case SC_REC: case SC_REC90: return TG_VAR;
  case SC_COM: return TG_COMMON;
  case SC_STRUCT: case SC_STRUCT90: return TG_STRUCT;
  case SC_PROCESSORS: case SC_TEMPLATE: return TG_HPF;
  // Every class without a case above is laid out under the columns for program units.
  default: return TG_UNITS;
  }
}

// ---- listing state ----

static uint64_t listmask;         // the usage bits with a listing letter
static int cursection;            // section being printed
static bool sectionshown;         // something of it was printed
static bool anyprinted;
// Numbers of the interface bodies that printsection holds back from their own sections. They are
// printed after section 13, so the sections that can queue them must come earlier in the order
// tables.
static std::vector<uint32_t> ifbodies;

// The classes that get call and caller lists and a definition place, and whose own usage bits
// count in the second rule check of xcurxn1.
static bool isunit(int cls)
{
  return cls == SC_FUNC || cls == SC_SUB || cls == SC_PROG || cls == SC_BLKD || cls == SC_MODULE ||
         cls == SC_INTERFACE;
}

// The classes whose references are listed group by group.
static bool isdata(int cls)
{
  return cls == SC_PAR || cls == SC_VAR || cls == SC_REC || cls == SC_REC90 || cls == SC_PARARR ||
         cls == SC_PAR90REC || cls == SC_PROCESSORS || cls == SC_TEMPLATE;
}

const char *xname(const char *name)
{
  // Two buffers are used in turn, so one expression can hold two results at once. A third call
  // overwrites the first result, which is why callers copy the text into a string if they keep it.
  static char bufs[2][GLONAMEOFF];
  static int which;
  char *out = bufs[which ^= 1];
  strcpyn(out, name, (int)sizeof bufs[0]);
  if (!xreflower) return out;
  // One character outside letters, digits, '_' and blank leaves the whole name in its own case:
  // "A_B" becomes "a_b", but "A$B" stays as it is.
  for (const char *p = out; *p; p++) {
    char c = *p;
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == ' '))
      return out;
  }
  for (char *p = out; *p; p++)
    if (*p >= 'A' && *p <= 'Z') *p = (char)(*p - 'A' + 'a');
  return out;
}

static std::string namestr(uint32_t n)
{
  unsigned char hdr[SYMTREC];
  const char *name = n && n <= (uint32_t)glocount ? readsymhdr(n, hdr) : nullptr;
  return name ? xname(name) : "???";
}

// Symbol numbers run from 1 to glocount, and 0 means no symbol. Owner, module and ring links are
// followed through this check, so an empty or out-of-range link comes back as false and hdr must
// not be used then.
static bool readhdr(uint32_t n, unsigned char *hdr)
{
  return n && n <= (uint32_t)glocount && readsymhdr(n, hdr);
}

static bool qualified(const glosym *g)
{
  return g->qual == SQ_CONTAINED || (g->attrs & (SA_SCOPE1 | SA_SCOPE2 | SA_SCOPE3));
}

// Puts up to two enclosing names before the entity's own, joined by "::". A procedure P contained
// in S, itself contained in M, gives "M::S::P"; anything further out is not shown. If the owner
// cannot be read, the bare name is given.
void xqualname(const glosym *g, char *buf, int limit)
{
  std::string text;
  unsigned char own[SYMTREC], up[SYMTREC];
  if (qualified(g) && readhdr(g->owner, own)) {
    const glosym *o = (const glosym *)own;
    // SA_SCOPE3 is not tested here although qualified() tests it, so an owner with that mark alone
    // adds its own name but not the name of its owner.
    bool ownerqualified = o->qual == SQ_CONTAINED || (o->attrs & (SA_SCOPE1 | SA_SCOPE2));
    if (ownerqualified && readhdr(o->owner, up)) text += std::string(xname(((glosym *)up)->namebuf)) + "::";
    text += std::string(xname(o->namebuf)) + "::";
  }
  text += xname(g->namebuf);
  strcpyn(buf, text.c_str(), limit);
}

static std::string qualname(const glosym *g)
{
  // Large enough for three names, each cut by xname to its buffer of GLONAMEOFF, and the two
  // separators between them.
  char buf[4 * GLONAMEOFF];
  xqualname(g, buf, (int)sizeof buf);
  return buf;
}

// File numbers start at 1. Any other number gives an empty string, which the callers read as "no
// file known".
static std::string filename(int32_t file)
{
  const char *s = file >= 1 && file <= nfilnam ? getfnameWithDir(file) : nullptr;
  return s ? s : "";
}

// Text of a unit in a list: "@" for a dummy procedure, then the file and ':' if the unit is
// defined and its file is known, then the qualified name. A defined S of module M in a.f reads
// "a.f:M::S"; one that is not defined has no file part.
static std::string unitref(uint32_t n)
{
  unsigned char hdr[SYMTREC];
  if (!readhdr(n, hdr)) return "???";
  const glosym *g = (const glosym *)hdr;
  std::string text;
  if (g->usage & QB_DUM) text += "@";
  if ((g->usage & QB_SET) && !filename(g->file).empty()) text += filename(g->file) + ":";
  return text + qualname(g);
}

// The part after the file separator, the first ':' not followed by ':', in lower case.
static std::string lowerafterfile(const std::string &text)
{
  if (!xreflower) return text;
  std::string out = text;
  size_t at = 0;
  for (; at < out.size(); at++)
    if (out[at] == ':') {
      // A double colon belongs to a qualified name, so both of its characters are stepped over,
      // one here and one by the loop.
      if (at + 1 < out.size() && out[at + 1] == ':') {
        at++;
        continue;
      }
      break;
    }
  // The file part keeps its case, since file names can depend on it: "Src.F:MOD::SUB" becomes
  // "Src.F:mod::sub". With no separator in the text, "MOD::SUB" for example, lowering starts at 0
  // and covers all of it.
  for (size_t i = at < out.size() ? at : 0; i < out.size(); i++)
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = (char)(out[i] - 'A' + 'a');
  return out;
}

void putunitref(uint32_t n)
{
  std::string text = lowerafterfile(unitref(n));
  // Two columns are kept for the punctuation that follows. On a page 80 wide with 60 columns used,
  // a reference of 19 characters needs 81 and so moves to a new line.
  if (linelen + (int)text.size() + 2 > pagewidth) {
    outstr("\n");
    outstr(std::string(REFINDENT, ' ').c_str());
  }
  outstr(text.c_str());
}

// ---- cells ----

struct cells {
  // An empty string means that the entry has no such cell, and both forms then print nothing for
  // it. buildcells fills the set once per entry, and the two forms differ mainly in where they
  // place it.
  std::string name, dims, type, kind, hpfword, storage, storage2, functype, classword, owner, host;
  std::string file, line, size, value, overflow;
  bool intrinsicfile = false;
  // Makes the free form write "declared" and not "defined" before the place, unless the file is
  // one of the intrinsic ones.
  bool ifbody = false;
};

// Builds the shape from the glodim entries at e, nentries of them. Bounds 1 to 10 give "(10)", 0
// to 5 give "(0:5)", and a pointer or allocatable of two dimensions gives "(:,:)" whatever bounds
// are stored.
static std::string dimtext(const glosym *g, const unsigned char *e)
{
  std::string out = "(";
  bool deferredall = (g->attrs & (SA_POINTER | SA_ALLOCATABLE)) != 0;
  for (uint32_t k = 0; k < g->nentries; k++) {
    const glodim *d = (const glodim *)(e + sizeof(glodim) * k);
    if (k) out += ",";
    if (deferredall || (d->flags & 0x80)) {
      out += ":";
      continue;
    }
    // Tells the upper part whether a colon has been written already. A lower bound of 1 is left
    // out, so an upper part that is itself only a colon must write it then, but must not write a
    // second one after "0:".
    bool lowerpart = true;
    int lowflag = d->flags & 3;
    if (lowflag == 1) out += "adj:";
    else if (lowflag == 2) out += "?:";
    else if (d->lower != 1) out += std::to_string(d->lower) + ":";
    else lowerpart = false;
    if (d->flags & 4) out += "adj";
    else if (d->flags & 8) out += "*";
    else if (d->flags & 16) out += lowerpart ? "" : ":";
    else if (d->flags & 64) out += "?";
    else out += std::to_string(d->upper);
  }
  return out + ")";
}

// Records that never held a type keep a zero descriptor: taken as the plain form.
static std::string typetext(const typedesc *t)
{
  // The tag is repaired in a copy, so the record in the caller's buffer stays as it was read.
  typedesc d = *t;
  if (!tagvalid(&d)) d.tag = d.code == DT_REC || d.code == DT_REC90 ? 'r' : 'p';
  return gettypname(&d, TN_LONG);
}

static bool islogical(int code)
{
  return code == DT_L1 || code == DT_L2 || code == DT_L4 || code == DT_L8 || code == DT_LOG;
}

// The meaning of nentries depends on the type: for a CHARACTER value it is the number of
// characters at e, for other types the number of raw bytes there.
static std::string valuetext(const glosym *g, const unsigned char *e, bool tabular)
{
  int code = g->type.code;
  // The type code comes from a stored record, so it is checked before it indexes dtinfo; a code
  // out of range gets class 0 and prints as an integer.
  int vclass = code >= 0 && code < NDTINFO ? dtinfo[code].vclass : 0;
  char buf[96];
  if (vclass == 4) {
    uint32_t limit = tabular ? TABVALUE : FREEVALUE;
    uint32_t n = g->nentries < limit ? g->nentries : limit;
    std::string out = "'" + std::string((const char *)e, n) + "'";
    // The dots stand outside the closing quote, so a cut value can be told from one that ends in
    // dots. A value of 60 characters in the tabular form shows 50 of them and then "...".
    if (n < g->nentries) out += "...";
    return out;
  }
  // Two doubles are copied below, which takes 16 bytes, so a shorter value gives an empty cell
  // rather than a read past its end.
  if (g->nentries < 16) return "";
  int64_t i;
  double d[2];
  memcpy(&i, e, sizeof i);
  memcpy(d, e, sizeof d);
  if (islogical(code)) {
    // The lowest bit decides the word: a stored 3 prints as "TRUE (3)" and a stored 2 as "FALSE
    // (2)".
    std::string out = i & 1 ? "TRUE" : "FALSE";
    // The values true and false are stored as 1 or all ones and 0; any other shows itself.
    if (i != 0 && i != 1 && i != -1) out += " (" + std::to_string(i) + ")";
    return out;
  }
  if (vclass == 2) snprintf(buf, sizeof buf, "%lg", d[0]);
  else if (vclass == 3) snprintf(buf, sizeof buf, "(%g,%g)", d[0], d[1]);
  else snprintf(buf, sizeof buf, "%ld", (long)i);
  return buf;
}

// The tests run from the most specific place to the least: COMMON, structure field, pointer-based,
// module, and "local" for what is left. Their order matters, because a COMMON member that also has
// a module number must be described by its block.
static void storagecells(const glosym *g, cells &c)
{
  unsigned char hdr[SYMTREC];
  bool ptr = g->attrs & SA_POINTER, alloc = g->attrs & SA_ALLOCATABLE;
  if (comember(g) || (g->flags & CP_COMBLK)) {
    if (!readhdr(g->owner, hdr)) {
      c.storage = "common block member";
      return;
    }
    // A negative offset means the place is not known, so no byte range is given. Otherwise the
    // range includes both ends: offset 8 with size 4 gives "bytes 8-11 of". The sum is made in 64
    // bits so that a large block does not overflow it.
    if (g->offset < 0) c.storage = "member of";
    else if (g->size == 1) c.storage = "byte " + std::to_string(g->offset) + " of";
    else c.storage = "bytes " + std::to_string(g->offset) + "-" + std::to_string((int64_t)g->offset + g->size - 1) + " of";
    c.storage2 = std::string("common /") + xname(((glosym *)hdr)->namebuf) + "/";
  } else if (g->qual == SQ_STRUCTFLD) {
    c.storage = ptr ? "pointer" : alloc ? "allocatable" : "";
  } else if (g->flags & CP_PTRBASED) {
    if (readhdr(g->owner, hdr)) {
      c.storage = "based by";
      c.storage2 = std::string("pointer ") + xname(((glosym *)hdr)->namebuf);
    } else c.storage = "pointer based";
  } else if (g->module && readhdr(g->module, hdr)) {
    // One word is chosen although several marks may be set: a renamed entity is called renamed
    // even if it is private as well.
    const char *how = (g->attrs & SA_USERENAME) ? "renamed " : (g->attrs & SA_PRIVATE) ? "private " : "public ";
    c.storage = std::string(how) + (ptr ? "pointer of" : alloc ? "alloc ent of" : "entity of");
    c.storage2 = std::string("module ") + xname(((glosym *)hdr)->namebuf);
  } else {
    c.storage = ptr ? "local pointer" : alloc ? "local allocatable" : "local";
  }
}

// Fills the cells that tell what sort of procedure or unit this is. In the free form an ordinary
// unit gets no class word, as its section heading names the class already, while section 21 of the
// tabular form mixes the classes and needs the word on each entry.
static void classcells(const glosym *g, int cls, cells &c, bool tabular)
{
  bool dummy = g->usage & QB_DUM;
  if (g->qual == SQ_INTRINSIC)
    c.classword = cls == SC_SUB ? (tabular ? "intrinsic subrtn" : "intrinsic subroutine")
                                : (tabular ? "intrinsic func" : "intrinsic function");
  else if (g->qual == SQ_STATFUN) c.classword = tabular ? "statement func" : "statement function";
  else if (dummy && (cls == SC_FUNC || cls == SC_SUB))
    c.classword = cls == SC_FUNC ? (tabular ? "dummy function" : "local dummy function")
                                 : (tabular ? "dummy subroutine" : "local dummy argument");
  else if (tabular) {
    switch (cls) {
    case SC_EXT: case SC_PROG: c.classword = "program"; break;
    case SC_FUNC: c.classword = "function"; break;
    case SC_SUB: c.classword = "subroutine"; break;
    case SC_BLKD: c.classword = "block data"; break;
    case SC_MODULE: c.classword = "module"; break;
    case SC_INTERFACE: c.classword = "interface"; break;
    }
  }
  if (cls == SC_FUNC) {
    // A contained function shows its type even if it carries a scope mark. Otherwise SA_SCOPE1
    // gives "generic", and SA_SCOPE3 alone leaves the cell empty.
    if (g->qual == SQ_CONTAINED) c.functype = typetext(&g->type);
    else if (g->attrs & SA_SCOPE1) c.functype = "generic";
    else if (!(g->attrs & SA_SCOPE3)) c.functype = typetext(&g->type);
  }
  unsigned char hdr[SYMTREC];
  if ((cls == SC_FUNC || cls == SC_SUB) && readhdr(g->owner, hdr)) {
    const glosym *o = (const glosym *)hdr;
    const char *how = (g->attrs & SA_SCOPE1)   ? " interface"
                      : (g->attrs & SA_SCOPE2) ? (tabular ? " intfc body" : " interface body")
                      : (g->attrs & SA_SCOPE3) ? " module proc"
                      : (g->flags & CP_ENTRY)  ? " entry"
                                               : nullptr;
    // An ENTRY of a contained procedure has a text in how but no scope mark, so it falls through
    // to the host cell and is shown as internal to its owner, not as an entry.
    if (how && (g->qual != SQ_CONTAINED || (g->attrs & (SA_SCOPE1 | SA_SCOPE2 | SA_SCOPE3))))
      c.owner = qualname(o) + how;
    else if (g->qual == SQ_CONTAINED && isunit(o->sclass)) c.host = qualname(o) + " internal";
  }
}

static bool intrinsicsource(int32_t file)
{
  static const char *const names[] = {"isobind.lsh", "isoenv.lsh", "ieeea.lsh", "ieeee.lsh",
                                      "ieeef.lsh",   "unixlib.lbt", "vmslib.lbt"};
  const char *base = file >= 1 && file <= nfilnam ? getfname(file) : nullptr;
  if (!base) return false;
  // The comparison is exact, so the same name in another case does not count.
  for (const char *n : names)
    if (strcmp(base, n) == 0) return true;
  return false;
}

static void buildcells(symbuf &b, int cls, cells &c, bool tabular)
{
  glosym *g = gsym(b);
  // What lies at this address depends on the class: dimensions for arrays, the bytes of the value
  // for a scalar parameter, member or argument records elsewhere. Test the class before reading
  // it.
  const unsigned char *e = b.data() + GLOENTOFF;
  c.name = xname(g->namebuf);
  bool dimclass = cls == SC_VAR || cls == SC_REC || cls == SC_REC90 || cls == SC_PARARR || cls == SC_PAR90REC ||
                  cls == SC_PROCESSORS || cls == SC_TEMPLATE;
  if (dimclass && g->nentries > 0) c.dims = dimtext(g, e);
  if (cls == SC_PAR || cls == SC_PARARR || cls == SC_PAR90REC || cls == SC_VAR || cls == SC_REC || cls == SC_REC90)
    c.type = typetext(&g->type);
  if ((cls == SC_PAR || cls == SC_PARARR || cls == SC_PAR90REC || cls == SC_VAR) && g->type.kind > 0) {
    std::string k = std::to_string(g->type.kind);
    if (!tabular && g->type.code == DT_CHAR)
      k = k.find('1') != std::string::npos ? "ASCII" : k.find('6') != std::string::npos ? "UCS4" : "";
    c.kind = k;
  }
  if (cls == SC_PROCESSORS) c.hpfword = "processors";
  if (cls == SC_TEMPLATE) c.hpfword = "template";
  if (cls == SC_VAR || cls == SC_REC || cls == SC_REC90) storagecells(g, c);
  classcells(g, cls, c, tabular);
  bool defined = g->usage & QB_SET;
  // The place is given just for units that are defined, and not in library mode. A unit that is
  // merely referenced keeps the file and line cells empty.
  if ((isunit(cls)) && !libmode && defined && g->file >= 1) {
    c.file = filename(g->file);
    c.intrinsicfile = intrinsicsource(g->file);
    if (g->line) {
      c.line = "line "; // appended in place: GCC 12 warns falsely about a concatenation here
      c.line += std::to_string(g->line);
      if (g->endline) c.line += " to " + std::to_string(g->endline);
    }
  }
  c.ifbody = g->attrs & SA_SCOPE2;
  // A size that is zero or negative shows as "(?)". freefirstline compares with this very text to
  // leave out the word "bytes", so the two must change together.
  if (cls == SC_COM || cls == SC_STRUCT || cls == SC_STRUCT90) c.size = g->size > 0 ? std::to_string(g->size) : "(?)";
  if (cls == SC_PAR && g->nentries > 0) c.value = valuetext(g, e, tabular);
  if (g->usage & OVERFLOWBIT) c.overflow = "<<<OVERFLOW, REFERENCES LOST>>>";
}

// ---- the free form ----

// A value too long for the line goes in pieces that end 3 columns before the page width. Where
// a long name leaves no room for a piece before that column, the rest of the value goes whole.
// Like every other cell the value ends at a NUL character, so the report holds none.
static void freevalue(const std::string &text)
{
  const std::string_view value(text.c_str());
  // The column of the first character of the value. The continuation pieces are indented by it so
  // that they line up beneath.
  int col = linelen;
  size_t at = 0;
  while (at < value.size() && linelen + (long)(value.size() - at) > pagewidth) {
    // Three columns are kept for the closing quote, the plus sign and a margin. With width 80 and
    // a value of 100 characters starting at column 20, room is 57; the next line has 20 blanks and
    // a quote, and the other 43 characters end at column 64.
    int room = pagewidth - 3 - linelen;
    // A room of 0 would add empty pieces without end, and a negative one would move the position
    // backwards.
    if (room < 1) break;
    outstrn(value.data() + at, room);
    outstr("'+\n");
    at += (size_t)room;
    outblanks(col);
    outstr("'");
  }
  if (at < value.size()) outstrn(value.data() + at, (long)(value.size() - at));
}

static void freefirstline(const cells &c, bool component)
{
  std::string line;
  if (component) line += "     ";
  line += c.name;
  if (!c.dims.empty()) line += " " + c.dims;
  if (!c.type.empty()) line += " : " + c.type;
  if (!c.kind.empty()) line += " : KIND= " + c.kind;
  if (!c.hpfword.empty()) line += " : " + c.hpfword;
  if (!c.storage.empty()) line += " : " + c.storage + (c.storage2.empty() ? "" : " " + c.storage2);
  if (!c.functype.empty()) line += " : " + c.functype;
  if (!c.classword.empty()) line += " : " + c.classword;
  if (!c.owner.empty()) line += " : " + c.owner;
  if (!c.host.empty()) line += " : " + c.host;
  if (!c.file.empty()) {
    line += c.intrinsicfile ? " : INTRINSIC defined " : c.ifbody ? " : declared " : " : defined ";
    line += c.line.empty() ? "in " : "at " + c.line + " of ";
    line += c.file;
  }
  if (!c.size.empty()) line += " : size = " + c.size + (c.size == "(?)" ? "" : " bytes");
  // The line has to go out before the value does, because freevalue works out its pieces from the
  // columns already used.
  outstr(line.c_str());
  if (!c.value.empty()) {
    outstr(" : VALUE= ");
    freevalue(c.value);
  }
  if (!c.overflow.empty()) {
    outstr(" : ");
    outstr(c.overflow.c_str());
  }
}

static void detailhead(const char *title)
{
  // The newline comes before the text, because the previous line of an entry is left open.
  // freeentry closes the last one.
  outstr("\n");
  outstr(std::string(DETAILINDENT, ' ').c_str());
  outstr(title);
}

// One item of a list that breaks onto an indented line when it would not fit.
static void listitem(const std::string &text, bool first, int indent, int reserve)
{
  // The comma is written before the width test, so it stays at the end of the old line and the new
  // line starts with the item.
  if (!first) outstr(", ");
  if (linelen + (int)text.size() + reserve > pagewidth) {
    outstr("\n");
    outstr(std::string((size_t)indent, ' ').c_str());
  }
  outstr(text.c_str());
}

static std::string argtext(const gloarg *a)
{
  std::string t;
  // An argument about which nothing is known still takes its place in the list, so that the
  // positions of the others stay right.
  if (a->argclass == GA_SCALAR && a->type.code == 0) return "--- ";
  if (a->argclass == GA_PROC) t += "subprogram ";
  if (a->argclass == GA_ALTRET) t += "return ";
  if (a->argclass == GA_SCALAR || a->argclass == GA_ARRAY) t += typetext(&a->type) + " ";
  if (a->argclass == GA_ARRAY) t += "array ";
  // The letters are those of the legend and can add up: an optional argument that is both
  // referenced and set ends in "RSO". A call through the argument counts as a reference.
  if (a->usage & (QB_REF | QB_CALLED)) t += "R";
  if (a->usage & QB_SET) t += "S";
  if (a->usage & QB_INDET) t += "X";
  if (a->attrs & SA_OPTIONAL) t += "O";
  return t;
}

// Decides whether the arguments are listed: a defined function or subroutine, of an external,
// statement or contained sort, and then only with global checking or library mode on.
static bool wantsargs(const glosym *g, int cls)
{
  if (cls != SC_FUNC && cls != SC_SUB) return false;
  if (!globalchk && !libmode) return false;
  bool kind = g->qual == SQ_EXTERNAL || g->qual == SQ_STATFUN || g->qual == SQ_CONTAINED;
  if (!kind || !(g->usage & QB_SET)) return false;
  // Containment wins over the marks: a contained procedure keeps its argument list even when it
  // has SA_SCOPE1 or SA_SCOPE3.
  if ((g->attrs & (SA_SCOPE1 | SA_SCOPE3)) && g->qual != SQ_CONTAINED) return false;
  return true;
}

// The link records of a unit with one of the codes, in file order.
struct linkrec {
  uint32_t other;
  uint32_t line;
  // A set of bits, so it is tested with '&' and not compared.
  uint16_t code;
};

// The entity's records of the final file: its links, or its references.
static void readrecords(const glosym *g, std::vector<linkrec> *links, std::vector<normxref> *refs)
{
  // xrefread moves pos on to the following record, so the records of an entity are read one after
  // another from its start offset. The count nxref bounds the loop, and a read that returns 0 ends
  // it early.
  int64_t pos = g->xrefoff;
  // Holds one record at a time, of either sort, and is overwritten by the next read. What is kept
  // must therefore be copied out inside the loop.
  unsigned char rec[sizeof(normxref)];
  for (uint32_t i = 0; i < g->nxref; i++) {
    int kind = xrefread(&pos, rec);
    if (kind == 0) break;
    const subprogxref *x = (const subprogxref *)rec;
    if (kind == XK_LINK && links) links->push_back({x->other, x->line, x->code});
    if (kind == XK_REF && refs) refs->push_back(*(const normxref *)rec);
  }
}

static std::vector<linkrec> links(const glosym *g)
{
  std::vector<linkrec> out;
  readrecords(g, &out, nullptr);
  return out;
}

static std::vector<normxref> refs(const glosym *g)
{
  std::vector<normxref> out;
  readrecords(g, nullptr, &out);
  return out;
}

// The calls (code 4) or the callers (code 1) of a unit, without repeats unless allcalls: a call
// repeats any earlier one to the same unit (marked by the list's stamp), a caller the last one.
static std::vector<linkrec> linklist(const glosym *g, uint16_t code)
{
  // Raising the stamp makes all earlier marks stale without clearing the table. If list 7 marked
  // unit 12, list 8 finds 7 there and takes the unit as new. New slots hold 0, which the first
  // stamp, 1, already differs from.
  static std::vector<uint32_t> calledin; // by global number: the stamp of the list that has it
  static uint32_t stamp;
  stamp++;
  std::vector<linkrec> out;
  for (const linkrec &l : links(g)) {
    if (!(l.code & code)) continue;
    if (!allcalls) {
      bool seen = false;
      if (code == XL_CALLS && l.other <= (uint32_t)glocount) {
        // Sized by the count of the store and not by this one number, so the table grows once and
        // not call by call. The extra slot is there because numbers start at 1.
        if (calledin.size() <= l.other) calledin.resize((size_t)glocount + 1);
        seen = calledin[l.other] == stamp;
        calledin[l.other] = stamp;
      } else if (code == XL_CALLS) {
        // A number beyond the store is compared with the list itself, so that a wild value cannot
        // make the table huge.
        for (const linkrec &o : out) seen = seen || o.other == l.other;
      } else {
        // Callers are compared with the last one kept only, so A, A, B, A comes out as A, B, A.
        seen = !out.empty() && out.back().other == l.other;
      }
      if (seen) continue;
    }
    out.push_back(l);
  }
  return out;
}

static void freelinks(const char *title, const std::vector<linkrec> &list)
{
  if (list.empty()) return;
  detailhead(title);
  bool first = true;
  for (const linkrec &l : list) {
    if (!first) outstr(", ");
    putunitref(l.other);
    if (xrflinenos) {
      outstr("@");
      outint(l.line);
    }
    first = false;
  }
}

// Parentheses mark a member that has the QB_ALI bit.
static std::string membername(const glomember *m)
{
  std::string n = namestr(m->number);
  return (m->usage & QB_ALI) ? "(" + n + ")" : n;
}

// The COMMON consistency lists: the model, the same layout, other names, another layout.
static int consistencypass(const normxref &r, size_t index)
{
  // The first record is the model whatever its bits say. When both difference bits are set, the
  // names win, so each record lands in exactly one list.
  if (index == 0) return 0;
  if (r.usage & NAMESDIFFER) return 2;
  if (r.usage & LAYOUTDIFFERS) return 3;
  return 1;
}

static void freeconsistency(const glosym *g)
{
  static const char *const heads[] = {"Defined in- ", "Defined w/diff names in- ",
                                      "Defined w/diff organization in- "};
  std::vector<normxref> list = refs(g);
  // Passes 0 and 1, the model and the same layout, share one list.
  for (int head = 0; head < 3; head++) {
    bool any = false;
    // Heading 0 runs over passes 0 and 1, heading 1 over pass 2 alone and heading 2 over pass 3
    // alone. The heading is written with the first match, so an empty list leaves no trace.
    for (int pass = head == 0 ? 0 : head + 1; pass <= (head == 0 ? 1 : head + 1); pass++)
      for (size_t i = 0; i < list.size(); i++) {
        if (consistencypass(list[i], i) != pass) continue;
        if (!any) detailhead(heads[head]);
        else outstr(", ");
        putunitref(list[i].unit);
        if (xrflinenos) {
          outstr("@");
          outint(list[i].line);
        }
        any = true;
      }
  }
}

// The cell of one reference record: with a line, its letters; without, the long names.
static std::string refcell(const normxref &r, bool firstofgroup, bool *lettershown)
{
  if (r.line) {
    std::string t;
    const char *inc = r.incidx ? getincnam((int)r.incidx) : nullptr;
    if (inc) t += std::string("(") + inc + ")";
    std::string letters;
    for (int row = 0; row < XRLISTROWS; row++)
      if (usagetbl[row].bit & r.usage) letters += usagetbl[row].letter;
    // After the first record of a group, one whose bits have no listing letter is dropped. The
    // first is kept, with "?" for its letters, so that the group shows at least one line number.
    // An empty result tells the caller to skip the cell.
    if (!firstofgroup && !(r.usage & listmask)) return "";
    if (letters.empty() && !*lettershown) {
      letters = "?";
    }
    if (!letters.empty()) *lettershown = true;
    return t + std::to_string(r.line) + "-" + letters;
  }
  uint64_t u = r.usage;
  // A plain declaration is not worth a word beside a real use, so its bit is taken out then. With
  // no such use it is put in, even if the record lacks it.
  if (u & (QB_SET | QB_REF | QB_INDET | QB_SETLAB | QB_REFLAB)) u &= ~QB_DECL;
  else u |= QB_DECL;
  std::string t;
  for (int row = 0; row < XRLISTROWS; row++) {
    if (!(usagetbl[row].bit & u)) continue;
    if (!t.empty()) t += ", ";
    t += usagetbl[row].text;
  }
  return t;
}

static void freerefcells(const std::vector<normxref> &group)
{
  bool lettershown = false;
  int firstcol = -1;
  for (size_t i = 0; i < group.size(); i++) {
    std::string cell = refcell(group[i], i == 0, &lettershown);
    if (cell.empty()) continue;
    if (group[i].line) cell = "  " + cell;
    // The first cell sets the column and does not break. Later cells that would pass the page edge
    // start a new line at that same column.
    if (firstcol < 0) firstcol = linelen;
    else if (linelen + (int)cell.size() > pagewidth) {
      outstr("\n");
      outstr(std::string((size_t)firstcol, ' ').c_str());
    }
    outstr(cell.c_str());
  }
}

// The groups of reference records the rules admit, each the records of one unit.
static std::vector<std::vector<normxref>> refgroups(const glosym *g, uint32_t cmask, uint32_t kmask)
{
  std::vector<std::vector<normxref>> out;
  xrefcursor c;
  xrefstart(g, &c);
  while (c.index < g->nxref) {
    xrefgroup(g, cmask, kmask, &c);
    // The search for the next admitted group can run off the end of the records, and c.rec must
    // not be used in that case.
    if (c.index >= g->nxref) break;
    // Copied first, because each step replaces c.rec. The inner loop runs at least once, so no
    // group is empty and the callers may read element 0 of each.
    uint32_t unit = c.rec.unit;
    out.emplace_back();
    while (c.index < g->nxref && c.rec.unit == unit) {
      out.back().push_back(c.rec);
      xrefstep(g, &c);
    }
  }
  return out;
}

static void freerefs(const std::vector<std::vector<normxref>> &groups)
{
  for (const auto &group : groups) {
    outstr("\n");
    outstr("          in (");
    putunitref(group[0].unit);
    outstr(") is ");
    freerefcells(group);
  }
}

// Names the entities that share storage with g. For a COMMON member these are the block's other
// members at the same offset; for anything else they come from following the ring links.
static std::vector<std::string> equivalences(const glosym *g)
{
  std::vector<std::string> out;
  unsigned char hdr[SYMTREC];
  if (comember(g)) {
    symbuf blk;
    if (g->owner && g->owner <= (uint32_t)glocount && readsymh(g->owner, blk)) {
      const glosym *bg = gsym(blk);
      std::string bname = xname(bg->namebuf);
      for (uint32_t k = 0; k < bg->nentries; k++) {
        const glomember *m = (const glomember *)(blk.data() + GLOENTOFF + sizeof(glomember) * k);
        if (!readhdr(m->number, hdr)) continue;
        const glosym *o = (const glosym *)hdr;
        // The entry's number is not known here, so the member itself is recognised by its name.
        // Only an equal starting offset counts; members that merely overlap are not listed.
        if (strcmp(o->namebuf, g->namebuf) == 0 || o->offset != g->offset) continue;
        out.push_back((m->usage & QB_ALI) ? std::string(xname(o->namebuf)) : "/" + bname + "/" + xname(o->namebuf));
      }
    }
    // If no member starts at the same offset but the entity is marked as equivalenced, its direct
    // ring partner is named instead.
    if (out.empty() && (g->usage & QB_EQV) && readhdr(g->ring, hdr)) out.push_back(xname(((glosym *)hdr)->namebuf));
    return out;
  }
  uint32_t n = g->ring;
  for (int step = 0; step < EQVSTEPS && n && readhdr(n, hdr); step++) {
    const glosym *o = (const glosym *)hdr;
    // The walk ends when it is back at its start. From A in a ring A, B, C it collects B and C,
    // then meets A, known by its name, class and link. EQVSTEPS ends a ring that does not lead
    // back.
    if (strcmp(o->namebuf, g->namebuf) == 0 && o->sclass == g->sclass && o->ring == g->ring) break;
    out.push_back(xname(o->namebuf));
    if (o->ring == n) break;
    n = o->ring;
  }
  return out;
}

// ---- the tabular form ----

// The lines of one tabular entry; a cell goes on the first line whose text ends before its column.
struct tablines {
  std::vector<std::string> lines;
  // Pads the chosen line with blanks up to col, adds the text and returns the row, so that a
  // caller can keep related cells together. Lines above from are not tried. A line of 10
  // characters takes a cell at column 13 but not one at column 10, which leaves at least one blank
  // between cells. Empty text changes nothing and returns from.
  size_t put(int col, const std::string &text, size_t from = 0)
  {
    if (text.empty()) return from;
    while (lines.size() < from) lines.emplace_back();
    size_t i = from;
    for (; i < lines.size(); i++) {
      size_t len = lines[i].size();
      // An empty line is a case of its own, because a cell at column 0 would fail the strict
      // comparison.
      if (len == 0 ? col >= 0 : (int)len < col) break;
    }
    if (i == lines.size()) lines.emplace_back();
    std::string &l = lines[i];
    if ((int)l.size() < col) l.append((size_t)col - l.size(), ' ');
    l += text;
    return i;
  }
  // A pair: the second part after one blank when it ends before the limit, else below.
  void pair(int col, const std::string &a, const std::string &b, int limit)
  {
    size_t i = put(col, a);
    if (b.empty()) return;
    // With limit 34 and a first part ending at column 20, a second part of 10 characters ends at
    // 31 and stays on the line, while one of 13 reaches 34 and goes below. A limit of 0 sends it
    // below regardless.
    if (!a.empty() && limit > 0 && (int)(lines[i].size() + 1 + b.size()) < limit) lines[i] += " " + b;
    else put(col, b, a.empty() ? 0 : i + 1);
  }
};

static void rule(int n)
{
  outstr(std::string((size_t)n, '-').c_str());
  outstr("\n");
}

static void tabheader(int group)
{
  if (group == TG_UNITS) {
    outstr(unitsabove().c_str());
    outstr("\n");
  } else if (group == TG_STRUCT) {
    outstr(structabove().c_str());
    outstr("\n");
  }
  outstr(headernames[group]);
  outstr("\n");
}

// With paging on, no lines left means that the next output starts a page, so the column header has
// to be written first.
static bool pagetop() { return pagelen > 0 && linesleft == 0; }

// Writes the finished lines of one entry. A new section gets the header and a rule, an entry that
// happens to start a page gets the header alone, and endrule is false when the components of a
// structure are still to follow.
static void tabprint(tablines &t, const std::string &name, int group, bool newsection, bool endrule)
{
  if (newsection) {
    tabheader(group);
    rule(TABRULE);
  } else if (pagetop()) tabheader(group);
  int idle = 0, counts = 0;
  for (size_t i = 0; i < t.lines.size(); i++) {
    // A pass that would print nothing counts towards the guard against an entry without end.
    if (t.lines[i].empty()) {
      // Ten empty lines in a row make one count. Text resets idle but not counts, so the 300
      // counts add up over the whole entry.
      if (++idle % RUNAWAYPASSES == 0 && ++counts >= RUNAWAYCOUNT) {
        outstr("*** RUNAWAY SYMBOL...!\n");
        return;
      }
      continue;
    }
    idle = 0;
    // The first line is left out because its header was dealt with before the loop. On a later
    // page the name is repeated, so the rest of the entry can be recognised.
    if (i > 0 && pagetop()) {
      tabheader(group);
      outstr((name + " (cont.)\n").c_str());
    }
    outstr(t.lines[i].c_str());
    outstr("\n");
  }
  if (!endrule) return;
  if (pagetop()) tabheader(group);
  rule(TABRULE);
}

static void tabrefs(tablines &t, const std::vector<std::vector<normxref>> &groups, int subcol, int filecol,
                    int refcol)
{
  for (const auto &group : groups) {
    unsigned char hdr[SYMTREC];
    std::string unit = "???", file = "???";
    if (readhdr(group[0].unit, hdr)) {
      unit = qualname((glosym *)hdr);
      std::string f = filename(((glosym *)hdr)->file);
      if (!f.empty()) file = f;
    }
    // The row where the unit name found room is where the search for the file's place and the
    // references begin.
    size_t row = t.put(subcol, unit);
    t.put(filecol, file, row);
    bool lettershown = false;
    int slot = 0;
    for (size_t i = 0; i < group.size(); i++) {
      std::string cell = refcell(group[i], i == 0, &lettershown);
      if (cell.empty()) continue;
      if (group[i].line) {
        std::string num = std::to_string(group[i].line);
        if (num.size() < 4) cell = std::string(4 - num.size(), ' ') + cell;
      }
      int col = refcol + 9 * slot;
      // A cell that would cross the page edge goes to the first slot of the next row.
      if (col + (int)cell.size() > pagewidth) {
        row++;
        slot = 0;
        col = refcol;
      }
      while (t.lines.size() <= row) t.lines.emplace_back();
      std::string &l = t.lines[row];
      if ((int)l.size() < col) l.append((size_t)col - l.size(), ' ');
      l += cell;
      // Slots are 9 columns wide, and the next free one is found by rounding the used width up.
      // After a cell of 7 characters, (7 + 8) / 9 gives slot 1; after one of 10, 18 / 9 gives slot
      // 2, so a long cell takes two slots.
      slot = (int)((l.size() - (size_t)refcol + 8) / 9);
    }
  }
}

// ---- one entry ----

static void sectionheading(int cls)
{
  // COMPSECTION lies beyond NCLASSES, so this line gives it the empty title and the next one
  // replaces it.
  const char *title = titles[cls < NCLASSES ? cls : 0];
  if (cls == COMPSECTION) title = titles[COMPSECTION];
  if (tabularon && cursection == 21 && cls == SC_SUB) title = "Program Units / Subprograms";
  std::string hdr = std::string("(symbol table - ") + title + ")";
  mksecthdr(hdr.c_str());
  outstr("\n");
  outstr((std::string("*** ") + title + ":\n").c_str());
  outstr("\n");
}

static void printcomponents(symbuf &b);

// Prints one entry in the free form. The first line is left open, details such as arguments, calls
// and references are hung on it, and one newline closes the whole. Components and equivalences
// come after that newline, on lines of their own.
static void freeentry(symbuf &b, int cls, const cells &c, uint32_t cmask, uint32_t kmask, bool component)
{
  glosym *g = gsym(b);
  freefirstline(c, component);
  if (cls == SC_COM) {
    outstr(" : Members- ");
    for (uint32_t k = 0; k < g->nentries; k++) {
      const glomember *m = (const glomember *)(b.data() + GLOENTOFF + sizeof(glomember) * k);
      listitem(membername(m), k == 0, LISTBREAK, 0);
    }
  }
  if (wantsargs(g, cls)) {
    detailhead("Args- ");
    if (g->nentries == 0) outstr("none");
    else {
      outstr("(");
      for (uint32_t k = 0; k < g->nentries; k++) {
        if (k) outstr(", ");
        // The test is on the room left, not on the length of the argument's text: with fewer than
        // 12 columns the argument starts a new line.
        if (pagewidth - linelen < 12) {
          outstr("\n");
          outstr(std::string(LISTBREAK, ' ').c_str());
        }
        outstr(argtext(&gargs(b)[k]).c_str());
      }
      outstr(")");
    }
  }
  if (isunit(cls)) {
    freelinks("Calls- ", linklist(g, XL_CALLS));
    freelinks("Called by- ", linklist(g, XL_CALLEDBY));
  }
  if (cls == SC_COM) freeconsistency(g);
  // A component's references are left out here, since the component section lists them by unit and
  // path.
  if (isdata(cls) && !component) freerefs(refgroups(g, cmask, kmask));
  outstr("\n");
  if ((cls == SC_STRUCT || cls == SC_STRUCT90) && g->nentries > 0) printcomponents(b);
  if ((cls == SC_VAR || cls == SC_REC || cls == SC_REC90) && !component) {
    std::vector<std::string> eq = equivalences(g);
    if (!eq.empty()) {
      outstr("          Equivalences: ");
      for (size_t i = 0; i < eq.size(); i++) listitem(eq[i], i == 0, 24, 0);
      outstr("\n");
    }
  }
}

// Collects the cells of one entry in a tablines and prints them at the end. The order of the put
// calls matters: each cell takes the highest line still free at its column, so earlier cells get
// the upper places.
static void tabentry(symbuf &b, int cls, const cells &c, uint32_t cmask, uint32_t kmask, bool component,
                     bool newsection)
{
  glosym *g = gsym(b);
  int group = component ? TG_STRUCT : tabgroupof(cls);
  tablines t;
  const char *hdr = headernames[group];
  if (component) {
    t.put(22, c.name);
    t.pair(35, c.type, c.dims, 56);
    t.put(56, c.kind);
    t.pair(62, c.storage, c.storage2, 0);
  } else {
    t.put(0, c.name);
    if (cls == SC_PROCESSORS || cls == SC_TEMPLATE) t.pair(13, c.hpfword, c.dims, 40);
    else t.pair(13, c.type, c.dims, 34);
    t.put(34, c.kind);
    t.pair(40, c.storage, c.storage2, 0);
    // These three share column 13, so those that are present stack one below another.
    t.put(13, c.classword);
    t.put(13, c.owner);
    t.put(13, c.host);
    t.put(29, c.functype);
    t.pair(42, c.file, c.line, 61);
    t.put(13, c.size);
    t.put(40, c.value);
    t.put(20, c.overflow);
  }
  if (wantsargs(g, cls)) {
    // Each argument starts its search one row below the last, so the numbered arguments run
    // downwards in order.
    size_t row = 0;
    for (uint32_t k = 0; k < g->nentries; k++)
      row = t.put(61, std::to_string(k + 1) + ":(" + argtext(&gargs(b)[k]) + ")", k ? row + 1 : 0);
  }
  if (isunit(cls)) {
    for (const linkrec &l : linklist(g, XL_CALLS)) t.put(80, std::to_string(l.line) + "-" + namestr(l.other));
    for (const linkrec &l : linklist(g, XL_CALLEDBY)) {
      unsigned char uh[SYMTREC];
      std::string file = "???";
      if (readhdr(l.other, uh) && !filename(((glosym *)uh)->file).empty()) file = filename(((glosym *)uh)->file);
      // The file and the line start from the caller's row, which keeps the three cells of one
      // caller together.
      size_t row = t.put(98, namestr(l.other));
      t.put(111, file, row);
      t.put(125, std::to_string(l.line), row);
    }
  }
  if (cls == SC_COM) {
    size_t row = 0;
    std::string line;
    for (uint32_t k = 0; k < g->nentries; k++) {
      const glomember *m = (const glomember *)(b.data() + GLOENTOFF + sizeof(glomember) * k);
      std::string n = membername(m);
      // Member names fill columns 22 to 66, just short of the Consistency column at 68. With 38
      // characters on the line, a name of 6 would make 22 + 38 + 2 + 6 = 68, so the line is stored
      // and a new one begun.
      if (!line.empty() && 22 + (int)(line.size() + 2 + n.size()) > 67) {
        row = t.put(22, line, row) + 1;
        line.clear();
      }
      line += (line.empty() ? "" : "  ") + n;
    }
    if (!line.empty()) t.put(22, line, row);
    static const char *const words[] = {"model", "same", "names differ", "layout differs"};
    std::vector<normxref> list = refs(g);
    for (int pass = 0; pass < 4; pass++) {
      std::string names;
      for (size_t i = 0; i < list.size(); i++)
        if (consistencypass(list[i], i) == pass) {
          std::string n = namestr(list[i].unit);
          // Each consistency list is kept to one line; names after the first that does not fit are
          // left off.
          if (84 + (int)(names.size() + 2 + n.size()) > pagewidth) break;
          names += (names.empty() ? "" : "  ") + n;
        }
      if (names.empty()) continue;
      size_t r = t.put(68, words[pass]);
      t.put(84, names, r);
    }
  }
  if (isdata(cls) && !component)
    tabrefs(t, refgroups(g, cmask, kmask), tabcolumn(hdr, "Subprogram"), tabcolumn(hdr, "File"),
            tabcolumn(hdr, "References"));
  if ((cls == SC_VAR || cls == SC_REC || cls == SC_REC90) && !component) {
    std::vector<std::string> eq = equivalences(g);
    if (!eq.empty()) {
      std::string line = "Equivalences: ";
      // Starting at the number of lines puts this text below everything else in the entry and not
      // in a gap further up.
      size_t row = t.lines.size();
      for (size_t i = 0; i < eq.size(); i++) {
        std::string item = (i ? ", " : "") + eq[i];
        if (13 + (int)(line.size() + item.size()) > pagewidth) {
          t.put(13, line, row);
          row = t.lines.size();
          // The 14 blanks are as wide as "Equivalences: ", so a continued list lines up with its
          // first name. The item is taken again without its comma.
          line = std::string(27 - 13, ' ');
          item = eq[i];
        }
        line += item;
      }
      t.put(13, line, row);
    }
  }
  bool parts = (cls == SC_STRUCT || cls == SC_STRUCT90) && g->nentries > 0;
  // The rule is held back for a structure with components, so that they print inside the same
  // block; it follows them below. Components themselves draw none.
  tabprint(t, c.name, group, newsection, !component && !parts);
  if (parts) {
    printcomponents(b);
    rule(TABRULE);
  }
}

static bool passes(uint32_t cmask, uint32_t kmask, uint64_t usage, const char *name)
{
  return matchxrule(cmask, kmask, usage, name) == 1;
}

// Prints one entry if the rules admit it and returns 1, or 0 if nothing was written. The caller
// uses the result to decide whether the section heading is still due. Components skip both rule
// checks, because their structure has passed already.
int xcurxn1(uint32_t number, symbuf &b, bool newsection)
{
  (void)number;
  glosym *g = gsym(b);
  int cls = g->sclass;
  uint32_t cmask, kmask;
  xrclass(g, cls, &cmask, &kmask);
  bool component = g->qual == SQ_STRUCTFLD;
  // An early check with no usage bits, made before the cells are built. The second check below
  // uses the refined kind and, for units and COMMON blocks, the usage; other classes pass 0 there.
  if (!component && !passes(cmask, kmask, 0, g->namebuf)) return 0;
  cells c;
  buildcells(b, cls, c, tabularon);
  uint32_t kind = xrkind(g, cls, kmask);
  uint64_t usage = isunit(cls) || cls == SC_COM ? g->usage : 0;
  if (!component && !passes(cmask, kind, usage, g->namebuf)) return 0;
  // The heading waits until the entry has passed both checks, so a section with no admitted entry
  // leaves no heading.
  if (newsection && !component) sectionheading(cls);
  if (tabularon) tabentry(b, cls, c, cmask, kind, component, newsection && !component);
  else freeentry(b, cls, c, cmask, kind, component);
  return 1;
}

static void printcomponents(symbuf &b)
{
  glosym *g = gsym(b);
  std::vector<uint32_t> comps(gnums(b), gnums(b) + g->nentries);
  for (uint32_t n : comps) {
    symbuf cb;
    // Each component is read into a buffer of its own, so the structure's record in b is not
    // overwritten while its list is printed.
    if (n && n <= (uint32_t)glocount && readsymh(n, cb)) xcurxn1(n, cb, false);
  }
}

// ---- the component section ----

int xcurxn2(symbuf &b, bool newsection, int cls, uint32_t cmask, uint32_t kmask)
{
  glosym *g = gsym(b);
  // Groups by unit and by the path of the reference.
  std::vector<std::vector<normxref>> groups;
  for (const normxref &r : refs(g)) {
    // Only neighbouring records are joined: a change of unit or of path starts a new group, even
    // if the same pair came up earlier.
    if (groups.empty() || groups.back()[0].unit != r.unit || groups.back()[0].comptext != r.comptext)
      groups.emplace_back();
    groups.back().push_back(r);
  }
  std::vector<std::vector<normxref>> shown;
  for (auto &grp : groups) {
    uint64_t usage = 0x100;
    // The usage of the whole group is joined before the rules are asked, so one matching reference
    // is enough to show all of the group.
    for (const normxref &r : grp) usage |= r.usage;
    uint32_t kind = usage & QB_DUM ? XRK_DUMMY : kmask;
    if (passes(cmask, kind, usage, g->namebuf)) shown.push_back(grp);
  }
  // Returning 0 keeps the heading due for the next component.
  if (shown.empty()) return 0;
  if (newsection) sectionheading(COMPSECTION);
  cells c;
  buildcells(b, cls, c, tabularon);
  if (tabularon) {
    tablines t;
    t.put(0, c.name);
    t.pair(33, c.type, c.dims, 55);
    t.put(55, c.kind);
    const char *hdr = headernames[TG_COMP];
    tabrefs(t, shown, tabcolumn(hdr, "Subprogram"), tabcolumn(hdr, "File"), tabcolumn(hdr, "References"));
    tabprint(t, c.name, TG_COMP, newsection, true);
  } else {
    freefirstline(c, false);
    freerefs(shown);
    outstr("\n");
  }
  return 1;
}

static void componentsection()
{
  bool first = true;
  symbuf sb, cb;
  for (const glolistnode *n = glolist; n; n = n->next) {
    if (n->sclass != SC_STRUCT && n->sclass != SC_STRUCT90) continue;
    if (!readsymh(n->number, sb)) continue;
    std::vector<uint32_t> comps(gnums(sb), gnums(sb) + gsym(sb)->nentries);
    for (uint32_t k : comps) {
      // The order of the tests matters: the number is checked before the read, and cb may be
      // looked at only after the read succeeded. Components without references are skipped.
      if (!k || k > (uint32_t)glocount || !readsymh(k, cb) || gsym(cb)->nxref == 0) continue;
      glosym *g = gsym(cb);
      uint32_t cmask, kmask;
      xrclass(g, g->sclass, &cmask, &kmask);
      if (!passes(cmask, kmask, 0, g->namebuf)) continue;
      cursection = COMPSECTION;
      if (xcurxn2(cb, first, g->sclass, cmask, kmask)) first = false;
    }
  }
}

static void printlegend()
{
  // Setting linesleft to 0 forces a new page, so with paging on the legend starts on a fresh one.
  if (pagelen > 0) {
    linesleft = 0;
    mksecthdr("(symbol table legend)");
    outstr("\n\n\n\n\n");
  }
  outstr("\n");
  // Centres the block: width 132 gives (132 - 44) / 2 = 44 blanks. A page narrower than the legend
  // gives a negative number, which is taken as 0 below.
  int pad = (pagewidth - LEGENDWIDTH) / 2;
  for (const char *l : legend) {
    std::string line = std::string((size_t)(pad > 0 ? pad : 0), ' ') + l;
    line.resize((size_t)(pad > 0 ? pad : 0) + LEGENDWIDTH, ' ');
    outstr((line + "\n").c_str());
  }
}

static int sectionof(int cls)
{
  // A class outside the tables gets section 0, which no order table holds, so such an entry is
  // passed over.
  if (cls < 0 || cls >= NCLASSES) return 0;
  return tabularon ? tabsection[cls] : freesection[cls];
}

// Walks the whole global list once per section, so entries keep the order of that list within
// their section. b is a work buffer that the caller lends and each read overwrites.
static void printsection(int sect, int ordinal, symbuf &b)
{
  cursection = sect;
  sectionshown = false;
  for (const glolistnode *n = glolist; n; n = n->next) {
    if (sectionof(n->sclass) != sect) continue;
    if (!readsymh(n->number, b)) continue;
    glosym *g = gsym(b);
    if (g->attrs & SA_SCOPE2 && isunit(g->sclass)) {
      ifbodies.push_back(n->number);
      continue;
    }
    // The ordinal is the place in freeorder, so page breaks begin with its fifth section. Nothing
    // is forced before the first printed entry, which would leave an empty page.
    if (!sectionshown && !tabularon && ordinal >= 4 && pagelen > 0 && anyprinted) linesleft = 0;
    if (xcurxn1(n->number, b, !sectionshown)) sectionshown = anyprinted = true;
  }
  if (sect != 13) return;
  // The interface bodies follow the interfaces.
  std::vector<uint32_t> bodies;
  // The swap empties the shared queue before printing, so no body is listed twice.
  bodies.swap(ifbodies);
  for (uint32_t n : bodies)
    if (readsymh(n, b) && xcurxn1(n, b, !sectionshown)) sectionshown = anyprinted = true;
}

// Runs the whole listing in pass 2; pass 1 has nothing to print, and any other mode is an internal
// error. The output file and the page width are changed for the listing and put back at the end,
// so a new early return must restore what has been changed by then.
void x_prntbl(int mode)
{
  if (mode == 1) return;
  if (mode != 2) interr("x_prntbl");
  if (dumpxref) {
    setoutfp(xrffp);
    xrefdump();
    setoutfp(lntfp);
    return;
  }
  if (glocount == 0) return;
  listmask = 0;
  // refcell tests against this mask, so it has to be complete before the first entry is printed.
  for (int row = 0; row < XRLISTROWS; row++) listmask |= usagetbl[row].bit;
  int width = pagewidth;
  if (tabularon && pagewidth < TABWIDTH) pagewidth = TABWIDTH;
  // A listing with a file of its own needs a title and a fresh page there. In the shared file the
  // page break is made only when paging is on.
  bool own = xrffp != lntfp;
  setoutfp(xrffp);
  if (own) prntitle();
  if (own || pagelen > 0) linesleft = 0;
  mksecthdr("(symbol table)");
  outstr("\n");
  outstr(allcalls ? "******** SYMBOL TABLE (allcalls) ********\n" : "******** SYMBOL TABLE ********\n");
  anyprinted = false;
  ifbodies.clear();
  symbuf b;
  const int *order = tabularon ? taborder : freeorder;
  int norder = tabularon ? (int)(sizeof taborder / sizeof taborder[0]) : (int)(sizeof freeorder / sizeof freeorder[0]);
  for (int i = 0; i < norder; i++)
    if (order[i] != COMPSECTION) printsection(order[i], i, b);
  // Component references are listed by line, so this section needs line numbers turned on, and it
  // is left out when no entry was printed.
  if (anyprinted && xrflinenos) componentsection();
  if (legendon) printlegend();
  // Flushed while the listing's own file and width are still set, before both are put back.
  flushreport();
  pagewidth = width;
  setoutfp(lntfp);
}

void prsymtab()
{
  static const int modes[] = {2};
  for (int m : modes) x_prntbl(m);
}
