// HPF declaration and execution directives: the attribute-list form shared by the declaration
// directives, DYNAMIC, INHERIT, PROCESSORS, TEMPLATE, INDEPENDENT, SEQUENCE and NOSEQUENCE on
// directive lines, and the EXTRINSIC procedure prefix, read in every mode. Each directive
// handler acts only on statements that came from directive lines.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>
#include <strings.h>

// Parses HPF directives from the shared statement buffer and records them as bits on symbols. A
// declaration handler has attrlead read the optional attribute list through hpfattrs into one
// hpfspecs, then loops over the names with entname and moreitems, and hpfapply puts the listed
// attributes on each name. The directive's own attribute is set by the handler itself, not through
// that list. The scan position and current token are global, so each helper depends on where the
// one before it stopped. SEQUENCE without a list sets the default kept here, while EXTRINSIC works
// on prefixflags and touches no symbol.
uint32_t hpfseqdflt;
// Raised as soon as NEW is read, before its list is parsed, so it is set even when that list turns
// out malformed.
int indepnew;

void hpfunitreset() { hpfseqdflt = 0; }

// Tests the raw buffer without taking a token; the bound on stmtpos + 1 keeps the second read
// inside the statement.
static bool dcolonnext() { return stmtpos + 1 < stmtlen && stmtbuf[stmtpos] == ':' && stmtbuf[stmtpos + 1] == ':'; }

// The lengths are compared first, so a word that merely begins another does not match and memcmp
// stays within the token.
static bool wordis(const char *word)
{
  int n = (int)strlen(word);
  return tokkind == TT_NAME && toklen == n && memcmp(stmtbuf + tokpos, word, (size_t)n) == 0;
}

struct hpfattrrow {
  const char *word;
  uint32_t bit;
};

// attrbit uses the rows to turn a word into its bit, and hpfapply walks them in this order
// whatever order the source used. Row order therefore decides which attribute is applied first and
// which later ones see its bit on the symbol.
static const hpfattrrow hpfattrkw[] = {
  {"ALIGN",      HPF_ALIGNED},
  {"DIMENSION",  HPF_DIMENSION},
  {"DISTRIBUTE", HPF_DISTRIBUTED},
  {"DYNAMIC",    HPF_DYNAMIC},
  {"INHERIT",    HPF_INHERIT},
  {"PROCESSORS", HPF_PROCESSORS},
  {"TEMPLATE",   HPF_TEMPLATE},
};

// ======================================================================================
// Attribute lists
// ======================================================================================

static uint32_t attrbit()
{
  // A token that is not a name and a name that is not in the table both give 0, so hpfattrs needs
  // one test before message 577.
  if (tokkind != TT_NAME) return 0;
  for (const hpfattrrow &r : hpfattrkw)
    if (wordis(r.word)) return r.bit;
  return 0;
}

// The DIMENSION attribute's explicit shape; false after a message.
static bool dimattr(hpfspecs *specs)
{
  if (nextchar(stmtpos) != '(') {
    msgloc(stmtpos);
    errmsg(17, "");
    return false;
  }
  specs->dims = arrayspec(DECL_EXPLICIT);
  if (!specs->dims) return false;
  if (!closeparen()) return false;
  return true;
}

