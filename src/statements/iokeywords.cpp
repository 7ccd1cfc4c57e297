// I/O control-list keywords: one master row per keyword of the OpenVMS table and the rows other
// vendors add, each dialect's table derived from them by its difference list at first use, the
// FORTRAN 77 table in full, and the row of a keyword for an I/O statement under the run settings.
#include "statements.h"

#include "../driver/driver.h"

#include <cstring>

// Keyword rows: identifier, keyword, code string (letter i for I/O statement i), language mask.
#define IOKW_MASTER(X) \
  X(ACCESS,            "ACCESS",            "        cC        ", 3) \
  X(ACTION,            "ACTION",            "        cC        ", 2) \
  X(ADVANCE,           "ADVANCE",           "           C    C ", 2) \
  X(ASSOCIATEVARIABLE, "ASSOCIATEVARIABLE", "         v        ", 3) \
  X(ASYNCH,            "ASYNCH",            "        cC C    C ", 2) \
  X(ASYNCHRONOUS,      "ASYNCHRONOUS",      "        cC C    C ", 2) \
  X(BLANK,             "BLANK",             "        cC C      ", 3) \
  X(BLOCKSIZE,         "BLOCKSIZE",         "        iI        ", 3) \
  X(BUFFERCOUNT,       "BUFFERCOUNT",       "         I        ", 3) \
  X(CARRIAGECONTROL,   "CARRIAGECONTROL",   "        cC        ", 3) \
  X(CONVERT,           "CONVERT",           "        cC        ", 3) \
  X(DECIMAL,           "DECIMAL",           "        cC C    C ", 2) \
  X(DEFAULTFILE,       "DEFAULTFILE",       "        CC        ", 3) \
  X(DELIM,             "DELIM",             "        cC      C ", 2) \
  X(DIRECT,            "DIRECT",            "        c         ", 3) \
  X(DISP,              "DISP",              "  C      C        ", 3) \
  X(DISPOSE,           "DISPOSE",           "  C      C        ", 3) \
  X(ENCODING,          "ENCODING",          "        cC        ", 2) \
  X(END,               "END",               "           S    S ", 3) \
  X(EOR,               "EOR",               "           S      ", 2) \
  X(ERR,               "ERR",               " SSSSSSSSS SSS SS ", 3) \
  X(EXIST,             "EXIST",             "        l         ", 3) \
  X(EXTENDSIZE,        "EXTENDSIZE",        "         I        ", 3) \
  X(FILE1,             "FILE",              "        WW        ", 1) \
  X(FILE2,             "FILE",              "        CW        ", 2) \
  X(FMT,               "FMT",               "           F f  F ", 3) \
  X(FORM,              "FORM",              "        cC        ", 3) \
  X(FORMATTED,         "FORMATTED",         "        c         ", 3) \
  X(ID,                "ID",                "        I  i    i ", 2) \
  X(INITIALSIZE,       "INITIALSIZE",       "         I        ", 3) \
  X(IOMSG,             "IOMSG",             " ccccccccc ccc cc ", 2) \
  X(IOSTAT,            "IOSTAT",            " iiiiiiiii iii ii ", 3) \
  X(KEY,               "KEY",               "         K Z      ", 3) \
  X(KEYED,             "KEYED",             "        c         ", 3) \
  X(KEYEQ,             "KEYEQ",             "           Z      ", 3) \
  X(KEYGE,             "KEYGE",             "           Z      ", 3) \
  X(KEYGT,             "KEYGT",             "           Z      ", 3) \
  X(KEYID,             "KEYID",             "           Z      ", 3) \
  X(KEYLE,             "KEYLE",             "           Z      ", 3) \
  X(KEYLT,             "KEYLT",             "           Z      ", 3) \
  X(KEYNXT,            "KEYNXT",            "           Z      ", 3) \
  X(KEYNXTNE,          "KEYNXTNE",          "           Z      ", 3) \
  X(MAXREC,            "MAXREC",            "         I        ", 3) \
  X(NAME,              "NAME",              "        cC        ", 3) \
  X(NAMED,             "NAMED",             "        l         ", 3) \
  X(NEWUNIT,           "NEWUNIT",           "         i        ", 2) \
  X(NEXTREC,           "NEXTREC",           "        i         ", 3) \
  X(NML,               "NML",               "          nn    N ", 3) \
  X(NOSPANBLOCKS,      "NOSPANBLOCKS",      "         X        ", 3) \
  X(NUMBER,            "NUMBER",            "        i         ", 3) \
  X(OPENED,            "OPENED",            "        l         ", 3) \
  X(ORGANIZATION,      "ORGANIZATION",      "        cC        ", 3) \
  X(PAD,               "PAD",               "        cC C      ", 2) \
  X(PENDING,           "PENDING",           "        l         ", 2) \
  X(POS,               "POS",               "        i II    I ", 2) \
  X(POSITION,          "POSITION",          "        cC        ", 2) \
  X(READ,              "READ",              "        c         ", 2) \
  X(READONLY,          "READONLY",          "         X        ", 3) \
  X(READWRITE,         "READWRITE",         "        c         ", 2) \
  X(REC,               "REC",               "    R  R  RR    R ", 3) \
  X(RECL,              "RECL",              "        iR        ", 3) \
  X(RECORDSIZE,        "RECORDSIZE",        "         I        ", 3) \
  X(RECORDTYPE,        "RECORDTYPE",        "        cC        ", 3) \
  X(ROUND,             "ROUND",             "        cC C    C ", 2) \
  X(SEQUENTIAL,        "SEQUENTIAL",        "        c         ", 3) \
  X(SHARED,            "SHARED",            "         X        ", 3) \
  X(SIGN,              "SIGN",              "        cC      C ", 2) \
  X(SIZE,              "SIZE",              "        i  i    i ", 2) \
  X(STATUS,            "STATUS",            "  C      C        ", 3) \
  X(STREAM,            "STREAM",            "        c         ", 2) \
  X(TYPE,              "TYPE",              "         C        ", 3) \
  X(UNFORMATTED,       "UNFORMATTED",       "        c         ", 3) \
  X(UNIT,              "UNIT",              " EE E EEEE uEE EU ", 3) \
  X(USEROPEN,          "USEROPEN",          "         P        ", 3) \
  X(WRITE,             "WRITE",             "        c         ", 2)

