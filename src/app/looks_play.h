#pragma once

// `mxtool play` verb of the hero's figure: `looks` prints `looks MODE WCLASS` (the player unit's
// shown mode token and the weapon class it is drawn with), then a line `look LAYER VARIANT
// drawn|missing` for each layer of that mode's component file (missing: no sprite of that name),
// then `looks N`, the layers listed.
void AppRegisterLooksPlayVerbs();
