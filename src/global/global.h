// Global analysis, persistence and listings: the global record store, the merge of units, global
// checking, library and database files, the cross-reference sort, the call tree and the listings.
#pragma once

#include "../base/base.h"
#include "../symbols/symbols.h"

#include <vector>

// ======================================================================================
// Global record store and global symbol records (globstore.cpp)
// ======================================================================================

constexpr int GLOHASH = 1024;   // hash chains of the global store
constexpr int SYMTREC = 204;    // bytes of one stored record: 200 of data and the continuation number
constexpr int SYMTDATA = 200;   // data bytes of one stored record
constexpr int SYMTBLOCK = 1024; // stored records of one memory block
constexpr int GLONAMEOFF = 136; // offset of the NUL-terminated name (at most 63 characters) in a record
constexpr int GLOTYPEOFF = 16;  // the type descriptor (24 bytes)
constexpr int GLOSIZEOFF = 48;  // i32 size in bytes
constexpr int GLONENTOFF = 52;  // u32 entry count
constexpr int GLOENTOFF = 200;  // the entries; for a STRUCTURE or TYPE u32 component numbers
constexpr int BIGSYM = 40200;   // the bigsym buffer: a whole record of at most 200 stored records

extern long glocapacity;      // records the store may hold in memory
extern int glocount;          // global records in use
extern int gloentries;        // global entries made (continuation records not counted)
extern int glohash[GLOHASH];  // chain heads by global number, 0 none
extern bool symtopen;         // the store is open
extern char rundate[32];      // the run's date text for page headers
extern char runtime[32];      // the run's time text

extern int bigsymmax;   // largest record assembled under the bigsym limit
extern int hugesymmax;  // largest record assembled under the hugesym limit
extern long memestimate;// memory estimate of the global records read while it is on
extern bool memestimateon;

// The fixed part of a global record, a file format (library and database files hold it verbatim).
// The two pointers are set on every read and zero in the store.
struct glosym {
  char *name;           // 0: points at namebuf
  uint32_t chainnext;   // 8: next record of the same hash chain
  uint8_t sclass;       // 12: SC_
  uint8_t qual;         // 13: 0, 1 external, 2 intrinsic, 4 statement function, 7 contained, 12, 20
  uint8_t flags;        // 14: CP_
  uint8_t reserved15;
  typedesc type;        // 16: derived types by global structure number
  uint8_t typepad[8];   // 32
  uint32_t owner;       // 40: COMMON block, Cray pointer, host or module unit
  int32_t offset;       // 44: of a COMMON member in its block
  int32_t size;         // 48
  uint32_t nentries;    // 52
  uint32_t nxref;       // 56: final cross-reference records
  uint32_t reserved60;
  unsigned char *entries; // 64: points at offset 200
  uint32_t xrefoff;     // 72: first record in the final cross-reference file
  uint32_t reserved76;
  uint64_t usage;       // 80: QB_; for routines QB_SET defined, QB_CALLED called
  uint32_t line;        // 88
  uint32_t endline;     // 92: END statement of a program unit
  int32_t file;         // 96: defining source file, -1 none
  uint32_t reserved100;
  void *treenode;       // 104: call-tree node while the tree is built
  uint32_t attrs;       // 112: OR of the SA_ bits merged
  uint32_t module;      // 116: owning module
  uint32_t ring;        // 120: EQUIVALENCE ring; an interface body's definition
  uint32_t hpfbits;     // 124
  uint32_t checked;     // 128: bit 0 compared with an interface
  uint32_t reserved132;
  char namebuf[64];     // 136
};

struct glodim {         // one dimension of a data entity
  int32_t lower;
  int32_t upper;
  uint8_t flags;        // bound flags of the local dimension
  uint8_t hpfmap;
  uint8_t reserved[2];
};

struct glomember {      // one member of a COMMON block
  uint64_t usage;       // the member's QB_ bits masked with GLOMEMBERBITS
  uint32_t number;
  uint32_t reserved;
};

constexpr int MAXARGDIMS = 20; // dimension bytes of a dummy-argument entry

