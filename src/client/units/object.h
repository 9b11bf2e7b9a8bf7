// The client's side of object units: mode events from the server (doors that open and close,
// chests that spring, shrines used), the per-frame animation that plays them out, and the
// shrine overlays shown until a shrine is used. An event that breaks the objects' rules (a
// door mode of 8 or more, an unknown event kind, a shrine without a record) is refused: the
// object keeps its state.
#pragma once

#include <cstdint>

struct CUnit;
struct ModeEventParams;

inline constexpr int OBJECT_EVENT_MODE = 3;
inline constexpr int OBJECT_EVENT_OPERATE = 21;

// The object branch of the mode events; 1 when taken, 0 when refused.
int ObjectOnModeEvent(int event, CUnit* object, const ModeEventParams& params);
// The object's footprint in its room's collision map as it arrives (when its mode has
// collision) and as it goes. Doors change theirs as they open and close.
void ObjectPlaceCollision(CUnit* object);
void ObjectReleaseCollision(CUnit* object);
// The object's client function ("ClientFn", 0 to 18) on the tick clock; 1 asks for the mode
// sounds, 0 when it did them itself or removed the object. A function of 19 or more is refused.
inline constexpr int OBJECT_CLIENT_FNS = 19;
int ObjectRunClientFn(CUnit* object);
// What functions 8, 12 and 17 reach on the quest side (the game UI sets it; null entries and a
// null table do nothing): the two monster preloads, and the critter spawn while one is asked for
// and the last group has gone.
struct CObjectQuestHooks
{
    void (*preloadMonster211)();
    void (*preloadMonsters537)();
    bool (*spawnRequested)();
    bool (*spawnAlive)();
    int (*spawnCritters)(int x, int y);
};
void ObjectSetQuestHooks(const CObjectQuestHooks* hooks);
// One frame of the object's animation.
void ObjectUpdateFrame(CUnit* object);

// Day and night objects ("EnvEffect"): lit (mode 1) in day periods 1 to 3, dark (mode 0) in
// period 0; 1 when the object follows the period, 0 for a row without the column or a period
// above 3 (refused).
int ObjectUpdateEnvLight(CUnit* object, std::uint32_t period);
// The light radius the object's mode gives ("Lit"); 0 for none.
std::int32_t ObjectGetLightRadius(const CUnit* object);

// The voice line of a non-player character: kind 2 its farewell, else a greeting or a line of
// the day period; classes that share a record never repeat its last line twice running when
// another can be drawn. 0 for a class without a record.
std::int32_t NpcChooseVoiceSound(const CUnit* npc, int kind, std::uint32_t period, std::uint32_t frame);
void NpcVoicesReset();

// The two overlays a shrine shows while unused; false for none.
bool ObjectShrineOverlays(const CUnit* object, std::int32_t* a, std::int32_t* b);

struct CObjectCounts
{
    std::uint32_t refused = 0;
    std::uint32_t settles = 0;    // doors come to rest
    std::uint32_t shrineUses = 0; // operate events run
    std::int32_t lastSound = 0;
};
const CObjectCounts& CObjectGetCounts();
void CObjectResetCounts();
