// Attribute statements that give one attribute to a list of names: PRIVATE and PUBLIC (also
// inside a derived-type definition), ALLOCATABLE, VALUE, BIND, AUTOMATIC and STATIC; the IMPORT
// statement of interface bodies with the run-long list of the procedures that use it; and the
// INTENT specification shared with the attribute lists.
#include "statements.h"

#include "../driver/driver.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// The list statements here share one loop: step past an optional "::", read a token, declare or
// look up the name, set the attribute, and let nextitem decide whether another item follows.
// Results are kept in the symbol's attrs, flags or workflags, except that a PRIVATE or PUBLIC
// without names goes into dfltaccess. IMPORT also records the current unit's name in a separate
// linked list, which text lines can later be searched against.
uint32_t dfltaccess;
uint32_t modaccess; // taken at the module's CONTAINS: each contained unit resets dfltaccess
uint8_t importbody;

constexpr int IMPNAMESIZE = 64; // a procedure name of the IMPORT list: 63 characters and the NUL

struct impnode {
  char name[IMPNAMESIZE];
  impnode *next;
};

// Both are null while the list is empty; the tail lets implistadd append without a walk. attrreset
// leaves the list alone.
static impnode *importhead, *importtail; // lives for the run

void attrreset()
{
  dfltaccess = 0;
  importbody = 0;
  laterdummyreset();
}


static bool dcolonnext() { return stmtpos + 1 < stmtlen && stmtbuf[stmtpos] == ':' && stmtbuf[stmtpos + 1] == ':'; }

// One ":" is enough to call expdcolon, so a lone colon is judged there and not taken for the start
// of the list.
bool optcolons()
{
  if (!(stmtpos < stmtlen && stmtbuf[stmtpos] == ':')) return true;
  return expdcolon(1) == 0;
}

// The token after an item is either a comma, which continues the caller's loop, or is left to
// expeos to judge; both a proper end and a stray token stop the loop.
bool nextitem()
{
  gettok();
  if (tokis(',')) return true;
  expeos(0);
  return false;
}

// Returns the intent bits, or 0 after a message; oneattr abandons the whole attribute list on 0.
uint32_t intentspec()
{
  gettok();
  if (!tokis('(')) {
    errmsg(17, "");
    return 0;
  }
  // INOUT must come before IN because the match is by prefix: with IN first, "INOUT)" would stop
  // after two characters and the ")" test would meet "OUT".
  static const struct { const char *word; uint32_t bits; } intents[] = {
    {"INOUT", SA_INTENT_IN | SA_INTENT_OUT},
    {"IN",    SA_INTENT_IN},
    {"OUT",   SA_INTENT_OUT},
  };
  uint32_t bits = 0;
  for (const auto &i : intents) {
    int n = (int)strlen(i.word);
    if (stmtpos + n <= stmtlen && memcmp(stmtbuf + stmtpos, i.word, (size_t)n) == 0) {
      stmtpos += n;
      bits = i.bits;
      break;
    }
  }
  if (!bits) {
    msgloc(stmtpos);
    errmsg(630, "");
    return 0;
  }
  gettok();
  if (!tokis(')')) {
    errmsg(7, "");
    return 0;
  }
  return bits;
}

// ------------------------------------------------------------------ PRIVATE and PUBLIC

int pubok(const locsym *proc)
{
  // A procedure may be made PUBLIC only if neither it nor the symbol of any of its arguments is
  // PRIVATE. Arguments without a symbol are passed over.
  if (proc->attrs & SA_PRIVATE) return 0;
  for (const argnode *a = proc->members.args; a; a = a->next)
    if (a->sym && (a->sym->attrs & SA_PRIVATE)) return 0;
  return 1;
}

static void accessindef(uint32_t bit)
{
  if (bit == SA_PUBLIC) {
    errmsg(619, "");
    return;
  }
  typedefent *def = typedeftop();
  // PRIVATE right after the CONTAINS of a type is the binding part's own.
  if (prevstmt.curkind == SK_CONTAINS) {
    // compprivate stays untouched here, so a PRIVATE among the components and another after
    // CONTAINS do not count as a repetition.
    expeos(1);
    return;
  }
  if (def && def->compprivate) {
    errmsg(729, "");
    return;
  }
  if (def) def->compprivate = 1;
  expeos(1);
}

