// Unit tests of the choice to end a run by waiting for Enter: the facts of
// a console as Windows gives them, passed in.
#include "console.h"

#include <gtest/gtest.h>

namespace {

TEST(Console, WaitsForEnterOnlyInAWindowOfItsOwn) {
  struct Case {
    const char* name;
    ConsoleFacts facts;
    bool waits;
  };
  const Case cases[] = {
      {"a double-click, or files dropped on the program: its window alone", {1, true, true}, true},
      {"started from a console window: the shell shares it", {2, true, true}, false},
      {"started from a script in a console: the shell and the script share it", {3, true, true}, false},
      {"no console at all (a service, a pipe of another program)", {0, false, false}, false},
      {"a window of its own, standard input redirected", {1, false, true}, false},
      {"a window of its own, standard output redirected", {1, true, false}, false},
      {"a window of its own, both redirected", {1, false, false}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(waitsforenter(c.facts), c.waits) << c.name;
  }
}

}  // namespace
