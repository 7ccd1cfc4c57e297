// PROCEDURE declaration statements: PROCEDURE [(interface)] [[, attributes] ::] names [=> init].
// Each name is declared a procedure of its interface's class and type, keeps the interface for the
// checks of its references, and takes the attributes: POINTER makes it a procedure pointer, which
// may be initialised with NULL() or a procedure.
#include "statements.h"

#include "../expr/expr.h"
#include "../global/global.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>
#include <vector>

static bool nextis(uint8_t c) { return stmtpos < stmtlen && stmtbuf[stmtpos] == c; }
static bool dcolon() { return tokis(':') && nextis(':'); }

// Text of the statement in the unit's pool (names hold no encoded constants).
static const char *pooltext(int from, int len)
{
  char *t = (char *)qmalloc(localpool, (size_t)len + 1);
  memcpy(t, stmtbuf + from, (size_t)len);
  t[len] = 0;
  return t;
}

// The interface name or type in parentheses after PROCEDURE, the "(" read: its symbol, or none;
// *name the name's text, which may name a procedure defined later.
static locsym *procintfname(const char **name = nullptr)
{
  gettok();
  locsym *iface = nullptr;
  if (tokkind == TT_NAME) {
    if (name) *name = pooltext(tokpos, toklen);
    locsym *sym = loc_find((const char *)stmtbuf + tokpos, toklen, LK_HOST, 0);
    if (sym) markuse(sym, QB_REF, tokpos);
    iface = sym;
    if (!nextis(')')) skipparen();
    else gettok();
  } else if (!tokis(')')) {
    skipparen();
  }
  gettok();
  return iface;
}

// The type of the specific intrinsic function of the name, false when it is none (a subroutine).
static bool intrinsictype(const char *name, typedesc *type)
{
  const intrdesc *d = name ? intrfirst(intrsearch(name)) : nullptr;
  int code = d && !intrissub(d->cls) ? (d->restype ? d->restype : d->argtype) : 0;
  if (!code) return false;
  *type = typedesc{};
  type->code = (int8_t)dfltcode(code);
  return true;
}

// The parenthesis after PROCEDURE, "(" current: the interface's symbol in *iface, or none; *name
// as procintfname gives it; *type the intrinsic type that stands for an interface (a function of
// that type), code DT_UNK for none. false after a message.
static bool procparen(locsym **iface, const char **name, typedesc *type)
{
  *type = typedesc{};
  *iface = nullptr;
  int r = proctypespec(type);
  if (r == 0) *iface = procintfname(name);
  // A module procedure's sibling is not in sight of its scope: the module's record of it gives the
  // type of a function (a derived type's record is the module's copy, not the definition here).
  const locsym *sib = r == 0 && !*iface && *name ? modtbl_modproc(*name) : nullptr;
  if (sib && sib->sclass == SC_FUNC && sib->type.code != DT_REC90) *type = sib->type;
  // A specific intrinsic function stands for a function of its specific's type.
  if (r == 0 && *iface && (*iface)->qual == SQ_INTRINSIC && intrinsictype((*iface)->name, type)) *iface = nullptr;
  if (r != 1) return r == 0;
  gettok();
  if (!tokis(')')) {
    errmsg(7, "");
    return false;
  }
  gettok();
  return true;
}

// The attributes a PROCEDURE declaration may give; bit 0 for those that change nothing here
// (PASS and NOPASS of a component, BIND(C)) and for INTENT, whose bits its parenthesis gives.
struct procattr {
  const char *word;
  uint32_t bit;
};

static const procattr procattrs[] = {
  {"POINTER",  SA_POINTER},
  {"OPTIONAL", SA_OPTIONAL},
  {"SAVE",     SA_SAVE},
  {"PUBLIC",   SA_PUBLIC},
  {"PRIVATE",  SA_PRIVATE},
  {"INTENT",   0},
  {"NOPASS",   0},
  {"PASS",     0},
  {"BIND",     0},
};

constexpr int NPROCATTRS = int(sizeof procattrs / sizeof procattrs[0]);

