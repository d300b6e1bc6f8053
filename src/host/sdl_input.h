// Inside the host layer only: the window's event pump hands input events to the input layer.
#pragma once
#include <SDL.h>

// True when the event was input and has been taken.
bool HOSTinputFromSdl(const SDL_Event& e);
