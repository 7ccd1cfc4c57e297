// CLASS declarations: CLASS(t) declares polymorphic entities of declared type t, CLASS(*)
// unlimited polymorphic ones, with the attributes and array specifications of TYPE(t).
#include "statements.h"

#include "../driver/driver.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

// CLASS IS (t) and CLASS DEFAULT are statements of a SELECT TYPE construct.
static bool guardstmt()
{
  auto at = [](const char *kw, int n) {
    if (stmtpos + n > stmtlen) return false;
    for (int i = 0; i < n; i++)
      if (stmtbuf[stmtpos + i] != (uint8_t)kw[i]) return false;
    return true;
  };
  return at("IS(", 3) || at("DEFAULT", 7);
}

static bool nextis(uint8_t c) { return stmtpos < stmtlen && stmtbuf[stmtpos] == c; }

bool shclassdecl()
{
  if (guardstmt()) return false;
  if (passno == 0 || !stmtorder(SECT_SPEC, SECT_SPEC)) return true;
  gettok();
  if (!tokis('(')) {
    errmsg(17, "");
    return true;
  }
  gettok();
  typedesc t{};
  t.code = DT_REC90;
  locsym *type = nullptr;
  kindvalsclear();
  int typepos = tokpos;
  if (tokis('*')) {
    t.poly = TP_UNLIMITED;
  } else if (tokkind != TT_NAME) {
    errmsg(24, "");
    return true;
  } else {
    type = declaredtype();
    if (!type) return true;
    if (nextis('(') && typeparamvalues(type) == -2) return true;
    t.poly = TP_CLASS;
    PSetQStructsym(&t, type);
  }
  gettok();
  if (!tokis(')')) {
    errmsg(tokiseos() ? 7 : 6, "");
    return true;
  }
  dtentities(type, &t, typepos);
  return true;
}
