// The timed missile of the held casts and the animation speed that fits a missile's
// animation into its life.
#include <algorithm>

#include "client/missiles/missile_kit.h"
#include "client/skills/monster_skill_kit.h"
#include "client/units/unit_data.h"
#include "tables/missiles.h"
#include "tables/skills.h"

using namespace monster_fx;

void ClientSkillsSetMissileAnimSpeed(CUnit* missile, std::int32_t frames)
{
    // Zero frames leaves the row null, which keeps the division below from dividing by zero.
    const MissilesRecord* row = missile && frames != 0 ? ClientMissileRow(missile) : nullptr;
    if (row)
        monster_fx::SetAnimSpeed(missile, row->nAnimLen * 256 / frames);
}

CUnit* ClientSkillsFireTimedMissile(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    std::int32_t tx = 0, ty = 0;
    if (!unit || !row)
        return nullptr;
    const std::int32_t a = Missile(row->wCltmissilea), b = Missile(row->wCltmissileb);
    if (a < 0 || !TargetPoint(unit, &tx, &ty))
        return nullptr;
    MissileCreateParams p;
    p.flags = MISSILE_F_LIFETIME | MISSILE_F_TARGET_XY;
    p.owner = unit, p.source = unit;
    p.classId = a;
    // The seed steps only when b is usable, so a skill with just a leaves the unit's random
    // sequence where it was.
    if (b >= 0 && (SeedStep(ClientSkillsUnitSeed(unit)) & 1))
        p.classId = b;
    p.targetX = tx, p.targetY = ty;
    p.skill = skill, p.level = level;
    // At least one frame, so the lifetime can also serve as the divisor for the animation speed.
    p.lifetime = std::max(Calc(unit, row->nCalc[0], skill, level), 1);
    CUnit* m = CreateClientMissile(p);
    if (m)
        ClientSkillsSetMissileAnimSpeed(m, p.lifetime);
    if (CUnitHasState(unit, kHeldCastState))
    {
        // Outside a sequence the position goes back two whole frames, loses its fraction and stops
        // at 0: 0x0A80 is frame 10 and becomes 0x0800, frame 8.
        std::int32_t* pos = AnimPos(unit);
        std::int32_t* length = AnimLength(unit);
        if (pos && length && InSequence(unit))
            SetSequenceFrame(unit, 8), *length = 5 * 256;
        else if (pos)
            *pos = std::max((*pos >> 8) - 2, 0) << 8;
    }
    return m;
}
