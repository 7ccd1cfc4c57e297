// Runtime base and diagnostics: memory pools, text and number helpers, the numbered-stream file
// layer, the source-file table, system messages, the message catalogue, numbered diagnostics and
// the paged report writer. Every other folder reports and allocates through what is declared here.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <vector>
#endif

// ======================================================================================
// Memory pools (pools.cpp)
// ======================================================================================

constexpr int QNAMELEN = 19;        // pool name: 18 characters and the NUL
constexpr uint32_t QMINGROW = 2042; // smallest chunk body in words, so small pools grow rarely
constexpr uint32_t QSPLITMIN = 7;   // a free block keeping fewer words than this is handed out whole
constexpr uint32_t QFREECODE = 123; // added to the size of an allocated block's header
constexpr uint32_t QWORDBYTES = 4;  // sizes are counted in 4-byte words
constexpr uint32_t QALIGNWORDS = 2; // blocks start on 8 bytes: records hold pointers and doubles
constexpr size_t QINLINEMAX = 4096; // larger requests go straight to the search of the free list

// Block header: four 4-byte words; in a sane pool it precedes every allocated block.
struct qhdr {
  void *link;        // owning pool while allocated, next free block while free
  uint32_t freecode; // size + QFREECODE while allocated
  uint32_t size;     // in words, the header included
};

// Chunk header: four words, then the body.
struct qchunk {
  qchunk *next;  // next chunk of the same chain
  uint32_t pad;  // no meaning
  uint32_t size; // body size in words
};

struct qlist {
  qhdr *freehead;        // free block with the lowest address
  qchunk *chunks;        // chunk added last
  uint8_t sane;          // blocks carry headers and can be freed singly
  char name[QNAMELEN];
  uint32_t obtained;     // sum of (words + 4) x 4 over the pool's chunks
  qlist *next;
  qlist *prev;
};

extern qlist *qchain;     // head of the pool chain; qtable is always its last link
extern qchunk *qreuse;    // chunks released by flushes, last pushed first
extern bool qmsanemode;   // -Z qmsane: every pool becomes sane
extern bool qmdebugmode;  // -Z qmdebug: chunk and list trace on standard error
extern bool debugmode;    // -Z debug: memory report before the out-of-memory stop

qlist *qcreate(int sane, const char *name);
void *qmallocsearch(qlist *pool, size_t n); // any request: the first-fit search of the free list

// Records are taken one by one on the per-token paths: the common request, a small block from a
// pool without headers whose first free block is large enough, is cut from that block's end here,
// exactly as the search would cut it.
// qmallocfast is that cut alone, null where the search is wanted: for a path that must make no
// call of its own and hands the request to its slower path then.
inline void *qmallocfast(qlist *pool, size_t n)
{
  qhdr *b = pool->freehead;
  uint32_t words = (uint32_t)((n + QWORDBYTES * QALIGNWORDS - 1) / (QWORDBYTES * QALIGNWORDS) * QALIGNWORDS);
  if (n - 1 < QINLINEMAX && b && !(pool->sane | qmsanemode) && b->size >= words + QSPLITMIN) {
    b->size -= words;
    return (char *)b + (size_t)b->size * QWORDBYTES;
  }
  return nullptr;
}

inline void *qmalloc(qlist *pool, size_t n)
{
  void *p = qmallocfast(pool, n);
  return p ? p : qmallocsearch(pool, n);
}

inline void *qcalloc(qlist *pool, size_t n)
{
  void *p = qmalloc(pool, n);
  memset(p, 0, n);
  return p;
}
char *qstrdup(qlist *pool, const char *s);
void qfree(void *p);
void qflush(qlist *pool);
void qdelete(qlist *pool);
void qmcheckp(const char *label, const void *p);
void qgrow(qlist *pool, uint32_t words);
void qmemreport(const char *bytes, const char *poolname);

// ======================================================================================
// String and number helpers (strings.cpp, numtext.cpp)
// ======================================================================================

// Sizes n count the whole destination buffer, NUL included; bounds m count source characters.
// utoas, itoas and unscramble return static buffers valid until their next call.

