// The monster class's timed events: the dispatcher the event wheel calls, its table of
// handlers by event type, the handlers that are the monster's own (mode frames and ends,
// life change, text expiry, timed stat lists), and dropping and re-queuing the AI event.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

inline constexpr std::uint32_t MONSTER_EVENT_FRAME = 0;
inline constexpr std::uint32_t MONSTER_EVENT_END = 1;
inline constexpr std::uint32_t MONSTER_EVENT_AI = 2;
inline constexpr std::uint32_t MONSTER_EVENT_REGENERATE = 3;
inline constexpr std::uint32_t MONSTER_EVENT_SKILL_STATE = 5;
inline constexpr std::uint32_t MONSTER_EVENT_TEXT = 6;
inline constexpr std::uint32_t MONSTER_EVENT_MODIFIER = 7;
inline constexpr std::uint32_t MONSTER_EVENT_PERIODIC = 8;
inline constexpr std::uint32_t MONSTER_EVENT_ITEM_AURA = 9;
inline constexpr std::uint32_t MONSTER_EVENT_CLEAR_ORDER = 10;
inline constexpr std::uint32_t MONSTER_EVENT_COUNT_DOWN = 12;
inline constexpr std::uint32_t MONSTER_EVENT_TYPES = 15;

using MonsterEventFn = void (*)(SGAMEDATA* game, Unit* unit, std::uint32_t arg1, std::uint32_t arg2);

void MonsterModeRunEvent(SGAMEDATA* game, Unit* unit, std::uint32_t type, std::uint32_t arg1, std::uint32_t arg2);
// The libraries above (the AI, the skills, the modifiers) fill their slots; types this
// library owns are refused. Null empties a slot.
int MonstersSetEventHandler(std::uint32_t type, MonsterEventFn handler);
MonsterEventFn MonstersGetEventHandler(std::uint32_t type);

void MonsterModeRunFrameEvent(SGAMEDATA* game, Unit* unit, std::uint32_t arg1, std::uint32_t arg2);
void MonsterModeRunEndEvent(SGAMEDATA* game, Unit* unit, std::uint32_t arg1, std::uint32_t arg2);
void MonsterEventRegenerate(SGAMEDATA* game, Unit* unit, std::uint32_t arg1, std::uint32_t arg2);
void MonsterEventExpireText(SGAMEDATA* game, Unit* unit, std::uint32_t arg1, std::uint32_t arg2);
void MonsterEventClearOrder(SGAMEDATA* game, Unit* unit, std::uint32_t arg1, std::uint32_t arg2);
void MonsterEventCountDownStats(SGAMEDATA* game, Unit* unit, std::uint32_t arg1, std::uint32_t arg2);

void MonsterRearmAi(SGAMEDATA* game, Unit* unit);
void MonsterRemoveAiEvents(SGAMEDATA* game, Unit* unit);