// These rows follow the master rows in every expansion, so their identifiers start at NMASTER and
// the master loop in deriveone never reaches them. A row here enters a table when an adds list
// names it. MODE and SHARE each appear twice under different identifiers because their codes
// differ: MODE_CVF covers statements 9 and 10, MODE_AOS statement 10 alone. The question mark is
// simply a non-blank letter to the lookup, so the keyword is accepted there.
#define IOKW_ADDED(X) \
  X(BINARY,            "BINARY",            "        c         ", 3) \
  X(IOFOCUS,           "IOFOCUS",           "        l?        ", 3) \
  X(MODE_CVF,          "MODE",              "        c?        ", 3) \
  X(SHARE_CVF,         "SHARE",             "        c?        ", 3) \
  X(TITLE,             "TITLE",             "         ?        ", 3) \
  X(FILEOPT,           "FILEOPT",           "         C        ", 3) \
  X(DELIMITER,         "DELIMITER",         "         ?        ", 3) \
  X(ERRORLOG,          "ERRORLOG",          "         ?        ", 3) \
  X(EXCLUSIVE,         "EXCLUSIVE",         "         X        ", 3) \
  X(IOINTENT,          "IOINTENT",          "         ?        ", 3) \
  X(MAXRECL,           "MAXRECL",           "         ?        ", 3) \
  X(MODE_AOS,          "MODE",              "         ?        ", 3) \
  X(RECFM,             "RECFM",             "         ?        ", 3) \
  X(RETURNRECL,        "RETURNRECL",        "         ?        ", 3) \
  X(SCREENEDIT,        "SCREENEDIT",        "         ?        ", 3) \
  X(ATTRIBUTES,        "ATTRIBUTES",        "         ?        ", 3) \
  X(COUNT,             "COUNT",             "         ?        ", 3) \
  X(COUNTBY,           "COUNTBY",           "         ?        ", 3) \
  X(DEVCODE,           "DEVCODE",           "         ?        ", 3) \
  X(ISIZE,             "ISIZE",             "         ?        ", 3) \
  X(RENAME,            "RENAME",            "         ?        ", 3) \
  X(REPROTECT,         "REPROTECT",         "         ?        ", 3) \
  X(RKEY,              "RKEY",              "         ?        ", 3) \
  X(SHARE_OS32,        "SHARE",             "         ?        ", 3) \
  X(WKEY,              "WKEY",              "         ?        ", 3) \
  X(KEEP,              "KEEP",              "  X               ", 3) \
  X(FLEN,              "FLEN",              "        i         ", 3)

