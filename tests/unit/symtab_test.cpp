// The symbol-table listings over a store and a final cross-reference file built here: section
// order and titles, the cells of the free and tabular forms and their columns, references by group
// under the selection rules, interface bodies, the legend and the debugging dump.
#include "driver/driver.h"
#include "global/global.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Builds symbol records and their cross-references by hand, runs the listing over them and
// searches the captured output for exact pieces of text. Records go into the store at once and are
// known by the number add() returns, which other records use as owner, ring or entry. References
// are first collected in memory; run() writes them to the stream, sorts the store, prints and
// returns the text. Tests that patch a record afterwards must do so before run().
struct Listing : ::testing::Test {
  // Shared scratch record: add() and writexref() overwrite it, so a test must read a record back
  // before changing it.
  symbuf b;
  // Encoded references by record number. Each entity's records stay together and in insertion
  // order, which the offset and count written by writexref() depend on.
  std::map<uint32_t, std::vector<std::vector<unsigned char>>> xrefs;

  void SetUp() override
  {
    setsymtdefaults();
    opensymt();
    setoutfp(openstdout());
    // The three report files share standard output, so one capture sees whatever the listing
    // prints.
    lntfp = xrffp = openstdout();
    pagewidth = 79, pagelen = 0, linesleft = 0, linelen = 0, hdrlen = 0;
    sethdmode(0);
    dropheading();
    tabularon = legendon = xreflower = allcalls = dumpxref = xrflinenos = false;
    globalchk = true;
    // Start from an empty list with a single built-in rule; the selection test repeats these two
    // steps for each case.
    xrules = nullptr;
    addxrule(1, 1, 0, 1, 0, 1, 0, nullptr);
    xrefpool = qcreate(0, "xref");
  }
  void TearDown() override
  {
    // The stream is open only if the test got as far as writexref().
    if (xrefstream.fp) iclose(xrefstream.fp);
    xrefstream = xrefstreamstate{};
    glolist = nullptr;
    qdelete(xrefpool);
    xrefpool = nullptr;
    xrules = nullptr;
    // These switches are globals, so one left on would change the layout in the next test.
    tabularon = legendon = xreflower = allcalls = dumpxref = xrflinenos = globalchk = false;
    closesymt();
  }

  // A linked record; edit sets its fields, entries are its entry bytes (count: entries or bytes).
  uint32_t add(const char *name, int cls, const std::function<void(glosym *)> &edit = nullptr,
               const std::vector<unsigned char> &entries = {}, uint32_t count = 0, bool link = true)
  {
    uint32_t cursor = 0;
    // Steps past records that already have this name until lookup finds no more. It reads into b,
    // so it has to run before the new record is set up there.
    while (lookup(name, b, &cursor, 0)) {}
    // Room for the fixed part, the entry bytes and one further SYMTREC.
    symbufinit(b, GLOENTOFF + SYMTREC + (int64_t)entries.size());
    glosym *g = gsym(b);
    strcpyn(g->namebuf, name, sizeof g->namebuf);
    g->sclass = (uint8_t)cls;
    g->file = -1;
    g->nentries = count;
    if (!entries.empty()) memcpy(b.data() + GLOENTOFF, entries.data(), entries.size());
    // Runs after the defaults and entries are in place, so it can override any of them, and before
    // linking, so linksym sees the final fields.
    if (edit) edit(gsym(b));
    if (link) linksym(b);
    // The number is taken before the write, while glocount still counts just the earlier records.
    uint32_t n = (uint32_t)glocount + 1; // continuation records come after it
    writesymh(n, b);
    return n;
  }
  // Copies the raw memory of the elements, so T must be trivially copyable. An empty vector skips
  // memcpy because its data pointer may be null.
  template <class T> static std::vector<unsigned char> bytes(const std::vector<T> &v)
  {
    std::vector<unsigned char> out(v.size() * sizeof(T));
    if (!v.empty()) memcpy(out.data(), v.data(), out.size());
    return out;
  }
  void ref(uint32_t entity, uint32_t unit, uint32_t line, uint64_t usage)
  {
    // Zeroed first, so fields not set below reach the stream as 0.
    normxref x{};
    x.kind = XK_REF;
    x.line = line;
    x.usage = usage;
    x.unit = unit;
    std::vector<unsigned char> rec(sizeof x);
    memcpy(rec.data(), &x, sizeof x);
    xrefs[entity].push_back(rec);
  }
  // Records one direction only; a test that wants the caller listed under the callee adds the
  // XL_CALLEDBY link itself.
  void link(uint32_t from, int code, uint32_t to, uint32_t line)
  {
    subprogxref x{};
    x.kind = XK_LINK;
    x.line = line;
    x.code = (uint16_t)code;
    x.other = to;
    std::vector<unsigned char> rec(sizeof x);
    memcpy(rec.data(), &x, sizeof x);
    xrefs[from].push_back(rec);
  }
  void writexref()
  {
    xrefstream.fp = iopen(nullptr, 35, nullptr, 0);
    int64_t pos = 0;
    for (auto &[n, recs] : xrefs) {
      readsymh(n, b);
      // pos is still the start of this entity's run here. With two records of size s for the first
      // entity, the second one gets offset 2 * s.
      gsym(b)->xrefoff = (uint32_t)pos;
      gsym(b)->nxref = (uint32_t)recs.size();
      // The stored record must be rewritten, because the listing finds its references through this
      // offset and count.
      writesymh(n, b);
      for (const auto &r : recs) {
        iwrite(xrefstream.fp, r.data(), (int)r.size());
        pos += (int64_t)r.size();
        xrefstream.nrecs++;
      }
    }
    xrefstream.nbytes = pos;
  }
  std::string run()
  {
    // Must come before the printing, which reads the offsets, and uses the record numbers given
    // out by add().
    writexref();
    glosort();
    testing::internal::CaptureStdout();
    prsymtab();
    // The report has its own buffer and stdio another; both must be emptied, in this order, before
    // the capture ends.
    flushreport();
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    // Drops whatever precedes the title. Without a title, as in the debugging dump, the whole
    // output is returned.
    size_t at = out.find("******** SYMBOL TABLE ********\n");
    return at == std::string::npos ? out : out.substr(at);
  }
};

