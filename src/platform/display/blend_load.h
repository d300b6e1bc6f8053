// Blended picture loads: a picture laid over a surface by its alpha, or through a grey mask
// that also builds up an alpha surface.
#pragma once
#include <cstdint>

int DXGLloadSurfAdd(int32_t surface, int32_t x, int32_t y, const char* name, int32_t flags);
int DXGLloadSurfMask(int32_t colourSurface, int32_t alphaSurface, int32_t x, int32_t y, const char* picture,
                     const char* mask, int32_t flags);

// One picture pixel s over a target pixel d (B,G,R,A), as LoadPicAdd composes them.
void DXGLblendOver(uint8_t* d, const uint8_t* s);
// One picture pixel p through a mask pixel into colour pixel c and alpha pixel m.
void DXGLblendMasked(uint8_t* c, uint8_t* m, const uint8_t* p, const uint8_t* mask);
