// Path analysis driven through its own events: reachability for message 103, the report of
// references reached before any set (messages 500-529) with its numbering, the path print and
// the expression print, and units whose graphs are large, deep or dense.
#include "msgtrace.h"
#include "unitdrive.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// Each test plays a program unit by hand: SetUp opens the graph, the helpers below raise the
// events that statements would raise, use() feeds references into the open block, and finish()
// ends the unit, reduces the graph and runs the report. The raised messages are then read through
// reported(), findmsg() and msgargs. The helpers keep nesttab and nestdepth in step with the
// events, so a test should open and close its constructs through them or repeat both halves
// itself.
struct Flow : ::testing::Test {
  // Raised before each use, so that two uses on one line still differ in column. SetUp does not
  // reset it.
  int col = 0;

  void SetUp() override
  {
    seterrstate(0, 0);
    loadcatalogue(); // the messages themselves are not under test here
    stmtdefaults();
    unitreset();
    reportpass = 1;
    usageon = warnon = true;
    unitquiet = msgsuspend = false;
    flowon = flowabbrev = true;
    flowexpr = flowunroll = flowsave = flowall = false;
    flowdebugtransform = flowdebugtransform2 = flowdebugexpr = flowdebugpaths = false;
    flowpaths = nullptr;
    saveall = false;
    cur_unit = nullptr;
    clearlevels();
    scopelevel = 0;
    increase_scoping_level();
    stmtcurline = 1;
    flow_unit_start();
    // The START event needs the unit that flow_unit_start has just opened. The messages are
    // cleared last, so that whatever the setup raised is not counted by a test.
    flow_event(FLOW_EV_START, nullptr);
    clearmsgs();
  }

  // Tests that loop over settings call SetUp and TearDown themselves, and the framework then calls
  // TearDown once more, so it has to bear being run twice in a row. The nesting is reset here
  // because a test may leave a construct open.
  void TearDown() override
  {
    flow_pools_flush();
    flowon = false;
    nestdepth = 0;
    clearlevels();
    scopelevel = 0;
  }

  static locsym *var(const char *name)
  {
    // The length is passed without the closing null. A later use() adds its bits to the usage of
    // the symbol, so a test that presets usage must do it before its first use.
    locsym *v = loc_lookup(name, (int)strlen(name), LK_INSERT, 0);
    v->sclass = SC_VAR;
    return v;
  }

  // One use of v on the current line, fed into the open block.
  locxref *use(locsym *v, uint64_t bits)
  {
    locxref *x = (locxref *)qcalloc(localpool, sizeof(locxref));
    x->sym = v;
    x->line = (uint32_t)stmtcurline;
    x->col = (uint16_t)++col;
    x->usage = bits;
    v->usage |= bits;
    flow_ref(x);
    return x;
  }

  static void line(int n) { stmtcurline = n; }

  static labelrec *label(uint32_t n)
  {
    // The record comes zeroed from the pool of the unit and gets just its number. It joins the
    // graph when it is passed to flow_label or to a jump.
    labelrec *l = (labelrec *)qcalloc(localpool, sizeof(labelrec));
    l->number = n;
    return l;
  }

  static void push(int kind)
  {
    // The depth goes up first, so the first construct takes entry 1. The entry is cleared because
    // a closed construct leaves its old kind and control variable in the table.
    nestdepth++;
    nesttab[nestdepth] = {};
    nesttab[nestdepth].kind = (uint8_t)kind;
  }

