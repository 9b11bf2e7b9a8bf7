/*
 * Turns pictures into numbers a test can assert on, and hands out the folder they are written to.
 * PictureLoad has ImageMagick convert a file to a temporary PPM and unpacks it into a Picture. The
 * measuring functions then clip their region with sClip and walk it pixel by pixel, three bytes
 * each. PlayShotsFolder stands apart from these and works only on the file system.
 */
#include "play/picture.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <sstream>

#include "support/tool_run.h"

namespace
{
Region sClip(const Picture& p, Region r)
{
    // The default Region{} lands here and so selects the whole picture.
    if (r.width <= 0 || r.height <= 0)
        return {0, 0, p.width, p.height};
    r.left = std::max(r.left, 0), r.top = std::max(r.top, 0);
    r.width = std::min(r.width, p.width - r.left), r.height = std::min(r.height, p.height - r.top);
    return r;
}
} // namespace

bool PictureLoad(const std::string& path, Picture* out, std::string* why)
{
    const std::string ppm = path + ".ppm";
    if (RunShell("convert '" + path + "' -depth 8 ppm:'" + ppm + "' 2>/dev/null") != 0)
        return *why = "ImageMagick cannot read " + path, false;
    const std::string data = SlurpFile(ppm);
    std::remove(ppm.c_str());
    std::istringstream in(data);
    std::string magic;
    int max = 0;
    in >> magic >> out->width >> out->height >> max;
    // Exactly one whitespace byte ends the PPM header. Skipping more could eat pixel bytes that
    // happen to look like whitespace.
    in.get();
    const std::size_t size = std::size_t(out->width) * std::size_t(out->height) * 3;
    if (magic != "P6" || max != 255 || out->width <= 0 || out->height <= 0 ||
        data.size() < std::size_t(in.tellg()) + size)
        return *why = "not an 8-bit picture: " + path, false;
    out->rgb.assign(data.begin() + in.tellg(), data.begin() + in.tellg() + std::ptrdiff_t(size));
    return true;
}

int PictureColours(const Picture& p, Region r)
{
    r = sClip(p, r);
    std::set<std::uint32_t> seen;
    for (int y = r.top; y < r.top + r.height; ++y)
        for (int x = r.left; x < r.left + r.width; ++x)
        {
            const std::uint8_t* c = &p.rgb[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 3];
            // Packs the channels into one key, so 1, 2, 3 becomes 0x010203 and equal colours
            // collapse in the set.
            seen.insert(std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2]);
        }
    return int(seen.size());
}

double PictureDiffers(const Picture& a, const Picture& b, Region r, int tolerance)
{
    // The offsets computed from a also index b, so the sizes must match; a mismatch counts as
    // wholly different.
    if (a.width != b.width || a.height != b.height)
        return 1.0;
    r = sClip(a, r);
    std::size_t differ = 0;
    for (int y = r.top; y < r.top + r.height; ++y)
        for (int x = r.left; x < r.left + r.width; ++x)
        {
            const std::size_t at = (std::size_t(y) * std::size_t(a.width) + std::size_t(x)) * 3;
            for (int k = 0; k < 3; ++k)
                if (std::abs(int(a.rgb[at + k]) - int(b.rgb[at + k])) > tolerance)
                {
                    // One channel is enough: the break keeps a pixel from counting twice. At
                    // tolerance 8, 100 against 108 passes and 109 differs.
                    ++differ;
                    break;
                }
        }
    const std::size_t n = std::size_t(r.width) * std::size_t(r.height);
    return n ? double(differ) / double(n) : 0.0;
}

int PictureTurnedDark(const Picture& before, const Picture& after, Region r, int level)
{
    if (before.width != after.width || before.height != after.height)
        return 0;
    r = sClip(after, r);
    int turned = 0;
    for (int y = r.top; y < r.top + r.height; ++y)
        for (int x = r.left; x < r.left + r.width; ++x)
        {
            const std::size_t at = (std::size_t(y) * std::size_t(after.width) + std::size_t(x)) * 3;
            const auto dark = [&](const Picture& p)
            { return p.rgb[at] < level && p.rgb[at + 1] < level && p.rgb[at + 2] < level; };
            turned += dark(after) && !dark(before);
        }
    return turned;
}

std::string PlayShotsFolder(const std::string& name)
{
    const std::filesystem::path root = std::filesystem::path(ToolBinDir()).parent_path() / "play-shots";
    const std::string own = "run-" + std::to_string(getppid());
    std::error_code error;
    // With the error code, a root that does not exist yet gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(root, error))
    {
        const std::string folder = entry.path().filename().string();
        const long pid = folder.rfind("run-", 0) == 0 ? std::atol(folder.c_str() + 4) : 0;
        // Signal 0 delivers nothing and only probes the process. Only ESRCH proves it is gone; a
        // refusal for lack of permission keeps the folder. The pid > 0 test also skips names
        // without a number, since kill treats 0 as the caller's process group.
        if (folder != own && pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            std::filesystem::remove_all(entry.path(), error);
    }
    const std::filesystem::path shots = root / own / name;
    std::filesystem::remove_all(shots, error);
    return shots.string();
}
