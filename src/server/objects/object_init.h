// The common set-up of every new object and the table of init functions its row names.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;
struct Seed;
struct ObjectsRecord;

inline constexpr std::uint32_t OBJECT_INIT_FUNCTIONS = 80;

struct ObjectInitParams
{
    SGAMEDATA* game;
    Unit* object;
    DungeonRoom* room;
    Seed* seed; // the object region's
    const ObjectsRecord* row;
    std::uint32_t x, y;
};

// Fills an init function slot from above the objects (the quests); null gives the slot back
// to the objects' own entry.
void ObjectsSetInitRow(std::uint32_t slot, void (*fn)(const ObjectInitParams& p));

// Unit steps by direction 0-7.
extern const std::int32_t ObjectDirections[8][2];

std::uint32_t ObjectsPickShrineOfClass(SGAMEDATA* game, std::uint32_t effectClass, std::int32_t levelId);
// State byte and shrine record; a number outside the shrines table leaves the shrine empty.
void ObjectsSetShrine(Unit* object, std::uint32_t shrine);
