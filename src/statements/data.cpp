// DATA statements: each object/value set is checked as written and, in the reporting pass, kept
// as one scratch record for the matching of element counts and value types at the unit's first
// executable statement. Components initialised by DATA are kept on a list of paths, so that a
// component given a value twice is found.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int dataok;
int dataobjcnt;
static int datavalcnt;
static bool dataptrs; // an object of the set is a pointer: a variable among its values is a target

constexpr int DATASUBS = 7;     // subscripts of a DATA object; further ones are message 23
constexpr int COMPPATHMAX = 8;  // names of a component path

struct compnode {
  char path[COMPPATHSIZE];
  uint32_t line;
  compnode *next;
};

static compnode *comphead, *comptail;


static bool nextis(uint8_t c) { return stmtpos < stmtlen && stmtbuf[stmtpos] == c; }

// ======================================================================================
// The component list
// ======================================================================================

int complisthas(const char *path)
{
  int found = 0;
  for (const compnode *n = comphead; n; n = n->next) {
    if (strcmp(n->path, path) == 0) return 1;
    if (strstr(n->path, path)) found = 2;
  }
  return found;
}

void *complistadd(const char *path, uint32_t line)
{
  if (!strchr(path, '%') || complisthas(path) == 1) return nullptr;
  compnode *n = (compnode *)malloc(sizeof(compnode));
  if (!n) return nullptr;
  snprintf(n->path, sizeof n->path, "%s", path);
  n->line = line;
  n->next = nullptr;
  if (comptail) comptail->next = n;
  else comphead = n;
  comptail = n;
  return n;
}

void complistdump()
{
  fprintf(stderr, "\n\nCOMPONENTS WE'VE SEEN\n");
  int i = 1;
  for (const compnode *n = comphead; n; n = n->next, i++)
    fprintf(stderr, "%d\t%s\t%d\t%s\n", i, n->path, (int)n->line,
            n == comphead ? "<<HEAD" : n == comptail ? "<<TAIL" : "");
}

void datareset()
{
  while (comphead) {
    compnode *next = comphead->next;
    free(comphead);
    comphead = next;
  }
  comptail = nullptr;
}

// ======================================================================================
// DATA objects
// ======================================================================================

static void baddata(locsym *sym, int number)
{
  markusesym(sym, QB_BADUSE, msgloccode);
  errmsg(number, "");
  dataok = 0;
}

// The path of the designator's component, outermost name first; false when it is too long.
static bool comppath(char *out, int size)
{
  int first = expres.npath > COMPPATHMAX ? expres.npath - COMPPATHMAX : 0;
  int len = 0;
  out[0] = 0;
  for (int k = first; k < expres.npath && k < DESIGPATH; k++) {
    const locsym *s = expres.path[k];
    int n = snprintf(out + len, (size_t)(size - len), "%s%s", k > first ? "%" : "", s ? symname(s) : "");
    if (n < 0 || len + n >= size) return false;
    len += n;
  }
  return true;
}

// The class checks of an object; false after a message.
static bool dataclass(locsym *obj, locsym *var)
{
  int cls = obj->sclass;
  if (cls != SC_VAR && cls != SC_REC90 && cls != SC_REC) baddata(obj, 13);
  else if (obj->qual == SQ_FUNCVAR) baddata(obj, 51);
  else if ((obj->attrs & SA_ALLOCATABLE) || ((obj->attrs & SA_POINTER) && langlevel == 1)) baddata(obj, 734);
  else if ((var->attrs & SA_USEASSOC) || (var->owner && var->owner != loc_current_unit())) baddata(var, 735);
  else if (cur_unit && (cur_unit->attrs & SA_PURE)) errmsg(808, ""), dataok = 0;
  else return true;
  return false;
}

