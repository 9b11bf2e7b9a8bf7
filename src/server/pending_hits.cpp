// A unit's pending hits as attacker: found, dropped and freed by attacker and defender.
#include "server/damage_record.h"

#include "model/units/unit.h"

namespace
{
bool sPair(const UnitPendingHit* h, const Unit* a, const Unit* d)
{
    return h->attackerType == a->unitType && h->attackerId == a->unitId && h->defenderType == d->unitType &&
           h->defenderId == d->unitId;
}
} // namespace

DamageRecord* SUnitDmgFindPendingHit(Unit* attacker, Unit* defender)
{
    if (!attacker || !defender)
        return nullptr;
    for (UnitPendingHit* h = attacker->pendingHits; h; h = h->next)
        if (sPair(h, attacker, defender))
            return &h->damage;
    return nullptr;
}

void SUnitDmgDropPendingHit(SGAMEDATA*, Unit* attacker, Unit* defender)
{
    if (!attacker || !defender)
        return;
    for (UnitPendingHit** at = &attacker->pendingHits; *at;)
    {
        UnitPendingHit* h = *at;
        if (sPair(h, attacker, defender))
        {
            *at = h->next;
            delete h;
        }
        else
            at = &h->next;
    }
}

void SUnitDmgFreePendingHits(SGAMEDATA*, Unit* unit)
{
    if (!unit)
        return;
    for (UnitPendingHit* h = unit->pendingHits; h;)
    {
        UnitPendingHit* next = h->next;
        delete h;
        h = next;
    }
    unit->pendingHits = nullptr;
}
