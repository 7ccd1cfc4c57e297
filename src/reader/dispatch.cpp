// Statement dispatch: the handler of every statement kind, as one adapter a kind in kind order,
// and the table indexed by stmtkind that the keyword list builds from them (a kind without an
// adapter does not compile).
#include "reader.h"

#include "../driver/driver.h"
#include "../statements/statements.h"
#include "../symbols/symbols.h"

#include <array>

// A dispatch of the given kind; the adapters name each handler with the arguments it takes.
#define ON(kind, call)                                                                             \
  static int disp_##kind(const stmtkey *row)                                                       \
  {                                                                                                \
    (void)row;                                                                                     \
    call;                                                                                          \
    return DR_DONE;                                                                                \
  }
// For handlers whose answer matters: nonzero becomes the code given as form, zero becomes DR_DONE.
// CLASS, GENERIC and FINAL pass the call negated with DR_UNRECOGNISED as the form, so there it is
// a zero answer from the handler that rejects the statement.
#define ONLINE(kind, call, form)                                                                   \
  static int disp_##kind(const stmtkey *row)                                                       \
  {                                                                                                \
    (void)row;                                                                                     \
    return (call) ? form : DR_DONE;                                                                \
  }
// For kinds whose expression is itself the dispatch code. The value goes back to the caller of
// dispatch unchanged, so it has to be one of the codes that caller understands; ON, by contrast,
// throws the handler's answer away. UNDEFINED and VIEW give a constant and call nothing.
#define AS(kind, result)                                                                           \
  static int disp_##kind(const stmtkey *row)                                                       \
  {                                                                                                \
    (void)row;                                                                                     \
    return result;                                                                                 \
  }

