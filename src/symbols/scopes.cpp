// Scoping levels and the hashed local symbol table: the five level records, the lookup with its
// name spaces and visibility rules, new symbol records, the unit of each level and the small
// accessors through which other folders read a symbol.
#include "symbols.h"

#include "../reader/reader.h"
#include "../statements/statements.h"

#include <bit>
#include <cstring>

int scopelevel;
static scoping_level levelrecs[MAXSCOPE + 1]; // index 0 unused
scoping_level *scopes = levelrecs;
typedesc implicit_rules[NIMPLICIT];
bool lookupoverflow;
int unktblmax;

static int levelcount[MAXSCOPE + 1]; // symbols entered at each open level
// The levels opened since each was last emptied (the records start empty): only an open level is
// ever written, so one that is not marked here is still clear. A unit's level 1 is emptied between
// units and not again when the unit's heading opens it.
static bool levelwritten[MAXSCOPE + 1];

int namespaceof(int sclass)
{
  switch (sclass) {
  case SC_COM: case SC_NML: case SC_STRUCT: case SC_STRUCT90: return sclass;
  default: return 0;
  }
}

int loc_namecmp(const char *name, int len, const char *stored)
{
  for (int i = 0; i < len; i++) {
    unsigned char a = (unsigned char)name[i], b = (unsigned char)stored[i];
    if (b == 0) return 1;
    if (a != b) return a < b ? -1 : 1;
  }
  return stored[len] ? -1 : 0;
}

locsym *loc_host_unit() { return scopelevel >= 2 && scopelevel <= MAXSCOPE ? scopes[scopelevel - 1].unit : nullptr; }

locsym *loc_level1_unit() { return scopelevel >= 1 ? scopes[1].unit : nullptr; }

// The names the open interface body imports; past the table's room the body imports them all.
constexpr int MAXIMPORTS = 64; // names of IMPORT lists in one body; more are rare and import all
static char importnames[MAXIMPORTS][MAXNAME + 1];
static int nimports;
static bool importall;

void loc_importreset()
{
  nimports = 0;
  importall = false;
}

void loc_import(const char *name, int len)
{
  if (len <= 0 || len > MAXNAME || nimports == MAXIMPORTS) {
    importall = true;
    return;
  }
  memcpy(importnames[nimports], name, (size_t)len);
  importnames[nimports++][len] = 0;
}

// Whether the body declares a name of its own (a dummy, its result) on the level.
static bool ownsname(const locsym *unit, const locsym *sym, int level)
{
  int len = (int)strnlen(sym->name, MAXNAME);
  for (const locsym *node = scopes[level].buckets[loc_levelhash(sym->name, len)]; node; node = node->chainnext)
    if (node->owner == unit && loc_namecmp(sym->name, len, node->name) == 0) return true;
  return false;
}

// A host entity, not one of another interface body, that the body imports and does not hide
// by a name of its own.
static bool imported(const locsym *unit, const locsym *sym, int level)
{
  if (sym->attrs & SA_INTFBODY) return false;
  bool named = importall;
  for (int i = 0; i < nimports && !named; i++)
    if (strcmp(importnames[i], sym->name) == 0) named = true;
  return named && !ownsname(unit, sym, level);
}

int loc_visible(const locsym *sym, int level, int flags)
{
  const locsym *unit = loc_current_unit();
  if (unit && (intf_state == INTF_BODY || (sym->attrs & SA_INTFBODY)) && sym->owner != unit)
    return intf_state == INTF_BODY && (importall || nimports) && imported(unit, sym, level) ? 1 : 0;
  if (level == scopelevel) return 1;
  if (scopelevel > 1 && (flags & LK_HOST)) return 1;
  if (!unit) {
    if (intf_state != INTF_NONE && unit_depth == 2) return 1;
    return (flags & LK_NOUNIT) ? 2 : 0;
  }
  if (stmt_section >= SECT_STMTFN || nokeystmt()) return 1;
  if (stmt_section < SECT_USE) return inselector ? 1 : 0;
  return (flags & LK_NOOUTER) ? 0 : 1;
}

