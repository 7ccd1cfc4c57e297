// HPF data mapping: ALIGN and REALIGN, DISTRIBUTE and REDISTRIBUTE in their directive and
// attribute forms, the checks of a mapping against the declared shapes, the marks it leaves on
// the symbol and its dimensions, the alignment chains resolved at the first executable
// statement, and the operands that mix mapped with unmapped arrays.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>

// Reads data mappings, checks them against declared shapes and records them as symbol bits and
// dimension marks. Each path has the same stages: alignspec or distspec fills an hpfmapping,
// alignchk or distchk judges it for one symbol, and only then is it written to that symbol.
// REALIGN and REDISTRIBUTE share this code and are told apart by curkind. An aligned symbol points
// to the end of its chain through aligntgt, and HPF_ALIGNDIST says that this end is distributed.
// hpfalignres later completes arrays whose target was not yet distributed, and hpfmapmix reads the
// resulting bits.
static bool realign() { return curkind == SK_REALIGN; }
static bool redistribute() { return curkind == SK_REDISTRIBUTE; }
static bool isdummy(const locsym *sym) { return (sym->usage & QB_DUM) != 0; }
// Zero flags are taken to mean that both bounds are usable numbers; the extent checks skip a
// dimension where this fails.
static bool constdim(const dimnode *d) { return d->flags == 0; }

// WITH or ONTO at the scan position. Blanks are not kept, so in fixed form the word must have
// had a blank or line break after it in the source; free form has the token itself.
static bool atword(const char *word)
{
  if (!freeform) return wordends(word) != 0;
  // peektok works on a copy of the position, so a failed test consumes nothing.
  int pos = stmtpos, start, len, type;
  peektok(&pos, &start, &len, &type);
  int n = (int)strlen(word);
  return type == TT_NAME && len == n && memcmp(stmtbuf + start, word, (size_t)n) == 0;
}

static void skipword(const char *word)
{
  // Call only after atword has succeeded. In fixed form WITH T is held as WITHT, which a token
  // read would take as one name; stepping over four characters leaves T to be read.
  if (freeform) gettok();
  else stmtpos += (int)strlen(word);
}

// The name at the next token, found or created; none after message 24.
static locsym *entname()
{
  gettok();
  locsym *sym = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0) : nullptr;
  if (!sym) errmsg(24, "");
  return sym;
}

// The statement ends here, or in an attribute form the attribute list or "::" begins.
static bool listends(bool attrform)
{
  uint8_t c = nextchar(stmtpos);
  return c == '\n' || stmtpos >= stmtlen || (attrform && (c == ',' || c == ':'));
}

// A symbol without a shape has rank 0.
static int rankof(const locsym *sym)
{
  int n = 0;
  for (const dimnode *d = sym->dims; d; d = d->next) n++;
  return n;
}

// ======================================================================================
// ALIGN and REALIGN
// ======================================================================================

// "(" source items ")" with the "(" next; none after a message.
static alignsrc *sourcelist()
{
  gettok();
  if (!tokis('(')) {
    errmsg(17, "");
    return nullptr;
  }
  alignsrc *src = (alignsrc *)qcalloc(localpool, sizeof(alignsrc));
  // Appending through the link keeps the items in source order, which alignchk needs to pair them
  // with dimensions by position.
  alignitem **link = &src->first;
  for (;;) {
    alignitem *item = (alignitem *)qcalloc(localpool, sizeof(alignitem));
    uint8_t c = nextchar(stmtpos);
    if (c == ':' || c == '*') {
      gettok();
      item->colon = c == ':';
    } else {
      if (!expr(EX_SCALAR)) return nullptr;
      if (!expres.sym) {
        errmsg(8, "");
        return nullptr;
      }
      if (expres.type.code != DT_UNK && !isinttype(expres.type.code)) return nullptr;
    }
    // (:,*,:) gives count 3 and ncolon 2. The count is compared with the alignee's rank, and
    // ncolon with the target's triplets.
    src->count++;
    src->ncolon += item->colon;
    *link = item;
    link = &item->next;
    gettok();
    if (tokis(')')) return src;
    if (!tokis(',')) {
      errmsg(7, "");
      return nullptr;
    }
  }
}