char *strcpyn(char *dst, const char *src, int n);
char *strcpymn(char *dst, const char *src, int m, int n);
char *strncpyz(char *dst, const char *src, int m);
char *strcatn(char *dst, const char *src, int n);
char *strcatmn(char *dst, const char *src, int m, int n);
char *strncatz(char *dst, const char *src, int m);
char *strcatpad(char *dst, const char *src, int n);

int tokcmp(const char *tok, const char *kw, int len);
int tokcasecmp(const char *tok, const char *kw, int len);
int startswith(const char *s, const char *prefix);
int nocasecmp(const char *a, const char *b);
int blankcmp(const char *a, const char *b, int la, int lb);
int wildmatch(const char *pattern, const char *s);
void ucase(char *s);
char *lcopy(char *dst, const char *src);

char *utoaw(uint64_t value, int w, char *buf);
char *utoa(char *buf, uint64_t value);
const char *utoas(uint64_t value);
const char *itoas(int64_t value);
char *catutoa(char *buf, uint64_t value, int n);
int ndigits(int64_t value);
int alphacode(int value, char *buf);

int dectoint(const char *text, int len, int64_t *value);
int octtoint(const char *text, int len, int64_t *value);
int hextoint(const char *text, int len, int64_t *value);
int leaddigits(const char *s);

// ASCII classes of a byte, whatever the locale (source bytes above 127 are neither).
inline bool isdigitc(int c) { return c >= '0' && c <= '9'; }
inline bool isletterc(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The first newline in [p, end) that lies in a whole sixteen-byte piece, null when there is none:
// a source line is short, and a memchr call costs more than the search itself (inline, per line).
// Without SSE2 it is memchr after all.
inline const char *blocknewline(const char *p, const char *end)
{
#if defined(__SSE2__)
  const __m128i nl = _mm_set1_epi8('\n');
  for (; end - p >= 16; p += 16) {
    unsigned m = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)p), nl));
    if (m) return p + std::countr_zero(m);
  }
  return nullptr;
#else
  return (const char *)memchr(p, '\n', (size_t)(end - p));
#endif
}
inline char *blocknewline(char *p, char *end) { return const_cast<char *>(blocknewline((const char *)p, (const char *)end)); }

// 0..1023 over the first 8 characters: inline, as every symbol look-up starts with it.
inline int hashname(const char *text, int len)
{
  constexpr int HASHBITS = 10; // 1,024 buckets
  constexpr unsigned HASHMASK = (1u << HASHBITS) - 1;
  constexpr int HASHCHARS = 8; // only the first eight characters of a name are hashed
  unsigned h = 0;
  int n = len < HASHCHARS ? len : HASHCHARS;
  for (int i = 0; i < n && text[i]; i++)
    h = (((h << 3) | (h >> (HASHBITS - 3))) & HASHMASK) ^ (unsigned char)text[i];
  return (int)h;
}
const char *unscramble(const char *text);  // static buffer
extern const char titlebanner[];           // the -Z title banner, stored scrambled

// ======================================================================================
// File layer (fileio.cpp, tempfiles.cpp)
// ======================================================================================

// A stream slot (fpno) is 1..MAXFPNO; 0 means failure. Offsets are 64-bit; the 32-bit fields of
// the binary file formats are their writers' business.
constexpr int MAXFPNO = 50;     // stream slots 1..50; slot 0 means failure
constexpr int CWDSIZE = 256;    // buffer of mygetcwd
constexpr char TEMPTEMPLATE[] = "/tmp/quarnXXXXXX"; // anonymous files and the private directory

// iopen flags (other bits have no effect here).
constexpr int IO_UPDATE = 2;  // read and write, creating or truncating; otherwise read only
constexpr int IO_DEFEXT = 4;  // apply the default extension
constexpr int IO_TEXT = 64;   // text; otherwise binary