// One attribute of the list, its bit already known new: false when the answer is 0.
static bool oneattr(uint32_t bit, uint32_t *given, hpfspecs *specs)
{
  // Conflicts are judged against the set before this attribute, including the directive's own bit.
  // A conflict gives a message but still returns true: the list is read on, and the bit stays out
  // of given, so hpfapply does not see it.
  uint32_t has = *given;
  switch (bit) {
  case HPF_ALIGNED:
    // The mapping is parsed before the conflict tests, so the scan gets past it even when the
    // attribute is then refused.
    if (alignspec(&specs->align, true) < 0) return false;
    if (has & HPF_INHERIT) errmsg(598, "");
    else if (has & HPF_DISTRIBUTED) errmsg(586, "");
    else *given |= bit;
    return true;
  case HPF_DISTRIBUTED:
    if (distspec(&specs->dist, true) < 0) return false;
    if (has & (HPF_ALIGNED | HPF_REALIGNED)) errmsg(586, "");
    else *given |= bit;
    return true;
  case HPF_INHERIT:
    if (has & HPF_ALIGNED) errmsg(598, "");
    else *given |= bit;
    return true;
  case HPF_PROCESSORS:
    if (has & (HPF_ALIGNED | HPF_DISTRIBUTED | HPF_TEMPLATE)) errmsg(22, "");
    else *given |= bit;
    return true;
  case HPF_TEMPLATE:
    if (has & (HPF_ALIGNED | HPF_DISTRIBUTED | HPF_PROCESSORS)) errmsg(22, "");
    else *given |= bit;
    return true;
  case HPF_DIMENSION:
    if (!dimattr(specs)) return false;
    *given |= bit;
    return true;
  default:
    *given |= bit;
    return true;
  }
}

// Entered with the comma before the list as the current token. Gives 0 when the list cannot be
// read, -2 for a duplicate attribute, and otherwise a bit set. INHERIT, DIMENSION(4) :: returns
// HPF_DIMENSION alone.
int hpfattrs(uint32_t own, hpfspecs *specs)
{
  if (!hpflevel) return 0;
  // Starting from the directive's own bit makes a repeated keyword, as in DYNAMIC, DYNAMIC ::, a
  // duplicate with message 608.
  uint32_t given = own;
  do {
    gettok();
    uint32_t bit = attrbit();
    if (!bit) {
      errmsg(577, "");
      return 0;
    }
    if (given & bit) {
      errmsg(608, "");
      return -2;
    }
    if (!oneattr(bit, &given, specs)) return 0;
    gettok();
  } while (tokis(','));
  if (expdcolon(0) < 0) return 0;
  uint32_t set = given & ~own;
  // When conflicts left nothing new, own is returned in place of 0, which callers would take for a
  // failure. Callers compare the result with own to see that nothing is left to apply.
  return set ? (int)set : (int)own;
}

// Puts the listed attributes on one name, with messages placed at position. A check that answers
// -1 drops just that attribute; -2 is passed up and ends the caller's statement.
int hpfapply(locsym *sym, int position, uint32_t set, hpfspecs *specs)
{
  for (const hpfattrrow &r : hpfattrkw) {
    msgloc(position);
    // Attributes the symbol already has are passed over silently. DIMENSION is exempt because its
    // case sets no bit; it looks at sym->dims instead.
    if (!(set & r.bit) || (r.bit != HPF_DIMENSION && (sym->hpfbits & r.bit))) continue;
    int res = 0;
    switch (r.bit) {
    case HPF_ALIGNED: {
      const hpfmapping &m = specs->align;
      // The bit is set only after the check succeeds, so a refused mapping does not cause
      // conflicts in the rows that follow.
      res = alignchk(sym, m.source, m.subs, position);
      if (res == 0) {
        sym->hpfbits |= HPF_ALIGNED;
        // alignapply is called directly with HD_ALIGNED because alignset would choose its marks
        // from the current statement kind.
        alignapply(sym, m.target, m.source, m.star, HD_ALIGNED);
      }
      break;
    }
    case HPF_DISTRIBUTED: {
      const hpfmapping &m = specs->dist;
      res = distchk(sym, m.procs, m.formats);
      if (res == 0) {
        sym->hpfbits |= HPF_DISTRIBUTED;
        distapply(sym, m.formats, m.star);
      }
      break;
    }
    case HPF_INHERIT:
      if (sym->hpfbits & HPF_ALIGNED) errmsg(598, "");
      else sym->hpfbits |= r.bit;
      break;
    case HPF_PROCESSORS:
      // oneattr compared the attributes of the list with each other; this compares them with what
      // the symbol already carries.
      if (sym->hpfbits & (HPF_ALIGNED | HPF_DISTRIBUTED | HPF_TEMPLATE)) errmsg(22, "");
      else sym->hpfbits |= r.bit;
      break;
    case HPF_TEMPLATE:
      if (sym->hpfbits & (HPF_ALIGNED | HPF_DISTRIBUTED | HPF_PROCESSORS)) errmsg(22, "");
      else if (sym->flags & CP_COMBLK) errmsg(581, "");
      else sym->hpfbits |= r.bit;
      break;
    case HPF_DIMENSION:
      // A name's own shape wins over the shared one: in TEMPLATE, DIMENSION(4) :: T(8), U the
      // shape of T stays 8 and U gets 4.
      if (!sym->dims) setdims(position, sym, specs->dims);
      break;
    default:
      sym->hpfbits |= r.bit;
      break;
    }
    if (res == -2) return -2;
  }
  return 0;
}

