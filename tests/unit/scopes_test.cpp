// The local symbol table: name spaces, the structure-constructor rule, interface bodies, host
// association by statement section, sorted chains and the equal-name limit, the scoping levels
// with their implicit rules, extension records and attribute groups.
#include "msgtrace.h"
#include "unitdrive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Scopes : ::testing::Test {
  void SetUp() override
  {
    stmtdefaults();
    unitreset();
    clearlevels();
    scopelevel = 0;
    unit_depth = 0;
    intf_state = INTF_NONE;
    stmt_section = SECT_SPEC;
    inselector = false;
    lookupoverflow = false;
    fillstmt("", "X=1");
    clrstmt();
    clearmsgs();
  }
  void TearDown() override
  {
    clearlevels();
    scopelevel = 0;
    intf_state = INTF_NONE;
  }

  // Opens a level with a unit of that class and name.
  locsym *openunit(const char *name, int cls)
  {
    increase_scoping_level();
    locsym *u = loc_lookup(name, (int)strlen(name), LK_INSERT | LK_NOLENCHK, 0);
    u->sclass = (uint8_t)cls;
    setlevelunit(u);
    return u;
  }

  static locsym *make(const char *name, int space, int cls)
  {
    locsym *s = loc_lookup(name, (int)strlen(name), LK_INSERT | LK_NOLENCHK, space);
    if (s) s->sclass = (uint8_t)cls;
    return s;
  }

  static locsym *find(const char *name, int space, int flags = 0)
  {
    return loc_find(name, (int)strlen(name), flags | LK_NOLENCHK, space);
  }

  // The statement being handled, with the scan position after its first name.
  static void statement(const char *text, int scanpos)
  {
    fillstmt("", text);
    clrstmt();
    setstmt(findkey());
    stmtpos = stmtbody + scanpos;
  }
};

TEST_F(Scopes, OneNameInFourNameSpaces)
{
  openunit("U", SC_SUB);
  struct { int space, cls; } kinds[] = {{SC_COM, SC_COM}, {SC_NML, SC_NML}, {SC_STRUCT, SC_STRUCT}, {0, SC_VAR}};
  locsym *made[4];
  for (int i = 0; i < 4; i++) made[i] = make("X", kinds[i].space, kinds[i].cls);
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < i; j++) EXPECT_NE(made[i], made[j]);
    EXPECT_EQ(find("X", kinds[i].space), made[i]) << "space " << kinds[i].space;
  }
  // The chain keeps equal names in ascending name-space order.
  int last = -1, count = 0;
  for (locsym *s = scopes[1].buckets[loc_levelhash("X", 1)]; s; s = s->chainnext)
    if (strcmp(s->name, "X") == 0) {
      EXPECT_GT(namespaceof(s->sclass), last);
      last = namespaceof(s->sclass);
      count++;
    }
  EXPECT_EQ(count, 4);
}

TEST_F(Scopes, DerivedTypeAnswersANameOnlyBeforeAParenthesis)
{
  openunit("U", SC_SUB);
  stmt_section = SECT_EXEC;
  locsym *t = make("T", SC_STRUCT90, SC_STRUCT90);
  statement("X=T(1,2)", 3);
  EXPECT_EQ(find("T", 0), t);
  statement("X=T+1", 3);
  EXPECT_EQ(find("T", 0), nullptr);
  // PUBLIC and PRIVATE name an entity of any name space.
  stmt_section = SECT_SPEC;
  statement("PUBLIC T", 6);
  EXPECT_EQ(find("T", 0), t);
  statement("PRIVATE::T", 9);
  EXPECT_EQ(find("T", 0), t);
  statement("DIMENSION T(2)", 10);
  EXPECT_EQ(find("T", 0), t); // the constructor rule looks at the next character only
  statement("DIMENSION T", 10);
  EXPECT_EQ(find("T", 0), nullptr);
  // A TYPE statement sees the variable space of a type's name (TYPE T after a variable T).
  statement("TYPE T", 5);
  locsym *v = make("V", 0, SC_VAR);
  EXPECT_EQ(find("V", SC_STRUCT90), v);
}

TEST_F(Scopes, InterfaceBodyMakesItsOwnSymbols)
{
  openunit("HOST", SC_SUB);
  locsym *hostx = make("X", 0, SC_VAR);
  intf_state = INTF_BLOCK;
  openunit("BODY", SC_SUB);
  intf_state = INTF_BODY;
  EXPECT_EQ(find("X", 0), nullptr);
  locsym *bodyx = make("X", 0, SC_VAR);
  ASSERT_NE(bodyx, nullptr);
  EXPECT_NE(bodyx, hostx);
  EXPECT_TRUE(bodyx->attrs & SA_INTFBODY);
  EXPECT_EQ(bodyx->owner, scopes[2].unit);
}