// The FORTRAN 77 table, every row at mask 1.
#define IOKW_F77(X) \
  X(ACCESS,      "ACCESS",      "        cC        ", 1) \
  X(BLANK,       "BLANK",       "        cC C      ", 1) \
  X(DIRECT,      "DIRECT",      "        c         ", 1) \
  X(END,         "END",         "           S    S ", 1) \
  X(ERR,         "ERR",         " SS   S SS SS   S ", 1) \
  X(EXIST,       "EXIST",       "        l         ", 1) \
  X(FILE,        "FILE",        "        WW        ", 1) \
  X(FMT,         "FMT",         "           F    F ", 1) \
  X(FORM,        "FORM",        "        cC        ", 1) \
  X(FORMATTED,   "FORMATTED",   "        c         ", 1) \
  X(IOSTAT,      "IOSTAT",      " ii   i ii ii   i ", 1) \
  X(NAME,        "NAME",        "        c         ", 1) \
  X(NAMED,       "NAMED",       "        l         ", 1) \
  X(NEXTREC,     "NEXTREC",     "        i         ", 1) \
  X(NUMBER,      "NUMBER",      "        i         ", 1) \
  X(OPENED,      "OPENED",      "        l         ", 1) \
  X(REC,         "REC",         "           R    R ", 1) \
  X(RECL,        "RECL",        "        iR        ", 1) \
  X(SEQUENTIAL,  "SEQUENTIAL",  "        c         ", 1) \
  X(STATUS,      "STATUS",      "  C      C        ", 1) \
  X(UNFORMATTED, "UNFORMATTED", "        c         ", 1) \
  X(UNIT,        "UNIT",        " EE   E EE uE   U ", 1)

// Each identifier is the index of its row in kwrows, which holds because the enum and the array
// expand the same two macros in the same order. The lists store these values as bytes, so the rows
// plus the end marker must stay within 256 values; there are 102 rows now, which makes IK_LISTEND
// 102.
enum iokwid : uint8_t {
#define IOKW_ID(id, keyword, code, mask) IK_##id,
  IOKW_MASTER(IOKW_ID) IOKW_ADDED(IOKW_ID)
#undef IOKW_ID
  IK_LISTEND // ends a difference list
};

// Each row expands to +1, so a count is a constant sum such as 0 +1 +1 and follows the macros when
// a row is added or removed.
#define IOKW_ONE(id, keyword, code, mask) +1
constexpr int NMASTER = 0 IOKW_MASTER(IOKW_ONE);
// The sum continues from NMASTER: 75 master rows and 27 added ones give 102. It also serves as the
// row capacity of each derived table.
constexpr int NIOKWROWS = NMASTER IOKW_ADDED(IOKW_ONE);
constexpr int NF77ROWS = 0 IOKW_F77(IOKW_ONE);
#undef IOKW_ONE

// The macro arguments come as keyword then code, while the initializer puts the code first to suit
// the field order of iokw.
#define IOKW_ROW(id, keyword, code, mask) {code, keyword, mask},
static const iokw kwrows[NIOKWROWS] = {IOKW_MASTER(IOKW_ROW) IOKW_ADDED(IOKW_ROW)};
static const iokw f77rows[NF77ROWS] = {IOKW_F77(IOKW_ROW)};
#undef IOKW_ROW

// The difference lists, each ended by IK_LISTEND.
static const uint8_t keylist[] = {IK_KEY,   IK_KEYED,  IK_KEYEQ,  IK_KEYGE,  IK_KEYGT, IK_KEYID,
                                  IK_KEYLE, IK_KEYLT,  IK_KEYNXT, IK_KEYNXTNE, IK_LISTEND};
