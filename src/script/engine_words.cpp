// The engine-wide words that the shell drives and every subsystem reads.
#include "script/frame_state.h"
#include "script/input_state.h"

FrameState Frame;
InputState Input;
GuiInputState GuiInput;
