// Unit events: a unit's own list of callbacks. A record removed while it runs is only
// marked and freed once its callback returns, so a callback may remove itself.
#include "server/unit_events.h"

#include "model/units/unit.h"

namespace
{
// Keeps each unit's callbacks in a doubly linked list that starts at unit->unitEvents and owns its
// records. Adding puts a record at the front and a run walks towards the back, so newer callbacks
// run first and one added during a run waits for the next. Removing a single record goes through
// this function, which moves the head when the first record leaves.
void sUnlinkAndFree(Unit* unit, UnitEvent* e)
{
    if (e->prev)
        e->prev->next = e->next;
    else
        unit->unitEvents = e->next;
    if (e->next)
        e->next->prev = e->prev;
    delete e;
}
} // namespace

UnitEvent* SUnitEventAdd(SGAMEDATA*, Unit* unit, std::uint8_t kind, std::uint32_t argument1,
                         std::uint32_t argument2, UnitEventFn callback, std::uint32_t id, std::uint32_t ownerKey)
{
    if (!unit)
        return nullptr;
    auto* e = new UnitEvent{kind, 0, id, ownerKey, argument1, argument2, callback, nullptr, unit->unitEvents};
    if (e->next)
        e->next->prev = e;
    unit->unitEvents = e;
    return e;
}

void SUnitEventRemove(SGAMEDATA*, Unit* unit, std::uint32_t id, std::uint32_t ownerKey)
{
    if (!unit)
        return;
    for (UnitEvent* e = unit->unitEvents; e;)
    {
        UnitEvent* next = e->next;
        if (e->id == id && e->ownerKey == ownerKey)
        {
            // SUnitEventRun still reads this record's flags and link after the callback, so
            // freeing it here would leave that loop on deleted memory.
            if (e->flags & UNIT_EVENT_RUNNING)
                e->flags |= UNIT_EVENT_REMOVE;
            else
                sUnlinkAndFree(unit, e);
        }
        e = next;
    }
}

UnitEvent* SUnitEventFind(SGAMEDATA*, Unit* unit, std::uint32_t id, std::uint32_t ownerKey,
                          std::uint32_t argument1)
{
    for (UnitEvent* e = unit ? unit->unitEvents : nullptr; e; e = e->next)
        if (e->id == id && e->ownerKey == ownerKey && e->argument1 == argument1)
            return e;
    return nullptr;
}

std::int32_t SUnitEventRun(SGAMEDATA* game, std::uint8_t kind, Unit* unit, Unit* other, std::int32_t value)
{
    std::int32_t result = 0;
    for (UnitEvent* e = unit ? unit->unitEvents : nullptr; e;)
    {
        // A record without a callback is passed over but stays in the list, where SUnitEventFind
        // can still see it.
        if (e->kind != kind || !e->callback)
        {
            e = e->next;
            continue;
        }
        e->flags |= UNIT_EVENT_RUNNING;
        // With several matching records the last one run, the oldest, decides the result; with
        // none it is 0.
        result = e->callback(game, kind, unit, other, value, e->argument1, e->argument2);
        e->flags &= static_cast<std::uint16_t>(~UNIT_EVENT_RUNNING);
        // The link is read after the run: the callback may have added or removed others.
        UnitEvent* next = e->next;
        if ((e->flags & UNIT_EVENT_REMOVE) || e->id == 0)
            sUnlinkAndFree(unit, e);
        e = next;
    }
    return result;
}

void SUnitEventFreeAll(SGAMEDATA*, Unit* unit)
{
    if (!unit)
        return;
    for (UnitEvent* e = unit->unitEvents; e;)
    {
        UnitEvent* next = e->next;
        delete e;
        e = next;
    }
    unit->unitEvents = nullptr;
}
