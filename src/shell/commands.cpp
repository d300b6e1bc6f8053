// The script commands that shell runs: keys and the mouse.
#include "shell/commands.h"

#include <iterator>

#include "script/command_table.h"
#include "shell/input_commands.h"

namespace {

// Pairs script command names with the input functions that run them and hands the whole table over
// in one call. The count is taken from the array, so a new row needs no other edit.
const CommandBinding kCommands[] = {
    {"KeyJump", INPcmdKeyJump},
    {"KeyStsGet", INPcmdKeyStsGet},
    {"KeyStsSet", INPcmdKeyStsSet},
    {"KeyMouse", INPcmdKeyMouse},
    {"KeyReset", INPcmdKeyReset},
    {"Mouse", INPcmdMouse},
    {"MPos", INPcmdMPos},
    {"MClip", INPcmdMClip},
    {"MouseReset", INPcmdMouseReset},
    {"CurCtrl", INPcmdCurCtrl},
};

}  // namespace

void APPregisterCommands() { SCRregisterCommands(kCommands, std::size(kCommands)); }