// A triplet of one target dimension; bounds not written are the dimension's own.
static triplet tripletof(const subrec &s, const dimnode *d)
{
  triplet t{1, s.lower, s.upper, s.stride, 0};
  // d is null for a subscript beyond the target's rank, so an unwritten bound there is marked as
  // not known.
  bool dconst = d && constdim(d);
  // For a dimension 1:10, the triplet 2: becomes 2 to 10. When the needed bound is not constant,
  // bflags is set instead, and alignchk then leaves the extent alone.
  if (s.flags & SUB_NOLOWER) {
    if (dconst) t.lower = d->lower;
    else t.bflags = 1;
  }
  if (s.flags & SUB_NOUPPER) {
    if (dconst) t.upper = d->upper;
    else t.bflags = 1;
  }
  if (s.flags & (SUB_VARLOWER | SUB_VARUPPER)) t.bflags = 1;
  return t;
}

// link is passed by address so that the caller's tail pointer moves on with each entry.
static void addtriplet(tgtsubs *subs, tgtentry ***link, const triplet &t)
{
  tgtentry *e = (tgtentry *)qcalloc(localpool, sizeof(tgtentry));
  e->trip = t;
  **link = e;
  *link = &e->next;
  subs->ntrip++;
}

// The target's subscripts, or one triplet per dimension without them; none after a message.
static tgtsubs *targetsubs(locsym *target)
{
  tgtsubs *subs = (tgtsubs *)qcalloc(localpool, sizeof(tgtsubs));
  tgtentry **link = &subs->first;
  if (nextchar(stmtpos) != '(') {
    // A target without subscripts is spelled out as one triplet per dimension, so later checks
    // need no separate case for a whole array.
    for (const dimnode *d = target->dims; d; d = d->next) {
      triplet t{1, d->lower, d->upper > d->lower ? d->upper : d->lower, 1, (uint8_t)(constdim(d) ? 0 : 1)};
      addtriplet(subs, &link, t);
      subs->nsubs++;
    }
    return subs;
  }
  gettok();
  const dimnode *d = target->dims;
  int dim = 1;
  for (;; dim++) {
    subrec s;
    int64_t count = 1;
    if (subscript(target, tokpos, dim, d, &s, &count) < 0) return nullptr;
    // Every subscript counts in nsubs but only triplets are listed: T(:,3) gives nsubs 2 and ntrip
    // 1.
    if (s.kind == 1) addtriplet(subs, &link, tripletof(s, d));
    subs->nsubs++;
    // Once the dimensions run out d stays null and parsing goes on, so surplus subscripts are
    // counted and reported after the list.
    if (d) d = d->next;
    gettok();
    if (tokis(')')) break;
    if (!tokis(',')) {
      errmsg(16, "");
      return nullptr;
    }
  }
  int rank = rankof(target);
  if ((int)subs->nsubs > rank) errmsg(445, "");
  else if ((int)subs->nsubs < rank) condmsg(9028, "");
  return subs;
}

// Each ":" of the source needs one target triplet. A(:,*) WITH T(:,3) agrees, 1 with 1, while
// A(:,:) WITH T(:,3) has 2 against 1 and gets message 582. If either side is absent there is
// nothing to compare.
static bool rankagrees(const alignsrc *src, const tgtsubs *subs, const locsym *target)
{
  if (!src || !subs || src->ncolon == subs->ntrip) return true;
  msgargs[0].setsym(target);
  errmsg(582, "y");
  return false;
}

// Fills *m and returns 0, or -2 after a failure. The source list is read here only in the
// attribute form; otherwise m->source stays null and alignee_form supplies it.
int alignspec(hpfmapping *m, bool attrform)
{
  *m = hpfmapping{};
  if (attrform && nextchar(stmtpos) == '(') {
    m->source = sourcelist();
    if (!m->source) return -2;
  }
  if (!atword("WITH")) {
    msgloc(stmtpos);
    errmsg(579, "");
    return -2;
  }
  skipword("WITH");
  if (nextchar(stmtpos) == '*') {
    gettok();
    if (realign()) {
      errmsg(6, "");
      return -2;
    }
    m->star = HD_STAR;
  }
  // WITH or WITH * may stand without a target, which leaves target and subs null; alignchk then
  // has no extents to compare.
  if (listends(attrform)) return 0;
  m->target = entname();
  if (!m->target) return -2;
  markuse(m->target, QB_REF, tokpos);
  m->subs = targetsubs(m->target);
  if (!m->subs) return -2;
  return rankagrees(m->source, m->subs, m->target) ? 0 : -2;
}

