// The option parser, options-file words, the options summary, the switch texts for the database
// and the preprocessor command.
#include "driver/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Feeds option words through the parser and checks the resulting slots, the queue of file names
// and the texts derived from them. Parsed holds the slot table and the name queue, both filled by
// parse(); values() and names() turn them into vectors for comparison. Options files go through
// readcfg into the same kind of table, and further calls on one table add to it, as the summary
// test does with two levels. Fatal errors are checked with death tests, since they end the process
// with code 4.
struct Parsed {
  optslot *opts = nullptr;
  fifo *names = fifonew(poolbyname("file"));
};

// Parses the words as a command line (element 0 is the program name).
Parsed parse(std::vector<std::string> words, int level = OL_COMMAND, const char *where = nullptr)
{
  Parsed p;
  std::vector<char *> argv = {nullptr};
  // The parser gets writable pointers into the words themselves, and these buffers last only until
  // parse() returns.
  for (std::string &w : words) argv.push_back(w.data());
  EXPECT_EQ(parseopts(&p.opts, (int)argv.size(), argv.data(), p.names, where, level), 1);
  return p;
}

std::vector<std::string> values(const optslot *opts, int slot)
{
  std::vector<std::string> out;
  for (const optval *v = opts[slot].values; v; v = v->next) out.push_back(v->text);
  return out;
}

// Taking the names empties the queue, so a second call on the same queue returns nothing.
std::vector<std::string> names(fifo *q)
{
  std::vector<std::string> out;
  while (void *p = fifoget(q)) out.push_back((const char *)p);
  return out;
}

// The file stays on disk until the caller removes it.
std::string tempfile(const std::string &text)
{
  char path[] = "/tmp/quarn-opt-XXXXXX";
  int fd = mkstemp(path);
  FILE *fp = fdopen(fd, "w");
  fputs(text.c_str(), fp);
  fclose(fp);
  return path;
}