// Among equal names: does a visible node of name space s answer a request for space r? A generic
// named like a derived type stands beside the type and leaves a TYPE statement to find it.
static bool spacematch(int s, int r, int vis, const locsym *node)
{
  if (s == r) return true;
  if (vis == 1 && (isstmt(SK_PUBLIC) || isstmt(SK_PRIVATE))) return true;
  return s == 0 && r == SC_STRUCT90 && vis == 1 && (isstmt(SK_TYPE) || isstmt(SK_USE)) && !(node->attrs & SA_SCOPE1);
}

static bool constructorfollows() { return stmtpos >= 0 && stmtpos < stmtlen && stmtbuf[stmtpos] == '('; }

// The same len characters (both hold at least that many): eight at a time with the last eight
// overlapping, four twice overlapping, or the first, middle and last of one to three, so that no
// loop over a short name's characters ends in a mispredicted exit.
[[gnu::always_inline]] static inline bool samechars(const char *a, const char *b, int len)
{
  if (len >= 8) {
    uint64_t x, y;
    for (int i = 0; i + 8 < len; i += 8) {
      memcpy(&x, a + i, 8);
      memcpy(&y, b + i, 8);
      if (x != y) return false;
    }
    memcpy(&x, a + len - 8, 8);
    memcpy(&y, b + len - 8, 8);
    return x == y;
  }
  if (len >= 4) {
    uint32_t x1, y1, x2, y2;
    memcpy(&x1, a, 4);
    memcpy(&y1, b, 4);
    memcpy(&x2, a + len - 4, 4);
    memcpy(&y2, b + len - 4, 4);
    return x1 == y1 && x2 == y2;
  }
  if (len <= 0) return true;
  return a[0] == b[0] && a[len >> 1] == b[len >> 1] && a[len - 1] == b[len - 1];
}

constexpr int LEVELHASHBITS = 10; // the bucket index of a level's chains
static_assert(NBUCKETS == 1 << LEVELHASHBITS);

// The chain of a name on a level: its length with its first and last four bytes (or its first,
// middle and last byte when shorter), mixed by one multiplication whose top bits take all of
// them. Only the levels' own chains use it, so it need not be the global store's hash; equal names
// hash alike, which is all the sorted chains ask.
[[gnu::always_inline]] static inline int levelhash(const char *name, int len)
{
  uint64_t x = 0;
  if (len >= 4) {
    uint32_t head, tail;
    memcpy(&head, name, 4);
    memcpy(&tail, name + len - 4, 4);
    x = (uint64_t)head << 32 | tail;
  } else if (len > 0) {
    x = (uint8_t)name[0] | (uint32_t)(uint8_t)name[len >> 1] << 8 | (uint32_t)(uint8_t)name[len - 1] << 16;
  }
  x = (x + (uint64_t)len) * 0x9E3779B97F4A7C15ull;
  return (int)(x >> (64 - LEVELHASHBITS));
}

int loc_levelhash(const char *name, int len) { return levelhash(name, len); }

// The common answer without the call: a symbol of the current level outside interface bodies.
static int visible(const locsym *sym, int level, int flags)
{
  if (level == scopelevel && intf_state != INTF_BODY && !(sym->attrs & SA_INTFBODY)) return 1;
  return loc_visible(sym, level, flags);
}

// The search of one chain, inlined in the search of the levels, which every lookup makes.
[[gnu::always_inline]] static inline locsym *chainsearch(const char *name, int len, int flags, int space, int hash,
                                                         int level, locsym **pos, locsym **pred)
{
  *pos = *pred = nullptr;
  locsym *prev = nullptr, *dtype = nullptr;
  int equal = 0;
  for (locsym *node = scopes[level].buckets[hash]; node; prev = node, node = node->chainnext) {
    int c = loc_namecmp(name, len, node->name);
    if (c < 0) {
      *pos = node, *pred = prev;
      break;
    }
    if (c > 0) continue;
    if (++equal > MAXEQUALNAMES) {
      lookupoverflow = true;
      *pos = node, *pred = prev;
      return nullptr;
    }
    int vis = visible(node, level, flags);
    if (!vis) continue;
    int s = namespaceof(node->sclass);
    if (spacematch(s, space, vis, node)) return node;
    if (s == SC_STRUCT90) dtype = node;
    if (s > space) {
      *pos = node, *pred = prev;
      break;
    }
  }
  if (!*pos) *pred = prev;
  if (dtype && space == 0 && constructorfollows()) return dtype;
  return nullptr;
}

