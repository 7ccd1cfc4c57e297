// The module USE statement: the optional module nature, the module name, the use recorded on the
// module's symbol, then the import of all public entities, with renames, or of an ONLY list. In the
// dependency scan only the use is recorded for the ordering of the files.
#include "statements.h"

#include "../driver/driver.h"
#include "../reader/reader.h"

#include <cstring>

constexpr int USEMODLEN = 63; // characters of a module name that count

int usesmodule;

void usereset() { usesmodule = 0; }

static bool tokisword(const char *word)
{
  int n = (int)strlen(word);
  if (tokkind != TT_NAME || toklen != n) return false;
  for (int i = 0; i < n; i++)
    if (stmtbuf[tokpos + i] != (uint8_t)word[i]) return false;
  return true;
}

bool textahead(const char *word)
{
  int n = (int)strlen(word);
  if (stmtpos < 0 || stmtpos + n > stmtlen) return false;
  for (int i = 0; i < n; i++)
    if (stmtbuf[stmtpos + i] != (uint8_t)word[i]) return false;
  return true;
}


// ", INTRINSIC ::" or ", NON_INTRINSIC ::" after the keyword; -2 when reported.
static int usenature()
{
  gettok();
  if (!tokisword("INTRINSIC") && !tokisword("NON_INTRINSIC")) {
    errmsg(863, "");
    return -2;
  }
  return expdcolon(1);
}

int listnext()
{
  gettok();
  if (tokis(',')) return 1;
  if (!tokiseos()) errmsg(6, "");
  return 0;
}

// Unlinks sym from the hash chain of the current level and, when it was there, from the level's list.
void usedrop(locsym *sym)
{
  if (!sym || (sym->attrs & SA_USERENAME) || scopelevel < 1 || scopelevel > MAXSCOPE) return;
  scoping_level &lv = scopes[scopelevel];
  locsym **p = &lv.buckets[loc_levelhash(sym->name, (int)strlen(sym->name))];
  while (*p && *p != sym) p = &(*p)->chainnext;
  if (!*p) return;
  *p = sym->chainnext;
  locsym *prev = nullptr;
  for (locsym *s = lv.symhead; s; prev = s, s = s->levelnext) {
    if (s != sym) continue;
    if (prev) prev->levelnext = s->levelnext;
    else lv.symhead = s->levelnext;
    if (lv.symtail == s) lv.symtail = prev;
    break;
  }
}

void unknownmodule(const char *name)
{
  msgargs[0].setstr(name);
  errmsg(731, "s");
  if (scopelevel >= 1 && scopelevel <= MAXSCOPE) scopes[scopelevel].unknownuse = 1;
}

// The module record of a use name; message 661 when the module lacks it or keeps it PRIVATE.
static locsym *usefind(const char *name, int len, const locsym *mod, modentry *entry)
{
  locsym *m = l2L100(name, len, L2_ANYTYPE | LK_NOLENCHK, 0, entry);
  // A namelist group is an entity of the module too, in a name space of its own.
  if (!m) m = l2L100(name, len, LK_NOLENCHK, SC_NML, entry);
  if (m && !(m->attrs & SA_PRIVATE)) return m;
  // A derived type and a generic of one name each have their own access: the public one of them
  // is the entity the name stands for.
  locsym *t = m ? l2L100(name, len, LK_NOLENCHK, SC_STRUCT90, entry) : nullptr;
  if (t && t != m && t->sclass == SC_STRUCT90 && !(t->attrs & SA_PRIVATE)) return t;
  msgargs[0].setstr(mod->name);
  errmsg(661, "s");
  return nullptr;
}

// Makes the unclassified local symbol l the import of m: an earlier import under another name goes,
// unless an ONLY list named it by its own name, which keeps it beside the local name.
static void useinto(locsym *m, locsym *l, bool renamed)
{
  if (m->copy && m->copy != l && !(m->copy->attrs & SA_USEONLY)) usedrop(m->copy);
  use_copy_sym(m, l, localpool);
  if (renamed) {
    l->attrs |= SA_USERENAME;
    l->usename = m->usename ? m->usename : m->name;
  }
  l->usage |= QB_DECL;
}