TEST_F(Scopes, HostVariableBySection)
{
  openunit("HOST", SC_SUB);
  locsym *v = make("V", 0, SC_VAR);
  unit_depth = 2;
  openunit("INNER", SC_SUB);
  struct Case { int section; const char *stmt; int flags; bool found; } cases[] = {
    {SECT_EXEC, "CALLS(V)", 0, true},           {SECT_EXEC, "CALLS(V)", LK_NOOUTER, true},
    {SECT_SPEC, "DIMENSIONW(V)", 0, true},      {SECT_SPEC, "DIMENSIONW(V)", LK_NOOUTER, false},
    {SECT_SPEC, "W=V", LK_NOOUTER, true},       {SECT_HEAD, "SUBROUTINEINNER", 0, false},
  };
  for (const Case &c : cases) {
    stmt_section = c.section;
    statement(c.stmt, 0);
    EXPECT_EQ(find("V", 0, c.flags) == v, c.found) << c.stmt << " flags " << c.flags;
  }
  // A selector in the heading sees the host; host association makes every level visible.
  stmt_section = SECT_HEAD;
  statement("SUBROUTINEINNER", 0);
  inselector = true;
  EXPECT_EQ(find("V", 0), v);
  inselector = false;
  EXPECT_EQ(find("V", 0, LK_HOST), v);
}

TEST_F(Scopes, OutsideAnyUnit)
{
  increase_scoping_level();
  stmt_section = SECT_HEAD;
  locsym *s = make("S", 0, SC_VAR);
  EXPECT_EQ(s->owner, s);
  increase_scoping_level();
  EXPECT_EQ(loc_visible(s, 1, 0), 0);
  EXPECT_EQ(loc_visible(s, 1, LK_NOUNIT), 2);
  EXPECT_EQ(loc_visible(s, 2, 0), 1);
}

TEST_F(Scopes, ChainsSortedAndNamesCut)
{
  openunit("U", SC_SUB);
  // Names of one length alike in their first and last four characters share a bucket.
  const char *names[] = {"ABCDZEFGH", "ABCDAEFGH", "ABCDMEFGH", "ABCDBEFGH"};
  for (const char *n : names) make(n, 0, SC_VAR);
  std::string order;
  for (locsym *s = scopes[1].buckets[loc_levelhash("ABCDAEFGH", 9)]; s; s = s->chainnext) order += std::string(s->name) + " ";
  EXPECT_EQ(order, "ABCDAEFGH ABCDBEFGH ABCDMEFGH ABCDZEFGH ");
  for (const char *n : names) EXPECT_STREQ(find(n, 0)->name, n);
  std::string longname(80, 'L');
  locsym *l = make(longname.c_str(), 0, SC_VAR);
  EXPECT_EQ(strlen(l->name), (size_t)MAXNAME);
  EXPECT_EQ(find(longname.substr(0, 70).c_str(), 0), l);
}

