// Level generation from a seed over damaged level data: the input picks an act, a seed, the
// server's or the client's side and up to three of the act's levels, then overwrites fields
// of the loaded level tables (sizes, maze room counts and sizes, generator and level types,
// links, the level's act) with values the table loader would take before the act and those
// levels are built, every room too. A refusal is an answer; nothing may crash, leak, hang or reach a fatal check. The
// tables are put back after each input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_status.h"
#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "levels/presets/preset_file.h"
#include "platform/byte_order.h"
#include "support/sample_tables.h"
#include "tables/levels.h"

namespace
{
constexpr int kMaxLevels = 3;
constexpr int kMaxPatches = 8;
constexpr std::size_t kPatchBytes = 7; // kind, level, field, value (u32)

struct Tables
{
    std::vector<std::int32_t> ids[DRLG_ACTS]; // the levels of each act
    std::vector<LevelDefsRecord> defs;
    std::vector<LevelsRecord> levels;
    std::vector<LvlMazeRecord> mazes; // by level id; a zero row where there is none
};

Tables& sTables()
{
    static Tables t = []
    {
        Tables s;
        PresetInitLock();
        const std::int32_t count = DataTblsGetLevelsCount();
        for (std::int32_t id = 1; id < count; ++id)
            if (DataTblsGetLevelDefRecord(id))
                s.ids[DrlgGetActFromLevelId(id)].push_back(id);
        s.defs.assign(DataTblsGetLevelDefsRows(), DataTblsGetLevelDefsRows() + count);
        s.levels.assign(DataTblsGetLevelsRows(), DataTblsGetLevelsRows() + count);
        s.mazes.resize(static_cast<std::size_t>(count));
        for (std::int32_t id = 1; id < count; ++id)
            if (const LvlMazeRecord* m = DataTblsGetLvlMazeRecord(id))
                s.mazes[static_cast<std::size_t>(id)] = *m;
        return s;
    }();
    return t;
}

// The loaded rows themselves: this target damages them in place.
LevelDefsRecord* sDefs(std::int32_t id) { return const_cast<LevelDefsRecord*>(DataTblsGetLevelDefRecord(id)); }
LvlMazeRecord* sMaze(std::int32_t id) { return const_cast<LvlMazeRecord*>(DataTblsGetLvlMazeRecord(id)); }
LevelsRecord* sLevel(std::int32_t id) { return const_cast<LevelsRecord*>(DataTblsGetLevelRecord(id)); }

// A value in lo..hi, as the table loader accepts it.
std::int32_t sWithin(std::uint32_t raw, std::int32_t lo, std::int32_t hi)
{
    return lo + static_cast<std::int32_t>(raw % static_cast<std::uint32_t>(hi - lo + 1));
}

// Sizes, offsets and maze rooms stay within what the loader accepts (it refuses the rest);
// the other fields take any value.
void sPatch(std::int32_t id, std::uint8_t kind, std::uint8_t field, std::uint32_t raw)
{
    std::int32_t value = static_cast<std::int32_t>(raw);
    LevelDefsRecord* d = sDefs(id);
    switch (kind % 6)
    {
    case 0: // the level's size on each difficulty
        value = sWithin(raw, 0, LEVEL_MAX_SIZE);
        if (field & 1)
            d->nSizeY[(field >> 1) % 3] = value;
        else
            d->nSizeX[(field >> 1) % 3] = value;
        break;
    case 1: // maze rooms, size and merging
        if (LvlMazeRecord* m = sMaze(id))
        {
            std::int32_t* fields[] = {&m->nRooms[0], &m->nRooms[1], &m->nRooms[2],
                                      &m->nSizeX,    &m->nSizeY,    &m->nMerge};
            const int which = field % 6;
            *fields[which] = which < 3   ? sWithin(raw, 0, LVL_MAZE_MAX_ROOMS)
                             : which < 5 ? sWithin(raw, 0, LVL_MAZE_MAX_ROOM_SIZE)
                                         : value;
        }
        break;
    case 2: // links to other levels
        if (field & 1)
            d->nWarp[(field >> 1) % LEVEL_DEFS_VIS] = value;
        else
            d->nVis[(field >> 1) % LEVEL_DEFS_VIS] = value;
        break;
    case 3: // generator kind, level type, substitutions
    {
        std::int32_t* fields[] = {&d->nDrlgType,    &d->nLevelType, &d->nSubType, &d->nSubTheme,
                                  &d->nSubWaypoint, &d->nSubShrine, &d->nLayer,   &d->nDepend};
        *fields[field % 8] = value;
        break;
    }
    case 4: // position in the act
        value = sWithin(raw, -LEVEL_MAX_OFFSET, LEVEL_MAX_OFFSET);
        if (field & 1)
            d->nOffsetY = value;
        else
            d->nOffsetX = value;
        break;
    default: // the act the levels table names
        if (LevelsRecord* l = sLevel(id))
            l->nAct = static_cast<std::uint8_t>(raw);
        break;
    }
}

void sRestore(const Tables& t)
{
    const std::int32_t count = DataTblsGetLevelsCount();
    for (std::int32_t id = 1; id < count; ++id)
    {
        const auto at = static_cast<std::size_t>(id);
        if (LevelDefsRecord* d = sDefs(id))
            *d = t.defs[at];
        if (LevelsRecord* l = sLevel(id))
            *l = t.levels[at];
        if (LvlMazeRecord* m = sMaze(id))
            *m = t.mazes[at];
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!SampleTablesBesideProgram())
        std::abort();
    if (size < 6 || size > 6 + kMaxPatches * kPatchBytes)
        return 0;
    const Tables& t = sTables();
    const int actIndex = data[0] % DRLG_ACTS;
    const std::uint32_t isClient = (data[0] >> 3) & 1;
    const std::uint32_t seed = ReadLe32(data + 1);
    const std::vector<std::int32_t>& ids = t.ids[actIndex];
    if (ids.empty())
        return 0;
    // The levels to build: the low bits name one of the act's levels for each of up to three.
    std::int32_t chosen[kMaxLevels];
    int levels = 1 + (data[5] >> 6) % kMaxLevels;
    for (int i = 0; i < levels; ++i)
        chosen[i] = ids[(data[5] + 7u * static_cast<unsigned>(i)) % ids.size()];
    for (std::size_t at = 6; at + kPatchBytes <= size; at += kPatchBytes)
    {
        const std::uint8_t* p = data + at;
        sPatch(ids[p[1] % ids.size()], p[0], p[2], ReadLe32(p + 3));
    }

    const auto town = static_cast<std::uint32_t>(DungeonGetTownLevelId(actIndex));
    if (DungeonAct* act = DungeonAllocAct(static_cast<std::uint8_t>(actIndex), seed, isClient, nullptr, 0, 0, town,
                                          nullptr, nullptr))
    {
        DrlgAct* drlg = DungeonGetActDrlg(act);
        for (int i = 0; i < levels && !DrlgActFailed(drlg); ++i)
        {
            DrlgLevel* level = DrlgGetLevel(drlg, chosen[i]);
            if (!level->firstRoom)
                DrlgInitLevel(level);
            for (DrlgRoomRecord* room = level->firstRoom; room && !DrlgActFailed(drlg); room = room->nextInLevel)
                DrlgRoomEnsureBuilt(room);
        }
        DungeonFreeAct(act);
    }
    sRestore(t);
    return 0;
}
