// The call tree report: one node per program unit of the global store with its callees and callers
// from the link records, drawn as trees with connectors from every program and from every routine
// nobody calls. Walks keep their levels in frames of their own, measure subtrees to choose between
// the wide and the one-child-a-line layout, and can cut repeated subtrees into numbered references.
#include "global.h"

#include "../driver/driver.h"

#include <algorithm>
#include <cstring>
#include <vector>

static qlist *treepool;
static int treecol;          // column of the line being written
static int labelcount;       // running label counter
static int nroots;           // roots chosen by name or class; continuation roots come after
static int walkcount = 2;    // measuring walks so far, plus 2 (0 prints, 1 means printed)
static treeroot *roots, *roottail;
static int rootcount;
static long printedlines;    // lines of the report's trees
static bool numbering;       // past TREEMAXLINES: repeated subtrees are numbered as with trim
static std::vector<walkframe *> frames;  // by depth, reused by every walk
static std::vector<treenode *> nodeof;   // node by global number
static bool widthonly;       // a measuring walk that ends once a line passes the page width

static const char TOOLARGE[] = "     (tree too large: repeated subtrees are numbered)\n";

static char hchar() { return treechars[0]; }

static treeitem *newitem(treenode *node, treeitem *next)
{
  treeitem *it = (treeitem *)qcalloc(treepool, sizeof(treeitem));
  it->node = node;
  it->next = next;
  return it;
}

static treenode *nodefor(uint32_t n) { return n < nodeof.size() ? nodeof[n] : nullptr; }

static bool treeclass(const glosym *g)
{
  switch (g->sclass) {
  case SC_PROG: case SC_MODULE: case SC_SUB: return true;
  case SC_FUNC: return g->qual != SQ_INTRINSIC && g->qual != SQ_STATFUN;
  default: return false;
  }
}

static bool wantnode(const glosym *g)
{
  if (!treeclass(g)) return false;
  if (scopecode(g->attrs) != 0 && g->qual != SQ_CONTAINED && !(g->usage & QB_CALLED)) return false;
  if ((g->flags & CP_LIBBIT) && !treelib) return false;
  if (!(g->usage & QB_SET) && !treeundef) return false;
  return true;
}

static treenode *makenode(uint32_t n, const glosym *g)
{
  treenode *t = (treenode *)qcalloc(treepool, sizeof(treenode));
  t->name = qstrdup(treepool, g->namebuf);
  t->number = n;
  t->isprog = g->sclass == SC_PROG;
  t->usage = g->usage;
  t->flags = g->flags;
  t->prockind = g->qual == SQ_CONTAINED ? 1 : 0;
  return t;
}

// Callees in link order or by name, without repeats when condensed: a callee is marked with the
// node whose list took it. By name, a callee goes before those of its name already taken, so
// equal names stand in the reverse of their link order.
static void setcallees(treenode *t, std::vector<treenode *> &callees)
{
  if (treealpha) {
    std::reverse(callees.begin(), callees.end());
    std::stable_sort(callees.begin(), callees.end(),
                     [](const treenode *a, const treenode *b) { return strcmp(a->name, b->name) < 0; });
  }
  treeitem **at = &t->callees;
  for (treenode *c : callees) {
    *at = newitem(c, nullptr);
    at = &(*at)->next;
  }
}

// Callers without a repeat of the last one when condensed.

static void addcaller(treenode *t, treenode *caller, treeitem **last)
{
  if (treecondensed && *last && (*last)->node == caller) return;
  treeitem *it = newitem(caller, nullptr);
  if (*last) (*last)->next = it;
  else t->callers = it;
  *last = it;
}