// A lookup answers with the symbol of exactly its name, whatever the length: a name one character
// off at its start, middle or end, or one character shorter or longer, is another name.
TEST_F(Scopes, LookupMatchesTheWholeName)
{
  openunit("U", SC_SUB);
  std::vector<std::string> names;
  for (int n = 1; n <= 20; n++) {
    std::string name;
    for (int i = 0; i < n; i++) name += (char)('A' + (i * 7 + n) % 26);
    names.push_back(name);
  }
  for (const std::string &n : names) make(n.c_str(), 0, SC_VAR);
  auto lookup = [](const std::string &n) { return loc_lookup(n.c_str(), (int)n.size(), LK_NOLENCHK, 0); };
  auto known = [&](const std::string &n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  for (const std::string &n : names) {
    locsym *s = lookup(n);
    ASSERT_NE(s, nullptr) << n;
    EXPECT_EQ(s->name, n);
    std::vector<std::string> others = {n + "Q", n.substr(0, n.size() - 1)};
    for (size_t at : {size_t(0), n.size() / 2, n.size() - 1}) {
      std::string o = n;
      o[at] = o[at] == '9' ? '8' : '9';
      others.push_back(o);
    }
    for (const std::string &o : others) {
      if (o.empty() || known(o)) continue;
      EXPECT_EQ(lookup(o), nullptr) << n << " / " << o;
    }
  }
}

TEST_F(Scopes, LongNamesGoToTheLengthCheck)
{
  openunit("U", SC_SUB);
  langlevel = 1;
  toklen = 8;
  loc_lookup("LONGNAME", 8, LK_INSERT, 0);
  EXPECT_EQ(countmsg(9000), 1);
  loc_lookup("LONGNAME", 8, LK_NOLENCHK, 0);
  loc_lookup("SHORT", 5, LK_INSERT, 0);
  EXPECT_EQ(countmsg(9000), 1);
  langlevel = 2;
}

// A lookup answers as the full search does when the name heads its chain but is not the answer:
// another name space, a derived type before a parenthesis, an interface-body record of another unit,
// a host level seen from an interface body.
TEST_F(Scopes, LookupAnswersAsTheSearch)
{
  openunit("HOST", SC_SUB);
  locsym *v = make("V", 0, SC_VAR), *blk = make("V", SC_COM, SC_COM), *t = make("T", SC_STRUCT90, SC_STRUCT90);
  locsym *w = make("W", 0, SC_VAR);
  w->attrs |= SA_INTFBODY;
  w->owner = blk;
  stmt_section = SECT_EXEC;
  statement("X=T(1)", 3);
  struct Case { const char *name; int space; locsym *expect; } cases[] = {
    {"V", 0, v},       {"V", SC_COM, blk}, {"V", SC_NML, nullptr}, {"T", 0, t},
    {"T", SC_STRUCT90, t}, {"W", 0, nullptr},  {"U", 0, nullptr},
  };
  auto both = [&](const Case &c) {
    EXPECT_EQ(loc_lookup(c.name, 1, LK_NOLENCHK, c.space), c.expect) << c.name << " space " << c.space;
    EXPECT_EQ(find(c.name, c.space), c.expect) << c.name << " space " << c.space;
  };
  for (const Case &c : cases) both(c);
  intf_state = INTF_BLOCK;
  openunit("BODY", SC_SUB);
  intf_state = INTF_BODY;
  both({"V", 0, nullptr});
  intf_state = INTF_NONE;
  decrease_scoping_level();
  // A name found again goes to the length check as a new one does, and only past six characters.
  langlevel = 1;
  toklen = 8;
  locsym *l = loc_lookup("LONGNAME", 8, LK_INSERT, 0);
  EXPECT_EQ(loc_lookup("LONGNAME", 8, 0, 0), l);
  EXPECT_EQ(countmsg(9000), 2);
  toklen = 6;
  loc_lookup("SIXCHR", 6, LK_INSERT, 0);
  EXPECT_NE(loc_lookup("SIXCHR", 6, 0, 0), nullptr);
  EXPECT_EQ(countmsg(9000), 2);
  langlevel = 2;
}

TEST_F(Scopes, EqualNameLimit)
{
  openunit("U", SC_SUB);
  intf_state = INTF_BODY;
  // Inside an interface body the records of other units are hidden, so each unit adds one more.
  for (int i = 0; i <= MAXEQUALNAMES; i++) {
    locsym *u = loc_new_symbol("UNIT", 4, LK_NOLENCHK, NS_PRIVATE, 0, nullptr, nullptr);
    setlevelunit(u);
    make("Q", 0, SC_VAR);
  }
  EXPECT_FALSE(lookupoverflow);
  locsym *u = loc_new_symbol("UNIT", 4, LK_NOLENCHK, NS_PRIVATE, 0, nullptr, nullptr);
  setlevelunit(u);
  EXPECT_EQ(find("Q", 0), nullptr);
  EXPECT_TRUE(lookupoverflow);
  EXPECT_GE(unktblmax, MAXEQUALNAMES + 2);
}

TEST_F(Scopes, NegativeSpacesMakeUnlinkedRecords)
{
  openunit("U", SC_SUB);
  locsym *c = make("COMP", NS_COMPONENT, 0);
  locsym *p = make("CALLEE", NS_PRIVATE, 0);
  EXPECT_EQ(c->qual, SQ_STRUCTFLD);
  EXPECT_EQ(p->qual, SQ_INTRINSIC);
  EXPECT_EQ(find("COMP", 0), nullptr);
  EXPECT_EQ(find("COMP", NS_COMPONENT), nullptr);
  EXPECT_NE(make("COMP", NS_COMPONENT, 0), c);
}

TEST_F(Scopes, LevelsAndImplicitRules)
{
  openunit("U", SC_SUB);
  EXPECT_EQ(implicit_rules['A' - 'A'].code, default_types[TK_REAL]);
  EXPECT_EQ(implicit_rules['I' - 'A'].code, default_types[TK_INTEGER]);
  EXPECT_EQ(implicit_rules['N' - 'A'].code, default_types[TK_INTEGER]);
  EXPECT_EQ(implicit_rules['O' - 'A'].code, default_types[TK_REAL]);
  EXPECT_EQ(implicit_rules[26].code, DT_UNK);
  scopes[1].implicit['Z' - 'A'].code = DT_CHAR;
  scopes[1].implicit[26].code = DT_R8;
  locsym *inner = openunit("INNER", SC_FUNC);
  EXPECT_EQ(implicit_rules['Z' - 'A'].code, DT_CHAR);
  EXPECT_EQ(implicit_rules[26].code, DT_UNK);
  EXPECT_EQ(loc_current_unit(), inner);
  EXPECT_EQ(loc_host_unit(), scopes[1].unit);
  EXPECT_EQ(loc_level1_unit(), scopes[1].unit);
  setlevelmerged();
  EXPECT_TRUE(levelmerged());
  decrease_scoping_level();
  EXPECT_FALSE(levelmerged());
  EXPECT_EQ(loc_host_unit(), nullptr);
  decrease_scoping_level();
  EXPECT_EQ(loc_current_unit(), nullptr);
  // A lookup with no level open opens level 1.
  EXPECT_NE(make("A", 0, SC_VAR), nullptr);
  EXPECT_EQ(scopelevel, 1);
}

// A level reopened, or all levels cleared, finds none of the names an earlier unit put there,
// including names that shared a chain, and takes new ones in sorted chains again.
TEST_F(Scopes, ReopenedLevelsStartEmpty)
{
  static const char *const names[] = {"X", "LOCAL", "A1", "B", "TEMP"};
  openunit("HOST", SC_SUB);
  openunit("FIRST", SC_SUB);
  for (const char *n : names) make(n, 0, SC_VAR);
  decrease_scoping_level();
  locsym *second = openunit("SECOND", SC_SUB);
  for (const char *n : names) EXPECT_EQ(find(n, 0), nullptr) << n;
  EXPECT_EQ(scopes[2].symhead, second);
  locsym *b = make("B", 0, SC_VAR);
  EXPECT_EQ(find("B", 0), b);
  EXPECT_EQ(b->chainnext, nullptr);
  decrease_scoping_level();
  decrease_scoping_level();
  clearlevels();
  locsym *next = openunit("NEXT", SC_PROG);
  EXPECT_EQ(scopes[1].symhead, next);
  EXPECT_EQ(next->levelnext, nullptr);
  for (const char *n : names) EXPECT_EQ(find(n, 0), nullptr) << n;
  EXPECT_EQ(find("HOST", 0), nullptr);
  EXPECT_EQ(find("FIRST", 0), nullptr);
}

TEST_F(Scopes, LevelLimitsAreFatal)
{
  scopelevel = MAXSCOPE;
  EXPECT_EXIT(increase_scoping_level(), testing::ExitedWithCode(4), "increase_scoping_level");
  scopelevel = 0;
  EXPECT_EXIT(decrease_scoping_level(), testing::ExitedWithCode(4), "decrease_scoping_level");
  scopelevel = MAXSCOPE + 1;
  EXPECT_EXIT(loc_lookup("A", 1, LK_INSERT, 0), testing::ExitedWithCode(4), "LOC-008");
  EXPECT_EXIT(loc_find("A", 1, 0, 0), testing::ExitedWithCode(4), "LOC-008a");
  scopelevel = 0;
}

TEST_F(Scopes, ExtensionsAndAttributeGroups)
{
  openunit("U", SC_SUB);
  locsym *f = make("F", 0, SC_FUNC), *v = make("V", 0, SC_VAR), *c = make("C", SC_COM, SC_COM);
  locsym *g = make("G", 0, SC_UNK);
  g->attrs = SA_SCOPE1;
  EXPECT_NE(getsymext(f), nullptr);
  EXPECT_EQ(getsymext(f), getsymext(f));
  EXPECT_NE(getsymext(v), nullptr);
  EXPECT_NE(getsymext(g), nullptr);
  EXPECT_EQ(getsymext(c), nullptr);
  setsymattr(v, SA_PRIVATE | SA_SAVE);
  setsymattr(v, SA_PUBLIC);
  EXPECT_EQ(v->attrs, SA_PUBLIC | SA_SAVE);
  setsymattr(g, SA_SCOPE2);
  EXPECT_EQ(g->attrs, SA_SCOPE2);
  setsymattr(nullptr, SA_SAVE);
  EXPECT_STREQ(symname(v), "V");
  EXPECT_EQ(symclass(c), SC_COM);
  EXPECT_EQ(symattrs(g), SA_SCOPE2);
  EXPECT_STREQ(symname(nullptr), "");
  EXPECT_EQ(symhost(f), scopes[1].unit);
  f->qual = SQ_CONTAINED;
  f->link = v;
  EXPECT_EQ(symhost(f), v);
  EXPECT_EQ(symhost(scopes[1].unit), nullptr);
}

} // namespace
