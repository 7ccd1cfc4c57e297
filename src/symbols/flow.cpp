// Path analysis: the flow graph of a unit built from the statement handlers' events, its reduction
// at unit end to one path expression, and the search, per local variable, for references reached
// on some or all paths before any set, with the report of the most telling one and its paths.
// Expressions share subexpressions; every walk over them is iterative and visits each node once.
#include "symbols.h"

#include "../driver/driver.h"
#include "../global/global.h"
#include "../reader/reader.h"
#include "../statements/statements.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

constexpr int FLOWNESTMAX = 1000;          // real nesting of sequences and alternatives examined
constexpr long FLOWBUDGET = 20000000;      // steps of a route down to a reference: it ends there
constexpr long FLOWPRINTSTEPS = 1000000;   // steps of one printed path: a dense graph repeats itself
constexpr size_t FLOWEXPRMAX = 4096;       // characters of a printed expression, then "..."
// Expressions one unit's reduction may make (about 20 MB): a web of jumps makes the graph dense,
// where each removed node bridges all its in-edges with all its out-edges. The largest unit of
// real code seen needs below 2,000.
constexpr long FLOWREDUCEMAX = 200000;
// Nodes the search for the next node to remove may look at for the price of one expression made:
// a graph that offers no cheap node is searched whole at every removal.
constexpr long FLOWSCANCOST = 64;

// Memo flags: some path clear, every path clear, some path without a reference, and a reference
// reached with no set before it on some path. The empty path has the first three.
constexpr uint8_t FM_CLEAR = 1, FM_ALWAYS = 2, FM_ACTIVE = 4, FM_SEL = 8;
constexpr uint8_t FM_USES = 16; // some leaf below sets or references the variable

flow_unitstate flowunit;
const char *const flownodenames[FN_COUNT] = {
#define FLOWNODE(code, name) name,
  FLOWNODETYPES(FLOWNODE)
#undef FLOWNODE
};

static qlist *flowpool;  // "dataflow": expressions and texts of the unit
static qlist *prepool;   // "pre-transform": nodes, blocks and edges until the reduction
static qlist *detpool;   // "dataflow_detect_2": the relevant copy and records of one variable
static qlist *printpool; // "dataflow_detect_4": copies made for printing
static uint32_t nodeseq;   // creation numbers of nodes, over the run
static uint32_t firstseq;  // the first of the unit's graph
static uint32_t walkctr;   // visit marks of the expression walks
static uint32_t copyctr;   // copy marks
static uint32_t cleanctr;  // marks of the parallel-edge search
static long exprsmade;     // expressions made over the run, for the reduction's budget
static flow_block *freeblocks; // destroyed by the reduction, for reuse
static flow_edge *freeedges;

// ======================================================================================
// Pools, unit state and texts
// ======================================================================================

static void poolready(qlist *&pool, const char *name, bool flush)
{
  if (!pool) pool = qcreate(0, name);
  else if (flush) qflush(pool);
}

static void graphreset()
{
  flowunit = flow_unitstate{};
  firstseq = nodeseq + 1;
  freeblocks = nullptr;
  freeedges = nullptr;
}

// The graph's pools exist whenever an event arrives with the analysis on.
static bool flowready()
{
  if (!flowon) return false;
  if (!prepool) {
    poolready(flowpool, "dataflow", false);
    poolready(prepool, "pre-transform", false);
    graphreset();
  }
  return true;
}

void flow_unit_start()
{
  if (!flowon) return;
  poolready(flowpool, "dataflow", true);
  poolready(prepool, "pre-transform", true);
  graphreset();
}

void flow_pools_flush()
{
  if (flowpool) qflush(flowpool);
  if (prepool) qflush(prepool);
  if (detpool) qflush(detpool);
  if (printpool) qflush(printpool);
  graphreset();
}

int flow_unreachable() { return flowon && local_checks_on && flowunit.start && !flowunit.open; }

const char *flow_text(const char *text, int line)
{
  int n = snprintf(nullptr, 0, "Line %d, %s", line, text);
  char *t = (char *)qmalloc(flowpool, (size_t)n + 1);
  snprintf(t, (size_t)n + 1, "Line %d, %s", line, text);
  return t;
}

// A description of the current statement; conditions may run to the statement's full length.
static const char *ftext(const char *fmt, ...)
{
  va_list ap, aq;
  va_start(ap, fmt);
  va_copy(aq, ap);
  int n = vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string s((size_t)n, ' ');
  vsnprintf(s.data(), (size_t)n + 1, fmt, aq);
  va_end(aq);
  return flow_text(s.c_str(), stmtcurline);
}

static flow_expr *mkexpr(qlist *pool, int op, flow_expr *l, flow_expr *r)
{
  exprsmade++;
  flow_expr *e = (flow_expr *)qcalloc(pool, sizeof(flow_expr));
  e->op = (uint8_t)op;
  e->left = l;
  e->right = r;
  return e;
}

// ======================================================================================
// Node and block primitives
// ======================================================================================

flow_node *flow_node_new(int type)
{
  flow_node *n = (flow_node *)qcalloc(prepool, sizeof(flow_node));
  n->type = (uint32_t)type;
  n->line = (uint32_t)stmtcurline;
  n->seq = ++nodeseq;
  n->next = flowunit.nodes;
  if (flowunit.nodes) flowunit.nodes->prev = n;
  flowunit.nodes = n;
  flowunit.nodecount++;
  return n;
}

static flow_block *newblock(flow_expr *e)
{
  flow_block *b = freeblocks;
  if (b) {
    freeblocks = b->next;
    *b = flow_block{};
  } else {
    b = (flow_block *)qcalloc(prepool, sizeof(flow_block));
  }
  b->expr = e;
  b->next = flowunit.blocks;
  if (flowunit.blocks) flowunit.blocks->prev = b;
  flowunit.blocks = b;
  b->listed = true;
  return b;
}

flow_block *flow_block_new() { return newblock(mkexpr(flowpool, FE_LEAF, nullptr, nullptr)); }

flow_edge *flow_edge_add(flow_edge **list, flow_block *block)
{
  flow_edge *e = freeedges;
  if (e) freeedges = e->next;
  else e = (flow_edge *)qmalloc(prepool, sizeof(flow_edge));
  e->block = block;
  e->prev = nullptr;
  e->next = *list;
  if (*list) (*list)->prev = e;
  *list = e;
  return e;
}

// The block keeps its entries in both lists: a dense graph has long lists, and the reduction
// takes blocks out of them all the time.
void flow_block_unlink(flow_edge **list, flow_block *block)
{
  flow_edge *e = nullptr;
  if (block->from && list == &block->from->out) e = block->outedge;
  else if (block->to && list == &block->to->in) e = block->inedge;
  if (!e || e->block != block) interr("flow_block_unlink");
  if (e->prev) e->prev->next = e->next;
  else *list = e->next;
  if (e->next) e->next->prev = e->prev;
  e->next = freeedges;
  freeedges = e;
}

static void setfrom(flow_block *b, flow_node *n)
{
  b->from = n;
  b->outedge = flow_edge_add(&n->out, b);
  n->nout++;
}

