// Object modes and timed events: the object event table, the messages that tell a client of
// an object's changes, and a door's answer to a unit standing in it.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct GameClient;

// Timed event types of objects.
inline constexpr std::uint32_t OBJEVENT_AREA_DAMAGE = 0;
inline constexpr std::uint32_t OBJEVENT_OPENED = 1;
inline constexpr std::uint32_t OBJEVENT_WELL_REFILL = 2;
inline constexpr std::uint32_t OBJEVENT_PRESSURE_PLATE = 3;
inline constexpr std::uint32_t OBJEVENT_TRAP_TRIGGER = 4;
inline constexpr std::uint32_t OBJEVENT_SHRINE_RESET = 5;
inline constexpr std::uint32_t OBJEVENT_TEXT_EXPIRE = 6;
inline constexpr std::uint32_t OBJEVENT_QUEST = 7;
// The quests' handler of an object's quest event (type 7); without it the event does nothing.
void ObjectsSetQuestEventHook(void (*hook)(SGAMEDATA* game, Unit* object));
inline constexpr std::uint32_t OBJEVENT_TIME_OF_DAY = 8;
inline constexpr std::uint32_t OBJEVENT_BURN = 9;
inline constexpr std::uint32_t OBJEVENT_DELAYED_DROP = 10;
inline constexpr std::uint32_t OBJEVENT_OPEN_PORTAL_PARTNER = 11;
inline constexpr std::uint32_t OBJEVENT_TYPES = 12;

inline constexpr std::uint32_t OBJECT_CLASS_TIMED_TORCH = 399;

void ObjModeRunEvent(SGAMEDATA* game, Unit* object, std::uint32_t type, std::uint32_t param1,
                     std::uint32_t param2);
void ObjModeSendObjectUpdate(SGAMEDATA* game, Unit* object, GameClient* client);
void ObjModeSendObjectState(Unit* object, GameClient* client);
// 0 when the id names no object (a client's word; refused, not trusted).
int ObjModeTargetObject(SGAMEDATA* game, Unit* player, std::uint32_t objectId);
// A unit stands in the object's footprint.
bool ObjModeFootprintOccupied(Unit* object, std::uint32_t mask);
