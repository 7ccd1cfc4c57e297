// Symbol tables and local analysis: data types, scoping levels and local symbols, usage marking,
// unit begin and end, end-of-unit diagnostics, deferred checks, the module table, path analysis.
#pragma once

#include "../base/base.h"

#include <vector>

struct locsym;
struct labelrec;
struct tbind;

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
  uint8_t poly = 0;     // TP_ bits of a CLASS declaration; in the padding, so the stored layout stays
  union {
    int32_t charsize = 0;
    locsym *structsym;
    uint32_t glostruct;
  };
};

// Polymorphism of a derived type: CLASS(t) is type t with TP_CLASS; CLASS(*) is a derived type of
// no definition (tag 'p') with TP_UNLIMITED, which takes any type.
constexpr uint8_t TP_CLASS = 1;
constexpr uint8_t TP_UNLIMITED = 2;

inline bool tagvalid(const typedesc *t) { return t->tag >= 'p' && t->tag <= 'r'; }

constexpr int32_t CHARVALUEMAX = 1 << 20; // longest CHARACTER value worked out; a longer one is unknown, so no length costs its size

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

// Equivalence of two STRUCTURE or derived-type definitions, local or global.
int samestruct_LL(const locsym *a, const locsym *b);
bool sametypedef(const locsym *a, const locsym *b); // one definition, however it was imported
int samestruct_GL(uint32_t n, locsym *sym);
int samestruct_GG(uint32_t n1, uint32_t n2); // 0 different, 1 same layout, 2 also same name

// Type extension (extension.cpp): an extended type's first component is its parent component,
// named by the parent type and marked SA_PARENTCOMP.
locsym *parenttype(const locsym *def);                // the parent type's definition, none
bool extendstype(const locsym *type, const locsym *base); // type is base or an extension of it
locsym *inheritedmember(const locsym *def, const char *name, int len); // own or an ancestor's component
// A binding, own or inherited, overridden by name; *owner (when asked) is the type that declares it.
const tbind *findbinding(const locsym *def, const char *name, int len, const locsym **owner = nullptr);
tbind *copybindings(const tbind *b, qlist *pool); // a type's bindings for the module table

// ======================================================================================
// Scoping levels and the local symbol table (scopes.cpp, dumuse.cpp, rectbl.cpp, checkmem.cpp)
// ======================================================================================

// Storage classes. COMMON blocks, NAMELIST groups, STRUCTUREs and derived types each have a name
// space of their own, numbered by the class; every other class lives in name space 0.
enum scclass {
  SC_UNK = 0, SC_PAR = 1, SC_VAR = 2, SC_EXT = 3, SC_COM = 4, SC_FUNC = 5, SC_SUB = 6, SC_PROG = 7,
  SC_BLKD = 8, SC_NML = 9, SC_STRUCT = 10, SC_REC = 11, SC_MODULE = 12, SC_INTERFACE = 13,
  SC_STRUCT90 = 14, SC_MODULEPROC = 15, SC_PARARR = 16, SC_PAR90REC = 17, SC_REC90 = 18,
  SC_PROCESSORS = 19, SC_TEMPLATE = 20
};

// Name spaces of a lookup that never enter a table: a component, a private callee record.
constexpr int NS_COMPONENT = -1;
constexpr int NS_PRIVATE = -2;

// Storage qualifiers.
enum sqqual {
  SQ_UNK = 0, SQ_EXTERNAL = 1, SQ_INTRINSIC = 2, SQ_STATFUN = 4, SQ_LIBRTN = 5, SQ_DUMRTN = 6,
  SQ_CONTAINED = 7, SQ_SFDUMARG = 10, SQ_FUNCVAR = 11, SQ_STRUCTFLD = 12, SQ_NEWCOMMON = 20
};

// Symbol flags.
constexpr uint8_t CP_ENTRY = 0x1;     // an ENTRY point
constexpr uint8_t CP_LIBBIT = 0x2;
constexpr uint8_t CP_POINTER = 0x4;   // Cray pointer
constexpr uint8_t CP_PTRBASED = 0x8;  // Cray pointee
constexpr uint8_t CP_TYPIMP = 0x10;   // typed by an implicit rule
constexpr uint8_t CP_EQVGRP = 0x20;   // member of an EQUIVALENCE ring
constexpr uint8_t CP_COMBLK = 0x40;   // member of a COMMON block
// One bit, two meanings by class: no variable is an interface body.
constexpr uint8_t CP_PROTECTED = 0x80; // a variable: PROTECTED, only its module sets it
constexpr uint8_t CP_SEPARATE = 0x80;  // a procedure: an interface body with the MODULE prefix