// Flags can replace the upper bound in print: in the tests 4 gives "0:adj" and 8 gives "*",
// although upper is 0 in both.
glodim dim(int32_t lower, int32_t upper, uint8_t flags = 0)
{
  glodim d{};
  d.lower = lower;
  d.upper = upper;
  d.flags = flags;
  return d;
}

// A 16-byte value field with the integer in its first eight bytes, in the machine's own byte
// order; callers pass 16 as the entry count.
std::vector<unsigned char> numvalue(int64_t i)
{
  std::vector<unsigned char> v(16, 0);
  memcpy(v.data(), &i, sizeof i);
  return v;
}

size_t at(const std::string &out, const std::string &what) { return out.find(what); }

TEST_F(Listing, FreeFormSectionsInOrder)
{
  add("PROG", SC_PROG, [](glosym *g) { g->usage = QB_SET; });
  add("BD", SC_BLKD);
  add("SUB", SC_SUB);
  add("FUN", SC_FUNC, [](glosym *g) { g->type.code = DT_R4; });
  add("MODU", SC_MODULE);
  add("INTF", SC_INTERFACE);
  add("BLK", SC_COM, [](glosym *g) { g->size = 4; });
  add("NML", SC_NML);
  add("STR", SC_STRUCT);
  add("TYP", SC_STRUCT90);
  add("REC", SC_REC);
  add("EXT", SC_EXT);
  add("VAR", SC_VAR, [](glosym *g) { g->type.code = DT_I4; });
  add("PAR", SC_PAR, [](glosym *g) { g->type.code = DT_I4; });
  std::string out = run();
  const char *order[] = {"Program", "Block data", "Subroutines", "Functions", "Modules", "Interfaces",
                         "Common blocks", "Namelists", "Structures", "Types", "Records", "Externals",
                         "Vars/Arrays", "Parameters/Enumerations"};
  size_t last = 0;
  for (const char *t : order) {
    size_t p = at(out, std::string("\n*** ") + t + ":\n\n");
    // This must stop the test: npos is the largest size_t, so a missing title would otherwise pass
    // the order check below.
    ASSERT_NE(p, std::string::npos) << t << "\n" << out;
    EXPECT_GT(p, last) << t;
    last = p;
  }
  EXPECT_NE(at(out, "FUN : real*4\n"), std::string::npos) << out;
  EXPECT_NE(at(out, "VAR : integer*4 : local\n"), std::string::npos) << out;
}

