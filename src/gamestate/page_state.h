// Page state: what the page start records about the current page.
#pragma once
#include <cstdint>

// 1 when the current page was read before (taken at page start).
extern int32_t PageReadFlag;
