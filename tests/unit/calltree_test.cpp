// The call tree over a store and a final cross-reference file built here: connectors and their
// columns, recursion, undefined, library and dummy routines, trimming, condensed and alphabetical
// callee lists, the one-child-a-line layout, contained procedures and ENTRY points, roots by name,
// continuation trees of shrunk subtrees, and trees too deep or too wide to walk naively.
#include "driver/driver.h"
#include "global/global.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The defaults describe a defined external subroutine, so a test names just what differs. A usage
// of 0 makes the routine undefined, and an owner must have been added before the unit that names
// it.
struct Unit {
  const char *name;
  int cls = SC_SUB;
  uint64_t usage = QB_SET;
  int qual = SQ_EXTERNAL;
  const char *owner = nullptr;
  uint8_t flags = 0;
  uint32_t attrs = 0;
};

// A test adds its units, joins them with call and then draws the tree. The order matters: link
// finds both ends in numbers, whose at() throws for a name not yet added, and writexref must come
// after the last call because each unit's links are written as one run.
struct Calltree : ::testing::Test {
  std::map<std::string, uint32_t> numbers;
  // Keyed by record number and ordered, so the file is written in ascending unit order.
  std::map<uint32_t, std::vector<subprogxref>> links;
  std::vector<std::string> order; // names in the order they were added
  symbuf b;                       // reused: a record buffer is large

  void SetUp() override
  {
    // The options and report state are globals shared by every test in the program, so each one is
    // set here instead of relying on what an earlier test left.
    setsymtdefaults();
    opensymt();
    setoutfp(openstdout());
    lntfp = trefp = openstdout();
    pagewidth = 79, pagelen = 0, linesleft = 0, linelen = 0, hdrlen = 0;
    sethdmode(0);
    dropheading();
    treetrim = treesquish = treecondensed = treealpha = false;
    treeundef = treelib = true;
    strcpy(treechars, "-|+++");
    treeheads = nullptr;
    skinny = debtree = false;
    treeshrink = treechop = 0;
  }
  void TearDown() override
  {
    // The stream is open only if writexref ran. Its whole state is reset afterwards because
    // writexref adds to nrecs and does not start it from zero.
    if (xrefstream.fp) iclose(xrefstream.fp);
    xrefstream = xrefstreamstate{};
    treeshrink = treechop = 0;
    skinny = debtree = treetrim = false;
    closesymt();
  }

  void add(const Unit &u)
  {
    uint32_t cursor = 0;
    // The search has an empty body: it only moves the cursor past records of the same name. It
    // uses the same buffer b as the new record, so b is initialised after the search and not
    // before.
    while (lookup(u.name, b, &cursor, 0)) {}
    symbufinit(b, SYMTREC);
    glosym *g = gsym(b);
    strcpyn(g->namebuf, u.name, sizeof g->namebuf);
    g->sclass = (uint8_t)u.cls;
    g->qual = (uint8_t)u.qual;
    g->usage = u.usage;
    g->flags = u.flags;
    g->attrs = u.attrs;
    g->file = -1;
    if (u.owner) g->owner = numbers.at(u.owner);
    linksym(b);
    // The record goes one past the last, and the next statement takes glocount as its number, so
    // it relies on the write having raised the count.
    writesymh((uint32_t)glocount + 1, b);
    numbers[u.name] = (uint32_t)glocount;
    order.push_back(u.name);
  }
  void link(const char *from, int code, const char *to)
  {
    subprogxref x{};
    x.kind = 2;
    x.line = 1;
    x.code = (uint16_t)code;
    x.other = numbers.at(to);
    links[numbers.at(from)].push_back(x);
  }
  // A call both ways: the caller's code-4 link and the callee's code-1 link.
  void call(const char *from, const char *to)
  {
    // A routine that calls itself gets both links in its own list.
    link(from, XL_CALLS, to);
    link(to, XL_CALLEDBY, from);
  }
  // The final file: each unit's links together, its record pointing at them.
  void writexref()
  {
    xrefstream.fp = iopen(nullptr, 35, nullptr, 0);
    int64_t pos = 0;
    for (auto &[n, recs] : links) {
      // The record is read back before its link fields are set, so the name, class and flags
      // stored by add survive the rewrite. Units without links are not in the map and keep the
      // link fields they were created with.
      readsymh(n, b);
      // A byte offset, not a record index: if the first unit has three links, the second starts at
      // three times the size of a link record.
      gsym(b)->xrefoff = (uint32_t)pos;
      gsym(b)->nxref = (uint32_t)recs.size();
      writesymh(n, b);
      for (const subprogxref &x : recs) {
        iwrite(xrefstream.fp, &x, (int)sizeof x);
        pos += (int64_t)sizeof x;
        xrefstream.nrecs++;
      }
    }
    xrefstream.nbytes = pos;
  }
  // Writes the file, captures the report and drops the section header, so tests can compare the
  // tree text exactly. It appends the links anew at each call, so a test that draws twice calls
  // writexref once and then calltree itself.
  std::string run()
  {
    writexref();
    testing::internal::CaptureStdout();
    calltree();
    flushreport();
    // Text still in the stdio buffer would be missing from the capture, so it is flushed before
    // the capture ends.
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    size_t at = out.find("\n\n"); // past the section header and its empty line
    return at == std::string::npos ? out : out.substr(at + 2);
  }
};