// The cells of data entities in the free form.
TEST_F(Listing, FreeFormCells)
{
  uint32_t blk = add("BLK", SC_COM, [](glosym *g) { g->size = 12; });
  // Offset 8 and size 4 print as bytes 8-11, the last one being 8 + 4 - 1. ONE below has size 1
  // and prints a single byte number.
  add("M", SC_VAR, [blk](glosym *g) {
    g->type.code = DT_R4, g->owner = blk, g->offset = 8, g->size = 4, g->flags = CP_COMBLK;
  });
  add("ONE", SC_VAR, [blk](glosym *g) { g->type.code = DT_B, g->owner = blk, g->offset = 3, g->size = 1; });
  add("A", SC_VAR, [](glosym *g) { g->type.code = DT_R4; }, bytes<glodim>({dim(0, 0, 4 | 0), dim(1, 0, 8)}), 2);
  // A pointer's bounds are not printed: 1 to 10 comes out as (:).
  add("Q", SC_VAR, [](glosym *g) { g->type.code = DT_R4, g->attrs = SA_POINTER; },
      bytes<glodim>({dim(1, 10)}), 1);
  add("K", SC_VAR, [](glosym *g) { g->type.code = DT_I4, g->type.kind = 8, g->usage = 0x10000; });
  add("T", SC_PAR, [](glosym *g) { g->type.code = DT_L4; }, numvalue(1), 16);
  // Unlike 1, which prints as TRUE, 2 prints as FALSE with the raw number after it.
  add("F2", SC_PAR, [](glosym *g) { g->type.code = DT_L4; }, numvalue(2), 16);
  // Sixty characters do not fit a width of 79. The text before the constant takes 30 columns, so
  // 46 characters reach column 76, and the other 14 follow on a line indented by 29 to put the
  // quotes under each other.
  std::string text(60, 'x');
  add("LONG", SC_PAR, [](glosym *g) { g->type.code = DT_CHAR, g->type.charsize = 60; },
      std::vector<unsigned char>(text.begin(), text.end()), 60);
  std::string out = run();
  EXPECT_NE(at(out, "M : real*4 : bytes 8-11 of common /BLK/\n"), std::string::npos) << out;
  EXPECT_NE(at(out, "ONE : byte : byte 3 of common /BLK/\n"), std::string::npos) << out;
  EXPECT_NE(at(out, "A (0:adj,*) : real*4 : local\n"), std::string::npos) << out;
  EXPECT_NE(at(out, "Q (:) : real*4 : local pointer\n"), std::string::npos) << out;
  EXPECT_NE(at(out, "K : integer*4 : KIND= 8 : local : <<<OVERFLOW, REFERENCES LOST>>>\n"), std::string::npos)
      << out;
  EXPECT_NE(at(out, "T : logical*4 : VALUE= TRUE\n"), std::string::npos) << out;
  EXPECT_NE(at(out, "F2 : logical*4 : VALUE= FALSE (2)\n"), std::string::npos) << out;
  // Too long for the line: pieces that end 3 columns before the page width.
  EXPECT_NE(at(out, "LONG : character*60 : VALUE= '" + text.substr(0, 46) + "'+\n" + std::string(29, ' ') + "'" +
                        text.substr(46) + "'\n"),
            std::string::npos) << out;
  // M and ONE name BLK as owner, but the member list comes from the block's own entries, and it
  // has none here.
  EXPECT_NE(at(out, "BLK : size = 12 bytes : Members- \n"), std::string::npos) << out;
}

TEST_F(Listing, TabularCellsAndHeaders)
{
  tabularon = true;
  std::string text(60, 'y');
  add("LONG", SC_PAR, [](glosym *g) { g->type.code = DT_CHAR, g->type.charsize = 60; },
      std::vector<unsigned char>(text.begin(), text.end()), 60);
  add("SUB", SC_SUB, [](glosym *g) { g->usage = QB_SET; });
  add("FUN", SC_FUNC, [](glosym *g) { g->usage = QB_SET, g->type.code = DT_I4; });
  std::string out = run();
  std::string rule = std::string(131, '-') + "\n";
  // In this form functions and subroutines share one section under the title Functions, so a
  // Subroutines title must not appear.
  EXPECT_NE(at(out, "\n*** Functions:\n\n" + std::string(80, ' ') + "/---Calls---\\"), std::string::npos) << out;
  EXPECT_EQ(at(out, "*** Subroutines:"), std::string::npos) << out; // one section of program units
  EXPECT_NE(at(out, "FUN          function        integer*4\n"), std::string::npos) << out;
  EXPECT_NE(at(out, "SUB          subroutine\n" + rule), std::string::npos) << out;
  EXPECT_NE(at(out, "\n*** Parameters/Enumerations:\n\n" + std::string(tabheadernames(0)) + "\n" + rule),
            std::string::npos) << out;
  // The tabular form cuts the constant after 50 characters and marks the cut with dots, where the
  // free form continues on another line.
  EXPECT_NE(at(out, "LONG         character*60               '" + std::string(50, 'y') + "'...\n"),
            std::string::npos) << out;
}

