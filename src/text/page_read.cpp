// Whether the current page was read before.
#include "text/page_read.h"

// Stand-in until the page start lands: no page counts as read.
int32_t PageReadFlag = 0;