static void setto(flow_block *b, flow_node *n)
{
  b->to = n;
  b->inedge = flow_edge_add(&n->in, b);
  n->nin++;
}

void flow_block_destroy(flow_block *block)
{
  if (!block->listed) interr("flow_block_destroy (invalid block)");
  if (block->from) {
    flow_block_unlink(&block->from->out, block);
    block->from->nout--;
  }
  if (block->to) {
    flow_block_unlink(&block->to->in, block);
    block->to->nin--;
  }
  if (block->prev) block->prev->next = block->next;
  else flowunit.blocks = block->next;
  if (block->next) block->next->prev = block->prev;
  block->listed = false;
  block->next = freeblocks;
  freeblocks = block;
}

void flow_block_close(flow_node *node)
{
  if (!flowunit.open) return;
  setto(flowunit.open, node);
  flowunit.open = nullptr;
  flowunit.reftail = nullptr;
}

flow_block *flow_block_start(flow_node *node, const char *text)
{
  flow_block *b = flow_block_new();
  setfrom(b, node);
  b->expr->text = text;
  return b;
}

static void openfrom(flow_node *node, const char *text)
{
  flowunit.open = flow_block_start(node, text);
  flowunit.reftail = nullptr;
}

static flow_block *branch(flow_node *from, flow_node *to, const char *text)
{
  flow_block *b = flow_block_start(from, text);
  if (to) setto(b, to);
  return b;
}

// A node made for a label in an earlier unit's graph is not this one's.
flow_node *flow_label_node(labelrec *label)
{
  flow_node *n = (flow_node *)label->flownode;
  if (n && (n->label != label || n->seq < firstseq || n->seq > nodeseq)) n = nullptr;
  if (!n) {
    n = flow_node_new(FN_LABEL);
    n->label = label;
    label->flownode = n;
  }
  return n;
}

// ======================================================================================
// Graph building from the handlers' events
// ======================================================================================

// The open construct, null at unit level.
static nestent *topconstruct()
{
  if (nestdepth <= 0 || nestdepth >= NESTCOD) return nullptr;
  return &nesttab[nestdepth];
}

static bool topis(const nestent *t, std::initializer_list<int> kinds)
{
  if (!t) return false;
  for (int k : kinds)
    if (t->kind == k) return true;
  return false;
}

static void ev_end(bool closes)
{
  if (!flowunit.end && nestdepth == 0) flowunit.end = flow_node_new(FN_END);
  if (closes && flowunit.end) flow_block_close(flowunit.end);
}

static void ev_if(const char *cond)
{
  flow_node *n = flow_node_new(FN_IF);
  flow_block_close(n);
  uint32_t num = ++flowunit.ifcount;
  openfrom(n, ftext("if (%s) = TRUE", cond));
  flowunit.open->expr->ifnum = num;
  flow_block *f = flow_block_start(n, ftext("if (%s) = FALSE", cond));
  f->expr->ifnum = num;
  f->expr->branch = 1;
  if (nestent *t = topconstruct()) t->pending = f;
}

static void ev_else()
{
  flow_node *e1 = flow_node_new(FN_ELSE);
  flow_block_close(e1);
  flow_block *x = flow_block_start(e1, nullptr);
  flow_node *e2 = flow_node_new(FN_ELSE);
  nestent *t = topconstruct();
  if (topis(t, {NEST_IF, NEST_ELSEIF}) && t->pending) setto((flow_block *)t->pending, e2);
  openfrom(e2, nullptr);
  if (t) t->pending = x;
}

static void ev_endif()
{
  flow_node *n = flow_node_new(FN_ENDIF);
  flow_block_close(n);
  openfrom(n, nullptr);
  nestent *t = topconstruct();
  if (topis(t, {NEST_LOGIF, NEST_IF, NEST_ELSEIF, NEST_ELSE}) && t->pending) {
    setto((flow_block *)t->pending, n);
    t->pending = nullptr;
  }
}

static void ev_entry()
{
  flow_node *n = flow_node_new(FN_ENTRY);
  flow_block_close(n);
  if (flowunit.start) branch(flowunit.start, n, ftext("started at entry statement"));
  openfrom(n, nullptr);
}

static void backfrom(flow_block *back, flow_node *n, const char *name)
{
  if (!back || back->from) return;
  setfrom(back, n);
  back->expr->text = ftext("jumped back to head of DO loop %s", name);
}

static void ev_enddo()
{
  nestent *t = topconstruct();
  if (!topis(t, {NEST_DO, NEST_LABDO})) return;
  const char *name = t->ctlvar ? symname(t->ctlvar) : "";
  flow_block *skip = (flow_block *)t->pending, *back = (flow_block *)t->backedge;
  flow_node *m = flow_node_new(FN_ENDDO);
  if (skip) {
    if (flowunroll) {
      flow_node *b = flow_node_new(FN_ENDDO);
      flow_block_close(b);
      backfrom(back, b, name);
    } else {
      flow_block_close(m);
    }
    setto(skip, m);
    openfrom(m, ftext("DO loop %s left ", name));
  } else {
    flow_block_close(m);
    if (flowunroll) backfrom(back, m, name);
    openfrom(m, ftext("DO loop %s left", name));
  }
  t->pending = t->backedge = nullptr;
}

void flow_event(int code, const char *text)
{
  if (!flowready()) return;
  const char *t = text ? text : "";
  switch (code) {
  case FLOW_EV_START:
    flowunit.start = flow_node_new(FN_START);
    openfrom(flowunit.start, ftext("started at beginning"));
    break;
  case FLOW_EV_END:
  case FLOW_EV_STOP: ev_end(true); break;
  case FLOW_EV_RETURN: ev_end(false); break;
  case FLOW_EV_IF: ev_if(t); break;
  case FLOW_EV_ELSE: ev_else(); break;
  case FLOW_EV_ENDIF: ev_endif(); break;
  case FLOW_EV_ENTRY: ev_entry(); break;
  case FLOW_EV_ENDDO: ev_enddo(); break;
  default: break; // WHERE, SELECT CASE, CYCLE, EXIT and FORALL do not shape the paths
  }
}

void flow_do(int tripsign, const char *name)
{
  if (!flowready()) return;
  bool named = name && *name;
  flow_node *d = flow_node_new(FN_DO);
  flow_block_close(d);
  if (tripsign >= 0) openfrom(d, named ? ftext("DO loop %s was entered", name) : ftext("DO loop was entered"));
  nestent *t = topconstruct();
  if (!topis(t, {NEST_DO, NEST_LABDO})) t = nullptr;
  if (tripsign <= 0) {
    flow_block *skip = flow_block_start(d, named ? ftext("DO loop %s was skipped", name) : ftext("DO loop was skipped"));
    if (t) t->pending = skip;
  }
  if (flowunroll) {
    flow_block *back = flow_block_new();
    setto(back, d);
    if (t) t->backedge = back;
  }
}

void flow_label(labelrec *label)
{
  if (!flowready() || !label) return;
  flow_node *n = flow_label_node(label);
  flow_block_close(n);
  openfrom(n, nullptr);
}