// Differs from sunlist in two ways: it drops DISP and DISPOSE, and it leaves CARRIAGECONTROL in.
// Tables that must lose CARRIAGECONTROL as well name cclist or f90list beside it.
static const uint8_t ncubelist[] = {IK_ASSOCIATEVARIABLE, IK_BLOCKSIZE, IK_BUFFERCOUNT, IK_CONVERT,
                                    IK_DEFAULTFILE,  IK_DISP,        IK_DISPOSE,     IK_EXTENDSIZE,
                                    IK_INITIALSIZE,  IK_MAXREC,      IK_NOSPANBLOCKS, IK_ORGANIZATION,
                                    IK_READONLY,     IK_RECORDSIZE,  IK_RECORDTYPE,  IK_SHARED,
                                    IK_TYPE,         IK_USEROPEN,    IK_LISTEND};
static const uint8_t sunlist[] = {IK_ASSOCIATEVARIABLE, IK_BLOCKSIZE, IK_BUFFERCOUNT, IK_CARRIAGECONTROL,
                                  IK_CONVERT,      IK_DEFAULTFILE,  IK_EXTENDSIZE,  IK_INITIALSIZE,
                                  IK_MAXREC,       IK_NOSPANBLOCKS, IK_ORGANIZATION, IK_READONLY,
                                  IK_RECORDSIZE,   IK_RECORDTYPE,   IK_SHARED,      IK_TYPE,
                                  IK_USEROPEN,     IK_LISTEND};
// This is ncubelist without BLOCKSIZE and TYPE, so the two tables that use it still accept those
// keywords.
static const uint8_t aoslist[] = {IK_ASSOCIATEVARIABLE, IK_BUFFERCOUNT, IK_CONVERT,   IK_DEFAULTFILE,
                                  IK_DISP,         IK_DISPOSE,      IK_EXTENDSIZE,  IK_INITIALSIZE,
                                  IK_MAXREC,       IK_NOSPANBLOCKS, IK_ORGANIZATION, IK_READONLY,
                                  IK_RECORDSIZE,   IK_RECORDTYPE,   IK_SHARED,      IK_USEROPEN,
                                  IK_LISTEND};
// Holds four of the ten key keywords itself and is used without keylist, so KEY, KEYED, KEYEQ,
// KEYGE, KEYGT and KEYID stay in that table.
static const uint8_t sgilist[] = {IK_BLOCKSIZE, IK_BUFFERCOUNT, IK_CONVERT, IK_EXTENDSIZE, IK_INITIALSIZE,
                                  IK_KEYLE,     IK_KEYLT,       IK_KEYNXT,  IK_KEYNXTNE,   IK_NOSPANBLOCKS,
                                  IK_USEROPEN,  IK_LISTEND};
static const uint8_t cclist[] = {IK_CARRIAGECONTROL, IK_LISTEND};
static const uint8_t convertlist[] = {IK_CONVERT, IK_LISTEND};
// FILE1 is dropped here because deriveone gives every row of this table mask 2. Left in, it would
// come before FILE2 and answer for FILE with the level 1 code.
static const uint8_t f90list[] = {IK_CARRIAGECONTROL, IK_FILE1, IK_LISTEND};
// Both rows are in ncubelist; naming them here brings them back without a separate copy of that
// long list.
static const uint8_t epckeeps[] = {IK_RECORDSIZE, IK_TYPE, IK_LISTEND};
static const uint8_t laheykeeps[] = {IK_BLOCKSIZE, IK_LISTEND};
static const uint8_t cvfadds[] = {IK_BINARY, IK_IOFOCUS, IK_MODE_CVF, IK_SHARE_CVF, IK_TITLE, IK_LISTEND};
static const uint8_t fileoptadds[] = {IK_FILEOPT, IK_LISTEND};
static const uint8_t aosadds[] = {IK_DELIMITER, IK_ERRORLOG, IK_EXCLUSIVE, IK_IOINTENT, IK_MAXRECL,
                                  IK_MODE_AOS,  IK_RECFM,    IK_RETURNRECL, IK_SCREENEDIT, IK_LISTEND};
static const uint8_t os32adds[] = {IK_ATTRIBUTES, IK_COUNT,  IK_COUNTBY,   IK_DEVCODE, IK_ISIZE,
                                   IK_RENAME,     IK_REPROTECT, IK_RKEY,   IK_SHARE_OS32, IK_WKEY,
                                   IK_LISTEND};
static const uint8_t epcadds[] = {IK_KEEP, IK_LISTEND};
static const uint8_t laheyadds[] = {IK_FLEN, IK_LISTEND};

