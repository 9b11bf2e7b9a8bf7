// Screenshots: the frame read back from the renderer, written as a JPEG file (libjpeg-turbo)
// into the user's data folder, "Screenshots" there, under numbered names; and the same
// read-back written as PNG for the play tool, so both show exactly the same pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* SCREENSHOT_NAME_FORMAT = "Screenshot%03d.jpg";
inline constexpr unsigned SCREENSHOT_MIN_SPACING_MS = 999;
inline constexpr int SCREENSHOT_JPEG_QUALITY = 90;

struct UiFrame
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // rows from the top, width x 3 bytes each
};

// The current frame as the renderer reads it back; false when it cannot be read.
bool VrWinReadFrame(UiFrame* frame);
bool VrWinWriteJpeg(const std::string& path, const UiFrame& frame, std::string* error);
bool VrWinWritePng(const std::string& path, const UiFrame& frame, std::string* error);

// Numbered names (the first free one from the counter) unless a path is given; without a
// path nothing is written within 999 ms of the last screenshot. Returns the file written,
// empty when none.
std::string VrWinScreenshotToFile(const char* path);
void VrWinScreenshot();
// The folder numbered screenshots go to (a host path); empty: the user's data folder.
void VrWinSetScreenshotFolder(const std::string& folder);
std::string VrWinGetScreenshotFolder();
// The last file written and how many were written since the start.
const std::string& VrWinGetLastScreenshot();
int VrWinGetScreenshotCount();
// Forgets the counter and the last time (tests, tools).
void VrWinScreenshotReset();