static void jumpto(labelrec *label)
{
  flow_node *g = flow_node_new(FN_GOTO);
  flow_block_close(g);
  branch(g, flow_label_node(label), flowabbrev ? nullptr : ftext("jumped to label %u", label->number));
}

void flow_goto(labelrec *label)
{
  if (!flowready() || !label) return;
  jumpto(label);
}

void flow_cond_jump(labelrec *label)
{
  if (!flowready() || !label) return;
  flow_node *n = flow_node_new(FN_IF);
  flow_block_close(n);
  openfrom(n, flowabbrev ? ftext("jumped to label %u", label->number) : nullptr);
  jumpto(label);
  openfrom(n, nullptr);
}

void flow_arith_if(labelrec *neg, labelrec *zero, labelrec *pos, const char *text)
{
  if (!flowready()) return;
  const char *t = text ? text : "";
  flow_node *n = flow_node_new(FN_IF3);
  flow_block_close(n);
  static const char *const forms[3] = {"if (%s) = NEGATIVE (jumped to label %u)",
                                       "if (%s) = ZERO (jumped to label %u)",
                                       "if (%s) = POSITIVE (jumped to label %u)"};
  labelrec *labels[3] = {neg, zero, pos};
  for (int i = 0; i < 3; i++)
    if (labels[i]) branch(n, flow_label_node(labels[i]), ftext(forms[i], t, labels[i]->number));
}

void flow_computed_goto(int index, labelrec *label)
{
  if (!flowready()) return;
  if (index == 0) {
    flowunit.compgoto = flow_node_new(FN_COMPGOTO);
    flow_block_close(flowunit.compgoto);
    openfrom(flowunit.compgoto, ftext("computed goto defaulted"));
  } else if (flowunit.compgoto && label) {
    branch(flowunit.compgoto, flow_label_node(label),
           ftext("computed goto index #%d jumped to label %u", index, label->number));
  }
}

void flow_assigned_goto(int index, labelrec *label)
{
  if (!flowready()) return;
  if (index == 0) {
    flowunit.asgoto = flow_node_new(FN_ASGOTO);
    flow_block_close(flowunit.asgoto);
  } else if (flowunit.asgoto && label) {
    branch(flowunit.asgoto, flow_label_node(label),
           ftext("assigned goto index #%d jumped to label %u", index, label->number));
  }
}

void flow_ref(locxref *use)
{
  if (!flowon || !flowunit.open || !use) return;
  if (use == flowunit.reftail || use->blknext) return; // already in a block
  if (flowunit.reftail) flowunit.reftail->blknext = use;
  else flowunit.open->expr->refs = use;
  flowunit.reftail = use;
}

// ======================================================================================
// Reduction of the graph to one path expression
// ======================================================================================

// One end of a block as the block dump prints it.
static void dumpend(const char *head, const flow_node *n)
{
  fprintf(stderr, "%s at line %d via %s node %p (lbl %d)\n", head, n ? (int)n->line : 0,
          flownodenames[n && n->type < FN_COUNT ? n->type : 0], (const void *)n,
          n && n->label ? (int)n->label->number : 0);
}

static void dumpblocks()
{
  for (const flow_block *b = flowunit.blocks; b; b = b->next) {
    char head[64];
    snprintf(head, sizeof head, "FLOW: Blk: %p entry", (const void *)b);
    dumpend(head, b->from);
    dumpend("FLOW:             exit ", b->to);
  }
}

static void incomplete(const char *what, const flow_node *n)
{
  fprintf(stderr, "FLOW:  warning... there is an incomplete block, %s bad\n", what);
  fprintf(stderr, "FLOW:  node type %d, line %d\n", (int)n->type, (int)n->line);
}

static void checkblocks()
{
  for (const flow_node *n = flowunit.nodes; n; n = n->next) {
    for (const flow_edge *e = n->out; e; e = e->next) {
      if (!e->block->to) incomplete("node->to->exit", n);
      if (!e->block->from) incomplete("node->to<-enter", n);
    }
    for (const flow_edge *e = n->in; e; e = e->next) {
      if (!e->block->to) incomplete("node<-from->exit", n);
      if (!e->block->from) incomplete("node<-from<-enter", n);
    }
  }
}

static long reducefirst; // the expressions made when the unit's reduction began

// Whether making `more` expressions would take the unit's reduction past its budget.
static bool overbudget(long more) { return exprsmade - reducefirst + more > FLOWREDUCEMAX; }

// Self-loops and parallel out-edges of one node; false, with the graph left as it is, when a
// self-loop would pass the budget (each wraps every other out-edge of the node).
static bool cleannode(flow_node *n)
{
  uint32_t mark = ++cleanctr;
  for (flow_edge *e = n->out; e;) {
    flow_block *b = e->block;
    e = e->next;
    if (b->to == n) {
      if (overbudget((long)n->nout + 2)) return false;
      if (flowdebugtransform) fputs("FLOW: removing a self-loop\n", stderr);
      flow_expr *body = b->expr;
      if (flowunroll) body = mkexpr(flowpool, FE_SEQ, body, body);
      flow_expr *loop = mkexpr(flowpool, FE_ALT, nullptr, body);
      for (flow_edge *o = n->out; o; o = o->next)
        if (o->block != b) o->block->expr = mkexpr(flowpool, FE_SEQ, loop, o->block->expr);
      flow_block_destroy(b);
    } else if (b->to && b->to->mark == mark && b->to->seen->listed) {
      if (flowdebugtransform) fputs("FLOW: combining parallel links\n", stderr);
      flow_block *first = b->to->seen;
      first->expr = mkexpr(flowpool, FE_ALT, b->expr, first->expr);
      flow_block_destroy(b);
    } else if (b->to) {
      b->to->mark = mark;
      b->to->seen = b;
    }
  }
  return true;
}

static int nodeclass(const flow_node *n)
{
  if (n->nin == 1 && n->nout == 1) return 0;
  if (n->nin > 1 && n->nout > 1) return 4;
  if (n->nin == 1 && n->in->block->from && n->in->block->from->nin == 1) return 1;
  if (n->nout == 1 && n->out->block->to && n->out->block->to->nout == 1) return 1;
  return 3;
}

// The first node of the list with the lowest class; START, END and dead ends are no candidates.
// *looked counts the nodes looked at.
static flow_node *pickvictim(long *looked)
{
  flow_node *best = nullptr;
  int bestclass = 5;
  for (flow_node *n = flowunit.nodes; n && bestclass > 0; n = n->next) {
    ++*looked;
    if (!n->nin || !n->nout) continue;
    int c = nodeclass(n);
    if (c < bestclass) best = n, bestclass = c;
  }
  return best;
}

