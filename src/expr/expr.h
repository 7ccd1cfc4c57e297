// Expressions, intrinsics and calls: the expression analyser, constant arithmetic and folding,
// the intrinsic database, actual argument lists and their checks, generics and defined operators.
#pragma once

#include "../base/base.h"
#include "../symbols/symbols.h"

#include <vector>

struct gloarg; // a dummy entry of a global procedure record

// ======================================================================================
// Expression analyser (expr.cpp)
// ======================================================================================


// Result classes a caller accepts and the analyser answers (one bit), with the option bits.
constexpr uint32_t EX_VALUE = 0x1;        // a scalar value
constexpr uint32_t EX_SCALAR = 0x2;       // a scalar variable designator
constexpr uint32_t EX_ARRAY = 0x4;        // a whole array designator
constexpr uint32_t EX_PROC = 0x8;         // a procedure name
constexpr uint32_t EX_STRUCT = 0x10;      // a scalar derived-type or record designator or value
constexpr uint32_t EXO_CONSTVAL = 0x20;   // option: compute the values of literals
constexpr uint32_t EX_STRUCTARR = 0x40;   // an array of derived type
constexpr uint32_t EXO_BOUND = 0x80;      // option: operands are marked as array bounds
constexpr uint32_t EX_FUNCREF = 0x100;    // a scalar function reference
constexpr uint32_t EX_SECTION = 0x200;    // an array section
constexpr uint32_t EX_STRUCTSECT = 0x400; // a section of a derived-type array
constexpr uint32_t EX_ARRAYEXPR = 0x800;  // an array-valued expression
constexpr uint32_t EX_ARRAYFUNC = 0x1000; // an array-valued function reference
constexpr uint32_t EXO_MATCHOPS = 0x2000; // option: .MATCHES. and .CONTAINS. allowed
constexpr uint32_t EXO_STOPGT = 0x4000;   // option: ">" ends the expression
constexpr uint32_t EXO_STOPCOMMA = 0x8000;// option: "/" before "," or the end ends the expression
constexpr uint32_t EXO_PTROBJ = 0x10000;  // option: a pointer object, looked up without declaring
constexpr uint32_t EXO_ALLOCOBJ = 0x20000;// option: an allocate object, looked up without declaring
constexpr uint32_t EX_ARRCONS = 0x40000;  // an array constructor
constexpr uint32_t EX_STRUCTCONS = 0x80000; // a structure constructor
constexpr uint32_t EX_DTVALUE = 0x100000; // a derived-type scalar value
constexpr uint32_t EX_DTARRAY = 0x200000; // a derived-type array value

// A typed operand value, also the unit of constant arithmetic.
struct opvalue {
  int32_t rank;
  typedesc type;
  uint32_t known;   // the value holds the constant value
  uint32_t isconst; // every part is constant
  cvalue value;
  locsym *sym;      // the designated symbol, none for computed values
};

// Operand flags of an entry and of the result.
constexpr uint8_t EF_FUNCVAL = 1;  // a scalar function value
constexpr uint8_t EF_ARRFUNC = 2;  // an array-valued function value
constexpr uint8_t EF_UNARY = 4;    // the entry is a unary operator without an operand of its own
constexpr uint8_t EF_RANKUNK = 8;  // an array whose rank is not known (the rank held stands for it)

// One entry of the expression stack: an operand with the operator that follows it.
struct expentry {
  int32_t level;    // parenthesis level of the operator; -1 the sentinel of an analysis
  uint8_t op;       // opcode
  uint8_t flags;    // EF_ bits
  uint32_t oppos;   // statement position of the operator
  uint32_t cls;     // exclass bit of the operand
  uint32_t start;   // statement position where the operand starts
  locsym *gen;      // the "OPERATOR_" symbol of a defined operator
  int64_t count;    // elements of the operand, 1 for a scalar, -1 when not known
  opvalue val;
};

constexpr int DESIGPATH = 16; // objects kept of a component chain; deeper steps replace the last

// The result of one analysis, overwritten by the next (nested ones included): callers copy what
// they need before they analyse anything further.
struct expresult {
  typedesc type;
  uint32_t known;
  int32_t rank;
  locsym *lastdt;     // derived type of the last "%" step of a component designator
  locsym *base;       // base object of a component designator
  locsym *sym;        // the designator symbol
  uint32_t isconst;
  cvalue value;
  uint8_t opflags;    // EF_FUNCVAL, EF_ARRFUNC
  uint8_t rankunknown;// an array value whose rank is not known: no rank is compared with it
  int64_t nelems;     // element count, 1 by default, -1 when not known
  uint32_t charlit;   // an operand was a character constant token (cleared by argument lists)
  uint32_t pathstart; // statement positions of a component path text
  uint32_t pathend;
  // The objects of a component designator, the base object first and the one designated last;
  // each is reached through the one before it. Handed to markuse_desig by the callers.
  locsym *path[DESIGPATH];
  int32_t npath;
};

