// Checks on the pictures a play script writes, with no reference image to go stale: how many
// colours a frame holds, and how much of a region two frames share. ImageMagick reads each PNG,
// so the game's own writer is checked by an independent reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Picture
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // rows top to bottom, three bytes a pixel
};

struct Region
{
    int left = 0, top = 0, width = 0, height = 0;
};

// The PNG at path, read through ImageMagick into *out; false with the reason.
bool PictureLoad(const std::string& path, Picture* out, std::string* why);
// The number of distinct colours in the region (all of the picture when it is empty).
int PictureColours(const Picture& p, Region r = {});
// The share (0 to 1) of the region's pixels whose channels differ by more than tolerance between
// two pictures of one size.
double PictureDiffers(const Picture& a, const Picture& b, Region r, int tolerance = 8);
// The region's pixels that are near black (every channel below level) in the second picture and
// were not in the first; 0 for pictures of different sizes.
int PictureTurnedDark(const Picture& before, const Picture& after, Region r, int level = 24);

// The folder a play test writes its pictures to: play-shots/run-N/NAME beside the programs,
// N the process that started the test (one ctest run), so that two runs on one build keep
// their pictures apart. Folders of runs whose process is gone are removed; NAME starts empty.
std::string PlayShotsFolder(const std::string& name);
