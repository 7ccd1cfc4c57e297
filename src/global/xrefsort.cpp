// Cross-reference records: the raw records written while units are merged, sorted after the last
// file into the final file by the rank of their entity (the order of the sorted global list,
// program units first) and their sequence number, in runs merged several ways at a time. Each
// entity's global record then points at its group of records.
#include "global.h"

#include "../driver/driver.h"

#include <algorithm>
#include <cstring>

constexpr int MAXWAYS = 50;           // run files merged at once, whatever the file quota allows
constexpr long MINRUN = 10000;        // smallest sorted run, in records
constexpr long MAXRUN = 200000;       // largest sorted run, in records
constexpr int RUNBYTES = 32;          // memory quota per record of a run

xrefstreamstate xrefstream;
xrefstats xrfstats;

static int rawfp;                     // the raw stream, 0 before the first record
static uint32_t nextseq;              // sequence number of the next raw record

static qlist *sortpool;               // "xsrt", for one sort
static uint32_t *ranks;               // rank by global number, below nsyms
static uint32_t nsyms;
static int nways;
static long runsize;

struct runslot {
  int fp;                             // 0 free
  long count;
};
static runslot slots[MAXWAYS];

static uint32_t curentity;            // entity whose records xrfsave is writing, 0 none
static int64_t curoffset;             // its first record's offset
static long curcount;

bool xrefwanted() { return (xrefon && !xrefimplied) || treeon || dbwrite; }

void putxref(uint32_t entity, int kind, const void *payload)
{
  // A statement outside any unit (after a damaged END) has no record for its references to
  // belong to: they have had their messages, and no listing can place them.
  if (entity == 0) return;
  if (!rawfp) {
    rawfp = iopen(nullptr, IO_UPDATE, nullptr, 0);
    if (!rawfp) sysmsg("@F-TXTOPN", "can't open %s as output", "the cross-reference scratch file");
    nextseq = 0;
  }
  rawxref r{};
  r.entity = entity;
  r.seq = nextseq++;
  r.kind = (uint32_t)kind;
  memcpy(r.payload, payload, kind == XK_LINK ? sizeof(subprogxref) : sizeof(normxref));
  iwrite(rawfp, &r, (int)sizeof r);
  xrfstats.raw++;
}

static uint32_t rankof(uint32_t entity)
{
  if (entity >= nsyms) interr("sortxref (entity beyond the rank table)");
  return ranks[entity];
}

static bool before(const rawxref &a, const rawxref &b)
{
  uint32_t ra = rankof(a.entity), rb = rankof(b.entity);
  return ra != rb ? ra < rb : a.seq < b.seq;
}

// Ranks in the order of the sorted global list; entities it does not list come last.
static void setranks()
{
  ranks = (uint32_t *)qmalloc(sortpool, (size_t)nsyms * sizeof(uint32_t));
  uint32_t n = nsyms, r = 0;
  for (uint32_t i = 0; i < n; i++) ranks[i] = 6 * n + i;
  symbuf b;
  for (const glolistnode *p = glolist; p; p = p->next) {
    if (p->number >= n) continue;
    switch (p->sclass) {
    case SC_FUNC: case SC_SUB: case SC_PROG: case SC_BLKD: case SC_MODULE: case SC_INTERFACE: case SC_MODULEPROC:
      ranks[p->number] = r++;
      break;
    case SC_COM:
      ranks[p->number] = n + r++;
      break;
    case SC_STRUCT: case SC_STRUCT90:
      ranks[p->number] = 2 * n + r++;
      if (!readsymh(p->number, b)) break;
      for (uint32_t k = 0; k < gsym(b)->nentries; k++) {
        uint32_t c = gnums(b)[k];
        if (c && c < n) ranks[c] = 5 * n + r++;
      }
      break;
    case SC_PAR:
      ranks[p->number] = 5 * n + r++;
      break;
    default:
      ranks[p->number] = 4 * n + r++;
      break;
    }
  }
}

static void settings()
{
  nways = getfilquota() - 3;
  if (nways > MAXWAYS) nways = MAXWAYS;
  if (nways < 2) {
    sysmsg("@I-FILCNT", "open file quota may be too low");
    nways = 2;
  }
  runsize = std::clamp(getmemquota() / RUNBYTES, MINRUN, MAXRUN);
  uint64_t n = symlimit > (uint32_t)glocount ? symlimit : (uint64_t)glocount + 1;
  // Ranks are 32-bit and reach 7N.
  if (n > UINT32_MAX / 7) interr("sortxref (too many global records)");
  nsyms = (uint32_t)n;
  xrfstats.ways = nways;
  xrfstats.runsize = (int)runsize;
}

static int newstream()
{
  int fp = iopen(nullptr, IO_UPDATE, nullptr, 0);
  if (!fp) sysmsg("@F-TXTOPN", "can't open %s as output", "a cross-reference sort file");
  return fp;
}

// The final file starts empty; xrfsave appends to it.
static int finalfile()
{
  if (xrefstream.fp) iclose(xrefstream.fp);
  xrefstream = {};
  curentity = 0;
  return newstream();
}

static void finish(int fp)
{
  xrfsave(fp, nullptr);
  xrefstream.fp = fp;
  xrefstream.base = 0;
}

