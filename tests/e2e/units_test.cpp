// Program units and constructs through the real program: headings and their suffixes, ENTRY,
// CONTAINS, prefixes, statement functions, the IF and DO families with their closing checks,
// CYCLE and EXIT, the construct stack's limit, the ENTRY table's limit, type-bound procedures,
// separate module procedures and the construct statements of later standards.
#include "run.h"

#include <gtest/gtest.h>

struct Case {
  const char *name;
  const char *args;    // switches before the fixture
  const char *fixture; // under tests/fixtures/units/
  const char *expect;  // "fragment" must appear, "fragment=N" exactly N times; separated by '|'
  int status;          // exit status, or -1 when any status but 4 will do
};

static const Case cases[] = {
  {"unnamed BLOCK DATA units",  "",       "blockdata.f",   ":Blockdata line|:Blockdata2 line", 3},
  {"RESULT naming the function", "",      "result.f90",    "#22-=1|#20-=1", 3},
  {"alternate returns",         "-w",     "altret.f90",    "#600-=1", 2},
  {"ENTRY in module and main",  "-w",     "entry.f90",     "#895-=2|#699-=1|#104-=1", 3},
  {"CONTAINS in DO and nested", "",       "containsdo.f90","#49-=1|#612-=1", 3},
  {"repeated statement-function dummy", "", "stmtfunc.f",  "#41-=1", 3},
  {"prefixes",                  "",       "prefix.f90",    "#748-=1|#39-=1|:F line|:T line|#111-=2|#806-=0", 3},
  {"PURE dummies",              "",       "pure.f90",      "#806-=1|#805-=1|Subroutine S|Function F", 3},
  {"type then SUBROUTINE",      "",       "intsub.f",      ":Program line|#111-=1", 3},
  {"closing with nothing open", "",       "ifs.f90",       "#111-=1|#112-=1|#114-=1|#53-=1", 3},
  {"labelled END DO",           "",       "labdo.f",       "#114-=0", 0},
  {"labelled END DO under AOS", "-V aos", "labdo.f",       "#114-=1", 3},
  {"plain END of module procedures, -9", "-9", "modend.f90", "#709-=1|#710-=1", 3},
  {"DO step and variables",     "-w",     "doloops.f90",   "#747-=1|#768-=1|#601-=3", 3},
  {"real DO control at FORTRAN 77", "-w -7", "doloops.f90", "#601-=0", -1},
  {"CYCLE and EXIT",            "-w",     "cycle.f90",     "#879-=1|#711-=1|#713-=1|#712-=1|#20-=1", 3},
  {"EXIT from a named BLOCK",   "-w",     "blockexit.f90", "#711-=0|#712-=0|#713-=0", 0},
  // Statements of later standards are read: no construct or unit is closed by one or left open
  // by it, and the statements after them are analysed.
  {"later constructs, free form", "-u -w", "later.f90",    "#28-=0|#616-=0|#610-=0|#654-=0|#267-=0|#117-=0|#9039-=0|Program MAIN|#127-=1", 2},
  {"later constructs, fixed form", "-u -w", "later.f",     "#28-=0|#610-=0|#654-=0|#267-=0|#117-=0|#9039-=0|#127-=1", 2},
  {"separate module procedures and a submodule", "-u -f", "submod.f90", "#28-=0|#66-=0|#660-=0|#610-=0|#613-=0|#680-=0|#117-=0|#833-=0", 0},
  {"type-bound procedures",     "",       "typebound.f90", "#28-=0|#267-=0|#612-=0|#642-=0|#660-=0|#729-=0|#853-=0|MAIN line|#111-=1", 3},
};


static void check(const runresult &r, const char *name, const char *expect, int status)
{
  for (const std::string &f : splitlist(expect)) {
    size_t eq = f.rfind('=');
    if (eq != std::string::npos && eq + 1 < f.size() && isdigit((unsigned char)f[eq + 1]))
      EXPECT_EQ(countin(r.out, f.substr(0, eq)), std::stoul(f.substr(eq + 1))) << name << ": " << f << "\n" << r.out;
    else
      EXPECT_NE(r.out.find(f), std::string::npos) << name << ": " << f << "\n" << r.out << r.err;
  }
  if (status >= 0) EXPECT_EQ(r.status, status) << name << "\n" << r.out << r.err;
  else EXPECT_NE(r.status, 4) << name << "\n" << r.err;
}

TEST(Units, Cases)
{
  for (const Case &c : cases) {
    std::vector<std::string> words = splitwords(c.args);
    words.push_back(fixture(std::string("units/") + c.fixture));
    check(runquarn(words), c.name, c.expect, c.status);
  }
}

// The collection pass of -g reports nothing: each message comes once.
TEST(Units, GlobalRunReportsOnce)
{
  runresult r = runquarn({"-g", "-w", fixture("units/cycle.f90")});
  check(r, "cycle.f90 -g", "#879-=1|#711-=1|#713-=1|#712-=1", 3);
}

// 1,001 ENTRY statements: one overflow line, the rest of that unit silent, the next unit checked.
TEST(Units, EntryTableOverflow)
{
  std::string src = "      SUBROUTINE S\n";
  for (int i = 1; i <= 1001; i++) src += "      ENTRY E" + std::to_string(i) + "\n";
  src += "      ELSE\n      END\n      SUBROUTINE T\n      ELSE\n      END\n";
  std::string dir = tempdir();
  writefile(dir + "/entries.f", src);
  runresult r = runquarn({dir + "/entries.f"});
  check(r, "ENAMES", "INTERNAL OVERFLOW - exceeded ENAMES max of 1000=1|#111-=1", 3);
}

// 499 open constructs are accepted; the 500th prints the overflow line once and switches the
// construct checks off for that unit only (its DO on I1 inside the DO on I1 gives no 768).
TEST(Units, ConstructStackLimit)
{
  auto nest = [](int n) {
    std::string s = "      SUBROUTINE S\n";
    for (int i = 1; i <= n; i++) s += "      DO I" + std::to_string(i < 500 ? i : 1) + " = 1, 2\n";
    for (int i = 0; i < n; i++) s += "      END DO\n";
    s += "      END\n      SUBROUTINE T\n      DO J = 1, 2\n      END\n";
    return s;
  };
  std::string dir = tempdir();
  writefile(dir + "/ok.f", nest(499));
  check(runquarn({dir + "/ok.f"}), "499 constructs", "INTERNAL OVERFLOW=0|#768-=0|#114-=0|#49-=1", 3);
  writefile(dir + "/over.f", nest(500));
  check(runquarn({dir + "/over.f"}), "500 constructs",
        "INTERNAL OVERFLOW - exceeded NESTCOD max of 500=1|#768-=0|#114-=0|#49-=1", 3);
}