  static void ifthen(const char *cond = "C")
  {
    // The level is pushed before the event, and the closing helpers pop it after theirs, so in
    // both cases the event finds the entry of its own construct on top of nesttab.
    push(NEST_IF);
    flow_event(FLOW_EV_IF, cond);
  }
  static void elseblk()
  {
    // The event is raised while the entry still has its former kind; the entry becomes an ELSE
    // afterwards.
    flow_event(FLOW_EV_ELSE, nullptr);
    nesttab[nestdepth].kind = NEST_ELSE;
  }
  static void endif()
  {
    flow_event(FLOW_EV_ENDIF, nullptr);
    nestdepth--;
  }
  static void doloop(int sign, locsym *ctl)
  {
    // The sign tells what is known of the trip count: 1 for a loop that runs at least once (DO I =
    // 1, 10), 0 for an unknown count (DO J = 1, N) and -1 for a body that is not entered (DO I =
    // 10, 1). A null ctl gives a loop without a control variable.
    push(NEST_DO);
    nesttab[nestdepth].ctlvar = ctl;
    flow_do(sign, ctl ? symname(ctl) : nullptr);
  }
  static void enddo()
  {
    flow_event(FLOW_EV_ENDDO, nullptr);
    nestdepth--;
  }

  // END of the unit, the reduction, and the report for each variable; answers standard error.
  static std::string finish(std::initializer_list<locsym *> vars)
  {
    // The capture starts before END so that warnings of the reduction are in the answer too. The
    // order is fixed: END completes the graph, flow_transform reduces it, and flow_detect works on
    // the result for one variable at a time.
    testing::internal::CaptureStderr();
    flow_event(FLOW_EV_END, nullptr);
    flow_transform();
    for (locsym *v : vars) flow_detect(nullptr, v);
    flushreport();
    return testing::internal::GetCapturedStderr();
  }

  // Message numbers 500 to 529 raised, in order.
  static std::vector<int> reported()
  {
    // Numbers outside the range are skipped, so other messages do not disturb a comparison with an
    // exact list.
    std::vector<int> n;
    for (const raisedmsg &m : raisedmsgs())
      if (m.number >= 500 && m.number <= 529) n.push_back(m.number);
    return n;
  }
};

// ======================================================================================
// Graph building and message 103
// ======================================================================================

TEST_F(Flow, UnreachableAfterJumpsAndStops)
{
  EXPECT_EQ(flow_unreachable(), 0);
  labelrec *l10 = label(10);
  flow_goto(l10);
  EXPECT_NE(flow_unreachable(), 0) << "after an unconditional GO TO";
  flow_label(l10);
  EXPECT_EQ(flow_unreachable(), 0) << "a labelled statement is reached";
  // RETURN leaves the next statement reachable here, unlike GO TO and STOP, so the loop that
  // follows starts from a reached block and its body is unreachable through its own sign alone.
  flow_event(FLOW_EV_RETURN, nullptr);
  EXPECT_EQ(flow_unreachable(), 0) << "after RETURN";
  doloop(-1, var("I"));
  EXPECT_NE(flow_unreachable(), 0) << "the body of DO I = 10, 1";
  enddo();
  EXPECT_EQ(flow_unreachable(), 0) << "after the loop";
  flow_event(FLOW_EV_STOP, nullptr);
  EXPECT_NE(flow_unreachable(), 0) << "after a unit-level STOP";
  flowon = false;
  EXPECT_EQ(flow_unreachable(), 0) << "without -F";
}

TEST_F(Flow, StopInConstructNeedsEndNode)
{
  ifthen();
  flow_event(FLOW_EV_STOP, nullptr);
  EXPECT_EQ(flow_unreachable(), 0) << "no END node yet: the path goes on";
  endif();
  // The second IF repeats the first one exactly. The END node made by this RETURN is the sole
  // difference, and it turns the answer after STOP from reachable to unreachable.
  flow_event(FLOW_EV_RETURN, nullptr); // makes the END node
  ifthen();
  flow_event(FLOW_EV_STOP, nullptr);
  EXPECT_NE(flow_unreachable(), 0);
  endif();
  EXPECT_EQ(flow_unreachable(), 0) << "the FALSE branch reaches END IF";
}

