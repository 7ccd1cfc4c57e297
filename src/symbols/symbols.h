// Symbol tables and local analysis: data types, scoping levels and local symbols, usage marking,
// unit begin and end, end-of-unit diagnostics, deferred checks, the module table, path analysis.
#pragma once

#include "../base/base.h"

struct locsym;
struct labelrec;

// ======================================================================================
// Data types and type descriptors (types.cpp)
// ======================================================================================

// Data type codes; 1 to 26 are types, 0 none. The generic codes (LOG, INT, REAL, DBLE, CPX) stand for
// the family's default kind and never carry a size of their own.
enum dtcode : int8_t {
#define DTYPE(id, shortname, longname, size, rank, vclass, mask) DT_##id,
#include "dtinfo.def"
#undef DTYPE
};

constexpr int NDTINFO = 28; // rows of the type table: the codes 0 to 26 and one empty row

// A row of the type table. Value class: 1 integer-like, 2 real, 3 complex, 4 character-like,
// 5 derived type, 0 none. Mask bits: 1 logical, 2 integer, 4 real, 8 double, 16 real*16, 32 complex,
// 64 double complex, 128 character, 256 structure, 512 typeless or Hollerith, 1024 complex*32.
struct dtrow {
  const char *shortname;
  const char *longname;
  int32_t size;   // bytes; -1 the family's default size, 0 no fixed size
  int32_t rank;   // promotion rank in constant arithmetic
  int32_t vclass; // value class
  int32_t mask;   // compatibility mask
};

extern const dtrow dtinfo[NDTINFO];

// Access kinds of an actual argument.
enum accesskind { AC_SCA = 0, AC_ARR = 1, AC_SUB = 2, AC_ARRMEM = 3, AC_ALTRET = 4, AC_AGG = 5,
                  AC_VAL = 6, AC_NULL = 7, AC_UNUSED = 8 };

// The type descriptor, a plain value copied by assignment. The tag tells which member of the union
// is in force: 'p' the character length (0 unspecified or assumed), 'q' the local STRUCTURE or TYPE
// definition, 'r' the number of a structure record of the global store.
struct typedesc {
  int8_t code = DT_UNK; // dtcode
  uint8_t kind = 0;     // kind value written in the declaration, 0 when none
  char tag = 'p';
  union {
    int32_t charsize = 0;
    locsym *structsym;
    uint32_t glostruct;
  };
};

inline bool tagvalid(const typedesc *t) { return t->tag >= 'p' && t->tag <= 'r'; }

// The length; 0 for code 0, and for a local structure, whose member is no length.
inline int32_t PGetQCharsize(const typedesc *t) {
  if (!t || !tagvalid(t)) interr("PGetQCharsize");
  if (t->code == DT_UNK || t->tag == 'q') return 0;
  return t->tag == 'p' ? t->charsize : int32_t(t->glostruct);
}
inline locsym *PGetQStructsym(const typedesc *t) {
  if (!t || t->tag != 'q') interr("PGetQStructsym");
  return t->structsym;
}
inline uint32_t PGetQGlostruct(const typedesc *t) {
  if (!t || t->tag != 'r') interr("PGetQGlostruct");
  return t->glostruct;
}
inline void PSetQCharsize(typedesc *t, int32_t len) {
  if (!t) interr("PSetQCharsize");
  t->tag = 'p', t->charsize = len;
}
inline void PSetQStructsym(typedesc *t, locsym *sym) {
  if (!t) interr("PSetQStructsym");
  t->tag = 'q', t->structsym = sym;
}
inline void PSetQGlostruct(typedesc *t, uint32_t n) {
  if (!t) interr("PSetQGlostruct");
  t->tag = 'r', t->glostruct = n;
}
inline int IsQStructsym(const typedesc *t) {
  if (!t) interr("IsQStructsym1");
  if (!tagvalid(t)) interr("IsQStructsym2");
  return t->tag == 'q';
}
inline int IsQGlostruct(const typedesc *t) {
  if (!t || !tagvalid(t)) interr("IsQGlostruct");
  return t->tag == 'r';
}