locsym *loc_chain_search(const char *name, int len, int flags, int space, int hash, int level,
                         locsym **pos, locsym **pred)
{
  if (level < 1 || level > MAXSCOPE) {
    *pos = *pred = nullptr;
    return nullptr;
  }
  return chainsearch(name, len, flags, space, hash, level, pos, pred);
}

// A name cut to 63 characters is judged by the full length of the token it came from.
// Every symbol on a level's chains took its length there.
static void lencheck(const locsym *sym, int flags)
{
  if (!sym || (flags & LK_NOLENCHK) || sym->namelen < 7) return;
  chknamelen(toklen);
}

// Opens level 1 when none is open; a level outside 1..5 stops the run with the caller's text.
static void levelopen(const char *none, const char *above)
{
  if (scopelevel <= 0) increase_scoping_level();
  if (scopelevel <= 0) interr(none);
  if (scopelevel > MAXSCOPE) interr(above);
}

// The search of loc_lookup and loc_find: current level down to level 1.
static locsym *searchlevels(const char *name, int len, int flags, int space, int hash, locsym **pos,
                            locsym **pred)
{
  // An interface body sees no host entity but those it imports, on whichever level the host
  // holds them (a module's, for a body in one of its procedures).
  int lowest = intf_state == INTF_BODY && !importall && !nimports ? scopelevel : 1;
  for (int level = scopelevel; level >= lowest; level--) {
    locsym *p, *q;
    locsym *sym = chainsearch(name, len, flags, space, hash, level, &p, &q);
    if (level == scopelevel) *pos = p, *pred = q;
    if (sym) return sym;
  }
  return nullptr;
}

// The lookup past the first node of the current level's chain.
[[gnu::noinline]] static locsym *lookupsearch(const char *name, int len, int flags, int space, int hash)
{
  levelopen("LOC-007", "LOC-008");
  if (space < 0) return loc_new_symbol(name, len, flags, space, hash, nullptr, nullptr);
  locsym *pos = nullptr, *pred = nullptr;
  locsym *sym = searchlevels(name, len, flags, space, hash, &pos, &pred);
  if (sym) {
    lencheck(sym, flags);
    return sym;
  }
  if (!(flags & LK_INSERT)) return nullptr;
  return loc_new_symbol(name, len, flags, space, hash, pos, pred);
}

// The found symbol after the length check of its token: apart, so that a lookup of a short name
// makes no call and needs no frame.
[[gnu::noinline]] static locsym *longnamefound(locsym *node)
{
  chknamelen(toklen);
  return node;
}

// Most lookups find the name at the head of its chain on the open level, visible there and of the
// name space asked: the answer the search would give at its first node, taken without its frame.
locsym *loc_lookup(const char *name, int len, int flags, int space)
{
  if (len > MAXNAME) len = MAXNAME;
  if (len < 0) len = 0;
  int hash = levelhash(name, len);
  if (scopelevel < 1 || scopelevel > MAXSCOPE || space < 0 || intf_state == INTF_BODY)
    return lookupsearch(name, len, flags, space, hash);
  locsym *node = scopes[scopelevel].buckets[hash];
  if (!node || (node->attrs & SA_INTFBODY) || namespaceof(node->sclass) != space || node->namelen != len ||
      !samechars(name, node->name, len))
    return lookupsearch(name, len, flags, space, hash);
  // An equal stored name holds exactly len characters, so it passes the length check's seven when len does.
  if (len >= 7 && !(flags & LK_NOLENCHK)) return longnamefound(node);
  return node;
}

locsym *loc_find(const char *name, int len, int flags, int space)
{
  if (len > MAXNAME) len = MAXNAME;
  if (len < 0) len = 0;
  levelopen("LOC-007a", "LOC-008a");
  if (space < 0) return nullptr;
  locsym *pos = nullptr, *pred = nullptr;
  locsym *sym = searchlevels(name, len, flags, space, levelhash(name, len), &pos, &pred);
  lencheck(sym, flags);
  return sym;
}

bool loc_hostnamed(const char *name)
{
  const locsym *unit = loc_current_unit();
  int len = (int)strnlen(name, MAXNAME);
  int hash = levelhash(name, len);
  for (int level = scopelevel < MAXSCOPE ? scopelevel : MAXSCOPE; level >= 1; level--)
    for (const locsym *node = scopes[level].buckets[hash]; node; node = node->chainnext)
      if (node->owner != unit && !(node->attrs & SA_INTFBODY) && node->sclass != SC_UNK &&
          loc_namecmp(name, len, node->name) == 0)
        return true;
  return false;
}