// The extent of a constant triplet: truncating division is right for negative strides too.
static int64_t tripextent(const triplet &t)
{
  // The stride must not be 0. For 2:10:3 this is (8 + 3) / 3 = 3, and for 10:1:-4 it is (-9 - 4) /
  // -4 = 3; a negative result means an empty triplet and becomes 0.
  int64_t n;
  if (__builtin_sub_overflow(t.upper, t.lower, &n) || __builtin_add_overflow(n, t.stride, &n)) return INT64_MAX;
  // INT64_MIN divided by -1 does not fit in 64 bits, so it is answered before the division.
  if (n == INT64_MIN && t.stride == -1) return INT64_MAX;
  n /= t.stride;
  return n > 0 ? n : 0;
}

// Says whether the alignment suits this symbol: 0 if so, -1 after a message. It changes nothing on
// the symbol, so callers can go on to the next name.
int alignchk(locsym *alignee, const alignsrc *source, const tgtsubs *subs, int position)
{
  msgloc(position);
  if (alignee->hpfbits & (HPF_DISTRIBUTED | HPF_REDISTRIBUTED)) {
    errmsg(586, "");
    return -1;
  }
  // Only a symbol already declared DYNAMIC can be realigned.
  if (realign() && !(alignee->hpfbits & HPF_DYNAMIC)) {
    errmsg(587, "");
    return -1;
  }
  if (!realign() && (alignee->hpfbits & HPF_INHERIT)) {
    errmsg(598, "");
    return -1;
  }
  if (!alignee->dims || !source || !subs) return 0;
  const tgtentry *t = subs->first;
  int dim = 1;
  for (const dimnode *d = alignee->dims; d; d = d->next, dim++) {
    // Source items and dimensions pair up by position.
    const alignitem *item = source->first;
    for (int i = 1; item && i < dim; i++) item = item->next;
    if (!item) break;
    // Only ":" items use up a target triplet. With (:,*,:) dimensions 1 and 3 are compared with
    // the first and second triplets.
    if (!item->colon) continue;
    if (!t) break;
    const triplet &tr = t->trip;
    // Moves on before the tests below, so a dimension that cannot be compared still uses its
    // triplet and later pairs stay in step.
    t = t->next;
    // Extents are compared only when both are numbers; leaving out stride 0 also keeps tripextent
    // from dividing by zero.
    if (!constdim(d) || tr.bflags || tr.stride == 0) continue;
    if (boundsextent(d->lower, d->upper) != tripextent(tr)) {
      msgargs[0].setsym(alignee);
      msgargs[1].setint(dim);
      errmsg(584, "yd");
      return -1;
    }
  }
  return 0;
}

// Both the bit and a target are needed, so a symbol aligned without a named target ends a chain.
static bool aligned(const locsym *sym) { return (sym->hpfbits & (HPF_ALIGNED | HPF_REALIGNED)) && sym->aligntgt; }
static bool distributed(const locsym *sym) { return (sym->hpfbits & (HPF_DISTRIBUTED | HPF_REDISTRIBUTED)) != 0; }

// Alignment chains may loop (A with B, B with A): the walk stops inside the loop.
locsym *alignfinal(locsym *sym)
{
  // fast follows two links for each one of slow, so the two meet if the chain loops. Otherwise
  // fast stops at the end or one link before it, which the last line covers: A to B to C gives C,
  // and an unaligned symbol gives itself.
  locsym *slow = sym, *fast = sym;
  while (aligned(fast) && aligned(fast->aligntgt)) {
    fast = fast->aligntgt->aligntgt;
    slow = slow->aligntgt;
    if (slow == fast) return slow;
  }
  return aligned(fast) ? fast->aligntgt : fast;
}

