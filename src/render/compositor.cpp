// Frame compositor: collects, sorts and draws the visible cells into the back buffer.
#include "render/compositor.h"

CompositorState Compositor;

// Stand-ins until the compositor lands: there are no cells, so nothing is ever drawn.
void DRWcollectCells() {}
void DRWsortCells() {}
int DRWdrawLayer() { return 0; }
int DRWdrawOverlays(uint32_t) { return 0; }
void DRWclearChanged() {}
// Stand-in until the compositor lands: cells drawn one by one leave the surface unchanged.
void DRWdrawCell(int32_t, int32_t, const Rect*) {}