// Bridges every in-edge with every out-edge and removes the node; answers the nodes that got
// new out-edges, in list order.
static std::vector<flow_node *> eliminate(flow_node *n)
{
  if (flowdebugtransform) fprintf(stderr, "FLOW: removing the node (type %d) %p\n", (int)n->type, (void *)n);
  std::vector<flow_node *> touched;
  for (flow_edge *a = n->in; a; a = a->next)
    for (flow_edge *c = n->out; c; c = c->next) {
      flow_block *nb = newblock(mkexpr(flowpool, FE_SEQ, a->block->expr, c->block->expr));
      if (a->block->from) setfrom(nb, a->block->from);
      if (c->block->to) setto(nb, c->block->to);
    }
  for (flow_edge *a = n->in; a; a = a->next)
    if (a->block->from) touched.push_back(a->block->from);
  while (n->in) flow_block_destroy(n->in->block);
  while (n->out) flow_block_destroy(n->out->block);
  if (n->prev) n->prev->next = n->next;
  else flowunit.nodes = n->next;
  if (n->next) n->next->prev = n->prev;
  std::sort(touched.begin(), touched.end(), [](const flow_node *x, const flow_node *y) { return x->seq > y->seq; });
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  return touched;
}

// Only the nodes that got new out-edges can have new self-loops or parallel edges. Answers false
// when the next removal would pass the budget: the graph is then left as it is.
static bool reduce()
{
  long looked = 0;
  reducefirst = exprsmade;
  for (flow_node *n = flowunit.nodes; n; n = n->next)
    if (!cleannode(n)) return false;
  while (flow_node *victim = pickvictim(&looked)) {
    if (overbudget(looked / FLOWSCANCOST + (long)victim->nin * victim->nout)) return false;
    for (flow_node *n : eliminate(victim))
      if (!cleannode(n)) return false;
  }
  return true;
}

// The unit's paths are not analysed: no variable of it gets a path message.
static void reduceoverflow()
{
  outstr("INTERNAL OVERFLOW - exceeded FLOWREDUCE max of ");
  outint(FLOWREDUCEMAX);
  outstr("\n");
  intovflcnt++;
}

// Labels keep their nodes only while the graph lives.
static void forgetlabels()
{
  for (flow_node *n = flowunit.nodes; n; n = n->next)
    if (n->label && n->label->flownode == n) n->label->flownode = nullptr;
  for (int d = 0; d <= nestdepth && d < NESTCOD; d++) nesttab[d].pending = nesttab[d].backedge = nullptr;
}

void flow_transform()
{
  if (!flowon || !prepool) return;
  if (flowdebugtransform) fputs("FLOW: Performing transform...\n", stderr);
  ev_end(true); // a unit ended by CONTAINS or the end of input runs on to its end
  if (flowdebugtransform2) dumpblocks();
  checkblocks();
  forgetlabels();
  flow_node *start = flowunit.start;
  if (reduce()) flowunit.expr = start && start->out ? start->out->block->expr : nullptr;
  else reduceoverflow();
  if (flowdebugtransform) fputs("FLOW: Finished with transform...\n", stderr);
  flow_expr_debug(flowunit.expr, nullptr);
  flow_expr *expr = flowunit.expr;
  uint32_t ifs = flowunit.ifcount;
  qflush(prepool);
  graphreset();
  flowunit.expr = expr;
  flowunit.ifcount = ifs;
}

// ======================================================================================
// Walks over path expressions
// ======================================================================================

// The nodes below root, each once, children before parents. The list is reused by the next walk:
// callers go through it before they start another.
static std::vector<flow_expr *> &postorder(flow_expr *root)
{
  static std::vector<flow_expr *> order;
  static std::vector<std::pair<flow_expr *, bool>> stack;
  order.clear();
  if (!root) return order;
  uint32_t mark = ++walkctr;
  stack.assign(1, {root, false});
  while (!stack.empty()) {
    auto [e, done] = stack.back();
    stack.pop_back();
    if (done) {
      order.push_back(e);
      continue;
    }
    if (e->walkmark == mark) continue;
    e->walkmark = mark;
    stack.push_back({e, true});
    if (e->op == FE_LEAF) continue;
    if (e->right) stack.push_back({e->right, false});
    if (e->left) stack.push_back({e->left, false});
  }
  return order;
}

static bool usesof(const locxref *refs, const locsym *v)
{
  for (const locxref *r = refs; r; r = r->blknext)
    if (r->sym == v && (r->usage & (QB_SET | QB_REF | QB_INDET))) return true;
  return false;
}

flow_expr *flow_relevant(qlist *pool, flow_expr *e, const locsym *v)
{
  uint32_t mark = ++copyctr;
  for (flow_expr *x : postorder(e)) {
    flow_expr *c = mkexpr(pool, x->op, x->left ? x->left->copy : nullptr, x->right ? x->right->copy : nullptr);
    c->text = x->text;
    c->branch = x->branch;
    c->ifnum = x->ifnum;
    if (x->op == FE_LEAF && usesof(x->refs, v)) c->refs = x->refs;
    x->copy = c;
    x->copymark = mark;
  }
  return e ? e->copy : nullptr;
}

static bool hasrefs(const flow_expr *e) { return e && e->hasref; }

static void sethasref(flow_expr *x)
{
  x->hasref = x->op == FE_LEAF ? x->refs != nullptr : hasrefs(x->left) || hasrefs(x->right);
}

// x takes o's place; an absent o makes x the empty path.
static void takeplace(flow_expr *x, const flow_expr *o)
{
  uint32_t mark = x->walkmark;
  if (o) *x = *o;
  else *x = flow_expr{};
  x->walkmark = mark;
  x->memomark = 0;
}

static bool droppable(const flow_expr *o) { return !o || (!o->hasref && !o->text); }

// One node of the simplification, its operands simplified before it.
static void simplifynode(flow_expr *x)
{
  sethasref(x);
  flow_expr *l = x->left, *r = x->right;
  if (x->op == FE_SEQ) {
    if (droppable(l)) takeplace(x, r);
    else if (droppable(r)) takeplace(x, l);
  } else if (x->op == FE_ALT && l && r && l->ifnum && l->ifnum == r->ifnum && l->branch != r->branch &&
             !l->hasref && !r->hasref && l->text && r->text) {
    takeplace(x, nullptr);
  }
}

int flow_simplify(flow_expr *e)
{
  for (flow_expr *x : postorder(e)) simplifynode(x);
  return !hasrefs(e);
}

// The relevant copy for v, simplified as it is made: each copy is made after its operands'.
static flow_expr *relevantshort(qlist *pool, flow_expr *e, const locsym *v)
{
  uint32_t mark = ++copyctr;
  for (flow_expr *x : postorder(e)) {
    flow_expr *c = mkexpr(pool, x->op, x->left ? x->left->copy : nullptr, x->right ? x->right->copy : nullptr);
    c->text = x->text;
    c->branch = x->branch;
    c->ifnum = x->ifnum;
    if (x->op == FE_LEAF && usesof(x->refs, v)) c->refs = x->refs;
    simplifynode(c);
    x->copy = c;
    x->copymark = mark;
  }
  return e ? e->copy : nullptr;
}

void flow_abbreviate(flow_expr *e)
{
  for (flow_expr *x : postorder(e)) {
    sethasref(x);
    if (x->hasref || x->op == FE_LEAF) continue;
    const char *text = nullptr;
    if (x->op == FE_SEQ) text = x->left && x->left->text ? x->left->text : x->right ? x->right->text : nullptr;
    x->op = FE_LEAF;
    x->left = x->right = nullptr;
    x->refs = nullptr;
    x->text = text;
    x->memomark = 0;
  }
}