TEST_F(Flow, StatementOrderCheckGives103OnlyWithFlow)
{
  cur_unit_kind = SC_SUB;
  // Label 5 is not placed anywhere, so the statement that follows the jump has no way in.
  flow_goto(label(5));
  fillstmt("", "X=1", 2);
  clrstmt();
  stmtorder(SECT_EXEC, SECT_EXEC);
  EXPECT_EQ(countmsg(103), 1);
  flowon = false;
  // Without this the message of the first call would still be counted in the second check.
  clearmsgs();
  stmtorder(SECT_EXEC, SECT_EXEC);
  EXPECT_EQ(countmsg(103), 0);
}

TEST_F(Flow, EveryJumpFormReducesWithoutWarnings)
{
  locsym *x = var("X");
  labelrec *l10 = label(10), *l20 = label(20), *l30 = label(30);
  flow_cond_jump(l10);
  flow_arith_if(l10, nullptr, l20, "X-1");
  flow_label(l10);
  // A computed GO TO is fed as a series: number 0 without a label first, then one call for each
  // target, numbered from 1. The assigned GO TO below works the same way.
  flow_computed_goto(0, nullptr);
  flow_computed_goto(1, l20);
  flow_computed_goto(2, l30);
  flow_label(l20);
  flow_assigned_goto(0, nullptr);
  flow_assigned_goto(1, l30);
  flow_label(l30);
  flow_event(FLOW_EV_ENTRY, nullptr);
  use(x, QB_REF);
  flow_event(FLOW_EV_WHERE, "M");
  flow_event(FLOW_EV_CYCLE, nullptr);
  std::string err = finish({x});
  EXPECT_EQ(err.find("incomplete block"), std::string::npos) << err;
  ASSERT_NE(flowunit.expr, nullptr);
  // X is referenced and has no set anywhere in the unit, which gives the plain number 500.
  EXPECT_EQ(reported(), std::vector<int>{500});
}

TEST_F(Flow, ElseIfChainsAndUnrolledLoopsLeaveNoPendingBlock)
{
  locsym *x = var("X"), *i = var("I");
  flowunroll = true;
  ifthen("A");
  use(x, QB_REF);
  // An ELSE IF is fed as the ELSE of the outer IF followed by a new IF one level deeper. Two
  // levels are then open, so the chain needs two ENDIF events: endif() closes the inner IF, and
  // the event after it closes the outer one.
  flow_event(FLOW_EV_ELSE, nullptr); // ELSE IF (B) THEN
  nesttab[nestdepth].kind = NEST_ELSEIF;
  ifthen("B");
  use(x, QB_SET);
  elseblk();
  endif();
  flow_event(FLOW_EV_ENDIF, nullptr);
  nestdepth--;
  // With unrolling on, both a loop that surely runs and one that may be skipped must be closed
  // completely.
  for (int sign : {1, 0}) {
    doloop(sign, i);
    use(x, QB_REF);
    use(x, QB_SET);
    enddo();
  }
  std::string err = finish({x});
  EXPECT_EQ(err.find("incomplete block"), std::string::npos) << err;
  // The first reference to X, in the branch for A, has no set before it. The later ones add no
  // message because flowall is off.
  EXPECT_EQ(reported().size(), 1u);
}

TEST_F(Flow, PendingBlocksAreReportedOnStandardError)
{
  ifthen(); // never closed
  // No variable is passed, so the text comes from END and the reduction and not from a report on a
  // variable.
  std::string err = finish({});
  EXPECT_NE(err.find("FLOW:  warning... there is an incomplete block, node->to->exit bad\n"), std::string::npos) << err;
  EXPECT_NE(err.find("FLOW:  node type 5, line 1\n"), std::string::npos) << err;
}

// ======================================================================================
// References before any set
// ======================================================================================

TEST_F(Flow, ReferenceInThenSetInElse)
{
  locsym *x = var("X");
  ifthen();
  line(3);
  use(x, QB_REF);
  elseblk();
  use(x, QB_SET);
  endif();
  finish({x});
  // The set lies in the other branch, so it does not come before the reference, but its presence
  // in the unit gives 501 instead of 500.
  ASSERT_EQ(reported(), std::vector<int>{501});
  const raisedmsg *m = findmsg(501);
  EXPECT_EQ(m->loc, -30003);
  EXPECT_EQ(msgline, 3);
  flowon = false;
  // The graph is ended a second time with the analysis off. The old message has to go first, or
  // the list would not be empty.
  clearmsgs();
  finish({x});
  EXPECT_TRUE(reported().empty()) << "nothing without -F";
}

