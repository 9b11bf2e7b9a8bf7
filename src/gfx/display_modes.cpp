// The full-screen mode choice: list the 32-bit modes, sort them, pick the cheapest mode
// at least as large as each target. The display's modes come from SDL through gl_context.
#include "gfx/display_modes.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/gl_context.h"

namespace
{
struct DisplayModeState
{
    DisplayModeEntry table[kDisplayModeTableSize];
};
DisplayModeState sDisplayModes;

constexpr std::uint32_t kTargetSize[kDisplayModeTargets][2] = {{640, 480}, {800, 600}};

// Equality covers size, the stretched bit and refresh; state and match are left out because they
// differ between copies of one mode.
bool sSame(const DisplayModeEntry& a, const DisplayModeEntry& b)
{
    return a.sizeWord == b.sizeWord && a.refresh == b.refresh;
}

std::int64_t sArea(const DisplayModeEntry& e)
{
    return static_cast<std::int64_t>(DisplayModeWidth(e.sizeWord)) * DisplayModeHeight(e.sizeWord);
}

// Area difference dominates, then the stretched penalty, then the distance from 72 Hz. For the 640
// x 480 target, 640 x 480 at 60 Hz costs 12, and 720 x 480 at 60 Hz costs 38400 + 12. The shift
// drops the fraction, so 59.94 Hz counts as 59 and costs 13.
std::int64_t sCost(const DisplayModeEntry& e, int target)
{
    std::int64_t want = static_cast<std::int64_t>(kTargetSize[target][0]) * kTargetSize[target][1];
    std::int64_t cost = std::llabs(sArea(e) - want);
    if (e.sizeWord & 1)
        cost += kStretchedCost;
    cost += std::llabs(static_cast<std::int64_t>(e.refresh >> 16) - kPreferredRefreshHz);
    return cost;
}

void sDescribe(const DisplayModeEntry& e, DisplayModeDesc* out)
{
    out->sizeWord = e.sizeWord;
    out->refresh = static_cast<std::uint32_t>(e.refresh);
}
} // namespace