// Segment names: base-26 digits from the grave accent (0) to y (25).
static std::string segname(unsigned n)
{
  std::string s;
  do s.insert(s.begin(), (char)('`' + n % 26));
  while ((n /= 26) > 0);
  return s;
}

struct exprprint {
  std::string text;
  const locsym *only;                          // print only this variable's references, null all
  bool abbrev;                                 // with the memo of only: a part without its uses is one leaf
  bool segs;                                   // leaves get segment names
  std::unordered_map<const flow_expr *, unsigned> segno;
  std::vector<const flow_expr *> segleaves;    // in order of their names
};

static void leafprint(exprprint &pr, const flow_expr *x)
{
  if (pr.segs && x) {
    auto [it, fresh] = pr.segno.try_emplace(x, (unsigned)pr.segleaves.size() + 1);
    if (fresh) pr.segleaves.push_back(x);
    pr.text += segname(it->second) + ":";
  }
  bool any = false;
  for (const locxref *r = x ? x->refs : nullptr; r && pr.text.size() < FLOWEXPRMAX; r = r->blknext) {
    if (pr.only && r->sym != pr.only) continue;
    if (any) pr.text += ',';
    pr.text += symname(r->sym);
    pr.text += '=';
    pr.text += usageletters(r->usage);
    any = true;
  }
  if (!any) pr.text += '1';
}

// The expression as text, cut after FLOWEXPRMAX characters: printed as a tree, a shared
// expression can be exponentially long.
static void exprtext(exprprint &pr, const flow_expr *e)
{
  struct item {
    const flow_expr *e;
    char lit; // a character to print instead of a node
  };
  std::vector<item> stack{{e, 0}};
  while (!stack.empty() && pr.text.size() < FLOWEXPRMAX) {
    item it = stack.back();
    stack.pop_back();
    if (it.lit) {
      pr.text += it.lit;
    } else if (!it.e || it.e->op == FE_LEAF || (pr.abbrev && !(it.e->memoflags & FM_USES))) {
      leafprint(pr, it.e);
    } else {
      pr.text += '(';
      stack.push_back({nullptr, ')'});
      stack.push_back({it.e->right, 0});
      stack.push_back({nullptr, (char)it.e->op});
      stack.push_back({it.e->left, 0});
    }
  }
  if (!stack.empty() || pr.text.size() > FLOWEXPRMAX) {
    if (pr.text.size() > FLOWEXPRMAX) pr.text.resize(FLOWEXPRMAX);
    pr.text += "...";
  }
}

static void printexpr(flow_expr *e, FILE *fp, bool segs, const locsym *only, bool abbrev = false)
{
  exprprint pr;
  pr.only = only;
  pr.abbrev = abbrev;
  pr.segs = segs;
  exprtext(pr, e);
  fputs(pr.text.c_str(), fp);
  fputc('\n', fp);
  for (size_t i = 0; i < pr.segleaves.size(); i++)
    if (pr.segleaves[i]->text) fprintf(fp, "FLOW:          %s) %s\n", segname((unsigned)i + 1).c_str(), pr.segleaves[i]->text);
}

void flow_expr_print(flow_expr *e, FILE *fp, bool segs) { printexpr(e, fp, segs, nullptr); }

void flow_expr_debug(flow_expr *e, const locsym *v)
{
  if (!flowdebugexpr) return;
  if (!e) e = flowunit.expr;
  if (!e) return;
  poolready(printpool, "dataflow_detect_4", false);
  fprintf(stderr, "FLOW:      Expr for %s: ", v ? symname(v) : cur_unit ? symname(cur_unit) : "");
  printexpr(e, stderr, flowdebugpaths, nullptr);
  if (v) {
    fputs("FLOW:      Relevant: ", stderr);
    printexpr(flow_relevant(printpool, e, v), stderr, flowdebugpaths, v);
    flow_expr *a = flow_relevant(printpool, e, v);
    flow_abbreviate(a);
    fputs("FLOW:      Abbreviation: ", stderr);
    printexpr(a, stderr, flowdebugpaths, v);
    flow_expr *s = flow_relevant(printpool, e, v);
    flow_simplify(s);
    fputs("FLOW:      Shortened: ", stderr);
    printexpr(s, stderr, flowdebugpaths, v);
  }
  qflush(printpool);
}

// ======================================================================================
// Evaluation of an expression for one variable
// ======================================================================================


static const locsym *memovar;
static const flow_expr *memoroot;
static uint32_t memoctr;
static long evalsteps; // left of the variable's budget
static std::vector<flow_expr *> memowalk; // the memo's walk, operands first, each node at its walkidx

static double mpaths(const flow_expr *e) { return e ? e->paths : 1; }
static double mclear(const flow_expr *e) { return e ? e->clearpaths : 1; }
static double mocc(const flow_expr *e) { return e ? e->occ : 0; }
static bool mflag(const flow_expr *e, uint8_t f)
{
  return ((e ? e->memoflags : FM_CLEAR | FM_ALWAYS | FM_ACTIVE) & f) != 0;
}

// Counts multiply; no clear path stays none even against an infinite count.
static double cmul(double a, double b) { return a == 0 || b == 0 ? 0 : a * b; }

static void memoleaf(flow_expr *x, const locsym *v)
{
  bool clear = true, sel = false;
  double occ = 0;
  for (const locxref *r = x->refs; r; r = r->blknext) {
    if (r->sym != v) continue;
    if (r->usage & (QB_SET | QB_INDET)) clear = false; // within one use the set comes first
    if (r->usage & QB_REF) {
      occ++;
      if (clear) sel = true;
    }
  }
  x->paths = 1;
  x->clearpaths = clear;
  x->occ = occ;
  x->memoflags = (uint8_t)((clear ? FM_CLEAR | FM_ALWAYS : 0) | (occ == 0 ? FM_ACTIVE : 0) | (sel ? FM_SEL : 0) |
                           (usesof(x->refs, v) ? FM_USES : 0));
}

static void memonode(flow_expr *x)
{
  const flow_expr *l = x->left, *r = x->right;
  bool seq = x->op == FE_SEQ;
  bool cl = mflag(l, FM_CLEAR), cr = mflag(r, FM_CLEAR);
  bool clear = seq ? cl && cr : cl || cr;
  bool always = mflag(l, FM_ALWAYS) && mflag(r, FM_ALWAYS);
  bool active = seq ? mflag(l, FM_ACTIVE) && mflag(r, FM_ACTIVE) : mflag(l, FM_ACTIVE) || mflag(r, FM_ACTIVE);
  bool sel = mflag(l, FM_SEL) || ((!seq || cl) && mflag(r, FM_SEL));
  bool uses = mflag(l, FM_USES) || mflag(r, FM_USES);
  x->paths = seq ? mpaths(l) * mpaths(r) : mpaths(l) + mpaths(r);
  x->clearpaths = seq ? cmul(mclear(l), mclear(r)) : mclear(l) + mclear(r);
  x->occ = mocc(l) + mocc(r);
  x->memoflags = (uint8_t)((clear ? FM_CLEAR : 0) | (always ? FM_ALWAYS : 0) | (active ? FM_ACTIVE : 0) |
                           (sel ? FM_SEL : 0) | (uses ? FM_USES : 0));
}

