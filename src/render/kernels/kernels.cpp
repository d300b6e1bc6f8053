// Kernel table and blit interface.
#include "render/kernels/kernels.h"

// Stand-in until the kernel table lands: there are no kernels to install.
void BLTinitKernels() {}
