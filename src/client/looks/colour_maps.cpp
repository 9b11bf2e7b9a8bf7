/*
 * Holds the one installed colour map source, null until one is set.
 */
#include "client/looks/colour_maps.h"

namespace
{
GfxColourMapSource sMaps = nullptr;
} // namespace

void GfxSetColourMapSource(GfxColourMapSource source) { sMaps = source; }
GfxColourMapSource GfxGetColourMapSource() { return sMaps; }