// One item of an access list; false when the statement ends here.
static bool accessitem(uint32_t bit)
{
  locsym *sym = nullptr;
  if (genspecahead()) {
    int op = 0;
    sym = genspec(&op, nullptr);
    if (!sym) return false;
  } else {
    sym = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0) : nullptr;
    if (!sym) {
      errmsg(24, "");
      return false;
    }
  }
  markuse(sym, QB_DECL, tokpos);
  // A COMMON block name ends the statement, while the access conflict below returns true so that
  // the remaining names are still handled.
  if (sym->sclass == SC_COM) {
    errmsg(24, "");
    return false;
  }
  // The access of a name its module takes from another module is this module's own to give.
  uint32_t other = bit == SA_PUBLIC ? SA_PRIVATE : SA_PUBLIC;
  if ((sym->attrs & other) && !(sym->attrs & SA_USEASSOC)) {
    errmsg(631, "");
    return true;
  }
  bool modproc = sym->sclass == SC_MODULEPROC || (sym->attrs & SA_SCOPE3);
  // PUBLIC is withheld without a message from a module procedure that pubok rejects; PRIVATE is
  // set without asking pubok.
  if (!(bit == SA_PUBLIC && modproc && !pubok(sym))) setsymattr(sym, bit);
  return true;
}

void shaccess(int kind)
{
  if (!stmtorderkind(curkind)) return;
  if (cur_unit_kind != SC_MODULE) {
    errmsg(617, "");
    return;
  }
  uint32_t bit = kind == SK_PRIVATE ? SA_PRIVATE : SA_PUBLIC;
  // This comes before the test for an empty list, so that a bare PRIVATE inside a type definition
  // does not become the module's default.
  if (typedefdepth > 0) {
    accessindef(bit);
    return;
  }
  if (stmtpos >= stmtlen) {
    // The first bare statement wins: a second one is reported even when it names the same access.
    if (dfltaccess) errmsg(618, "");
    else dfltaccess = bit;
    return;
  }
  if (!optcolons()) return;
  do {
    gettok();
    if (!accessitem(bit)) return;
  } while (nextitem());
}

// ------------------------------------------------------------------ ALLOCATABLE, VALUE, BIND

void shallocatable()
{
  if (!stmtorderkind(curkind)) return;
  if (!optcolons()) return;
  do {
    gettok();
    locsym *sym;
    if (entdecl(&sym, DECL_DEFERRED | DECL_FUNCRES) == -2) return;
    // attragain comes first so that a repeated attribute gets one message and no further check. A
    // refusal skips only this name, and the list goes on.
    if (!attragain(sym, sym->attrs & SA_ALLOCATABLE) && !chkallocatable(sym->attrs, sym)) sym->attrs |= SA_ALLOCATABLE;
  } while (nextitem());
}

// PROTECTED and CONTIGUOUS: a list of names, each declared with the attribute (CONTIGUOUS
// changes nothing the analysis follows).
static void attrnames(uint8_t bit)
{
  if (!stmtorderkind(curkind)) return;
  if (!optcolons()) return;
  do {
    gettok();
    locsym *sym;
    if (entdecl(&sym, DECL_DEFERRED) == -2) return;
    sym->flags |= bit;
  } while (nextitem());
}

void shprotected() { attrnames(CP_PROTECTED); }

void shcontiguous() { attrnames(0); }

void shvalue()
{
  if (!optcolons()) return;
  do {
    gettok();
    locsym *sym = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0) : nullptr;
    if (!sym) {
      errmsg(24, "");
      return;
    }
    // In a do-while, continue jumps to the nextitem() condition, so the comma after the repeated
    // name is still consumed.
    if (attragain(sym, sym->workflags & WF_VALUE)) continue;
    if (chkvalue(sym)) return;
    sym->workflags |= WF_VALUE;
  } while (nextitem());
}

// The names of a BIND statement: names, "/name/" COMMON blocks and commas.
static void bindnames()
{
  for (;;) {
    gettok();
    if (tokiseos()) return;
    if (tokkind == TT_NAME || tokis(',')) continue;
    if (tokis('/')) {
      gettok();
      if (tokkind == TT_NAME) gettok();
      if (tokis('/')) continue;
    }
    errmsg(855, "");
    return;
  }
}

void shbind()
{
  if (!stmtorderkind(curkind)) return;
  uint64_t label;
  int r = bindspec(&label);
  if (r < 0) return;
  // One NAME= label cannot serve several entities, so with a label (r is 1) a top-level comma in
  // the rest of the statement is refused. Without NAME=, r is 0 and a list is allowed.
  int comma = r == 1 ? commafrom(stmtpos, false) : 0;
  if (comma) {
    msgloc(comma);
    errmsg(857, "");
    return;
  }
  if (dcolonnext()) {
    gettok();
    gettok();
  }
  bindnames();
}

