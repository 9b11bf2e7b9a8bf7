// What a new missile does to and for its owner: a splitting unique's two extra shots, and the
// owner's casting sound that the missile's own travel sound replaces.
#include <algorithm>

#include "client/missiles/missile_kit.h"
#include "client/units/monster.h"
#include "client/units/unit_fx.h"
#include "client/units/unit_store.h"
#include "gamesound/sound_instances.h"
#include "gamesound/sound_tables.h"

namespace
{
constexpr std::uint8_t kModSplit = 29;
// These classes split onto the target point itself.
constexpr std::int32_t kSplitOnPointFirst = 63, kSplitOnPointLast = 66;

void sSplit(CUnit* m, bool unique)
{
    const MissilesRecord* row = ClientMissileRow(m);
    CUnit* linked = FindLinkedUnit(m);
    if (!unique || !row || (row->wFlags & MISSILES_FLAG_NO_MULTI_SHOT) || !linked)
        return;
    CMonsterData* md = linked->type == CUNIT_MONSTER ? CMonsterGetData(linked) : nullptr;
    if (md && (md->flags & CMONSTER_F_SPLITTING))
        return;
    std::int32_t tx = MissileGetData(m)->targetX, ty = MissileGetData(m)->targetY;
    if (linked->targetId)
        if (const CUnit* t = FindUnit(linked->targetId, linked->targetType))
            tx = t->x, ty = t->y;
    const auto cls = static_cast<std::int32_t>(m->classId);
    std::int32_t dx = std::clamp(linked->x - tx, -1, 1), dy = std::clamp(linked->y - ty, -1, 1);
    if (cls >= kSplitOnPointFirst && cls <= kSplitOnPointLast)
        dx = dy = 0;
    const std::int32_t skill = ClientMissileGetSkill(m), level = ClientMissileGetLevel(m);
    // The flag keeps the two new shots from splitting in their turn.
    if (md)
        md->flags |= CMONSTER_F_SPLITTING;
    CreateMissileAt(linked, cls, tx - dy, ty + dx, skill, level);
    CreateMissileAt(linked, cls, tx + dy, ty - dx, skill, level);
    if (md)
        md->flags &= static_cast<std::uint16_t>(~CMONSTER_F_SPLITTING);
}
} // namespace

void CMonsterRunModifierMissileSlot(CUnit* unit, CUnit* missile)
{
    CMonsterData* d = unit && missile && unit->type == CUNIT_MONSTER ? CMonsterGetData(unit) : nullptr;
    if (!d)
        return;
    const bool unique = (d->flags & CMONSTER_F_MODIFIERS) != 0;
    for (std::uint8_t id : d->modifiers)
        if (id == kModSplit)
            sSplit(missile, unique);
}

std::uint32_t ClientMissileFindPlayingInGroup(CUnit* unit, std::int32_t sound)
{
    return UnitFxPlayingInGroup(unit, sound);
}