size_t countof(const std::string &text, const std::string &what)
{
  size_t n = 0;
  // The search resumes one character after a match, so overlapping matches count: "aa" occurs
  // twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

std::string primary(const char *name)
{
  return std::string("This is a primary tree starting at the program '") + name + "'\n\n";
}

TEST_F(Calltree, ConnectorsRecursionAndUndefinedRoutines)
{
  add({"MAIN", SC_PROG});
  add({"A"});
  add({"B"});
  add({"C"});
  add({"U", SC_SUB, 0});
  add({"D"});
  call("MAIN", "A");
  call("MAIN", "B");
  call("A", "C");
  call("C", "C");
  call("C", "U");
  std::string out = run();
  // The bars stand under the forks: MAIN takes columns 0 to 3, so its fork is at 5, and the fork
  // of C is at 12. After C's last callee the bar at 12 stops while the one at 5 runs on to B. D
  // has no caller and so gets a tree of its own.
  EXPECT_EQ(out, (primary("MAIN")) +
                     "MAIN-+-A--C-+-*C* \n"
                     "     |      |\n"
                     "     |      +-(U)\n"
                     "     |\n"
                     "     +-B\n\n"
                     "This is a detached tree starting at the subprogram 'D'\n\n"
                     "D\n\n");
}

TEST_F(Calltree, LibraryDummyAndLeftOutRoutines)
{
  add({"MAIN", SC_PROG});
  add({"LIB", SC_SUB, QB_SET, SQ_EXTERNAL, nullptr, CP_LIBBIT});
  add({"DUMMY", SC_SUB, QB_SET | QB_DUM});
  add({"UNDEF", SC_FUNC, 0});
  call("MAIN", "LIB");
  call("MAIN", "DUMMY");
  call("MAIN", "UNDEF");
  std::string out = run();
  // Each kind has its own mark: braces for library, @ for dummy and parentheses for undefined
  // routines.
  EXPECT_NE(out.find("MAIN-+-{LIB}\n"), std::string::npos) << out;
  EXPECT_NE(out.find("     +-@DUMMY\n"), std::string::npos) << out;
  EXPECT_NE(out.find("     +-(UNDEF)\n"), std::string::npos) << out;
}

TEST_F(Calltree, NoLibraryNoUndefinedLeaveThemOut)
{
  treelib = treeundef = false;
  add({"MAIN", SC_PROG});
  add({"LIB", SC_SUB, QB_SET, SQ_EXTERNAL, nullptr, CP_LIBBIT});
  add({"UNDEF", SC_FUNC, 0});
  add({"INNER", SC_SUB, QB_SET, SQ_CONTAINED, "LIB"}); // its host has no node: no owner
  call("MAIN", "LIB");
  call("MAIN", "UNDEF");
  std::string out = run();
  EXPECT_EQ(out.find("LIB"), std::string::npos) << out;
  EXPECT_EQ(out.find("UNDEF"), std::string::npos) << out;
  EXPECT_NE(out.find("'INNER'\n\nINNER\n"), std::string::npos) << out;
}

// Trim numbers a routine with callees and two callers; without it the subtree repeats.
TEST_F(Calltree, TrimNumbersRepeatedSubtrees)
{
  struct Case {
    bool trim;
    const char *lines;
  } cases[] = {
    {false, "MAIN-+-A--S--T\n     |\n     +-B--S--T\n\n"},
    {true,  "MAIN-+-A--S (1)--T\n     |\n     +-B--S see 1\n\n"},
  };
  add({"MAIN", SC_PROG});
  add({"A"});
  add({"B"});
  add({"S"});
  add({"T"});
  call("MAIN", "A");
  call("MAIN", "B");
  call("A", "S");
  call("B", "S");
  call("S", "T");
  // The links are written once and the same file is drawn for both cases. The section header stays
  // in this output, which is why the check searches for the tree and does not compare the whole
  // text.
  writexref();
  for (const Case &c : cases) {
    // S has the callee T and the callers A and B, so it is numbered at its first place and only
    // referred to at the second. T has one caller, and A and B one each, so they get no number.
    treetrim = c.trim;
    testing::internal::CaptureStdout();
    calltree();
    flushreport();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find((primary("MAIN")) + c.lines), std::string::npos) << out;
  }
}

