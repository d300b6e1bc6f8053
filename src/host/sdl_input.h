// Inside the host layer only: the window's event pump hands input events to the input layer.
#pragma once
#include <SDL.h>

#include <cstdint>

// True when the event was input and has been taken.
bool HOSTinputFromSdl(const SDL_Event& e);
// A wheel event in the window messages' units: 120 a notch, away from the user positive.
int32_t HOSTwheelDelta(const SDL_MouseWheelEvent& wheel);
