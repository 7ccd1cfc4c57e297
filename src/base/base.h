// Runtime base and diagnostics: memory pools, text and number helpers, the numbered-stream file
// layer, the source-file table, system messages, the message catalogue, numbered diagnostics and
// the paged report writer. Every other folder reports and allocates through what is declared here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ======================================================================================
// Memory pools (pools.cpp)
// ======================================================================================

constexpr int QNAMELEN = 19;        // pool name: 18 characters and the NUL
constexpr uint32_t QMINGROW = 2042; // smallest chunk body in words, so small pools grow rarely
constexpr uint32_t QSPLITMIN = 7;   // a free block keeping fewer words than this is handed out whole
constexpr uint32_t QFREECODE = 123; // added to the size of an allocated block's header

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
void *qmalloc(qlist *pool, size_t n);
void *qcalloc(qlist *pool, size_t n);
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

// ======================================================================================
// File layer (fileio.cpp)
// ======================================================================================

constexpr int MAXFPNO = 50; // stream slots 1..50; slot 0 means failure

int openstdout();
FILE *myfpno(int slot);
void iclose(int slot);
void iflushall();     // flush every open stream slot (before any exit)
void removetempdir(); // remove the run's private temporary directory and what it holds

// ======================================================================================
// Source-file table, configuration lookup, small utilities (filetable.cpp, cfgfile.cpp)
// ======================================================================================

struct fifonode {
  fifonode *next;
  void *item;
};
struct fifo {
  fifonode *head;
  fifonode *tail;
};

fifo *fifonew(qlist *pool);
void fifoput(fifo *q, qlist *pool, void *item);
void *fifoget(fifo *q);

int cfgfile(const char *name, int which, char *out, size_t outsize);
const char *getfnameWithDir(int i);
int safeunlink(const char *name, const char *tag);

// ======================================================================================
// System messages and internal errors (sysmsg.cpp)
// ======================================================================================

constexpr int SYSMSGLINE = 300;         // printed line of a system message: 299 characters and the NUL
constexpr int ERRNO_EOF = 65534;        // errno set by the readers at end of file
extern const char *sysmsgfile;          // path of the source file being processed, or null
extern int sysmsgline;                  // its current line number

void sysmsg(const char *code, const char *fmt, ...);
void prtsysmsg(const char *code, const char *text, size_t len);
void prtsysmsg(const char *code, const char *text);
void sysmsgerrno(const char *code, const char *text);
[[noreturn]] void interr(const char *name);
void setmsgfp(int slot);
int sysmsgformat(char *out, size_t outsize, const char *fmt, const char *const *args, int nargs);

// Temporary files the run created: removed before any exit, fatal stops included.
void regtemp(const char *path);
void unregtemp(const char *path);
void removetemps();
[[noreturn]] void exitrun(int status);

// ======================================================================================
// Message catalogue and message file (msgfile.cpp)
// ======================================================================================

int loadmsgfile();

// ======================================================================================
// Numbered diagnostics (errmsg.cpp)
// ======================================================================================

constexpr int NMSGARGS = 10; // message insert slots

struct msgarg {
  int64_t ival;
  const char *sval;
  const void *obj;
  double rval;
  void setint(int64_t v) { ival = v; }
  void setstr(const char *s) { sval = s; }
  void setsym(const void *s) { obj = s; }
  void setreal(double v) { rval = v; }
};

extern msgarg msgargs[NMSGARGS];
extern int worstsev; // worst severity of a printed message: 0 none, 1 FYI, 2 warning, 3 error

int errmsg(int number, const char *inserts);
void condmsg(int number, const char *inserts);
int errfilter(int number);

// ======================================================================================
// Report writer (report.cpp)
// ======================================================================================

extern int pagewidth; // columns of the report, 40..499
extern int pagelen;   // lines per page; 0 or less: no paging

void outstr(const char *text);
void outstrn(const char *text, long n);
void setoutfp(int slot);
void sethdmode(int flag);
void flushreport();

// ======================================================================================
// Message location, headers and message statistics (msgloc.cpp)
// ======================================================================================

void msgloc(int code);
