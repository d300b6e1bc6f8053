// Script compiler: turns script text into a compiled image.
#pragma once
#include <cstdint>