struct gloarg {         // one dummy argument of a FUNCTION or SUBROUTINE; of a generic, a specific
  uint32_t firstuse;    // 0: first unkarg record of its chain; of a specific its global number
  uint32_t reserved4;
  uint64_t usage;       // 8: masked with GLOARGBITS
  uint8_t argclass;     // 16: GA_
  uint8_t visits;       // 17: visits of the propagation
  uint8_t reserved18[6];
  typedesc type;        // 24
  uint8_t typepad[8];   // 40
  int32_t size;         // 48
  uint8_t attrs;        // 52: SA_ bits masked with GLOARGATTRS
  uint8_t ndims;        // 53
  char name[64];        // 54
  uint8_t hpfdims[MAXARGDIMS]; // 118
  uint8_t reserved138[6];
};

enum gloargclass { GA_SCALAR = 0, GA_ARRAY = 1, GA_PROC = 2, GA_ALTRET = 4, GA_SPECIFIC = 9 };

struct unkarg {         // a dummy argument passed on as an actual argument, in the unkarg file
  uint32_t callee;      // global number of the routine called
  uint32_t reserved4;
  uint32_t argpos;      // 8: index of the callee's dummy that receives it, from 0
  uint32_t next;        // 12: next record of the same chain, 0 end
  uint64_t usage;       // 16: usage of the passing dummy before the call
};

constexpr uint64_t GLOMEMBERBITS = 0x79300000; // member usage kept in a COMMON entry
constexpr uint64_t GLOARGBITS = 0x7002be00;    // dummy usage kept in an argument entry
constexpr uint64_t GLOPROPBITS = 0x70020000;   // the part of it that travels along call chains
constexpr uint32_t GLOARGATTRS = 0x73;         // dummy attributes kept in an argument entry
constexpr uint8_t GA_TYPIMP = 0x4;             // argument entry attribute: typed by the implicit rules

// An assembled global record; it grows to hold any record of the store.
using symbuf = std::vector<unsigned char>;
inline glosym *gsym(symbuf &b) { return (glosym *)b.data(); }
inline gloarg *gargs(symbuf &b) { return (gloarg *)(b.data() + GLOENTOFF); }
inline uint32_t *gnums(symbuf &b) { return (uint32_t *)(b.data() + GLOENTOFF); }

int glentsize(int sclass);            // bytes of one entry of a record of that class
int64_t glodatalen(const glosym *s);  // 200 + the entries, padded to 4 bytes
void symbufinit(symbuf &b, int64_t len); // at least len bytes, all zero

void setsymtdefaults();
void setrundate();
void opensymt();
void closesymt();
void readsymt(uint32_t n, unsigned char *buf);
void writesymt(uint32_t n, const unsigned char *buf);
int symtcount();        // records of the store
int symtmemlim();       // records the store holds in memory
void symtstathook();    // called before the statistics read the two above

// Reads the first record of global number n into buf (SYMTREC bytes); its name, or null when the
// store holds no record n.
const char *readsymhdr(uint32_t n, unsigned char *buf);
// Reads the whole record n: into a buffer of BIGSYM bytes, the entries that fit (the count cut to
// them); into a growing buffer, all of it. The name, or null when the store holds no record n.
const char *readsymb(uint32_t n, unsigned char *buf);
const char *readsymb(uint32_t n, symbuf &buf);
const char *readsymh(uint32_t n, symbuf &buf);
void writesymh(uint32_t n, symbuf &buf); // n above glocount: a new record, n = glocount + 1
void writesymb(uint32_t n, symbuf &buf);

constexpr int LU_BIGSYM = 1; // lookup flags: statistics under the bigsym limit
constexpr int LU_NAME8 = 2;  // only the first 8 characters compared

// The next record named name after the one in *cursor (0: the first), read whole into buf; its
// number, also left in *cursor, or 0. Leaves the insertion point for linksym.
uint32_t lookup(const char *name, symbuf &buf, uint32_t *cursor, int flags);
void linksym(symbuf &buf); // links buf, about to become glocount + 1, at the insertion point
void linkstored(uint32_t n); // links stored record n there
int scopecode(uint32_t attrs);