locsym *loc_new_symbol(const char *name, int len, int flags, int space, int hash, locsym *pos,
                       locsym *pred)
{
  locsym *sym = (locsym *)qcalloc(localpool, sizeof(locsym));
  sym->name = (char *)qmalloc(localpool, (size_t)len + 1);
  memcpy(sym->name, name, (size_t)len);
  sym->name[len] = 0;
  sym->namelen = (uint8_t)len;
  sym->qual = space == NS_COMPONENT ? SQ_STRUCTFLD : space == NS_PRIVATE ? SQ_INTRINSIC : SQ_UNK;
  sym->type = typedesc{};
  sym->firstline = stmtline > 0 ? (uint32_t)stmtline : 0;
  locsym *unit = loc_current_unit();
  sym->owner = unit ? unit : sym;
  if (intf_state != INTF_NONE) sym->attrs = SA_INTFBODY;
  if (space < 0 || scopelevel < 1 || scopelevel > MAXSCOPE) return sym;
  scoping_level &lv = scopes[scopelevel];
  if (lv.symtail) lv.symtail->levelnext = sym;
  else lv.symhead = sym;
  lv.symtail = sym;
  sym->chainnext = pos;
  if (pred) pred->chainnext = sym;
  else {
    lv.buckets[hash] = sym;
    lv.used[hash / 64] |= uint64_t(1) << (hash % 64);
  }
  if (++levelcount[scopelevel] > unktblmax) unktblmax = levelcount[scopelevel];
  lencheck(sym, flags);
  return sym;
}

locsym *loc_chained_symbol(const char *name, int len)
{
  if (len > MAXNAME) len = MAXNAME;
  if (len < 0) len = 0;
  if (scopelevel < 1 || scopelevel > MAXSCOPE) return nullptr;
  locsym *sym = (locsym *)qcalloc(localpool, sizeof(locsym));
  sym->name = (char *)qmalloc(localpool, (size_t)len + 1);
  memcpy(sym->name, name, (size_t)len);
  sym->name[len] = 0;
  sym->namelen = (uint8_t)len;
  sym->type = typedesc{};
  sym->firstline = stmtline > 0 ? (uint32_t)stmtline : 0;
  locsym *unit = loc_current_unit();
  sym->owner = unit ? unit : sym;
  // Before every equal name of the chain, so that it hides them while it is there.
  int hash = levelhash(name, len);
  scoping_level &lv = scopes[scopelevel];
  locsym *pred = nullptr, *node = lv.buckets[hash];
  while (node && loc_namecmp(name, len, node->name) > 0) pred = node, node = node->chainnext;
  sym->chainnext = node;
  if (pred) pred->chainnext = sym;
  else {
    lv.buckets[hash] = sym;
    lv.used[hash / 64] |= uint64_t(1) << (hash % 64);
  }
  return sym;
}

void loc_unchain(locsym *sym, int level)
{
  if (!sym || level < 1 || level > MAXSCOPE) return;
  int hash = levelhash(sym->name, sym->namelen);
  scoping_level &lv = scopes[level];
  locsym *pred = nullptr;
  for (locsym *node = lv.buckets[hash]; node; pred = node, node = node->chainnext) {
    if (node != sym) continue;
    if (pred) pred->chainnext = node->chainnext;
    else lv.buckets[hash] = node->chainnext;
    return;
  }
}

// Empties a level: its fields and the buckets marked used.
static void levelreset(int level)
{
  levelwritten[level] = false;
  scoping_level &lv = scopes[level];
  for (int w = 0; w < NBUCKETS / 64; w++) {
    for (uint64_t bits = lv.used[w]; bits; bits &= bits - 1) lv.buckets[w * 64 + std::countr_zero(bits)] = nullptr;
    lv.used[w] = 0;
  }
  static_cast<levelfields &>(lv) = levelfields{};
}

