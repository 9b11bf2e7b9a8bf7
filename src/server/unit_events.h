// Unit events: callbacks that other code (damage, skills) attaches to a unit and that
// run when something of a given kind happens to it. Each unit keeps its own list.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

inline constexpr std::uint8_t UNIT_EVENT_KINDS = 14;
inline constexpr std::uint16_t UNIT_EVENT_RUNNING = 1;
inline constexpr std::uint16_t UNIT_EVENT_REMOVE = 2;

using UnitEventFn = std::int32_t (*)(SGAMEDATA* game, std::uint8_t kind, Unit* unit, Unit* other,
                                     std::int32_t value, std::uint32_t argument1, std::uint32_t argument2);

struct UnitEvent
{
    std::uint8_t kind;
    std::uint16_t flags;
    std::uint32_t id; // 0: runs once
    std::uint32_t ownerKey;
    std::uint32_t argument1, argument2;
    UnitEventFn callback;
    UnitEvent* prev;
    UnitEvent* next;
};

UnitEvent* SUnitEventAdd(SGAMEDATA* game, Unit* unit, std::uint8_t kind, std::uint32_t argument1,
                         std::uint32_t argument2, UnitEventFn callback, std::uint32_t id, std::uint32_t ownerKey);
void SUnitEventRemove(SGAMEDATA* game, Unit* unit, std::uint32_t id, std::uint32_t ownerKey);
UnitEvent* SUnitEventFind(SGAMEDATA* game, Unit* unit, std::uint32_t id, std::uint32_t ownerKey,
                          std::uint32_t argument1);
std::int32_t SUnitEventRun(SGAMEDATA* game, std::uint8_t kind, Unit* unit, Unit* other, std::int32_t value);
void SUnitEventFreeAll(SGAMEDATA* game, Unit* unit);