// Attribute bits.
constexpr uint32_t SA_PTRRESULT = 0x1;     // a function whose result is a procedure pointer
constexpr uint32_t SA_POINTER = 0x2;
constexpr uint32_t SA_TARGET = 0x4;
constexpr uint32_t SA_ALLOCATABLE = 0x8;
constexpr uint32_t SA_OPTIONAL = 0x10;
constexpr uint32_t SA_INTENT_IN = 0x20;     // INTENT(INOUT) sets both intent bits
constexpr uint32_t SA_INTENT_OUT = 0x40;
constexpr uint32_t SA_EXTERNAL = 0x80;
constexpr uint32_t SA_INTRINSIC = 0x100;
constexpr uint32_t SA_PARAMETER = 0x200;
constexpr uint32_t SA_SAVE = 0x400;
constexpr uint32_t SA_PRIVATE = 0x800;
constexpr uint32_t SA_PUBLIC = 0x1000;
constexpr uint32_t SA_SEQUENCE = 0x2000;    // a derived type with the SEQUENCE statement
constexpr uint32_t SA_USEASSOC = 0x8000;    // imported by USE
constexpr uint32_t SA_HASCONTAINS = 0x10000;// the unit has a CONTAINS part
constexpr uint32_t SA_USEONLY = 0x20000;    // a module used with ONLY, and what ONLY imported
constexpr uint32_t SA_SCOPE3 = 0x80000;     // module procedure
constexpr uint32_t SA_AUTOMATIC = 0x200000;
constexpr uint32_t SA_STATIC = 0x400000;
constexpr uint32_t SA_VOLATILE = 0x800000;
constexpr uint32_t SA_SCOPE1 = 0x1000000;   // generic interface name
constexpr uint32_t SA_SCOPE2 = 0x2000000;   // procedure declared by an interface body
constexpr uint32_t SA_INTFBODY = 0x4000000; // created while an INTERFACE block was open
constexpr uint32_t SA_USERENAME = 0x8000000;// imported by USE under a local name ("=>")
constexpr uint32_t SA_PURE = 0x10000000;
constexpr uint32_t SA_ELEMENTAL = 0x20000000;
constexpr uint32_t SA_PARENTCOMP = 0x40000000; // the parent component of an extended type
constexpr uint32_t SA_PROCPTR = 0x4000;     // a procedure pointer: PROCEDURE(...) with POINTER
constexpr uint32_t SA_TYPEPARAM = 0x80000000; // a component that is a type parameter; a type that has them
constexpr uint32_t SA_KINDPARAM = 0x100000; // with SA_TYPEPARAM: a KIND parameter, else a LEN one

// Work flags.
constexpr uint8_t WF_DATAINIT = 1;  // a whole structure or a component given values by DATA
constexpr uint8_t WF_RESULTVAR = 2; // the RESULT variable of a function
constexpr uint8_t WF_FWDTYPE = 4;   // placeholder of a derived type used before its definition
constexpr uint8_t WF_VALUE = 64;    // a dummy passed by value (VALUE attribute)
constexpr uint8_t WF_LATERPROC = 128; // a function reference typed once its module's procedures are known

constexpr int MAXNAME = 63; // characters of a symbol name; longer names are cut

struct dumuse;
struct locxref;
struct callrec;
struct userec;
struct genintf;
struct oprec;

// A member of a NAMELIST group, STRUCTURE or derived type; a contained procedure of a unit.
struct symnode {
  locsym *sym;
  symnode *next;
};

// A member of a COMMON block.
struct comnode {
  locsym *sym;
  uint32_t bits;
  comnode *next;
};

// A dummy argument of a procedure with the records of its passes in calls.
struct argnode {
  locsym *sym;
  uint32_t firstuse; // number of the first dumuse record, 0 none
  dumuse *uses;      // its dumuse records in creation order
  argnode *next;
};

// One rank of an array, in declaration order.
constexpr uint8_t DIM_NONCONST = 0x5F; // bound flags: a bound is assumed, deferred or an expression

struct dimnode {
  int64_t lower; // bounds are 64-bit, as written
  int64_t upper;
  uint8_t flags;  // bound flags
  uint8_t flags2;
  dimnode *next;
};

// The number of elements from lower to upper, 0 when upper is below lower; bounds at the ends of
// the 64-bit range give more than it holds, which saturates.
inline int64_t boundsextent(int64_t lower, int64_t upper)
{
  int64_t span;
  if (upper < lower) return 0;
  if (__builtin_sub_overflow(upper, lower, &span) || span == INT64_MAX) return INT64_MAX;
  return span + 1;
}

union symext;
struct sfdef;

// A binding of a derived type: a type-bound procedure, a generic binding or a final procedure.
constexpr uint8_t TB_NOPASS = 1;   // no passed-object dummy
constexpr uint8_t TB_DEFERRED = 2; // no procedure: an extension binds one
constexpr uint8_t TB_GENERIC = 4;  // a generic binding of the bindings in specs
constexpr uint8_t TB_FINAL = 8;    // a final procedure
// A procedure-pointer component keeps its PASS, NOPASS and interface as a binding of its own.
constexpr uint8_t TB_FUNCTION = 16;   // its interface is a function
constexpr uint8_t TB_SUBROUTINE = 32; // its interface is a subroutine

struct tbname {
  const char *name;
  tbname *next;
};

struct tbind {
  const char *name;    // upper case; a generic's name or its OPERATOR(...), ASSIGNMENT(=) text
  const char *proc;    // the procedure bound, null for a generic binding
  const char *passarg; // the dummy PASS(name) names, null for the first
  const char *iface;   // the interface PROCEDURE(name) names, null for none
  uint8_t flags;       // TB_ bits
  tbname *specs;       // a generic binding's specific bindings
  tbind *next;
};