// The 16-byte value of a constant: a 64-bit integer (integer, typeless, logical: true -1, false 0),
// a double (real), two doubles, real part first (complex), or the address of a text whose length
// is in the type descriptor (CHARACTER, Hollerith).
union cvalue {
  int64_t i;
  double r[2];
  const char *text;
};

// Type-statement codes of the type keywords that give a type.
enum typekw { TK_CHARACTER = 1, TK_LOGICAL = 2, TK_INTEGER = 3, TK_REAL = 4, TK_COMPLEX = 5,
              TK_DOUBLE = 6, TK_DBLECOMPLEX = 7, TK_BYTE = 8, TK_UNDEFINED = 11, TK_TYPE = 12 };

constexpr int SIZE_STAR = -1;    // settypekw size: "(*)" written for a type other than CHARACTER
constexpr int SIZE_DEFAULT = -4; // settypekw size: the keyword's default size

// gettypname flags
constexpr int TN_STRUCTNAME = 1; // the name of a local structure follows
constexpr int TN_LONG = 4;       // long names

int settypekw(typedesc *t, int kw, int size, int8_t kind); // 1 built, 0 refused (message raised)
const char *gettypname(const typedesc *t, int flags); // static text, valid until the next call
const char *typshortname(int code);                   // short name of a type code, null outside
int cvtconst(cvalue *v, const typedesc *from, const typedesc *to); // 1 converted, 0 not convertible
int intvalr(const typedesc *t, const cvalue *v, int64_t *out);     // 1 with the integer, or 0
int typkwcode(int code);  // the type-statement code of the code's family, 0 none
int typgeneric(int code); // the generic code of the code's family
int typcommon(int a, int b); // a when equal, else their common generic code, else 0
int typnumeric(int code); // the code when numeric, else 0

// ======================================================================================
// Local symbols (scopes.cpp): the record and its lookup, in the form the unit code needs so far
// ======================================================================================

enum scclass {
  SC_UNK = 0, SC_PAR = 1, SC_VAR = 2, SC_EXT = 3, SC_COM = 4, SC_FUNC = 5, SC_SUB = 6, SC_PROG = 7,
  SC_BLKD = 8, SC_NML = 9, SC_STRUCT = 10, SC_REC = 11, SC_MODULE = 12, SC_INTERFACE = 13,
  SC_STRUCT90 = 14, SC_MODULEPROC = 15, SC_PARARR = 16, SC_PAR90REC = 17, SC_REC90 = 18,
  SC_PROCESSORS = 19, SC_TEMPLATE = 20
};

constexpr uint64_t QB_SET = 0x40000000; // the symbol is set
constexpr uint32_t SA_HASCONTAINS = 0x10000; // the unit has a CONTAINS part

// The local symbol record; the fields not yet needed come with the symbol table.
struct locsym {
  locsym *chainnext; // next symbol of the same hash chain
  locsym *levelnext; // next symbol of the same scoping level
  char *name;        // at most 63 characters, upper case
  uint8_t sclass;    // scclass
  uint8_t qual;      // storage qualifier
  uint8_t flags;     // CP_ bits
  uint64_t usage;    // QB_ bits
  uint32_t firstline;// line of the statement that created it
  uint32_t lastline; // line of a unit's END statement
  uint32_t attrs;    // SA_ bits
  locsym *owner;     // the unit that owns it
};

// Flags of loc_lookup.
constexpr int LK_INSERT = 1;  // create when not found
constexpr int LK_NOLENCHK = 2;// no name-length check

locsym *loc_lookup(const char *name, int len, int flags, int space);
void increase_scoping_level();
void decrease_scoping_level();

// ======================================================================================
// Program-unit begin and end, storage sizes and implicit typing (unit.cpp)
// ======================================================================================

