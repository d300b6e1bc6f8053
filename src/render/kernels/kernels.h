// Kernel table and blit interface.
#pragma once

void BLTinitKernels();
