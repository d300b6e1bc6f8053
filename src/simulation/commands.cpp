// The script commands that the simulation runs: the calendar and town events, and the actions.
#include "simulation/commands.h"

#include <iterator>

#include "script/command_table.h"
#include "simulation/actions.h"
#include "simulation/evt_ctrl.h"

namespace {

const CommandBinding kCommands[] = {
    {"EvtCtrl", EVTcmdEvtCtrl},
    {"SLGPrmCtrl", SLGcmdPrmCtrl},
};

}  // namespace

void EVTregisterCommands() { SCRregisterCommands(kCommands, std::size(kCommands)); }
