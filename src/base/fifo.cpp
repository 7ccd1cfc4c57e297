// First-in-first-out queues of pointers; the nodes come from a pool the caller names at each put
// and are not returned by a get.
#include "base.h"

fifo *fifonew(qlist *pool) { return (fifo *)qcalloc(pool, sizeof(fifo)); }

void fifoput(fifo *q, qlist *pool, void *item)
{
  fifonode *n = (fifonode *)qmalloc(pool, sizeof(fifonode));
  n->next = nullptr;
  n->item = item;
  if (q->tail) q->tail->next = n;
  else q->head = n;
  q->tail = n;
  q->count++;
}

void *fifoget(fifo *q)
{
  fifonode *n = q->head;
  if (!n) return nullptr;
  q->head = n->next;
  if (!q->head) q->tail = nullptr;
  q->count--;
  return n->item;
}
