// FIFO queues of pointers whose nodes live in a pool.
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
}

void *fifoget(fifo *q)
{
  fifonode *n = q->head;
  if (!n) return nullptr;
  q->head = n->next;
  if (!q->head) q->tail = nullptr;
  return n->item;
}
