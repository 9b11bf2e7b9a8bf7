// What the last brains ask of the skill code (corpses, a missile, who may take state 110), of
// the quests (captives, guardians, arrivals) and of the client messages. Each hook is optional:
// without it there is no corpse, no missile and no message, no unit takes state 110, and every
// quest question gets the answer of a game without that quest.
// The skill code fills its part at its install; the quest questions wait for the quests.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

struct AiLateHooks
{
    // The corpse a skill of the unit would use near the target; without: none.
    Unit* (*findCorpseNear)(SGAMEDATA* game, Unit* unit, Unit* target, std::int32_t skill, std::int32_t level);
    // The nearest corpse within the radius of the centre unit; without: none.
    Unit* (*findCorpseInRadius)(SGAMEDATA* game, Unit* centre, std::int32_t radius);
    // Fires the skill's missile from the source at the point; the missile or null.
    Unit* (*fireMissileAt)(SGAMEDATA* game, Unit* source, std::int32_t skill, std::int32_t level,
                           std::int32_t missile, std::int32_t x, std::int32_t y);
    int (*canReceiveState110)(SGAMEDATA* game, Unit* unit);
    // The bonus of the weapon to the skill, for row 102's stat 119.
    std::int32_t (*weaponSkillBonus)(Unit* source, std::int32_t skill);
    // Tells the player's client that the captive calls (unit type, id).
    void (*npcSignal)(SGAMEDATA* game, Unit* player, std::uint32_t unitType, std::uint32_t unitId);

    // Quest record 34 hears its boss think (row 128).
    void (*record34OnThink)(SGAMEDATA* game, Unit* boss);
    // Row 131's captive: its exit object once freed (without: not freed), whether its slot's
    // arrivals are counted, counting one, freeing it, the reminder, and the test for a dead
    // monster of class 434 near the player.
    Unit* (*record32ExitObject)(SGAMEDATA* game, Unit* captive);
    int (*record32SlotCounted)(SGAMEDATA* game, Unit* captive);
    void (*record32CountArrival)(SGAMEDATA* game, Unit* captive);
    void (*record32FreeCaptive)(SGAMEDATA* game, Unit* captive);
    void (*record32Remind)(SGAMEDATA* game, Unit* captive);
    int (*isClass434DeadNear)(SGAMEDATA* game, Unit* player);
    // Quest 35 (rows 132 and 133): closed, its word 3, open.
    int (*isQuest35Closed)(SGAMEDATA* game);
    std::int32_t (*quest35Word3)(SGAMEDATA* game);
    int (*isQuest35Open)(SGAMEDATA* game);
    // Row 91's point of quest record 28 (1 when there is one) and its arrival.
    int (*record28Point)(SGAMEDATA* game, Unit* monster, std::int32_t* x, std::int32_t* y);
    void (*record28OnArrival)(SGAMEDATA* game, Unit* monster);
    // Row 138's arrival at its object.
    void (*record36OnArrival)(SGAMEDATA* game, Unit* monster);
};

// Copied; null clears them.
void AiSetLateHooks(const AiLateHooks* hooks);
const AiLateHooks& AiGetLateHooks();