// A handler that serves several kinds, such as shiolt, shtypedecl or shdbstmt, tells them apart by
// row, the adapter's own parameter; others get an SK_ constant. Arguments and conditions are
// evaluated when the statement is dispatched, so stmtlabel, intf_state and hpfstmt must be set by
// then. MAP, UNION and their END forms do nothing here and still count as done. The kind is used
// only beside ##, which is why NULL can be an entry: it is pasted as written and not expanded as
// the macro. The order of the entries has no effect on the table.
ON(ACCEPT,          shiolt(row))
ON(ASSIGN,          shassign())
ON(AUTOMATIC,       shautomatic(SK_AUTOMATIC))
ON(BACKSPACE,       shiolt(row))
ON(BLOCKDATA,       shblockdata())
ON(BYTE,            shtypedecl(row))
ON(CALL,            shcall())
ON(CHARACTER,       shtypedecl(row))
ON(CLOSE,           shiolt(row))
ON(COMMON,          shcommon())
ON(COMPLEX,         shtypedecl(row))
ON(CONTINUE,        shcontinue())
ON(DATA,            shdata())
ON(DECODE,          shiolt(row))
ON(DEFINEFILE,      shiolt(row))
ON(DELETE,          shiolt(row))
ON(DICTIONARY,      shinclude(SK_DICTIONARY))
ON(DIMENSION,       shdimension())
ON(DO,              shdo())
ON(DOUBLECOMPLEX,   shtypedecl(row))
ON(DOUBLEPRECISION, shtypedecl(row))
ONLINE(ELSE,        shif(SK_ELSE), DR_IFACTION)
ONLINE(ELSEIF,      shif(SK_ELSEIF), DR_IFACTION)
ON(ENCODE,          shiolt(row))
AS(END,             endstmt(false))
ON(ENDDO,           shenddo(stmtlabel))
ON(ENDFILE,         shiolt(row))
ONLINE(ENDIF,       shif(SK_ENDIF), DR_IFACTION)
ON(ENDMAP,          (void)0)
ON(ENDSTRUCTURE,    shendstructure())
ON(ENDUNION,        (void)0)
ON(ENTRY,           shentry())
ON(EQUIVALENCE,     shequivalence())
ON(EXTERNAL,        shexternal())
ON(FIND,            shdbstmt(row))
ON(FORMAT,          shformat())
ON(FUNCTION,        shfunction(0, nullptr, 0))
ON(GOTO,            shgoto())
ONLINE(IF,          shif(SK_IF), DR_IFACTION)
ON(IMPLICIT,        shsdeffig(SK_IMPLICIT))
ON(IMPLICITNONE,    shsdeffig(SK_IMPLICITNONE))
ON(INCLUDE,         shinclude(SK_INCLUDE))
ON(INQUIRE,         shiolt(row))
ON(INTEGER,         shtypedecl(row))
ON(INTRINSIC,       shintrinsic())
ON(LOGICAL,         shtypedecl(row))
ON(MAP,             (void)0)
ON(NAMELIST,        shnamelist())
ON(OPEN,            shiolt(row))
ON(OPTIONS,         shoptions())
ON(PARAMETER,       shparameter())
ON(PAUSE,           shstop(SK_PAUSE))
ON(POINTER,         selpointer())
ON(PRINT,           shiolt(row))
ON(PROGRAM,         shprogram())
ON(PUNCH,           shiolt(row))
ON(READ,            shiolt(row))
ON(READBINARY,      shiolt(row))
ON(READFREE,        shiolt(row))
ON(REAL,            shtypedecl(row))
ON(RECORD,          shrec())
ON(RENAME,          shiolt(row))
ON(RETURN,          shreturn())
ON(REWIND,          shiolt(row))
ON(REWRITE,         shiolt(row))
ON(SAVE,            shsave())
ON(STATIC,          shautomatic(SK_STATIC))
ON(STOP,            shstop(SK_STOP))
ON(STRUCTURE,       shstructure())
ON(SUBROUTINE,      shsubroutine())
ON(TYPE,            seltype(row))
AS(UNDEFINED,       DR_UNRECOGNISED)
ON(UNION,           (void)0)
ON(UNLOCK,          shiolt(row))
ON(VIRTUAL,         shdimension())
ON(VOLATILE,        shvolatile())
ON(WRITE,           shiolt(row))
ON(WRITEBINARY,     shiolt(row))
ON(WRITEFREE,       shiolt(row))
ON(TASKCOMMON,      shcommon())
ON(LOCALCOMMON,     shcommon())
ON(RECURSIVE,       shrecursive(0, nullptr, 0))
ON(DOUBLE,          shtypedecl(row))
ON(BUFFERIN,        shbuffer(SK_BUFFERIN))
ON(BUFFEROUT,       shbuffer(SK_BUFFEROUT))
ON(ALSO,            shdbstmt(row))
ON(COMMIT,          shdbstmt(row))
ON(CONNECT,         shdbstmt(row))
ON(DISCONNECT,      shdbstmt(row))
ON(ERASE,           shdbstmt(row))
ON(FETCH,           shdbstmt(row))
ON(FREE,            shdbstmt(row))
ON(GET,             shdbstmt(row))
ON(INVOKE,          shinclude(SK_INVOKE))
ON(KEEP,            shdbstmt(row))
ON(MODIFY,          shdbstmt(row))
ON(NULL,            shdbstmt(row))
ON(READY,           shdbstmt(row))
ON(RECONNECT,       shdbstmt(row))
ON(ROLLBACK,        shdbstmt(row))
ON(STORE,           shdbstmt(row))
ON(USE,             seluse(row))
ON(WITHIN,          shdbstmt(row))
ON(ALLOCATABLE,     shallocatable())
ON(ALLOCATE,        shallocate())
ON(CASE,            shcase())
AS(CONTAINS,        containsstmt())
ON(CYCLE,           shcycle())
ON(DEALLOCATE,      shdeallocate())
ONLINE(ELSEWHERE,   pn90exp1(SK_ELSEWHERE), DR_WHEREACTION)
ON(ENDINTERFACE,    shendinterface())
ON(ENDSELECT,       shendselect())
ON(ENDTYPE,         shendtype())
ONLINE(ENDWHERE,    pn90exp1(SK_ENDWHERE), DR_WHEREACTION)
ON(EXIT,            shexit())
ON(INTENT,          shintent())
ON(INTERFACE,       shinterface())
ON(MODULE,          shmodule())
ON(MODULEPROCEDURE, intf_state != INTF_NONE ? shmodproc() : shsepbody())
ON(NULLIFY,         shnullify())
ON(OPTIONAL,        shoptional())
ON(PRIVATE,         shaccess(SK_PRIVATE))
ON(PUBLIC,          shaccess(SK_PUBLIC))
ON(SELECTCASE,      shselectcase())
ON(SEQUENCE,        hpfstmt ? shhpfsequence() : shsequence())
ON(TARGET,          shtarget())
ONLINE(WHERE,       pn90exp1(SK_WHERE), DR_WHEREACTION)
ONLINE(FORALL,      shforall(), DR_FORALLACTION)
ON(ENDFORALL,       shendforall())
ON(PURE,            shpure(0, nullptr, 0))
ON(ALIGN,           shalign())
ON(DISTRIBUTE,      shdistribute())
ON(DYNAMIC,         shdynamic())
ON(INDEPENDENT,     shindependent())
ON(INHERIT,         shinherit())
ON(PROCESSORS,      shprocessors())
ON(REALIGN,         shalign())
ON(REDISTRIBUTE,    shdistribute())
ON(TEMPLATE,        shtemplate())
ON(EXTRINSIC,       shextrinsic(0, nullptr, 0))
AS(VIEW,            DR_UNRECOGNISED)
ON(NOSEQUENCE,      shhpfsequence())
ON(ELEMENTAL,       shelemental(0, nullptr, 0))
AS(ENDBLOCKDATA,    endstmt(false))
AS(ENDFUNCTION,     endstmt(false))
AS(ENDMODULE,       endstmt(true))
AS(ENDPROGRAM,      endstmt(true))
AS(ENDSUBROUTINE,   endstmt(false))
ON(BIND,            shbind())
ON(WAIT,            shwait())
ON(VALUE,           shvalue())
ON(FLUSH,           shflush())
ON(ASYNCHRONOUS,    shasynchronous())
ON(BLOCK,           shblock())
ON(ENDBLOCK,        shendblock())
ON(IMPORT,          shimport())
ON(ENUM,            shenum())
ON(ENDENUM,         shendenum())
ON(ENUMERATOR,      shenumerator())
ON(ABSTRACTINTERFACE, shabstractintf())
ON(PROCEDURE,       shprocedure())
ON(ASSOCIATE,       shassociate())
ON(ENDASSOCIATE,    shendassociate())
ON(CRITICAL,        shcritical())
ON(ENDCRITICAL,     shendcritical())
ON(ERRORSTOP,       shstop(SK_ERRORSTOP))
ON(SELECTTYPE,      shselecttype())
ON(TYPEIS,          shtypeguard(SK_TYPEIS))
ON(CLASSIS,         shtypeguard(SK_CLASSIS))
ON(CLASSDEFAULT,    shtypeguard(SK_CLASSDEFAULT))
ONLINE(CLASS,       !shclassdecl(), DR_UNRECOGNISED)
ONLINE(GENERIC,     !shgeneric(), DR_UNRECOGNISED)
ONLINE(FINAL,       !shfinal(), DR_UNRECOGNISED)
ON(SUBMODULE,       shsubmodule())
AS(ENDSUBMODULE,    shendsubmodule())
AS(ENDPROCEDURE,    shendprocedure())
ON(IMPURE,          shimpure(0, nullptr, 0))
ON(PROTECTED,       shprotected())
ON(CONTIGUOUS,      shcontiguous())

