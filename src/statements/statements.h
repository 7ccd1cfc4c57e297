// Statement handlers: one per statement kind, from declarations and headings to the executable
// statements, constructs, I/O and HPF directives.
#pragma once

#include "../base/base.h"
#include "../symbols/symbols.h"

#include <vector>

struct labelrec;
struct locsym;
struct dimnode;
struct symnode;
struct stmtkey;
struct expentry;

// ======================================================================================
// Construct stack (constructs.cpp)
// ======================================================================================

constexpr int NESTCOD = 500; // construct stack entries; entry 0 is the unit level

enum nestkind {
  NEST_UNIT = 0, NEST_IF = 1, NEST_ELSEIF = 2, NEST_ELSE = 3, NEST_DO = 4, NEST_LABDO = 5,
  NEST_LOGIF = 6, NEST_WHERE = 7, NEST_ELSEWHERE = 8, NEST_WHERESTMT = 9, NEST_SELECT = 10,
  NEST_CASE = 11, NEST_FORALL = 12, NEST_FORALLSTMT = 13, NEST_BLOCK = 14, NEST_ASSOC = 15,
  NEST_CRITICAL = 16, NEST_SELTYPE = 17, NEST_TYPEGUARD = 18
};

// Block classes: a block serial modulo 5.
enum blkclass { BLK_IF = 0, BLK_DO = 1, BLK_WHERE = 2, BLK_SELECT = 3, BLK_FORALL = 4 };

struct nestent {
  uint8_t kind;        // nestkind
  void *pending;       // flow block still to be joined
  void *backedge;      // flow block from END DO back to the DO
  labelrec *dolabel;   // terminating label of a labelled DO
  uint32_t serial;     // block serial
  locsym *ctlvar;      // control variable of a counted DO
  const char *ctname;  // construct name, none when not given
  bool cont;           // a WHERE entry pushed by a masked ELSEWHERE: END WHERE pops on below it
};

extern nestent nesttab[NESTCOD];
extern int nestdepth;       // index of the top entry, 0 at unit level
extern int nestmax;         // high-water mark of nestdepth over the run
extern uint32_t blkserctr;  // block serial counter of the unit
extern uint32_t curblkser;  // serial of the innermost open block, 1 at unit level

int nestpush();                                   // 1 after a push, 0 on overflow
void nestopen(int kind, int cls, labelrec *dolabel); // kind and a fresh serial for the new top
void nestpop();
uint32_t allocserial();                           // the innermost open block but BLOCK, ASSOCIATE, CRITICAL
void newbranch(int kind, int cls);                // the top entry begins a new branch: kind, fresh serial
// The top entry (above the unit level) is of this kind; asked on every statement: inline.
inline bool nesttop(int kind) { return nestdepth > 0 && nesttab[nestdepth].kind == kind; }
void nestreset();                                 // the unit level alone (unit begin)
void reportopen();                                // one message per open construct, innermost first
void unitendlines();                              // the unit's line markers at its END or CONTAINS

bool zebopen();                                   // the data-export file is being written
void zebprintf(const char *fmt, ...);             // one line of it, when it is
void zebnameline(int kind, const char *name, int depth); // the line of a matched construct name

void shdo();
void shenddo(labelrec *label); // the END DO statement's own label, or none
int shif(int kind);            // 1 for a logical IF: its action statement follows
void poplogif();
void shgoto();
void shend(int endstmt);       // 1 for an END statement, 0 at the end of the input

// ======================================================================================
// Constructs with a scope of their own: BLOCK and CRITICAL (blockcons.cpp), ASSOCIATE
// (associate.cpp), SELECT TYPE (selecttype.cpp)
// ======================================================================================

constexpr int SCOPECONS = 100; // open scoped constructs kept; deeper ones are only counted

// What an associate name takes from its selector.
struct selinfo {
  typedesc type;
  int32_t rank;
  locsym *var;          // the variable it stands for, none for an expression's value
  uint32_t attrs;       // the attributes it shares with that variable
  const dimnode *dims;  // the variable's dimensions when it is a whole array
  const char *name;     // the variable's name when the selector is that name alone
};

// An open BLOCK, ASSOCIATE or SELECT TYPE, kept in every pass: its scoping level holds the names
// it declares, dropped at its END.
struct scopecons {
  uint8_t kind;       // NEST_BLOCK, NEST_ASSOC or NEST_SELTYPE
  bool level;         // a scoping level was opened for it (none is left past the deepest)
  uint8_t section;    // the statement-order section reached before a BLOCK
  int32_t casedepth;  // SELECT CASE constructs open at its start: tells an END SELECT's construct
  selinfo sel;        // SELECT TYPE: its selector
  const char *aname;  // the associate name, or the selector's own name; none for an expression
};

extern int consdepth; // open scoped constructs of the unit

void consreset();                  // none open (unit begin)
scopecons *constop();              // the innermost, none when none is kept
bool consopen(int kind);           // a new innermost, with its scoping level; false when only counted
void consclose();                  // drops the innermost with its level
void conscloseall();               // drops all that are still open (END of the unit)
void consguardlevel(scopecons *c, bool open); // opens or drops the level of a type guard's block
void nestscope(int kind);          // while local checks are on: the construct's entry (no new serial)
bool isscopekind(int kind);        // an entry of BLOCK, ASSOCIATE or CRITICAL
bool consspec();                   // inside a BLOCK
void consend(int kind, int stmtkind); // END BLOCK, END ASSOCIATE, END CRITICAL after the order check
void shblock();
void shendblock();
void shcritical();
void shendcritical();

bool selectorexpr(selinfo *out); // a selector analysed: false when the analysis failed
void optctname(int *gpos, int *glen); // the token after the statement's part: a construct name read
// The associate name of an ASSOCIATE or SELECT TYPE, declared at the current level with the type
// given and the rest of what its selector gives.
locsym *assocname(const char *name, int len, const typedesc *type, const selinfo *sel);
void shassociate();
void shendassociate();

void shselecttype();
void shtypeguard(int kind);        // TYPE IS, CLASS IS, CLASS DEFAULT
bool endselecttype();              // END SELECT closes a SELECT TYPE: done here

// ======================================================================================
// Type declarations (typedecl.cpp)
// ======================================================================================

constexpr int TYPEDEFMAX = 100; // open definitions kept on the stack; deeper ones are only counted

// An open derived-type or STRUCTURE definition.
// A type parameter of the definition being read: its component and the name standing for it.
struct tparamnode {
  locsym *comp;
  locsym *standin; // on the chains of level `level` of its typedefent while the definition is open
  tparamnode *next;
  int16_t dflt;    // a KIND parameter's default value, 0 none or not worked out
  bool inherited;  // a parent type's parameter: its names stand here, its declaration is the parent's
};

