// The about box: the game's name, version and years over an OK button, with the edition's
// animated logo while it is open when the logo's art is installed. The shell's about command
// (its message 930 to the active window) opens it while the launcher runs.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/win32_types.h"

inline constexpr UINT WM_SHELL_ABOUT = 930;
inline constexpr int ABOUT_LOGO_FRAMES = 30;
inline constexpr int ABOUT_LOGO_WIDTH = 440;
inline constexpr int ABOUT_LOGO_HEIGHT = 160;
inline constexpr std::uint32_t ABOUT_LOGO_BYTES = ABOUT_LOGO_WIDTH * ABOUT_LOGO_HEIGHT * ABOUT_LOGO_FRAMES;

// "2000" in the line becomes "2000-YEAR" for a later year; a line without it is left as it is.
std::string AboutYearLine(const std::string& line, int year);

// The logo's clock, in 1/60 s ticks.
struct AboutLogoClock
{
    int frame;
    std::uint32_t due;
};
// True when a frame is drawn at `now`: the frame moves on (29 wraps to 0) and the next one is
// due 2 ticks after this one, or 2 ticks from now after a pause of more than 22 ticks, so a
// stalled box does not race to catch up.
bool AboutLogoStep(AboutLogoClock* clock, std::uint32_t now);

void ShowAboutBox();
bool AboutBoxIsOpen();
// The launcher's frame: the logo's next frame when one is due.
void AboutBoxFrame();
// The box closes as its OK button does.
void CloseAboutBox();