// ======================================================================================
// The name index of the hash chains (chainindex.cpp)
// ======================================================================================

// The store keeps each chain in name order; the index finds where a name's records begin without
// walking the chain. The store reports every change it makes to a chain; chainforget covers the
// changes it cannot follow, and the index reads those chains again at their next use.
void chainforget();
void chainclear(); // the store opened or closed: nothing indexed
// The last record of bucket h before the records of name (0: none); false when the chain must be
// walked instead.
bool chainpred(int h, const char *name, uint32_t *pred);
// fresh goes in between pred (0: the head) and succ, in the chain of bucket h; walked is the bucket
// whose chain the last lookup walked. stored: fresh is already written, else it is the next new record.
void chainlinking(int h, int walked, uint32_t pred, uint32_t fresh, uint32_t succ, const char *name, bool stored);
void chainwritten(uint32_t n, const char *name, uint32_t next); // the head of new record n written
void chainnumbered(); // glocount raised: a linked number may have gone to another record

// ======================================================================================
// Library files (library.cpp)
// ======================================================================================

// The hash heads and records of a store as a library or a database holds them.
struct storeimage {
  uint32_t count;
  uint32_t heads[GLOHASH];
  std::vector<unsigned char> recs; // record n at (n - 1) x SYMTREC
  std::vector<uint8_t> ishead;     // set by the check: the records read as heads of global records
  const unsigned char *rec(uint32_t n) const { return recs.data() + (size_t)(n - 1) * SYMTREC; }
};

void loadlbt();
void mergelbt(); // definitions of the input libraries, after a collection pass
void savelbt();  // the library being built
int64_t streamsize(int fp); // bytes of a regular file on the stream, -1 for anything else
// Heads at byte at, then count records, read and checked; false when the file cannot hold them or
// a link, a chain or a count in them is unsound.
bool readimage(int fp, int64_t at, int64_t count, storeimage &img);
bool storeimagevalid(storeimage &img); // also marks the heads
uint32_t imagefind(const storeimage &img, const char *name); // the defined record of a name, 0 none
int64_t imagerecord(const storeimage &img, uint32_t n, symbuf &buf); // record n whole; its pieces
// A record of an image in place (unaligned): its chain successor, its name against name.
uint32_t recchain(const unsigned char *rec);
int recnamecmp(const unsigned char *rec, const char *name);
// An input's record in buf marked imported from file-table entry file; its derived types, read
// from the input on fp (records at base, count of them), remapped to this run's.
void importmark(symbuf &buf, int file, int fp, int64_t base, uint32_t count, qlist *pool);

// ======================================================================================
// Analysis database (database.cpp)
// ======================================================================================

extern int64_t qdbrecbase;   // byte offset of record 1 of the current input's global records
extern uint32_t qdbreccount; // records of the current input

int qdbread(const char *name); // the database restored: 1 (a failure is fatal)
int qdbreadold(int fp);        // the same for the old format on fp
// Record n of the current input, whole, into buf.
void qdbreadsym(int fp, uint32_t n, symbuf &buf);
void qdbwrite(struct optslot *opts);
void qdbinputs(int mode); // 1 COMMON layouts compared, 2 definitions imported, from the input databases
void qdbcompare(int fp);  // on the current input's store
void qdbimport(int fp);
int qdbcomcmp(int fp, symbuf &dbblock); // the block in globuf against the input's: 1 changed

// ======================================================================================
// Cross-reference records and sort (xrefsort.cpp)
// ======================================================================================

// The raw record: the entity it belongs to, its sequence number over the run, and the final record.
struct rawxref {
  uint32_t entity;
  uint32_t seq;
  uint32_t kind;          // XK_
  uint32_t reserved;
  unsigned char payload[40];
};

enum xrefkind { XK_REF = 1, XK_LINK = 2 };

