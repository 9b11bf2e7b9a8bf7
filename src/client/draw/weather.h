// Splashes, bubbles and the weather over the world. Nothing casts them yet, so both passes
// draw nothing; the world draw calls them where they belong in its order.
#pragma once

void ParticleDrawSplashes();
void ParticleDrawWeather();
