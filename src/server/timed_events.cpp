// Timed events: the wheel, the frameless lists and the node blocks of one game.
// Every list operation is constant time; a node removed while it runs is only marked
// and goes after its run, so handlers may remove any event, their own included.
#include "server/timed_events.h"

#include "model/units/unit.h"
#include "model/units/unit_states.h"
#include "platform/fatal.h"
#include "server/game_table.h"
#include "server/server_units.h"

namespace
{
// The class handlers are shared by all games of the process; the nodes and lists belong to each
// game's own table.
struct EventsState
{
    EventCallback handlers[EVENT_CLASSES] = {};
};
EventsState sEvents;

// Missiles and unit-less events first, then players, monsters, objects, items.
constexpr int kRunOrder[EVENT_CLASSES] = {EVENT_CLASS_MISSILES, EVENT_CLASS_PLAYERS, EVENT_CLASS_MONSTERS,
                                          EVENT_CLASS_OBJECTS, EVENT_CLASS_ITEMS};

int sClassOf(std::uint32_t unitType)
{
    switch (unitType)
    {
    case UNIT_PLAYER:
        return EVENT_CLASS_PLAYERS;
    case UNIT_MONSTER:
        return EVENT_CLASS_MONSTERS;
    case UNIT_OBJECT:
        return EVENT_CLASS_OBJECTS;
    case UNIT_ITEM:
        return EVENT_CLASS_ITEMS;
    // Any type without a case of its own lands here, so a node without a unit still has a class
    // and a list.
    default:
        return EVENT_CLASS_MISSILES;
    }
}

// Chains all nodes of the block into its free list in array order, each marked free so that
// EventTableFree and EventRemoveNode can tell it from a queued one.
EventBlock* sNewBlock()
{
    auto* block = new EventBlock{};
    for (int i = 0; i < EVENT_BLOCK_NODES; ++i)
    {
        block->nodes[i].flags = EVENT_FREE;
        block->nodes[i].next = i + 1 < EVENT_BLOCK_NODES ? &block->nodes[i + 1] : nullptr;
    }
    block->freeHead = &block->nodes[0];
    return block;
}

EventNode* sTakeNode(EventTable* table)
{
    // Takes the first free node of any block and allocates only when every block is used up.
    EventBlock* block = table->firstBlock;
    while (block && !block->freeHead)
        block = block->next;
    if (!block)
    {
        block = sNewBlock();
        // The new block goes in behind the first, so firstBlock stays the same block for the
        // table's whole life.
        block->next = table->firstBlock->next;
        table->firstBlock->next = block;
    }
    EventNode* node = block->freeHead;
    block->freeHead = node->next;
    *node = EventNode{};
    return node;
}

// The unit's own list is doubly linked and apart from the wheel's lists. A node without a
// neighbour before it is the head, so the unit's pointer has to move on instead.
void sUnlinkFromUnit(EventNode* node)
{
    Unit* unit = node->unit;
    if (!unit)
        return;
    if (node->prevOfUnit)
        node->prevOfUnit->nextOfUnit = node->nextOfUnit;
    else
        unit->events = node->nextOfUnit;
    if (node->nextOfUnit)
        node->nextOfUnit->prevOfUnit = node->prevOfUnit;
    node->nextOfUnit = node->prevOfUnit = nullptr;
}

void sUnlinkFromList(EventTable* table, EventNode* node)
{
    // The class comes from the stored unitType, not from the unit, because EventClearUnitEvents
    // may have set the unit to null while the node is still in its list.
    const int cls = sClassOf(node->unitType);
    if (node->flags & EVENT_FRAMELESS)
    {
        if (node->prev)
            node->prev->next = node->next;
        else
            table->frameless[cls] = node->next;
        if (node->next)
            node->next->prev = node->prev;
    }
    else
    {
        // The slot is worked out again from due, so due must not change while the node is queued.
        // Unlike the frameless lists, a slot also has a tail to keep right.
        const std::uint32_t slot = node->due % EVENT_SLOTS;
        if (node->prev)
            node->prev->next = node->next;
        else
            table->slotHead[cls][slot] = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            table->slotTail[cls][slot] = node->prev;
    }
    node->next = node->prev = nullptr;
}

void sFreeNode(EventTable* table, EventNode* node)
{
    // A handler may remove the very node that EventsRunFrame would visit next. The cursor must
    // step past it before the unlinking, which clears next; the free list then uses that same
    // field.
    if (table->cursor == node)
        table->cursor = node->next;
    sUnlinkFromList(table, node);
    sUnlinkFromUnit(node);
    node->unit = nullptr;
    node->flags = EVENT_FREE;
    // Freed nodes always go to the first block, whichever block holds them.
    node->next = table->firstBlock->freeHead;
    table->firstBlock->freeHead = node;
}

// Takes a node and puts it at the head of the unit's list. The caller still has to link it into a
// slot or a frameless list, or sFreeNode could not unlink it properly.
EventNode* sNewUnitNode(EventTable* table, Unit* unit)
{
    EventNode* node = sTakeNode(table);
    node->unit = unit;
    node->unitType = unit ? unit->unitType : UNIT_NO_TYPE;
    node->unitId = unit ? unit->unitId : UNIT_NO_ID;
    if (unit)
    {
        node->nextOfUnit = static_cast<EventNode*>(unit->events);
        if (node->nextOfUnit)
            node->nextOfUnit->prevOfUnit = node;
        unit->events = node;
    }
    return node;
}

// A node's own callback takes precedence over the class handler. While the running flag is set,
// EventRemoveNode only marks the node, so it is still valid when the call returns and the flag is
// cleared.
void sRunNode(SGAMEDATA* game, EventNode* node)
{
    node->flags |= EVENT_RUNNING;
    if (node->callback)
        node->callback(game, node->unit, node->type, node->param1, node->param2);
    else if (EventCallback handler = sEvents.handlers[sClassOf(node->unitType)])
        handler(game, node->unit, node->type, node->param1, node->param2);
    node->flags &= static_cast<std::uint16_t>(~EVENT_RUNNING);
}
} // namespace