static void loadlinks(treenode *t, const glosym *g)
{
  unsigned char rec[sizeof(normxref)];
  int64_t pos = g->xrefoff;
  treeitem *lastcaller = nullptr;
  static std::vector<treenode *> callees;
  callees.clear();
  for (uint32_t i = 0; i < g->nxref; i++) {
    int kind = xrefread(&pos, rec);
    if (kind == 0) break;
    if (kind != XK_LINK) continue;
    const subprogxref *x = (const subprogxref *)rec;
    treenode *other = nodefor(x->other);
    if (!other) continue;
    if (x->code & XL_CALLS) {
      if (treecondensed && other->calleeof == t) continue;
      other->calleeof = t;
      callees.push_back(other);
    } else if (x->code & (XL_CALLEDBY | XL_CONTCALLED)) {
      addcaller(t, other, &lastcaller);
    }
  }
  setcallees(t, callees);
}

treenode *loadtree()
{
  treenode *head = nullptr, *tail = nullptr;
  nodeof.assign((size_t)glocount + 1, nullptr);
  for (int h = 0; h < GLOHASH; h++) {
    for (uint32_t n = (uint32_t)glohash[h]; n; n = gsym(globuf)->chainnext) {
      if (!readsymh(n, globuf)) break;
      glosym *g = gsym(globuf);
      if (!wantnode(g) || n >= nodeof.size()) continue;
      treenode *t = makenode(n, g);
      nodeof[n] = t;
      if (tail) tail->next = t;
      else head = t;
      tail = t;
    }
  }
  for (treenode *t = head; t; t = t->next) {
    readsymh(t->number, globuf);
    glosym *g = gsym(globuf);
    bool owned = g->owner && (scopecode(g->attrs) == 0 ||
                              (g->qual == SQ_CONTAINED && (g->attrs & SA_SCOPE3)));
    // An owner without a node of its own (left out by the -T words) counts as none.
    if (owned) t->owner = nodefor(g->owner);
    if (t->owner && t->prockind == 1) {
      unsigned char hdr[SYMTREC];
      if (readsymhdr(t->owner->number, hdr) && ((glosym *)hdr)->sclass == SC_MODULE) t->prockind = 2;
    }
    loadlinks(t, g);
  }
  return head;
}

// ---- output ----

// Text past the report's line length would be cut anyway: it only moves the column.
static void put(bool print, const char *text, int n)
{
  if (print && n > 0 && treecol < RPTLINE) outstrn(text, n < RPTLINE - treecol ? n : RPTLINE - treecol);
  treecol += n;
}

static void puts_(bool print, const char *text) { put(print, text, (int)strlen(text)); }

static void putchars(bool print, char c, int n)
{
  static char run[64];
  if (!print || treecol >= RPTLINE) {
    treecol += n > 0 ? n : 0;
    return;
  }
  while (n > 0) {
    int k = n < (int)sizeof run ? n : (int)sizeof run;
    memset(run, c, (size_t)k);
    put(print, run, k);
    n -= k;
  }
}

static void endline(bool print)
{
  if (print) {
    outstr("\n");
    if (++printedlines > TREEMAXLINES) numbering = true;
  }
  treecol = 0;
}

static void putletters(bool print, int label)
{
  char buf[16];
  int n = alphacode(-label - nroots, buf);
  put(print, buf, n);
}

int treenodeline(bool print, int kind, treenode *node, const char *prefix)
{
  static const char opening[] = {0, '*', 0, '(', '{', 0, '@'};
  bool bracket = node->prockind != 0 && node->owner;
  if (opening[kind]) put(print, &opening[kind], 1);
  if (bracket) put(print, "[", 1);
  if (prefix) {
    puts_(print, prefix);
    put(print, ">", 1);
  }
  puts_(print, node->name);
  if (bracket) put(print, "]", 1);
  switch (kind) {
  case 1: put(print, "* ", 2); break;
  case 3: put(print, ")", 1); break;
  case 4: put(print, "}", 1); break;
  case 2:
    puts_(print, " see ");
    if (node->label < 0) putletters(print, node->label);
    else puts_(print, itoas(node->label));
    break;
  case 5:
    puts_(print, " (");
    puts_(print, itoas(node->label));
    put(print, ")", 1);
    break;
  }
  return treecol <= pagewidth;
}