// Each marked dimension takes the distribution of the next distributed target dimension.
static void takedist(locsym *sym, const locsym *target, uint8_t mark)
{
  // If two dimensions are marked and the target is distributed in its dimensions 1 and 3, the
  // first takes the marks of 1 and the second those of 3. Marked dimensions left over when the
  // target runs out get none.
  const dimnode *t = target->dims;
  for (dimnode *d = sym->dims; d; d = d->next) {
    if (!(d->flags2 & mark)) continue;
    while (t && !(t->flags2 & HD_DISTBITS)) t = t->next;
    if (!t) return;
    d->flags2 |= t->flags2 & HD_DISTBITS;
    t = t->next;
  }
}

// The end of the chain becomes the target; one that leads back to the alignee gives none.
static locsym *settarget(locsym *sym, locsym *target)
{
  locsym *end = target ? alignfinal(target) : nullptr;
  if (end == sym) end = nullptr;
  sym->aligntgt = end;
  // The bit is set only when the end is distributed and both symbols have shapes. While it is
  // missing, hpfalignres will try again.
  if (end && distributed(end) && end->dims && sym->dims) sym->hpfbits |= HPF_ALIGNDIST;
  return end;
}

void alignapply(locsym *alignee, locsym *target, const alignsrc *source, uint8_t star, uint8_t bit)
{
  locsym *end = settarget(alignee, target);
  const alignitem *item = source ? source->first : nullptr;
  for (dimnode *d = alignee->dims; d; d = d->next) {
    d->flags2 &= HD_ALIGNED | HD_INHERIT | 128;
    // Without a source list every dimension is marked; with one, only the ":" dimensions are, so
    // the others take no distribution from the target.
    if (!source) d->flags2 |= bit | star;
    else if (item && item->colon) d->flags2 |= bit;
    if (item) item = item->next;
  }
  // takedist goes by the marks set in the loop above, so it has to come after it.
  if (end && distributed(end)) takedist(alignee, end, bit);
}

// Call after alignchk has returned 0. The statement kind picks both the symbol bit and the
// dimension mark.
void alignset(locsym *alignee, locsym *target, const alignsrc *source, uint8_t star)
{
  alignee->hpfbits |= realign() ? HPF_REALIGNED : HPF_ALIGNED;
  alignapply(alignee, target, source, star, realign() ? HD_REALIGNED : HD_ALIGNED);
}

// ALIGN name(source) WITH [*] target[(subscripts)]
static void alignee_form()
{
  locsym *sym = entname();
  if (!sym) return;
  int pos = tokpos;
  alignsrc *src = sourcelist();
  if (!src) return;
  markuse(sym, QB_DECL, pos);
  // Every dimension needs its own source item, so a rank 2 array with the source (:) is refused.
  if ((int)src->count != rankof(sym)) {
    msgloc(pos);
    errmsg(585, "");
    return;
  }
  hpfmapping m;
  if (alignspec(&m, false) < 0) return;
  // alignspec clears the whole mapping on entry, so the source list read earlier can be stored
  // only now.
  m.source = src;
  if (m.star && !isdummy(sym)) {
    msgloc(pos);
    errmsg(632, "");
    return;
  }
  // alignspec had no source list when it made this test, so it is made again with the real one.
  if (!rankagrees(src, m.subs, m.target)) return;
  if (alignchk(sym, src, m.subs, pos) == 0) alignset(sym, m.target, src, m.star);
  expeos(1);
}