// Path counts, clear paths and reference occurrences of every node, once per variable.
static void memo(flow_expr *e, const locsym *v)
{
  if (!e || (memoroot == e && memovar == v && e->memomark == memoctr)) return;
  memoctr++;
  memovar = v;
  memoroot = e;
  evalsteps = FLOWBUDGET;
  memowalk.swap(postorder(e));
  for (size_t i = 0; i < memowalk.size(); i++) {
    flow_expr *x = memowalk[i];
    if (x->op == FE_LEAF) memoleaf(x, v);
    else memonode(x);
    x->memomark = memoctr;
    x->walkidx = (uint32_t)i;
  }
}

static void fullresult(const flow_expr *e, flowres *out)
{
  out->paths = mpaths(e);
  out->clearpaths = mclear(e);
  out->clear = mflag(e, FM_CLEAR);
  out->always = mflag(e, FM_ALWAYS);
  out->active = mflag(e, FM_ACTIVE);
}

// The paths before the found reference: what the sequences passed on the way down contribute.
struct prefix {
  double paths = 1, clearpaths = 1;
  bool clear = true, always = true, active = true;
  void then(const flow_expr *l)
  {
    paths *= mpaths(l);
    clearpaths = cmul(clearpaths, mclear(l));
    clear = clear && mflag(l, FM_CLEAR);
    always = always && mflag(l, FM_ALWAYS);
    active = active && mflag(l, FM_ACTIVE);
  }
};

// The reference found in a leaf: with countdown k >= 0 the (k+1)-th, with k < 0 the first one
// with no set before it in the leaf.
static const locxref *leaffind(const flow_expr *x, const locsym *v, int64_t k, bool &clear, bool &active)
{
  clear = active = true;
  for (const locxref *r = x->refs; r; r = r->blknext) {
    if (r->sym != v) continue;
    if (r->usage & (QB_SET | QB_INDET)) clear = false;
    if (!(r->usage & QB_REF)) continue;
    if (k == 0 || (k < 0 && clear)) return r;
    if (k > 0) k--;
    active = false;
  }
  return nullptr;
}

// One route down to the found reference; the memo tells which operand holds it. The countdown
// must select a reference below e (k < occurrences, or k < 0 with one reachable clear).
static bool route(const flow_expr *e, const locsym *v, int64_t k, flowres *out, long *steps)
{
  prefix pre;
  int nest = 0, lastop = -1;
  while (e && e->op != FE_LEAF) {
    if (--*steps < 0) return false;
    if (e->op != lastop && ++nest > FLOWNESTMAX) return false;
    lastop = e->op;
    const flow_expr *l = e->left;
    bool inleft = k >= 0 ? mocc(l) > (double)k : mflag(l, FM_SEL);
    if (inleft) {
      e = l;
      continue;
    }
    if (k >= 0) k -= (int64_t)mocc(l);
    if (e->op == FE_SEQ) pre.then(l);
    e = e->right;
  }
  bool clear, active;
  const locxref *r = e ? leaffind(e, v, k, clear, active) : nullptr;
  if (!r) return false;
  out->paths = pre.paths;
  out->clearpaths = cmul(pre.clearpaths, clear);
  out->clear = pre.clear && clear;
  out->always = pre.always && clear;
  out->active = pre.active && active;
  out->line = r->line;
  out->col = r->col;
  out->actarg = (r->usage & QB_ACT) != 0;
  return true;
}

static bool holds(const flow_expr *e, bool found, int64_t k) { return found && mocc(e) > (double)k; }

static void addtext(flowres *out, const char *text)
{
  if (!text) return;
  flowtext *t = (flowtext *)qcalloc(detpool, sizeof(flowtext));
  t->text = text;
  if (out->last) out->last->next = t;
  else out->texts = t;
  out->last = t;
}

// The texts of one path: the path number picks, at each alternative, one operand and splits, at
// each sequence, into the numbers of both operands.
static void printwalk(const flow_expr *root, const locsym *v, int64_t k0, double p0, bool collect0, flowres *out)
{
  struct frame {
    const flow_expr *e;
    double p;
    bool collect;
    bool found; // the selected reference lies below, at countdown k
    int64_t k;
  };
  std::vector<frame> stack{{root, p0, collect0, holds(root, k0 >= 0, k0), k0}};
  long steps = FLOWPRINTSTEPS;
  while (!stack.empty() && --steps > 0) {
    frame f = stack.back();
    stack.pop_back();
    const flow_expr *x = f.e;
    if (!x) continue;
    if (x->op == FE_LEAF) {
      if (f.collect) addtext(out, f.p >= 1 ? "THIS PATH DOES NOT EXIST..." : x->text);
      bool clear, active;
      const locxref *r = f.found ? leaffind(x, v, f.k, clear, active) : nullptr;
      if (r && f.collect) addtext(out, flow_text((std::string("symbol ") + symname(v) + " is referenced").c_str(), (int)r->line));
      continue;
    }
    const flow_expr *l = x->left, *r = x->right;
    bool inl = holds(l, f.found, f.k);
    int64_t kr = f.found && !inl ? f.k - (int64_t)mocc(l) : 0;
    bool inr = !inl && holds(r, f.found, kr);
    if (x->op == FE_ALT) {
      if (inl) stack.push_back({l, f.p, f.collect, true, f.k});
      else if (inr) stack.push_back({r, f.p, f.collect, true, kr});
      else if ((mflag(r, FM_CLEAR) && !mflag(l, FM_CLEAR)) || f.p >= mclear(l))
        stack.push_back({r, std::max(0.0, f.p - mclear(l)), f.collect, false, 0});
      else stack.push_back({l, f.p, f.collect, false, 0});
      continue;
    }
    if (inl) {
      stack.push_back({l, f.p, f.collect, true, f.k});
      continue;
    }
    flowres rr{};
    long rsteps = FLOWPRINTSTEPS;
    bool rclear = inr ? route(r, v, kr, &rr, &rsteps) && rr.clear : mflag(r, FM_CLEAR);
    double cr = inr ? rr.clearpaths : mclear(r), p = f.p;
    if (cr == 0) cr = 1, p = 0;
    // Path p is the pair (p / cr, p mod cr) of a path through l and one through r.
    double pl = p >= 1 ? std::floor(p / cr) : p, pr = p >= 1 ? std::fmod(p, cr) : p;
    bool keepr = f.collect && mflag(l, FM_ACTIVE) && mflag(l, FM_CLEAR) && rclear;
    stack.push_back({r, pr, keepr, inr, kr});
    stack.push_back({l, pl, f.collect, false, 0});
  }
}

