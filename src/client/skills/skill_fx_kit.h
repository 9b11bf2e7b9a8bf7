// Small steps the ranger's and the volley effects share: a row's fields, its calcs, the
// target unit, turning, and the stop at the live-missile bound.
#pragma once

#include <algorithm>
#include <cstdint>

#include "client/missiles/client_missile.h"
#include "client/skills/client_skills.h"
#include "client/units/missile.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "model/paths/dynamic_path.h"
#include "model/skills/skill_calc.h"
#include "tables/missiles.h"
#include "tables/skills.h"

namespace skill_fx
{
// A table's 16-bit field where 0xFFFF stands for none.
inline std::int32_t Field(std::uint16_t v) { return v == 0xFFFF ? -1 : v; }
inline std::int32_t Calc(std::int32_t calc, std::int32_t skill, std::int32_t level)
{
    return SkillsEvaluateCalc(nullptr, calc, skill, level);
}
inline bool IsMissile(std::int32_t classId) { return classId >= 0 && DataTblsGetMissilesRecord(classId); }
inline CUnit* TargetUnit(const CUnit* unit)
{
    if (unit->targetType > CUNIT_WARP || (unit->targetType == 0 && unit->targetId == 0))
        return nullptr;
    return FindUnit(unit->targetId, unit->targetType);
}
inline void SetTarget(CUnit* unit, CUnit* target)
{
    unit->targetType = target ? target->type : 6;
    unit->targetId = target ? target->id : 0;
}
inline void FaceTowards(CUnit* unit, const CUnit* at)
{
    if (CPlayerPath* path = CUnitGetPath(unit))
        path->direction = static_cast<std::uint8_t>(PathGetDirectionTo(unit->x, unit->y, at->x, at->y));
}
// A client missile's own motion record, in whole units: where it starts and how it moves.
inline void SetMissileOffset(CUnit* m, std::int32_t x, std::int32_t y, std::int32_t height)
{
    if (CMissileData* d = MissileGetData(m))
        d->motion.offsetX = x, d->motion.offsetY = y, d->motion.height = height, d->motion.active = true;
}
inline void SetMissileVelocity(CUnit* m, std::int32_t x, std::int32_t y, std::int32_t z)
{
    if (CMissileData* d = MissileGetData(m))
    {
        CMissileMotion& mo = d->motion;
        mo.free = mo.active = true;
        mo.velX = x, mo.velY = y, mo.velZ = z, mo.accZ = 0;
    }
}
// Counts from calcs the server's levels drive: more than the live bound can never be made.
inline std::int32_t Count(std::int64_t n)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 0, CLIENT_MISSILE_MAX));
}
// A creation loop ends at the first refusal of the live bound: every later one would fail.
class BoundWatch
{
  public:
    BoundWatch() : refused_(ClientMissileRefusedCount()) {}
    bool Full() const { return ClientMissileRefusedCount() != refused_; }

  private:
    std::uint32_t refused_;
};
} // namespace skill_fx