TEST_F(Flow, SetOnEveryPathOrByTheLoopItself)
{
  locsym *x = var("X"), *i = var("I");
  ifthen();
  use(x, QB_SET);
  elseblk();
  use(x, QB_SET);
  endif();
  use(x, QB_REF);
  // Set and reference lie in one use, and the set counts first, so the DO statement does not
  // report its own control variable.
  use(i, QB_SET | QB_REF); // DO I = 1, 10: the control variable in one use
  doloop(1, i);
  use(i, QB_REF);
  enddo();
  finish({x, i});
  EXPECT_TRUE(reported().empty());
}

TEST_F(Flow, SetInsideLoopsThatMayBeSkipped)
{
  locsym *x = var("X"), *y = var("Y"), *i = var("I"), *j = var("J");
  use(i, QB_SET | QB_REF);
  // The sign 1 promises at least one pass, so the set of X surely comes before the reference
  // below. The loop over J has sign 0 and may be skipped, which leaves a path to Y without a set.
  doloop(1, i); // DO I = 1, 10
  use(x, QB_SET);
  enddo();
  use(x, QB_REF);
  use(j, QB_SET | QB_REF);
  doloop(0, j); // DO J = 1, N
  use(y, QB_SET);
  enddo();
  line(9);
  use(y, QB_REF);
  finish({x, y, i, j});
  ASSERT_EQ(reported(), std::vector<int>{502});
  EXPECT_EQ(msgline, 9);
  // Two paths lead to the reference, through the loop or past it, and one of them has no set: 1 of
  // 2, or 50 percent.
  EXPECT_EQ(msgargs[1].number, 50);
  EXPECT_EQ(msgargs[2].real, 1);
  EXPECT_EQ(msgargs[3].real, 2);
}

TEST_F(Flow, AllReportsEveryOffendingReference)
{
  locsym *x = var("X");
  for (bool all : {false, true}) {
    // Each round needs a fresh graph. SetUp also puts the switches back to their defaults, so the
    // setting under test has to be made after it.
    SetUp();
    flowall = all;
    ifthen();
    use(x, QB_SET);
    endif();
    line(5);
    use(x, QB_REF);
    line(6);
    use(x, QB_REF | QB_ACT);
    finish({x});
    EXPECT_EQ(reported().size(), all ? 2u : 1u) << "all " << all;
    TearDown();
  }
}

TEST_F(Flow, TrueAndFalseWithoutReferencesCountOnce)
{
  locsym *x = var("X");
  for (bool abbrev : {true, false}) {
    SetUp();
    flowabbrev = abbrev;
    ifthen();
    elseblk();
    endif();
    use(x, QB_REF);
    finish({x});
    ASSERT_EQ(reported(), std::vector<int>{500});
    EXPECT_EQ(msgargs[3].real, abbrev ? 1 : 2) << "abbreviated, the IF makes one path";
    TearDown();
  }
}

TEST_F(Flow, SavedAndCrayPointerForms)
{
  struct Case {
    const char *what;
    bool save;
    uint8_t flags;
    uint64_t usage;
    int expect;
    const char *insert;
  };
  // The pointer forms take 520 whether or not the variable is saved: the pointer row has save on
  // and still does not give 510. In the last row the QB_RBS bit suppresses the message altogether.
  static const Case cases[] = {
    {"plain",           false, 0,           0,      500, nullptr},
    {"saved",           true,  0,           0,      510, nullptr},
    {"pointee",         false, CP_PTRBASED, 0,      520, "local pointer based variable"},
    {"pointer",         true,  CP_POINTER,  0,      520, "local pointer"},
    {"pointee and RBS", false, CP_PTRBASED, QB_RBS, 0,   nullptr},
  };
  for (const Case &c : cases) {
    SetUp();
    locsym *x = var("X");
    flowsave = c.save;
    x->flags = c.flags;
    // This must come before use(), which adds QB_REF to the preset bits; the other way round the
    // assignment would wipe the reference out.
    x->usage = c.usage;
    use(x, QB_REF);
    finish({x});
    std::vector<int> want;
    if (c.expect) want.push_back(c.expect);
    EXPECT_EQ(reported(), want) << c.what;
    if (c.insert) {
      EXPECT_STREQ(msgargs[4].text, c.insert) << c.what;
    }
    TearDown();
  }
}

