// Popup menus.
#include "gamestate/popup.h"

#include "host/window.h"

PopupState Popup;

// Stand-in until the popup menus land: no menu is ever open.
uint32_t POPupdate() { return 0; }

// Stand-in: menu 1 is never open; the command that would open it (a close request) is
// taken as the window's close message instead, so a player can always quit.
int32_t POPqueueOp(int32_t operation, int32_t menu, int32_t position, int32_t* word) {
  if (operation == 2) return 0;
  if (operation == 19 && menu == -1 && position == -1 && word && (*word & 0xFF) == 1)
    HOSTpostMessage(WM_CLOSE, 0, 0);
  return 0;
}