// What is kept of a designator's component path, read from expres just after its designator:
// later analyses overwrite expres. Path entries past npath are never read, so only those in use
// are copied.
struct desigkept {
  locsym *lastdt;
  locsym *base;
  uint32_t pathstart;
  uint32_t pathend;
  int32_t npath;
  locsym *path[DESIGPATH];
};
void keepdesig(desigkept *k); // the component-designator fields expdesig left in expres

constexpr int EXPSTACK = 5000; // expression stack entries; overflow drops the expression
constexpr int EXPNEST = 1000;  // analyses nested inside one another; deeper ones are dropped alike

extern expentry *expstack; // EXPSTACK entries, each written when pushed
extern int expsp;       // entries in use
extern int expstackmax; // most expression-stack entries in use at once
extern expresult expres;
extern int decisions;   // decision count of the cyclomatic complexity, 1 at unit begin

uint32_t expr(uint32_t accepted); // the class bit of the result, 0 when rejected
void doexp(expentry *left, expentry *right); // left's operator on both; the result replaces right
void chkarith(expentry *left, expentry *right);
void chkunary(expentry *e);
void chkconcat(expentry *e);
void chkrelop(expentry *left, expentry *right);
void chklogop(expentry *left, expentry *right);
void chkintres();               // message 509 unless expres is of an integer type
int isinttype(int code);        // 1 for an integer type code, else message 646 and 0
int sametype(const typedesc *a, const typedesc *b); // 1 when compatible, else 0 (538 for types)
bool isarrclass(uint32_t cls);
bool isvalclass(uint32_t cls);
int symrank(const locsym *sym); // dimensions of the symbol, 0 for a scalar or none
void expoverflow();             // the EXPSTACK overflow line, the count and message 166
int finddotword(const uint8_t *name, int len); // the operator of a dot word, OP_NONE for none

// ======================================================================================
// Constant arithmetic (carith.cpp, cprims.cpp)
// ======================================================================================

// Operator codes of the analyser; the relations are the ones constant comparison takes.
enum opcode : uint8_t {
  OP_NONE = 0, OP_END = 1, OP_ADD = 2, OP_SUB = 3, OP_MULT = 4, OP_DIV = 5, OP_EXP = 6, OP_POS = 7,
  OP_NEG = 8, OP_CCAT = 9, OP_GT = 10, OP_GE = 11, OP_EQ = 12, OP_NE = 13, OP_LT = 14, OP_LE = 15,
  OP_NOT = 16, OP_AND = 17, OP_OR = 18, OP_XOR = 19, OP_EQV = 20, OP_NEQV = 21, OP_N = 22, OP_A = 23,
  OP_O = 24, OP_X = 25, OP_MATCHES = 26, OP_CONTAINS = 27, OP_EOR = 28, OP_DEFINED = 29
};

// The result record may be the second operand itself. pos is the message location of 179.
int cbalance(opvalue *a, opvalue *b, int pos); // 1 when both values are known after balancing
void cadd(opvalue *a, opvalue *b, opvalue *result, int pos); // b + a
void cneg(opvalue *a);
void cmul(opvalue *a, opvalue *b, opvalue *result, int pos); // b x a
void cdiv(opvalue *a, opvalue *b, opvalue *result, int pos); // a / b
void cpow(opvalue *a, opvalue *b, opvalue *result, int pos); // a ** b
// result = a relation b (GT..LE), of the default LOGICAL type; known only when both are.
void ccompare(int op, const opvalue *a, const opvalue *b, opvalue *result, int pos);

// 64-bit integer primitives; they wrap and never trap. lldiv needs a divisor other than 0.
int llset(int64_t *out, int32_t v);
int llcmp(const int64_t *a, const int64_t *b); // 0 equal, -1 a < b, 1 a > b
int llneg(int64_t *out, const int64_t *a);
int lladd(int64_t *out, const int64_t *a, const int64_t *b);
int llmul(int64_t *out, const int64_t *a, const int64_t *b);
int lldiv(int64_t *out, const int64_t *a, const int64_t *b); // truncating; MIN / -1 is MIN