// The optional attribute list (after ",") or "::" after the directive keyword; -1 after a
// message, else the attribute set.
static int attrlead(uint32_t own, hpfspecs *specs)
{
  // Looks ahead before taking anything, so that with a plain name list the first name is still
  // there for entname. A 0 here means no list, and both failure answers of hpfattrs become -1.
  if (nextchar(stmtpos) == ',') {
    gettok();
    int r = hpfattrs(own, specs);
    return r > 0 ? r : -1;
  }
  if (dcolonnext()) {
    gettok();
    if (expdcolon(0) < 0) return -1;
  }
  return 0;
}

// The next entity name, found or created; none after message 24.
static locsym *entname()
{
  gettok();
  locsym *sym = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0) : nullptr;
  if (!sym) errmsg(24, "");
  return sym;
}

// Reads the token after an item: a comma keeps the caller's loop going, and anything else goes to
// expeos as the end of the statement.
static bool moreitems()
{
  gettok();
  if (tokis(',')) return true;
  expeos(0);
  return false;
}

static bool incommon(const locsym *sym) { return (sym->flags & CP_COMBLK) != 0; }

// ======================================================================================
// DYNAMIC, INHERIT, PROCESSORS and TEMPLATE
// ======================================================================================

static void badhpf(locsym *sym, int number, int pos)
{
  markusesym(sym, QB_BADUSE, pos);
  errmsg(number, "");
}

// A name in a common block or with SAVE gets a message and is skipped, and the names after it are
// still handled.
void shdynamic()
{
  if (!hpfstmt || !stmtorderkind(curkind)) return;
  hpfspecs specs{};
  int set = attrlead(HPF_DYNAMIC, &specs);
  if (set < 0) return;
  do {
    locsym *sym = entname();
    if (!sym) return;
    // Saved now because reading on moves tokpos, while the marks and messages belong at the name.
    int pos = tokpos;
    if (incommon(sym)) badhpf(sym, 580, pos);
    else if (sym->attrs & SA_SAVE) badhpf(sym, 799, pos);
    else {
      sym->hpfbits |= HPF_DYNAMIC;
      markuse(sym, QB_DECL, pos);
      if (set > 0 && (uint32_t)set != HPF_DYNAMIC && hpfapply(sym, pos, (uint32_t)set, &specs) == -2) return;
    }
  } while (moreitems());
}

