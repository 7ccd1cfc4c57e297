// The sorted global list: every hash-linked global record once, by name, for the global phases;
// and the propagation of argument usage along the call chains that the merge recorded.
#include "global.h"

#include "../driver/driver.h"

#include <cstring>

qlist *xrefpool;
glolistnode *glolist;
uint32_t symlimit;
int glosortmax;

constexpr int NSORTBUCKETS = 27; // "A" to "Z" by their letter, every other first character first
constexpr int MAXVISITS = 2; // expansions of one argument's chain in nested calls

struct sortitem {
  uint32_t number;
  const char *name; // in "ssrt"
  uint8_t sclass;
  uint8_t intfbody; // an interface body sorts after the definition of the same name
};

static int bucketof(const char *name) { return name[0] >= 'A' && name[0] <= 'Z' ? name[0] - 'A' + 1 : 0; }

// Name, then definition before interface body, then global number.
static bool sortsbefore(const sortitem &a, const sortitem &b)
{
  int c = strcmp(a.name, b.name);
  if (c) return c < 0;
  if (a.intfbody != b.intfbody) return a.intfbody < b.intfbody;
  return a.number < b.number;
}

// Quicksort with the middle item as pivot; the smaller part recurses, the larger loops.
static void sortitems(sortitem *v, long lo, long hi)
{
  while (lo < hi) {
    sortitem pivot = v[lo + (hi - lo) / 2];
    long i = lo, j = hi;
    while (i <= j) {
      while (sortsbefore(v[i], pivot)) i++;
      while (sortsbefore(pivot, v[j])) j--;
      if (i <= j) {
        sortitem t = v[i];
        v[i] = v[j];
        v[j] = t;
        i++, j--;
      }
    }
    if (j - lo < hi - i) {
      sortitems(v, lo, j);
      lo = i;
    } else {
      sortitems(v, i, hi);
      hi = j;
    }
  }
}

void glosort()
{
  qlist *sortpool = qcreate(0, "sort");
  qlist *ssrt = qcreate(0, "ssrt");
  glolistnode *heads[NSORTBUCKETS] = {};
  long counts[NSORTBUCKETS] = {};
  if (ztables) memestimate = 0, memestimateon = true;
  symlimit = 0;
  unsigned char hdr[SYMTREC];
  for (int h = 0; h < GLOHASH; h++)
    for (uint32_t r = (uint32_t)glohash[h]; r && readsymhdr(r, hdr); r = ((glosym *)hdr)->chainnext) {
      glolistnode *node = (glolistnode *)qcalloc(xrefpool, sizeof(glolistnode));
      node->number = r;
      node->sclass = ((glosym *)hdr)->sclass;
      int b = bucketof(((glosym *)hdr)->namebuf);
      node->next = heads[b];
      heads[b] = node;
      counts[b]++;
      if (symlimit <= r) symlimit = r + 1;
    }
  memestimateon = false;
  glolist = nullptr;
  glolistnode **tail = &glolist;
  for (int b = 0; b < NSORTBUCKETS; b++) {
    if (!heads[b]) continue;
    sortitem *items = (sortitem *)qmalloc(sortpool, sizeof(sortitem) * (size_t)counts[b]);
    long k = 0;
    for (glolistnode *n = heads[b]; n; n = n->next, k++) {
      readsymhdr(n->number, hdr);
      const glosym *g = (const glosym *)hdr;
      items[k].number = n->number;
      items[k].sclass = g->sclass;
      items[k].name = qstrdup(ssrt, g->namebuf);
      items[k].intfbody = (g->sclass == SC_FUNC || g->sclass == SC_SUB || g->sclass == SC_MODULE) &&
                          (g->usage & QB_SET) && langlevel != 1 && (g->attrs & SA_SCOPE2);
    }
    if (counts[b] > glosortmax) glosortmax = (int)counts[b];
    sortitems(items, 0, counts[b] - 1);
    qflush(ssrt);
    if (!tail) interr("gloltail");
    *tail = heads[b];
    k = 0;
    for (glolistnode *n = heads[b]; n; n = n->next, k++) {
      n->number = items[k].number;
      n->sclass = items[k].sclass;
      tail = &n->next;
    }
    qflush(sortpool);
  }
  qdelete(ssrt);
  qdelete(sortpool);
}

// ------------------------------------------------------------------ argument usage