struct typedefent {
  uint8_t compprivate; // PRIVATE inside the definition: its components are private
  uint8_t bindpart;    // after the definition's CONTAINS: its bindings
  uint8_t lenparams;   // a LEN parameter is declared: bounds and lengths may name it
  uint8_t level;       // the scoping level the names of its parameters stand on
  locsym *type;        // the type or STRUCTURE being defined, none when unknown
  symnode *tail;       // the last member appended; the first hangs on the type's member list
  tparamnode *params;  // its type parameters in the heading's order
};

extern typedefent typedefstack[TYPEDEFMAX];
extern int typedefdepth; // open derived-type and STRUCTURE definitions (typedefstack.cpp)

void typedefreset();               // no definition open (unit begin)
void typedefpush(locsym *type);
void typedefpop();
typedefent *typedefat(int level);  // the entry of definition level 1..typedefdepth, none when not kept
typedefent *typedeftop();          // the innermost definition, none when not kept

// Type parameters (typeparams.cpp).
struct attrlist;
bool typeparamnames(locsym *type); // "(k, n)" after the name in a TYPE heading, "(" next; false after a message
void typeparamsinherit(locsym *parent); // TYPE, EXTENDS(parent): the parent's parameters stand in the definition too
void typeparamsend(typedefent *def); // END TYPE: parameters never declared are reported, their names go
bool typeparamattrs(const attrlist *list); // the attributes hold KIND or LEN
void typeparamdecls(int code, const typedesc *t, const attrlist *list, uint32_t mask); // INTEGER, KIND :: k = 4
bool lenparamin(int from, int to); // the text names a LEN parameter of the definition being read
bool hastypeparams(const locsym *type); // the type or an ancestor has type parameters
int typeparamvalues(const locsym *type); // "(4, :)" after a type's name, "(" next: 0, or -2 after a message
int kindparamat(int from, int *dflt); // the kind selector from `from` to ")" is a KIND parameter: its index, else -1
void kindvalsclear();              // a TYPE(...) or CLASS(...) declaration begins
bool declkindvals(int16_t *vals);  // the KIND values its type's list gave (KINDPARAMMAX of them); false without a list
int consparams(const locsym *type); // a constructor's "(" current: its parameter values t(8, 3)(...) read, the next "(" current; -2 after a message

int starlen(int code);                              // the length after "*": -1 bad, -2 reported
int lonecharlen(); // "=" next and a lone character constant after it: its length, else -1
void lennote(int pos, int code, int form, int flag); // conformance notes on a "*n" length
int optdcolon();                                    // 1 "::" read, 0 none, -2 reported

struct attrlist;
struct arrspec;

// An attribute list and an array specification applied to one declared entity.
void entattrs(locsym *sym, const attrlist *list, uint32_t mask, arrspec *spec, int position);
void shtypedecl(const stmtkey *row);
void shvardec_type(const stmtkey *row);
locsym *declaredtype(); // the type named at the current token, a placeholder when not yet defined; none after 643
// The entities of a TYPE(name) or CLASS declaration after its ")": type null for CLASS(*).
void dtentities(locsym *type, const typedesc *t, int typepos);
bool shclassdecl(); // false for a statement of SELECT TYPE (CLASS IS, CLASS DEFAULT)
void shvolatile();
locsym *slashcommon(); // a "/name/" COMMON block of a list, the closing "/" current; null after a message
void shtypedef(const stmtkey *row);
void shendtype();

// Type extension in a definition (typeext.cpp).
int extensionattr(locsym **parent);              // EXTENDS(name) or ABSTRACT: 1 read, 0 neither, -1 reported
void parentcomponent(locsym *type, locsym *parent); // the parent component, first of the type's

// The binding part of a type (typebound.cpp). GENERIC and FINAL answer false outside it.
void shbinding();
bool shgeneric();
bool shfinal();
// A reference of binding b of type def: the procedure it calls, with the passed object (the
// designator from..to-1, the argument list at listpos) made ready for its argument list.
locsym *boundref(const locsym *def, const tbind *b, int sclass, int from, int to, int listpos);
bool boundcall(); // CALL x%b(args): true when the statement was one
// An operator whose operand's type binds it (spec its generic name, "OPERATOR_ADD"): right takes
// the result of the function a specific binds; false when neither operand's type binds it.
bool boundoperator(const expentry *left, expentry *right, const char *spec);
// A defined operator .name. that a type's GENERIC binding names, wherever the type is: a record
// holding its generic name ("OPERATOR_NAME"), none when no type of the run binds it.
locsym *boundopname(const uint8_t *name, int len);
bool boundopheld(const locsym *sym); // one of boundopname's records
// A type that binds ASSIGNMENT(=), itself or through an ancestor: its specifics count as called.
bool boundassignment(const locsym *def, int pos);

// The components a structure constructor gives values to, parents' first; a parent component
// given by keyword covers the slots first..end-1.
constexpr int MAXCONSPARENTS = 100; // ancestors followed; a longer chain (a cycle of bad code) is cut

struct consslotent {
  locsym *comp;
  bool given;
};
struct consparent {
  locsym *comp;
  int first, end;
};
struct conscomps {
  std::vector<consslotent> slots; // kept from one constructor to the next: no allocation once grown
  std::vector<consparent> parents;
};

void conscompsof(const locsym *def, conscomps *cc);
bool closeparen(); // the ")" closing a list is current: 7 at the end of the statement, 6 for another token
void componentdefault(locsym *comp, int pos); // "=> NULL()" or "=> target" of a component
bool omittable(const locsym *comp); // default initialisation or ALLOCATABLE: a constructor may leave it out
// The first slot a keyword names, its last in *last and the component its value is checked
// against in *comp; -1 when no component has that name.
int consslot(const conscomps *cc, const char *name, int len, int *last, locsym **comp);

// ======================================================================================
// Attribute specifications in declarations (attrspec.cpp)
// ======================================================================================

// The attribute keywords; the code of each is its row.
#define ATTRKWS(X)                 \
  X(UNKNOWN,      "unknown")       \
  X(INTENT,       "INTENT")        \
  X(OPTIONAL,     "OPTIONAL")      \
  X(PRIVATE,      "PRIVATE")       \
  X(PUBLIC,       "PUBLIC")        \
  X(POINTER,      "POINTER")       \
  X(ALLOCATABLE,  "ALLOCATABLE")   \
  X(TARGET,       "TARGET")        \
  X(PARAMETER,    "PARAMETER")     \
  X(DIMENSION,    "DIMENSION")     \
  X(EXTERNAL,     "EXTERNAL")      \
  X(INTRINSIC,    "INTRINSIC")     \
  X(SAVE,         "SAVE")          \
  X(AUTOMATIC,    "AUTOMATIC")     \
  X(STATIC,       "STATIC")        \
  X(VOLATILE,     "VOLATILE")      \
  X(BIND,         "BIND")          \
  X(VALUE,        "VALUE")         \
  X(ASYNCHRONOUS, "ASYNCHRONOUS")  \
  X(KIND,         "KIND")          \
  X(LEN,          "LEN")           \
  X(PROTECTED,    "PROTECTED")     \
  X(CONTIGUOUS,   "CONTIGUOUS")