// A second DATA value for the object: messages 827 to 829; var is the base of a component.
static void dupinit(locsym *obj, locsym *base, const char *path)
{
  int number = 0;
  if (!base) {
    if (obj->sclass == SC_VAR && (obj->usage & QB_INIT)) number = 827;
    else if (obj->sclass != SC_VAR && (obj->usage & QB_INIT)) number = 828;
    if (obj->sclass != SC_VAR) obj->workflags |= WF_DATAINIT;
  } else if (((obj->usage & QB_INIT) && !(obj->workflags & WF_DATAINIT)) || complisthas(path) == 1) {
    // A component is shared by every variable of its type: one that an earlier DATA statement
    // gave a value to is a second value only for the same path.
    number = 829;
  } else if (base->workflags & WF_DATAINIT) {
    number = 828;
  }
  if (!number) return;
  markusesym(obj, QB_BADUSE, msgloccode);
  errmsg(number, "");
  dataok = 0;
}

// A constant substring position of the object outside 1 to its length: 169, once a range.
static void substrpos(const locsym *obj, int pos, bool *reported)
{
  int64_t v;
  if (*reported || !expres.known || !intvalr(&expres.type, &expres.value, &v)) return;
  int32_t len = obj->type.code == DT_CHAR ? PGetQCharsize(&obj->type) : 0;
  if (v >= 1 && (len <= 0 || v <= len)) return;
  msgargs[0].setsym(obj);
  msgloc(pos);
  errmsg(169, "y");
  *reported = true;
}

// A substring range "(" first ":" last ")" with the "(" current; false after a message. Inside
// an implied DO the positions are worked out at the loops' ends.
static bool datasubstr(locsym *obj)
{
  int pos = stmtpos, lofrom = stmtpos, loto = stmtpos;
  bool reported = false;
  if (!nextis(':')) {
    if (!expr(EX_VALUE | EXO_CONSTVAL)) return false;
    loto = stmtpos;
    if (!dataimpdo) substrpos(obj, pos, &reported);
  }
  gettok();
  pos = stmtpos;
  int hifrom = stmtpos, hito = stmtpos;
  if (!nextis(')')) {
    if (!expr(EX_VALUE | EXO_CONSTVAL)) return false;
    hito = stmtpos;
    if (!dataimpdo) substrpos(obj, pos, &reported);
  }
  if (dataimpdo) datasubstrcheck(obj, lofrom, loto, hifrom, hito);
  gettok();
  if (!tokis(')')) {
    errmsg(7, "");
    return false;
  }
  return true;
}

// A subscript list with the "(" current: the subscript count, -1 after a message. Each subscript
// is checked against its dimension's bounds, inside an implied DO at the loops' ends.
static int datasubs(locsym *obj)
{
  int n = 0;
  do {
    int from = stmtpos;
    if (!expr(EX_VALUE)) return -1;
    datasubcheck(obj, n, from, stmtpos);
    if (++n > DATASUBS) errmsg(23, "");
    gettok();
  } while (tokis(','));
  if (!tokis(')')) {
    errmsg(7, "");
    return -1;
  }
  return n > DATASUBS ? DATASUBS : n;
}

// A section of the object from Fortran 90 on, outside an implied DO, whose objects are elements:
// a subscript list with "(" next, held as a full one;
// *selected the elements it selects, -1 when not known. False after a message.
static bool datasection(locsym *obj, int pos, int *nsubs, int *selected)
{
  int nsect, secflag;
  int64_t count;
  if (sublist(obj, &nsect, &secflag, &count, pos) != 0) return false;
  *nsubs = symrank(obj);
  *selected = count > 0 && count <= INT32_MAX ? (int)count : -1;
  return true;
}

