// Word options of -Z, -X, -T, -F, -C and -M called on hand-made option slots, and the -X rule
// list they build.
#include "driver/driver.h"
#include "global/global.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

using testing::ExitedWithCode;

// Option slots with the given values for one slot (state on).
struct slots {
  optslot s[NOPTSLOTS] = {};
  // Chains the words in the order given: tail points at the link to fill next, so the first word
  // lands in values and no empty-list case is needed.
  slots(int slot, std::initializer_list<const char *> words)
  {
    optval **tail = &s[slot].values;
    s[slot].state = OS_ON;
    for (const char *w : words) {
      optval *v = (optval *)qcalloc(runpermpool(), sizeof(optval));
      v->text = qstrdup(runpermpool(), w);
      *tail = v;
      tail = &v->next;
    }
  }
};

// The help words print a section of the help file: the one of the source tree.
static void helpfile() { setenv("QUARNCFG", QUARN_SOURCE_DIR "/data", 1); }

// The result is the index of the word in the table or a WM_ code, and value receives the text
// after '='. "libc" begins only libcom, giving 0, while "lib" begins libcom and libext and is
// ambiguous.
TEST(WordMatch, LeadingLettersExactAndAmbiguous)
{
  static const char *const t[] = {"libcom", "libext", "help", "hpf", "no", "noexit"};
  const char *value;
  EXPECT_EQ(wordmatch("libc", t, 6, &value), 0);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(wordmatch("lib", t, 6, &value), WM_AMBIGUOUS);
  EXPECT_EQ(wordmatch("h", t, 6, &value), WM_AMBIGUOUS);
  EXPECT_EQ(wordmatch("no", t, 6, &value), 4); // exact beats the longer noexit
  EXPECT_EQ(wordmatch("hpf=3", t, 6, &value), 3);
  EXPECT_STREQ(value, "3");
  // Input may be shorter than a table word but not longer, and an empty word before '=' matches
  // nothing rather than everything.
  EXPECT_EQ(wordmatch("libcomx", t, 6, &value), WM_NONE);
  EXPECT_EQ(wordmatch("=x", t, 6, &value), WM_NONE);
}

// A word is taken only in its exact case and full length: "showGLO" gives 1, "showglo" and
// "skinnyx" give 2. The number in "crunchname12" is part of an accepted form.
TEST(WordInternal, ExactCaseSensitiveWords)
{
  ztables = showglo = skinny = false;
  treeshrink = treechop = 0;
  EXPECT_EQ(optinternal("deb9"), 1);
  EXPECT_TRUE(ztables);
  EXPECT_EQ(optinternal("showGLO"), 1);
  EXPECT_TRUE(showglo);
  EXPECT_EQ(optinternal("showglo"), 2);
  EXPECT_EQ(optinternal("TITLE"), 2);
  EXPECT_EQ(optinternal("skinnyx"), 2);
  EXPECT_EQ(optinternal("crunchname12"), 1);
  EXPECT_EQ(optinternal("qmsane"), 1);
  EXPECT_TRUE(qmsanemode);
  // The mode is global, so it is switched off again before other tests allocate.
  qmsanemode = false;
  EXPECT_EQ(optinternal("title"), 0);
  EXPECT_EQ(optinternal("curdir="), 1); // no directory: nothing to change
}

TEST(WordInternal, TreeLimits)
{
  treeshrink = treechop = 0;
  EXPECT_EQ(optinternal("treeshrink5"), 1);
  EXPECT_EQ(optinternal("treechop=12"), 1);
  EXPECT_EQ(treeshrink, 5);
  EXPECT_EQ(treechop, 12);
  // Zero, letters, a number too large for 32 bits and a missing number are all accepted as the
  // word yet leave the earlier limit of 5 in place.
  for (const char *ignored : {"treeshrink0", "treeshrinkx", "treeshrink99999999999", "treeshrink"})
    EXPECT_EQ(optinternal(ignored), 1) << ignored;
  EXPECT_EQ(treeshrink, 5);
}

TEST(WordInternal, CurdirFailureEndsTheRun)
{
  // The exit happens in a child process, so the working directory and the other tests are
  // unaffected.
  EXPECT_EXIT(optinternal("curdir=/nonexistent"), ExitedWithCode(4),
              "Unexpected error 0 in mychdir"); // after the warning on the report
}

