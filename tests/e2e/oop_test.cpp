// Derived types of the later standards through the real program: type extension with inherited
// components, the parent component and structure constructors by keyword or with defaulted
// components left out; CLASS dummies that take extensions of their type and CLASS(*) that takes
// any; type-bound procedures called with their passed object and checked as direct calls; a
// generic named like a type; types imported under other names, which are their modules' types;
// each valid form beside its faulty neighbour, which keeps its message.
#include "run.h"

#include <gtest/gtest.h>

// Fixtures under tests/fixtures/oop/.
static const fixturecase oopcases[] = {
  {"extension, parent component, constructors", "extends.f90", "641:0 147:0 733:0 42:0 7:0 136:0 6:0", -1},
  {"faults beside type extension", "extends_bad.f90", "147:2 733:1 643:1 641:0", 3},
  {"CLASS dummies and the type inquiries", "class.f90", "28:0 136:0 255:0 249:0 55:0 292:0 129:0", -1},
  {"no extension and no derived type for CLASS(t)", "class_bad.f90", "255:1 55:1", 3},
  {"type-bound procedures, generic and final bindings", "bound.f90", "147:0 28:0 22:0 55:0 56:0 57:0 131:0", -1},
  {"a binding called with a wrong argument", "bound_bad.f90", "55:2 57:1 147:0", 3},
  {"a generic named like a derived type", "gentype.f90", "643:0 834:0 136:0 36:0", -1},
  {"a generic no specific of which takes the arguments", "gentype_bad.f90", "834:1", 3},
  {"a type's objects beside a generic of its name", "gentypearg.f90", "249:0 255:0 834:0", -1},
  {"a same-named type laid out otherwise", "gentypearg_bad.f90", "249:1 255:0", 3},
  {"polymorphic pointers and allocatables given extensions, CLASS(*) anything, type-bound "
   "assignment and operator", "polyasg.f90", "538:0 873:0 131:0 132:0 136:0 670:0", -1},
  {"a polymorphic pointer or allocatable given a type that is no extension", "polyasg_bad.f90", "538:3", 3},
  {"bindings call their own module's procedures", "boundhome.f90", "255:0 55:0 124:0 131:0 132:0", -1},
  {"same-named bindings of two modules with wrong arguments", "boundhome_bad.f90", "55:2 255:0", 3},
  {"a generic binding resolved by its arguments' types", "boundgeneric.f90", "255:0 55:0 834:0 131:0", -1},
  {"a generic binding given an argument no specific takes", "boundgeneric_bad.f90", "55:1 255:0", 3},
  {"a deferred function binding of an imported type", "bounddeferred.f90", "136:0 255:0 57:0", -1},
  {"a deferred function binding given too many arguments", "bounddeferred_bad.f90", "57:1 136:0", 3},
  {"deferred bindings with an interface, called through the abstract type", "deferred.f90", "55:0 56:0 136:0 538:0 85:0",
   -1},
  {"a deferred binding called with an argument of the wrong type", "deferred_bad.f90", "55:1 538:0", 3},
  {"abstract interfaces of one name in two modules, and a procedure of the name beside a binding "
   "of it", "ifacetwins.f90", "55:0 56:0 57:0 249:0 255:0 130:0", -1},
  {"calls through them with an argument of the wrong type", "ifacetwins_bad.f90", "55:2 56:0 57:0 255:0", 3},
  {"an extension for a CLASS dummy of a type imported under another name", "renamedclass.f90",
   "255:0 256:0 249:0", -1},
  {"a type that is no extension for that dummy", "renamedclass_bad.f90", "255:1 256:0", 3},
  {"a type and its constructor generic renamed and passed on through modules", "renamedtwin.f90",
   "22:0 853:0 643:0 136:0", -1},
  {"a binding of the renamed type called with an argument too many", "renamedtwin_bad.f90", "57:1 22:0 853:0", 3},
  {"a generic's specific chosen for a renamed type", "renamedgeneric.f90", "255:0 249:0 59:0 834:0", -1},
  {"an argument no specific for the renamed type takes", "renamedgeneric_bad.f90", "834:1 255:0", 3},
  {"overrides and deferred bindings' procedures of other modules reached through the parent type",
   "dispatch.f90", "131:0 132:0", -1},
};

TEST(DerivedTypes2003, Cases) { expectfixturecases("oop", oopcases, std::size(oopcases)); }

// A call through a binding reaches the overrides of that binding only: an override of a binding
// nothing calls, and a procedure an unrelated type binds under the called binding's name, stay
// never called.
TEST(DerivedTypes2003, DispatchReachesOnlyTheBindingsOverrides)
{
  runresult r = runquarn({"-g", "-u", "-w", "-f", fixture("oop/dispatch_bad.f90")});
  expectparts(r, "#132- Subroutines defined but never called: ASLP DSLP RBEEP", "", "dispatch_bad.f90");
}
