// Whether the current page was read before: the page start takes it; the text speed and the
// voice wait of the page read it.
#pragma once
#include <cstdint>

// 1 when the current page was read before (taken at page start).
extern int32_t PageReadFlag;