// A reference to a data entity, 40 bytes in the final file.
struct normxref {
  uint8_t kind;           // XK_REF
  uint8_t reserved1[3];
  uint32_t incidx;        // include-name list index of the INCLUDE file, 0 in the source file itself
  uint32_t line;          // 0 when no position is kept
  uint16_t col;
  uint16_t reserved14;
  uint64_t usage;         // QB_ bits of this reference
  uint64_t comptext;      // address of the qualified text of a component reference, 0 none
  uint32_t unit;          // referencing unit (for a module variable, its module)
  uint32_t reserved36;
};

// A link between two program units, 20 bytes in the final file.
struct subprogxref {
  uint8_t kind;           // XK_LINK
  uint8_t reserved1[3];
  uint32_t incidx;
  uint32_t line;
  uint16_t col;
  uint16_t code;          // xlinkcode
  uint32_t other;         // global number of the other unit
};

static_assert(sizeof(rawxref) == 56 && sizeof(normxref) == 40 && sizeof(subprogxref) == 20,
              "cross-reference records are a file format");

enum xlinkcode { XL_CALLEDBY = 1, XL_CONTCALLED = 2, XL_CALLS = 4, XL_DEFINED = 8 };

// The final cross-reference file, for its readers: records of an entity start at the byte offset
// its global record holds, counted from base.
struct xrefstreamstate {
  int fp;                 // 0 while there is none
  long nrecs;
  int64_t nbytes;
  int64_t base;           // offset of the file's first byte within the stream
};
extern xrefstreamstate xrefstream;

// Counts of the cross-reference sort, for the statistics.
struct xrefstats {
  long raw;       // raw records written
  int ways;       // merge ways of the last sort
  int maxopen;    // most run files open at once
  int runsize;    // records of one sorted run
  long maxentity; // most records of one entity
};
extern xrefstats xrfstats;

void putxref(uint32_t entity, int kind, const void *payload);
bool xrefwanted(); // whether the raw records are read by anyone
void sortxref();
void xrffile(int fp, long count);
int xrfmrg(long limit);
void xrfsave(int fp, const rawxref *rec);
// The record at byte *pos of the final file into rec (40 bytes): its kind, with *pos moved past
// it; 0 for a byte that starts no record.
int xrefread(int64_t *pos, unsigned char *rec);

// ======================================================================================
// Sorted global list (glosort.cpp)
// ======================================================================================

extern qlist *xrefpool; // "xref": the pool of the sorted global list

// A record of the sorted global list.
struct glolistnode {
  uint32_t number;
  uint8_t sclass;
  glolistnode *next;
};

extern glolistnode *glolist; // every hash-linked record once, by name
extern uint32_t symlimit;    // the highest number listed + 1
extern int glosortmax;       // the most records of one first letter

void glosort();
void propargs(); // argument usage along the call chains; closes the unkarg file
uint64_t propargs1(uint32_t g, uint32_t k); // usage of argument k of g after the propagation

// ======================================================================================
// Global checking (glocheck.cpp)
// ======================================================================================

void glocheck();
void glosetloc(uint32_t unit); // the message location at a unit of the store

// ======================================================================================
// Call tree (calltree.cpp)
// ======================================================================================

struct treenode;

struct treeitem {
  treenode *node;
  treeitem *next;
};

// One program unit of the call tree.
struct treenode {
  char *name;
  treeitem *callees;
  treeitem *callers;
  treenode *next;      // store order
  int32_t label;       // shown after " (" and " see "; negative: minus the continuation root's index
  int32_t state;       // 0 not expanded, 1 expanded in the report, else the measuring walk that did
  uint32_t number;
  uint8_t isprog;
  uint64_t usage;
  uint32_t flags;      // CP_
  treenode *owner;     // host, module or the unit of an ENTRY
  int32_t appearances; // measuring results
  int32_t size;
  uint8_t marked;      // chosen by the shrink or chop selection
  uint8_t prockind;    // 0 ordinary, 1 contained, 2 contained in a module
  int32_t memowalk;    // the measuring walk whose lines and reach are kept below
  treenode *calleeof;  // the node whose callee list took this one last
  int32_t memolines;
  int32_t memoreach;   // columns from the start of its line to the widest line below
  int32_t onpath;      // frames of the walk now showing it
};

