// Test helper: a unit of the reporting pass opened on the scoping levels, with every usage
// message wanted, statements placed at chosen source lines, and symbols made by name.
#pragma once

#include "msgtrace.h"
#include "unitdrive.h"

#include <gtest/gtest.h>

#include <cstring>

struct LocalUnit : ::testing::Test {
  void SetUp() override
  {
    stmtdefaults();
    unitreset();
    scopelevel = 0;
    unit_depth = 0;
    intf_state = INTF_NONE;
    reportpass = 1;
    globalchk = 0;
    incdepth = 0;
    saved[0] = warnon, saved[1] = fyion, saved[2] = usageon;
    warnon = fyion = usageon = true; // whether or not the catalogue is loaded
    pxrefinit();
    unitbegin();
    stmt_section = SECT_EXEC;
    statement("X=1", 10);
    clearmsgs();
  }
  void TearDown() override
  {
    warnon = saved[0], fyion = saved[1], usageon = saved[2];
    clearlevels();
    scopelevel = 0;
    incdepth = 0;
    dialect = 2;
    globalchk = 0;
    implicit_none = false;
    defer_marks = false;
  }

  bool saved[3];

  // The statement being handled: its text (a '\n' starts a continuation line) from source line
  // `line`, each further line one below the one before.
  static void statement(const char *text, int line)
  {
    fillstmt("", text, line);
    stmtnlines = 1;
    for (const char *c = text; *c; c++) stmtnlines += *c == '\n';
    for (int i = 0; i < stmtnlines; i++) stmtlnum[i] = (uint32_t)(line + i);
  }

  static locsym *openunit(const char *name, int cls)
  {
    increase_scoping_level();
    locsym *u = make(name, cls);
    setlevelunit(u);
    cur_unit = u;
    cur_unit_kind = cls;
    return u;
  }

  static locsym *make(const char *name, int cls = SC_VAR)
  {
    locsym *s = loc_lookup(name, (int)strlen(name), LK_INSERT | LK_NOLENCHK, 0);
    s->sclass = (uint8_t)cls;
    return s;
  }
};