// The local symbol record, taken zero-filled from the pool "local" (module-table copies from
// "module", with the same layout).
struct locsym {
  locsym *chainnext;  // next symbol of the same hash chain (sorted)
  locsym *levelnext;  // next symbol of the same scoping level, in creation order
  char *name;         // at most 63 characters, upper case
  uint8_t sclass;     // scclass
  uint8_t qual;       // sqqual
  uint8_t flags;      // CP_ bits
  uint8_t kindhint;   // type-statement code of a named constant's value family
  typedesc type;
  locsym *link;       // COMMON block, next EQUIVALENCE member, Cray pointer, parent STRUCTURE or
                      // type of a component, host unit of a contained procedure
  locsym *partner;    // EQUIVALENCE partner; a module procedure's twin at the host level
  int64_t offset;     // bytes inside the COMMON block, EQUIVALENCE group or structure; -2 unknown
  int64_t size;       // bytes; 0 not yet computed, -2 cannot be determined
  union {             // the layout follows the class
    comnode *common;  // COMMON block members
    symnode *list;    // NAMELIST group, STRUCTURE and derived-type members
    argnode *args;    // dummy arguments of a procedure
    void *value;      // a named constant's value (16 bytes)
    sfdef *stmtfn;    // a statement function's definition
  } members;
  uint64_t usage;     // QB_ bits
  uint32_t firstline; // line of the statement that created it
  uint32_t lastline;  // line of a unit's END statement
  locxref *usehead;   // per-use records
  locxref *usetail;
  uint32_t globalnum; // its record in the global store, set by the merge
  uint32_t attrs;     // SA_ bits
  dimnode *dims;
  symext *ext;        // created on demand by getsymext
  locsym *owner;      // the unit that owns it (itself when no unit was open)
  locsym *copy;       // the module-table copy of a local symbol, the local copy of a module record
  locsym *origin;     // the module it was imported from by USE
  uint32_t hpfbits;   // HPF mapping attributes
  locsym *aligntgt;   // the symbol an HPF ALIGN aligns this one with
  uint8_t workflags;  // WF_ bits; 8, 16, 32 are visit marks of the module-table copies
  uint8_t namelen;    // characters of the name, set when a level's chain takes the symbol
  uint64_t bindlabel; // a BIND(C) procedure's binding label as a hash (bindlabelhash), 0 none
  const char *usename; // the name in its module of an entity renamed by USE (module pool), else null
  locsym *assocvar;   // the variable an associate name stands for: its uses are that variable's
  tbind *binds;       // a derived type's own bindings in definition order (typebound.cpp)
};

// A generic interface the procedure is a specific of.
struct gennode {
  genintf *gen;
  gennode *next;
};

// The extension of a data object (SC_VAR, SC_REC, SC_REC90, SC_PAR, SC_PARARR, SC_PAR90REC).
struct constvals;
struct symextdata {
  callrec *callhead; // per-call records, when the object is called as a procedure
  callrec *calltail;
  void *ref;
  constvals *values; // a named-constant array's or structure's integer values (constvals.cpp)
};

// The extension of a program unit or procedure (or a symbol with a scope bit).
struct symextunit {
  callrec *callhead; // per-call records
  callrec *calltail;
  symnode *conthead; // contained procedures
  symnode *conttail;
  locsym *resultvar; // the function result variable
  gennode *genhead;  // generic interfaces it is a specific of
  gennode *gentail;
  argnode *savedargs;// the dummy arguments saved when the name became the result variable
  userec *usehead;   // a module's USE statements in the unit, in order
  userec *usetail;
  locsym *iface;     // the interface a PROCEDURE declaration named for it
  bool abstractbody; // an interface body of an ABSTRACT INTERFACE block: no procedure defines it
};

// Both forms begin with the per-call list.
union symext {
  symextdata data;
  symextunit unit;
};

// A procedure pointer, and the interface of an entity a PROCEDURE declaration gave one (an
// abstract interface, an interface body or a procedure), none otherwise.
inline bool isprocptr(const locsym *s) { return (s->attrs & SA_PROCPTR) != 0; }
// A function whose result is a procedure pointer keeps the result's interface there instead: a
// reference of the function is no call through that interface.
inline locsym *procintf(const locsym *s)
{
  bool proc = s->sclass == SC_FUNC || s->sclass == SC_SUB || s->sclass == SC_EXT;
  return proc && s->ext && !(s->attrs & SA_PTRRESULT) ? s->ext->unit.iface : nullptr;
}
inline locsym *resultintf(const locsym *s)
{
  return (s->attrs & SA_PTRRESULT) && s->ext ? s->ext->unit.iface : nullptr;
}

// The record of one pass of a dummy argument of the unit in a call.
struct dumuse {
  locsym *callee;    // the procedure called
  uint32_t argpos;   // argument position
  uint32_t nextnum;  // number of the next record of the same dummy, 0 last
  uint64_t usage;    // usage bits of the dummy before the call
  uint32_t number;   // running number over the run
  dumuse *nextsame;  // next record of the same dummy
  dumuse *nextunit;  // next record of the unit
};

constexpr int MAXSCOPE = 5;     // scoping levels 1..5; 0 between source program units
constexpr int NBUCKETS = 1024;  // hash chains of a level, indexed by loc_levelhash
constexpr int NIMPLICIT = 27;   // implicit rules: A..Z, then every other initial character
constexpr int MAXEQUALNAMES = 5000; // equal names one chain may hold before the lookup gives up

// The fields of a level that start cleared each time it opens.
struct levelfields {
  uint8_t merged;     // the level's unit has been merged into the global store
  uint8_t unknownuse; // a USE of the level names a module the run does not know
  locsym *unit;       // the unit symbol of the level
  locsym *symhead;    // the level's symbols in creation order
  locsym *symtail;
  typedesc implicit[NIMPLICIT]; // code 0: no implicit type
  oprec *assign;      // ASSIGNMENT(=) at this level
  oprec *ophead;      // defined operators
  oprec *optail;
  genintf *genhead;   // generic interfaces
  genintf *gentail;
  uint32_t nentries;  // ENTRY names of the level's unit, saved when a contained level opens
  locsym **entries;
};