std::string summary(optslot *opts, int width)
{
  setoutfp(openstdout());
  int saved = pagewidth;
  pagewidth = width;
  testing::internal::CaptureStdout();
  prnopts(opts);
  // The report's own buffer must be flushed before stdout, and both before the capture ends, or
  // the text would be missing from the result.
  flushreport();
  fflush(stdout);
  pagewidth = saved;
  return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(Parseopts, LettersValuesAndNames)
{
  // Letters can share one dash: -gfw turns on three switches and --gf turns two of them off again.
  // A value may be attached, as in -W100, or be the next word, as in -Y 20.
  Parsed p = parse({"-gfw", "a.f", "--gf", "-W100", "-Y", "20", "b.f"});
  EXPECT_EQ(p.opts[OPT_WARN].state, OS_ON);
  EXPECT_EQ(p.opts[OPT_GLOBAL].state, OS_OFF);
  // Switching off also records the level, which tells this slot from one that was never mentioned.
  EXPECT_EQ(p.opts[OPT_FYI].state, OS_OFF);
  EXPECT_EQ(p.opts[OPT_FYI].level, OL_COMMAND);
  EXPECT_EQ(p.opts[7].state, OS_UNUSED); // no switch uses slot 7
  EXPECT_EQ(values(p.opts, OPT_WIDTH), std::vector<std::string>{"100"});
  EXPECT_EQ(values(p.opts, OPT_LPP), std::vector<std::string>{"20"});
  EXPECT_EQ(names(p.names), (std::vector<std::string>{"a.f", "b.f"}));
}

TEST(Parseopts, ValueListsAndCommas)
{
  Parsed p = parse({"-Ia,b", "-I", "c,", "d", "-o", "F:L,C", "-Vcray", "-Vsun"});
  // The comma at the end of "c," continues the list, so the next word, d, is a value and not a
  // file name, and an empty value stays between them. The -o text keeps its comma, because that
  // switch takes a single value.
  EXPECT_EQ(values(p.opts, OPT_PATH), (std::vector<std::string>{"a", "b", "c", "", "d"}));
  EXPECT_EQ(values(p.opts, OPT_TMPL), std::vector<std::string>{"F:L,C"});
  EXPECT_EQ(values(p.opts, OPT_SYSTEM), std::vector<std::string>{"sun"}); // one value: replaced
  Parsed q = parse({"-Da", "--D"});
  // Switching off drops the values gathered so far.
  EXPECT_EQ(q.opts[OPT_CPPDEF].state, OS_OFF);
  EXPECT_TRUE(values(q.opts, OPT_CPPDEF).empty());
}

TEST(Parseopts, LanguageLevelsExcludeEachOther)
{
  Parsed p = parse({"-3", "-7"});
  EXPECT_EQ(p.opts[OPT_F77].state, OS_ON);
  // The level that loses is switched off explicitly, so its slot carries the command level too.
  // The later switch wins, in whichever order the two are given.
  EXPECT_EQ(p.opts[OPT_F2003].state, OS_OFF);
  EXPECT_EQ(p.opts[OPT_F2003].level, OL_COMMAND);
  p = parse({"-7", "-9"});
  EXPECT_EQ(p.opts[OPT_F77].state, OS_OFF);
  EXPECT_EQ(p.opts[OPT_F90].state, OS_ON);
}

TEST(Parseopts, AssessSetsStatisticsAndOptionalValues)
{
  // For -X the word "enable" is a setting and not a value: the switch goes on with an empty list.
  // The word "used" after -T is kept as a value.
  Parsed p = parse({"-AN", "-Xenable", "-Tused"});
  EXPECT_EQ(p.opts[OPT_STAT].state, OS_ON);
  EXPECT_EQ(p.opts[OPT_XREF].state, OS_ON);
  EXPECT_TRUE(values(p.opts, OPT_XREF).empty());
  EXPECT_EQ(values(p.opts, OPT_TREE), std::vector<std::string>{"used"});
  // "DIS" is accepted in capitals and shortened, and it removes the value that the earlier -X had
  // stored.
  p = parse({"-Xonly-set", "-XDIS"});
  EXPECT_EQ(p.opts[OPT_XREF].state, OS_OFF);
  EXPECT_TRUE(values(p.opts, OPT_XREF).empty());
}

TEST(Parseopts, InvertedRowAndWhere)
{
  Parsed p = parse({"-2"}, OL_LOCAL, "quarn.cfg");
  EXPECT_EQ(p.opts[OPT_NOI4].state, OS_ON);
  EXPECT_EQ(p.opts[OPT_NOI4].level, OL_LOCAL);
  EXPECT_STREQ(p.opts[OPT_NOI4].where, "quarn.cfg");
  // The slot holds the negated sense, so switching this row on turns the slot off, just as -2
  // turned it on.
  setswitch(&switchtab[2], nullptr, 1, nullptr, OL_COMMAND, p.opts, p.names); // I4 on
  EXPECT_EQ(p.opts[OPT_NOI4].state, OS_OFF);
}

TEST(ParseoptsDeath, Errors)
{
  EXPECT_EXIT(parse({"x.f", "-W"}), testing::ExitedWithCode(4), "Missing value on switch -W");
  // A word that starts with a dash is not taken as the missing value. Within a group such as -gk,
  // the message names only the letter it does not know.
  EXPECT_EXIT(parse({"-W", "-g"}), testing::ExitedWithCode(4), "Missing value on switch -W");
  EXPECT_EXIT(parse({"-gk"}), testing::ExitedWithCode(4), "unknown switch -k");
  EXPECT_EXIT(parse({"-k"}, OL_USER, "my.cfg"), testing::ExitedWithCode(4), "unknown switch -k \\(in my.cfg\\)");
}

TEST(BadswvalDeath, TextFileAndHelp)
{
  Parsed p = parse({"-W", "12"}, OL_EXPANDED, "w.opt");
  // The middle of the pattern accepts any lines between the message and the closing hint, so the
  // wording there can change without breaking the test.
  EXPECT_EXIT(badswval(OPT_WIDTH, p.opts[OPT_WIDTH].values, "Try this."), testing::ExitedWithCode(4),
              "illegal switch value -W 12 \\(in w.opt\\)\n(.|\n)*Try this.");
}

TEST(Readcfg, WordsOfALine)
{
  // The exclamation mark hides the rest of its line, so -w stays off. Quotes keep the blank in "A
  // B" but not the comma, which still separates C. A comma standing alone is skipped, and an
  // unpaired quote is dropped from the value x.
  std::string path = tempfile("-g ! -w\n"
                              "\t-D\"A B,C\" , -u\n"
                              "-Ix\"\n"
                              "file.f \"q r.f\"\n");
  optslot *opts = nullptr;
  fifo *q = fifonew(poolbyname("file"));
  ASSERT_EQ(readcfg(&opts, q, path.c_str(), 1, OL_EXPANDED), 1);
  EXPECT_EQ(opts[OPT_GLOBAL].state, OS_ON);
  EXPECT_EQ(opts[OPT_WARN].state, OS_OFF);
  EXPECT_EQ(opts[OPT_USAGE].state, OS_ON);
  EXPECT_EQ(opts[OPT_USAGE].level, OL_EXPANDED);
  EXPECT_STREQ(opts[OPT_USAGE].where, path.c_str());
  EXPECT_EQ(values(opts, OPT_CPPDEF), (std::vector<std::string>{"A B", "C"}));
  EXPECT_EQ(values(opts, OPT_PATH), std::vector<std::string>{"x"});
  EXPECT_EQ(names(q), (std::vector<std::string>{"file.f", "q r.f"}));
  remove(path.c_str());
}

TEST(Readcfg, LongLineKeepsItsStart)
{
  // The 600 blanks push -w past the part of the line that is kept. The remainder must be discarded
  // up to the line end, so that -g is still read as a line of its own.
  std::string path = tempfile("-u" + std::string(600, ' ') + "-w\n-g\n");
  optslot *opts = nullptr;
  fifo *q = fifonew(poolbyname("file"));
  ASSERT_EQ(readcfg(&opts, q, path.c_str(), 1, OL_EXPANDED), 1);
  EXPECT_EQ(opts[OPT_USAGE].state, OS_ON);
  EXPECT_EQ(opts[OPT_WARN].state, OS_OFF); // beyond the kept characters
  EXPECT_EQ(opts[OPT_GLOBAL].state, OS_ON);
  remove(path.c_str());
}

TEST(ReadcfgDeath, SelfAndMissing)
{
  // The file is created empty first because its text has to contain its own path.
  std::string path = tempfile("");
  FILE *fp = fopen(path.c_str(), "w");
  fprintf(fp, "-E%s\n", path.c_str());
  fclose(fp);
  optslot *opts = nullptr;
  fifo *q = fifonew(poolbyname("file"));
  EXPECT_EXIT(readcfg(&opts, q, path.c_str(), 1, OL_EXPANDED), testing::ExitedWithCode(4), "is named again");
  EXPECT_EXIT(readcfg(&opts, q, "/nonexistent/x.opt", 1, OL_EXPANDED), testing::ExitedWithCode(4),
              "can't open config file /nonexistent/x.opt for input");
  // The fourth argument says whether the file must exist: with 0 a missing file is no error and
  // the result is still 1.
  EXPECT_EQ(readcfg(&opts, q, "/nonexistent/quarn.cfg", 0, OL_LOCAL), 1);
  remove(path.c_str());
}

TEST(Prnopts, LevelsRepeatsAndWrap)
{
  Parsed p = parse({"-u"}, OL_LOCAL, "quarn.cfg");
  std::vector<std::string> words = {"-w", "-Da", "-Db", "-Da", "-Xonly.named.tez4170z"};
  std::vector<char *> argv = {nullptr};
  for (std::string &w : words) argv.push_back(w.data());
  // Parsing into the same slots at a second level is what gives the summary its two headed rows.
  parseopts(&p.opts, (int)argv.size(), argv.data(), p.names, nullptr, OL_COMMAND);
  // A repeated value appears once, at its last position, so a, b, a becomes b,a. The switches do
  // not follow the order given: -D comes before -w.
  EXPECT_EQ(summary(p.opts, 79), "Local options:  -u\nCommand options:  -Db,a -w -x\n");

  Parsed w = parse({"-Dalpha,beta,gamma,delta,epsilon"});
  // Heading and first values take 36 of the 40 columns, and ",delta" would need 42. The row breaks
  // at the comma, and the next one repeats -D so that it can be read by itself.
  EXPECT_EQ(summary(w.opts, 40), "Command options:  -Dalpha,beta,gamma\n"
                                 "                  -Ddelta,epsilon\n");
}

TEST(Optstrings, EverySetting)
{
  Parsed p = parse({"-g", "--w", "-Da,b", "-Xused"});
  static std::vector<std::string> texts;
  texts.clear();
  // The lambda captures nothing, which it can do because the vector is static; being static, it
  // also has to be cleared before use.
  optstrings(p.opts, [](const char *t) { texts.push_back(t); });
  auto has = [&](const char *t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  EXPECT_TRUE(has("-g"));
  // A switch that is off or was never given is passed on with two dashes. The first value comes
  // with its letter and later ones with a leading comma.
  EXPECT_TRUE(has("--w"));
  EXPECT_TRUE(has("--f"));
  EXPECT_TRUE(has("-Da"));
  EXPECT_TRUE(has(",b"));
  EXPECT_TRUE(has("--W"));
  EXPECT_TRUE(has("-Xused"));
  EXPECT_TRUE(has("-- ")); // rows without a letter, such as I4
}

TEST(Bldcppcmd, QuotedValuesAndUserText)
{
  Parsed p = parse({"-#/usr/bin/cpp -P", "-DA=1", "-D", "B=it's", "-I", "my dir"});
  cpptext = (char *)"-traditional";
  bldcppcmd(p.opts);
  // Only values the shell would split or misread are quoted: A=1 stays bare. The apostrophe in
  // "it's" closes the quotes, is escaped and opens them again. The user's text comes last.
  EXPECT_STREQ(cppcmd, "/usr/bin/cpp -P -DA=1 -D'B=it'\\''s' -I'my dir' -traditional");
  EXPECT_FALSE(cppall);
  // Reset so that the second command shows the bare default; otherwise the extra text would be
  // appended there as well.
  cpptext = nullptr;
  Parsed q = parse({"-p"});
  bldcppcmd(q.opts);
  EXPECT_STREQ(cppcmd, "/lib/cpp");
  EXPECT_TRUE(cppall);
}
