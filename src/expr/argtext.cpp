// The per-call records kept for the listings and the database: one record per analysed call
// with the text of each of its arguments, and the parenthesis depth of a text.
#include "expr.h"

#include "../reader/reader.h"

#include <cstring>

constexpr int CONSTHEAD = 5; // an encoded constant: marker, two length bytes, end column, end line

int parendepth(const char *text, int n)
{
  int depth = 0;
  for (int i = 0; text && i < n; i++) {
    if (text[i] == '(') depth++;
    else if (text[i] == ')') depth--;
  }
  return depth;
}

callrec *newcallrec()
{
  callrec *c = (callrec *)qcalloc(localpool, sizeof(callrec));
  c->line = uint32_t(stmtline);
  return c;
}

// A CHARACTER literal that is the whole argument keeps its characters; otherwise the span of the
// statement from the argument's start to the token that ends it.
void addargtext(callstate *cs, int start, int end)
{
  argtext *t = (argtext *)qcalloc(localpool, sizeof(argtext));
  int p = start, tstart, tlen, type;
  peektok(&p, &tstart, &tlen, &type);
  const char *from = (const char *)stmtbuf + start;
  int n = end > start ? end - start : 0;
  if (type == TT_CHAR && p == end && tlen > CONSTHEAD) {
    t->literal = 1;
    from = (const char *)stmtbuf + tstart + CONSTHEAD;
    n = (stmtbuf[tstart + 1] << 8) | stmtbuf[tstart + 2];
    if (tstart + CONSTHEAD + n > stmtlen) n = 0;
  }
  t->text = (char *)qmalloc(localpool, size_t(n) + 1);
  memcpy(t->text, from, size_t(n));
  t->text[n] = 0;
  t->len = uint32_t(n);
  if (cs->texttail) cs->texttail->next = t;
  else cs->call->args = t;
  cs->texttail = t;
}

// Appended to the callee's list; 0 when the callee has no extension record.
int keepcallrec(callstate *cs)
{
  symext *x = getsymext(cs->sym);
  if (!x) return 0;
  if (x->data.calltail) x->data.calltail->next = cs->call;
  else x->data.callhead = cs->call;
  x->data.calltail = cs->call;
  return 1;
}