// The buckets stay out of the cleared fields: clearing all 1,024 of them each time a level opened
// cost more than the lookups of a short unit, so only the buckets marked in `used` are emptied.
struct scoping_level : levelfields {
  uint64_t used[NBUCKETS / 64]; // a bit per bucket that a symbol was put at the head of
  locsym *buckets[NBUCKETS];
};

extern int scopelevel;         // the current level, 0 when no unit is open
extern scoping_level *scopes;  // the level records 1..5, switched as a whole through this pointer
extern typedesc implicit_rules[NIMPLICIT]; // the current rules, edited by IMPLICIT
extern bool lookupoverflow;    // a chain held more than MAXEQUALNAMES equal names (for the run)
extern int unktblmax;          // most symbols one level held (row UNKTBL of the statistics)
extern dumuse *dumusehead;     // the unit's dumuse records in creation order
extern dumuse *dumusetail;
extern symnode *calleehead;    // the unit's private callee records
extern symnode *calleetail;

// Flags of loc_lookup.
constexpr int LK_INSERT = 1;   // create when not found
constexpr int LK_NOLENCHK = 2; // no name-length check
constexpr int LK_NOOUTER = 4;  // outer-level symbols are hidden in the declaration sections
constexpr int LK_NOUNIT = 8;   // a symbol outside any unit is visible
constexpr int LK_HOST = 32;    // host association: symbols of outer levels are visible

locsym *loc_lookup(const char *name, int len, int flags, int space);
locsym *loc_find(const char *name, int len, int flags, int space);
int loc_levelhash(const char *name, int len); // the chain of a name on a level (not hashname)
locsym *loc_chain_search(const char *name, int len, int flags, int space, int hash, int level,
                         locsym **pos, locsym **pred);
locsym *loc_new_symbol(const char *name, int len, int flags, int space, int hash, locsym *pos,
                       locsym *pred);
// A symbol on the current level's chains but not on its list: found by name until unchained, and
// no local of the unit (the names of a definition's type parameters while it is read).
locsym *loc_chained_symbol(const char *name, int len);
void loc_unchain(locsym *sym, int level); // off that level's chain, when it is still there
int loc_visible(const locsym *sym, int level, int flags); // 0 hidden, 1 visible, 2 outside a unit
bool loc_hostnamed(const char *name); // a symbol of that name outside the current unit (IMPORT)
// IMPORT in an interface body: the host entities it names (all of them after IMPORT alone) are
// visible in the body with their definitions.
void loc_import(const char *name, int len); // len 0: every host entity
void loc_importreset();
int namespaceof(int sclass);
int loc_namecmp(const char *name, int len, const char *stored); // <0, 0, >0; a prefix sorts first

// Asked on every use mark, so it is inline.
inline locsym *loc_current_unit() { return scopelevel >= 1 && scopelevel <= MAXSCOPE ? scopes[scopelevel].unit : nullptr; }
locsym *loc_host_unit();
locsym *loc_level1_unit();
void increase_scoping_level();
void drop_construct_level(); // a construct's level ends: its names are hidden, its symbols kept for the unit
void decrease_scoping_level();
void clearlevels(); // empties all five level records (between source program units)
void setlevelunit(locsym *unit); // the current level's unit
bool levelmerged();
void setlevelmerged();

symext *getsymext(locsym *sym);
void setsymattr(locsym *sym, uint32_t bits);

const char *symname(const locsym *sym);  // the symbol's name, upper case
const char *storename(const locsym *sym);// its name in the global store: its module's for a USE rename
int symclass(const locsym *sym);         // its storage class
uint32_t symattrs(const locsym *sym);    // its attribute bits
const locsym *symhost(const locsym *sym);// the host unit of a contained procedure, or null

void loc_dumarg_use(locsym *callee, locsym *dummy, uint32_t pos);
// The unit's private record of a callee; with home, of that module's procedure of the name.
locsym *loc_callee_copy(const locsym *callee, locsym *home = nullptr);

// The integer values of a named-constant array or structure, kept so that an element or a
// component named in a kind, a length or a bound has its value: slot e * ncomps + c is component
// c (in structure-constructor order) of element e (in array element order); an intrinsic-type
// array has one slot an element.
struct constvals {
  int32_t nelems;
  int32_t ncomps;
  int64_t *vals;
  uint8_t *known; // 1 where the slot's value is known
};
constexpr int CONSTVALSMAX = 4096; // slots kept for one constant; a larger table is a data table, not a kind list, so it keeps none

const constvals *constvalsof(const locsym *sym); // null when none is kept
void setconstvals(locsym *sym, const int64_t *vals, const uint8_t *known, int32_t nelems, int32_t ncomps);
constvals *copyconstvals(const constvals *v, qlist *pool);
bool constslot(const locsym *sym, int64_t slot, int64_t *v); // the slot's value when known

// The kinds KIND type parameters give (kindnotes.cpp).
constexpr int KINDPARAMMAX = 8; // KIND parameters of a type whose values a declaration keeps; later ones give no kind
struct kindnote {
  int8_t param = -1;   // a component: the KIND parameter its kind is, by its place among its type's
  uint8_t keyword = 0; // the component's type-statement code
  int16_t dflt = 0;    // that parameter's default, 0 none
  bool hasvals = false;
  int16_t vals[KINDPARAMMAX] = {}; // an object: the values its declaration gives, 0 none, -1 not constant
};
void kindcomp(const locsym *comp, int keyword, int param, int dflt); // REAL(k) :: a in a definition
void kindobject(const locsym *obj, const int16_t *vals);           // TYPE(t(8)) :: o
void kindnotecopy(const locsym *to, const locsym *from, bool module); // a module record or an import
void kindnotesforget(bool module);  // the local pool, and with it the module pool, is emptied
void paramkind(typedesc *t, const locsym *const *path, int npath); // the kind of the path's last component