TEST_F(Flow, NumberingOverEveryCombination)
{
  std::set<int> seen;
  for (int bits = 0; bits < 256; bits++) {
    bool ca = bits & 1, b = bits & 2, s = bits & 4, n = bits & 8, v = bits & 16, a = bits & 32, p = bits & 64,
         rbs = bits & 128;
    int num = flow_msgnum(ca, b, s, n, v, a, p, rbs);
    // The expected number is worked out here independently of flow_msgnum. For bits 21, which is 1
    // + 4 + 16, ca, s and v are true: the base is 504, v adds 10, and the result is 514. When p is
    // true its 20 replaces the 10 of v and is not added to it.
    int base = ca && v && (s || b) ? 504 : s || n || (b && ca) ? 501 : 500;
    if (!ca) base += 2;
    int want = base + (a ? 5 : 0) + (p ? 20 : v ? 10 : 0);
    if (p && want == 520 && rbs) want = 0;
    EXPECT_EQ(num, want) << bits;
    if (num) seen.insert(num);
  }
  // A base of 504 needs v, and then at least 10 is added, so 504 and 509 themselves cannot come
  // out, while 514, 519, 524 and 529 can.
  std::set<int> reachable;
  for (int n = 500; n <= 529; n++)
    if (n != 504 && n != 509) reachable.insert(n);
  EXPECT_EQ(seen, reachable);
  for (int n : reachable) {
    ASSERT_NE(msgtext[n], nullptr) << n;
    std::string t = msgtext[n];
    EXPECT_NE(t.find("%3"), std::string::npos) << n;
    // The fourth insert carries the kind of pointer, so the texts from 520 on must have a place
    // for it and the lower ones must not.
    EXPECT_EQ(t.find("%4") != std::string::npos, n >= 520) << n;
  }
}

TEST(FlowNumbers, PercentStaysInRange)
{
  EXPECT_EQ(flow_percent(1, 2, false), 50);
  // A tenth of a percent is raised to 1, and 99.9 is held at 99, so the print shows neither 0 nor
  // 100. Infinity divided by infinity is not a number and has to end at 1 as well.
  EXPECT_EQ(flow_percent(1, 1000, false), 1);
  EXPECT_EQ(flow_percent(999, 1000, false), 99);
  EXPECT_EQ(flow_percent(5, 5, true), 99);
  EXPECT_EQ(flow_percent(HUGE_VAL, HUGE_VAL, false), 1);
  EXPECT_EQ(flow_percent(1, HUGE_VAL, false), 1);
}

// ======================================================================================
// Path and expression print
// ======================================================================================

