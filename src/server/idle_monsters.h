// What the monster code keeps of a monster stored with its idle room and how it makes it
// again; the idle rooms (server/game/idle_rooms.h) call these, the monster code provides them.
#pragma once

#include <cstdint>

// A unit's first flag word: a preset unit, kept with its room, or one that came back with it.
inline constexpr std::uint32_t INACTIVE_RESTORED = 0x3000000;

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;

// What the monster code keeps of a stored monster and how it makes it again. Without the
// hooks a stored monster comes back as a plain unit of its class.
struct InactiveMonsterExtra
{
    std::uint16_t nameId;
    std::uint32_t typeFlags;
    std::uint8_t modifierIds[9];
    std::int32_t superUnique; // -1 for none
    std::int32_t level;       // the level it was counted in
};
struct InactiveMonsterHooks
{
    void (*save)(Unit* monster, InactiveMonsterExtra* out);
    // Null when the record no longer fits (the caller logs it and counts it gone).
    Unit* (*restore)(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t classId,
                     std::uint32_t unitId, std::uint32_t mode, const InactiveMonsterExtra& extra);
    // The level counts of a monster brought back (or, with a null monster, lost).
    void (*moved)(SGAMEDATA* game, std::int32_t storedLevel, std::int32_t currentLevel, std::uint32_t side,
                  int dead, Unit* monster);
};