// Components inside their structure, and with their references in the component section.
TEST_F(Listing, StructuresComponentsAndEquivalences)
{
  xrflinenos = true;
  uint32_t u = add("U", SC_SUB);
  // Components are stored without being linked, so STR reaches them through the numbers in its
  // entry list.
  uint32_t c1 = add("C1", SC_VAR, [](glosym *g) { g->type.code = DT_I4, g->qual = SQ_STRUCTFLD, g->size = 4; },
                    {}, 0, false);
  uint32_t c2 = add("C2", SC_VAR, [](glosym *g) {
    g->type.code = DT_R4, g->qual = SQ_STRUCTFLD, g->attrs = SA_POINTER;
  }, {}, 0, false);
  add("STR", SC_STRUCT90, [](glosym *g) { g->size = 8; }, bytes<uint32_t>({c1, c2}), 2);
  ref(c1, u, 4, QB_SET);
  // X and Y form a ring, but Y has no number yet when X is written. X is therefore read back and
  // given its ring field once Y exists.
  uint32_t x = add("X", SC_VAR, [](glosym *g) { g->type.code = DT_R4, g->usage = QB_EQV; });
  uint32_t y = add("Y", SC_VAR, [x](glosym *g) { g->type.code = DT_R4, g->ring = x, g->usage = QB_EQV; });
  readsymh(x, b);
  gsym(b)->ring = y;
  writesymh(x, b);
  uint32_t blk = add("BLK", SC_COM, [](glosym *g) { g->size = 4; });
  add("M1", SC_VAR, [blk](glosym *g) { g->type.code = DT_R4, g->owner = blk, g->size = 4; });
  uint32_t m2 = add("M2", SC_VAR, [blk](glosym *g) { g->type.code = DT_R4, g->owner = blk, g->size = 4; });
  readsymh(blk, b);
  // M1's number was not kept; m2 - 1 is right only while M1 is added directly before M2 and fills
  // a single record.
  glomember ms[2] = {{0, m2 - 1, 0}, {0, m2, 0}};
  // The block was stored without entries, so the buffer grows before they are copied in. gsym(b)
  // is called again afterwards, since a resize may move the record.
  b.resize(b.size() + SYMTREC);
  memcpy(b.data() + GLOENTOFF, ms, sizeof ms);
  gsym(b)->nentries = 2;
  writesymh(blk, b);
  std::string out = run();
  EXPECT_NE(at(out, "\n*** Types:\n\nSTR : size = 8 bytes\n     C1 : integer*4\n     C2 : real*4 : pointer\n"),
            std::string::npos) << out;
  EXPECT_NE(at(out, "\n*** Structure components:\n\nC1 : integer*4\n          in (U) is   4-S\n"), std::string::npos)
      << out;
  EXPECT_EQ(at(out, "C2 : real*4\n"), std::string::npos) << out; // no references: not in the section
  EXPECT_NE(at(out, "\nX : real*4 : local\n          Equivalences: Y\n"), std::string::npos) << out;
  // M1 and M2 have no ring between them. They are found equivalent because both lie at bytes 0-3
  // of the same block.
  EXPECT_NE(at(out, "\nM1 : real*4 : bytes 0-3 of common /BLK/\n          Equivalences: /BLK/M2\n"),
            std::string::npos) << out;
  EXPECT_NE(at(out, "BLK : size = 4 bytes : Members- M1, M2\n"), std::string::npos) << out;
}

