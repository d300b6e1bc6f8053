// Input devices, key tables and virtual buttons.
#pragma once
#include <cstdint>

#include "host/window.h"

int INPinit(HostWindow window);
void INPshutdown();
void INPactivate(int acquire);
// The per-tick input update, first in every logic tick.
void INPupdate();
// current: zero the button words and mouse-button words; raw: zero the raw button words.
void INPclearButtons(int current, int raw);
// Reads the state of every key once, so that presses made before the start are not new.
void INPprimeKeyStates();
// Shows the cursor the current state asks for; force also when nothing changed.
void INPupdateCursor(int force);