int allocfpno();
int iopen(const char *name, int flags, const char *ext, long hint); // name null: anonymous
int txtopen(const char *name, int flags, const char *ext);
// A text file read from a descriptor held elsewhere, from its first byte; closing the slot
// leaves the descriptor open. name is the file's name for messages, mtime its date, size its
// size from the open (-1: asked of the descriptor).
int txtopenheld(int fd, const char *name, uint32_t mtime, int64_t size = -1);
int openstdout();
void txtrew(int slot);
int iread(int slot, void *buf, int n);  // text: kept characters + 1, 0 at end of file
// The next line of a text file, in place until the slot's next read: at most maxlen characters
// kept and a NUL after them (the rest of the line skipped); the characters kept, -1 at the end.
int txtview(int slot, int maxlen, char **line);
// Passes in place the lines txtview would give next, while each ends within the read-ahead
// block, has its first byte marked in firsts and its second byte (a NUL when it has none) not
// marked in seconds: for each the line as txtview gives it less a CR before its newline. Answers
// the lines passed; their characters are added to *chars, *line and *len show the last.
int txtpass(int slot, int maxlen, const uint8_t *firsts, const uint8_t *seconds, long *chars, char **line, int *len);
bool txtateof(int slot);   // a text file has no byte left to read
bool txtsettled(int slot); // the lines viewed from now on stay in place until rewind or close
uint32_t txtmtime(int slot); // modification time of a text file read, 0 when unknown
bool txtsamefile(int a, int b); // two open slots read one file (device and inode)
int iwrite(int slot, const void *data, int n);
void iseek(int slot, int64_t offset);
int64_t itell(int slot);
void iclose(int slot);
void iflushall();     // flush every open stream slot (before any exit)

int binopen(const char *name, int reclen, int flags, const char *ext);
void binrd(int slot, int64_t rec, void *buf);
void binwrt(int slot, int64_t rec, const void *data);
void bincls(int slot);

FILE *myfpno(int slot);
const char *getfn(int slot, int shortname);
const char *lastfn(); // the name that last failed to open
void setlastfn(const char *name); // a failure found above the file layer names this file
const char *defext(const char *name, const char *ext); // static buffer of 512
int fgetline(char *buf, int n, FILE *fp);  // length with the newline, 0 at end, -1 on error
FILE *openregular(const char *path); // read only; null with errno set, also when no regular file
int openregularfd(const char *path, struct stat *st); // the same as a descriptor; -1 with errno set
bool canopenregular(const char *path); // openregular would open it
// Reads on from fd's offset to the end of the file into bytes (kept by the caller from file to
// file), size being what its fstat gave: *n the bytes read. False on a read error or past limit.
bool readwhole(int fd, size_t size, size_t limit, std::vector<char> &bytes, size_t *n);
int samettys(int fd1, int fd2);
int mygetcwd(char *buf);                    // buf of CWDSIZE bytes
int mychdir(const char *path, int report);
int getfilquota();
long getmemquota();

// Names handed to child processes live in a private directory of the run (mode 0700), made at
// the first call and removed with everything in it at exit.
const char *vtmpnam(int slot);  // a fresh name in that directory; the slot is not used
void removetempdir(); // remove the run's private temporary directory and what it holds
extern int64_t tempdiskmax; // largest temporary file seen, in bytes

// ======================================================================================
// Source-file table, configuration lookup, small utilities (filetable.cpp, cfgfile.cpp,
// utils.cpp, fifo.cpp)
// ======================================================================================

constexpr int FNAMEBUF = 256; // result of a file-name accessor: 255 characters and the NUL

// One file of the run. path = directory + base name + extension, each part found by its length.
struct filnam {
  char *path;        // a copy in the pool "perm"
  int16_t dirlen;    // the characters up to and including the last '/'
  int16_t baselen;   // the base name
  int16_t extlen;    // from the last '.' of the base name, the '.' included; 0 when there is none
  uint32_t filedate; // set by the driver
  uint32_t lastline; // set by the source reader at the end of the file
  int32_t ndeps;     // files it depends on (module-dependency ordering)
  filnam **deps;
  int8_t depneed;    // DN_: the module-dependency test made while the file list was built
  int32_t heldfd;    // the descriptor the file-list scan opened, kept for the passes; -1 none
  uint32_t heldmtime; // the file's date from that open
  int64_t heldsize;   // and its size, -1 not known
};

constexpr int8_t DN_UNTESTED = 0;
constexpr int8_t DN_NEEDED = 1;    // the dependency scan must read the file
constexpr int8_t DN_NOTNEEDED = 2; // a fixed-form file that can neither define nor use a module

qlist *runpermpool(); // the run-long pool "perm", made here when start-up has not made it yet
extern filnam *filnamtab; // entries 0..nfilnam-1 hold file numbers 1..nfilnam
extern int nfilnam;