int flow_paths(const locsym *v, flow_expr *e, int64_t countdown, int print, int clearbefore, int collect,
               flowres *out, double pathnum)
{
  *out = flowres{};
  memo(e, v);
  bool found = false;
  long printsteps = FLOWPRINTSTEPS; // a printed path does not draw on the search's budget
  if (countdown >= 0 ? mocc(e) > (double)countdown : clearbefore && mflag(e, FM_SEL))
    found = route(e, v, countdown, out, print ? &printsteps : &evalsteps);
  if (!found) {
    fullresult(e, out);
    if (evalsteps < 0) out->active = false; // the budget ended the search: nothing to conclude
  }
  if (print) {
    poolready(detpool, "dataflow_detect_2", false);
    printwalk(e, v, found ? countdown : -1, pathnum, collect, out);
  }
  return found;
}

// ======================================================================================
// Detection and report
// ======================================================================================

struct flowpair { // a countdown that found the reference on clear paths
  int64_t countdown;
  double clearpaths;
  flowpair *next;
};

struct flowrec {  // one reference of the variable, merged over its occurrences
  uint32_t line;
  uint16_t col;
  bool sometimes, always, actarg, removed;
  double paths, clearpaths;
  flowpair *pairs; // latest countdown first
  flowrec *next;
};

int flow_msgnum(bool ca, bool b, bool s, bool n, bool v, bool a, bool p, bool rbs)
{
  int base = ca && v && (s || b) ? 504 : s || n || (b && ca) ? 501 : 500;
  if (!ca) base += 2;
  int num = base + (a ? 5 : 0);
  if (p) num += 20;
  else if (v) num += 10;
  return p && num == 520 && rbs ? 0 : num;
}

int flow_percent(double clear, double total, bool always)
{
  if (always) return 99;
  double pct = total > 0 ? clear / total * 100 : 0;
  if (!(pct >= 1)) return 1; // also a count beyond the range of doubles
  if (pct >= 99) return 99;
  return (int)pct;
}

static flowrec *recordfor(flowrec *&recs, const flowres &r)
{
  for (flowrec *x = recs; x; x = x->next)
    if (x->line == r.line && x->col == r.col) return x;
  flowrec *x = (flowrec *)qcalloc(detpool, sizeof(flowrec));
  x->line = r.line;
  x->col = r.col;
  x->always = true;
  x->actarg = r.actarg;
  x->next = recs;
  recs = x;
  return x;
}

// What the routes from the root down to a node pass: summed over the routes, the paths and
// clear paths of the sequences' left operands taken on the way, whether some route is clear,
// every route always clear, some route active, and some active route not clear.
struct reach {
  double paths, clearpaths;
  bool reached, clear, always, active, activeset;
};

static void reachadd(reach &to, const reach &a)
{
  if (!to.reached) {
    to = a;
    return;
  }
  to.paths += a.paths;
  to.clearpaths += a.clearpaths;
  to.clear = to.clear || a.clear;
  to.always = to.always && a.always;
  to.active = to.active || a.active;
  to.activeset = to.activeset || a.activeset;
}

// The routes that pass the left operand l of a sequence before going on to its right one.
static reach reachthen(reach a, const flow_expr *l)
{
  bool cl = mflag(l, FM_CLEAR), act = mflag(l, FM_ACTIVE);
  a.activeset = act && (cl ? a.activeset : a.active);
  a.paths *= mpaths(l);
  a.clearpaths = cmul(a.clearpaths, mclear(l));
  a.clear = a.clear && cl;
  a.always = a.always && mflag(l, FM_ALWAYS);
  a.active = a.active && act;
  return a;
}

// One reference of a leaf merged over the routes that reach the leaf, as the countdowns that
// find it one occurrence after the other would merge it.
static void mergeleaf(flowrec *&recs, const locxref *r, const reach &a, bool clear, bool active, bool &setbefore)
{
  flowres f{};
  f.line = r->line;
  f.col = r->col;
  f.actarg = (r->usage & QB_ACT) != 0;
  flowrec *x = recordfor(recs, f);
  x->sometimes = x->sometimes || (a.clear && clear);
  x->always = x->always && a.always && clear;
  x->paths += a.paths;
  x->clearpaths += clear ? a.clearpaths : 0;
  if (active && (clear ? a.activeset : a.active)) setbefore = true;
  if (flowdebugpaths)
    fprintf(stderr, "FLOW: line %u column %u, %g of %g paths clear%s\n", r->line, (unsigned)r->col,
            x->clearpaths, x->paths, x->always ? ", always" : "");
}

// Every reference to v below e, merged over all its occurrences in the paths, in one walk from
// the root down: the cost is the size of the shared expression, whatever the number of paths.
static flowrec *mergeall(flow_expr *e, const locsym *v, bool &setbefore)
{
  static std::vector<reach> at;
  memo(e, v);
  const std::vector<flow_expr *> &order = memowalk;
  at.assign(order.size(), reach{});
  at[e->walkidx] = reach{1, 1, true, true, true, true, false};
  flowrec *recs = nullptr;
  for (size_t i = order.size(); i-- > 0;) {
    flow_expr *x = order[i];
    const reach a = at[i];
    if (!a.reached) continue;
    if (x->op == FE_LEAF) {
      bool clear = true, active = true;
      for (const locxref *r = x->refs; r; r = r->blknext) {
        if (r->sym != v) continue;
        if (r->usage & (QB_SET | QB_INDET)) clear = false;
        if (!(r->usage & QB_REF)) continue;
        mergeleaf(recs, r, a, clear, active, setbefore);
        active = false;
      }
      continue;
    }
    if (mocc(x->left) > 0) reachadd(at[x->left->walkidx], a);
    if (mocc(x->right) > 0) reachadd(at[x->right->walkidx], x->op == FE_SEQ ? reachthen(a, x->left) : a);
  }
  return recs;
}

// Countdowns stay exact in a double up to here: a printed path is looked for below it.
constexpr double FLOWKMAX = 9007199254740992.0; // 2**53

static bool atrec(const locxref *r, const flowrec *x) { return r->line == x->line && r->col == x->col; }

