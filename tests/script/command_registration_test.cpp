// Binding run functions to the command table: the core's own rows, the layers' registrations
// from the top, and the refusals.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "script/command_table.h"

namespace {

TEST(CommandRegistration, CoreBindsOnlyItsOwnRowsAndSetUpBindsEveryOtherRow) {
  SCRclearCommandRegistrations();
  RunFunction core[COMMAND_COUNT];
  for (int32_t i = 0; i < COMMAND_COUNT; ++i) core[i] = SCRcommandRun(i);
  ENGregisterCommands();

  for (int32_t i = 0; i < COMMAND_COUNT; ++i) {
    SCOPED_TRACE(CommandTable[i].name);
    // Before start-up: the operators and functions, the flow commands and the do-nothing rows;
    // every row the compiler may fold among them.
    const bool own = (i >= 3 && i <= 51) || (i >= 96 && i <= 129) || core[i] == SCRrunNothing;
    EXPECT_EQ(core[i] != SCRrunNotBuilt, own);
    if (!(CommandTable[i].flags & CMD_NOFOLD)) {
      EXPECT_NE(core[i], SCRrunNotBuilt);
    }
    if (own) {
      EXPECT_EQ(SCRcommandRun(i), core[i]);
    }
  }
  std::vector<std::string> missing;
  for (int32_t i = 0; i < COMMAND_COUNT; ++i)
    if (!SCRcommandBuilt(i)) missing.emplace_back(CommandTable[i].name);
  EXPECT_EQ(missing, std::vector<std::string>{});
}

void runNothing(ArgCursor*) {}

TEST(CommandRegistrationDeathTest, AnUnknownNameOrARowBoundTwiceAborts) {
  struct Case {
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {"NoSuchCommand", "\"NoSuchCommand\" is not in the command table"},
      {"", "\"\" is not in the command table"},
      {"Jump", "\"Jump\" is bound twice"},        // the core's own
      {"+", "\"\\+\" is bound twice"},            // a name of two operator rows
      {"LoadPic", "\"LoadPic\" is bound twice"},  // registered at set-up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandBinding binding[] = {{c.name, runNothing}};
    EXPECT_DEATH(SCRregisterCommands(binding, 1), c.message);
  }
  const CommandBinding empty[] = {{"SMenu", nullptr}};
  EXPECT_DEATH(SCRregisterCommands(empty, 1), "\"SMenu\" is registered without a run function");
  EXPECT_DEATH(ENGregisterCommands(), "is bound twice");
}

}  // namespace
