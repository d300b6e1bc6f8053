// Input devices, key tables and virtual buttons.
//
// Every logic tick the keyboard, the mouse and up to two joysticks are read into four key tables
// over one index space; scripts and system screens see them through 32 virtual buttons.
#pragma once
#include <array>
#include <cstdint>

#include "host/window.h"
#include "script/input_state.h"


extern const uint16_t ButtonBindings[BUTTON_COUNT][BINDINGS_PER_BUTTON];
// Windows virtual-key codes to key indices, and key indices back to virtual keys (top byte 1
// or 2: read the key tables instead of the system).
extern const std::array<uint8_t, 256> DikFromVk;
extern const std::array<uint32_t, KEY_INDEX_COUNT> KeyVkTable;

int INPinit(HostWindow window);
void INPrecreate(HostWindow window);
void INPshutdown();
void INPactivate(int acquire);
void INPbeginTick();
void INPpollDevices();
void INPgetMouseState(MouseState& out);
void INPsetMouseClip(const int32_t* rect, int32_t on);
void INPresetRepeat();

// The per-tick input update, first in every logic tick.
void INPupdate();
uint32_t INPbuttonsHeld(int32_t set);
uint32_t INPbuttonsPressed(int32_t set);
uint32_t INPbuttonsReleased(int32_t set);
// The buttons of mask whose bound keys are down at this moment.
uint32_t INPbuttonsAsync(int32_t set, uint32_t mask, uint32_t query);
// current: zero the button words and mouse-button words; raw: zero the raw button words.
void INPclearButtons(int current, int raw);
void INPplaceMouse(int32_t x, int32_t y);
void INPsetMousePos(int32_t x, int32_t y);
// Reads the state of every key once, so that presses made before the start are not new.
void INPprimeKeyStates();