// The subscripts and substring range after the object's name: the subscript count, negated for
// a substring, and the elements of a section; false after a message.
static bool datasuffix(locsym *obj, int pos, int *count, int *selected)
{
  int nsubs = 0;
  bool substr = false, subsdone = false;
  *selected = 0;
  while (nextis('(')) {
    if (langlevel >= 2 && !dataimpdo && obj->dims && !subsdone && !substr && hascolon()) {
      if (!datasection(obj, pos, &nsubs, selected)) return false;
      subsdone = true;
    } else if (hascolon()) {
      gettok();
      if (!datasubstr(obj)) return false;
      substr = true;
    } else if (subsdone || substr) {
      gettok();
      errmsg(87, "");
      return false;
    } else {
      gettok();
      nsubs = datasubs(obj);
      if (nsubs < 0) return false;
      subsdone = true;
    }
  }
  *count = substr ? -nsubs : nsubs;
  return true;
}

static void datastore(locsym *obj, int nsubs, int selected)
{
  if (!dataok) return;
  if (dataobjcnt >= NDATAOBJS - 1 || !dataobjs) {
    dataok = 0;
    return;
  }
  dataobjent *e = (dataobjent *)dataobjs + dataobjcnt++;
  e->nsubs = nsubs;
  e->selected = selected;
  e->sym = obj;
}

int dataobj()
{
  gettok();
  int pos = tokpos;
  if (tokkind != TT_NAME) {
    errmsg(3, "");
    return 0;
  }
  locsym *obj = loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0);
  if (!obj) {
    errmsg(24, "");
    return 0;
  }
  if (obj->sclass == SC_UNK)
    obj->sclass = obj->type.code == DT_REC90 ? SC_REC90 : obj->type.code == DT_REC ? SC_REC : SC_VAR;
  bool armed = passno == PASS_COLLECT;
  locsym *base = nullptr;
  char path[COMPPATHSIZE] = "";
  bool recobj = obj->sclass == SC_REC90 || obj->sclass == SC_REC;
  if (recobj && (nextis('(') || nextis('%') || nextis('.'))) {
    locsym *sym = nullptr;
    int32_t rank = 0;
    uint32_t isconst = 0, known = 0;
    cvalue value;
    int64_t count = 0;
    uint32_t cls = expdesig(EX_SCALAR | EX_ARRAY | EX_STRUCT | EX_STRUCTARR | EX_SECTION | EX_STRUCTSECT | EX_STRUCTCONS,
                            &sym, &rank, &isconst, &known, &value, &count);
    if (!cls || expres.npath < 2 || !sym) return 0;
    bool subscripted = false;
    for (uint32_t p = (uint32_t)pos; p < expres.pathend && p < (uint32_t)stmtlen; p++)
      if (stmtbuf[p] == '(') subscripted = true;
    if (!comppath(path, (int)sizeof path)) armed = false;
    base = expres.base ? expres.base : obj;
    obj = sym;
    if (obj->attrs & SA_POINTER) dataptrs = true;
    int listed = complisthas(path);
    armed = armed && listed != 2 && !subscripted && (cls == EX_SCALAR || cls == EX_STRUCT) && rank == 0;
    if (!listed && (base->dims || (base->flags & CP_PTRBASED) || expres.npath > 2)) armed = false;
    dataok = 0;
    msgloc(pos);
    if (armed) dupinit(obj, base, path);
    if (passno == PASS_COLLECT) complistadd(path, (uint32_t)msgline);
    dataclass(obj, base);
    markuse(obj, QB_INIT, pos);
    markuse(base, QB_INIT, pos);
    obj->workflags |= WF_DATAINIT;
    gettok();
    return 1;
  }
  msgloc(pos);
  // An object has its type from the statements before, or else from the implicit rules.
  if (obj->sclass == SC_VAR && obj->type.code == DT_UNK) implicittype(obj, pos);
  if (nextis('(') || obj->dims || (obj->flags & CP_PTRBASED)) armed = false;
  if (obj->attrs & SA_POINTER) dataptrs = true;
  dataclass(obj, obj);
  if (armed) dupinit(obj, nullptr, path);
  markuse(obj, QB_INIT, pos);
  int nsubs = 0, selected = 0;
  if (!datasuffix(obj, pos, &nsubs, &selected)) return 0;
  gettok();
  if (obj->usage & QB_DUM) {
    msgloc(pos);
    errmsg(197, "");
    dataok = 0;
  }
  datastore(obj, nsubs, selected);
  return 1;
}