void increase_scoping_level()
{
  if (scopelevel + 1 < 1 || scopelevel + 1 > MAXSCOPE) interr("increase_scoping_level");
  scoping_level &lv = scopes[++scopelevel];
  if (levelwritten[scopelevel]) levelreset(scopelevel);
  levelwritten[scopelevel] = true;
  levelcount[scopelevel] = 0;
  for (int i = 0; i < 26; i++) lv.implicit[i] = scopelevel == 1 ? defaultrule(i) : scopes[scopelevel - 1].implicit[i];
  lv.implicit[26] = typedesc{};
  for (int i = 0; i < NIMPLICIT; i++) implicit_rules[i] = lv.implicit[i];
}

void decrease_scoping_level()
{
  scopelevel--;
  if (scopelevel < 0 || scopelevel > MAXSCOPE) interr("decrease_scoping_level");
  ProcFwdTypes(scopelevel == 0);
}

// The names of a BLOCK, ASSOCIATE or type guard are no longer found once it ends, but they stay the
// unit's symbols: they join the enclosing level's list (not its chains), so that the end-of-unit
// checks, the path analysis and the merge see them as they see every other local.
void drop_construct_level()
{
  if (scopelevel < 2 || scopelevel > MAXSCOPE) interr("drop_construct_level");
  scoping_level &inner = scopes[scopelevel], &outer = scopes[scopelevel - 1];
  if (inner.symhead) {
    if (outer.symtail) outer.symtail->levelnext = inner.symhead;
    else outer.symhead = inner.symhead;
    outer.symtail = inner.symtail;
    inner.symhead = inner.symtail = nullptr;
  }
  levelcount[scopelevel - 1] += levelcount[scopelevel];
  scopelevel--;
  for (int i = 0; i < NIMPLICIT; i++) implicit_rules[i] = outer.implicit[i];
}

void clearlevels()
{
  for (int i = 0; i <= MAXSCOPE; i++) {
    if (levelwritten[i]) levelreset(i);
    levelcount[i] = 0;
  }
}

void setlevelunit(locsym *unit)
{
  if (scopelevel > 0) scopes[scopelevel].unit = unit;
}

bool levelmerged() { return scopelevel > 0 && scopes[scopelevel].merged; }

void setlevelmerged()
{
  if (scopelevel > 0) scopes[scopelevel].merged = 1;
}

static bool dataclass(int c)
{
  return c == SC_VAR || c == SC_REC || c == SC_REC90 || c == SC_PAR || c == SC_PARARR || c == SC_PAR90REC;
}

static bool unitclass(const locsym *sym)
{
  switch (sym->sclass) {
  case SC_PROG: case SC_SUB: case SC_FUNC: case SC_BLKD: case SC_MODULE: case SC_INTERFACE:
  case SC_EXT: case SC_MODULEPROC: return true;
  default: return (sym->attrs & (SA_SCOPE1 | SA_SCOPE2 | SA_SCOPE3)) != 0;
  }
}

// Both forms take the room of the larger: a class that changes later (a function name that
// becomes its result variable) never reads past its record.
symext *getsymext(locsym *sym)
{
  if (!sym || sym->ext) return sym ? sym->ext : nullptr;
  if (unitclass(sym) || dataclass(sym->sclass)) sym->ext = (symext *)qcalloc(localpool, sizeof(symext));
  return sym->ext;
}

void setsymattr(locsym *sym, uint32_t bits)
{
  if (!sym || !bits) return;
  if (bits & (SA_PRIVATE | SA_PUBLIC)) sym->attrs &= ~(SA_PRIVATE | SA_PUBLIC);
  else if (bits & (SA_SCOPE1 | SA_SCOPE2 | SA_SCOPE3)) sym->attrs &= ~(SA_SCOPE1 | SA_SCOPE2 | SA_SCOPE3);
  sym->attrs |= bits;
}

const char *symname(const locsym *sym) { return sym && sym->name ? sym->name : ""; }

const char *storename(const locsym *sym) { return sym && sym->usename ? sym->usename : symname(sym); }

int symclass(const locsym *sym) { return sym ? sym->sclass : 0; }

uint32_t symattrs(const locsym *sym) { return sym ? sym->attrs : 0; }

// The host link of a contained procedure; a unit whose heading named only its owner has that.
const locsym *symhost(const locsym *sym)
{
  if (!sym) return nullptr;
  if (sym->qual == SQ_CONTAINED && sym->link) return sym->link;
  return sym->owner && sym->owner != sym ? sym->owner : nullptr;
}