void initfilnam(int n);
int addfilnam(const char *path); // -> the new file number
const char *getfname(int i);        // base name and extension
const char *getfilext(int i);       // extension with its '.'
const char *getfnameDirOnly(int i); // directory with its final '/'
const char *getfnameWithDir(int i); // full path; system libraries by base name and extension
void setfiledate(int i, uint32_t date);
uint32_t getfiledate(int i);
// File i keeps the descriptor fd, open on it from its first byte, so that each pass reads it
// without opening it again; false when the run holds as many as it may (the caller closes fd).
bool holdfilefd(int i, int fd, uint32_t mtime, int64_t size = -1);
void closeheldfd(int i); // file i is read no more
void closeheldfds();     // every file is read no more

int cfgfile(const char *name, int which, char *out, size_t outsize);

// The patchable built-in default of the C preprocessor: "~P@HDR" key ':' value area "~P@TRL",
// kept whole in the program file so that an installer can overwrite the value.
extern char cpppatch[];
const char *patchval(const char *patch); // the value up to a blank or '~', static buffer

// Predicates about the current program unit, completed with the symbol tables.
struct locsym;
int isfuncres(const locsym *sym);
int inpure();
int isnonlocal(const locsym *sym);
int hasptrcomp(const locsym *type);

int bitvec(uint8_t *vec, int index, int op, int size); // op <0 test, 0 clear, >0 set; -1 out of range
int safeunlink(const char *name, const char *tag);     // never deletes a file of the table
int addincnam(const char *name, uint32_t value);       // -> 1-based position, 0 for no name
const char *getincnam(int index);                      // null for 0 or beyond the list
uint32_t getincval(int index);                         // the value kept with it, 0 beyond the list

struct fifonode {
  fifonode *next;
  void *item;
};
struct fifo {
  fifonode *head;
  fifonode *tail;
  uint32_t count;
};

fifo *fifonew(qlist *pool);
void fifoput(fifo *q, qlist *pool, void *item); // nodes come from the pool named at each put
void *fifoget(fifo *q);                         // null when empty

// ======================================================================================
// System messages and internal errors (sysmsg.cpp)
// ======================================================================================

constexpr int SYSMSGLINE = 300;         // printed line of a system message: 299 characters and the NUL
constexpr int ERRNO_EOF = 65534;        // errno set by the readers at end of file
constexpr int ERRNO_NOTREG = 65533;     // errno of a file read as text that is no regular file
extern const char *sysmsgfile;          // path of the source file being processed, or null
extern int sysmsgline;                  // its current line number

void sysmsg(const char *code, const char *fmt, ...);
void prtsysmsg(const char *code, const char *text, size_t len);
void prtsysmsg(const char *code, const char *text);
void sysmsgerrno(const char *code, const char *text);
const char *errnotext(int e); // the system's text, or the file layer's own for its codes
[[noreturn]] void interr(const char *name);
void setmsgfp(int slot);
int sysmsgformat(char *out, size_t outsize, const char *fmt, const char *const *args, int nargs);

// Temporary files the run created: removed before any exit, fatal stops included.
void regtemp(const char *path);
void unregtemp(const char *path);
void removetemps();
[[noreturn]] void exitrun(int status);
// Process groups of helpers still running (the preprocessors started ahead of their files): killed
// and reaped before the temporaries go, so that none writes into the run's directory after it.
constexpr int MAXCHILDGROUPS = 16; // helpers running at once
void regchild(int pgid);
void unregchild(int pgid);

// ======================================================================================
// Message catalogue and message file (msgfile.cpp, dialects.cpp)
// ======================================================================================

constexpr int MAXMSG = 999;        // numbered diagnostics 1..999
constexpr int CONDBASE = 9000;     // conditional messages 9000..9199
constexpr int NCONDMSG = 200;
constexpr int MSGFILELINE = 300;   // a message-file line keeps 299 characters and the NUL
constexpr int CONDITEMS = 10;      // numbered messages one conditional message stands for
constexpr uint16_t CONDUNDEF = 65535; // item count of a conditional message the file left out
constexpr uint32_t CONDALL = 0x77FFD; // every dialect bit except the family bit 0x2 and HPF 0x8000
constexpr uint32_t NOTARGET = 0x800;  // the no-target bit, always among the portability targets

