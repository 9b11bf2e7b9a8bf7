// The loading screen: a picture with its short animation and, in hosted and remote games
// outside an act change, a progress bar; the game's palette and colours come back at its end.
#pragma once

#include <cstdint>

void UiOpenLoadingScreen();
// Draws one frame; with advance the animation steps on. The window-mode step's result.
int UiShowLoadingProgress(int advance);
void UiEndLoadingScreen();
bool UiIsLoadingScreenShown();
void UiSetLoadingAct(int act);
// The loaded fraction, 0 to 256.
void UiSetLoadingProgress(std::uint32_t done, std::uint32_t total);
std::uint32_t UiGetLoadingProgress();

// What the next frame shows: the bar, the picture's frame (-1 without a picture).
struct LoadingFrame
{
    bool bar;
    std::int32_t frame;
    std::uint32_t progress;
};
LoadingFrame UiLoadingNextFrame();
