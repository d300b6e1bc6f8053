// tarvose-tool commands: the rows of the command table, or the names of rows not built yet.
#include <cstdio>

#include "script/command_table.h"
#include "tools/tool.h"

int TOOLcommands(std::span<const std::string_view> args) {
  bool missing = false;
  for (std::string_view a : args) {
    if (a == "--missing") missing = true;
    else return TOOLfail("commands: unknown argument " + std::string(a));
  }
  for (int32_t i = 0; i < COMMAND_COUNT; ++i) {
    if (!missing) std::printf("%d\t%s\n", i, CommandTable[i].name);
    else if (!SCRcommandBuilt(i)) std::printf("%s\n", CommandTable[i].name);
  }
  return 0;
}