#undef ON
#undef ONLINE
#undef AS

using dispfn = int (*)(const stmtkey *row);

// What dispatch needs of a keyword row: the index and the adapter to store there. It serves only
// to carry the list from byrow into disptab.
struct dispent {
  // Used as an index without a check, so it has to lie between 0 and MAXSTMTKIND.
  int kind;
  dispfn fn;
};

// Of the ten columns of a keyword row only kind is kept, pasted once behind SK_ and once behind
// disp_: a row of kind IF becomes {SK_IF, disp_IF}. The rows stand in keyword order, not kind
// order, so this array cannot be indexed by kind itself. More rows than NSTMTKEYS do not compile,
// so that constant has to keep step with the list.
static constexpr dispent byrow[NSTMTKEYS] = {
#define STMTKEY(kw, ty, io, db, kind, num, f77, f90, latest, own) {SK_##kind, disp_##kind},
#include "stmtkeys.def"
#undef STMTKEY
};

// The same adapters placed by kind, so that a dispatch costs one look-up however long the keyword
// list is. The extra element makes MAXSTMTKIND itself a valid index.
static const std::array<dispfn, MAXSTMTKIND + 1> disptab = [] {
  // The empty braces set each entry to null. A kind that no keyword row names keeps that null, and
  // dispatch relies on it to refuse the kind.
  std::array<dispfn, MAXSTMTKIND + 1> t{};
  // Rows that share a kind store the same pointer again, since both columns are pasted from one
  // name; neither duplicates nor the order of the rows change the result.
  for (const dispent &e : byrow) t[e.kind] = e.fn;
  return t;
}();

// Runs the handler of the row's kind and returns the code that tells the caller what is left to
// do. For a row of kind SK_ELSE the table gives disp_ELSE, which calls shif(SK_ELSE) and returns
// DR_IFACTION if that answers nonzero, DR_DONE if not. The handler's effects have taken place by
// the time the code comes back.
int dispatch(const stmtkey *row)
{
  // A null row is allowed: it counts as SK_NONE, which the next test refuses, so no adapter is
  // ever handed a null row.
  int kind = row ? row->kind : SK_NONE;
  // The range tests have to come before the look-up, as the table does not check its index. The
  // last test catches a kind that is in range but has no keyword row.
  if (kind <= SK_NONE || kind > MAXSTMTKIND || !disptab[kind]) return DR_UNRECOGNISED;
  return disptab[kind](row);
}