// Whether the frame's connector goes on below it: its current child has a next sibling.
static bool goeson(const walkframe *f) { return f->cur && f->cur->next; }

void treeprefix(bool print, bool skinnylay, walkframe *top, walkframe *frame)
{
  bool firstchild = frame->cur == frame->first;
  if (!skinnylay && firstchild) frame->conncol = treecol + 1;
  if (!firstchild || skinnylay) {
    endline(print);
    if (!treesquish) {
      for (int pass = 0; pass < 2; pass++) {
        for (walkframe *f = top; f && treecol < RPTLINE; f = f == frame ? nullptr : f->below) {
          putchars(print, ' ', f->conncol - treecol);
          put(print, goeson(f) || f == frame ? &treechars[1] : " ", 1);
        }
        endline(print);
        // A connector line that ended a page is shown again at the top of the next.
        if (!print || pagelen <= 0 || linesleft != 0) break;
      }
    }
    for (walkframe *f = top; f && treecol < RPTLINE; f = f == frame ? nullptr : f->below) {
      putchars(print, ' ', f->conncol - treecol);
      if (f != frame) put(print, goeson(f) ? &treechars[1] : " ", 1);
    }
    // Past the line length only the column counts: it stands at this frame's connector.
    if (treecol < frame->conncol) treecol = frame->conncol;
  }
  if (!skinnylay && firstchild) {
    char text[3] = {hchar(), hchar(), 0};
    if (frame->first->next) {
      text[1] = treechars[2];
      put(print, text, 2);
      put(print, text, 1);
    } else {
      put(print, text, 2);
    }
  } else {
    char text[2] = {goeson(frame) ? treechars[3] : treechars[4], hchar()};
    put(print, text, 2);
  }
}

static walkframe *frameat(int depth)
{
  while ((int)frames.size() <= depth) {
    walkframe *f = (walkframe *)qcalloc(treepool, sizeof(walkframe));
    f->depth = (int)frames.size();
    frames.push_back(f);
  }
  return frames[(size_t)depth];
}

static void addroot(treenode *node, int kind, fifo *path)
{
  treeroot *r = (treeroot *)qcalloc(treepool, sizeof(treeroot));
  r->node = node;
  r->kind = kind;
  r->path = path;
  if (roottail) roottail->next = r;
  else roots = r;
  roottail = r;
  rootcount++;
}

// The nodes from the top of the tree to the caller, for a continuation root.
static fifo *pathcopy(walkframe *top, walkframe *caller)
{
  fifo *q = fifonew(treepool);
  for (walkframe *f = top; f; f = f == caller ? nullptr : f->below) fifoput(q, treepool, f->node);
  return q;
}

// The kind of the node's line, steps of the walk before the line is drawn.
static int linekind(int w, walkframe *f, walkframe *top, walkframe *caller)
{
  treenode *t = f->node;
  bool attop = f == top;
  if (t->onpath > 0) return 1;
  if (t->usage & QB_DUM) return 6;
  if (!(t->usage & QB_SET)) return 3;
  if (t->flags & CP_LIBBIT) return 4;
  if (t->marked && !attop) {
    // One continuation root per marked node, from the printing walk; every later meeting, and
    // every meeting while measuring, refers to it.
    if (w == 0 && t->label >= 0) {
      addroot(t, TR_CONTINUATION, pathcopy(top, caller));
      t->label = -(rootcount - 1);
    }
    return 2;
  }
  if (t->state == 1 || (w != 0 && t->state == w)) {
    if (!attop || t->label > 0) return 2;
  }
  if ((treetrim || numbering) && !attop && t->callees && t->callers && t->callers->next) {
    if (w == 0) labelcount++;
    t->state = w == 0 ? 1 : w;
    t->label = labelcount;
    return 5;
  }
  return 0;
}