void EventSetClassHandler(int eventClass, EventCallback handler)
{
    MX_CHECK(eventClass >= 0 && eventClass < EVENT_CLASSES);
    sEvents.handlers[eventClass] = handler;
}

EventTable* EventGetTable(SGAMEDATA* game) { return game ? static_cast<EventTable*>(game->eventTable) : nullptr; }

EventBlock* EventTableCreate(SGAMEDATA* game)
{
    MX_CHECK(game);
    // A game that already has a table loses it here with all its queued events, so a second call
    // starts empty and leaks nothing.
    EventTableFree(game);
    auto* table = new EventTable{};
    table->firstBlock = sNewBlock();
    game->eventTable = table;
    return table->firstBlock;
}

void EventTableFree(SGAMEDATA* game)
{
    EventTable* table = EventGetTable(game);
    if (!table)
        return;
    // Units that outlive the table must not point into its blocks.
    for (EventBlock* b = table->firstBlock; b; b = b->next)
        for (EventNode& n : b->nodes)
            if (!(n.flags & EVENT_FREE) && n.unit)
                n.unit->events = nullptr;
    for (EventBlock* b = table->firstBlock; b;)
    {
        // The link lies inside the block, so it is read before the delete.
        EventBlock* next = b->next;
        delete b;
        b = next;
    }
    delete table;
    game->eventTable = nullptr;
}

int EventCountBlocks(SGAMEDATA* game)
{
    int n = 0;
    if (EventTable* table = EventGetTable(game))
        for (EventBlock* b = table->firstBlock; b; b = b->next)
            ++n;
    return n;
}

EventNode* EventAddUnitEvent(SGAMEDATA* game, Unit* unit, std::uint32_t type, std::uint32_t frame,
                             std::uint32_t param1, std::uint32_t param2)
{
    return EventAddUnitEventCallback(game, unit, type, frame, nullptr, param1, param2);
}

EventNode* EventAddUnitEventCallback(SGAMEDATA* game, Unit* unit, std::uint32_t type, std::uint32_t frame,
                                     EventCallback callback, std::uint32_t param1, std::uint32_t param2)
{
    EventTable* table = EventGetTable(game);
    if (!table || type >= EVENT_TYPES)
        return nullptr;
    if (frame == EVENT_NO_FRAME)
    {
        EventNode* node = EventAddUnitEventNoFrame(game, unit, type, param1, param2);
        // The frameless form takes no callback, so it is set afterwards; the node cannot run in
        // between.
        if (node)
            node->callback = callback;
        return node;
    }
    // Compared on the difference, so a counter that wrapped still schedules ahead.
    const std::uint32_t due =
        static_cast<std::int32_t>(frame - game->frameCount) > 0 ? frame : game->frameCount + 1;
    EventNode* node = sNewUnitNode(table, unit);
    node->type = static_cast<std::uint8_t>(type);
    node->due = due;
    node->param1 = param1;
    node->param2 = param2;
    node->callback = callback;
    const int cls = sClassOf(node->unitType);
    // At frame 100 a request for frame 100 becomes due at 101 and goes to slot 101 % 64 = 37. An
    // event due at 165 shares that slot and is told apart by its due value when the slot runs.
    const std::uint32_t slot = due % EVENT_SLOTS;
    // Added at the tail, so events of one class that are due in the same frame run in the order
    // they were queued.
    node->prev = table->slotTail[cls][slot];
    if (node->prev)
        node->prev->next = node;
    else
        table->slotHead[cls][slot] = node;
    table->slotTail[cls][slot] = node;
    return node;
}

