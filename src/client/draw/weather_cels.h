// The weather's own cel files, "Rain1" to "Rain4" and "bubble1" to "bubble4" of the
// uncompressed overlays, loaded from the archives on first use in a game and drawn through the
// renderer: what the weather uses when the composition gives it no cels of its own.
#pragma once

// Cels 0-3 are Rain1-4, 4-7 bubble1-4; 0 frames for a cel that is not there.
int WeatherCelFrames(int cel);
void WeatherCelDraw(int cel, int frame, int x, int y);
// Frees them; the next use loads them again.
void WeatherCelsFree();
int WeatherCelsLoaded(); // cels in memory (tests)