void dblset(double *out, double v);
int dblcmp(const double *a, const double *b); // 0 equal, -1 when b is larger, else 1 (NaN too)
void dblneg(double *out, const double *a);
void dbladd(double *out, const double *a, const double *b);
void dblsub(double *out, const double *a, const double *b);
void dblmul(double *out, const double *a, const double *b);
void dbldiv(double *out, const double *a, const double *b);

int basetoll(const char *text, int len, int base, int64_t *out); // 0 converted, 2 a bad digit

// ======================================================================================
// Intrinsic constant folding (folds.cpp, foldinq.cpp, foldtable.cpp)
// ======================================================================================

struct actarg;

// A fold callback: the first argument record, the result type of the reference and the value
// produced; 1 folded, 0 not.
using foldfn = int (*)(actarg *first, const typedesc *result, cvalue *out);

// The intrinsic names each callback serves; the intrinsic database takes its callbacks from here.
struct foldname {
  const char *name;
  foldfn fold;
};
constexpr int NFOLDNAMES = 182;
extern const foldname foldnames[NFOLDNAMES];

int valclass(int code);              // value class of a type code, 0 outside the table
int typekind(const typedesc *t);     // the kind number of a type, 0 when it has none
int32_t elembytes(const typedesc *t);// bytes of one element, a generic code at its default kind; 0 none
int kindsize(int code); // byte size of a type code for KIND inquiries, 0 none
double pow10(int64_t n); // 10 to the power n; 1 for 0, 0 below, stops at infinity

int foldiand(actarg *a, const typedesc *res, cvalue *out);
int foldior(actarg *a, const typedesc *res, cvalue *out);
int foldieor(actarg *a, const typedesc *res, cvalue *out);
int foldishft(actarg *a, const typedesc *res, cvalue *out);
int foldnot(actarg *a, const typedesc *res, cvalue *out);
int foldlen(actarg *a, const typedesc *res, cvalue *out);
int foldichar(actarg *a, const typedesc *res, cvalue *out);
int foldconv(actarg *a, const typedesc *res, cvalue *out);
int foldcmplx(actarg *a, const typedesc *res, cvalue *out);
int foldaimag(actarg *a, const typedesc *res, cvalue *out);
int foldmin(actarg *a, const typedesc *res, cvalue *out);
int foldmax(actarg *a, const typedesc *res, cvalue *out);
int foldlge(actarg *a, const typedesc *res, cvalue *out);
int foldlgt(actarg *a, const typedesc *res, cvalue *out);
int foldlle(actarg *a, const typedesc *res, cvalue *out);
int foldllt(actarg *a, const typedesc *res, cvalue *out);
int foldbge(actarg *a, const typedesc *res, cvalue *out);
int foldbgt(actarg *a, const typedesc *res, cvalue *out);
int foldble(actarg *a, const typedesc *res, cvalue *out);
int foldblt(actarg *a, const typedesc *res, cvalue *out);
int foldabs(actarg *a, const typedesc *res, cvalue *out);
int folddim(actarg *a, const typedesc *res, cvalue *out);
int foldaint(actarg *a, const typedesc *res, cvalue *out);
int foldanint(actarg *a, const typedesc *res, cvalue *out);
int foldmod(actarg *a, const typedesc *res, cvalue *out);
int foldmodulo(actarg *a, const typedesc *res, cvalue *out);
int foldkind(actarg *a, const typedesc *res, cvalue *out);
int foldselck(actarg *a, const typedesc *res, cvalue *out);
int foldselik(actarg *a, const typedesc *res, cvalue *out);
int foldselrk(actarg *a, const typedesc *res, cvalue *out);
int foldallocated(actarg *a, const typedesc *res, cvalue *out);
int foldbitsize(actarg *a, const typedesc *res, cvalue *out);
int folddigits(actarg *a, const typedesc *res, cvalue *out);
int foldepsilon(actarg *a, const typedesc *res, cvalue *out);
int foldhuge(actarg *a, const typedesc *res, cvalue *out);
int foldmaxexp(actarg *a, const typedesc *res, cvalue *out);
int foldminexp(actarg *a, const typedesc *res, cvalue *out);
int foldtiny(actarg *a, const typedesc *res, cvalue *out);
int foldradix(actarg *a, const typedesc *res, cvalue *out);
int foldnproc(actarg *a, const typedesc *res, cvalue *out);
int foldnworkers(actarg *a, const typedesc *res, cvalue *out);
int foldpshape(actarg *a, const typedesc *res, cvalue *out);
int foldsecnds(actarg *a, const typedesc *res, cvalue *out);
int foldsize(actarg *a, const typedesc *res, cvalue *out);
int foldsizeof(actarg *a, const typedesc *res, cvalue *out);
int foldstsize(actarg *a, const typedesc *res, cvalue *out);