enum attrcode {
#define ATTRCODE(id, keyword) AT_##id,
  ATTRKWS(ATTRCODE)
#undef ATTRCODE
  NATTRKW
};

constexpr int MAXATTRS = NATTRKW - 1; // attributes of one list, each at most once

// The accepted attributes of a list, in the order written.
struct attrlist {
  uint8_t count;
  uint8_t codes[MAXATTRS];
};

struct arrspec;

int attrkw(const char *text, int len); // the code of an attribute keyword, 0 none
int pn90ctof(attrlist *list, uint32_t *mask, arrspec **spec); // 0 read up to "::", 2 no list, -2 abandon
uint32_t applyattrs(locsym *sym, const attrlist *list, uint32_t mask); // the entity's new attribute word
// BIND(C [, NAME = constant]) after the keyword, for attribute lists, BIND statements and
// procedure headings alike: 1 with a NAME (its label in *label, 0 none), 0 without, -2 reported.
int bindspec(uint64_t *label);
// A binding label as the global checks compare it: 64-bit FNV-1a over its characters, never 0
// (0 stands for no label). Labels are case-sensitive; lower turns the text to lower case first.
uint64_t bindlabelhash(const uint8_t *text, int n, bool lower);
int commafrom(int p, bool afterdcolon); // first "," at depth 0 outside constants, 0 none

// The checks of each attribute: 0 when it may be given, 1 after a message.
int chkintent(uint32_t word, locsym *sym);
int chkoptional(locsym *sym);
int chkprivate(uint32_t word);
int chkpublic(uint32_t word);
int chkpointer(uint32_t word, locsym *sym);
int chkallocatable(uint32_t word, locsym *sym);
int chktarget(uint32_t word, locsym *sym);
int chkparameter(uint32_t word, locsym *sym);
int chkexternal(uint32_t word, locsym *sym);
int chkintrinsic(uint32_t word, locsym *sym);
int chksave(locsym *sym);
int chkautomatic(uint32_t word, locsym *sym);
int chkstatic(uint32_t word, locsym *sym);
int chkvolatile(uint32_t word, locsym *sym);
int chkvalue(locsym *sym);
// The entity has the attribute (had) from an earlier statement of its own unit: message 608, and
// true, since the statement gives it nothing new. A use- or host-associated entity's attributes
// are its module's or host's.
bool attragain(const locsym *sym, bool had);

// ======================================================================================
// Declarators and array specifications (declarators.cpp)
// ======================================================================================

constexpr int MAXDIMS = 20; // dimensions of an array; the 21st gives message 23, later ones are dropped

// Dimension flags.
constexpr uint8_t DF_LOWVAR = 0x1;   // lower bound not constant
constexpr uint8_t DF_LOWREQ = 0x2;   // lower bound not constant where constants are required
constexpr uint8_t DF_UPVAR = 0x4;    // upper bound not constant
constexpr uint8_t DF_ASSUMED = 0x8;  // upper bound "*" (assumed size)
constexpr uint8_t DF_NOUPPER = 0x10; // no upper bound (assumed shape)
constexpr uint8_t DF_EXTENT1 = 0x20; // last dimension of a dummy with equal constant bounds
constexpr uint8_t DF_UPREQ = 0x40;   // upper bound not constant where constants are required
constexpr uint8_t DF_DEFERRED = 0x85;// a deferred dimension ":"
constexpr uint8_t DF_BACKWARD = 0x42;// constant lower bound above the upper bound

constexpr uint32_t SA_DEFSHAPE = 0x1; // attribute bit: the symbol is a deferred-shape array

enum arrshape { SHAPE_EXPLICIT = 1, SHAPE_ASSUMED = 2, SHAPE_DEFERRED = 4, SHAPE_ASSUMEDSIZE = 8 };

// Declarator flags; arrayspec takes DECL_DEFERRED and DECL_EXPLICIT as its modes.
constexpr int DECL_FUNCRES = 1;  // a function-result variable is acceptable
constexpr int DECL_EXTERNAL = 2; // an EXTERNAL name is acceptable
constexpr int DECL_COMMON = 4;   // a COMMON member is being declared
constexpr int DECL_DEFERRED = 8; // deferred shape required (ALLOCATABLE or POINTER)
constexpr int DECL_NODUMMY = 16; // dummies are not acceptable
constexpr int DECL_EXPLICIT = 32;// explicit shape required
constexpr int DECL_TYPED = 64;   // a type statement: a function, ENTRY or intrinsic name or an earlier
                                 // named constant may be typed
constexpr int DECL_NAMEDCONST = 128; // a named constant: "*" may stand in every dimension (implied shape)
                                     // and such a list leaves its "," for impliedpos

struct arrdim {
  int64_t lower;
  int64_t upper;
  uint8_t flags; // DF_ bits
  uint8_t hpf;   // HPF distribution bits
};

// An array specification as written (pool "local").
struct arrspec {
  uint32_t rank;  // dimensions kept, at most MAXDIMS
  uint8_t shape;  // arrshape, 0 when no bound was read
  arrdim dims[MAXDIMS];
  int impliedpos; // with DECL_NAMEDCONST, the first "," after a "*" of a list of "*" only, 0 none
};

arrspec *arrayspec(int mode); // "(" at the scan position; none without it or when a bound failed
void setdims(int position, locsym *sym, arrspec *spec);
// The bounds of an allocatable array that an assignment of a whole array (re)allocated to the
// right side's shape: its dimensions become deferred ones of the same rank.
void deferdims(locsym *sym);
int entdecl(locsym **out, int flags);  // 0 declared, -1 entity skipped, -2 abandon the statement
int compdecl(locsym **out, int flags); // 1 declared, 0 failed

// ======================================================================================
// INTERFACE blocks (interface.cpp)
// ======================================================================================

enum intfstate { INTF_NONE = 0, INTF_BLOCK = 1, INTF_BODY = 2, INTF_MODPROC = 3 };

struct gennode;
struct genintf;
struct oprec;

extern int intf_state;
extern genintf *curintf;      // the descriptor of the block being read, none outside a block
extern gennode *unitgenerics; // the unit's generic interfaces in declaration order (pool "local")

void shinterface();
void shabstractintf();      // ABSTRACT INTERFACE: a block without generic specification
void shendinterface();
void shmodproc();
// At the END of a module: the specifics its MODULE PROCEDURE statements named before their
// headings, a function and a subroutine in one generic (691 at the statement).
void intfspecclasses();
void shgenproc();       // PROCEDURE [::] names in a generic block: its specifics
void intffunction(int code, const typedesc *type, int pos); // FUNCTION heading of an interface body
void intfsubroutine();      // SUBROUTINE heading of an interface body
void intfbodyend(int endstmt); // the END of an interface body: 1 an END statement, 0 end of input
void intfreset();           // no block open (unit begin, end of input)
int opspec(char *buf);      // the operator after OPERATOR: its code, 1 after an error
int asgnspec();             // "(=)" after ASSIGNMENT: 0, or -2 after a message
int opcodebyname(const char *name); // the code of operators 2..28 by table name, else 1
const char *opgenname(int code);    // "OPERATOR_" and the table name (one buffer a code), or none
// The generic symbol's name of the OPERATOR(op) or ASSIGNMENT(=) at the token, its operator code
// (0 for ASSIGNMENT) in *opcode, the symbol not made; null after a malformed one's message.
const char *genspecname(int *opcode);
bool genspecahead(); // OPERATOR(, ASSIGNMENT(, READ( or WRITE( at the token: a generic specification
void optypedflt(locsym *sym, int code); // an untyped symbol takes an intrinsic operator's result type
void intfaddspec(genintf *gen, locsym *sym); // a specific procedure of a generic interface
int inintfbody(const locsym *sym); // 1 for a symbol of an interface body's procedure