TEST(WordMisc, WordsAndFlags)
{
  langlevel = 2;
  noexit = libcom = pathignore = ignorelogicals = magiccom = magicshow = false;
  // "magics" is long enough to be accepted, where the bare "magic" is ambiguous. The text after
  // "cpp:" keeps its capitals because folding stops at the colon.
  slots o(OPT_MISC, {"noexit", "libc", "path_ignore", "magics", "cpp:-DFOO", "oldintrin"});
  EXPECT_EQ(optmisc(o.s), 0);
  EXPECT_TRUE(noexit && libcom && pathignore && ignorelogicals && magiccom && magicshow);
  EXPECT_STREQ(cpptext, "-DFOO");
  EXPECT_TRUE(oldintrinmsgs);
  EXPECT_EQ(argcheckmode, -1);
  argcheckmode = 0;
  oldintrinmsgs = false;
  // With '=' there is no colon to stop the folding, so the whole value becomes lower case.
  slots lower(OPT_MISC, {"CPP=-DFOO"});
  EXPECT_EQ(optmisc(lower.s), 0);
  EXPECT_STREQ(cpptext, "-dfoo"); // folded up to the first ':' only
}

TEST(WordMisc, HpfAndAnsiMaxloc)
{
  langlevel = 2;
  hpflevel = 0;
  slots a(OPT_MISC, {"hpf=3"});
  optmisc(a.s);
  EXPECT_EQ(hpflevel, 3);
  EXPECT_FALSE(ansimaxloc);
  // A negative level ends up as 1, not as -2 and not as the 3 left by the previous list.
  slots b(OPT_MISC, {"ansi_maxloc", "hpf=-2"});
  optmisc(b.s);
  EXPECT_EQ(hpflevel, 1);
  EXPECT_TRUE(ansimaxloc);
  hpflevel = 0;
  langlevel = 1;
  // At langlevel 1 the word leaves hpflevel at 0.
  slots c(OPT_MISC, {"hpf"});
  optmisc(c.s);
  EXPECT_EQ(hpflevel, 0);
  langlevel = 2;
}

TEST(WordMisc, EndingWordsAndErrors)
{
  // These three words make optmisc return nonzero, unlike the ordinary words, which return 0.
  slots omp(OPT_MISC, {"omp"}), xomp(OPT_MISC, {"xomp"}), help(OPT_MISC, {"help"});
  EXPECT_NE(optmisc(omp.s), 0);
  EXPECT_NE(optmisc(xomp.s), 0);
  helpfile();
  EXPECT_NE(optmisc(help.s), 0);
  slots lib(OPT_MISC, {"lib"}), magic(OPT_MISC, {"magic"}), bad(OPT_MISC, {"bogus"});
  EXPECT_EXIT(optmisc(lib.s), ExitedWithCode(4), "Ambiguous word\\.");
  EXPECT_EXIT(optmisc(magic.s), ExitedWithCode(4), "Ambiguous word\\.");
  EXPECT_EXIT(optmisc(bad.s), ExitedWithCode(4), "Invalid -M sub-option");
}

// -X: the rules a value leaves, newest first.
static int countrules()
{
  int n = 0;
  for (const xrule *r = xrules; r; r = r->next) n++;
  return n;
}

// One value leaves three rules. Newest first they are the include rule with its selectors, an
// exclude rule without any, and the starting rule that includes everything.
TEST(WordXref, OnlyGivesExcludeAllThenIncludeRule)
{
  slots o(OPT_XREF, {"only-set-common-named.ABC*"});
  ASSERT_EQ(optxref(o.s), 0);
  EXPECT_TRUE(xrefon);
  ASSERT_EQ(countrules(), 3);
  const xrule *inc = xrules, *exc = xrules->next, *all = exc->next;
  EXPECT_EQ(inc->include, 1u);
  EXPECT_EQ(inc->usage, 0x40000000u);
  EXPECT_EQ(inc->kind, 0x1u);
  // A zero selector leaves that property open, so both scalars and arrays can match.
  EXPECT_EQ(inc->cls, 0u);
  EXPECT_STREQ(inc->pattern, "ABC*");
  EXPECT_EQ(exc->include, 0u);
  EXPECT_EQ(exc->usage | exc->kind | exc->cls, 0u);
  EXPECT_EQ(all->include, 1u);
  EXPECT_EQ(all->pattern, nullptr);
  // The arguments are class, kind, usage and name. "ABCD" meets the newest rule and gets 1; the
  // next two calls each miss one selector and fall through to the exclude-all rule.
  EXPECT_EQ(matchxrule(0x80, 0x1, 0x40000000, "ABCD"), 1u);
  EXPECT_EQ(matchxrule(0x80, 0x1, 0x40000000, "XABC"), 0u); // the pattern is not met
  EXPECT_EQ(matchxrule(0x80, 0x20, 0x40000000, "ABC"), 0u); // not a COMMON member
}