// An entry that runs over a page repeats the header and its name.
TEST_F(Listing, TabularEntryContinuedOnTheNextPage)
{
  tabularon = true;
  // Thirty arguments on lines of their own cannot fit a page of 12 lines, which forces the entry
  // over a page break.
  pagelen = 12;
  std::vector<gloarg> args(30);
  for (gloarg &a : args) a.type.code = DT_I4, a.usage = QB_REF;
  add("SUB", SC_SUB, [](glosym *g) { g->usage = QB_SET, g->qual = SQ_EXTERNAL; }, bytes(args), 30);
  std::string out = run();
  std::string names = tabheadernames(3);
  // The 61 blanks are the Arguments column of the program unit headers, so continued arguments
  // stay aligned under their title.
  EXPECT_NE(at(out, names + "\nSUB (cont.)\n" + std::string(61, ' ') + "1"), std::string::npos) << out;
  EXPECT_NE(at(out, std::string(61, ' ') + "30:(integer*4 R)\n"), std::string::npos) << out;
  pagelen = 0;
}

// The cell columns follow from the header texts.
TEST(ListingColumns, HeadersGiveTheColumns)
{
  // Columns count from 0. A title must match as a whole: in group 3 "Line" is found at 125 and
  // "Subprog" at 98, not inside "Line-Subprog" at 80.
  struct Case {
    int group;
    const char *word;
    int column;
  } cases[] = {
    {0, "Subprogram", 62}, {0, "File", 78}, {0, "References", 92}, {0, "Kind", 34}, {0, "Value", 40},
    {1, "Subprogram", 65}, {1, "File", 81}, {1, "References", 95}, {1, "Attributes", 40},
    {2, "Members", 22}, {2, "Consistency", 68}, {2, "References", 84}, {2, "Size", 13},
    {3, "Class", 13}, {3, "Type", 29}, {3, "Definition", 42}, {3, "Arguments", 61}, {3, "Line-Subprog", 80},
    {3, "Subprog", 98}, {3, "File", 111}, {3, "Line", 125},
    {4, "Field", 22}, {4, "Type", 35}, {4, "Kind", 56}, {4, "Attributes", 62}, {4, "Subprogram", 74},
    {4, "File", 90}, {4, "References", 104},
    {5, "Subprogram", 40}, {5, "File", 56}, {5, "References", 70},
    {6, "TYPE", 33}, {6, "Kind", 55}, {6, "Subprogram", 65}, {6, "File", 81}, {6, "References", 95},
  };
  for (const Case &c : cases)
    EXPECT_EQ(tabcolumn(tabheadernames(c.group), c.word), c.column) << c.group << " " << c.word;
}

TEST_F(Listing, UnitsWithArgumentsCallsAndCallers)
{
  xrflinenos = true;
  std::vector<gloarg> args(3);
  args[0].type.code = DT_R4, args[0].argclass = GA_ARRAY, args[0].usage = QB_SET;
  // The letter from the usage comes first and the optional mark after it, hence "RO".
  args[1].type.code = DT_I4, args[1].usage = QB_REF, args[1].attrs = SA_OPTIONAL;
  args[2].argclass = GA_PROC, args[2].usage = QB_CALLED;
  uint32_t main = add("MAIN", SC_PROG, [](glosym *g) { g->usage = QB_SET; });
  uint32_t sub = add("SUB", SC_SUB, [](glosym *g) { g->usage = QB_SET, g->qual = SQ_EXTERNAL; }, bytes(args), 3);
  link(main, XL_CALLS, sub, 4);
  link(main, XL_CALLS, sub, 5);
  link(sub, XL_CALLEDBY, main, 4);
  link(sub, XL_CALLEDBY, main, 5);
  std::string out = run();
  EXPECT_NE(at(out, "MAIN\n                    Calls- SUB@4\n"), std::string::npos) << out;
  EXPECT_NE(at(out, "SUB\n                    Args- (real*4 array S, integer*4 RO, subprogram R)\n"
                    "                    Called by- MAIN@4\n"),
            std::string::npos) << out;
  allcalls = true;
  // Prints again from the same store and stream. Going through run() would open and write a second
  // stream.
  testing::internal::CaptureStdout();
  prsymtab();
  flushreport();
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(at(out, "******** SYMBOL TABLE (allcalls) ********"), std::string::npos) << out;
  EXPECT_NE(at(out, "Calls- SUB@4, SUB@5\n"), std::string::npos) << out;
}