// ======================================================================================
// HPF data mapping (hpfmap.cpp)
// ======================================================================================

// Align source list: ":", "*" or an index name per item (pool "local").
struct alignitem {
  uint8_t colon; // 1 for a ":" item
  alignitem *next;
};
struct alignsrc {
  uint32_t count;  // items
  uint32_t ncolon; // ":" items
  alignitem *first;
};

// The section triplets of an align target's subscript list (pool "local").
struct triplet {
  uint32_t flag;  // 1: a section triplet
  int64_t lower;
  int64_t upper;
  int64_t stride;
  uint8_t bflags; // nonzero when a bound or the stride is not a constant
};
struct tgtentry {
  triplet trip;
  tgtentry *next;
};
struct tgtsubs {
  uint32_t nsubs; // subscripts
  uint32_t ntrip; // section triplets among them
  tgtentry *first;
};

// Distribution formats (pool "local").
enum distkind : uint8_t { DK_STAR = 0, DK_BLOCK = 1, DK_CYCLIC = 2 };
struct distfmt {
  uint8_t kind;  // distkind
  int32_t size;  // n of BLOCK(n) or CYCLIC(n), 0 when absent
  distfmt *next;
};
struct distfmts {
  uint32_t count;   // formats
  uint32_t nonstar; // formats other than "*"
  distfmt *first;
};

// A mapping as read by alignspec or distspec, for the directive or an attribute list.
struct hpfmapping {
  alignsrc *source;  // ALIGN: the source list, none when not given
  locsym *target;    // ALIGN: the align target, none after WITH * alone
  tgtsubs *subs;     // ALIGN: its section triplets
  distfmts *formats; // DISTRIBUTE: the formats, none when not given
  locsym *procs;     // DISTRIBUTE: the processor arrangement, none when not given
  uint8_t star;      // the HPF byte of a "*" mapping (32 or 64), 0 none
};

void shalign();
void shdistribute();
int alignspec(hpfmapping *m, bool attrform);  // 0, or -2 after a message: drop the statement
int distspec(hpfmapping *m, bool attrform);   // 0, or -2 after a message: drop the statement
int alignchk(locsym *alignee, const alignsrc *source, const tgtsubs *subs, int position); // 0, -1, -2
void alignset(locsym *alignee, locsym *target, const alignsrc *source, uint8_t star);
void alignapply(locsym *alignee, locsym *target, const alignsrc *source, uint8_t star, uint8_t bit);
int distchk(locsym *distributee, const locsym *procs, const distfmts *formats); // 0, -1, -2
void distset(locsym *distributee, const locsym *procs, const distfmts *formats, uint8_t star);
void distapply(locsym *distributee, const distfmts *formats, uint8_t star);
locsym *alignfinal(locsym *sym); // the last symbol of its alignment chain
void hpfalignres();
int hpfmapmix(const expentry *left, const expentry *right); // 1 after message 755, else 0

// ======================================================================================
// Program-unit and procedure headings (headings.cpp)
// ======================================================================================

// Units met in the reporting pass, by kind, for the statistics.
extern int nfuncs;
extern int nsubrs;
extern int nprogs;
extern int nblkdata;
extern int nmodules;
extern int enamemax; // most ENTRY names of one unit
constexpr int MAXENAMES = 1000; // ENTRY names of one unit; the next one gives up the rest of the unit
extern locsym *ENAMES[MAXENAMES]; // the ENTRY symbols of the current unit
extern int nenames;

// ======================================================================================
// COMMON, DATA, DIMENSION and EQUIVALENCE (common.cpp, data.cpp)
// ======================================================================================

extern int datafpno;   // DATA scratch stream slot, 0 when not open
extern int eqvfpno;    // EQUIVALENCE scratch stream slot, 0 when not open
extern int ndatarecs;  // records in the DATA scratch stream
extern int neqvrecs;   // records in the EQUIVALENCE scratch stream

void complistdump();

constexpr int EQVSUBS = 20; // subscripts kept of one EQUIVALENCE object; further ones are message 23

// The scratch record of one EQUIVALENCE object, written in the reporting pass and read back by the
// deferred checks at the unit's first executable statement.
struct eqvrec {
  locsym *sym;           // null when the object was not accepted
  uint32_t nsubs;        // subscripts given (at most EQVSUBS kept)
  int32_t subs[EQVSUBS]; // constant subscript values in order
  int32_t first;         // first character of a substring range, 0 none
  int32_t last;          // last character, 0 none or open-ended
  uint32_t more;         // 1 when another object of the same group follows
  uint32_t line;         // line of the statement
};

int equivobj(locsym **sym, int *nsubs, int32_t *subs, int32_t *first, int32_t *last);

constexpr int NDATAOBJS = 100;   // DATA objects of one statement
constexpr int DATAOBJSIZE = 16;  // bytes of one DATA object entry
constexpr int NDATAVALS = 1000;  // DATA values of one statement
constexpr int DATAVALSIZE = 8;   // bytes of one DATA value entry
extern void *dataobjs;           // the unit's DATA object array (pool "local")
extern void *datavals;           // the unit's DATA value array (pool "local")
constexpr int COMPPATHSIZE = 520;  // bytes of a component path on the DATA component list

// A DATA object entry and a DATA value entry; a scratch record is the object count and the value
// count (u32 each), the objects, the values and the statement's line (u32).
struct dataobjent {
  int32_t nsubs;    // subscripts given, negated when a substring range follows
  int32_t selected; // elements a section selects (-1 not known); 0 for an element or a whole array
  locsym *sym;
};
struct datavalent {
  int32_t repeat;   // repeat count, 1 when none
  int32_t code;     // DT_ code of the constant, DATANULL for NULL(), DATATARGET for a target
};
constexpr int32_t DATANULL = -1;   // the value NULL(), for a pointer object
constexpr int32_t DATATARGET = -2; // a target named as a value, for a pointer object
static_assert(sizeof(dataobjent) == DATAOBJSIZE && sizeof(datavalent) == DATAVALSIZE);

extern int dataok;     // the current DATA set can still be recorded
extern int dataobjcnt; // objects of the current DATA set