TEST_F(Calltree, CondensedAndAlphabeticalCalleeLists)
{
  struct Case {
    bool condensed, alpha;
    const char *lines;
  } cases[] = {
    {false, false, "MAIN-+-C\n     |\n     +-B\n     |\n     +-C\n"},
    {true,  false, "MAIN-+-C\n     |\n     +-B\n\n"},
    {false, true,  "MAIN-+-B\n     |\n     +-C\n     |\n     +-C\n"},
    {true,  true,  "MAIN-+-B\n     |\n     +-C\n\n"},
  };
  add({"MAIN", SC_PROG});
  add({"B"});
  add({"C"});
  // C is called before and after B. Condensing keeps the first C and gives C, B; sorting alone
  // gives B, C, C; both together give B, C.
  call("MAIN", "C");
  call("MAIN", "B");
  call("MAIN", "C");
  writexref();
  for (const Case &c : cases) {
    treecondensed = c.condensed;
    treealpha = c.alpha;
    testing::internal::CaptureStdout();
    calltree();
    flushreport();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find((primary("MAIN")) + c.lines), std::string::npos)
        << c.condensed << c.alpha << "\n" << out;
  }
}

TEST_F(Calltree, WideTreeDrawnOneChildALine)
{
  // On one line the tree would need 4 + 2 + 10 + 2 + 10 = 28 columns, more than the 20 allowed, so
  // each routine moves to a line of its own, indented three columns further per level.
  pagewidth = 20;
  add({"MAIN", SC_PROG});
  add({"ALPHAAAAAA"});
  add({"BETAAAAAAA"});
  call("MAIN", "ALPHAAAAAA");
  call("ALPHAAAAAA", "BETAAAAAAA");
  EXPECT_EQ(run(), (primary("MAIN")) +
                       "MAIN\n"
                       " |\n"
                       " +-ALPHAAAAAA\n"
                       "    |\n"
                       "    +-BETAAAAAAA\n\n");
}

TEST_F(Calltree, SkinnyWordSquishAndGraphics)
{
  // This small tree would fit on the page, so skinny is what forces one child a line, and squish
  // removes the connector lines between them.
  skinny = true;
  treesquish = true;
  // Five different characters show which position is used where: the first leads into a name, the
  // fourth marks a child with a sibling after it and the fifth marks the last child.
  strcpy(treechars, "=!<>L");
  add({"MAIN", SC_PROG});
  add({"A"});
  add({"B"});
  call("MAIN", "A");
  call("MAIN", "B");
  EXPECT_EQ(run(), (primary("MAIN")) + "MAIN\n >=A\n L=B\n\n");
}

TEST_F(Calltree, ContainedProceduresEntriesAndModules)
{
  add({"MAIN", SC_PROG});
  add({"INNER", SC_SUB, QB_SET, SQ_CONTAINED, "MAIN"});
  add({"S"});
  add({"E", SC_SUB, QB_SET, SQ_EXTERNAL, "S", CP_ENTRY});
  add({"X"});
  add({"M", SC_MODULE});
  add({"MP", SC_SUB, QB_SET, SQ_CONTAINED, "M"});
  call("MAIN", "INNER");
  // INNER calls the entry E, while the call to X is recorded on its owner S. Reaching E therefore
  // draws E>S and goes on with the callees of S.
  call("INNER", "E");
  call("S", "X");
  std::string out = run();
  EXPECT_NE(out.find((primary("MAIN")) + "MAIN--[INNER]--E>S--X\n"), std::string::npos) << out;
  EXPECT_NE(out.find("This is a detached tree starting at the subprogram 'M::MP'\n\n[MP]\n"),
            std::string::npos) << out;
  EXPECT_NE(out.find("This is a detached tree starting at the subprogram 'M'\n\nM\n"), std::string::npos)
      << out;
}

TEST_F(Calltree, EmptyTreeAndRootsByName)
{
  // A block data unit alone gives no root to start from.
  add({"BD", SC_BLKD});
  EXPECT_EQ(run(), "     Tree is empty.\n");
}

TEST_F(Calltree, HeadWordsChooseTheRoots)
{
  add({"MAIN", SC_PROG});
  add({"A"});
  add({"B"});
  call("MAIN", "A");
  call("A", "B");
  treeheads = fifonew(runpermpool());
  // The words are lower case and still find the upper-case names. The trees come in the order of
  // the words, B before A, and each is headed as a primary tree although neither is a main
  // program.
  fifoput(treeheads, runpermpool(), (void *)"b");
  fifoput(treeheads, runpermpool(), (void *)"a");
  EXPECT_EQ(run(), (primary("B")) + "B\n\n" + primary("A") + "A--B\n\n");
  treeheads = nullptr;
}