// Opens a frame for node below caller (null: the top) and draws its line.
static void enterframe(int w, walkframe *f, treenode *node, walkframe *caller, walkframe *top,
                       bool expand)
{
  f->prefix = nullptr;
  if (node->owner && node->prockind == 0) {
    f->prefix = node->name;
    node = node->owner;
  }
  f->node = node;
  f->above = caller;
  f->below = nullptr;
  if (caller) caller->below = f;
  f->startcol = treecol;
  f->conncol = treecol + 1;
  f->lines = 0;
  f->expand = expand;
  f->skinnylay = skinny;
  f->kind = linekind(w, f, top, caller);
  treenodeline(w == 0, f->kind, node, f->prefix);
  f->maxcol = treecol;
  f->first = f->cur = nullptr;
  if (f->kind != 0 && f->kind != 5) return;
  if (w != 0 && node->memowalk == w) {
    // Measured earlier in this walk: its size stands.
    f->lines = node->memolines;
    f->maxcol = f->startcol + node->memoreach;
    return;
  }
  f->first = f->cur = node->callees;
  if (f->first) node->onpath++;
}

// Wide or one child a line: the children are measured in the wide layout until one does not fit.
static void chooselayout(walkframe *f, walkframe *top)
{
  if (!f->expand || !f->first || f->skinnylay) return;
  int col = treecol, conncol = f->conncol;
  bool allfit = true;
  widthonly = true;
  for (f->cur = f->first; f->cur && allfit; f->cur = f->cur->next) {
    treeprefix(false, false, top, f);
    bool fits;
    treewalk(walkcount++, f->cur->node, f, top, nullptr, false, &fits);
    allfit = fits;
  }
  widthonly = false;
  f->cur = f->first;
  treecol = col;
  f->conncol = conncol;
  if (allfit) f->expand = false;
  else f->skinnylay = true;
}

static void leaveframe(int w, walkframe *f)
{
  treenode *t = f->node;
  if (f->first) {
    t->onpath--;
    if (w != 0) {
      t->memowalk = w;
      t->memolines = f->lines;
      t->memoreach = f->maxcol - f->startcol;
    }
  }
  t->appearances++;
  if (f->lines > t->size) t->size = f->lines;
}

int treewalk(int w, treenode *node, walkframe *caller, walkframe *top, fifo *path, bool expand,
             bool *fits)
{
  (void)path;
  int base = caller ? caller->depth + 1 : 0;
  walkframe *f = frameat(base);
  if (!top) top = f;
  enterframe(w, f, node, caller, top, expand);
  if (w == 0) chooselayout(f, top);
  for (;;) {
    if (widthonly && w != 0 && treecol > pagewidth) {
      // The answer is known: the frames open are closed without keeping their sizes.
      for (; f->depth >= base; f = f->above) {
        if (f->first) f->node->onpath--;
        if (f->depth == base) break;
      }
      *fits = false;
      return 0;
    }
    if (f->cur) {
      if (f->cur != f->first) f->lines++;
      treeprefix(w == 0, f->skinnylay, top, f);
      walkframe *child = frameat(f->depth + 1);
      enterframe(w, child, f->cur->node, f, top, f->expand);
      if (w == 0) chooselayout(child, top);
      f = child;
      continue;
    }
    leaveframe(w, f);
    if (f->depth == base) break;
    walkframe *parent = f->above;
    parent->lines += f->lines;
    if (f->maxcol > parent->maxcol) parent->maxcol = f->maxcol;
    parent->cur = parent->cur->next;
    parent->below = nullptr;
    f = parent;
  }
  if (caller) caller->below = f;
  *fits = f->maxcol <= pagewidth;
  return f->lines;
}