TEST(WordXref, NewestMatchingRuleDecides)
{
  const uint64_t used = 0x40000000;
  // The order of the words matters: the dummy exclusion is newest here and is tried before the
  // include rule for used names.
  slots a(OPT_XREF, {"only-used", "no-dummy"});
  optxref(a.s);
  EXPECT_EQ(matchxrule(0x80, 0x2, used, "X"), 0u);  // a used dummy argument
  EXPECT_EQ(matchxrule(0x80, 0x20, used, "X"), 1u); // a used local
  // With the words swapped, the used dummy meets the include rule first. An unused one misses it
  // and stops at the exclude-all rule that "only" added.
  slots b(OPT_XREF, {"no-dummy", "only-used"});
  optxref(b.s);
  EXPECT_EQ(matchxrule(0x80, 0x2, used, "X"), 1u);
  EXPECT_EQ(matchxrule(0x80, 0x2, 0x100, "X"), 0u); // not used
}

TEST(WordXref, NegatedWordsAndSymbolKinds)
{
  slots o(OPT_XREF, {"only-unset-nondummy-arrays"});
  optxref(o.s);
  // The negation is kept as a flag beside the selector bit: the rule then asks for that bit to be
  // absent. Usage 0x20000000 lacks 0x40000000 and passes.
  EXPECT_EQ(xrules->negusage, 1u);
  EXPECT_EQ(xrules->negkind, 1u);
  EXPECT_EQ(xrules->cls, 0x100u);
  EXPECT_EQ(matchxrule(0x100, 0x20, 0x20000000, "A"), 1u);
  EXPECT_EQ(matchxrule(0x100, 0x20, 0x40000000, "A"), 0u); // set
  EXPECT_EQ(matchxrule(0x100, 0x2, 0x20000000, "A"), 0u);  // dummy
  EXPECT_EQ(matchxrule(0x80, 0x20, 0x20000000, "A"), 0u);  // scalar
  // Separate words in the slot give separate rules, so the implicit rule is at the head and the
  // external one follows it.
  slots e(OPT_XREF, {"ext", "and-implicit"});
  optxref(e.s);
  EXPECT_EQ(xrules->usage, 0x400000000u); // a usage bit above 32
  EXPECT_EQ(xrules->next->kind, 0x4u); // "ext" is the storage-class word external
}

// Calls addxrule directly to pin down how a rule treats properties the caller doesn't supply.
TEST(WordXref, ExcludeRuleNeedsItsSelectors)
{
  xrules = nullptr;
  addxrule(1, 0, 0, 0, 0, 0, 0, nullptr);
  addxrule(0, 0, 0, 0, 0x2, 0, 0, nullptr);        // no dummies
  addxrule(0, 0, 0, 0, 0, 0, 0, "SECRET");         // nothing named SECRET
  // With no kind and no name, neither exclude rule can apply, so the oldest rule decides and
  // includes.
  EXPECT_EQ(matchxrule(0x80, 0, 0x100, nullptr), 1u); // kind and name not supplied
  EXPECT_EQ(matchxrule(0x80, 0x2, 0x100, "A"), 0u);
  EXPECT_EQ(matchxrule(0x80, 0x20, 0x100, "SECRET"), 0u);
  xrules = nullptr;
  // An empty list includes nothing, which is why a starting include rule is needed.
  EXPECT_EQ(matchxrule(0, 0, 0, nullptr), 0u);
  // Usage 0 skips the 0x8000 test and gives 1, whereas usage 0x40 is tested, lacks the bit and
  // gives 0.
  addxrule(1, 0, 0x8000, 0, 0, 0, 0, nullptr); // an include rule is tried without usage
  EXPECT_EQ(matchxrule(0x2, 0x4, 0, nullptr), 1u);
  EXPECT_EQ(matchxrule(0x2, 0x4, 0x40, nullptr), 0u);
}