void shinherit()
{
  if (!hpfstmt || !stmtorderkind(curkind)) return;
  hpfspecs specs{};
  int set = attrlead(HPF_INHERIT, &specs);
  if (set < 0) return;
  do {
    locsym *sym = entname();
    if (!sym) return;
    int pos = tokpos;
    if (!(sym->usage & QB_DUM)) badhpf(sym, 632, pos);
    else if (sym->hpfbits & (HPF_ALIGNED | HPF_REALIGNED)) badhpf(sym, 598, pos);
    else {
      markuse(sym, QB_DECL, pos);
      sym->hpfbits |= HPF_INHERIT;
      // Marks the dimensions known at this point; a name without a shape gets the symbol bit
      // alone.
      for (dimnode *d = sym->dims; d; d = d->next) d->flags2 |= HD_INHERIT;
      if (set > 0 && (uint32_t)set != HPF_INHERIT && hpfapply(sym, pos, (uint32_t)set, &specs) == -2) return;
    }
  } while (moreitems());
}

// PROCESSORS and TEMPLATE: name [(explicit shape)], each with the listed attributes.
static void arrangement(uint32_t own, int cls)
{
  if (!hpfstmt || !stmtorderkind(curkind)) return;
  hpfspecs specs{};
  int set = attrlead(own, &specs);
  if (set < 0) return;
  do {
    locsym *sym = entname();
    if (!sym) return;
    int pos = tokpos;
    // A name with no class yet can be claimed, and one already of this class may appear again; any
    // other class ends the statement.
    if (sym->sclass != SC_UNK && sym->sclass != cls) {
      badhpf(sym, 22, pos);
      return;
    }
    sym->sclass = (uint8_t)cls;
    sym->hpfbits |= own;
    if (nextchar(stmtpos) == '(') {
      arrspec *spec = arrayspec(DECL_EXPLICIT);
      if (!spec) return;
      if (!tokis(')')) {
        errmsg(tokiseos() ? 7 : 6, "");
        return;
      }
      setdims(pos, sym, spec);
    }
    markuse(sym, QB_DECL, pos);
    if (cls == SC_TEMPLATE && incommon(sym)) {
      msgloc(pos);
      errmsg(581, "");
      // In a do-while loop, continue goes to the moreitems test, so the comma is still read and
      // the next name follows.
      continue;
    }
    if (set > 0 && (uint32_t)set != own && hpfapply(sym, pos, (uint32_t)set, &specs) == -2) return;
  } while (moreitems());
}

void shprocessors() { arrangement(HPF_PROCESSORS, SC_PROCESSORS); }
void shtemplate() { arrangement(HPF_TEMPLATE, SC_TEMPLATE); }

// ======================================================================================
// INDEPENDENT, SEQUENCE and NOSEQUENCE
// ======================================================================================

// One variable of the NEW list; false when it could not be analysed.
static bool newvariable()
{
  if (!expr(EX_SCALAR | EX_ARRAY | EX_STRUCT | EX_STRUCTARR)) return false;
  locsym *sym = expres.sym;
  // An expression that yields no symbol is accepted without a mark or message.
  if (!sym) return true;
  if (sym->attrs & (SA_POINTER | SA_TARGET | SA_SAVE)) errmsg(760, "");
  else if (sym->usage & QB_DUM) errmsg(197, "");
  else markuse(sym, QB_REF, tokpos);
  return true;
}

void shindependent()
{
  if (!hpfstmt || !stmtorderkind(curkind)) return;
  gettok();
  // INDEPENDENT alone is complete; only the NEW clause needs more work.
  if (tokiseos()) return;
  if (!tokis(',')) {
    errmsg(36, "");
    return;
  }
  gettok();
  if (!wordis("NEW")) {
    errmsg(759, "");
    return;
  }
  indepnew = 1;
  gettok();
  if (!tokis('(')) {
    errmsg(17, "");
    return;
  }
  // The token after each variable is read in the loop condition, so on exit the current token is
  // the one that has to be ")".
  do
    if (!newvariable()) return;
  while (gettok(), tokis(','));
  if (!tokis(')')) {
    errmsg(7, "");
    return;
  }
  expeos(1);
}