int treepick(treenode *nodes, int threshold, bool shrink)
{
  treenode *best = nullptr;
  int64_t bestfactor = -1;
  for (treenode *t = nodes; t; t = t->next) {
    if (t->marked) continue;
    int64_t factor = shrink ? (int64_t)t->size * (t->appearances - 1) : t->size;
    if (factor > bestfactor) best = t, bestfactor = factor;
  }
  if (!best || bestfactor < threshold) return 0;
  best->marked = 1;
  if (debtree) {
    outstr("DEBTREE: ");
    outstr(shrink ? "shrink" : "chop");
    outstr(" at (");
    outstr(best->name);
    outstr("), factor ");
    outint(bestfactor);
    outstr(" , appear ");
    outint(best->appearances);
    outstr(", size ");
    outint(best->size);
    outstr("\n");
  }
  return 1;
}

void treereset(treenode *nodes)
{
  for (treenode *t = nodes; t; t = t->next) t->appearances = t->size = 0;
}

void treeroothead(treeroot *root, int index)
{
  static const char *const heads[] = {
    "This is a primary tree starting at the program '",
    "This is a detached tree starting at the subprogram '",
    "This is a continuation tree starting at the subprogram '",
  };
  treenode *t = root->node;
  outstr(heads[root->kind]);
  if (t->prockind != 0 && t->owner) {
    outstr(t->owner->name);
    outstr("::");
  }
  outstr(t->name);
  outstr("'\n");
  outstr("\n");
  treecol = 0;
  if (index >= nroots) {
    char buf[16];
    int n = alphacode(index - nroots, buf);
    put(true, "(", 1);
    put(true, buf, n);
    put(true, ") ", 2);
  }
}

static void chooseroots(treenode *nodes)
{
  if (treeheads) {
    for (fifonode *q = treeheads->head; q; q = q->next)
      for (treenode *t = nodes; t; t = t->next)
        if (nocasecmp(t->name, (const char *)q->item) == 0) addroot(t, TR_PRIMARY, nullptr);
  } else {
    for (treenode *t = nodes; t; t = t->next)
      if (t->isprog) addroot(t, TR_PRIMARY, nullptr);
    for (treenode *t = nodes; t; t = t->next)
      if (!t->isprog && !t->callers && (!t->owner || t->prockind != 0)) addroot(t, TR_DETACHED, nullptr);
  }
  nroots = rootcount;
}

// Measures every root and marks nodes until the selection marks no more.
static void selectmarks(treenode *nodes, int threshold, bool shrink)
{
  if (threshold < 1) return;
  do {
    treereset(nodes);
    for (treeroot *r = roots; r; r = r->next) {
      treecol = 0;
      bool fits;
      treewalk(walkcount++, r->node, nullptr, nullptr, nullptr, false, &fits);
    }
  } while (treepick(nodes, threshold, shrink));
}

void treeprint(treenode *nodes)
{
  bool own = trefp != lntfp;
  setoutfp(trefp);
  if (own) prntitle();
  if (own || pagelen > 0) linesleft = 0;
  mksecthdr("(call tree)");
  outstr("\n");
  roots = roottail = nullptr;
  rootcount = labelcount = 0;
  printedlines = 0;
  numbering = false;
  chooseroots(nodes);
  selectmarks(nodes, treeshrink, true);
  selectmarks(nodes, treechop, false);
  int index = 0;
  bool noted = false;
  for (treeroot *r = roots; r; r = r->next, index++) {
    treeroothead(r, index);
    bool fits;
    treewalk(0, r->node, nullptr, nullptr, r->path, !skinny, &fits);
    outstr("\n\n");
    treecol = 0;
    if (numbering && !noted) {
      outstr(TOOLARGE);
      outstr("\n");
      noted = true;
    }
  }
  if (!roots) outstr("     Tree is empty.\n");
  flushreport();
  setoutfp(lntfp);
}

void calltree()
{
  treepool = qcreate(0, "tree");
  frames.clear();
  treeprint(loadtree());
  frames.clear();
  nodeof.clear();
  nodeof.shrink_to_fit();
  qdelete(treepool);
  treepool = nullptr;
}