static int spacefor(const locsym *m) { return m->qual == SQ_STRUCTFLD ? NS_COMPONENT : namespaceof(m->sclass); }

// A derived type and a generic of its name (a constructor) are two entities of the module that
// one name stands for: the import of either by a rename or an ONLY item takes the other along
// under the same local name, which a TYPE(name) and a reference of the generic each find.
static locsym *usetwin(const char *uname, int ulen, const char *lname, int llen, const locsym *m,
                       modentry *entry, bool renamed)
{
  int space;
  if (m->sclass == SC_STRUCT90) space = 0;
  else if (namespaceof(m->sclass) == 0) space = SC_STRUCT90;
  else return nullptr;
  locsym *t = l2L100(uname, ulen, LK_NOLENCHK, space, entry);
  if (!t || t == m || t->sclass == SC_UNK || (t->attrs & SA_PRIVATE)) return nullptr;
  if (namespaceof(t->sclass) != space) return nullptr;
  locsym *l = loc_lookup(lname, llen, LK_INSERT | LK_NOOUTER | LK_NOLENCHK, space);
  if (!l || l->sclass != SC_UNK) return nullptr;
  useinto(t, l, renamed);
  return l;
}

// "=>" at the scan position, consumed; message 611 there otherwise.
static bool arrow()
{
  if (textahead("=>")) {
    gettok();
    gettok();
    return true;
  }
  msgloc(stmtpos);
  errmsg(611, "");
  return false;
}

// The name of a rename's or an ONLY item's entity at the scan position, kept in buf: for
// OPERATOR(op), ASSIGNMENT(=) and the defined input/output forms the generic symbol's, which the import then makes, as a USE without
// ONLY does; a plain name as written. op tells which of the two it was. False when the item was
// malformed: it has had its message, and the item is passed over.
static bool usename(char *buf, int *len, bool *op)
{
  *op = genspecahead();
  if (!*op) {
    if (tokkind != TT_NAME) {
      errmsg(24, "");
      return false;
    }
    *len = toklen < MAXNAME ? toklen : MAXNAME;
    memcpy(buf, stmtbuf + tokpos, (size_t)*len);
    buf[*len] = 0;
    return true;
  }
  int code = 0;
  const char *g = genspecname(&code);
  if (!g) return false;
  int n = (int)strlen(g);
  *len = n < MAXNAME ? n : MAXNAME;
  memcpy(buf, g, (size_t)*len);
  buf[*len] = 0;
  return true;
}

// "local => use" after the local name: the entity the module calls use, into buf. A defined
// operator is renamed only as another defined operator, a name only as a name.
static bool renamed(char *buf, int *len, bool localop)
{
  if (!arrow()) return false;
  gettok();
  bool op = false;
  if (!usename(buf, len, &op)) return false;
  if (op == localop) return true;
  errmsg(24, "");
  return false;
}

static void userenames(locsym *mod, modentry *entry)
{
  do {
    gettok();
    char lname[MAXNAME + 1], uname[MAXNAME + 1];
    int llen = 0, ulen = 0;
    bool op = false;
    if (!usename(lname, &llen, &op) || !renamed(uname, &ulen, op)) return;
    locsym *m = usefind(uname, ulen, mod, entry);
    if (!m) continue;
    locsym *l = loc_lookup(lname, llen, LK_INSERT | LK_NOOUTER | (op ? LK_NOLENCHK : 0), spacefor(m));
    if (!l) {
      errmsg(24, "");
    } else if (l->sclass == SC_UNK) {
      useinto(m, l, true);
      if (op) use_import_opsof(entry, m, l);
      else usetwin(uname, ulen, lname, llen, m, entry, true);
    } else {
      msgargs[0].setsym(l);
      errmsg(22, "");
    }
  } while (listnext());
}

