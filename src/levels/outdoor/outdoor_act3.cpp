// The outdoor generator of act index 3: the common border builder and the border
// substitutions over the act's own border family, the town edge piece of level 104 and a
// fixed set of random presets per level; level 108 is a fixed arrangement of pieces.
#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/outdoor/outdoor.h"

namespace
{
// The border family of the act's outdoor type begins here.
constexpr std::int32_t kBorderBase = 799;

// The first ids of a level's two runs of random presets.
struct Act3Presets
{
    std::int32_t levelId, first, second;
};
constexpr Act3Presets kPresets[] = {{104, 812, 828}, {105, 817, 832}, {106, 823, 832}};

constexpr std::int32_t kArrangement[5][5] = {
    {836, 836, 836, 836, 836}, {836, 836, 861, 836, 836}, {836, 858, 862, 859, 836},
    {836, 836, 860, 836, 836}, {836, 836, 857, 836, 836},
};

void sRandom(DrlgLevel* level, std::int32_t id, int times)
{
    for (int i = 0; i < times; ++i)
        OutdoorsPlacePresetRandom(level, id, -1, 0, 15);
}

bool sArrangement(DrlgLevel* level)
{
    for (std::int32_t row = 0; row < 5; ++row)
        for (std::int32_t column = 0; column < 5; ++column)
            if (!OutdoorsPlacePreset(level, 3 * column, 3 * row, kArrangement[row][column], -1, 0))
                return false;
    return true;
}
} // namespace

bool OutdoorsGenerateAct3(DrlgLevel* level)
{
    OutdoorsMarkLinkedEdges(level);
    const std::int32_t id = level->levelId;
    if (id == 108)
        return sArrangement(level) && !DrlgActFailed(level->act);
    OutdoorsBuildBorders(level);
    if (DrlgActFailed(level->act))
        return false;
    const Act3Presets* presets = nullptr;
    for (const Act3Presets& p : kPresets)
        if (p.levelId == id)
            presets = &p;
    if (!presets)
        return true;
    const DrlgOutdoor* o = OutdoorsGet(level);
    // Where the town meets level 104, by the side the layout chose.
    if ((o->flags & 0x400000) && !OutdoorsPlacePreset(level, 0, 1, 798, -1, 0))
        return false;
    if ((o->flags & 0x800000) && !OutdoorsPlacePreset(level, 0, 4, 798, -1, 0))
        return false;
    for (std::int32_t type = 1; type <= 3; ++type)
        OutdoorsSubstituteBorders(level, type, kBorderBase);
    if (id == 106)
        sRandom(level, 811, 1);
    const std::int32_t a = presets->first, b = presets->second;
    sRandom(level, a, 1);
    sRandom(level, a + 1, 2);
    sRandom(level, a + 2, 2);
    sRandom(level, a + 3, 2);
    if (id == 105)
        sRandom(level, 822, 1);
    sRandom(level, a + 4, 4);
    sRandom(level, b, 1);
    sRandom(level, b + 1, 2);
    sRandom(level, b + 2, 2);
    sRandom(level, b + 3, 4);
    return !DrlgActFailed(level->act);
}
