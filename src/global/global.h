// Global analysis, persistence and listings: the global record store, the merge of units, global
// checking, library and database files, the cross-reference sort, the call tree and the listings.
#pragma once

#include "../base/base.h"

// ======================================================================================
// Global record store and global symbol records (globstore.cpp)
// ======================================================================================

constexpr int GLOHASH = 1024; // hash chains of the global store

extern long glocapacity;      // records the store may hold
extern int glocount;          // global records in use
extern int glohash[GLOHASH];  // chain heads by global number, 0 none
extern bool symtopen;         // the store is open
extern char rundate[32];      // the run's date text for page headers
extern char runtime[32];      // the run's time text

extern int bigsymmax;   // largest record assembled under the bigsym limit
extern int hugesymmax;  // largest record assembled under the hugesym limit
extern long memestimate;// memory estimate of the global records read while it is on

int symtcount();        // records of the store
int symtmemlim();       // records the store holds in memory
void symtstathook();    // called before the statistics read the two above

constexpr int SYMTREC = 204;    // bytes of one stored record: 200 of data and the continuation number
constexpr int GLONAMEOFF = 136; // offset of the NUL-terminated name (at most 63 characters) in a record

// Reads the first record of global number n into buf (SYMTREC bytes); its name, or null when the
// store holds no record n.
const char *readsymhdr(uint32_t n, unsigned char *buf);

// Fields of the fixed part of a global record, and its entries.
constexpr int GLOTYPEOFF = 16;  // the type descriptor (24 bytes)
constexpr int GLOSIZEOFF = 48;  // i32 size in bytes
constexpr int GLONENTOFF = 52;  // u32 entry count
constexpr int GLOENTOFF = 200;  // the entries; for a STRUCTURE or TYPE u32 component numbers
constexpr int BIGSYM = 40200;   // buffer of readsymb: a whole record of at most 200 stored records

// Reads the whole record of global number n into buf (BIGSYM bytes); its name, or null when the
// store holds no record n.
const char *readsymb(uint32_t n, unsigned char *buf);

void setsymtdefaults();
void setrundate();
void opensymt();
void closesymt();

// ======================================================================================
// Library files (library.cpp)
// ======================================================================================

void loadlbt();
void mergelbt(); // definitions of the input libraries, after a collection pass
void savelbt();  // the library being built

// ======================================================================================
// Analysis database (database.cpp)
// ======================================================================================

int qdbread(const char *name);
void qdbwrite(struct optslot *opts);
void qdbinputs(int mode); // definitions of the input databases

// ======================================================================================
// Cross-reference records and sort (xrefsort.cpp)
// ======================================================================================

// Counts of the cross-reference sort, for the statistics.
struct xrefstats {
  long raw;       // raw records written
  int ways;       // merge ways of the last sort
  int maxopen;    // most run files open at once
  int runsize;    // records of one sorted run
  long maxentity; // most records of one entity
};
extern xrefstats xrfstats;

void sortxref();

// ======================================================================================
// Sorted global list (glosort.cpp)
// ======================================================================================

extern qlist *xrefpool; // "xref": the sorted global list of the global phases

void glosort();
void propargs(); // argument usage along the call chains

// ======================================================================================
// Global checking (glocheck.cpp)
// ======================================================================================

void glocheck();

// ======================================================================================
// Call tree (calltree.cpp)
// ======================================================================================

void calltree();

// ======================================================================================
// Symbol-table listings (symtab.cpp)
// ======================================================================================

void prsymtab();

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

// ======================================================================================
// Merging units into the global store (merge.cpp)
// ======================================================================================

void merge1();     // collection pass
void mergepass2(); // reporting pass
int dfltcode(int code); // a generic LOGICAL, INTEGER, REAL, DOUBLE or COMPLEX code at its default kind
struct intrname;
// The lowest row of the intrinsic name table with that name, after row when one is given; null none.
const intrname *intrsearch(const char *name, const intrname *row = nullptr);
void fixmodproc(locsym *proc); // the global entry of a module procedure after its heading