// A function (not intrinsic) or a function result that is an array keeps its own mapping.
static bool arrayresult(const locsym *sym)
{
  bool func = sym->sclass == SC_FUNC && sym->qual != SQ_INTRINSIC;
  bool resvar = (sym->workflags & WF_RESULTVAR) || sym->qual == SQ_FUNCVAR;
  if (!func && !resvar) return false;
  // The function symbol may have no dimensions while its separate result variable does, so both
  // are looked at.
  const locsym *res = sym->ext ? sym->ext->unit.resultvar : nullptr;
  return sym->dims || (res && res->dims);
}

// One item of a SEQUENCE or NOSEQUENCE list; false after a message that ends the statement.
static bool seqitem(uint32_t bit)
{
  gettok();
  locsym *sym;
  // Slashes mark a common block, which Fortran allows to share its name with a variable; the
  // lookup therefore asks for SC_COM.
  if (tokis('/')) {
    gettok();
    sym = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, SC_COM) : nullptr;
    if (!sym) {
      errmsg(24, "");
      return false;
    }
    gettok();
    if (!tokis('/')) {
      errmsg(5, "");
      return false;
    }
  } else {
    sym = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0) : nullptr;
    if (!sym) {
      errmsg(24, "");
      return false;
    }
  }
  int pos = tokpos;
  markuse(sym, QB_DECL, pos);
  msgloc(pos);
  if (arrayresult(sym)) errmsg(599, "");
  else if (bit == HPF_SEQUENCE && (sym->usage & QB_DUM) && cur_unit && (cur_unit->hpfbits & HPF_LOCAL)) errmsg(804, "");
  else sym->hpfbits |= bit;
  return true;
}

void shhpfsequence()
{
  if (!hpfstmt || !stmtorderkind(curkind)) return;
  uint32_t bit = curkind == SK_NOSEQUENCE ? HPF_NOSEQUENCE : HPF_SEQUENCE;
  // With nothing after the keyword the directive changes the default and no symbol.
  if (stmtpos >= stmtlen) {
    hpfseqdflt = bit;
    return;
  }
  if (dcolonnext()) {
    gettok();
    if (expdcolon(0) < 0) return;
  }
  do
    if (!seqitem(bit)) return;
  while (moreitems());
}

// ======================================================================================
// EXTRINSIC
// ======================================================================================

struct extrrow {
  const char *name;
  uint32_t bit;
};

static const extrrow extrkinds[] = {
  {"HPF",       PF_HPF},
  {"HPF_LOCAL", PF_HPFLOCAL},
};

// Reads the parenthesised kind through ")" and gives 0 after a message. A name that is not in the
// table still returns PF_EXTRINSIC, so success is never 0.
uint32_t extrkind(int report)
{
  (void)report;
  gettok();
  if (!tokis('(')) {
    errmsg(17, "");
    return 0;
  }
  gettok();
  if (tokkind != TT_NAME) {
    errmsg(595, "");
    return 0;
  }
  uint32_t bits = PF_EXTRINSIC;
  for (const extrrow &k : extrkinds)
    if ((int)strlen(k.name) == toklen && strncasecmp((const char *)stmtbuf + tokpos, k.name, (size_t)toklen) == 0)
      bits |= k.bit;
  gettok();
  if (!tokis(')')) {
    errmsg(7, "");
    return 0;
  }
  return bits;
}

// False means the parentheses could not be read. A clash with an earlier prefix gives a message,
// leaves prefixflags alone and still returns true, so the rest of the prefix is parsed.
bool extrprefix()
{
  if (!hpflevel) condmsg(9145, "");
  uint32_t bits = extrkind(1);
  if (!bits) return false;
  if (prefixflags & PF_EXTRINSIC) errmsg(748, "");
  else if ((bits & PF_HPFLOCAL) && (prefixflags & PF_RECURSIVE)) errmsg(800, "");
  else prefixflags |= bits;
  return true;
}

void shextrinsic(int code, const typedesc *type, int pos)
{
  if (extrprefix()) shprefix(curstmt, code, type, pos);
}
