// Submodules and separate module procedures: the SUBMODULE heading opens a unit of the module's
// kind that sees its ancestors' entities, their private ones too; a MODULE PROCEDURE body takes
// the dummies, type and result of the interface body that declared it; END PROCEDURE and END
// SUBMODULE close them.
#include "statements.h"

#include "../driver/driver.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

constexpr int SUBKEYMAX = 2 * MAXNAME + 1; // "ANCESTOR:NAME", the table name of a submodule

static char subkey[SUBKEYMAX + 1]; // of the open submodule, empty outside one
static locsym *subunit;            // its unit symbol
static locsym *sepbody;            // the open MODULE PROCEDURE body
// The interface bodies with the MODULE prefix of the module or submodule being read.
static std::vector<locsym *> sepprocs;
// The parent of each submodule read, by table name: a submodule sees the whole chain.
static std::map<std::string, std::string, std::less<>> parentof;

void submodclear()
{
  subkey[0] = 0;
  subunit = nullptr;
  sepbody = nullptr;
  sepprocs.clear();
}

void sepbodyclear() { sepbody = nullptr; }

const char *submodkey() { return submodkeyof(cur_unit); }

const char *submodkeyof(const locsym *unit) { return subkey[0] && subunit && unit == subunit ? subkey : nullptr; }

bool insubmodule() { return subunit && scopes[1].unit == subunit; }

bool sepkeeps() { return !sepprocs.empty() || submodkey(); }

void sepnote(locsym *proc)
{
  proc->flags |= CP_SEPARATE;
  if (scopelevel == 1 && !depscan) sepprocs.push_back(proc);
}

locsym *const *sepinterfaces(int *n)
{
  *n = (int)sepprocs.size();
  return sepprocs.data();
}

// ======================================================================================
// SUBMODULE (ancestor[:parent]) name
// ======================================================================================

static std::string tokname() { return std::string((const char *)stmtbuf + tokpos, (size_t)toklen); }

// The ancestors' entities, the module's first and the parent's last, private ones included.
static void seeancestors(const std::string &module, const std::string &parent)
{
  std::vector<std::string> chain;
  for (std::string k = parent; !k.empty() && chain.size() < MAXSCOPE;) {
    chain.push_back(k);
    auto it = parentof.find(k);
    k = it == parentof.end() || k.find(':') == std::string::npos ? std::string() : it->second;
  }
  locsym *mod = loc_lookup(module.c_str(), (int)module.size(), LK_INSERT | LK_NOLENCHK, 0);
  if (mod && mod->sclass == SC_UNK) mod->sclass = SC_MODULE;
  if (mod && mod->sclass == SC_MODULE) markuse(mod, QB_CALLED, tokpos);
  for (auto k = chain.rbegin(); k != chain.rend(); ++k) {
    modentry *entry = modtbl_find_module(k->c_str());
    if (!entry) {
      if (*k != module) continue;
      unknownmodule(module.c_str());
      return;
    }
    usesmodule = 1;
    if (use_module_all(entry) == -2) return;
    modtbl_import_hidden(entry);
    use_import_generics(entry, false);
  }
}

// The parent designator "(ancestor[:parent])" after SUBMODULE: false after its one message.
static bool parentspec(std::string *module, std::string *parent)
{
  gettok();
  if (!tokis('(')) {
    errmsg(17, "");
    return false;
  }
  gettok();
  if (tokkind != TT_NAME) {
    errmsg(24, "");
    return false;
  }
  *module = *parent = tokname();
  gettok();
  if (tokis(':')) {
    gettok();
    if (tokkind != TT_NAME) {
      errmsg(24, "");
      return false;
    }
    *parent = *module + ":" + tokname();
    gettok();
  }
  if (!closeparen()) return false;
  gettok();
  return true;
}

// A heading whose parent designator is malformed still opens its unit under the last name of
// the statement, so that its END and its procedures are read as a submodule's; it sees no
// ancestor and is not stored.
static void badheading()
{
  int at = -1, len = 0;
  for (; !tokiseos(); gettok())
    if (tokkind == TT_NAME) at = tokpos, len = toklen;
  if (at < 0) return;
  locsym *sym = openunit(SC_MODULE, (const char *)stmtbuf + at, len, 24);
  if (sym && !depscan) unitstarted(SC_MODULE, sym);
}

void shsubmodule()
{
  std::string module, parent;
  if (!parentspec(&module, &parent)) {
    badheading();
    return;
  }
  locsym *sym = openunit(SC_MODULE, nullptr, 0, 24);
  if (!sym) return;
  sym->qual = SQ_EXTERNAL;
  std::string key = module + ":" + symname(sym);
  if (depscan) {
    mkdepdef(key.c_str());
    mkdepuse(parent.c_str());
    return;
  }
  if (key.size() <= (size_t)SUBKEYMAX) {
    memcpy(subkey, key.c_str(), key.size() + 1);
    subunit = sym;
    parentof[key] = parent;
  }
  unitstarted(SC_MODULE, sym);
  if (expeos(1)) return;
  seeancestors(module, parent);
}

