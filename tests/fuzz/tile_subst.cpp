// Room substitution over any substitution map: every mode pastes inside the room's grids.
#include <cstddef>
#include <cstdint>

#include "levels/drlg/drlg_grid.h"
#include "levels/drlg/drlg_room.h"
#include "levels/tiles/tile_subst.h"

// Parses the input as a preset map, derives one substitution row from it, and applies that row in
// three passes. The map and row are shared by the passes, while the room, its grids and the record
// are built anew in each. Input that fails to parse ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PresetMap map;
    const char* reason = nullptr;
    if (!PresetParseMapBytes(&map, data, size, &reason))
        return 0;
    TileSubstRow row{};
    if (TileSubstInitRow(&row, &map))
    {
        for (int mode = 0; mode < 3; ++mode)
        {
            DrlgRoomRecord room{};
            room.tileRect = {0, 0, 8, 8};
            // Seeding from the input's length keeps a run repeatable: the same bytes give the same
            // rolls.
            SeedInitLow(&room.seed, static_cast<std::uint32_t>(size));
            DrlgGrid floor{}, wall{}, orient{};
            DrlgGridAlloc(0, &floor, 9, 9);
            DrlgGridAlloc(0, &wall, 9, 9);
            DrlgGridAlloc(0, &orient, 9, 9);
            DrlgGridApplyAll(&floor, 0x2, DRLG_OP_SET);
            TileSubstRoomContext context{};
            context.room = &room;
            context.floor = &floor;
            context.walls[0] = &wall;
            context.orientations[0] = &orient;
            context.wallCount = 1;
            LvlSubRecord record{};
            // Mode 0 sets nCheckAll with 3 trials, mode 1 clears it with -1 trials, mode 2 clears
            // it with 3.
            record.nCheckAll = mode == 0;
            record.nProb[0] = -1;
            record.nTrials[0] = mode == 1 ? -1 : 3;
            record.nMax[0] = 3;
            TileSubstApplyRoomRow(&context, &record, &row);
            // The next pointer is taken before its unit is freed.
            while (PresetUnit* u = room.presetUnits)
                room.presetUnits = u->next, PresetFreeUnit(0, u);
            DrlgGridFree(0, &floor), DrlgGridFree(0, &wall), DrlgGridFree(0, &orient);
        }
        TileSubstFreeRowViews(&row);
    }
    PresetDestroyMap(&map);
    return 0;
}