// How a table is derived: the master rows less up to three lists, with the rows it keeps of
// them, then the rows it adds. The Fortran 90 table also takes mask 2 and blanks the statements
// outside that language.
struct iotabledef {
  // Tested with a bitwise and, so a zero can never match; the last two tables are reached by the
  // fall-through in iotablefor.
  uint32_t bit;             // the dialect bit that selects it; 0 by the language level
  const uint8_t *lack[3];
  const uint8_t *keep;
  const uint8_t *adds;
};

// The position of an entry is its table number, so the order must agree with the IOT_ constants,
// with Fortran 90 and FORTRAN 77 last because the loops stop at those two. The order is also the
// precedence among dialects when several bits are set. The final entry is a placeholder that keeps
// the array at full length; deriveone is not run for it.
static const iotabledef tabledefs[NIOTABLES] = {
  {0x10,    {nullptr,   nullptr, nullptr},     nullptr,    nullptr},     // VMS
  {0x20000, {keylist,   nullptr, nullptr},     nullptr,    cvfadds},     // CVF
  {0x2,     {keylist,   nullptr, nullptr},     nullptr,    nullptr},     // DEC
  {0x8,     {sunlist,   keylist, nullptr},     nullptr,    fileoptadds}, // SUN
  {0x4,     {aoslist,   keylist, nullptr},     nullptr,    aosadds},     // AOS
  {0x40,    {aoslist,   keylist, cclist},      nullptr,    os32adds},    // OS/32
  {0x80,    {ncubelist, keylist, cclist},      nullptr,    nullptr},     // CRAY
  {0x100,   {sgilist,   nullptr, nullptr},     nullptr,    fileoptadds}, // SGI
  {0x200,   {convertlist, nullptr, nullptr},   nullptr,    nullptr},     // HPUX
  {0x400,   {ncubelist, keylist, nullptr},     nullptr,    nullptr},     // NCUBE
  {0x2000,  {ncubelist, keylist, cclist},      epckeeps,   epcadds},     // EPC
  {0x10000, {ncubelist, keylist, nullptr},     laheykeeps, laheyadds},   // Lahey
  {0,       {ncubelist, keylist, f90list},     nullptr,    nullptr},     // Fortran 90
  {0,       {nullptr,   nullptr, nullptr},     nullptr,    nullptr},     // FORTRAN 77 (its own rows)
};

// The I/O statements outside Fortran 90: ACCEPT, DECODE, DELETE, ENCODE, FIND, REWRITE, TYPE,
// UNLOCK and PUNCH.
static const int f90outside[] = {1, 4, 5, 6, 8, 14, 15, 16, 18};

// Linear search up to the end marker. A null list counts as empty, which lets deriveone pass
// unused lack and keep slots without testing them; a list lacking IK_LISTEND would be read past
// its end.
static bool inlist(const uint8_t *list, int id)
{
  for (; list && *list != IK_LISTEND; list++)
    if (*list == id) return true;
  return false;
}

// Rows are copied here once and then stay put, so the pointers handed out by iotablerows and
// iokwfind remain valid for the whole run.
static iokw derived[NIOTABLES][NIOKWROWS];
static int derivedrows[NIOTABLES];
// Rewritten code strings for the Fortran 90 table, indexed by master identifier. They need static
// storage because the derived rows keep pointers into them, and they are separate from the
// literals in kwrows, which the other tables share.
static char f90codes[NMASTER][NIOSTMTS + 1];
static bool tablesbuilt;

