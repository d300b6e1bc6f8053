// Every layer's script commands, bound in one place from the top; the script core binds its own
// rows itself. A new layer with commands adds its call here.
#include "engine/engine.h"

#include "gamestate/commands.h"
#include "render/commands.h"
#include "shell/commands.h"
#include "simulation/commands.h"
#include "sound/commands.h"
#include "text/commands.h"

void ENGregisterCommands() {
  CELregisterCommands();
  TXTregisterCommands();
  SNDregisterCommands();
  SAVregisterCommands();
  APPregisterCommands();
  EVTregisterCommands();
}