constexpr int RECTBLSIZE = 1 << 20; // bytes of one block of record-name text; further blocks follow

void rectbl_init();
const char *rectbl_intern(const char *text, int len); // the stored copy, NUL-terminated
void checkmem(const char *label);        // pool-consistency walk (-Z qmsane)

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

constexpr int NTYPEKW = 9; // type-statement codes 0 to 8, the keywords with a default size

extern uint8_t default_types[NTYPEKW]; // DT_ code of each keyword at its default size, no kind

const uint32_t *defsizetbl(); // the unit's default byte size of each keyword (NTYPEKW entries)

extern int firstdumuse;        // number of the unit's first dumuse record
extern bool report_untyped;    // names without a type are reported (off around declarations)

typedesc defaultrule(int index); // the implicit rule of a letter (A = 0 .. Z = 25; 26 no type)
void funcresvar(locsym *unit);   // a FUNCTION's name becomes its result variable
argnode *hiddenargs(const locsym *unit); // the dummy list saved when its name became the result variable
void implicittype(locsym *sym, int pos);
bool modprocwaits(const locsym *sym); // a module's function name its later procedure will type
int reportuntyped(const locsym *sym);
int implicitrule(int index);     // 1 usable as it stands, 0 replaced

void unitbegin();
void unitend();
void unitforget(); // no unit is current: their symbols are about to go with the local pool

// Storage sizes (sizes.cpp): bytes, 0 not yet computed.
constexpr int64_t SIZE_UNKNOWN = -2; // cannot be determined

void unitsizes();
int64_t elemcount(const locsym *sym); // 0 with a bound that is not constant
int64_t elemsize(const typedesc *t);
void varsize(locsym *sym);
void recsize(locsym *sym);
void structsize(locsym *def);
void comsize(locsym *blk);

// ======================================================================================
// Usage marking (usage.cpp)
// ======================================================================================

// The usage bits of a symbol and of each of its uses. The bits with a letter, in the order of the
// usage table of the listings: name, bit, letter, text.
#define QB_LETTERED(X)                                   \
  X(DECL,     0x80000,       'D', "Declared")            \
  X(REF,      0x20000000,    'R', "Ref")                 \
  X(SET,      0x40000000,    'S', "Set")                 \
  X(INDET,    0x10000000,    'X', "Indeterminate")       \
  X(EQV,      0x8000000,     'E', "Equivalenced")        \
  X(DUM,      0x4000000,     'P', "Dummy arg")           \
  X(SFD,      0x2000000,     'F', "SF Dummy arg")        \
  X(SETLAB,   0x800000,      'L', "Set to Label")        \
  X(REFLAB,   0x400000,      'G', "Ref as Label")        \
  X(INIT,     0x200000,      'I', "Initialized")         \
  X(INDINIT,  0x100000,      'i', "Indirect Init")       \
  X(ACT,      0x40000,       'A', "Actual arg")          \
  X(BOUND,    0x4000,        'B', "Array bound  ")       \
  X(NULL,     0x4,           'N', "Nullified")           \
  X(ALLOC,    0x2,           'M', "Allocated")           \
  X(DEALLOC,  0x1,           'Z', "Deallocated")         \
  X(LOOPCTR,  0x80000000,    'c', "Loop Counter")        \
  X(ASSOC,    0x200000000,   'C', "Associated")          \
  X(IMPDECL,  0x400000000,   'd', "Implicit Decl")       \
  X(RBS,      0x20000,       '?', "REFBEFSET")

#define QB_CONST(name, bit, letter, text) constexpr uint64_t QB_##name = bit;
QB_LETTERED(QB_CONST)
#undef QB_CONST

constexpr uint64_t QB_ALI = 0x1000000;       // moved into a COMMON block by EQUIVALENCE (given through
                                             // markuse, which marks the block as well)
constexpr uint64_t QB_CALLED = 0x8000;       // called
constexpr uint64_t QB_BADUSE = 0x40;         // reported as wrongly used: the merge leaves its arguments
constexpr uint64_t QB_COMSTAT = 0x8;
constexpr uint64_t QB_INQUIRED = 0x20;      // the argument of an inquiry: its status, shape or type read
constexpr uint64_t QB_ALLOCATED = 0x100000000; // currently allocated
constexpr uint64_t DUM_UNTYPED = 0x2000;     // a dummy without a type: its actuals' types are not compared

constexpr int NUSAGEROWS = 20; // rows of the usage table

struct usagerow {
  uint64_t bit;
  char letter;
  const char *text;
};

extern const usagerow usagetbl[NUSAGEROWS];

// A mark queued while deferred marking is on (the body of a statement function), to be applied to
// the actual arguments of each reference.
enum defermarkkind { DM_USAGE = 0, DM_DUMARG = 1 };

struct defermark {
  uint8_t sfdummy;   // 1 once the statement-function handler put the dummy's index in place of sym
  uint8_t kind;      // defermarkkind
  union {
    locsym *sym;
    uint32_t index;  // of a statement-function dummy
  };
  union {
    uint64_t bits;   // DM_USAGE: usage bits
    locsym *callee;  // DM_DUMARG: the procedure called
  };
  uint32_t argpos;   // DM_DUMARG: argument position
  defermark *next;
};