static void useonly(locsym *mod, modentry *entry, int only)
{
  if (stmtpos >= stmtlen) return; // an empty list imports nothing
  do {
    gettok();
    char lname[MAXNAME + 1], uname[MAXNAME + 1];
    int llen = 0, ulen = 0;
    bool op = false;
    if (tokkind != TT_NAME) {
      errmsg(24, "");
      return;
    }
    if (!usename(lname, &llen, &op)) continue;
    bool isrenamed = textahead("=>");
    if (isrenamed) {
      if (!renamed(uname, &ulen, op)) return;
    } else {
      memcpy(uname, lname, (size_t)llen + 1);
      ulen = llen;
    }
    locsym *m = usefind(uname, ulen, mod, entry);
    if (!m) continue;
    locsym *l = loc_lookup(lname, llen, LK_INSERT | LK_NOOUTER | (op ? LK_NOLENCHK : 0), spacefor(m));
    if (!l) {
      errmsg(24, "");
      continue;
    }
    if (l->sclass != SC_UNK) {
      use_join_generic(m, l);
      continue;
    }
    useinto(m, l, isrenamed);
    use_import_opsof(entry, m, l);
    locsym *twin = op ? nullptr : usetwin(uname, ulen, lname, llen, m, entry, isrenamed);
    locsym *unit = loc_current_unit();
    for (locsym *x : {l, twin}) {
      if (!x) continue;
      if (unit) x->owner = unit;
      if (only) x->attrs |= SA_USEONLY;
    }
  } while (listnext());
}

static void addusercd(locsym *mod)
{
  symext *x = getsymext(mod);
  if (!x) return;
  userec *u = (userec *)qcalloc(localpool, sizeof(userec));
  u->line = stmtline > 0 ? (uint32_t)stmtline : 0;
  if (x->unit.usetail) x->unit.usetail->next = u;
  else x->unit.usehead = u;
  x->unit.usetail = u;
}

// USE of a module by the module itself, or by one of its procedures.
static bool selfuse(const char *name)
{
  return (cur_unit && strcmp(cur_unit->name, name) == 0) ||
         (top_unit && top_unit->sclass == SC_MODULE && strcmp(top_unit->name, name) == 0);
}

void shuse(const stmtkey *row)
{
  (void)row;
  if (!stmtorderkind(curkind)) return;
  gettok();
  if (tokis(',')) {
    if (usenature() != 0) return;
    gettok();
  } else if (tokis(':') && stmtpos < stmtlen && stmtbuf[stmtpos] == ':') {
    // "USE :: name", the double colon without a module nature.
    expdcolon(0);
    gettok();
  }
  if (tokkind != TT_NAME) {
    errmsg(609, "");
    return;
  }
  char name[USEMODLEN + 1];
  int n = toklen < USEMODLEN ? toklen : USEMODLEN;
  for (int i = 0; i < n; i++) name[i] = (char)stmtbuf[tokpos + i];
  name[n] = 0;
  int namepos = tokpos;
  if (depscan) {
    mkdepuse(name);
    return;
  }
  if (selfuse(name)) {
    errmsg(613, "");
    return;
  }
  modentry *entry = modtbl_find_module(name);
  if (!entry) {
    unknownmodule(name);
    return;
  }
  locsym *mod = loc_lookup(name, n, LK_INSERT, 0);
  if (!mod) {
    errmsg(24, "");
    return;
  }
  bool first = mod->sclass == SC_UNK;
  if (first) {
    mod->sclass = SC_MODULE;
  } else if (mod->sclass != SC_MODULE) {
    mod->usage |= QB_BADUSE;
    errmsg(609, "");
    return;
  }
  addusercd(mod);
  gettok();
  bool more = tokis(',');
  if (!more && !tokiseos()) {
    errmsg(6, "");
    return;
  }
  markuse(mod, QB_CALLED, namepos);
  usesmodule = 1;
  bool onlylist = more && textahead("ONLY:");
  if (!onlylist) {
    mod->attrs &= ~SA_USEONLY;
    if (more) userenames(mod, entry);
    if (use_module_all(entry) == -2) return;
  } else {
    gettok();
    gettok();
    if (!first && !(mod->attrs & SA_USEONLY)) {
      useonly(mod, entry, 0);
    } else {
      if (first) {
        mod->attrs |= SA_USEONLY;
        mod->firstline = stmtline > 0 ? (uint32_t)stmtline : 0;
        locsym *unit = loc_current_unit();
        if (unit) mod->owner = unit;
      }
      useonly(mod, entry, 1);
    }
  }
  use_import_generics(entry, onlylist);
  prefixkindsettle();
}