int shendsubmodule()
{
  if (!submodkey() && cur_unit_kind == SC_MODULE) errmsg(66, "");
  return endstmt(true);
}

// ======================================================================================
// MODULE PROCEDURE name ... END PROCEDURE
// ======================================================================================

static bool isfunc(const locsym *p) { return p->sclass == SC_FUNC || p->qual == SQ_FUNCVAR; }

static argnode *dummiesof(const locsym *proc)
{
  return proc->ext && proc->ext->unit.savedargs ? proc->ext->unit.savedargs : proc->members.args;
}

// The stored signature of an interface an ancestor declared, by the twin USE made of it.
static const sepsig *ancestorsig(const locsym *twin)
{
  if (!(twin->attrs & SA_USEASSOC) || !subkey[0]) return nullptr;
  for (std::string k = subkey; !k.empty();) {
    auto it = parentof.find(k);
    if (it == parentof.end()) break;
    k = it->second;
    if (modentry *e = modtbl_find_module(k.c_str()))
      if (locsym *r = modtbl_find_record(e, twin->name, namespaceof(twin->sclass)))
        if (const sepsig *sig = modtbl_sepsig(r)) return sig;
    if (k.find(':') == std::string::npos) break;
  }
  return nullptr;
}

// The interface body's dummy, or its stored record, as the body's own.
static locsym *takedummy(locsym *proc, locsym *from, bool stored, int pos)
{
  if (!from || !from->name) return nullptr;
  locsym *d = loc_lookup(from->name, (int)strlen(from->name), LK_INSERT | LK_NOLENCHK, 0);
  if (!d || d->sclass != SC_UNK) return d;
  if (stored) {
    use_copy_sym(from, d, localpool);
    d->origin = nullptr;
  } else {
    d->sclass = from->sclass;
    d->qual = from->qual;
    d->kindhint = from->kindhint;
    d->type = from->type;
    d->flags = from->flags;
    d->size = from->size;
    d->dims = from->dims;
    d->attrs = from->attrs;
    d->workflags = from->workflags & WF_VALUE;
  }
  d->attrs &= ~(SA_USEASSOC | SA_INTFBODY | SA_SCOPE2 | SA_PRIVATE | SA_PUBLIC);
  d->owner = proc;
  markuse(d, QB_DECL, pos);
  return d;
}

void shsepbody()
{
  bool contained = cur_unit_kind == 0 && unit_depth >= 1 && scopes[1].unit && scopes[1].unit->sclass == SC_MODULE;
  if (!contained) {
    shmodproc();
    return;
  }
  gettok();
  int namepos = tokpos;
  locsym *proc = openunit(SC_SUB, nullptr, 0, 24);
  if (!proc) return;
  locsym *twin = hosttwin(proc);
  bool local = false;
  const sepsig *sig = nullptr;
  if (twin && (twin->sclass == SC_SUB || isfunc(twin))) {
    for (locsym *p : sepprocs) local |= p == twin;
    if (!local) sig = ancestorsig(twin);
  }
  if (!local && !sig) {
    // No interface body declared it: the body is read as a subroutine's.
    msgloc(namepos);
    errmsg(680, "");
    twin = nullptr;
  }
  bool func = twin && isfunc(twin);
  if (func) {
    proc->sclass = SC_FUNC;
    cur_unit_kind = SC_FUNC;
    proc->type = twin->type;
    proc->dims = twin->dims;
  }
  if (twin) proc->attrs |= twin->attrs & (SA_PURE | SA_ELEMENTAL);
  markuse(proc, QB_SET, namepos);
  containedlinks(proc, twin, true);
  unitstarted(func ? SC_FUNC : SC_SUB, proc);
  if (local) {
    for (argnode *a = dummiesof(twin); a; a = a->next)
      if (locsym *d = takedummy(proc, a->sym, false, namepos)) {
        markuse(d, QB_DUM, namepos);
        appendarg(proc, d);
      }
  } else if (sig) {
    for (locsym *r : sig->dummies)
      if (locsym *d = takedummy(proc, r, true, namepos)) {
        markuse(d, QB_DUM, namepos);
        appendarg(proc, d);
      }
  }
  if (func) {
    locsym *res = local && twin->ext ? twin->ext->unit.resultvar : nullptr;
    if (res == twin) res = nullptr;
    locsym *r = local ? takedummy(proc, res, false, namepos) : sig ? takedummy(proc, sig->result, true, namepos) : nullptr;
    funcresvar(proc);
    if (r) {
      r->sclass = r->type.code == DT_REC90 ? SC_REC90 : SC_VAR;
      r->workflags |= WF_RESULTVAR;
      if (symext *x = getsymext(proc)) x->unit.resultvar = r;
    }
  }
  sepbody = proc;
  expeos(1);
}

int shendprocedure()
{
  if (intf_state == INTF_NONE && (!sepbody || cur_unit != sepbody)) errmsg(66, "");
  return endstmt(false);
}
