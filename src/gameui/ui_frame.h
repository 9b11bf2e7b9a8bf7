// The frame of the in-game UI: its start and stop around a game, the resets, the draw pass
// over the open panels in a fixed order, the area title and the death screen, and the shared
// art and screen globals the panels use.
#pragma once

#include <cstdint>

struct CelFile;

void UiStart();
void UiStop();
bool UiIsStarted();
void UiInitColors();
void UiOnPlayerChanged();
void UiResetPanels();
void UiOnResolutionChanged();
void UiDraw(std::uint32_t arg);

// The screen the UI lays out on (640 x 480 until a renderer says otherwise), and the offsets
// that panels laid out for 640 x 480 add at 800 x 600.
int UiGetScreenWidth();
int UiGetScreenHeight();
void UiSetScreenSize(int width, int height); // tests
int UiGetOffsetX();
int UiGetOffsetY();

// "DATA\GLOBAL\UI\" + name.
CelFile* UiArtPath(const char* name);
CelFile* UiGetFocusCel();
CelFile* UiGetPentspinCel();
CelFile* UiGetBuySellButtonCel();
struct UiRect
{
    int left, top, right, bottom;
};
void UiDrawBoxFrame(const UiRect& rect);
// One frame of a cel, its left edge at x and its bottom row at y; nothing for a frame it lacks.
void UiDrawCelFrame(CelFile* cel, std::uint32_t frame, int x, int y, int drawMode);
// The cursor on the screen: the UI's own source when one is set, else the platform's.
void UiCursorPosition(std::int32_t* x, std::int32_t* y);
// Draws every frame of a cel side by side, 256 pixels apart, centred on x.
void UiDrawCelStripCentred(CelFile* cel, int x, int y, int drawMode);
std::uint32_t UiThrottle51();
std::int32_t UiGetControlPanelTop();
void UiRefreshMouse();

// The area title's state: the level last seen and the title's duration (0 or 2000 ms).
std::int32_t UiAreaTitleLevel();
std::uint32_t UiAreaTitleDuration();
// The path the title of a level is drawn from ("" when the level has no record).
const char* UiAreaTitlePath(std::int32_t level);
// The death screen's text lines: string ids, 0 for none.
void UiDeathScreenLines(std::uint32_t statusWord, std::uint32_t difficulty, std::int32_t stat175,
                        std::uint16_t* first, std::uint16_t* second);
// The dead player's stat 175 (the death screen's count), from the player's own code.
void UiSetDeathCountSource(std::int32_t (*source)());
