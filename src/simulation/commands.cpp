// The script commands that the simulation runs: the calendar and town events, and the actions.
#include "simulation/commands.h"

#include <iterator>

#include "script/command_table.h"
#include "simulation/actions.h"
#include "simulation/evt_ctrl.h"
#include "simulation/free_data.h"

namespace {

const CommandBinding kCommands[] = {
    {"EvtCtrl", EVTcmdEvtCtrl},
    {"FreeDBCtrl", FDBcmdFreeDBCtrl},
    {"SLGPrmCtrl", SLGcmdPrmCtrl},
};

}  // namespace

void EVTregisterCommands() { SCRregisterCommands(kCommands, std::size(kCommands)); }