// The countdowns that find the record's reference on clear paths, latest first, until they hold
// `need` clear paths or the printing's budget ends: the paths to print are picked among them.
static void clearpairs(flow_expr *e, const locsym *v, flowrec *x, double need)
{
  std::vector<flow_expr *> &order = postorder(e);
  // below[i]: the record's reference is reached clear from node i.
  static std::vector<char> below;
  below.assign(order.size(), 0);
  for (size_t i = 0; i < order.size(); i++) {
    flow_expr *n = order[i];
    n->walkidx = (uint32_t)i;
    if (n->op == FE_LEAF) {
      bool clear = true;
      for (const locxref *r = n->refs; r && !below[i]; r = r->blknext) {
        if (r->sym != v) continue;
        if (r->usage & (QB_SET | QB_INDET)) clear = false;
        if ((r->usage & QB_REF) && clear && atrec(r, x)) below[i] = 1;
      }
      continue;
    }
    bool bl = n->left && below[n->left->walkidx], br = n->right && below[n->right->walkidx];
    below[i] = bl || (br && (n->op == FE_ALT || mflag(n->left, FM_CLEAR)));
  }
  struct step {
    flow_expr *e;
    double k, clearpaths;
  };
  std::vector<step> stack{{e, 0, 1}};
  flowpair *tail = nullptr;
  double held = 0;
  long steps = FLOWPRINTSTEPS;
  x->pairs = nullptr;
  while (!stack.empty() && held < need && --steps > 0) {
    step s = stack.back();
    stack.pop_back();
    if (!below[s.e->walkidx] || s.k >= FLOWKMAX) continue;
    if (s.e->op != FE_LEAF) {
      // The left operand is pushed first, so the right one, of the later countdowns, comes first.
      const flow_expr *l = s.e->left;
      if (l) stack.push_back({s.e->left, s.k, s.clearpaths});
      if (s.e->right && (s.e->op == FE_ALT || mflag(l, FM_CLEAR)))
        stack.push_back({s.e->right, s.k + mocc(l), s.e->op == FE_SEQ ? cmul(s.clearpaths, mclear(l)) : s.clearpaths});
      continue;
    }
    std::vector<int64_t> found; // this leaf's countdowns of the reference, earliest first
    bool clear = true;
    double k = s.k;
    for (const locxref *r = s.e->refs; r; r = r->blknext) {
      if (r->sym != v) continue;
      if (r->usage & (QB_SET | QB_INDET)) clear = false;
      if (!(r->usage & QB_REF)) continue;
      if (clear && atrec(r, x) && k < FLOWKMAX) found.push_back((int64_t)k);
      k++;
    }
    for (size_t j = found.size(); j-- > 0 && held < need;) {
      flowpair *p = (flowpair *)qmalloc(detpool, sizeof(flowpair));
      *p = flowpair{found[j], s.clearpaths, nullptr};
      if (tail) tail->next = p;
      else x->pairs = p;
      tail = p;
      held += s.clearpaths;
    }
  }
}

// The most telling reference: reached clear on every path, then not an actual argument, then the
// lowest line.
static flowrec *choose(flowrec *recs)
{
  flowrec *best = nullptr;
  for (flowrec *x = recs; x; x = x->next) {
    if (x->removed || !x->sometimes) continue;
    if (!best || x->always > best->always ||
        (x->always == best->always &&
         (x->actarg < best->actarg ||
          (x->actarg == best->actarg && (x->line < best->line || (x->line == best->line && x->col < best->col))))))
      best = x;
  }
  return best;
}

static bool namematch(const char *sel, const char *name)
{
  size_t n = strlen(sel);
  if (strlen(name) != n) return false;
  for (size_t i = 0; i < n; i++)
    if (toupper((unsigned char)sel[i]) != toupper((unsigned char)name[i])) return false;
  return true;
}

static const flowpath *pathselection(const locsym *v, uint32_t line)
{
  for (const flowpath *fp = flowpaths; fp; fp = fp->next) {
    if (fp->symbol && !namematch(fp->symbol, symname(v))) continue;
    if (fp->routine && (!cur_unit || !*symname(cur_unit) || !namematch(fp->routine, symname(cur_unit)))) continue;
    if (fp->line && (uint32_t)fp->line != line) continue;
    return fp;
  }
  return nullptr;
}

static void printpath(const flowres &r, double n)
{
  if (n == 0) {
    outstr("        Path:  ");
  } else {
    char num[32];
    snprintf(num, sizeof num, "%.0f", n);
    int pad = 6 - (int)strlen(num);
    outstr(std::string(pad > 0 ? (size_t)pad : 0, ' ').c_str());
    outstr("Path #");
    outstr(num);
    outstr(":  ");
  }
  for (const flowtext *t = r.texts; t; t = t->next) {
    if (t != r.texts) outstr("               ");
    outstr(t->text);
    outstr("\n");
  }
  if (!r.texts) outstr("\n");
  outstr("\n");
}

// Path n (from 1) of the record: its countdown and the path within that countdown's clear paths.
static bool pickpath(const flowrec *x, double n, int64_t &k, double &p)
{
  double before = 0;
  for (const flowpair *q = x->pairs; q; q = q->next) {
    k = q->countdown;
    if (n <= before + q->clearpaths) {
      p = n > before ? n - before - 1 : 0;
      return true;
    }
    before += q->clearpaths;
    if (!q->next) p = q->clearpaths - 1;
  }
  return false;
}

static void printpaths(flow_expr *e, const locsym *v, flowrec *x)
{
  const flowpath *fp = pathselection(v, x->line);
  if (!fp) return;
  double first = fp->first, last = fp->last;
  if (first == 0 && last >= 1) first = 1;
  clearpairs(e, v, x, last > 1 ? last : 1);
  if (!x->pairs) return;
  for (double n = first; n <= last; n++) {
    int64_t k = 0;
    double p = 0;
    bool more = pickpath(x, n, k, p);
    flowres r;
    flow_paths(v, e, k, 1, 1, 1, &r, p);
    printpath(r, n);
    if (!more) break;
  }
}

static bool saved(const locsym *v) { return flowsave || saveall || (symattrs(v) & SA_SAVE); }

static void report(flow_expr *e, locsym *v, flowrec *recs, bool setbefore, bool neverset)
{
  bool ptr = v->flags & (CP_PTRBASED | CP_POINTER);
  while (flowrec *c = choose(recs)) {
    bool partial = false;
    for (const flowrec *x = recs; x; x = x->next) partial = partial || (!x->removed && x->sometimes && !x->always);
    int num = flow_msgnum(c->always, partial, setbefore, neverset, saved(v), c->actarg, ptr, v->usage & QB_RBS);
    if (num) {
      msgargs[0].setsym(v);
      msgargs[1].setint(flow_percent(c->clearpaths, c->paths, c->always));
      msgargs[2].setreal(c->clearpaths);
      msgargs[3].setreal(c->paths);
      msgargs[4].setstr(v->flags & CP_PTRBASED ? "local pointer based variable" : "local pointer");
      msgloc(-30003);
      msgline = (int)c->line;
      msgxcol = c->col > 0 ? c->col - 1 : 0;
      if (errmsg(num, num >= 520 ? "ydrrs" : "ydrr")) {
        if (flowexpr) {
          fputs("        Path expression: ", stderr);
          memo(e, v);
          printexpr(e, stderr, false, v, true);
        }
        printpaths(e, v, c);
      }
    }
    if (!flowall) break;
    c->removed = true;
  }
}

void flow_detect(flow_expr *e, locsym *v)
{
  if (!flowon || !v) return;
  if (!e) e = flowunit.expr;
  if (!e) return;
  poolready(detpool, "dataflow_detect_2", false);
  poolready(printpool, "dataflow_detect_4", false);
  if (flowabbrev) {
    e = relevantshort(detpool, e, v);
  }
  flowres r;
  if (flow_paths(v, e, -1, 0, 1, 1, &r, 0)) {
    bool setbefore = false, neverset = false;
    flowrec *recs = mergeall(e, v, setbefore);
    fullresult(e, &r);
    if (r.active && r.always) neverset = true;
    else if (r.active && r.clear) neverset = setbefore = true;
    else if (r.active) setbefore = true;
    report(e, v, recs, setbefore, neverset);
  }
  qflush(detpool);
  qflush(printpool);
  memoroot = nullptr;
}