// ======================================================================================
// Intrinsic procedure database (intrtable.cpp, intravail.cpp; the search is the merge's)
// ======================================================================================

constexpr uint64_t KW_OPTIONAL = 0x10; // the argument may be left out
constexpr uint64_t KW_ALIAS = 0x20;    // another name of the argument before it; aliases end a list

// One argument keyword of a form; a list ends with a null keyword.
struct intrkw {
  const char *keyword;
  uint64_t flags;
};

// A specific form of an intrinsic procedure.
struct intrdesc {
  int8_t nargs;        // arguments of the form
  uint32_t cls;        // class id
  uint8_t argtype;     // DT_ code the first argument must have; generic codes at their default kind
  uint8_t restype;     // DT_ code of the result; DT_UNK from the arguments
  uint32_t dialects;   // dialect bits in which the form exists (0x8000 HPF)
  uint32_t levels;     // 1 FORTRAN 77, 2 Fortran 90 and later
  foldfn fold;         // null when references are not folded
  const intrkw *keywords;
  uint8_t elemental;   // the result takes the largest rank of the arguments
};

// A row of the name table: the name and its forms in the order they are tried, null-terminated.
struct intrname {
  const char *name;
  const intrdesc *const *forms;
};

constexpr int NINTRNAMES = 607; // rows of the name table; CMPLX has two rows sharing one list

extern const intrname *const intrtable;     // sorted by byte-wise comparison of the names
extern const intrname *const intrtable_end; // just past the last row

const intrdesc *intrfirst(const intrname *row); // the first available form, null none
int intravail(const intrdesc *d);               // 1 when the form exists under the run settings
bool intrissub(uint32_t cls);                   // a subroutine class
bool intrnoref(uint32_t cls);                   // an inquiry class: arguments are not referenced

extern int selreported;  // this reference's first argument fitted no form (message 292 given)
extern int firstargtype; // type code of the first argument where later ones must match it

// ======================================================================================
// Designators (desig.cpp)
// ======================================================================================

extern int substrflag; // the last designator had a substring range
extern int substrlen;  // its length, 0 when a bound is not known
// A designator that ended in a part of its intrinsic-type object: a complex part (%RE, %IM), a
// variable of the part's type, or a type parameter inquiry (%LEN, %KIND), a value that is no
// reference of the object. parttype is the part's type; both are cleared by every designator.
enum desigpartkind { DP_NONE = 0, DP_COMPLEX = 1, DP_INQUIRY = 2 };
extern int partkind;
extern typedesc parttype;

// One subscript or triplet of a subscript list.
constexpr uint8_t SUB_NOLOWER = 1;   // no lower bound written
constexpr uint8_t SUB_VARLOWER = 2;  // the lower bound is not a constant, or a vector subscript
constexpr uint8_t SUB_NOUPPER = 4;   // no upper bound written
constexpr uint8_t SUB_CONST = 32;    // a single constant subscript
constexpr uint8_t SUB_VARUPPER = 64; // the upper bound is not a constant
constexpr uint8_t SUB_VARSTRIDE = 128; // the stride is not a constant

struct subrec {
  uint32_t kind; // 0 single subscript, 1 triplet, 2 vector subscript
  int64_t lower;
  int64_t upper;
  int64_t stride;
  int64_t nvector; // the elements a vector subscript selects, -1 when not known
  uint8_t flags;
};

uint32_t expdesig(uint32_t accepted, locsym **sym, int32_t *rank, uint32_t *isconst,
                  uint32_t *known, cvalue *value, int64_t *count);
// The same for the name at the current token once the caller has looked it up (with LK_INSERT).
uint32_t expdesigof(locsym *s, uint32_t accepted, locsym **sym, int32_t *rank, uint32_t *isconst,
                    uint32_t *known, cvalue *value, int64_t *count);
int sublist(locsym *sym, int *nsect, int *secflag, int64_t *count, int pos); // 0 or -2
extern int64_t subelement; // the element the last subscript list named, from 0 in array element order; -1 not known
int subscript(locsym *sym, int pos, int dim, const dimnode *d, subrec *sub, int64_t *count);
int substring(locsym *sym); // a parenthesised substring range after a CHARACTER entity; 0 or -2
// The range after an entity of length declen (0 not known), a symbol or a literal shown by its
// text; 0 or -2, with the range's first position in *first when substrlen is known.
int substrpart(const locsym *sym, const char *literal, int declen, int64_t *first);
void desigreset();          // what a designator starts from: no substring range and no component path
bool hascolon();            // the parenthesised list ahead holds a ":" at its own level
// A function that an interface body declares, seen outside that body: its name stands for its
// result variable inside the body only; elsewhere it is the function, whatever its result's shape.
bool bodyfunction(const locsym *s);