enum treerootkind { TR_PRIMARY = 0, TR_DETACHED = 1, TR_CONTINUATION = 2 };

struct treeroot {
  treenode *node;
  int kind;            // TR_
  fifo *path;          // nodes on the way to a continuation root
  treeroot *next;
};

// One level of a walk: the node and where its children stand.
struct walkframe {
  treenode *node;
  treeitem *first;
  treeitem *cur;
  int conncol;         // column of the connectors of its children
  walkframe *below;    // the frame of the child being walked
  walkframe *above;
  int depth;
  const char *prefix;  // an ENTRY name shown before the unit, null none
  int kind;            // line kind of the node
  int startcol;
  int maxcol;
  int lines;
  bool expand;
  bool skinnylay;      // children one a line below the node
};

constexpr int TREEMAXLINES = 100000; // printed lines before repeated subtrees are numbered

void calltree();
treenode *loadtree();
void treeprint(treenode *nodes);
int treewalk(int w, treenode *node, walkframe *caller, walkframe *top, fifo *path, bool expand,
             bool *fits);
void treeprefix(bool print, bool skinnylay, walkframe *top, walkframe *frame);
int treenodeline(bool print, int kind, treenode *node, const char *prefix);
int treepick(treenode *nodes, int threshold, bool shrink);
void treereset(treenode *nodes);
void treeroothead(treeroot *root, int index);

// ======================================================================================
// Symbol-table listings (symtab.cpp)
// ======================================================================================

void prsymtab();
void x_prntbl(int mode);
int xcurxn1(uint32_t number, symbuf &b, bool newsection);
int xcurxn2(symbuf &b, bool newsection, int cls, uint32_t cmask, uint32_t kmask);
const char *xname(const char *name); // one of two static texts, used in turn
void xqualname(const glosym *g, char *buf, int limit);
void putunitref(uint32_t n);
const char *tabheadernames(int group); // the tabular header line of a class group
int tabcolumn(const char *header, const char *word); // a heading's column, -1 none

// ======================================================================================
// Cross-reference selection rules (xrules.cpp)
// ======================================================================================

constexpr int XRPATLEN = 148; // characters of a name pattern that are kept

// One -X selection rule. A mask of 0 tests nothing; a negated rule applies where the mask and the
// entity share no bit.
struct xrule {
  uint32_t include;  // 1 include, 0 exclude
  uint32_t negusage;
  uint32_t negkind;
  uint32_t negclass;
  uint64_t usage;    // usage bits (QB_)
  uint32_t kind;     // local, dummy, common, external, intrinsic, statement, internal
  uint32_t cls;      // class group of the entity
  char *pattern;     // upper-case name pattern, null none
  xrule *next;       // the next older rule
};

extern xrule *xrules; // newest first

void addxrule(uint32_t include, uint32_t negusage, uint64_t usage, uint32_t negkind, uint32_t kind,
              uint32_t negclass, uint32_t cls, const char *pattern);
uint32_t matchxrule(uint32_t cls, uint32_t kind, uint64_t usage, const char *name);
const char *usageletters(uint64_t usage); // static text of listing letters

constexpr int XRLISTROWS = 19; // rows of the usage table that the listings show
constexpr uint32_t XRK_COMMON = 0x1, XRK_DUMMY = 0x2, XRK_EXTERNAL = 0x4, XRK_INTRINSIC = 0x8,
                   XRK_STATEMENT = 0x10, XRK_LOCAL = 0x20, XRK_INTERNAL = 0x40; // kinds of the rules

void xrclass(const glosym *g, int cls, uint32_t *cmask, uint32_t *kmask);
bool comember(const glosym *g); // a COMMON member: flagged, or owned by a COMMON block
// The kind of an entry refined by what it is, for the listing's second test.
uint32_t xrkind(const glosym *g, int cls, uint32_t kmask);

