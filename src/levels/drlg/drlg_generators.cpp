/*
 * Keeps one file-wide table of function rows, for level generators by type and for room kinds by
 * kind, filled with the built-in rows from the start. The getters return null for a number outside
 * their range. The setters swap a row in place and hand back the old one, so a caller can put it
 * back later.
 */
#include "levels/drlg/drlg_generators.h"

#include "levels/maze/maze.h"
#include "levels/outdoor/outdoor.h"
#include "levels/outdoor/outdoor_room.h"
#include "levels/presets/preset_area.h"
#include "levels/presets/preset_room.h"
#include "platform/fatal.h"

namespace
{
struct DrlgGeneratorsState
{
    const DrlgLevelGenerator* generators[4] = {
        nullptr,                  // 0: none
        &MAZE_LEVEL_GENERATOR,    // 1
        &PRESET_LEVEL_GENERATOR,  // 2
        &OUTDOOR_LEVEL_GENERATOR, // 3
    };
    // Slot 0 only lets a kind number index the array directly.
    const DrlgRoomKind* kinds[3] = {nullptr, &OUTDOOR_ROOM_KIND, &PRESET_ROOM_KIND};
};
DrlgGeneratorsState sDrlgGeneratorsState;
} // namespace

const DrlgLevelGenerator* DrlgGetLevelGenerator(std::int32_t drlgType)
{
    if (drlgType < DRLG_TYPE_MAZE || drlgType > DRLG_TYPE_OUTDOOR)
        return nullptr;
    return sDrlgGeneratorsState.generators[drlgType];
}

const DrlgLevelGenerator* DrlgSetLevelGenerator(std::int32_t drlgType, const DrlgLevelGenerator* generator)
{
    MX_CHECK(drlgType >= DRLG_TYPE_MAZE && drlgType <= DRLG_TYPE_OUTDOOR && generator);
    const DrlgLevelGenerator* previous = sDrlgGeneratorsState.generators[drlgType];
    sDrlgGeneratorsState.generators[drlgType] = generator;
    return previous;
}

const DrlgRoomKind* DrlgGetRoomKind(std::uint32_t kind)
{
    return kind >= DRLG_ROOM_OUTDOOR && kind <= DRLG_ROOM_PRESET ? sDrlgGeneratorsState.kinds[kind] : nullptr;
}

// Unlike a level generator, ops may be null; DrlgGetRoomKind then returns null for that kind.
const DrlgRoomKind* DrlgSetRoomKind(std::uint32_t kind, const DrlgRoomKind* ops)
{
    MX_CHECK(kind >= DRLG_ROOM_OUTDOOR && kind <= DRLG_ROOM_PRESET);
    const DrlgRoomKind* previous = sDrlgGeneratorsState.kinds[kind];
    sDrlgGeneratorsState.kinds[kind] = ops;
    return previous;
}