// ======================================================================================
// Literal constants (literals.cpp)
// ======================================================================================

// Flags of getmeta.
constexpr uint32_t GM_REPORT = 1;   // conformance messages and message 69 for malformed digits
constexpr uint32_t GM_ZHEX = 2;     // Z followed directly by hexadecimal digits is one literal
constexpr uint32_t GM_VALUE = 4;    // compute values (integer, real and complex ones are computed in any case)
constexpr uint32_t GM_TOKREAD = 8;  // the first token is already read
constexpr uint32_t GM_KINDCHAR = 16;// a character constant may carry a kind prefix name_
constexpr uint32_t GM_KINDERR = 32; // report kind errors

// Literal categories getmeta answers; 0 no literal.
enum litcat {
  LIT_NONE = 0, LIT_CHAR = 1, LIT_LOGICAL = 2, LIT_INT = 3, LIT_REAL = 4, LIT_COMPLEX = 5,
  LIT_HOLL = 6, LIT_ZHEX = 7, LIT_BQ = 8, LIT_OQ = 9, LIT_XQ = 10, LIT_YQ = 11, LIT_ZQ = 12,
  LIT_QO = 13, LIT_QX = 14, LIT_OCTAL = 15, LIT_PARAM = 18, LIT_OCTB = 19, LIT_QL = 20,
  LIT_QR = 21, LIT_QB = 22, LIT_QZ = 23, LIT_DOLLAR = 24, LIT_STRUCT = 25
};

constexpr int LITDEPTH = 6; // literals scanned inside literals (complex parts, kind suffixes)

int getmeta(uint32_t flags, typedesc *type, cvalue *value, uint32_t *known);
// getmeta of a token that is the name of the scalar named constant sym, looked up already and
// followed by no constant or parenthesis, without flag GM_KINDCHAR: the name is not looked up again.
int getnamedconst(locsym *sym, uint32_t flags, typedesc *type, cvalue *value, uint32_t *known);
// At a "(" just read: true when getmeta's trial of a complex literal there would find none and
// leave nothing behind but the kind hint every scan resets (reset here). So it is before a plain
// name that names no constant and no structure: a name never starts a part of a complex literal,
// and only those names, or a name with a note, leave a mark when the trial reads them.
bool nocomplexat();

// ======================================================================================
// Argument checks against dummy arguments (declmod.cpp, argmatrix.cpp, argcheck.cpp,
// argrelaxed.cpp, argmap.cpp, sfargcheck.cpp)
// ======================================================================================

bool isdeclmod(const locsym *sym); // a module procedure of the host module, already defined

struct sftype;

// The argument kinds that pair a dummy with an actual argument (the AC_ codes 0 to 7), with the
// name and article message 250 shows; NULL, an omitted argument, is never named.
constexpr int NARGKINDS = 8;

// Entries of the kind matrix, one row per dummy kind and one column per actual kind.
enum argpair { AP_NO = 0, AP_YES = 1, AP_CHECK = 2, AP_OMITTED = 3, AP_NEVER = 9 };

int argmatrix(int dummykind, int actualkind); // the entry; -1 for a kind outside 0..7
const char *argkindname(int kind);            // "SCALAR" ...; "" for NULL and outside
const char *argkindarticle(int kind);         // "a" or "an"

// Steps shared by both checks: null records, usage bit 0x1000, the OS/32 Hollerith retyping and
// the kind matrix with messages 250 and 258. True when the type, size and shape checks follow;
// *dummykind receives the dummy's kind.
bool argkindcheck(actarg *arg, int isvalue, int isconst, const gloarg *dummy, int *dummykind);

void chkarg(actarg *arg, int isvalue, int isconst, const gloarg *dummy, int elemental);
void chkarg_glo(actarg *arg, int isvalue, int isconst, const gloarg *dummy, int elemental);
void chkargrank(const actarg *arg, int actualkind, int64_t count, const gloarg *dummy, int dummykind);
int chkargmap(locsym *sym, const gloarg *dummy, int explicitintf); // 0, -1 or -2
void chksfarg(const typedesc *type, const sftype *dummy, int isvalue, int isconst, int bodysets);

// The current statement's source line names a procedure whose interface body uses IMPORT, so
// that type findings about it are not made; the line is read once per statement.
bool relaxedline();