TEST_F(Calltree, ShrinkCutsARepeatedSubtreeIntoAContinuationTree)
{
  debtree = true;
  // S is reached twice and has callees of its own, so it is cut out of the main tree. The A in
  // "see A" is the label of the continuation tree, printed as (A) before its root, and not the
  // routine A.
  treeshrink = 1;
  add({"MAIN", SC_PROG});
  add({"A"});
  add({"B"});
  add({"S"});
  add({"T"});
  add({"U"});
  call("MAIN", "A");
  call("MAIN", "B");
  call("A", "S");
  call("B", "S");
  call("S", "T");
  call("S", "U");
  EXPECT_EQ(run(), "DEBTREE: shrink at (S), factor 1 , appear 2, size 1\n" + (primary("MAIN")) +
                       "MAIN-+-A--S see A\n"
                       "     |\n"
                       "     +-B--S see A\n\n"
                       "This is a continuation tree starting at the subprogram 'S'\n\n"
                       "(A) S-+-T\n"
                       "      |\n"
                       "      +-U\n\n");
}

// Marked routines calling each other: every walk ends, each continuation tree is referred to.
TEST_F(Calltree, ChopOfRoutinesInACycleEnds)
{
  // P is called by MAIN and Q, and Q by MAIN and P. With both cut out, each of the four calls
  // becomes a reference, two for each continuation tree.
  treechop = 1;
  add({"MAIN", SC_PROG});
  add({"P"});
  add({"Q"});
  add({"X1"});
  add({"X2"});
  call("MAIN", "P");
  call("MAIN", "Q");
  call("P", "Q");
  call("P", "X1");
  call("Q", "P");
  call("Q", "X2");
  std::string out = run();
  EXPECT_EQ(countof(out, "This is a continuation tree"), 2u) << out;
  EXPECT_EQ(countof(out, " see A"), 2u) << out;
  EXPECT_EQ(countof(out, " see B"), 2u) << out;
}

TEST_F(Calltree, FiveThousandDeepChainDraws)
{
  constexpr int depth = 5000;
  std::vector<std::string> names;
  for (int i = 0; i < depth; i++) names.push_back("L" + std::to_string(i));
  add({"MAIN", SC_PROG});
  // The unit only borrows the name for the call, since add copies it into the record and its own
  // containers.
  for (const std::string &n : names) add({n.c_str()});
  call("MAIN", names[0].c_str());
  for (int i = 0; i + 1 < depth; i++) call(names[i].c_str(), names[i + 1].c_str());
  std::string out = run();
  // Each routine on a line of its own; the deepest ones lie past the report's line length.
  EXPECT_NE(out.find("\n +-L0\n    |\n    +-L1\n"), std::string::npos);
  EXPECT_EQ(countof(out, "\n"), 2 * (size_t)depth + 3); // with a connector line above each
  // Every routine is reached from MAIN, so no second tree may appear.
  EXPECT_EQ(out.find("detached"), std::string::npos);
}

// Thirty levels of two routines each calling both of the next: 2^29 paths.
TEST_F(Calltree, ExponentialPathsAreBounded)
{
  constexpr int levels = 30;
  add({"MAIN", SC_PROG});
  auto name = [](int level, char c) { return "R" + std::to_string(level) + c; };
  for (int l = 0; l < levels; l++) {
    add({name(l, 'A').c_str()});
    add({name(l, 'B').c_str()});
  }
  for (char c : {'A', 'B'}) call("MAIN", name(0, c).c_str());
  // There are only 60 routines and 2 + 29 * 4 = 118 calls, but the number of paths doubles at each
  // level, so a walk that redraws every subtree would not finish in useful time.
  for (int l = 0; l + 1 < levels; l++)
    for (char c : {'A', 'B'})
      for (char d : {'A', 'B'}) call(name(l, c).c_str(), name(l + 1, d).c_str());
  auto start = std::chrono::steady_clock::now();
  std::string out = run();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 30.0);
  size_t lines = (size_t)std::count(out.begin(), out.end(), '\n');
  // The lower bound shows that the line limit was really reached, and the upper one that drawing
  // stopped soon after it.
  EXPECT_GT(lines, (size_t)TREEMAXLINES);
  EXPECT_LT(lines, (size_t)TREEMAXLINES * 3);
  EXPECT_NE(out.find("     (tree too large: repeated subtrees are numbered)\n"), std::string::npos);
  // Trimming is off in this test, so references can only come from the fallback that the limit
  // sets off.
  EXPECT_NE(out.find(" see "), std::string::npos);
}

} // namespace