static int procattrat()
{
  if (tokkind != TT_NAME) return -1;
  for (int i = 0; i < NPROCATTRS; i++)
    if (toklen == (int)strlen(procattrs[i].word) && tokcmp((const char *)stmtbuf + tokpos, procattrs[i].word, toklen) == 0)
      return i;
  return -1;
}

// INTENT(IN), INTENT(OUT), INTENT(INOUT), the word INTENT read: its bits, 0 when unreadable.
static uint32_t intentbits()
{
  if (!nextis('(')) return 0;
  gettok();
  gettok();
  uint32_t bits = 0;
  if (tokkind == TT_NAME && toklen == 2 && tokcmp((const char *)stmtbuf + tokpos, "IN", 2) == 0) bits = SA_INTENT_IN;
  else if (tokkind == TT_NAME && toklen == 3 && tokcmp((const char *)stmtbuf + tokpos, "OUT", 3) == 0) bits = SA_INTENT_OUT;
  else if (tokkind == TT_NAME && toklen == 5 && tokcmp((const char *)stmtbuf + tokpos, "INOUT", 5) == 0) bits = SA_INTENT_IN | SA_INTENT_OUT;
  if (!tokis(')')) skipparen();
  return bits;
}

// The parenthesis after an attribute word that changes nothing here (BIND(C)).
static void skipargs()
{
  if (!nextis('(')) return;
  gettok();
  skipparen();
}

// What a PASS or NOPASS of a component says: its passed-object dummy, none when NOPASS.
struct passspec {
  bool nopass;
  int namepos, namelen; // the dummy PASS(name) names, namelen 0 for the first
};

// PASS(name), the word PASS read.
static void passname(passspec *pass)
{
  if (!nextis('(')) return;
  gettok();
  gettok();
  if (tokkind == TT_NAME) pass->namepos = tokpos, pass->namelen = toklen;
  if (!tokis(')')) skipparen();
}

// The attribute list after ",", up to the "::": its bits, or false after a message.
static bool procattrlist(uint32_t *bits, passspec *pass)
{
  bool seen[NPROCATTRS] = {};
  do {
    gettok();
    int a = procattrat();
    if (a < 0) {
      if (dcolon()) {
        errmsg(640, "");
        return true;
      }
      errmsg(607, "");
      skipargs();
    } else if (seen[a]) {
      errmsg(608, "");
      skipargs();
    } else {
      seen[a] = true;
      *bits |= procattrs[a].bit;
      const char *word = procattrs[a].word;
      if (strcmp(word, "INTENT") == 0) *bits |= intentbits();
      else if (strcmp(word, "PASS") == 0) passname(pass);
      else if (strcmp(word, "NOPASS") == 0) pass->nopass = true;
      else skipargs();
    }
    gettok();
  } while (tokis(','));
  if (dcolon()) return true;
  errmsg(616, "");
  return false;
}

// Passes over the rest of an item up to a "," outside parentheses or the end of the statement.
static void skipitem()
{
  int depth = 0;
  while (!tokiseos()) {
    if (tokis('(')) depth++;
    else if (tokis(')')) depth--;
    else if (tokis(',') && depth <= 0) return;
    gettok();
  }
}

// The class of the interface named: a function whose name is still its result variable (the
// body of an abstract interface in a module, say) is the function.
static int ifaceclass(const locsym *iface)
{
  bool funcvar = (iface->sclass == SC_VAR || iface->sclass == SC_REC90) && iface->qual == SQ_FUNCVAR;
  return funcvar ? (int)SC_FUNC : (int)iface->sclass;
}