// ======================================================================================
// Defined operators and defined assignment (operators.cpp)
// ======================================================================================

// 0 resolved (right holds the result), -1 defined without signatures, -2 no defined operator.
int opresolve(expentry *left, expentry *right, const char *name);
// 1 when a defined assignment takes the two sides (structures local or global, ranks), else 0.
int asgresolve(int lcode, int rcode, const locsym *lstruct, const locsym *rstruct, uint32_t lglo,
               uint32_t rglo, int32_t lrank, int32_t rrank, int pos);

// ======================================================================================
// Actual argument lists (arglist.cpp)
// ======================================================================================

// The result of the last call, read by the designator analysis after a function reference.
struct callres {
  cvalue value;      // a folded intrinsic reference
  uint32_t known;
  int32_t rank;      // rank of an array result
  uint32_t isconst;
  uint32_t nelems;   // element count of an array result, 0 when not known
  uint32_t elemental;
  uint32_t rankunknown; // the rank of the array result is not known
};

extern callres callresult;
// A reference of the statement called a procedure of the program named like an intrinsic that
// another dialect or level has: a value that holds one may be a constant there. Cleared by its
// readers.
extern bool otherintrinsic;

// Entered after the procedure name; 0 abandoned, 1 analysed, 3 a function with an array result.
// *subst receives the symbol that replaced the called one, or null.
int arglist(locsym *sym, uint32_t opts, locsym **subst);

// The passed object of a type-bound reference x%b(args), set just before the arglist of the
// bound procedure, which takes it as the argument at its passed-object dummy.
struct passedobj {
  bool pending;
  int from, to;         // the object's designator in the statement: from..to-1
  const char *passarg;  // the dummy PASS names, null for the first
};
extern passedobj pendingpass;

constexpr uint32_t ARGSUPPLIED = 0; // statement position of an argument the analysis supplied

// One actual argument of a call, chained in argument order.
struct actarg {
  uint32_t cls;       // exclass bit; 0 omitted, an alternate return, %VAL, %REF or %DESCR
  uint32_t pos;       // statement position where it starts; ARGSUPPLIED when not written
  uint32_t index;     // the dummy position it is bound to, 0-based
  uint32_t otherunit; // its structure type lives in another, already merged unit
  uint32_t count;     // element count (the size, in bytes for data)
  uint8_t kind;       // accesskind, AC_NULL at first
  uint8_t rankunknown;// an array whose rank is not known: its rank is not checked
  uint8_t target;     // a designator of an object with TARGET or POINTER, or a part of one
  opvalue op;
  actarg *next;
};

// The text of one actual argument of a call, for the listings and the database: a CHARACTER
// literal's characters, else the statement text of the argument (encoded constants included, so
// it is read by its length).
struct argtext {
  char *text;
  uint32_t len;
  uint8_t literal;
  argtext *next;
};

// One analysed call of a procedure, appended to the callee's list even when its analysis fails.
struct callrec {
  uint32_t line;
  argtext *args;
  callrec *next;
};

constexpr int INTRFLAGS = 30; // dummy flags of an intrinsic reference, one per argument position

struct gencand;

// The working state of one argument list; a nested call has its own.
struct callstate {
  locsym *sym;           // the called symbol
  uint32_t opts;         // the caller's option word
  qlist *pool;           // "actargs"
  actarg *head;
  actarg *tail;
  uint32_t nread;        // arguments read so far
  uint8_t *flags;        // one byte per dummy: it has an actual argument
  uint32_t nflags;
  int known;             // the callee has a global record
  uint32_t number;       // its number, 0 none
  unsigned char *glorec; // that record (a glosym with its entries)
  uint32_t ndummies;
  gencand *cands;        // the candidates of a generic callee
  gencand *chosen;
  const unsigned char *genrec;           // a generic callee's own record
  std::vector<unsigned char> chosenbuf;  // the chosen specific's record, glorec once chosen
  const intrname *row;   // intrinsic references: the name row, its entry and the form in use
  const intrdesc *const *entry;
  const intrdesc *form;
  intrdesc bessel;       // BESSEL_JN and BESSEL_YN: the form of this reference
  int32_t ranks[INTRFLAGS];
  int64_t sizes[INTRFLAGS];
  int srkpos[3];         // SELECTED_REAL_KIND: positions of P, R and RADIX, -1 not given
  int checking;          // cleared by the first failed check
  int kwseen;
  uint32_t posshift;      // positions skipped by a MASK given at DIM's place
  int reorder;
  int allconst;
  int rankunknown;       // an argument whose rank the result's rank may follow is not known
  int altret;            // an alternate return was reported obsolescent
  int hpfmap;            // HPF mapping checks are on for this call
  callrec *call;
  argtext *texttail;
  int hasext;            // the call record is on the callee's list
};