// ======================================================================================
// The object list: objects and implied-DO groups up to the "/" before the values
// ======================================================================================

// The objects up to the "/" before the values; false after a message.
static bool datalist()
{
  if (!iolist(IOL_DATA, 0)) return false;
  gettok();
  if (tokis('/')) return true;
  errmsg(99, "");
  return false;
}

// ======================================================================================
// DATA values
// ======================================================================================

// A character constant with a kind prefix: a name ending in "_" directly before the constant.
static bool kindprefixed()
{
  if (langlevel < 2 || tokkind != TT_NAME || toklen < 2 || stmtbuf[tokpos + toklen - 1] != '_') return false;
  int p = stmtpos, start, len, type;
  peektok(&p, &start, &len, &type);
  return type == TT_CHAR && start == tokpos + toklen;
}

static bool repeatcount(const typedesc *t, const cvalue *v, uint32_t known)
{
  if (valclass(t->code) != 1 || !(dtinfo[t->code].mask & 2)) return false;
  cvalue c = *v;
  typedesc i4;
  i4.code = DT_I4;
  if (!known || !cvtconst(&c, t, &i4)) return false;
  return (int32_t)c.i >= 1;
}

static void valstore(int32_t repeat, int code)
{
  if (!dataok) return;
  if (datavalcnt >= NDATAVALS - 1 || !datavals) {
    dataok = 0;
    return;
  }
  datavalent *e = (datavalent *)datavals + datavalcnt++;
  e->repeat = repeat;
  e->code = code;
}

// The current token names an array or structure named constant of which "(" or "%" selects a part.
static bool constparent()
{
  if (langlevel < 2 || tokkind != TT_NAME || !(nextis('(') || nextis('%'))) return false;
  const locsym *s = loc_lookup((const char *)stmtbuf + tokpos, toklen, 0, 0);
  // A scalar one of an intrinsic type has parts too: %RE, %IM, %LEN, %KIND.
  return s && (s->sclass == SC_PARARR || s->sclass == SC_PAR90REC || (s->sclass == SC_PAR && nextis('%')));
}

// A scalar part of a named constant (an element, a component, a substring of one) as a value:
// its type; its value is not followed. False after a message.
static bool constsubobject(typedesc *t)
{
  locsym *sym;
  int32_t rank;
  uint32_t isconst, known;
  cvalue v;
  int64_t count;
  int at = tokpos;
  uint32_t cls = expdesig(EX_VALUE | EXO_CONSTVAL, &sym, &rank, &isconst, &known, &v, &count);
  if (!cls) return false;
  markuse_path(sym, expres.path, expres.npath, (int)expres.pathstart, (int)expres.pathend, QB_REF, at);
  *t = partkind != DP_NONE ? parttype : sym->type;
  if (substrflag && t->code == DT_CHAR) PSetQCharsize(t, substrlen);
  return true;
}

enum dataconstkind { DC_FAILED = 0, DC_CONSTANT = 1, DC_PART = 2, DC_NULL = 3, DC_TARGET = 4 };

// A set with a pointer object names the pointer's target as a value: a name at the current token
// that stands for a variable, not for a constant.
static bool targetvalue()
{
  if (!dataptrs || langlevel < 2 || tokkind != TT_NAME || kindprefixed()) return false;
  const locsym *s = loc_lookup((const char *)stmtbuf + tokpos, toklen, 0, 0);
  return s && (s->sclass == SC_VAR || s->sclass == SC_REC90 || s->sclass == SC_REC);
}