extern uint8_t msgcat[MAXMSG + 1];     // category letter, '@' while undefined
extern uint8_t msgsev[MAXMSG + 1];     // severity letter
extern uint8_t msgstate[MAXMSG + 1];   // 0 default, 1 off, 2 forced on
extern char *msgtext[MAXMSG + 1];      // text in the pool "errtxt", null while undefined
extern uint32_t msgcount[MAXMSG + 1];  // times printed

// One numbered message of a conditional message, chosen by source dialect and targets.
struct conditem {
  uint16_t number;    // 1..999
  uint32_t dialects;  // source dialects it is raised for
  uint32_t targets;   // portability targets it is raised for
};
struct condent {
  uint16_t count;     // items; CONDUNDEF while not defined
  conditem *items;    // in the pool "errtxt"
};
extern condent condmsgs[NCONDMSG]; // conditional message 9000 + k at index k

// A row of the dialect table; the table ends with a row whose mask is 0.
struct dialectrow {
  uint32_t mask;
  const char *optname;   // -V and -P; null when the row has none
  const char *shortname; // the message file's dialect words
  const char *longname;  // %p inserts and the portability statistics
};
constexpr int NDIALECTS = 18; // rows before the closing one
extern const dialectrow dialects[NDIALECTS + 1];

int loadmsgfile();
void loadcondmsg(const char *line);
[[noreturn]] void msgfilerr(int number, const char *fault, int cond);
int seterrstate(int n, int state);
uint32_t getdialect(const char *name);
int isalnumc(int c);

// ======================================================================================
// Numbered diagnostics (errmsg.cpp, condmsg.cpp, msgtext.cpp, magic.cpp, msgrec.cpp)
// ======================================================================================

constexpr int NMSGARGS = 10;    // message insert slots
constexpr int NMSGCLASS = 15;   // message classes counted for the statistics
constexpr int MSGWRAPBUF = 511; // characters of one output line of a message text
constexpr int MAGICFILE = 256;  // file text of a suppression record: 255 characters and the NUL
constexpr int MAGICPATH = 1030; // the suppression file's name: the list file's and ".mag"

struct typedesc; // the type descriptor of the symbols folder
struct locsym;   // the local symbol record of the symbols folder

// One insert slot; which part is used is told by the insert-type letter.
struct msgarg {
  int32_t number;        // 'd' value, 'f' character count, 't' data type code
  const char *text;      // 's' and 'f'
  const locsym *object;  // 'y': the symbol whose name is shown
  const typedesc *type;  // 'g' and 'q'; the caller keeps it alive until the message is raised
  double real;           // 'r'
  void setint(int32_t v) { number = v; }
  void setstr(const char *s) { text = s; }
  void settext(const char *s, int32_t n) { text = s, number = n; }
  void setsym(const locsym *s) { object = s; }
  void settype(const typedesc *t) { type = t; }
  void setreal(double v) { real = v; }
};

// Message classes, category letter then severity letter, in the order of the statistics.
enum msgclass { MC_UE, MC_UW, MC_UF, MC_IE, MC_IW, MC_IF, MC_SE, MC_SW, MC_SF, MC_SM,
                MC_PE, MC_PW, MC_OO, MC_ZE, MC_PF };
extern const char msgclassname[NMSGCLASS][3];

// A magic-comment suppression record: message `msg` is not printed for `line` of `file`.
struct magicrec {
  char file[MAGICFILE];
  int line;
  int msg;
  bool shown; // the skip has been reported (magicshow)
};

extern msgarg msgargs[NMSGARGS];
extern int worstsev;     // worst severity of a printed message: 0 none, 1 FYI, 2 warning, 3 error
extern bool unitquiet;   // the current unit's messages are switched off
extern bool msgsuspend;  // messages suspended during the expression analyser's look-ahead
extern int argcheckmode; // 1 while an intrinsic argument is checked: interface messages pass
extern uint32_t condmask;// targets matched by the conditional message being raised
extern int wrapindent;   // indent of the continuation lines of a message text
extern int msgclasscnt[NMSGCLASS];
extern int portcnt[NDIALECTS][3]; // per dialect row: errors, warnings, FYIs
extern int msgrecfp;     // stream slot of the message records for the database, 0 before the first
extern uint32_t msgreccount; // records written to it
extern int64_t msgrecend;    // its end offset
extern char magicpath[MAGICPATH]; // the suppression file (-M magiccom), empty without one
// Calls of errmsg and condmsg, whether or not they print: a pass that does not report still tells
// where one that does would have said something.
extern uint32_t msgcalls;