// One DATA object, the token before it current; on return the token after it is. 1 read, 0 error.
int dataobj();
int complisthas(const char *path); // 1 listed, 2 part of a longer listed path, 0 not
void *complistadd(const char *path, uint32_t line); // the new node, none when not added
void datareset();                  // per unit: the component list emptied

void shcommon();
void shdata();
void shdimension();
void shequivalence();

// ======================================================================================
// Attribute statements (attrstmt.cpp)
// ======================================================================================

extern uint32_t dfltaccess; // the module's default accessibility: 0, SA_PRIVATE or SA_PUBLIC
extern uint32_t modaccess;  // the default accessibility of the module whose procedures are read
extern uint8_t importbody;  // the interface body being read has an IMPORT statement

uint32_t intentspec(); // "(" IN, OUT or INOUT ")" after INTENT: the intent bits, 0 after a message
bool optcolons();      // an optional "::" before a list; false after a message
bool nextitem();       // the token after an item: true for ",", false at the end (else reported)
// Dummy attributes of names an ENTRY statement may still make dummies.
void laterdummyreset();
bool laterdummyok(locsym *sym); // accepted until the unit's end
void laterdummychk();           // the unit's end: those no ENTRY made dummies
void attrreset();      // per unit: no default accessibility, no IMPORT
void implistdump();
int implisthas(const char *name);
int implistany();                     // some interface body uses IMPORT
int implistinline(const char *line);  // a procedure of the IMPORT list is a token of the line
void implistadd(const char *name);
int linetokpos(const char *line, const char *name); // the line mentions a procedure using IMPORT
int pubok(const locsym *proc);
// An old-style value list after "/": tokens up to the next one-character token while it is ",";
// true at its closing "/", false after a message.
bool skipvalues();
void shautomatic(int kind);
void shallocatable();
void shaccess(int kind);
void shbind();
void shprotected();
void shcontiguous();
void shvalue();
void shimport();

// ======================================================================================
// INTERFACE blocks (interface.cpp)
// ======================================================================================

const char *curintfname(); // name of the open INTERFACE block, or null when it has none

// A generic name, OPERATOR(op) or ASSIGNMENT(=) at the current name token: its generic symbol, or
// none; with a descriptor, the specification must be that block's.
locsym *genspec(int *opcode, const genintf *match);
// The current level's operator (kind 2) or assignment (kind 3) record, created when missing.
oprec *getdefop(int kind, int code, locsym *gensym);
oprec *getdefopat(int level, int kind, int code, locsym *gensym); // at that scoping level

// ======================================================================================
// HPF directives (hpfsentinel.cpp, hpfdirs.cpp)
// ======================================================================================

// HPF bits of a symbol (its hpfbits field).
constexpr uint32_t HPF_ALIGNED = 0x1;
constexpr uint32_t HPF_DISTRIBUTED = 0x2;
constexpr uint32_t HPF_DYNAMIC = 0x4;
constexpr uint32_t HPF_EXTRINSIC = 0x8;
constexpr uint32_t HPF_INHERIT = 0x10;
constexpr uint32_t HPF_PROCESSORS = 0x20;
constexpr uint32_t HPF_SEQUENCE = 0x40;
constexpr uint32_t HPF_TEMPLATE = 0x80;
constexpr uint32_t HPF_REALIGNED = 0x200;
constexpr uint32_t HPF_REDISTRIBUTED = 0x400;
constexpr uint32_t HPF_NOSEQUENCE = 0x800;
constexpr uint32_t HPF_DIMENSION = 0x1000; // attribute lists only: a DIMENSION attribute
constexpr uint32_t HPF_ALIGNDIST = 0x2000; // aligned to a distributed array
constexpr uint32_t HPF_LOCAL = 0x4000;     // EXTRINSIC(HPF_LOCAL)
constexpr uint32_t HPF_GLOBAL = 0x8000;    // EXTRINSIC(HPF)

// The HPF byte of a dimension (dimnode flags2).
constexpr uint8_t HD_BLOCK = 1, HD_CYCLIC = 2, HD_ALIGNED = 4, HD_REALIGNED = 8, HD_INHERIT = 16,
                  HD_STAR = 32, HD_STARNOFMT = 64;
constexpr uint8_t HD_DISTBITS = HD_BLOCK | HD_CYCLIC;

extern int indepnew; // the current INDEPENDENT directive has a NEW clause

extern uint32_t hpfseqdflt; // the SEQUENCE or NOSEQUENCE bit given without a list in the unit

void hpfunitreset();

int hpfsentinel(const char *line); // the line begins with an HPF sentinel and HPF is on

// The specifications an attribute list carries along to its entities.
struct hpfspecs {
  hpfmapping align;
  hpfmapping dist;
  arrspec *dims; // DIMENSION
};

int hpfattrs(uint32_t own, hpfspecs *specs); // the attribute set, 0 after a message, -2 drop
int hpfapply(locsym *sym, int position, uint32_t set, hpfspecs *specs); // 0, or -2: drop
uint32_t extrkind(int report); // prefix bits (8 plus 32 or 16), 0 after an error

void shdynamic();
void shindependent();
void shinherit();
void shprocessors();
void shtemplate();
void shextrinsic(int code, const typedesc *type, int pos);
bool extrprefix(); // an EXTRINSIC prefix inside a prefix chain; false after an error
void shhpfsequence();

// ======================================================================================
// Program-unit and procedure headings (headings.cpp)
// ======================================================================================

constexpr int NSFDUMMIES = 256; // dummies of one statement function

struct defermark;

// A statement function's definition: the types of its dummies and the marks of its body.
struct sftype {
  typedesc type;
  sftype *next;
};
struct sfdef {
  sftype *types;
  defermark *body;
};

void headingsreset(); // per unit: no ENTRY names, no statement-function dummies
void shprogram();
void shsubroutine();
void shfunction(int code, const typedesc *type, int pos); // type prefix code, type, "*n" position
void shblockdata();
void shmodule();
void shentry();
void shexternal();
void shintrinsic();
void shrecursive(int code, const typedesc *type, int pos);
void shpure(int code, const typedesc *type, int pos);
void shelemental(int code, const typedesc *type, int pos);
int shprefix(const stmtkey *row, int code, const typedesc *type, int pos); // 0 handled, -2 no heading
int dumargs(locsym *proc);   // dummies read after "(", 0 after an error
// BIND(C [, NAME = 'text']) after the word BIND: 0, or -2 after an error. The procedure, when
// given, takes its binding label: the NAME text without its blanks at either end, or the name in
// lower case without NAME; a NAME of blanks only leaves it without one.
int bindsuffix(locsym *proc);
void funcsuffixes(locsym *fn); // RESULT and BIND after a FUNCTION's dummies, and the end of statement
void shstmtfunc(locsym *fn); // after the "(" that follows the name
void shcontains();
bool isprocheading(); // the statement after its type or prefix keyword is a procedure heading
void shimpure(int code, const typedesc *type, int pos);
// The steps of opening a unit, shared with the submodule headings: the unit symbol (the current
// token's name when name is null; none after message namemsg), the host links of a contained
// procedure to its host level's twin, a dummy appended, and the flow graph and unit heading.
locsym *openunit(int cls, const char *name, int len, int namemsg);
locsym *hosttwin(const locsym *sym);
void containedlinks(locsym *sym, locsym *twin, bool modhost);
void appendarg(locsym *proc, locsym *dummy);
void unitstarted(int cls, const locsym *sym);

