/*
 * Passes world events and two queries to a table of hooks copied whole on install; an announcement
 * without its hook is dropped, not kept for later.
 */
#include "client/act/world_events.h"

namespace
{
WorldEventHooks sHooks{};
} // namespace

void WorldEventsSetHooks(const WorldEventHooks& hooks) { sHooks = hooks; }

void WorldEventRoomCreated(DungeonRoom* room)
{
    if (sHooks.roomCreated)
        sHooks.roomCreated(room);
}
void WorldEventMonsterCreated(CUnit* monster)
{
    if (sHooks.monsterCreated)
        sHooks.monsterCreated(monster);
}
void WorldEventBossDeath(CUnit* monster)
{
    if (sHooks.bossDeath)
        sHooks.bossDeath(monster);
}
std::uint8_t WorldEventState(int index) { return sHooks.state ? sHooks.state(index) : 0; }
std::uint8_t WorldEventLight(const DungeonRoom* room, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue)
{
    if (sHooks.light)
        return sHooks.light(room, red, green, blue);
    *red = *green = *blue = 0;
    return 0;
}