TEST(WordXref, DisplayWords)
{
  // Everything starts false, so the check shows that three words turn on five flags.
  tabularon = xrflinenos = legendon = xreflower = noeqv = false;
  slots a(OPT_XREF, {"tabular", "lowercase", "noeqv"});
  optxref(a.s);
  EXPECT_TRUE(tabularon && xrflinenos && legendon && xreflower && noeqv);
  // Display words add no rule, and the count of one also shows that optxref starts a new list
  // instead of extending the old one.
  EXPECT_EQ(countrules(), 1);
  slots b(OPT_XREF, {"freeform", "linenumbers", "uppercase"});
  optxref(b.s);
  EXPECT_FALSE(tabularon || legendon || xreflower);
  EXPECT_TRUE(xrflinenos);
  slots h(OPT_XREF, {"help"});
  helpfile();
  EXPECT_NE(optxref(h.s), 0);
}

TEST(WordXref, Errors)
{
  // The words of a value have a fixed order: "only" leads, and a usage word such as "set" precedes
  // a storage word such as "common". The doubled hyphen in "only--set" leaves an empty word, which
  // is rejected.
  struct bad {
    const char *value, *text;
  };
  static const bad cases[] = {
    {"used-set",     "Improper order\\."},
    {"common-set",   "Improper order\\."},
    {"set-only",     "Improper order\\."},
    {"tabular-used", "Unexpected word\\."},
    {"only-bogus",   "Unrecognizable word\\."},
    {"only--set",    "Unrecognizable word\\."},
    {"un",           "Ambiguous word\\."},
  };
  for (const bad &c : cases) {
    slots o(OPT_XREF, {c.value});
    EXPECT_EXIT(optxref(o.s), ExitedWithCode(4), c.text) << c.value;
  }
}

TEST(WordTree, DefaultsWordsAndHeads)
{
  slots o(OPT_TREE, {"trim", "noundef", "head=MAIN", "head:Sub", "alpha", "nolib"});
  ASSERT_EQ(opttree(o.s), 0);
  EXPECT_TRUE(treeon && treetrim && treealpha);
  EXPECT_FALSE(treeundef || treelib || treesquish);
  ASSERT_NE(treeheads, nullptr);
  // Heads come out in the order given and in lower case, with either '=' or ':' as separator.
  // fifoget removes what it returns, so the third call finds the queue empty.
  EXPECT_STREQ((const char *)fifoget(treeheads), "main");
  EXPECT_STREQ((const char *)fifoget(treeheads), "sub");
  EXPECT_EQ(fifoget(treeheads), nullptr);
  slots h(OPT_TREE, {"help"});
  helpfile();
  EXPECT_NE(opttree(h.s), 0);
}

TEST(WordTree, GraphicsInDrawingOrder)
{
  slots o(OPT_TREE, {"graphics:C4:B3:C2:C3:C0"});
  ASSERT_EQ(opttree(o.s), 0);
  EXPECT_STREQ(treechars, "\xc4\xb3\xc2\xc3\xc0"); // horizontal, vertical, first, middle, corner
  // The later word wins: "nographics" replaces the five characters just set with the plain ones.
  slots n(OPT_TREE, {"graphics=41:42:43:44:45", "nographics"});
  opttree(n.s);
  EXPECT_STREQ(treechars, "-|+++");
  // Exactly five codes are needed, each a nonzero hex value that fits one byte. So four or six
  // codes, 100, XY, an empty field, 00 and no list at all are refused.
  for (const char *bad : {"graphics:C4:B3:C2:C3", "graphics:C4:B3:C2:C3:C0:C0",
                          "graphics:C4:B3:C2:C3:100", "graphics:C4:B3:C2:C3:XY",
                          "graphics:C4::C2:C3:C0", "graphics:00:B3:C2:C3:C0", "graphics"}) {
    slots b(OPT_TREE, {bad});
    EXPECT_EXIT(opttree(b.s), ExitedWithCode(4), "Graphic tree characters must be given in hex")
      << bad;
  }
  slots u(OPT_TREE, {"bogus"});
  EXPECT_EXIT(opttree(u.s), ExitedWithCode(4), "Unrecognizable word\\.");
}