// The names after "::" of an attribute form, each with the mapping and the listed attributes.
static void attrnames(const hpfmapping &m, uint32_t set, hpfspecs *specs, bool align)
{
  do {
    locsym *sym = entname();
    if (!sym) return;
    int pos = tokpos;
    markuse(sym, QB_DECL, pos);
    msgloc(pos);
    int r = 0;
    if (align && m.source && (int)m.source->count != rankof(sym)) {
      errmsg(585, "");
      // Without a source list the triplets alone must match the rank: WITH T(:,3) :: A needs A to
      // have rank 1.
      r = -1;
    } else if (align && !m.source && m.subs && (int)m.subs->ntrip != rankof(sym)) {
      msgargs[0].setsym(m.target);
      msgargs[1].setsym(sym);
      errmsg(583, "yy");
      r = -1;
    } else if (m.star && !isdummy(sym)) {
      errmsg(632, "");
      r = -1;
    }
    if (r == 0) r = align ? alignchk(sym, m.source, m.subs, pos) : distchk(sym, m.procs, m.formats);
    // -2 ends the statement, while -1 skips only this name and the list goes on.
    if (r == -2) return;
    if (r == 0) {
      if (align) alignset(sym, m.target, m.source, m.star);
      else distset(sym, m.procs, m.formats, m.star);
      // set is 0 when no attribute list was given. The mapping goes on first, so hpfapply tests
      // the other attributes against it.
      if (set && hpfapply(sym, pos, set, specs) == -2) return;
    }
    gettok();
  } while (tokis(','));
  expeos(0);
}

// The attribute list after "," or the "::" before the names; false after a message.
static bool attrtail(uint32_t own, uint32_t *set, hpfspecs *specs)
{
  *set = 0;
  // Takes the "," or the first token of "::". Success with *set at 0 means that no attribute list
  // was written.
  gettok();
  if (tokis(',')) {
    int r = hpfattrs(own, specs);
    if (r <= 0) return false;
    *set = (uint32_t)r;
    return true;
  }
  return expdcolon(0) == 0;
}

static void attr_form(bool align)
{
  // The mapping is parsed once, ahead of the names, and the same lists are then used for each of
  // them.
  hpfmapping m;
  if ((align ? alignspec(&m, true) : distspec(&m, true)) < 0) return;
  hpfspecs specs{};
  uint32_t set;
  if (!attrtail(align ? HPF_ALIGNED : HPF_DISTRIBUTED, &set, &specs)) return;
  attrnames(m, set, &specs, align);
}

void shalign()
{
  if (!hpfstmt || !stmtorderkind(curkind)) return;
  // ALIGN (:) WITH T :: A has no name after the keyword and takes the attribute form; ALIGN A(:)
  // WITH T takes the other.
  if (nextchar(stmtpos) == '(' || atword("WITH")) attr_form(true);
  else alignee_form();
}

// ======================================================================================
// DISTRIBUTE and REDISTRIBUTE
// ======================================================================================

static bool wordis(const char *word)
{
  int n = (int)strlen(word);
  return tokkind == TT_NAME && toklen == n && memcmp(stmtbuf + tokpos, word, (size_t)n) == 0;
}

// "(" formats ")"; none after a message.
static distfmts *formatlist()
{
  gettok();
  if (!tokis('(')) {
    errmsg(17, "");
    return nullptr;
  }
  distfmts *list = (distfmts *)qcalloc(localpool, sizeof(distfmts));
  distfmt **link = &list->first;
  for (;;) {
    distfmt *f = (distfmt *)qcalloc(localpool, sizeof(distfmt));
    gettok();
    if (tokis('*')) {
      f->kind = DK_STAR;
    } else if (wordis("BLOCK") || wordis("CYCLIC")) {
      f->kind = wordis("BLOCK") ? DK_BLOCK : DK_CYCLIC;
      // CYCLIC without a size means CYCLIC(1). For BLOCK, 0 records that no size was written, and
      // distchk then skips its capacity test.
      f->size = f->kind == DK_CYCLIC ? 1 : 0;
      if (nextchar(stmtpos) == '(') {
        gettok();
        if (!expr(EX_VALUE | EXO_CONSTVAL)) return nullptr;
        chkintres();
        int64_t v;
        // A size whose value is not known keeps the default set above.
        if (expres.known && intvalr(&expres.type, &expres.value, &v)) {
          if (v < 1) {
            errmsg(746, "");
            return nullptr;
          }
          // Larger values are capped because the size is held in 32 bits.
          f->size = v > INT32_MAX ? INT32_MAX : (int32_t)v;
        }
        gettok();
        if (!tokis(')')) {
          errmsg(7, "");
          return nullptr;
        }
      }
    } else {
      errmsg(594, "");
      return nullptr;
    }
    list->count++;
    // (BLOCK,*,CYCLIC) gives count 3 and nonstar 2: count must match the array's rank, nonstar the
    // rank of the processors.
    list->nonstar += f->kind != DK_STAR;
    *link = f;
    link = &f->next;
    gettok();
    if (tokis(')')) return list;
    if (!tokis(',')) {
      errmsg(7, "");
      return nullptr;
    }
  }
}

