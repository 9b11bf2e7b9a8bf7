// What some monster classes do as they enter their death mode: rouse the monsters around them,
// fire a missile, or (a trio of bosses) leave their special items once all three are dead.
// Nothing here uses a quest record.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

// The monster code's death hook: runs the event of the monster's class (mode 0 only).
void QuestsMonsterDeathEvent(SGAMEDATA* game, Unit* monster);
// Monsters within the radius of the dead one (hostile, undead when asked, never class 333)
// get their next think between the delays and the roused modifier; 0 for a bad delay pair.
int DeathRouseNearby(SGAMEDATA* game, Unit* dead, std::int32_t radius, std::int32_t minDelay,
                     std::int32_t maxDelay, int undeadOnly);
// The delay offset from the dead monster's own seed (one step) over the span.
std::uint32_t DeathRouseOffset(Unit* dead, std::uint32_t span);
// The trio's death marks; the drops come with the third.
void DeathTrioDrops(SGAMEDATA* game, Unit* monster);
// An act 3 quest's missile at the first object of class 386 in the unit's near rooms.
void QuestsFireAtNearObject(SGAMEDATA* game, Unit* unit);
