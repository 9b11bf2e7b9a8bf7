// Offscreen layers: a picture made of many draws is drawn once into a layer and shown each
// frame as one quad at any offset, as long as what it shows stays the same. Only the OpenGL
// renderer has them; with another renderer no layer is made and callers draw as before.
#pragma once

#include <cstdint>

// A transparent layer of the size; 0 when the renderer has none.
std::uint32_t VrGfxLayerCreate(int width, int height);
void VrGfxLayerFree(std::uint32_t layer);
// True while the layer holds what was drawn into it: the palette is the one it was drawn
// under and the renderer that made it is still open.
bool VrGfxLayerIsCurrent(std::uint32_t layer);
// Until VrGfxLayerEnd the draws go into the layer, cleared to transparent, with its top-left
// corner as (0, 0) and its size as the screen's. False, and nothing redirected, when it cannot.
bool VrGfxLayerBegin(std::uint32_t layer);
void VrGfxLayerEnd();
// The layer over the screen with its top-left corner at (x, y); 0 when it is not current.
int VrGfxLayerDraw(std::uint32_t layer, int x, int y);
