// The simulation's script commands, bound from the top.
#pragma once

void EVTregisterCommands();
