// Test helper: the specification part of a fresh unit, with no scoping level open, no definition
// or INTERFACE block pending and the raised messages cleared; declaration tests start from it.
#pragma once

#include "msgtrace.h"
#include "unitdrive.h"

#include <gtest/gtest.h>

struct SpecPart : ::testing::Test {
  void SetUp() override
  {
    stmtdefaults();
    passno = 1;
    unitreset();
    clearlevels();
    scopelevel = 0;
    intf_state = INTF_NONE;
    stmt_section = SECT_SPEC;
    typedefreset();
    curkind = 0;
    clearmsgs();
  }
  void TearDown() override
  {
    clearlevels();
    scopelevel = 0;
    typedefreset();
  }
};
