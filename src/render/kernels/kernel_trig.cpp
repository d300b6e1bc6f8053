// The kernels' hooks to the math layer's sine and cosine.
#include "render/kernels/kernel_trig.h"

BlitTrig BLTengineCos16 = nullptr;
BlitTrig BLTengineSin16 = nullptr;