// ptype: the intrinsic type given in place of an interface, which makes a function of that type.
static void takeintf(locsym *sym, locsym *iface, const typedesc &ptype)
{
  int cls = iface ? ifaceclass(iface) : ptype.code != DT_UNK ? (int)SC_FUNC : (int)SC_UNK;
  if (cls == SC_FUNC) {
    sym->sclass = SC_FUNC;
    sym->type = iface ? iface->type : ptype;
  } else {
    sym->sclass = cls == SC_SUB ? (uint8_t)SC_SUB : (uint8_t)SC_EXT;
  }
  if (cls != SC_FUNC && cls != SC_SUB) return;
  symext *ext = getsymext(sym);
  if (!ext) return;
  ext->unit.iface = iface;
  // A generic block that named the procedure before this declaration, while no specific gave it a
  // class, takes the procedure's.
  for (gennode *gn = ext->unit.genhead; gn; gn = gn->next) {
    genintf *g = gn->gen;
    if (!g || g->kind != GI_NAMED || g->reqclass || !g->gensym) continue;
    g->reqclass = (uint32_t)cls;
    g->gensym->sclass = (uint8_t)cls;
    if (cls == SC_FUNC) g->gensym->type = sym->type;
  }
}

static void declproc(locsym *sym, locsym *iface, const typedesc &ptype, int pos)
{
  markuse(sym, QB_DECL, pos);
  // What a PROCEDURE statement declares is an external or dummy procedure or a pointer, never one
  // defined here: a generic block that named it before did not define it.
  sym->usage &= ~QB_SET;
  if (sym->usage & QB_DUM) sym->qual = SQ_DUMRTN;
  else if (sym->qual == SQ_UNK) sym->qual = SQ_EXTERNAL;
  if (sym->sclass != SC_UNK && sym->sclass != SC_VAR) return;
  takeintf(sym, iface, ptype);
}

// The attributes on one entity: OPTIONAL and INTENT only for a dummy (632).
static void procattrs_on(locsym *sym, uint32_t bits, int pos)
{
  if ((bits & (SA_OPTIONAL | SA_INTENT_IN | SA_INTENT_OUT)) && !(sym->usage & QB_DUM)) {
    msgloc(pos);
    markusesym(sym, QB_BADUSE, pos);
    errmsg(632, "");
    bits &= ~(SA_OPTIONAL | SA_INTENT_IN | SA_INTENT_OUT);
  }
  setsymattr(sym, bits & (SA_PUBLIC | SA_PRIVATE));
  sym->attrs |= bits & ~(SA_PUBLIC | SA_PRIVATE);
  if (bits & SA_POINTER) sym->attrs |= SA_PROCPTR;
}

// "=> NULL()" or "=> procedure" after a name: a pointer's initial association (666 for any other).
static bool procinit(locsym *sym, int pos)
{
  if (!tokis('=') || !nextis('>')) return true;
  if (!isprocptr(sym)) {
    msgargs[0].setsym(sym);
    errmsg(666, "y");
    return false;
  }
  if (procptrtarget(sym, pos) != 0) return false;
  gettok();
  return true;
}

// A procedure-pointer component keeps its interface by name (it may be defined after the type),
// its class when known here, and what PASS or NOPASS says, for the references through it; one
// without an interface passes no object.
static void compbinding(locsym *comp, const char *ifname, const locsym *iface, const passspec &pass)
{
  tbind *b = (tbind *)qcalloc(localpool, sizeof(tbind));
  b->name = comp->name;
  b->proc = ifname;
  int cls = iface ? ifaceclass(iface) : (int)SC_UNK;
  if (cls == SC_FUNC || cls == SC_SUB) b->flags = cls == SC_FUNC ? TB_FUNCTION : TB_SUBROUTINE;
  if (cls == SC_FUNC) comp->type = iface->type;
  if (pass.nopass || !b->proc) b->flags |= TB_NOPASS;
  if (pass.namelen > 0) b->passarg = pooltext(pass.namepos, pass.namelen);
  comp->binds = b;
}

// PROCEDURE in the component part of a type: procedure-pointer components.
// What a PROCEDURE statement says before its names: "(interface)", the attributes and the "::",
// read up to the first name; false after a message.
struct procheading {
  locsym *iface = nullptr;
  const char *ifname = nullptr;
  typedesc ptype;
  uint32_t bits = 0;
  passspec pass{};
};

static bool procheadread(procheading *h)
{
  gettok();
  if (tokis('(') && !procparen(&h->iface, &h->ifname, &h->ptype)) return false;
  if (tokis(',') && !procattrlist(&h->bits, &h->pass)) return false;
  if (dcolon()) {
    gettok();
    gettok();
  }
  return true;
}