TEST(WordFlow, PathSelections)
{
  // Paths are pushed onto a global list; starting from null lets the last check prove that two
  // options made just two entries.
  flowpaths = nullptr;
  slots o(OPT_FLOW, {"path:x@sub@12", "Path:Y@Sub@12=3-5"});
  ASSERT_EQ(optflow(o.s), 0);
  EXPECT_TRUE(flowon);
  // The newest path is at the head, so b is the second option. Its "=3-5" fills first and last,
  // which stay 0 when no range is given.
  const flowpath *b = flowpaths, *a = flowpaths->next;
  EXPECT_STREQ(a->symbol, "x");
  EXPECT_STREQ(a->routine, "sub");
  EXPECT_EQ(a->line, 12);
  EXPECT_EQ(a->first, 0.0);
  EXPECT_EQ(a->last, 0.0);
  EXPECT_STREQ(b->symbol, "y");
  EXPECT_EQ(b->line, 12);
  EXPECT_EQ(b->first, 3.0);
  EXPECT_EQ(b->last, 5.0);
  EXPECT_EQ(a->next, nullptr);
}

TEST(WordFlow, WordsAndErrors)
{
  flowdebugtransform = flowabbrev = false;
  // Set first so that "unab" can be seen to clear it. "debug_transform2" also turns on the plain
  // flowdebugtransform.
  flowabbrev = true;
  slots o(OPT_FLOW, {"debug_transform2", "unab", "miss", "EXPR"});
  optflow(o.s);
  EXPECT_TRUE(flowdebugtransform && flowdebugtransform2 && flowmissingref && flowexpr);
  EXPECT_FALSE(flowabbrev);
  slots bad(OPT_FLOW, {"ex"}); // exact words only
  EXPECT_EXIT(optflow(bad.s), ExitedWithCode(4), "Valid dataflow options are:  On, All");
}

TEST(WordCadre, WordsAndErrors)
{
  slots o(OPT_CADRE, {"teamwork=File.x", "ensemble=sys", "ensemble:dir=/tmp", "keepfim"});
  EXPECT_EQ(optcadre(o.s), 0);
  // The ensemble value may be shortened, as "sys" above shows, but "systemx" runs past the word
  // and fails.
  slots noname(OPT_CADRE, {"teamwork"}), sub(OPT_CADRE, {"ensemble=systemx"});
  slots bad(OPT_CADRE, {"bogus"});
  EXPECT_EXIT(optcadre(noname.s), ExitedWithCode(4), "A filename must be given with the -C");
  EXPECT_EXIT(optcadre(sub.s), ExitedWithCode(4), "Valid ensemble options are:  system, function");
  EXPECT_EXIT(optcadre(bad.s), ExitedWithCode(4), "Valid cadre options are:  teamwork, ensemble");
}

TEST(WordMisc, DependFile)
{
  // mkdtemp writes the final name into this array, so it can't be a string literal. The test works
  // inside the new directory because optmisc creates the files it is given.
  char dir[] = "/tmp/quarn-words-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  char back[CWDSIZE];
  ASSERT_NE(getcwd(back, sizeof back), nullptr);
  ASSERT_EQ(chdir(dir), 0);
  langlevel = 2;
  slots eq(OPT_MISC, {"depend=OUT.dep"});
  EXPECT_EQ(optmisc(eq.s), 0);
  EXPECT_NE(depfpno, 0);
  EXPECT_EQ(access("out.dep", F_OK), 0); // folded up to the first ':'
  slots colon(OPT_MISC, {"depend:OUT"});
  EXPECT_EQ(optmisc(colon.s), 0);
  EXPECT_STREQ(depname, "OUT");
  EXPECT_EQ(access("OUT.dep", F_OK), 0); // the default extension
  // The directory doesn't exist, so the file can't be opened: depfpno goes back to 0 although the
  // earlier options had set it.
  slots bad(OPT_MISC, {"depend:nodir/x.dep"});
  EXPECT_EQ(optmisc(bad.s), 0); // reported; the run goes on
  EXPECT_EQ(depfpno, 0);
  EXPECT_TRUE(deppass);
  // The names are relative, so the files are removed before leaving the directory, and rmdir needs
  // it empty.
  unlink("out.dep");
  unlink("OUT.dep");
  ASSERT_EQ(chdir(back), 0);
  rmdir(dir);
}