TEST_F(Flow, PathSelectionPrintsPaths)
{
  locsym *x = var("X");
  flowexpr = true;
  flowpath sel{};
  // Three paths are asked for, but just one path reaches the reference without a set. It is
  // printed as number 1, repeated once as number 2, and then the print stops.
  sel.first = 1;
  sel.last = 3;
  flowpaths = &sel;
  ifthen("A.GT.0");
  use(x, QB_SET);
  endif();
  line(7);
  use(x, QB_REF);
  setoutfp(openstdout());
  // The paths go to standard output and the expression to standard error, so both are captured;
  // finish() takes care of the second.
  testing::internal::CaptureStdout();
  std::string err = finish({x});
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(reported(), std::vector<int>{502});
  // In the print, * joins steps in sequence and + separates alternatives: X is set in the THEN
  // branch or nothing happens (1), and then X is referenced.
  EXPECT_NE(err.find("        Path expression: (1*((X=S+1)*X=R))\n"), std::string::npos) << err;
  EXPECT_NE(out.find("     Path #1:  Line 1, started at beginning\n"), std::string::npos) << out;
  EXPECT_NE(out.find("               Line 1, if (A.GT.0) = FALSE\n"), std::string::npos) << out;
  EXPECT_NE(out.find("               Line 7, symbol X is referenced\n"), std::string::npos) << out;
  EXPECT_NE(out.find("     Path #2:  "), std::string::npos) << "beyond the last path, the last once more: " << out;
  EXPECT_EQ(out.find("Path #3:"), std::string::npos) << out;
}

// Each path number selects another clear path; beyond the last, the last is printed once more.
TEST_F(Flow, PathNumbersSelectEveryClearPath)
{
  locsym *x = var("X");
  // The IF blocks for A and C do not touch X. Without abbreviation their two branches stay apart
  // and count as different paths.
  flowabbrev = false;
  flowpath sel{};
  sel.last = 9;
  flowpaths = &sel;
  for (const char *cond : {"A", "B", "C"}) {
    ifthen(cond);
    if (*cond == 'B') use(x, QB_SET);
    elseblk();
    endif();
  }
  line(50);
  use(x, QB_REF);
  setoutfp(openstdout());
  testing::internal::CaptureStdout();
  finish({x});
  std::string out = testing::internal::GetCapturedStdout();
  std::set<std::string> paths;
  for (int n = 1; n <= 5; n++) {
    std::string head = "     Path #" + std::to_string(n) + ":  ";
    size_t at = out.find(head), end = out.find("\n\n", at);
    // A missing heading has to stop the test here, because the substr below would throw on that
    // position.
    ASSERT_NE(at, std::string::npos) << head << out;
    std::string path = out.substr(at + head.size(), end - at - head.size());
    EXPECT_NE(path.find("if (B) = FALSE"), std::string::npos) << path;
    EXPECT_EQ(path.find("DOES NOT EXIST"), std::string::npos) << path;
    paths.insert(path);
  }
  // B must be false for X to stay unset, while A and C are free, which makes 2 * 2 = 4 clear
  // paths. Number 5 repeats the fourth, so five prints give four different texts.
  EXPECT_EQ(paths.size(), 4u) << out;
  EXPECT_EQ(out.find("Path #6:"), std::string::npos) << out;
}

TEST_F(Flow, DebugDumpsNameSegments)
{
  locsym *x = var("X");
  flowdebugexpr = flowdebugpaths = true;
  use(x, QB_SET);
  // No variable is passed, so these dumps come from the reduction itself.
  std::string err = finish({});
  EXPECT_NE(err.find("FLOW:      Expr for "), std::string::npos) << err;
  EXPECT_NE(err.find("X=S"), std::string::npos) << err;
  EXPECT_NE(err.find("FLOW:          a) Line 1, started at beginning\n"), std::string::npos) << err;
  testing::internal::CaptureStderr();
  flow_expr_debug(nullptr, x);
  err = testing::internal::GetCapturedStderr();
  for (const char *head : {"Relevant: ", "Abbreviation: ", "Shortened: "})
    EXPECT_NE(err.find(head), std::string::npos) << head << err;
}

// ======================================================================================
// Size, depth and density
// ======================================================================================

TEST_F(Flow, HundredIfBlocksAbbreviatedOrNot)
{
  locsym *x = var("X"), *y = var("Y");
  for (bool abbrev : {true, false}) {
    SetUp();
    flowabbrev = abbrev;
    for (int i = 0; i < 100; i++) {
      line(10 + i);
      ifthen();
      use(y, QB_SET);
      if (i == 50) use(x, QB_REF);
      endif();
    }
    use(x, QB_SET);
    finish({x, y});
    EXPECT_EQ(reported().size(), 1u) << "abbrev " << abbrev;
    EXPECT_EQ(msgline, 60);
    TearDown();
  }
}