extern qlist *localpool;  // "local": one program unit
extern qlist *modulepool; // "module": the module table of one pass
extern qlist *recordpool; // "record": record-name strings
extern bool untyped_seen; // message 872 stood in for a missing type declaration
extern int ndumuse;       // running number of dummy-argument use records
extern int unit_depth;        // unit nesting depth: 1 outermost, 2 and more contained
extern locsym *host_unit;     // the unit that contains the current one
extern locsym *cur_unit;      // the current unit's symbol, null outside a unit
extern int cur_unit_kind;     // its class: 5 FUNCTION, 6 SUBROUTINE, 7 PROGRAM, 8 BLOCK DATA, 12 MODULE
extern int unitintsize;       // the unit's default INTEGER size (from the file's; directives change it)
extern int unitlogsize;       // the unit's default LOGICAL size

constexpr int MAXUNITDEPTH = 8; // unit nesting depths kept in the table of unit symbols

extern locsym *unitsyms[MAXUNITDEPTH]; // the unit symbol at each depth
extern locsym *top_unit;       // the depth-1 unit
extern bool local_checks_on;   // local analysis active for the unit

extern int decisions;          // decision count of the cyclomatic complexity, 1 at unit begin

constexpr int NTYPEKW = 9; // type-statement codes 0 to 8, the keywords with a default size

extern uint8_t default_types[NTYPEKW]; // DT_ code of each keyword at its default size, no kind

const uint32_t *defsizetbl(); // the unit's default byte size of each keyword (NTYPEKW entries)

void unitsizes();
void unitbegin();
void unitend();

// ======================================================================================
// Usage marking (usage.cpp)
// ======================================================================================

void pxrefinit(); // the unit's cross-reference usage state, before the unit is read

// ======================================================================================
// End-of-unit usage diagnostics (usagechk.cpp)
// ======================================================================================

void unitusagechk();

// ======================================================================================
// Module table and USE association (modtbl.cpp)
// ======================================================================================

void modtbl_reset();
void modtbl_store_module();
void modtbl_store_modproc();
void modtbl_unlink_local();

// ======================================================================================
// Deferred DATA and EQUIVALENCE checks (deferred.cpp)
// ======================================================================================

void chkequiv();
void chkdata();

// ======================================================================================
// Path analysis (flow.cpp)
// ======================================================================================

enum flowevent {
  FLOW_EV_START = 1, FLOW_EV_END = 2, FLOW_EV_IF = 5, FLOW_EV_ELSE = 6, FLOW_EV_ENDIF = 7,
  FLOW_EV_ENTRY = 9, FLOW_EV_ENDDO = 12, FLOW_EV_STOP = 17, FLOW_EV_RETURN = 18
};

void flow_event(int code, const char *text);
int flow_unreachable();
void flow_label(labelrec *label); // a labelled statement, for the flow graph
void flow_pools_flush();

// ======================================================================================
// Scoping levels and the local symbol table (scopes.cpp)
// ======================================================================================

extern int unktblmax; // high-water mark kept by the local symbol table (row UNKTBL of the statistics)

void rectbl_init();
const char *symname(const locsym *sym);  // the symbol's name, upper case
int symclass(const locsym *sym);         // its storage class
uint32_t symattrs(const locsym *sym);    // its attribute bits
const locsym *symhost(const locsym *sym);// the host unit of a contained procedure, or null
void checkmem(const char *label);        // pool-consistency walk (-Z qmsane)

constexpr int MAXSCOPE = 5; // scoping levels 1..5; 0 between source program units

struct scoping_level {
  locsym *unit; // the unit symbol of the level
  bool merged;  // the unit has been merged into the global store
};

extern int scopelevel;                      // the current level, 0 when no unit is open
extern scoping_level scopes[MAXSCOPE + 1];  // the level records, 1..5

void setlevelunit(locsym *unit); // the current level's unit
bool levelmerged();
void setlevelmerged();