void MacGetDisplayModesFrom(const DisplayModeInfo* modes, int count, DisplayModeDesc* mode640,
                            DisplayModeDesc* mode800)
{
    DisplayModeEntry* t = sDisplayModes.table;
    // Unused entries must be zero: the searches below run over the whole table, and a zero entry
    // has width 0, which no target accepts.
    std::memset(t, 0, sizeof sDisplayModes.table);
    int n = 0;
    for (int i = 0; i < count && n < kDisplayModeMaxListed; ++i)
    {
        const DisplayModeInfo& m = modes[i];
        // The depth is the length of the encoding string, so a mode passes with exactly 32
        // characters; a null encoding is skipped.
        if (!m.pixelEncoding || std::strlen(m.pixelEncoding) != 32)
            continue;
        DisplayModeEntry& e = t[n];
        e.sizeWord = DisplayModeSizeWord(m.width, m.height, m.stretched);
        // Hertz to 16.16 fixed point: 60.0 becomes 3932160.
        e.refresh = static_cast<std::int32_t>(m.refreshRate * 65536.0);
        e.state[0] = e.state[1] = 1;
        e.match[0] = e.match[1] = 0;
        // A mode listed twice in a row takes one entry: the next mode overwrites it.
        if (n > 0 && sSame(e, t[n - 1]))
        {
            // Wiped because this may be the last mode, and the entry past the list has to stay
            // zero.
            e = DisplayModeEntry{};
            continue;
        }
        ++n;
    }
    // Smaller areas come first, then lower refresh, then unstretched before stretched. This order
    // settles equal costs in the search below.
    std::stable_sort(t, t + n,
                     [](const DisplayModeEntry& a, const DisplayModeEntry& b)
                     {
        if (sArea(a) != sArea(b))
            return sArea(a) < sArea(b);
        if (a.refresh != b.refresh)
            return a.refresh < b.refresh;
        return (a.sizeWord & 1) < (b.sizeWord & 1);
    });
    for (int target = 0; target < kDisplayModeTargets; ++target)
    {
        int best = -1;
        std::int64_t bestCost = 0;
        for (int i = 0; i < kDisplayModeTableSize; ++i)
        {
            const DisplayModeEntry& e = t[i];
            if (DisplayModeWidth(e.sizeWord) < kTargetSize[target][0] ||
                DisplayModeHeight(e.sizeWord) < kTargetSize[target][1])
                continue;
            std::int64_t cost = sCost(e, target);
            // The strict comparison keeps the earlier of two equal costs: at the same size, 66 Hz
            // and 78 Hz both cost 6, and 66 Hz wins because it sorts first.
            if (best < 0 || cost < bestCost)
            {
                best = i;
                bestCost = cost;
            }
            // Nothing can beat 0, which takes the exact area, unstretched, at 72 Hz.
            if (cost == 0)
                break;
        }
        if (best < 0)
            continue;
        // A copy, so the comparisons below do not depend on the entry being marked.
        const DisplayModeEntry chosen = t[best];
        // Of several equal entries the last one gets state 3, while match marks them all.
        for (int i = kDisplayModeTableSize - 1; i >= 0; --i)
            if (sSame(t[i], chosen))
            {
                t[i].state[target] = 3;
                break;
            }
        for (int i = 0; i < kDisplayModeTableSize; ++i)
            t[i].match[target] = sSame(t[i], chosen) ? 1 : 0;
    }
    DisplayModeDesc* outs[kDisplayModeTargets] = {mode640, mode800};
    for (int target = 0; target < kDisplayModeTargets; ++target)
    {
        if (!outs[target])
            continue;
        // The match flags are searched from the start, so the first entry equal to the choice is
        // described.
        int pick = -1;
        for (int i = 0; i < kDisplayModeTableSize && pick < 0; ++i)
            if (t[i].match[target] == 1)
                pick = i;
        for (int i = 0; i < kDisplayModeTableSize && pick < 0; ++i)
            if (t[i].state[target] == 3)
                pick = i;
        // With no mode large enough, the caller still gets the bare target size, with refresh 0.
        if (pick >= 0)
            sDescribe(t[pick], outs[target]);
        else
            *outs[target] = {DisplayModeSizeWord(kTargetSize[target][0], kTargetSize[target][1], false), 0};
    }
}

void MacGetDisplayModes(int* displayModule, int* option4Value, int* textureDepthFlag, std::uint32_t* displayId,
                        DisplayModeDesc* mode640, DisplayModeDesc* mode800)
{
    if (displayModule)
        *displayModule = kDisplayModuleOpenGL;
    if (option4Value)
        *option4Value = -1;
    if (textureDepthFlag)
        *textureDepthFlag = 1;
    std::uint32_t display = GlContextMainDisplay();
    if (displayId)
        *displayId = display;
    std::vector<DisplayModeInfo> modes;
    std::vector<std::string> encodings;
    // With video down the list stays empty, so the table is cleared and both outputs fall back to
    // their target sizes.
    if (GlContextVideoUp())
    {
        int n = SDL_GetNumDisplayModes(static_cast<int>(display));
        for (int i = 0; i < n; ++i)
        {
            SDL_DisplayMode m;
            if (SDL_GetDisplayMode(static_cast<int>(display), i, &m) != 0)
                continue;
            // Builds an encoding whose length is the pixel's storage size in bits: 4 bytes give 32
            // characters and pass the filter, 2 bytes give 16 and are dropped.
            encodings.emplace_back(static_cast<std::size_t>(SDL_BYTESPERPIXEL(m.format) * 8), 'R');
            modes.push_back({static_cast<std::uint32_t>(m.w), static_cast<std::uint32_t>(m.h), nullptr,
                             static_cast<double>(m.refresh_rate), false});
        }
        // The pointers are taken once encodings has stopped growing, since growth can move the
        // strings and leave earlier pointers dangling.
        for (std::size_t i = 0; i < modes.size(); ++i)
            modes[i].pixelEncoding = encodings[i].c_str();
    }
    MacGetDisplayModesFrom(modes.data(), static_cast<int>(modes.size()), mode640, mode800);
}

const DisplayModeEntry* MacDisplayModeTable() { return sDisplayModes.table; }