extern bool defer_marks;       // deferred marking mode
extern defermark *deferhead;   // the queue in creation order
extern defermark *defertail;

defermark *defermark_add(int kind, locsym *sym); // a new record at the end of the queue

// The first use of each symbol of another unit (host or module), one list per initial letter.
struct pxrefnode {
  locsym *sym;
  locxref *use;
  pxrefnode *next;
  pxrefnode *hashnext; // next node of the same hash chain of the lookup index
};

constexpr int NPXREFLISTS = 26;
extern pxrefnode *pxrefhead[NPXREFLISTS];

void markuseone(locsym *sym, uint64_t bits, int pos, int isbase);
void markusefull(locsym *sym, uint64_t bits, int pos); // markuse past its common case
// pos: the token position of the use. Most uses are of an object that is no component, shares no
// storage, is neither a Cray pointee nor a record (a pointer record marks a reference too) and is not
// deferred: one mark, which reads no designator; inline, as every reference makes one.
inline void markuse(locsym *sym, uint64_t bits, int pos)
{
  constexpr uint8_t SHAREDORPOINTEE = CP_PTRBASED | CP_COMBLK | CP_EQVGRP;
  if (sym && !defer_marks && sym->qual != SQ_STRUCTFLD && !(sym->flags & SHAREDORPOINTEE) && sym->sclass != SC_REC90)
    markuseone(sym, bits, pos, 1);
  else
    markusefull(sym, bits, pos);
}

// A designator's object or component: chain[0] the outermost object, chain[n - 1] the one used;
// from..to the designator text in the statement (from 0: unknown).
void markuse_desig(locsym *const *chain, int n, uint64_t bits, int pos, int from, int to);
// A designator as expression analysis leaves it: through its component path when it has one,
// else its symbol alone (none: no mark).
inline void markuse_path(locsym *sym, locsym *const *path, int npath, int from, int to, uint64_t bits, int pos)
{
  if (npath > 1) markuse_desig(path, npath, bits, pos, from, to);
  else markuse(sym, bits, pos);
}
void markusesym(locsym *sym, uint64_t bits, int pos);
locsym *basesym(locsym *sym);
int ishostvar(const locsym *sym);
void pxrefinit(); // the unit's cross-reference usage state, before the unit is read
void pxrefadd(locsym *sym, locxref *use);
void usagereset(); // per-unit marking state (unit begin)

// One use of a symbol at one source position, in the symbol's list in source order.
// The narrow fields close the record, so that it takes 64 bytes where each use makes one.
struct locxref {
  locsym *sym;          // the symbol used
  const char *comppath; // designator text of a component reference, null none
  const char *incpath;  // the INCLUDE file being read, null outside one
  uint64_t usage;       // QB_ bits of this use
  locxref *next;        // next use of the symbol
  locxref *blknext;     // next reference of the same flow block
  uint32_t incmtime;    // its modification time
  uint32_t line;
  uint16_t col;
  uint8_t assoc;        // reached through storage association
};
static_assert(sizeof(locxref) <= 64);

// ======================================================================================
// End-of-unit usage diagnostics (usagechk.cpp)
// ======================================================================================

void unitusagechk(); // at a unit's end, or at the CONTAINS of a host
void hostusagechk(); // at the END of a host that is a SUBROUTINE, FUNCTION or PROGRAM
void implicitrpt();
void unitflowchk();
void labelrpt();

// ======================================================================================
// Module table and USE association (modtbl.cpp)
// ======================================================================================

struct opsig; // an operand signature (expr.h)

// A defined operator or defined assignment: a level's own record (hung in the scoping level) or
// its copy in the module table.
struct oprec {
  uint8_t done;       // a local record already stored in a module
  uint8_t code;       // operator code 2 to 29; 29 a user-defined .name. operator
  int32_t nopnds;     // operand count: 0 not yet known, 1 unary, 2 two operands
  locsym *gensym;     // the generic symbol
  opsig *sighead;     // its signatures in declaration order
  opsig *sigtail;
  oprec *next;
};

// A specific procedure of a generic interface.
struct specnode {
  locsym *sym;
  uint32_t globalnum; // the specific's global number when known, 0 otherwise
  uint32_t line;      // the MODULE PROCEDURE line that named it before its heading, 0 otherwise
  specnode *next;
};

// Kinds of a generic interface; any other value is a named generic (0 a plain block).
constexpr uint32_t GI_PLAIN = 0, GI_NAMED = 1, GI_OPERATOR = 2, GI_ASSIGNMENT = 3;

// A generic interface: a level's own node (in the scoping level) or its module-table copy.
struct genintf {
  uint32_t kind;      // GI_ kind
  uint8_t code;       // operator code of an OPERATOR interface, 0 otherwise
  uint32_t reqclass;  // class required of the specifics: SC_FUNC, SC_SUB, 0 not known
  locsym *gensym;     // the generic symbol, none for a plain block
  specnode *spechead; // the specifics in declaration order
  specnode *spectail;
  oprec *op;          // the operator or assignment record of an OPERATOR or ASSIGNMENT interface
  bool abstract;      // an ABSTRACT INTERFACE block
  uint32_t usedtwin;  // record of the USE-associated procedure the generic is named like, 0 none
  genintf *next;
};