// The steps of arglist by kind of callee (arglist.cpp, argintr.cpp, argplain.cpp); an argument
// routine answers -1 when the list is abandoned.
actarg *newarg(callstate *cs, int pos); // a record at the end of the chain, bound to the next position
int argkeyword(char *keyword);          // a "name=" keyword read into keyword: its position, else 0
int sfargument(callstate *cs, actarg *a);
int intrargument(callstate *cs, actarg *a);
int plainargument(callstate *cs, actarg *a);
void besselform(callstate *cs);         // the form of this BESSEL_JN or BESSEL_YN reference
void srkpadding(callstate *cs);         // SELECTED_REAL_KIND's missing arguments supplied
int intrfinish(callstate *cs);          // result of an intrinsic reference: 1, or 3 for an array
void intrabandon(callstate *cs);        // an untyped intrinsic still gets its result type
void plainmissing(callstate *cs);       // the dummies of a known callee left without an argument
void genericsetup(callstate *cs);       // the candidates of a generic callee
// A generic's argument after its analysis: -1 abandons the list, 1 when an intrinsic of the
// generic's name took it over (the rest of the list is an intrinsic reference), else 0.
int genericargument(callstate *cs, actarg *a, const char *keyword, int kwbefore, const expresult &r);
void genericfinish(callstate *cs);      // the final choice and its missing arguments
void zebcommand(int code);              // the data-export line of a call that starts a command

int parendepth(const char *text, int n); // "(" minus ")" in the first n characters
callrec *newcallrec();                                // a record for the current statement line
void addargtext(callstate *cs, int start, int end);   // the text of the argument at start..end-1
int keepcallrec(callstate *cs); // the call record on the callee's list; 0 without an extension

// The global result type of a FUNCTION record given to a function symbol.
void setfntype(locsym *sym, const unsigned char *glorec);

// The index of the dummy named by a keyword; -2 after message 716 or 682.
int dumkeyidx(const char *keyword, int pos, uint8_t *flags, const unsigned char *glorec);
int chkmissing(const unsigned char *glorec, const uint8_t *flags); // -1 after message 681
int candmissing(const gencand *cand);                              // -1 after message 681

// Dummy entry i of a global FUNCTION or SUBROUTINE record, null past the last.
const gloarg *gloargat(const unsigned char *glorec, uint32_t i);

actarg *argbyidx(actarg *chain, uint32_t index); // the record bound to that index, null none
actarg *argreorder(actarg *chain, qlist *pool);  // the chain in index order, copied into pool if need be

// The result type of an intrinsic reference from its arguments; nothing for a form that expects
// arguments when there are none.
void intrtype(actarg *chain, const intrdesc *form, typedesc *out);

constexpr int INTRPOSMAX = 30; // argument positions whose rank and size an intrinsic reference keeps

// The result rank of an intrinsic reference from the positions given and their ranks (INTRPOSMAX
// each); *elemental is set for an elemental form with an array argument.
// The elements of an array result of the given rank, 0 when not known.
int64_t intrelems(const intrdesc *form, const uint8_t *present, const int32_t *ranks, const int64_t *sizes,
                  int32_t rank, uint32_t elemental);
int32_t intrrank(locsym *sym, const intrdesc *form, const uint8_t *present, const int32_t *ranks,
                 uint32_t *elemental);

// The index of a keyword in the form's keyword list; -2 after message 718 or for a null argument.
int intrkeyidx(const char *keyword, int pos, const uint8_t *flags, const intrdesc *form);

// The first argument (index 0) selects the form from *entry on; later ones get the type they must
// have in *reqtype. 0 when no form fits (message 292 when report is set).
int intrsel(int report, uint32_t index, actarg *chain, const typedesc *type, const intrname **row,
            const intrdesc *const **entry, const intrdesc **form, int *reqtype);

// The type check of an argument after the first against the type its position requires.
void intrargtype(const intrdesc *form, const actarg *arg, int required);

// Whether a reference that was not folded counts as a constant expression.
int intriscon(const intrdesc *form, const typedesc *result, int allconst);

// One intrinsic argument analysed by the accepted set of its class and position: its class, 0 on
// failure; *type, *rank and *typeknown describe it.
uint32_t intrarg(int index, int pos, const intrdesc *form, typedesc *type, int32_t *rank, int *typeknown);

