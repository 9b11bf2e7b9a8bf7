// Timed events of a game: a wheel of 64 frame slots per unit class plus a list of
// frameless events per class, run class by class each frame. Nodes come from blocks
// of 600 so that queuing an event does not allocate; blocks live until the game closes.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

inline constexpr std::uint32_t EVENT_TYPES = 15;
inline constexpr int EVENT_CLASSES = 5;
inline constexpr int EVENT_SLOTS = 64;
inline constexpr int EVENT_BLOCK_NODES = 600;
inline constexpr std::uint32_t EVENT_NO_FRAME = 0xFFFFFFFF;

// Unit classes of the wheel, by the order of their handler tables.
inline constexpr int EVENT_CLASS_PLAYERS = 0;
inline constexpr int EVENT_CLASS_MONSTERS = 1;
inline constexpr int EVENT_CLASS_MISSILES = 2; // also events without a unit
inline constexpr int EVENT_CLASS_OBJECTS = 3;
inline constexpr int EVENT_CLASS_ITEMS = 4;

// Node flags.
inline constexpr std::uint16_t EVENT_RUNNING = 1;
inline constexpr std::uint16_t EVENT_FREE = 2;
inline constexpr std::uint16_t EVENT_FRAMELESS = 4;
inline constexpr std::uint16_t EVENT_REMOVE_AFTER_RUN = 8;

using EventCallback = void (*)(SGAMEDATA* game, Unit* unit, std::uint32_t type, std::uint32_t param1,
                               std::uint32_t param2);

struct EventNode
{
    std::uint8_t type;
    std::uint16_t flags;
    std::uint32_t due;
    Unit* unit;
    std::uint32_t unitId;
    std::uint32_t unitType;
    std::uint32_t param1, param2;
    EventNode* next;
    EventNode* prev;
    EventNode* nextOfUnit;
    EventNode* prevOfUnit;
    EventCallback callback;
};

struct EventBlock
{
    EventNode nodes[EVENT_BLOCK_NODES];
    EventNode* freeHead;
    EventBlock* next;
};

struct EventTable
{
    std::uint32_t currentSlot;
    EventNode* slotHead[EVENT_CLASSES][EVENT_SLOTS];
    EventNode* slotTail[EVENT_CLASSES][EVENT_SLOTS];
    EventNode* frameless[EVENT_CLASSES];
    EventNode* cursor;
    EventBlock* firstBlock;
};

// The handler of each class runs events without a callback of their own; the classes'
// libraries install theirs. Without one such events run as no-ops.
void EventSetClassHandler(int eventClass, EventCallback handler);

EventBlock* EventTableCreate(SGAMEDATA* game);
void EventTableFree(SGAMEDATA* game);
EventTable* EventGetTable(SGAMEDATA* game);
int EventCountBlocks(SGAMEDATA* game);

// Null for a type outside 0-14 or a game without a table. A frame not ahead of the
// current one runs next frame.
EventNode* EventAddUnitEvent(SGAMEDATA* game, Unit* unit, std::uint32_t type, std::uint32_t frame,
                             std::uint32_t param1, std::uint32_t param2);
EventNode* EventAddUnitEventCallback(SGAMEDATA* game, Unit* unit, std::uint32_t type, std::uint32_t frame,
                                     EventCallback callback, std::uint32_t param1, std::uint32_t param2);
EventNode* EventAddUnitEventNoFrame(SGAMEDATA* game, Unit* unit, std::uint32_t type, std::uint32_t param1,
                                    std::uint32_t param2);
void EventRemoveNode(SGAMEDATA* game, EventNode* node);
void EventRemoveUnitEvents(SGAMEDATA* game, Unit* unit, std::uint32_t type, std::uint32_t param1Filter);
void EventRemoveUnitEventsByCallback(SGAMEDATA* game, Unit* unit, std::uint32_t type, EventCallback callback);
void EventRemoveAllUnitEvents(SGAMEDATA* game, Unit* unit);
void EventClearUnitEvents(SGAMEDATA* game, Unit* unit);
std::uint32_t EventGetUnitEventFrame(SGAMEDATA* game, Unit* unit, std::uint32_t type);
void EventsRunFrame(SGAMEDATA* game);