// ======================================================================================
// Submodules and separate module procedures (submodule.cpp)
// ======================================================================================

void shsubmodule();
void shsepbody();                 // MODULE PROCEDURE name outside an INTERFACE block
int shendprocedure();             // END PROCEDURE: a dispatch result
int shendsubmodule();             // END SUBMODULE: a dispatch result
void submodclear();               // a new outermost unit: no submodule is open
void sepbodyclear();              // a new unit: no MODULE PROCEDURE body is open
const char *submodkey();          // the open submodule's table name "ANCESTOR:NAME", none outside one
const char *submodkeyof(const locsym *unit); // that name where the unit is the open submodule
bool insubmodule();               // the unit is a submodule or one of its procedures
// A procedure a USE brought that is private to its module (a specific of one of its generics),
// outside a submodule: no name of this unit's.
inline bool hiddenimport(const locsym *s)
{
  return (s->attrs & SA_USEASSOC) && (s->attrs & SA_PRIVATE) && (s->sclass == SC_FUNC || s->sclass == SC_SUB) &&
         !insubmodule();
}
bool sepkeeps();                  // the module being stored keeps its private entities for submodules
void sepnote(locsym *proc);       // an interface body with the MODULE prefix
locsym *const *sepinterfaces(int *n); // those of the module being read

// ======================================================================================
// USE statement (usestmt.cpp)
// ======================================================================================

extern int usesmodule; // a USE statement of the unit reached its import

// One USE statement naming a module, on the module symbol's extension.
struct userec {
  uint32_t line;
  void *ref;    // not filled
  userec *next;
};

void usereset();
void shuse(const stmtkey *row);
// Message 731 for a module the run does not know; the level remembers that it may define names.
void unknownmodule(const char *name);
bool textahead(const char *word); // the statement text at the scan position begins with word
int listnext(); // 1 when a "," follows; 0 at the end of the statement or after message 6
void usedrop(locsym *sym);

// ======================================================================================
// Procedure prefixes and forward-typed procedures (prefixes.cpp)
// ======================================================================================

// Prefix flags of the heading being read.
constexpr uint32_t PF_ELEMENTAL = 1, PF_PURE = 2, PF_RECURSIVE = 4, PF_EXTRINSIC = 8, PF_HPFLOCAL = 16,
                   PF_HPF = 32, PF_IMPURE = 64, PF_MODULE = 128;

extern uint32_t prefixflags;

void prefixreset();
// A typed FUNCTION heading whose selector names a constant its scope cannot see yet: the selector
// text (stmtbuf from..to), the function it types, and its type once USE has imported the names.
void prefixkindreset();
void prefixkindsave(int code, int from, int to);
void prefixkindbind(locsym *fn);
void prefixkindsettle();
void prefixkinddummy(); // a length naming a dummy argument, once the heading has read them
void setprefix(locsym *proc);   // the flags onto a procedure symbol
void chkpureelem(locsym *proc); // the PURE and ELEMENTAL rules at the end of a procedure
void chkpuredummy(locsym *dummy, int cls);
void chkelemdummy(locsym *dummy);
void ProcFwdAdd(locsym *placeholder);
void ProcFwdTypes(int final); // final: the outermost level has been left
void prefixtypesave(int from, int to); // TYPE(name) of a heading before any unit is open: stmtbuf from..to
void prefixtypeearly(typedesc *t);      // that type, looked up in the function's own scope
void ProcFwdPrefixType(locsym *fn); // the FUNCTION prefix named a type not yet defined
void ProcFwdPrefix(bool last);      // which a USE or type definition of the function may define
void ProcFwdClear();

// ======================================================================================
// IMPLICIT, INTENT, NAMELIST, PARAMETER, POINTER and other specifications (specstmts.cpp)
// ======================================================================================

extern bool saveall; // a SAVE without a list was seen in the unit

extern bool implicit_none; // IMPLICIT NONE in the unit
extern bool implistflag;   // an IMPLICIT with a list in the unit
extern int enumdepth;      // open ENUM blocks

void specreset();
// The groups of a "/name/ item, item /name/ item" list, the first "/" current: group reads the
// name and its closing "/" (none ends the statement); item takes one item with its first token
// current (false ends the statement).
void slashgroups(locsym *(*group)(), bool (*item)(locsym *));
void shsdeffig(int kind);
void shnamelist();
void shparameter();
void shsave();
void shintent();
void shoptional();
void shtarget();
void shpointer();
void shenum();
void shendenum();
void shenumerator();

// ======================================================================================
// ALLOCATE, DEALLOCATE, NULLIFY and pointer assignment (pointers.cpp)
// ======================================================================================

void allocreset(); // the allocation states of the unit's objects (unit begin)
// A construct block, or a branch of one, ends: the bounds an ALLOCATE in it gave an array hold no
// longer after it (another path may have allocated it otherwise), so the array's shape is
// deferred again.
void allocblockwalk(uint32_t serial);
struct allocrec;
extern allocrec *allochead; // the unit's allocation states, none while it allocates nothing
inline void allocblockended(uint32_t serial)
{
  if (allochead) allocblockwalk(serial);
}
// An array passed whole to a procedure whose dummies are not known, which may allocate it anew:
// likewise.
void allocpassed(locsym *sym);
void shallocate();
void shdeallocate();
void shnullify();
void shptrassign(); // also reached from the assignment handler for "=>"
int ptrinittarget(locsym *ptr, int at); // "=> target" initialising a pointer, the "=" read: 0 or -2
bool datatarget(); // the target of a pointer as a DATA value, at its first token: false after a message
bool shprocptrassign();   // a pointer assignment of a procedure pointer: false when it is none
int procptrtarget(locsym *ptr, int pos); // "=> NULL()" or "=> procedure" for ptr, at the "=": 0 or -2
// At a function's END: a function whose result variable is a procedure pointer is no pointer
// itself; it takes SA_PTRRESULT and keeps the result's interface (resultintf).
void ptrresultdone(locsym *unit);
// A reference through procedure-pointer component comp of the designator from..to-1: the record
// of the procedure called, checked against the component's interface, the passed object made
// ready for its argument list unless NOPASS.
locsym *compcallee(const locsym *comp, int sclass, int from, int to);
// The interface named, where the reference stands; none when it is not seen there or names no
// procedure.
locsym *seeniface(const char *name);
// The record a call through a procedure pointer of no symbol of its own references (a component,
// a deferred binding): named name, checked against interface iface (none: not checked), of its
// type when type is none; it names no procedure of the program.
locsym *ifacecallee(const char *name, locsym *iface, const typedesc &type, int sclass);
int purealloc(const locsym *sym);  // 0 a PURE procedure may allocate or nullify it, -1 reported
int puretarget(const locsym *sym); // 0 a PURE procedure may point at it, -1 reported