int errmsg(int number, const char *inserts);
void condmsg(int number, const char *inserts);
int errfilter(int number);
void errcount(int number);
int iscustomeronly(int number);
void prnmsgtext(const char *text, const char *inserts);
int insertext(int slot, char letter, char *out, int outsize);
int magicskip(int number);
int magicmatch(const magicrec *rec, const char *file, int line, int number);
void loadmagic(const char *path);
void puterrrec(int number, const char *inserts);
void errctx(const locsym *unit, int unitclass, const char **c1, const char **c2);

// ======================================================================================
// Report writer (report.cpp, pagehdr.cpp, unithdr.cpp, srcecho.cpp)
// ======================================================================================

constexpr int RPTLINE = 500;        // characters of one report line; longer lines are cut
constexpr int RPTHDR = 640;         // page header text: the widest page (499) and its fields
constexpr int RULEMAX = 79;         // a rule is as long as the page width, at most this
constexpr const char *BANNER = "QUARN-vetter";

extern int outfpno;                 // the stream slot the report goes to
extern FILE *outfp;                 // its standard I/O stream
extern int pagewidth;               // columns of the report, 40..499
extern int pagelen;                 // lines per page; 0 or less: no paging
extern int linesleft;               // lines left on the page; 0: the next line starts a page
extern int pagenum;                 // page number, 0 after the output slot changes
extern char hdrbuf[RPTHDR];         // the page header written at the top of each page
extern int hdrlen;
extern char linebuf[RPTLINE + 1];   // the report line being built
extern int linelen;                 // characters in it, also the current output column
extern bool ztestmode;              // -Z test: the narrow full page header

void outstr(const char *text);
void outstrn(const char *text, long n);
void outblanks(int n); // n blanks, as n calls of outstr(" ") would give
void outint(int64_t value);
void outintw(uint64_t value, int width);
void emitline(const char *line, int length);
void pagewrite(const char *bytes, int n);
void sethdmode(int flag);
void dropheading();
void setoutfp(int slot);
void flushreport();
const char *mkpagehdr(const char *title);
void mksecthdr(const char *title);
void prntitle();
void prnunithdr(int cls, const locsym *unit);
void prnhostend(const locsym *unit);
int prnsrcline(const char *text, int column);

// The heading of one program unit, from its texts: the class's kind word, the unit's name (null
// for none), the file's name, the statement line and the host line of a contained unit (or null).
void prnunitlines(int cls, const char *name, const char *file, long line, const char *ctx);

// ======================================================================================
// Message location, headers and message statistics (msgloc.cpp)
// ======================================================================================

// Location codes besides a token position (above 0) and a column of the current line (-1-c): none,
// a line of a file shown, the remote form without location block, a global one, the remote form
// with a caret.
constexpr int LOC_NONE = 0, LOC_SHOWN = -30000, LOC_REMOTE = -30001, LOC_GLOBAL = -30002,
              LOC_CARET = -30003;

extern int msgloccode;     // where the next diagnostic points (see msgloc)
extern int msgline;        // line shown
extern const char *msgfile;// file shown, null or empty while none
extern int msgxline;       // remote line and column
extern int msgxcol;

inline void msgloc(int code) { msgloccode = code; } // set on every token: kept inline
void errloc(int flag);
void errhdr(int n, int shortform);
void errtmpl(int n, int shortform);

// (errhdr.cpp, wraptext.cpp, msgsum.cpp, getfileline in msgloc.cpp)
constexpr int FILELINE = 132;   // characters of a line read back from its file
int getfileline(const char *path, int n, char *out); // out holds FILELINE + 1
int wraptext(const char *text); // answers the lines it ended
void prnmsgsum(int budget);
void prnport();
bool haslocblock();                 // the location code has a location block
int echostmt(int pos, bool marks);  // echo a token's statement lines; answers the caret column