EventNode* EventAddUnitEventNoFrame(SGAMEDATA* game, Unit* unit, std::uint32_t type, std::uint32_t param1,
                                    std::uint32_t param2)
{
    EventTable* table = EventGetTable(game);
    if (!table || type >= EVENT_TYPES)
        return nullptr;
    EventNode* node = sNewUnitNode(table, unit);
    node->type = static_cast<std::uint8_t>(type);
    node->due = EVENT_NO_FRAME;
    node->flags = EVENT_FRAMELESS;
    node->param1 = param1;
    node->param2 = param2;
    const int cls = sClassOf(node->unitType);
    // Added at the head: the newest frameless event runs first, and one queued by a frameless
    // handler of the same class waits for the next frame, since the cursor is already past the
    // head.
    node->next = table->frameless[cls];
    if (node->next)
        node->next->prev = node;
    table->frameless[cls] = node;
    return node;
}

void EventRemoveNode(SGAMEDATA* game, EventNode* node)
{
    EventTable* table = EventGetTable(game);
    // Removing a node that is already free does nothing. Nodes are reused, though, so a pointer
    // kept after its event is gone may by then name a different event.
    if (!table || !node || (node->flags & EVENT_FREE))
        return;
    if (node->flags & EVENT_RUNNING)
    {
        node->flags |= EVENT_REMOVE_AFTER_RUN;
        return;
    }
    sFreeNode(table, node);
}

void EventRemoveUnitEvents(SGAMEDATA* game, Unit* unit, std::uint32_t type, std::uint32_t param1Filter)
{
    if (!unit)
        return;
    for (auto* n = static_cast<EventNode*>(unit->events); n;)
    {
        // Read before the removal, which clears the node's links. A filter of 0 matches every
        // param1.
        EventNode* next = n->nextOfUnit;
        if (n->type == type && (param1Filter == 0 || n->param1 == param1Filter))
            EventRemoveNode(game, n);
        n = next;
    }
}

void EventRemoveUnitEventsByCallback(SGAMEDATA* game, Unit* unit, std::uint32_t type, EventCallback callback)
{
    if (!unit)
        return;
    for (auto* n = static_cast<EventNode*>(unit->events); n;)
    {
        EventNode* next = n->nextOfUnit;
        if (n->type == type && n->callback == callback)
            EventRemoveNode(game, n);
        n = next;
    }
}

void EventRemoveAllUnitEvents(SGAMEDATA* game, Unit* unit)
{
    if (!unit)
        return;
    for (auto* n = static_cast<EventNode*>(unit->events); n;)
    {
        EventNode* next = n->nextOfUnit;
        EventRemoveNode(game, n);
        n = next;
    }
}

void EventClearUnitEvents(SGAMEDATA* game, Unit* unit)
{
    // Frees all events that are not running. What is left in the unit's list are nodes in the
    // middle of their run, marked to go after it.
    EventRemoveAllUnitEvents(game, unit);
    if (!unit)
        return;
    // A node still running keeps its place until its run ends; the unit forgets it now.
    for (auto* n = static_cast<EventNode*>(unit->events); n;)
    {
        EventNode* next = n->nextOfUnit;
        n->nextOfUnit = n->prevOfUnit = nullptr;
        // With the unit cleared, the later sFreeNode does not touch a unit that may no longer
        // exist.
        n->unit = nullptr;
        n = next;
    }
    unit->events = nullptr;
}

// The earliest due frame among the unit's scheduled events of this type, or 0 when there is none;
// frameless events do not count. The signed difference orders frames across a wrap: against a best
// of 0xFFFFFFF0, a due of 5 is 21 frames later, not earlier.
std::uint32_t EventGetUnitEventFrame(SGAMEDATA* game, Unit* unit, std::uint32_t type)
{
    (void)game;
    if (!unit)
        return 0;
    std::uint32_t best = 0;
    for (auto* n = static_cast<EventNode*>(unit->events); n; n = n->nextOfUnit)
        if (n->type == type && !(n->flags & EVENT_FRAMELESS) && n->due != 0 &&
            (best == 0 || static_cast<std::int32_t>(n->due - best) < 0))
            best = n->due;
    return best;
}

// Goes through the classes in kRunOrder, and within each runs the frameless events before the slot
// of this frame. The next node is read from table->cursor, not from a local variable, so that
// sFreeNode can correct it when a handler removes events.
void EventsRunFrame(SGAMEDATA* game)
{
    EventTable* table = EventGetTable(game);
    if (!table)
        return;
    const std::uint32_t frame = game->frameCount;
    table->currentSlot = frame % EVENT_SLOTS;
    for (int cls : kRunOrder)
    {
        for (EventNode* n = table->frameless[cls]; n; n = table->cursor)
        {
            table->cursor = n->next;
            sRunNode(game, n);
            // Frameless events run again every frame until something removes them.
            if (n->flags & EVENT_REMOVE_AFTER_RUN)
                sFreeNode(table, n);
        }
        for (EventNode* n = table->slotHead[cls][table->currentSlot]; n; n = table->cursor)
        {
            table->cursor = n->next;
            if (n->due != frame)
                continue; // a later round of the wheel
            sRunNode(game, n);
            // A scheduled event runs once and is freed whether or not it was marked. One that
            // should repeat has to be queued again, which puts a new node at least one frame
            // ahead.
            sFreeNode(table, n);
        }
        table->cursor = nullptr;
    }
}