// The "*" after the distributee or ONTO: not in REDISTRIBUTE; true when read.
static int starmark(bool *bad)
{
  *bad = false;
  if (nextchar(stmtpos) != '*') return 0;
  gettok();
  if (redistribute()) {
    errmsg(6, "");
    *bad = true;
  }
  return 1;
}

// Formats and ONTO are both optional, and missing parts stay null in *m. Returns 0, or -2 after a
// failure.
int distspec(hpfmapping *m, bool attrform)
{
  (void)attrform;
  *m = hpfmapping{};
  bool bad;
  if (starmark(&bad)) {
    if (bad) return -2;
    // The mark depends on whether formats follow the star: *(BLOCK) gets HD_STAR, and a star
    // directly before ONTO gets HD_STARNOFMT.
    m->star = nextchar(stmtpos) == '(' ? HD_STAR : HD_STARNOFMT;
  }
  if (nextchar(stmtpos) == '(') {
    m->formats = formatlist();
    if (!m->formats) return -2;
  }
  if (!atword("ONTO")) return 0;
  skipword("ONTO");
  if (starmark(&bad)) {
    if (bad) return -2;
    // A star before the formats has already chosen the mark, so the one after ONTO counts only if
    // there was none.
    if (!m->star) m->star = HD_STAR;
  }
  if (listends(true)) return 0;
  if (!expr(EX_SCALAR | EX_ARRAY)) return -2;
  locsym *p = expres.sym;
  // The name must already carry the PROCESSORS bit, so its directive has to come first.
  if (!p || !(p->hpfbits & HPF_PROCESSORS)) {
    errmsg(590, "");
    return -2;
  }
  markuse(p, QB_REF, tokpos);
  m->procs = p;
  if (m->formats && (int)m->formats->nonstar != rankof(p)) {
    errmsg(591, "");
    return -2;
  }
  return 0;
}

static int64_t extent(const dimnode *d) { return boundsextent(d->lower, d->upper); }

// Judges a distribution for one symbol without changing it: 0 when it fits, -1 after a message.
int distchk(locsym *distributee, const locsym *procs, const distfmts *formats)
{
  if (distributee->hpfbits & (HPF_ALIGNED | HPF_REALIGNED)) {
    errmsg(586, "");
    return -1;
  }
  if (redistribute() && !(distributee->hpfbits & HPF_DYNAMIC)) {
    errmsg(587, "");
    return -1;
  }
  int rank = rankof(distributee);
  // Without formats there is no "*" to leave a dimension out, so array and processors must have
  // equal ranks.
  if (!formats) {
    if (procs && rankof(procs) != rank) {
      msgargs[0].setsym(distributee);
      errmsg(592, "y");
      return -1;
    }
    return 0;
  }
  if ((int)formats->count != rank) {
    msgargs[0].setsym(distributee);
    errmsg(589, "y");
    return -1;
  }
  if (!procs || !procs->dims) return 0;
  const dimnode *p = procs->dims, *d = distributee->dims;
  int dim = 1;
  for (const distfmt *f = formats->first; f && d; f = f->next, d = d->next, dim++) {
    // A "*" dimension is not spread over processors, so it uses up no processor dimension.
    if (f->kind == DK_STAR) continue;
    if (!p) break;
    const dimnode *pd = p;
    p = p->next;
    if (f->kind != DK_BLOCK || f->size <= 0 || !constdim(pd) || !constdim(d)) continue;
    // The blocks together must cover the dimension: BLOCK(10) on 4 processors holds 40 elements,
    // so an extent of 40 passes and 50 gets message 593.
    if ((int64_t)f->size * extent(pd) < extent(d)) {
      msgargs[0].setsym(distributee);
      msgargs[1].setint(dim);
      errmsg(593, "yd");
      return -1;
    }
  }
  return 0;
}

