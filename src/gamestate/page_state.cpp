// Page state: what the page start records about the current page.
#include "gamestate/page_state.h"

// Stand-in until the page start lands: no page counts as read.
int32_t PageReadFlag = 0;
