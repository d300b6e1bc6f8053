// Whether the current page was read before.
#include "text/page_read.h"

int32_t PageReadFlag = 0;