// ======================================================================================
// CYCLE and EXIT (cycleexit.cpp)
// ======================================================================================

void shcycle();
void shexit();

// ======================================================================================
// STRUCTURE, RECORD, SEQUENCE and Cray pointers (structure.cpp)
// ======================================================================================

void shstructure();
void shendstructure();
void shrec();
void shsequence();
void shcraypointer();

// ======================================================================================
// PROCEDURE declarations (procdecl.cpp)
// ======================================================================================

void shprocedure();
// The end of a specification part (unitend: of the unit): the PROCEDURE(f) names declared before
// f take its class, type and interface.
void procintfsseen(bool unitend);
void procintfsatend();  // a module's END: its PROCEDURE(f) names whose f its CONTAINS part defines
void procintfsforget(); // the unit's pool is emptied: nothing waits

// ======================================================================================
// FORALL (forall.cpp)
// ======================================================================================

int concurrenthdr(); // the header of DO CONCURRENT: 1 when text follows its ")"
int forallindex();   // one index triplet: 0, or -2 after an error
int shforall(); // 1 for a FORALL statement: its action statement follows
void shendforall();
void popforall();

// ======================================================================================
// Initial values and constructors (initvals.cpp)
// ======================================================================================

// The initial value after a declared entity, the scan position on "=" or "/" (anything else: no
// value); nomark: the entity itself is not marked initialised. 0, or -2 to abandon the statement;
// the scan stops before the "," or the end after the value.
int initentity(locsym *sym, int nomark, int pos);

// A structure constructor at the type name, "(" following; mode 0 expression, 1 initialisation.
// 0, or -2 after a message; the closing ")" is the current token.
int structcons(locsym *def, int mode, void **list);

struct initlist; // the values of a constructor, element by element

extern int acdepth;  // array constructors open in the current statement (reset by the statement loop)
extern int acconst;  // every item of the constructor being analysed is constant
extern int actyped;  // the constructor arraycons ended had a type specification

// The scan position on the "(" of "(/" or on "["; mode 0 expression, 1 initialisation of the
// entity. The element type and the element count (-1 when not known). 0 or -2.
int arraycons(locsym *entity, int mode, initlist **list, typedesc *type, int64_t *count);
bool impdocontrol(const char *name); // the name is the control variable of an open constructor implied DO
int impdolevel(const char *name, int len); // the innermost open implied DO the name controls, -1 none

// The integer values of a named-constant array or structure collected from its initial value
// (constcollect.cpp): valuesbegin before the value, whose items stand at constructor depth
// depth (-1: the value is no constructor), valuesend after it.
bool valuedconst(const locsym *sym); // a named constant whose values can be kept
void valuesbegin(const locsym *sym, int depth);
void valuesend(locsym *sym, bool ok);
void valuesitem(uint32_t cls, int64_t elems, int start, int64_t before); // an item from start; before: valuesmark() then
int64_t valuesmark();
void valuesimpdo(int64_t from, int level, bool valued, const int64_t bound[3]); // an implied DO's items from slot from
int valuesstruct(const locsym *def, int nslots); // a structure constructor of an element: its first slot, -1 none
void valuescomp(int base, int slot, int start);  // its component slot's value, analysed from start
void valuesclosed();                             // a constructor closed; acdepth is the depth outside it
void valuesplain(int start, bool known, int64_t v); // a value that is no constructor: a scalar for each element, or a whole constant

// ======================================================================================
// KIND and length selectors (kinds.cpp, selectors.cpp)
// ======================================================================================

extern bool inselector; // a selector expression is being analysed

// One row of a kind table; a table ends with a row of kind 0.
struct kindrow {
  uint32_t kind;
  long double range; // INTEGER: the largest value; REAL, COMPLEX: the largest magnitude; else 0
  double precision;  // REAL, COMPLEX: the precision bound; else 0
  uint8_t code;      // the DT_ code of that kind
};

constexpr int DT_CHAR2 = 27; // type code of the second CHARACTER kind; its type-table row is empty

// A named CHARACTER kind; the list ends with a null name.
struct charkind {
  const char *name;
  int32_t kind;
};

extern const charkind charkinds[];
extern uint8_t kindfamily;            // type-statement code hint of a kind value (SELECTED_*_KIND folds)
extern const uint8_t *dfltkindvec_p;  // default kind by type-statement code, installed by unit begin

const kindrow *kindtable(int code);       // the target's table of a type-statement code, or null
int kindtype(int code, int kind);         // type-statement code and kind -> DT_ code of that kind, 0 none
int chkkind(int code, int64_t kind, int report); // the kind when the target has it, else 0
const uint8_t *dfltkinds();               // the target's default kind by type-statement code
int dfltkind(int code);                   // the default kind of a DT_ code's family, 0 none
int kindname(const char *text, int len);  // a named CHARACTER kind, 0 none
int litkind(int *code, int report);       // a literal's kind suffix after "_": kind, or -2

// The selectors, called after the "(" or "," before them; they leave the token after their part
// current. keyreq: the keyword "LEN=" or "KIND=" is required.
int lensel(int keyreq);           // the length, 0 for "*", ":", automatic or unknown, -2 abandon
int kindsel(int code, int keyreq);// the kind, 0 when none or refused, -2 abandon
int charsel(typedesc *t, int *kind, int *lenpos); // a CHARACTER selector into t: 0, or -2 abandon

// ======================================================================================
// Type specifications in ALLOCATE and array constructors (typespec.cpp)
// ======================================================================================

// The character of the token at *p, 0 for a name or constant, -1 at the end; *p moves past it.
int peekchar(int *p);
// A "type ::" at the scan position: the position after its "::", else 0 (nothing is read).
int typespecahead();
// Reads the type specification that typespecahead found ending at end into *t (code 0 when
// its kind or length is not worked out); 0, or -2 after a message. The scan position is left
// after the "::".
int typespec(int end, typedesc *t);
// The interface of PROCEDURE(type) when it is an intrinsic type ("(" current, the keyword next):
// 1 with the type in *t and the selector's last token current, 0 when it is none (nothing read),
// -2 after a message.
int proctypespec(typedesc *t);
// The parenthesised type parameter values after a derived type's name (the current token; "("
// next): each a value, ":" or "*", with or without its keyword; ")" is left current. 0 or -2.

// ======================================================================================
// WHERE and SELECT CASE (whereselect.cpp)
// ======================================================================================

extern int casedepth; // open SELECT CASE constructs

// Case value forms and construct flags.
constexpr uint8_t CV_RANGE = 0, CV_SINGLE = 1, CV_NOLOW = 4, CV_NOHIGH = 8;
constexpr uint8_t CE_DEFAULT = 2;