// Without formats only the star mark, if there is one, is added and the other marks stay as they
// are.
void distapply(locsym *distributee, const distfmts *formats, uint8_t star)
{
  if (!formats) {
    if (star)
      for (dimnode *d = distributee->dims; d; d = d->next) d->flags2 |= star;
    return;
  }
  const distfmt *f = formats->first;
  for (dimnode *d = distributee->dims; d && f; d = d->next, f = f->next) {
    d->flags2 &= HD_ALIGNED | HD_REALIGNED | 128;
    // The DK_ value is itself the mark put into flags2, so a new kind must not overlap the other
    // bits there.
    if (f->kind != DK_STAR) d->flags2 |= f->kind;
    d->flags2 |= star;
  }
}

void distset(locsym *distributee, const locsym *procs, const distfmts *formats, uint8_t star)
{
  (void)procs;
  distributee->hpfbits |= redistribute() ? HPF_REDISTRIBUTED : HPF_DISTRIBUTED;
  distapply(distributee, formats, star);
}

// DISTRIBUTE name [*][(formats)] [ONTO [*] processors]
static void distributee_form()
{
  locsym *sym = entname();
  if (!sym) return;
  int pos = tokpos;
  hpfmapping m;
  if (distspec(&m, false) < 0) return;
  markuse(sym, QB_DECL, pos);
  msgloc(pos);
  if (m.star && !isdummy(sym)) {
    errmsg(632, "");
    return;
  }
  if (distchk(sym, m.procs, m.formats) == 0) distset(sym, m.procs, m.formats, m.star);
  expeos(1);
}

void shdistribute()
{
  if (!hpfstmt || !stmtorderkind(curkind)) return;
  // A star here also means the attribute form, since in the named form it comes after the name.
  if (nextchar(stmtpos) == '(' || nextchar(stmtpos) == '*' || atword("ONTO")) attr_form(false);
  else distributee_form();
}

// ======================================================================================
// Alignment chains and mixed operands
// ======================================================================================

void hpfalignres()
{
  // Handles arrays aligned before their target was distributed. With ALIGN A(:) WITH T followed by
  // DISTRIBUTE T(BLOCK), A had nothing to take at first and gets BLOCK here.
  if (scopelevel < 1) return;
  for (locsym *s = scopes[scopelevel].symhead; s; s = s->levelnext) {
    int c = s->sclass;
    if (c != SC_FUNC && c != SC_VAR && c != SC_REC && c != SC_REC90 && c != SC_PAR && c != SC_PARARR) continue;
    if (!aligned(s) || (s->hpfbits & HPF_ALIGNDIST) || !s->dims) continue;
    // The chain is followed again because the target may have been aligned with something else
    // since.
    locsym *end = settarget(s, s->aligntgt);
    if (!(s->hpfbits & HPF_ALIGNDIST)) continue;
    // takedist only adds bits, so old distribution marks are cleared first.
    for (dimnode *d = s->dims; d; d = d->next) d->flags2 &= (uint8_t)~HD_DISTBITS;
    takedist(s, end, HD_ALIGNED);
  }
}

// An array aligned with a target that has no distribution counts as unmapped.
static bool mapped(const locsym *sym) { return (sym->hpfbits & (HPF_DISTRIBUTED | HPF_ALIGNDIST)) != 0; }

static const locsym *arrayop(const expentry *e)
{
  // Scalars and operands without a shaped symbol give null, which keeps them out of the mixing
  // test.
  if (!isarrclass(e->cls) || !e->val.sym || !e->val.sym->dims) return nullptr;
  return e->val.sym;
}

// Gives 1 after message 755 when exactly one of two array operands is mapped, and 0 otherwise.
int hpfmapmix(const expentry *left, const expentry *right)
{
  const locsym *a = arrayop(left), *b = arrayop(right);
  if (!a || !b || mapped(a) == mapped(b)) return 0;
  msgloc((int)left->oppos);
  errmsg(755, "");
  return 1;
}