// NULL() at the current token: the value of a pointer object from Fortran 95 on, read here.
static bool nullvalue()
{
  if (langlevel == 1 || tokkind != TT_NAME || toklen != 4 || memcmp(stmtbuf + tokpos, "NULL", 4) != 0) return false;
  if (stmtpos + 1 >= stmtlen || stmtbuf[stmtpos] != '(' || stmtbuf[stmtpos + 1] != ')') return false;
  gettok();
  gettok();
  return true;
}

// One constant at the current token: a literal or a named constant (DC_CONSTANT), a part of a
// named constant (DC_PART, value not known), NULL() (DC_NULL), a pointer's target (DC_TARGET),
// DC_FAILED after a message.
static int dataconst(typedesc *t, cvalue *v, uint32_t *known)
{
  int at = tokpos;
  bool null = nullvalue();
  if (null || targetvalue()) {
    *t = typedesc{};
    *v = cvalue{};
    *known = 0;
    if (null) return DC_NULL;
    return datatarget() ? DC_TARGET : DC_FAILED;
  }
  if (constparent()) {
    *known = 0;
    *v = cvalue{};
    return constsubobject(t) ? DC_PART : DC_FAILED;
  }
  if (getmeta(kindprefixed() ? 0x3F : 0x2F, t, v, known)) return DC_CONSTANT;
  msgloc(at);
  errmsg(69, "");
  return DC_FAILED;
}

// The values up to the closing "/"; false after a message.
static bool datavalues()
{
  do {
    gettok();
    int at = tokpos;
    typedesc t;
    cvalue v;
    uint32_t known;
    int kind = dataconst(&t, &v, &known);
    if (kind == DC_FAILED) return false;
    int32_t repeat = 1;
    if (nextis('*')) {
      bool integer = valclass(t.code) == 1 && (dtinfo[t.code].mask & 2);
      if (kind == DC_CONSTANT || !integer) {
        if (!repeatcount(&t, &v, known)) {
          msgloc(at);
          errmsg(77, "");
          return false;
        }
        cvalue c = v;
        typedesc i4;
        i4.code = DT_I4;
        cvtconst(&c, &t, &i4);
        repeat = (int32_t)c.i;
      } else {
        dataok = 0; // a count whose value is not known: the set cannot be matched later
      }
      gettok();
      gettok();
      kind = dataconst(&t, &v, &known);
      if (kind == DC_FAILED) return false;
    }
    valstore(repeat, kind == DC_NULL ? DATANULL : kind == DC_TARGET ? DATATARGET : t.code);
    gettok();
  } while (tokis(','));
  if (!tokis('/')) {
    errmsg(5, "");
    return false;
  }
  return true;
}

static void datawrite()
{
  if (!reportpass || !dataok || (dataobjcnt == 0 && datavalcnt == 0)) return;
  if (ndatarecs == 0) {
    if (!datafpno) datafpno = iopen(nullptr, 35, nullptr, 0);
    else iseek(datafpno, 0);
  }
  if (!datafpno) return;
  uint32_t head[2] = {(uint32_t)dataobjcnt, (uint32_t)datavalcnt};
  uint32_t line = (uint32_t)stmtline;
  iwrite(datafpno, head, (int)sizeof head);
  iwrite(datafpno, dataobjs, dataobjcnt * DATAOBJSIZE);
  iwrite(datafpno, datavals, datavalcnt * DATAVALSIZE);
  iwrite(datafpno, &line, (int)sizeof line);
  ndatarecs++;
}

void shdata()
{
  if (intf_state != INTF_NONE) {
    errmsg(692, "");
    return;
  }
  if (!stmtorder(8, 6)) return;
  for (;;) {
    dataok = 1;
    dataptrs = false;
    dataobjcnt = datavalcnt = 0;
    dataloopreset();
    if (!datalist()) return;
    if (!datavalues()) return;
    datawrite();
    gettok();
    if (tokis(',')) gettok();
    if (tokiseos()) return;
    stmtpos = tokpos;
  }
}