// One stored module of the module table.
struct modentry {
  locsym *modsym;     // the module symbol's copy, its own owner
  oprec *assign;      // the module's defined assignment
  oprec *ophead;      // its defined operators
  oprec *optail;
  genintf *genhead;   // its generic interfaces
  genintf *gentail;
  modentry *next;
  locsym *hidemark;   // owner of its private entities kept for its submodules, which no USE finds
};

// Visit marks of the copies into and out of the table, in the work flags; they only break cycles.
constexpr uint8_t WF_IMPORTING = 8;  // being imported
constexpr uint8_t WF_STORING = 16;   // being copied into the table
constexpr uint8_t WF_STRUCTCOPY = 32;// structure being copied into the table

// Flags of l2L100 beside LK_INSERT and LK_NOLENCHK.
constexpr int L2_ANYTYPE = 16; // a derived-type name answers a name-space-0 request

extern modentry *modhead;  // the stored modules in creation order
extern modentry *modtail;

void modtbl_reset();
void modtbl_store_module();
// Submodules: a module with separate module procedures keeps its private entities and the
// dummies of those procedures' interface bodies; its submodules import both.
void modtbl_import_hidden(modentry *entry);
struct sepsig {
  locsym *result;            // the RESULT variable's record, none without RESULT
  std::vector<locsym *> dummies;
};
const sepsig *modtbl_sepsig(const locsym *rec); // of an interface body's stored record, none when not kept
locsym *modtbl_find_record(modentry *entry, const char *name, int space); // none when absent
void modtbl_store_modproc(locsym *unit);
void modtbl_update_modproc(locsym *unit); // the module-table twin of a module procedure at its end
void modtbl_laterintf(const locsym *sym, const char *ifname); // PROCEDURE(ifname) of the module's own procedure
const locsym *modtbl_modproc(const char *name); // in a module procedure: the record of a procedure the module stored, none when not
void modtbl_add_modproc_sig(genintf *gen, opsig *sig);
void modtbl_unlink_local();
locsym *modtbl_copy_locsym_to(locsym *sym, modentry *entry);
locsym *modtbl_copy_struct_to(locsym *def, modentry *entry);
uint64_t modtbl_usage_mask(const locsym *sym);
locsym *l2L100(const char *name, int len, int flags, int space, modentry *entry);
modentry *modtbl_find_module(const char *name);
int modtbl_is_modproc(const locsym *mod, const locsym *sym);
int use_module_all(modentry *entry); // 0, or -2 when the entry is no module
locsym *use_import_sym(locsym *m);
// A generic m an ONLY list names, whose name is already the local generic l (another module's):
// the two are one generic, l, which takes m's specifics.
void use_join_generic(locsym *m, locsym *l);
locsym *use_copy_sym(locsym *m, locsym *l, qlist *pool);
locsym *use_copy_over(locsym *s, locsym *d, qlist *pool);
void use_import_ops(modentry *entry);
// Those of one OPERATOR or ASSIGNMENT generic, imported as the local generic local (its own name
// unless renamed).
void use_import_opsof(modentry *entry, const locsym *generic, locsym *local);
// The module's generic interfaces with their specifics; after an ONLY list, those it imported.
void use_import_generics(modentry *entry, bool onlylist);
void modtbl_store_ops(modentry *entry);
oprec *modtbl_new_op(modentry *entry, oprec *o, int kind);
opsig *modtbl_add_sig(modentry *entry, oprec *o, int kind, int count, const opsig *s);
oprec *modtbl_find_op(modentry *entry, int kind, int code, const locsym *name);
int modtbl_copy_type(modentry *entry, const typedesc *s, typedesc *d);
void modtbl_store_generics(modentry *entry);
oprec *modtbl_generic_op(modentry *entry, const genintf *gen);

// ======================================================================================
// Deferred DATA and EQUIVALENCE checks (deferred.cpp)
// ======================================================================================

void chkequiv();
void chkdata();
void eqvcomcom(locsym *a, int64_t oa, locsym *b, int64_t ob);
void eqvintocom(locsym *c, int64_t oc, locsym *r, int64_t orr);
void eqvrings(locsym *a, int64_t oa, locsym *b, int64_t ob);

// ======================================================================================
// Path analysis (flow.cpp)
// ======================================================================================

enum flowevent {
  FLOW_EV_START = 1, FLOW_EV_END = 2, FLOW_EV_IF = 5, FLOW_EV_ELSE = 6, FLOW_EV_ENDIF = 7,
  FLOW_EV_ENTRY = 9, FLOW_EV_ENDDO = 12, FLOW_EV_STOP = 17, FLOW_EV_RETURN = 18,
  FLOW_EV_WHERE = 19, FLOW_EV_ELSEWHERE = 20, FLOW_EV_ENDWHERE = 21, FLOW_EV_SELECT = 22,
  FLOW_EV_CASE = 23, FLOW_EV_ENDSELECT = 24, FLOW_EV_CYCLE = 25, FLOW_EV_EXIT = 26,
  FLOW_EV_FORALL = 27, FLOW_EV_ENDFORALL = 28
};

// Node types of the flow graph with the names the debug output prints (13 has none).
#define FLOWNODETYPES(X) \
  X(FN_UNK, "???") X(FN_START, "START") X(FN_END, "END") X(FN_GOTO, "GOTO") X(FN_LABEL, "LABEL") \
  X(FN_IF, "IF") X(FN_ELSE, "ELSE") X(FN_ENDIF, "ENDIF") X(FN_IF3, "IF3") X(FN_ENTRY, "ENTRY") \
  X(FN_COMPGOTO, "COMPGOTO") X(FN_DO, "DO") X(FN_ENDDO, "ENDDO") X(FN_ASGOTO, "")