// A position among the reference records of one entity in the final file.
struct xrefcursor {
  int64_t pos;    // byte position of the current record
  int64_t at;     // where it was read
  int64_t next;   // the record after it
  uint32_t index; // its index among the entity's records; the count when past the last
  normxref rec;   // the current record
};
void xrefstart(const glosym *g, xrefcursor *c);
void xrefload(const glosym *g, xrefcursor *c);
void xrefstep(const glosym *g, xrefcursor *c);
// Moves the cursor to the first group of records of one unit at or after it that the rules admit
// (index the count when none): 1 when groups were passed over.
int xrefgroup(const glosym *g, uint32_t cmask, uint32_t kmask, xrefcursor *c);
void xrefdump();

// ======================================================================================
// Merging units into the global store (merge.cpp)
// ======================================================================================

extern symbuf globuf;  // the record being merged
extern int unkargfp;   // the unkarg file, 0 while not open
extern uint32_t nunkarg; // its records

void merge1();     // collection pass
void mergepass2(); // reporting pass

// Helpers of both merges (merge.cpp).
int mergelookupflags();               // lookup flags for routine and COMMON names: 8 characters under OS/32
int32_t clamp32(int64_t v);           // a 64-bit size, offset or bound in a 32-bit field
void entryroom(symbuf &b);            // room for the entries its count asks for, zero-filled
typedesc storedtype(const typedesc &t); // a type as the store holds it: a structure by its number
bool mergeusevisible(uint32_t owner); // the record is a module that the current scope uses
const locsym *mergehost(const locsym *sym); // the unit holding a contained procedure or ENTRY point
// A FUNCTION whose twin is named in MODULE PROCEDURE with record r: the generics listing it take
// its class and type (rewritten beside globuf); false for any other symbol.
bool modprocgenerics(const locsym *sym, uint32_t r);

// The reporting-pass merge of one symbol (sub-pass 0 host and module references, 1 and 4 COMMON
// blocks, 2 the others) and its parts.
void merge2(locsym *sym, int subpass, uint32_t unit);
void mergek(locsym *blk, bool sized); // the block's member list against its record in globuf
void MergeEquivBitmap(locsym *a); // joins the rings of a and its EQUIVALENCE partner
void mergefill(locsym *sym, uint32_t n, bool fresh); // globuf from sym
int mergeclasscompat(uint32_t n, const glosym *g, const locsym *sym);
void mergecontained(glosym *g, const locsym *sym); // the record refilled from a contained definition
int mergemodmatch(const locsym *sym, const glosym *g);
int mergeringmatch(const locsym *sym, const glosym *g);
void mergehostrefs();
void xrefcalls(uint32_t n, locsym *sym, uint32_t unit);
void xrefuses(uint32_t n, locsym *sym, uint32_t unit);
void xrefcomps(uint32_t n, locsym *sym, uint32_t unit);
void merarg(locsym *sym);
// The binding label (as its hash, 0 none) of the procedure defined by record n; a procedure with
// a label is the same global entity as another record of its name only when their labels agree.
uint64_t bindlabelof(uint32_t n);
void mergestruct(locsym *def);
uint32_t glo_create_new_entry(locsym *sym);
uint32_t glo_add_field(locsym *comp);
// The store's definition of a referenced external name in buf: 1 with its number in *out, or 0.
int merdts(locsym *sym, symbuf &buf, uint32_t *out);
// The class (SC_SUB, SC_FUNC) of the module or internal procedure of the name that the store
// defines and the current unit sees, in the reporting pass after a collection pass; 0 when none.
int visibleproc(locsym *sym, typedesc *type);
// Whether that procedure is a function whose result is a procedure pointer.
bool visibleptrresult(locsym *sym);
// The class of the procedure of its module that a USE-associated symbol names (its record's), with
// a function's type in *type; 0 when the store holds none.
int homeproc(const locsym *sym, typedesc *type);
// The store's record of the procedure of its module that a USE-associated symbol names, 0 when it
// names none.
uint32_t useprocrecord(const locsym *sym);
// A function reference, or a name passed as an argument, that a procedure defined later in the
// program unit may stand for: true when it waits, untyped, for the END of the outermost unit.
bool deferproc(locsym *sym);
// Such a waiting name is also a procedure pointer's target: when no procedure of the name comes,
// it is reported as a name that is no procedure.
void latertarget(const locsym *sym);
// A CALL in a contained or module procedure of a name its host gives an entity that cannot be
// called, in a run without a collection pass: the call's own symbol waits (defershadow) for the
// END of the outermost unit, where no internal procedure of that name makes it message 22.
bool shadowwaits();
void defershadow(locsym *sym);
// In the reporting pass after a collection pass: the current unit has an internal procedure of
// the name, which hides any host entity of that name.
bool ownprocnamed(const char *name);
// At the END of the outermost unit: the names that waited take the class and type of the internal
// or module procedure they name; the others are typed by the implicit rules now, and reported.
void laterprocs();
// The names waiting for the outermost unit are forgotten: their symbols are gone with the local pool.
void laterforget();
int glotypelocal(const typedesc *gt, typedesc *lt); // 1 converted, 0 not
// The result rank of the function of record number, as its definition or interface body gave it
// (0 a scalar or not known); kept for the run apart from the store.
void setresultrank(uint32_t number, int rank);
int resultrank(uint32_t number);