// The semantic checks of one intrinsic argument; 0 when a check that stops checking failed.
int intrchk(int index, int32_t rank, actarg *chain, actarg *arg, const intrdesc *form);

const char *intrkwat(const intrdesc *form, int index);           // keyword at index, "" past the list
bool intriskw(const intrdesc *form, int index, const char *word); // the keyword at index is word

// Usage marking of an intrinsic argument's designator by the intent of its position.
void intrusage(int index, int pos, const intrdesc *form, const expresult &r);

extern locsym *movealloc_from; // MOVE_ALLOC: the FROM argument of the reference, with its rank
extern int32_t movealloc_rank;

// ======================================================================================
// Defined operators and defined assignment (operators.cpp)
// ======================================================================================

// One operand or the result of a signature.
struct sigslot {
  uint32_t rank;
  typedesc type;
};

// The operand signature of one procedure implementing a defined operator or assignment, chained in
// declaration order on its oprec. For assignment slot 1 is the variable, slot 2 the expression
// and slot 3 a copy of slot 1; slot 2 has type code 0 for a unary operator.
struct opsig {
  sigslot s1;
  sigslot s2;
  sigslot s3;
  opsig *next;
};

void optypecopy(const typedesc *src, typedesc *out);
opsig *olopd1(oprec *op, locsym *proc, int kind); // kind 2 operator, 3 assignment
opsig *opsigadd(oprec *op, const sigslot *s1, const sigslot *s2, const sigslot *s3);
oprec *findopdef(int code, const char *name);
// An operator INTERFACE block is being read or an open scoping level has defined operators: only
// then can findopdef find a record.
bool opdefsopen();
oprec *findasgdef();
genintf *findintf(uint32_t kind, int code, const locsym *gensym);
bool intfempty(const genintf *gen);
specnode *intfspecific(const genintf *gen, const locsym *sym); // its entry of that procedure, or null

// ======================================================================================
// Generic resolution (generic.cpp)
// ======================================================================================

// A specific procedure of a generic interface competing for one reference.
struct gencand {
  uint32_t alive;
  int32_t ndummies;
  uint32_t nmatched;
  uint32_t score;
  uint32_t lastidx;
  uint8_t lastscore;
  uint8_t untaken;         // its dummy for the last argument cannot take that argument's type
  char name[MAXNAME + 1];
  uint8_t *flags;          // a byte per dummy: it has an actual argument
  uint32_t globalnum;
  gloarg *dummies;         // copies of the specific's dummy entries
  gencand *next;
};

gencand *gencands(locsym *gen, const unsigned char *glorec, qlist *pool); // null: no candidates
// The generic binding the next reference calls, as a generic of its specific bindings' procedures
// (typebound.cpp); its symbol has no record of its own, and the reference takes the interface.
extern genintf *boundgeneric;
uint32_t genmaxargs(const gencand *list, const unsigned char *glorec); // the most dummies of a candidate
uint8_t argscore(const actarg *a, const gloarg *d); // score bits of an actual argument against a dummy
// Scores the argument against the live candidates (binding it by keyword or by its position
// nbefore); the best candidate, or null.
gencand *genscore(gencand *list, uint32_t nbefore, const char *keyword, const actarg *arg);
// Every live candidate's dummy refused the last argument's type: they all drop out (true).
bool genuntaken(gencand *list);
// A generic named like a derived type that no specific takes is the type's structure constructor.
bool constructorgeneric(const locsym *gen);
// -1 after message 834 when no candidate is left (silent for an elemental generic's record), else 0.
int gennomatch(const gencand *list, const locsym *gen, const unsigned char *glorec);
// The entry of an intrinsic form of the generic's name that fits the argument better than the best
// candidate, with the argument's index in *index; null when none does (*row is cleared when no
// form even scored equal).
const intrdesc *const *genintrin(const gencand *best, const char *keyword, actarg *first, const actarg *arg,
                                 uint32_t position, const intrname **row, uint32_t *index);
gencand *genbest(gencand *list, gencand *best, uint32_t nargs); // the final choice
gencand *gennoargs(gencand *list); // the live candidate without dummies, or null
// A module procedure that a generic of its own name lists beside other specifics: the store's
// record of the name is the procedure's, yet a reference of the name is the generic's.
bool generictwin(const locsym *sym);
// A generic listing the procedure of record num by its record alone (one of its own name that
// came by USE from another module).
bool genericlists(const locsym *gen, uint32_t num);
void genambig(const gencand *list, const gencand *choice, const locsym *gen); // message 696
