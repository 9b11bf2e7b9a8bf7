// What the state announces to the game's event effects above it (the show pieces of quests
// and boss deaths: client/game/event_effects.h) and the two things it asks of them: a byte
// of the server's event state array and a room's event light. Installed with the client's
// layer hooks; without them nothing answers, no event lights a room and every byte is 0.
#pragma once

#include <cstdint>

struct CUnit;
struct DungeonRoom;

struct WorldEventHooks
{
    void (*roomCreated)(DungeonRoom* room);
    void (*monsterCreated)(CUnit* monster);
    void (*bossDeath)(CUnit* monster);
    std::uint8_t (*state)(int index);
    std::uint8_t (*light)(const DungeonRoom* room, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue);
};
void WorldEventsSetHooks(const WorldEventHooks& hooks);

void WorldEventRoomCreated(DungeonRoom* room);
void WorldEventMonsterCreated(CUnit* monster);
void WorldEventBossDeath(CUnit* monster);
std::uint8_t WorldEventState(int index);
// The event light of a room, its intensity; colour (0, 0, 0) when no event lights it.
std::uint8_t WorldEventLight(const DungeonRoom* room, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue);