enum flownodetype {
#define FLOWNODE(code, name) code,
  FLOWNODETYPES(FLOWNODE)
#undef FLOWNODE
  FN_COUNT
};

struct flow_block;
struct flow_expr;

struct flow_edge {     // one entry of a node's edge list, newest first
  flow_block *block;
  flow_edge *next;
  flow_edge *prev;     // null at the head: a block leaves its lists without a search
};

struct flow_node {
  uint32_t type;       // flownodetype
  uint32_t line;       // line of the statement that made it
  labelrec *label;     // for LABEL nodes
  flow_edge *in;       // blocks ending here
  flow_edge *out;      // blocks starting here
  flow_node *next;     // next node of the unit, newest first
  uint32_t nin, nout;  // lengths of the two edge lists
  uint32_t seq;        // creation number: the node list runs from the highest down
  uint32_t mark;       // scratch mark of the reduction
  flow_block *seen;    // with mark: the first out-edge of the node being cleaned that ends here
  flow_node *prev;     // previous node of the unit list (newer)
};

struct flow_block {    // an edge of the graph with its path expression
  flow_expr *expr;
  flow_node *from;
  flow_node *to;       // none while pending
  flow_block *next;    // next block of the unit, newest first
  flow_block *prev;
  flow_edge *outedge;  // its entry in from's out-edges
  flow_edge *inedge;   // its entry in to's in-edges
  bool listed;         // in the unit's block list
};

enum flowop : uint8_t { FE_LEAF = 0, FE_SEQ = '*', FE_ALT = '+' };

struct flow_expr {     // a path expression; an absent operand is the empty path
  locxref *refs;       // use entries, chained through blknext, in source order
  const char *text;    // description, null none
  flow_expr *left;
  flow_expr *right;
  uint8_t op;          // flowop
  uint8_t branch;      // 0 TRUE, 1 FALSE
  uint32_t ifnum;      // IF number, 0 none
  uint32_t copymark;
  flow_expr *copy;     // the copy made under copymark
  uint32_t walkmark;   // visit mark of the walks
  uint32_t memomark;   // evaluation memo, valid under this mark
  uint8_t memoflags;
  bool hasref;         // walks: some leaf below keeps references
  uint32_t walkidx;    // its position in the last postorder walk
  double paths;        // memo: paths, paths without a set, reference occurrences
  double clearpaths;
  double occ;
};

struct flow_unitstate {
  flow_node *start;
  flow_node *end;
  flow_block *open;    // the open block; none after a jump
  locxref *reftail;    // last reference of the open block
  flow_node *nodes;    // newest first
  flow_block *blocks;  // newest first
  uint32_t nodecount;
  uint32_t ifcount;
  flow_node *compgoto;
  flow_node *asgoto;
  flow_expr *expr;     // the unit's path expression after the reduction
};

extern flow_unitstate flowunit;
extern const char *const flownodenames[FN_COUNT];

// One text of a printed path, in order.
struct flowtext {
  const char *text;
  flowtext *next;
};

// What flow_paths finds for one countdown.
struct flowres {
  bool clear;          // some path without a set
  bool active;         // some path on which no reference was passed over
  bool always;         // every path without a set
  double paths;
  double clearpaths;
  uint32_t line;       // the reference found
  uint16_t col;
  bool actarg;         // it is an actual argument
  flowtext *texts;     // when printing
  flowtext *last;
};

void flow_unit_start();
void flow_pools_flush();
int flow_unreachable();
void flow_event(int code, const char *text);
void flow_do(int tripsign, const char *name);
void flow_label(labelrec *label); // a labelled statement, for the flow graph
void flow_goto(labelrec *label);
void flow_cond_jump(labelrec *label);
void flow_arith_if(labelrec *neg, labelrec *zero, labelrec *pos, const char *text);
void flow_computed_goto(int index, labelrec *label);
void flow_assigned_goto(int index, labelrec *label);
void flow_ref(locxref *use);

flow_node *flow_node_new(int type);
flow_block *flow_block_new();
void flow_block_close(flow_node *node);
flow_block *flow_block_start(flow_node *node, const char *text);
flow_edge *flow_edge_add(flow_edge **list, flow_block *block);
void flow_block_unlink(flow_edge **list, flow_block *block);
void flow_block_destroy(flow_block *block);
flow_node *flow_label_node(labelrec *label);
const char *flow_text(const char *text, int line);

void flow_transform();
flow_expr *flow_relevant(qlist *pool, flow_expr *e, const locsym *v);
int flow_simplify(flow_expr *e);
void flow_abbreviate(flow_expr *e);
int flow_paths(const locsym *v, flow_expr *e, int64_t countdown, int print, int clearbefore, int collect,
               flowres *out, double pathnum);
void flow_detect(flow_expr *e, locsym *v);
void flow_expr_debug(flow_expr *e, const locsym *v);
void flow_expr_print(flow_expr *e, FILE *fp, bool segs);

// The message of a variable's report, from the marks of its records: the chosen record always
// clear (ca), some record clear on some paths only (b), set-before-reference (s) and never-set
// (n) paths, saved (v), an actual argument (a), a Cray pointer or pointee (p); 0 for none.
int flow_msgnum(bool ca, bool b, bool s, bool n, bool v, bool a, bool p, bool rbs);
int flow_percent(double clear, double total, bool always);