// The module of each interface body's record (bodymodule.cpp), a side table for the run.
void setbodymodule(uint32_t n, const locsym *sym); // record n defined by sym
// Record r (g) as sym's: 0 not a module's interface body; 1 one sym stands for (an interface body
// of that module, or a name imported from it); -1 another procedure's.
int bodymatch(uint32_t r, const glosym *g, const locsym *sym);
bool abstractbody(uint32_t n); // record n is an abstract interface's body

// Parent types of extended types by global number (typeparent.cpp), a side table for the run.
void setglotypeparent(uint32_t type, uint32_t parent);
uint32_t glotypeparent(uint32_t type); // 0 none
bool gloextends(uint32_t type, uint32_t base); // type is base (or the same type) or an extension of it

// Calls through bindings and the overrides they reach (dispatch.cpp), side tables for the run.
void dispatchtype(const locsym *type);                    // END TYPE: an extension's overriding bindings
void dispatchcall(const locsym *def, const char *binding); // x%b of declared type def
void dispatchcalls(); // the global check: the overrides of the bindings called are called

// The memo of derived types imported from one input file; the importer clears it first.
struct typememo {
  uint32_t in;     // number in the input
  uint32_t global; // number in the store
  typememo *next;
};
extern typememo *typememos;

// Input type n (records at byte base of stream fp) in the store: its number.
uint32_t mergestoredtype(uint32_t n, int fp, int64_t base, qlist *pool);
uint32_t findlbt(locsym *sym); // an input library's definition imported, 0 none
int dfltcode(int code); // a generic LOGICAL, INTEGER, REAL, DOUBLE or COMPLEX code at its default kind
struct intrname;
// The lowest row of the intrinsic name table with that name, after row when one is given; null none.
const intrname *intrsearch(const char *name, const intrname *row = nullptr);
// The kinds of intrinsic procedure the name has under the run's settings: INTR_FUNC, INTR_SUB.
constexpr int INTR_FUNC = 1, INTR_SUB = 2;
int intrkinds(const char *name);
// The name an intrinsic reference of sym is looked up by: its own, or for a function of an
// intrinsic module that is an intrinsic function under the module's name, that function's.
const char *intrnameof(const locsym *sym);
void fixmodproc(locsym *proc); // the global entry of a module procedure after its heading
// The module's symbol of an ENTRY point's name, which a generic block may have named before the
// ENTRY, takes the entry's class, and so do the generics that list it.
void fixentrytwin(const locsym *entry, locsym *twin);
// A generic or MODULE PROCEDURE name at its module's CONTAINS takes the class and type that the
// collection pass recorded for it, when it did.
void storedprocclass(locsym *sym);

