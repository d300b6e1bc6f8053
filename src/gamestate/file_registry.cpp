// The file registry: keyed names of the files a game registers, so saved state can name them.
#include "gamestate/file_registry.h"

// Stand-in until the file registry lands: the table only; nothing fills it yet.
FileRegistryState FileRegistry;