// One argument whose chain of passes is being followed.
struct propframe {
  uint32_t g, k;
  uint64_t own;  // its usage before the propagation
  uint64_t acc;  // the usage gathered so far
  uint32_t r;    // the unkarg record being followed, 0 at the end of the chain
  unkarg rec;
};

static symbuf propbuf; // the record of the argument at hand, shared by every level

static bool setlike(uint64_t usage) { return usage & (QB_SET | QB_INDET); }

// Record r of the unkarg file; false past its end, which ends a chain.
static bool readunkarg(uint32_t r, unkarg *rec)
{
  if (r < 1 || r > nunkarg) return false;
  binrd(unkargfp, (int64_t)r - 1, rec);
  return true;
}

// Starts on argument k of g: true with a frame to follow, false with the answer in *result.
static bool propenter(uint32_t g, uint32_t k, propframe *f, uint64_t *result)
{
  if (!readsymb(g, propbuf) || !(gsym(propbuf)->usage & QB_SET)) {
    *result = QB_INDET;
    return false;
  }
  glosym *s = gsym(propbuf);
  if (k >= s->nentries || (s->attrs & SA_SCOPE1) || gargs(propbuf)[k].argclass == GA_SPECIFIC) {
    *result = 0;
    return false;
  }
  gloarg *e = &gargs(propbuf)[k];
  uint32_t h = e->firstuse;
  uint8_t v = e->visits;
  if (e->visits < UINT8_MAX) e->visits++;
  // A library routine answers with the usage it was saved with; its chains lead nowhere here.
  if (!h || v >= MAXVISITS || s->qual == SQ_LIBRTN) {
    *result = e->usage & GLOPROPBITS;
    return false;
  }
  // A recursive visit of the same argument sees no usage and a raised visit count.
  *f = propframe{g, k, e->usage, e->usage & ~GLOPROPBITS, h, {}};
  e->usage = 0;
  writesymh(g, propbuf);
  return true;
}

// The end of an argument's chain: its completed usage is stored and the chain never followed again.
static uint64_t propleave(propframe &f)
{
  uint64_t own = f.own;
  if (setlike(f.acc)) own &= ~QB_RBS;
  f.acc |= own;
  readsymb(f.g, propbuf);
  gloarg *e = &gargs(propbuf)[f.k];
  e->firstuse = 0;
  e->usage = f.acc;
  writesymh(f.g, propbuf);
  return f.acc & GLOPROPBITS;
}

uint64_t propargs1(uint32_t g, uint32_t k)
{
  uint64_t value = 0; // set by propenter on every path; GCC cannot see it through the inlining
  propframe first;
  if (!propenter(g, k, &first, &value)) return value;
  // The call chains are followed on a stack of frames, not of C++ calls: they can be deep.
  std::vector<propframe> stack{first};
  bool returned = false;
  while (!stack.empty()) {
    propframe &top = stack.back();
    if (returned) {
      if (setlike(top.acc)) value &= ~QB_RBS;
      top.acc |= value;
      top.r = top.rec.next;
      returned = false;
    }
    if (top.r && readunkarg(top.r, &top.rec)) {
      if (setlike(top.acc)) top.rec.usage &= ~QB_RBS;
      top.acc |= top.rec.usage;
      propframe next;
      if (propenter(top.rec.callee, top.rec.argpos, &next, &value)) stack.push_back(next);
      else returned = true;
      continue;
    }
    value = propleave(top);
    stack.pop_back();
    returned = true;
  }
  return value;
}

void propargs()
{
  if (!unkargfp) return;
  unsigned char hdr[SYMTREC];
  symbuf rec;
  std::vector<uint32_t> pending;
  for (int h = 0; h < GLOHASH; h++)
    for (uint32_t r = (uint32_t)glohash[h]; r && readsymhdr(r, hdr); r = ((glosym *)hdr)->chainnext) {
      const glosym *g = (const glosym *)hdr;
      if ((g->sclass != SC_FUNC && g->sclass != SC_SUB) || g->qual == SQ_LIBRTN || (g->attrs & SA_SCOPE1) ||
          !g->nentries)
        continue;
      // An argument without a chain answers its own usage: only those with one are followed.
      readsymb(r, rec);
      pending.clear();
      for (uint32_t k = 0; k < gsym(rec)->nentries; k++)
        if (gargs(rec)[k].firstuse) pending.push_back(k);
      for (uint32_t k : pending) propargs1(r, k);
    }
  bincls(unkargfp);
  unkargfp = 0;
}