TEST_F(Flow, UnitBeyondTheRangeOfPathCounts)
{
  locsym *x = var("X");
  use(x, QB_REF | QB_SET); // the set comes first within one use
  // Each block doubles the number of paths, and 2 to the power 1200 is far beyond the largest
  // double, about 2 to the power 1024. The counts become infinite, and the percentage for Y must
  // still come out between 1 and 99.
  for (int i = 0; i < 1200; i++) {
    ifthen();
    use(x, QB_SET);
    elseblk();
    endif();
  }
  flowabbrev = false;
  doloop(0, nullptr);
  use(x, QB_INDET);
  enddo();
  locsym *y = var("Y");
  ifthen();
  use(y, QB_SET);
  endif();
  use(y, QB_REF);
  finish({x, y});
  ASSERT_EQ(reported(), std::vector<int>{502});
  EXPECT_GE(msgargs[1].number, 1);
  EXPECT_LE(msgargs[1].number, 99);
}

TEST_F(Flow, DenseComputedJumpsEndQuickly)
{
  constexpr int N = 40;
  locsym *x = var("X");
  flowexpr = true;
  std::vector<labelrec *> labels;
  for (int i = 0; i < N; i++) labels.push_back(label(10 * (i + 1)));
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < N; i++) {
    line(100 + i);
    flow_label(labels[i]);
    // In the first round both conditions hold, and the reference is fed before the set, so X is
    // unset there on the way in from the start of the unit.
    if (i % 3 == 0) use(x, QB_REF);
    if (i % 7 == 0) use(x, QB_SET);
    flow_computed_goto(0, nullptr);
    // Every label jumps to all 40, itself and earlier ones included, which gives 1600 jumps with
    // loops across the whole unit. The time limit is loose and is meant to catch growth that
    // explodes, not small slowdowns.
    for (int j = 0; j < N; j++) flow_computed_goto(j + 1, labels[j]);
  }
  std::string err = finish({x});
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(secs, 20.0);
  EXPECT_EQ(err.find("incomplete block"), std::string::npos);
  EXPECT_EQ(reported().size(), 1u);
  size_t at = err.find("        Path expression: ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_LT(err.size() - at, 4200u) << "the expression print is cut";
}

// Nesting beyond the guard is not examined and does not take the stack down.
TEST_F(Flow, DeepExpressionsAreWalkedWithoutRecursion)
{
  locsym *x = var("X");
  qlist *pool = qcreate(0, "deep test");
  locxref *ref = (locxref *)qcalloc(pool, sizeof(locxref));
  ref->sym = x;
  ref->usage = QB_REF;
  flow_expr *e = (flow_expr *)qcalloc(pool, sizeof(flow_expr));
  e->refs = ref;
  // Each step puts a new node above the tree so far, as its left child, giving a chain of 200000
  // levels with the reference at the bottom. A walk with one stack frame per level would risk
  // running out of stack.
  for (int i = 0; i < 200000; i++) {
    flow_expr *p = (flow_expr *)qcalloc(pool, sizeof(flow_expr));
    p->op = i % 2 ? FE_SEQ : FE_ALT;
    p->left = e;
    e = p;
  }
  flowres r;
  // The answer is 0 although the bottom of the tree holds an unset reference, because nesting this
  // deep is given up.
  EXPECT_EQ(flow_paths(x, e, 0, 0, 1, 1, &r, 0), 0);
  testing::internal::CaptureStderr();
  flow_expr_print(e, stderr, true);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_LT(err.size(), 4200u);
  flow_expr *c = flow_relevant(pool, e, x);
  EXPECT_EQ(flow_simplify(c), 0);
  flow_abbreviate(c);
  // Nothing is checked after this call; coming back from it is the test.
  flow_detect(e, x);
  qdelete(pool);
}

} // namespace