// ------------------------------------------------------------------ AUTOMATIC and STATIC

bool skipvalues()
{
  // The inner loop runs to the next one-character token of kind TT_OTHER or the end. For "/1,2/"
  // it passes 1, stops at the comma, passes 2 and stops at the closing slash, which stays current
  // for the caller.
  do {
    do gettok();
    while (!tokiseos() && !(tokkind == TT_OTHER && toklen == 1));
  } while (tokis(','));
  if (tokis('/')) return true;
  errmsg(5, "");
  return false;
}

void shautomatic(int kind)
{
  if (!stmtorderkind(curkind)) return;
  bool automatic = kind == SK_AUTOMATIC;
  if (automatic && cur_unit_kind == SC_MODULE) {
    errmsg(780, "");
    return;
  }
  uint32_t bit = automatic ? SA_AUTOMATIC : SA_STATIC, other = automatic ? SA_STATIC : SA_AUTOMATIC;
  for (;;) {
    gettok();
    locsym *sym;
    if (entdecl(&sym, 0) == -2) return;
    if (sym->attrs & other) errmsg(788, "");
    else sym->attrs |= bit;
    gettok();
    if (tokis('/') && !skipvalues()) return;
    // After skipvalues the current token is the closing slash, so one more token brings up the
    // comma or the end.
    if (tokis('/')) gettok();
    if (tokis(',')) continue;
    if (!tokiseos()) errmsg(6, "");
    return;
  }
}

// ------------------------------------------------------------------ IMPORT

int implisthas(const char *name)
{
  for (const impnode *n = importhead; n; n = n->next)
    if (strcmp(n->name, name) == 0) return 1;
  return 0;
}

int implistany() { return importhead != nullptr; }

int implistinline(const char *line)
{
  for (const impnode *n = importhead; n; n = n->next)
    if (linetokpos(line, n->name)) return 1;
  return 0;
}

// A null name, a name already listed and a failed allocation all leave the list as it was.
void implistadd(const char *name)
{
  if (!name || implisthas(name)) return;
  impnode *n = (impnode *)malloc(sizeof(impnode));
  if (!n) return;
  snprintf(n->name, IMPNAMESIZE, "%s", name);
  n->next = nullptr;
  if (importtail) importtail->next = n;
  else importhead = n;
  importtail = n;
}

void implistdump()
{
  fprintf(stderr, "\n\nPROCEDURES USING IMPORT\n");
  int i = 1;
  for (const impnode *n = importhead; n; n = n->next, i++)
    fprintf(stderr, "%d\t%s\t%s\n", i, n->name, n == importhead ? "<<HEAD" : n == importtail ? "<<TAIL" : "");
}

void shimport()
{
  if (!stmtorderkind(curkind)) return;
  if (intf_state == INTF_NONE) {
    errmsg(680, "");
    return;
  }
  const locsym *unit = loc_current_unit();
  if (unit) implistadd(unit->name);
  // Set before the names are read, so it holds even when the list turns out to be malformed.
  importbody = 1;
  if (!optcolons()) return;
  if (stmtpos >= stmtlen) {
    loc_import(nullptr, 0);
    return;
  }
  do {
    gettok();
    if (tokkind != TT_NAME) {
      errmsg(24, "");
      return;
    }
    loc_import((const char *)stmtbuf + tokpos, toklen);
  } while (nextitem());
}

// Returns the 1-based column of the first word equal to the name, ignoring case, or 0 when there
// is none. Words are split at blanks, tabs and "(": in "CALL FOO(X)" the name foo starts at offset
// 5, giving 6.
int linetokpos(const char *line, const char *name)
{
  if (!importhead || !line || !name) return 0;
  // Trailing blanks and control characters are cut first; otherwise a last word such as "FOO"
  // followed by a newline would have length 4 and not match.
  size_t end = strlen(line);
  while (end > 0 && ((unsigned char)line[end - 1] <= ' ' || line[end - 1] == 0x7F)) end--;
  size_t n = strlen(name);
  for (size_t i = 0; i < end;) {
    while (i < end && (line[i] == ' ' || line[i] == '\t' || line[i] == '(')) i++;
    size_t start = i;
    while (i < end && line[i] != ' ' && line[i] != '\t' && line[i] != '(') i++;
    // A line ending in "(" yields a final word of length 0, which n > 0 keeps from matching an
    // empty name.
    if (i - start == n && n > 0 && strncasecmp(line + start, name, n) == 0) return (int)start + 1;
  }
  return 0;
}