TEST_F(Listing, CommonConsistencyLists)
{
  uint32_t u1 = add("U1", SC_SUB), u2 = add("U2", SC_SUB), u3 = add("U3", SC_SUB), u4 = add("U4", SC_SUB);
  uint32_t blk = add("BLK", SC_COM, [](glosym *g) { g->size = 4; });
  // For a common block the usage bits of a reference sort the unit into a list: 0 is the plain
  // definition, 0x8000000 differing names and 0x80 a differing organization.
  ref(blk, u1, 0, 0);
  ref(blk, u2, 0, 0);
  ref(blk, u3, 0, 0x8000000);
  ref(blk, u4, 0, 0x80);
  std::string out = run();
  EXPECT_NE(at(out, "BLK : size = 4 bytes : Members- \n"
                    "                    Defined in- U1, U2\n"
                    "                    Defined w/diff names in- U3\n"
                    "                    Defined w/diff organization in- U4\n"),
            std::string::npos) << out;
}

TEST_F(Listing, ReferencesByGroup)
{
  xrflinenos = true;
  uint32_t u1 = add("U1", SC_SUB), u2 = add("U2", SC_SUB);
  uint32_t v = add("V", SC_VAR, [](glosym *g) { g->type.code = DT_R4; });
  ref(v, u1, 3, QB_DECL);
  ref(v, u1, 7, QB_SET);
  // Usage bits add up to letters behind the line number, so this one prints as 9-RA. The reference
  // with no bits below prints a question mark.
  ref(v, u1, 9, QB_REF | QB_ACT);
  ref(v, u2, 2, 0);
  std::string out = run();
  EXPECT_NE(at(out, "V : real*4 : local\n          in (U1) is   3-D  7-S  9-RA\n          in (U2) is   2-?\n"),
            std::string::npos) << out;
}

// Selection of reference groups: the newest rule that applies decides.
TEST_F(Listing, SelectionRulesOverListingRuns)
{
  // Adds two rules, the second newer than the first. As the newest applicable rule decides,
  // calling only() after no() brings the dummy argument back, while the opposite order hides it.
  auto only = [](uint64_t usage) {
    addxrule(0, 1, 0, 1, 0, 1, 0, nullptr);
    addxrule(1, 0, usage, 0, 0, 0, 0, nullptr);
  };
  auto no = [](uint32_t kind, uint64_t usage, const char *pattern) { addxrule(0, 0, usage, 0, kind, 0, 0, pattern); };
  struct Case {
    const char *name;
    std::function<void()> rules;
    bool dummyshown, parshown, parrefshown;
  } cases[] = {
    {"built-in only",          [] {},                                          true,  true,  true},
    {"only used, no dummy",    [&] { only(0xf0308007); no(XRK_DUMMY, 0, nullptr); }, false, true, true},
    {"no dummy, only used",    [&] { no(XRK_DUMMY, 0, nullptr); only(0xf0308007); }, true,  true, true},
    {"no referenced",          [&] { no(0, QB_REF, nullptr); },                true,  true,  false},
    {"no named P*",            [&] { no(0, 0, "P*"); },                        true,  false, false},
  };
  uint32_t u = add("U", SC_SUB);
  uint32_t d = add("D", SC_VAR, [](glosym *g) { g->type.code = DT_R4, g->usage = QB_DUM | QB_REF; });
  uint32_t p = add("PAR", SC_PAR, [](glosym *g) { g->type.code = DT_I4; }, numvalue(3), 16);
  ref(d, u, 5, QB_DUM | QB_REF);
  ref(p, u, 6, QB_REF);
  // The records and the stream are written once; the cases differ in their rules alone.
  writexref();
  glosort();
  for (const Case &c : cases) {
    // Rebuilds the fixture's starting list, so rules from the previous case cannot take part.
    xrules = nullptr;
    addxrule(1, 1, 0, 1, 0, 1, 0, nullptr);
    c.rules();
    testing::internal::CaptureStdout();
    prsymtab();
    flushreport();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(at(out, "\nD : real*4") != std::string::npos, c.dummyshown) << c.name << "\n" << out;
    EXPECT_EQ(at(out, "\nPAR : integer*4 : VALUE= 3") != std::string::npos, c.parshown) << c.name << "\n" << out;
    EXPECT_EQ(at(out, "in (U) is   6-R") != std::string::npos, c.parrefshown) << c.name << "\n" << out;
  }
}