// Builds table t in two passes, the surviving master rows in master order and then the added rows.
// For example, the CVF table has 75 rows less the 10 in keylist plus 5 added, 70 in all; EPC has
// 75 less 18, 10 and 1, plus 2 kept and 1 added, which is 49.
static void deriveone(int t)
{
  const iotabledef &d = tabledefs[t];
  int n = 0;
  for (int id = 0; id < NMASTER; id++) {
    bool lacks = inlist(d.lack[0], id) || inlist(d.lack[1], id) || inlist(d.lack[2], id);
    // The keep list overrides all three lack lists. A keep entry that no lack list names has no
    // effect.
    if (lacks && !inlist(d.keep, id)) continue;
    iokw row = kwrows[id];
    if (t == IOT_F90) {
      char *code = f90codes[id];
      // The extra byte carries the terminating null along with the statement letters.
      memcpy(code, row.code, NIOSTMTS + 1);
      // Statement numbers count from 1 and string positions from 0. The ERR code " SSSSSSSSS SSS
      // SS " loses positions 4, 5, 6, 8, 14 and 16 and becomes " SS   S SS SS   S ", the same code
      // as in the FORTRAN 77 table.
      for (int stmt : f90outside) code[stmt - 1] = ' ';
      row.code = code;
      row.mask = 2;
    }
    derived[t][n++] = row;
  }
  // Added rows are copied as they stand, with no change of mask or blanking of statements. The
  // Fortran 90 entry has no adds list, so this does not affect it.
  for (const uint8_t *a = d.adds; a && *a != IK_LISTEND; a++) derived[t][n++] = kwrows[*a];
  derivedrows[t] = n;
}

// Builds every table in one go from constant data alone. Nothing here depends on the run settings,
// so a later change of dialect or language level needs no rebuild.
static void buildtables()
{
  for (int t = 0; t < IOT_F77; t++) deriveone(t);
  // The FORTRAN 77 rows bypass derivation, and their 22 entries fit well within the 102 row
  // capacity. The copy puts them in the same array as the rest, so iotablerows treats all tables
  // alike.
  memcpy(derived[IOT_F77], f77rows, sizeof f77rows);
  derivedrows[IOT_F77] = NF77ROWS;
  // Set last, once every table and its row count are in place.
  tablesbuilt = true;
}

// Maps the run settings to a table number. A dialect bit takes precedence over the language level,
// which decides the table when no known bit is set.
int iotablefor(int dialectbits, int level)
{
  // The first match in table order wins. With bits 0x20008, for example, table 1 (CVF) is chosen
  // and table 3 (SUN) is not reached. Bits that no entry lists are ignored.
  for (int t = 0; t < IOT_F90; t++)
    if (tabledefs[t].bit & (uint32_t)dialectbits) return t;
  // Any level other than 1 gets the Fortran 90 table.
  return level == 1 ? IOT_F77 : IOT_F90;
}

// Gives the rows of a table through the pointer argument and their number as the result, building
// the tables on the first valid request. The rows belong to this module and must not be freed.
int iotablerows(int table, const iokw **rows)
{
  // An out-of-range number returns 0 and leaves the caller's pointer unset, so the count must be
  // checked before the rows are used.
  if (table < 0 || table >= NIOTABLES) return 0;
  if (!tablesbuilt) buildtables();
  *rows = derived[table];
  return derivedrows[table];
}

// Finds the row for a keyword in statement iono under the current dialect and language level, or
// null. Null does not tell an unknown keyword from one that exists but is not allowed in this
// statement or at this level. The name is given by length and needs no terminator; the comparison
// is case-sensitive and the table is in capitals.
const iokw *iokwfind(int iono, const uint8_t *name, int len)
{
  // Guards the code string index below, where statement iono is read at position iono - 1.
  if (iono < 1 || iono > NIOSTMTS) return nullptr;
  const iokw *rows;
  // The count alone is enough here because iotablefor returns a valid table number, so the row
  // pointer is set.
  int n = iotablerows(iotablefor(dialect, langlevel), &rows);
  // Turns the level into a mask bit: 1 for level 1, 2 for everything else. Rows with mask 3 pass
  // at both.
  int level = langlevel == 1 ? 1 : 2;
  for (int i = 0; i < n; i++) {
    const iokw &r = rows[i];
    // The mask separates the two FILE rows that dialect tables such as VMS hold. For statement 9,
    // level 1 skips FILE2 and returns the code letter W, while level 2 skips FILE1 and returns C.
    // The blank test rejects a keyword the statement does not take: END has a letter at position
    // 12, so statement 12 finds it and statement 10 does not.
    if (!(r.mask & level) || r.code[iono - 1] == ' ') continue;
    // Lengths are compared first, so memcmp stays inside both strings and a prefix such as KEY
    // does not match KEYED. No table has two rows with the same keyword that pass at the same
    // level, so the first match is the sole one.
    if ((int)strlen(r.keyword) == len && memcmp(r.keyword, name, (size_t)len) == 0) return &r;
  }
  return nullptr;
}