// One case value of an open construct (pool "local").
struct casevalue {
  uint8_t flags;    // CV_ form
  cvalue low, high; // the bounds that the form has
  int32_t lowlen;   // CHARACTER lengths of the bounds
  int32_t highlen;
  casevalue *next;
};

// One open SELECT CASE construct.
struct caseent {
  uint32_t family; // compatibility mask of the selector's type: 2 integer, 128 character, 1 logical
  uint8_t code;    // its type code
  uint8_t flags;   // CE_DEFAULT, CV_NOLOW and CV_NOHIGH seen
  casevalue *first, *last;
};

void casereset();
int pn90exp1(int kind); // WHERE, ELSEWHERE, END WHERE; 1 for a WHERE statement
void popwhere();
void maskcheck(int pos); // the type of the mask in expres must be LOGICAL (WHERE and FORALL)
int matchparen(int open); // the ")" matching the "(" at open, read without tokens; 0 none
void skipvalue(); // passes over one value up to a "," or ")" at depth 0, which is left current
// A construct name written on a branch or closing statement (gpos, glen; glen 0 none) against the
// top entry's: 707 when it differs, 708 when need and the named construct's name is missing; a
// match writes the export line with depth when exportline.
void ctnamecheck(int kind, int gpos, int glen, int depth, bool need, bool exportline);
void shselectcase();
void shcase();
void shendselect();
int caseitem(casevalue *out); // 0 filled, -1 no node (not constant or rejected), -2 abandon
void caseadd(const casevalue *node);

// ======================================================================================
// I/O statements and FORMAT (iokeywords.cpp, iostmts.cpp, iospecs.cpp, iolist.cpp, format.cpp,
// waitflush.cpp)
// ======================================================================================

constexpr int NIOSTMTS = 18; // I/O statements, numbered 1 ACCEPT .. 18 PUNCH in the keyword table

// A control-list keyword: letter i of the code gives its value in I/O statement i (blank: not
// allowed there).
struct iokw {
  const char *code;    // NIOSTMTS letters
  const char *keyword;
  uint8_t mask;        // 1 FORTRAN 77, 2 Fortran 90 and later, 3 both
};

// The keyword tables, in the order the dialect bits are tried.
enum iotable { IOT_VMS, IOT_CVF, IOT_DEC, IOT_SUN, IOT_AOS, IOT_OS32, IOT_CRAY, IOT_SGI, IOT_HPUX,
               IOT_NCUBE, IOT_EPC, IOT_LAHEY, IOT_F90, IOT_F77, NIOTABLES };

int iotablefor(int dialectbits, int level);     // the table of a dialect and language level
int iotablerows(int table, const iokw **rows);  // its rows and their count
const iokw *iokwfind(int iono, const uint8_t *name, int len); // under the run settings, or none

// Modes of the I/O-list parser.
constexpr uint32_t IOL_OUTPUT = 0x20000000; // items are referenced
constexpr uint32_t IOL_INPUT = 0x40000000;  // items are set
constexpr uint32_t IOL_DATA = 0x200000;     // DATA objects

extern int listdirflag; // the last format specifier was "*"

void shiolt(const stmtkey *row);
int ioctllist(const stmtkey *row, int positional); // 0 closed, 1 positional item ahead, 2 reported
int ioctlval(char letter);                        // 1 accepted, 0 failed
int fmtspec(int mode); // with the first token read: 0 reported, 1 label or expression, 2 "*", 4, 8 namelist
int iounit(int mode);  // 1 accepted, 0 failed
int iolist(uint32_t mode, int end);   // end 0: up to a top-level separator; 1 analysed, 0 reported
int iosublist(uint32_t mode, int end);
extern int dataimpdo; // implied DOs of a DATA object list open (iolist.cpp)

// The implied DOs of a DATA object list (dataloops.cpp): each loop opened with its variable and,
// when known, its bounds and step; the positions of an object inside them checked at the loops'
// ends against its bounds (176) and length (169). The text of a position runs from..to.
void dataloopreset(); // per statement
void dataloopopen(locsym *var, bool known, int64_t first, int64_t last, int64_t step);
void dataloopclose();
void datasubcheck(locsym *obj, int dim, int from, int to);
void datasubstrcheck(locsym *obj, int lofrom, int loto, int hifrom, int hito);
int iolistopt(uint32_t mode);
void ioreadline(); // the "R" line of a list-directed READ or ACCEPT
void iomarkdesig(uint32_t cls, uint64_t bits, int pos); // the designator expr left in expres, if any
void shformat();
void shwait();
void shflush();
void shasynchronous();

// ======================================================================================
// Assignment, ASSIGN, CALL and CONTINUE (assignment.cpp, asgcompat.cpp, purerules.cpp, callstmt.cpp)
// ======================================================================================

// Assignment compatibility of the left and right types (a length 0 is not known; a structure by
// its local definition or its global number): 1 accepted, 0 rejected. A CHARACTER right side is
// taken as a constant when the last analysis (expres) was one.
// A polymorphic variable or pointer of declared type l takes a value or target of type l or of an
// extension of l, CLASS(*) one of any type: true when the polymorphism alone makes the pair fit.
bool polytakes(uint8_t lpoly, int rcode, const locsym *lstruct, const locsym *rstruct, uint32_t lglo, uint32_t rglo);
int asgcompat(int lcode, int rcode, int llen, int rlen, const locsym *lstruct, const locsym *rstruct,
              uint32_t lglo, uint32_t rglo);
void dtmismatch(const char *inserts); // two derived types differ: the slots hold right, then left
bool protecteddummy(const locsym *sym); // a dummy that a PURE procedure may not define
// The PURE rules: 0 allowed, -1 reported, -2 no symbol.
int purelhs(const locsym *sym); // the symbol may be defined
int purerhs(const locsym *sym); // the symbol may be copied into an object with a pointer inside
struct expresult;
// The designator of an analysis result marked, through its component path when it has one.
void markdesig(const expresult *r, uint64_t bits, int pos);
void shassignment();
void shassign();
void shcall();
void shcontinue();

// ======================================================================================
// Other executable statements (otherexec.cpp)
// ======================================================================================

constexpr int NDBCLAUSES = 37;  // rows of the database clause table
constexpr int NDBLETTERS = 19;  // database statements, one letter each per row
constexpr int DIRNAMEMAX = 100; // letters of a $SETS or $USES name that count

struct dbclauserow {
  const char *letters; // NDBLETTERS letters, one per database statement
  const char *keyword;
};

extern const dbclauserow dbclause[NDBCLAUSES];

char dbletter(int dbno, const char *name, int len); // blank when statement dbno lacks the clause
void dirsetsuses(const char *text, int mode); // OS/32 $SETS (mode 1) and $USES (mode 0)
void dirgoes(const char *text);               // OS/32 $GOES
void shdbstmt(const stmtkey *row);
void shoptions();
void shstop(int kind);
void shreturn();
void shbuffer(int kind);
void shlist();
int wordends(const char *word); // the word at the scan position ends the statement or a blank follows
