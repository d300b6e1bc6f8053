// Ogg stream player.
#pragma once
#include "host/window.h"

int OGSinit(HostWindow window);
void OGSshutdown();
void OGSsetHost(HostWindow window);
