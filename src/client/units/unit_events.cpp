// Removal during a firing only marks the record: the walk may be holding it or its
// neighbour, so records are unlinked and freed once the outermost firing ends.
#include "client/units/unit_events.h"

#include "client/units/unit_store.h"

namespace
{
// Takes the record out of the doubly linked list and deletes it. A record with no previous one is
// the head, so the unit's own pointer moves on instead.
void sUnlink(CUnit* unit, CUnitEvent* e)
{
    if (e->previous)
        e->previous->next = e->next;
    else
        unit->events = e->next;
    if (e->next)
        e->next->previous = e->previous;
    delete e;
}

void sSweep(CUnit* unit)
{
    for (CUnitEvent* e = unit->events; e;)
    {
        // Read before the unlink, which deletes e and its next pointer with it.
        CUnitEvent* next = e->next;
        if (e->removed)
            sUnlink(unit, e);
        e = next;
    }
}
} // namespace

CUnitEvent* CUnitAddEvent(CUnit* unit, std::uint32_t kind, std::uint32_t arg1, std::uint32_t arg2, CUnitEventFn fn,
                          std::uint32_t keyA, std::uint32_t keyB)
{
    if (!unit)
        return nullptr;
    // The braces follow the struct's field order, so the keys come before the arguments, unlike in
    // the parameter list. The old head becomes next.
    auto* e = new CUnitEvent{kind, keyA, keyB, arg1, arg2, fn, nullptr, unit->events, false};
    if (unit->events)
        unit->events->previous = e;
    unit->events = e;
    return e;
}

void CUnitRemoveEvents(CUnit* unit, std::uint32_t keyA, std::uint32_t keyB)
{
    if (!unit)
        return;
    for (CUnitEvent* e = unit->events; e;)
    {
        CUnitEvent* next = e->next;
        // Both keys must match, and the walk goes on after a match, so records hung twice under
        // the same keys all go.
        if (e->keyA == keyA && e->keyB == keyB)
        {
            if (unit->eventsFiring)
                e->removed = true;
            else
                sUnlink(unit, e);
        }
        e = next;
    }
}

std::uint32_t CUnitFireEvents(std::uint32_t kind, CUnit* unit, CUnit* other, std::uint32_t value)
{
    if (!unit)
        return 0;
    std::uint32_t result = 0;
    ++unit->eventsFiring;
    // A record added by a callback lands before the head this walk started from, so it waits for
    // the next firing. The oldest matching record is called last and decides the result.
    for (CUnitEvent* e = unit->events; e; e = e->next)
        if (!e->removed && e->kind == kind && e->callback)
            result = e->callback(kind, unit, other, value, e->arg1, e->arg2);
    // A callback may fire events on the same unit again; the count then goes 1, 2, 1, 0, and only
    // the 0 sweeps. The unit must outlive its callbacks, as its count and list are used after
    // them.
    if (--unit->eventsFiring == 0)
        sSweep(unit);
    return result;
}

void CUnitFreeEvents(CUnit* unit)
{
    if (!unit)
        return;
    if (unit->eventsFiring)
    {
        // The sweep at the end of the outermost firing deletes these.
        for (CUnitEvent* e = unit->events; e; e = e->next)
            e->removed = true;
        return;
    }
    while (unit->events)
        sUnlink(unit, unit->events);
}

std::uint32_t CUnitEventCount(const CUnit* unit)
{
    std::uint32_t n = 0;
    for (const CUnitEvent* e = unit ? unit->events : nullptr; e; e = e->next)
        n += e->removed ? 0 : 1;
    return n;
}

void CUnitEventFrameHook() {}
void CUnitEventLeaveHook() {}
int CUnitEventSessionHook() { return 1; }
void CUnitEventMessageHook() {}