TEST_F(Listing, SixHundredInterfaceBodies)
{
  add("INTF", SC_INTERFACE);
  // A large number of bodies under one interface, each of which must be printed there once and not
  // in a Subroutines section.
  for (int i = 0; i < 600; i++) {
    std::string name = "B" + std::to_string(i);
    add(name.c_str(), SC_SUB, [](glosym *g) { g->attrs = SA_SCOPE2, g->usage = QB_SET; });
  }
  std::string out = run();
  size_t intf = at(out, "\n*** Interfaces:\n\nINTF\n");
  ASSERT_NE(intf, std::string::npos) << out.substr(0, 2000);
  EXPECT_EQ(at(out, "*** Subroutines:"), std::string::npos);
  size_t n = 0;
  // Counts output lines that begin with B after the Interfaces title; the line INTF itself does
  // not match.
  for (size_t p = out.find("\nB", intf); p != std::string::npos; p = out.find("\nB", p + 1)) n++;
  EXPECT_EQ(n, 600u);
}

TEST_F(Listing, LegendAndLowerCase)
{
  legendon = xreflower = true;
  add("ABC_1", SC_VAR, [](glosym *g) { g->type.code = DT_I4; });
  std::string out = run();
  EXPECT_NE(at(out, "\nabc_1 : integer*4 : local\n"), std::string::npos) << out;
  // The legend is 44 columns wide and centred on a page of 79: 35 / 2 gives 17 blanks on the left.
  std::string pad((79 - 44) / 2, ' ');
  EXPECT_NE(at(out, pad + "------------------ LEGEND ------------------\n" + pad + std::string(44, ' ') + "\n" + pad +
                        " A - actual argument                        \n"),
            std::string::npos) << out;
  EXPECT_NE(at(out, pad + std::string(44, '-') + "\n"), std::string::npos) << out;
}

TEST_F(Listing, DebuggingDump)
{
  dumpxref = true;
  uint32_t u = add("U", SC_SUB, [](glosym *g) { g->usage = QB_SET; });
  uint32_t blk = add("BLK", SC_COM, [](glosym *g) { g->size = 4; });
  uint32_t v = add("V", SC_VAR, [blk](glosym *g) {
    g->type.code = DT_R4, g->owner = blk, g->flags = CP_COMBLK, g->size = 4, g->usage = QB_SET;
  }, bytes<glodim>({dim(1, 5)}), 1);
  add("NL", SC_NML, nullptr, bytes<uint32_t>({v}), 1);
  // The block's member list, once its member has a number.
  readsymh(blk, b);
  glomember m{0x20000000, v, 0};
  b.resize(b.size() + SYMTREC);
  memcpy(b.data() + GLOENTOFF, &m, sizeof m);
  gsym(b)->nentries = 1;
  writesymh(blk, b);
  ref(v, u, 3, QB_SET);
  std::string out = run();
  // The dump names records by number, as G followed by the number, so the expected text is built
  // from the values add() returned.
  std::string V = std::to_string(v), B = std::to_string(blk), U = std::to_string(u);
  EXPECT_NE(at(out, "******** DEBUGGING XREF DUMP ********\n"), std::string::npos) << out;
  EXPECT_NE(at(out, "******** " + B + " ********\nname:BLK\nsc:4\nsq:0\ndt:0\nscope:00000000\nsize:4\n"
                    "usage:00000000\nfile:-1\ncommonmember:G" + V + " (20000000)\n"),
            std::string::npos) << out;
  EXPECT_NE(at(out, "name:V\nsc:2\nsq:0\ndt:5\nscope:00000040\nbased:G" + B + "\noffset:0\nsize:4\n"
                    "usage:40000000\nfile:-1\ndimension:(1:5,00)\nnormxref:G" + U + " (40000000,3)\n"),
            std::string::npos) << out;
  // A namelist's entries are bare record numbers, printed like common members but with zero flags.
  EXPECT_NE(at(out, "name:NL\nsc:9\nsq:0\ndt:0\nscope:00000000\nsize:0\nusage:00000000\nfile:-1\n"
                    "commonmember:G" + V + " (00000000)\n"),
            std::string::npos) << out;
  EXPECT_NE(at(out, "name:U\nsc:6\nsq:0\ndt:0\nscope:00000000\nowner:G0\nsize:0\nusage:40000000\nfile:-1\n"),
            std::string::npos) << out;
  // The dump takes the place of the normal listing, so its title must be absent.
  EXPECT_EQ(at(out, "SYMBOL TABLE"), std::string::npos) << out;
}

} // namespace