void xrfsave(int fp, const rawxref *rec)
{
  if (!rec || rec->entity != curentity) {
    if (curentity) {
      glosym *g = gsym(globuf);
      if (curoffset > (int64_t)UINT32_MAX)
        sysmsg("@F-XRFSIZ", "cross-reference file too large: the references of %s start beyond 4 GiB", g->namebuf);
      g->xrefoff = (uint32_t)curoffset;
      g->nxref = (uint32_t)curcount;
      writesymh(curentity, globuf);
      if (curcount > xrfstats.maxentity) xrfstats.maxentity = curcount;
    }
    if (!rec) return;
    if (curentity && rankof(rec->entity) < rankof(curentity)) interr("xrfsave (not sorted)");
    curentity = rec->entity;
    if (!readsymh(curentity, globuf)) interr("xrfsave (no such entity)");
    curoffset = itell(fp);
    curcount = 0;
  }
  unsigned char payload[sizeof rec->payload];
  memcpy(payload, rec->payload, sizeof payload);
  payload[0] = (unsigned char)rec->kind;
  int n = rec->kind == XK_LINK ? (int)sizeof(subprogxref) : (int)sizeof(normxref);
  iwrite(fp, payload, n);
  xrefstream.nrecs++;
  xrefstream.nbytes += n;
  curcount++;
}

static int openruns()
{
  int k = 0;
  for (int i = 0; i < nways; i++)
    if (slots[i].fp) k++;
  return k;
}

void xrffile(int fp, long count)
{
  int free = -1;
  for (int i = 0; i < nways && free < 0; i++)
    if (!slots[i].fp) free = i;
  if (free < 0) {
    long limit = runsize;
    while (xrfmrg(limit) == -1) limit *= nways;
    for (int i = 0; i < nways && free < 0; i++)
      if (!slots[i].fp) free = i;
    if (free < 0) interr("xrffile");
  }
  slots[free] = {fp, count};
  int open = openruns();
  if (open > xrfstats.maxopen) xrfstats.maxopen = open;
}

// One run being merged: its stream and current record.
struct mergein {
  int slot;
  long left;
  rawxref cur;
};

static void nextin(mergein &m)
{
  if (m.left > 0) iread(slots[m.slot].fp, &m.cur, (int)sizeof m.cur);
  m.left--;
}

int xrfmrg(long limit)
{
  mergein in[MAXWAYS];
  int nin = 0;
  long total = 0;
  for (int i = 0; i < nways; i++)
    if (slots[i].fp && (limit == 0 || slots[i].count <= limit)) {
      in[nin++] = {i, slots[i].count, {}};
      total += slots[i].count;
    }
  if (nin < 2) return -1;
  int out = limit ? newstream() : finalfile();
  for (int k = 0; k < nin; k++) {
    iseek(slots[in[k].slot].fp, 0);
    nextin(in[k]);
  }
  for (;;) {
    int best = -1;
    for (int k = 0; k < nin; k++)
      if (in[k].left >= 0 && (best < 0 || before(in[k].cur, in[best].cur))) best = k;
    if (best < 0) break;
    if (limit) iwrite(out, &in[best].cur, (int)sizeof in[best].cur);
    else xrfsave(out, &in[best].cur);
    nextin(in[best]);
  }
  for (int k = 0; k < nin; k++) {
    iclose(slots[in[k].slot].fp);
    slots[in[k].slot] = {};
  }
  int slot = in[0].slot;
  slots[slot] = {out, total};
  if (!limit) {
    finish(out);
    slots[slot] = {};
  }
  return slot;
}

// Reads up to runsize raw records into run; how many.
static long readrun(rawxref *run, long left)
{
  long n = std::min(left, runsize);
  for (long i = 0; i < n; i++) iread(rawfp, &run[i], (int)sizeof run[i]);
  return n;
}

void sortxref()
{
  if (!rawfp) return;
  sortpool = qcreate(0, "xsrt");
  settings();
  setranks();
  for (runslot &s : slots) s = {};
  long total = (long)nextseq;
  bool single = total <= runsize;
  rawxref *run = (rawxref *)qmalloc(sortpool, (size_t)std::min(total, runsize) * sizeof(rawxref));
  uint32_t *order = (uint32_t *)qmalloc(sortpool, (size_t)std::min(total, runsize) * sizeof(uint32_t));
  iseek(rawfp, 0);
  for (long left = total; left > 0;) {
    long n = readrun(run, left);
    left -= n;
    for (long i = 0; i < n; i++) order[i] = (uint32_t)i;
    std::sort(order, order + n, [&](uint32_t a, uint32_t b) { return before(run[a], run[b]); });
    int out = single ? finalfile() : newstream();
    for (long i = 0; i < n; i++) {
      if (single) xrfsave(out, &run[order[i]]);
      else iwrite(out, &run[order[i]], (int)sizeof run[order[i]]);
    }
    if (single) finish(out);
    else xrffile(out, n);
  }
  iclose(rawfp);
  rawfp = 0;
  if (!single && xrfmrg(0) == -1) interr("sortxref (bad xrfmrg return)");
  qdelete(sortpool);
  sortpool = nullptr;
  ranks = nullptr;
}

int xrefread(int64_t *pos, unsigned char *rec)
{
  if (!xrefstream.fp || *pos < 0 || *pos >= xrefstream.nbytes) return 0;
  iseek(xrefstream.fp, xrefstream.base + *pos);
  iread(xrefstream.fp, rec, 1);
  int n = rec[0] == XK_REF ? (int)sizeof(normxref) : rec[0] == XK_LINK ? (int)sizeof(subprogxref) : 0;
  if (!n || *pos + n > xrefstream.nbytes) return 0;
  iread(xrefstream.fp, rec + 1, n - 1);
  *pos += n;
  return rec[0];
}