static void proccomponents()
{
  procheading h;
  if (!procheadread(&h)) return;
  const char *ifname = h.ifname;
  locsym *iface = h.iface;
  uint32_t bits = h.bits;
  passspec pass = h.pass;
  for (;;) {
    locsym *comp;
    if (!compdecl(&comp, 0)) return;
    if (bits & SA_POINTER) comp->attrs |= SA_POINTER | SA_PROCPTR;
    setsymattr(comp, bits & (SA_PUBLIC | SA_PRIVATE));
    compbinding(comp, ifname, iface, pass);
    gettok();
    if (tokis('=')) componentdefault(comp, tokpos);
    skipitem(); // "=> NULL()" or "=> procedure", the component's default
    if (!tokis(',')) break;
    gettok();
  }
  expeos(0);
}

// PROCEDURE(f) may name an interface body, abstract interface or procedure that the unit declares
// further on in its specification part: the names it declares wait and take f's class, type and
// interface once the part ends. In a module's specification part f may also be a procedure of its
// CONTAINS part, which is not known there: such names wait for the module's END, when the module's
// stored record of each takes f's class and type, so that a program using the module references
// them so.
struct waitingintf {
  locsym *sym;
  const char *ifname;
  int level; // the scoping level of the declaration
};
static std::vector<waitingintf> waitingintfs;

static void waitintf(locsym *sym, const char *ifname)
{
  if (scopelevel >= 1) waitingintfs.push_back({sym, ifname, scopelevel});
}

static void takeintf(locsym *sym, locsym *iface, const typedesc &ptype);

void procintfsseen(bool unitend)
{
  if (waitingintfs.empty()) return;
  size_t keep = 0;
  for (size_t i = 0; i < waitingintfs.size(); i++) {
    waitingintf w = waitingintfs[i];
    if (w.level > scopelevel) continue; // a construct's, whose scope is gone
    locsym *iface = w.level == scopelevel ? seeniface(w.ifname) : nullptr;
    bool unset = w.sym->sclass == SC_EXT || w.sym->sclass == SC_UNK;
    if (iface && iface != w.sym && unset && !procintf(w.sym)) {
      takeintf(w.sym, iface, typedesc{});
      continue;
    }
    bool later = w.level == 1 && cur_unit && cur_unit->sclass == SC_MODULE;
    if (w.level < scopelevel || !unitend || later) waitingintfs[keep++] = w;
  }
  waitingintfs.resize(keep);
}

void procintfsatend()
{
  for (const waitingintf &w : waitingintfs)
    if (w.level == 1) modtbl_laterintf(w.sym, w.ifname);
  waitingintfs.clear();
}

void procintfsforget() { waitingintfs.clear(); }

void shprocedure()
{
  // In a type's binding part PROCEDURE gives bindings, which have a handler of their own, before
  // it components; in a generic block it names specifics.
  if (typedefdepth > 0) {
    const typedefent *def = typedeftop();
    if (def && def->bindpart) shbinding();
    else if (def && def->type && def->type->sclass == SC_STRUCT90) proccomponents();
    return;
  }
  if (intf_state == INTF_BLOCK || intf_state == INTF_MODPROC) {
    shgenproc();
    return;
  }
  if (!stmtorder(SECT_SPEC, SECT_SPEC)) return;
  procheading h;
  if (!procheadread(&h)) return;
  locsym *iface = h.iface;
  const char *ifname = h.ifname;
  const typedesc &ptype = h.ptype;
  uint32_t bits = h.bits;
  for (;;) {
    locsym *sym = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0) : nullptr;
    if (!sym) {
      errmsg(24, "");
      return;
    }
    int pos = tokpos;
    declproc(sym, iface, ptype, pos);
    if (!iface && ifname && ptype.code == DT_UNK) waitintf(sym, ifname);
    procattrs_on(sym, bits, pos);
    gettok();
    if (!procinit(sym, pos)) return;
    skipitem();
    if (!tokis(',')) break;
    gettok();
  }
  expeos(0);
}
