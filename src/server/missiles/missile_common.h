// Small readers the do and hit functions share: a row's sub-missile columns, the missile's
// skill row and calcs, its owner, and "every n frames".
#pragma once

#include <cstdint>

#include "model/missiles/missile_calc.h"
#include "model/missiles/missile_data.h"
#include "model/skills/skill_calc.h"
#include "tables/missiles.h"
#include "tables/skills.h"

struct SGAMEDATA;
struct Unit;

// A link column reads 0xFFFF for none.
inline std::int32_t MissModeLink(std::uint16_t value) { return value == 0xFFFF ? -1 : value; }
inline std::int32_t MissModeSub(const MissilesRecord* row, int i) { return MissModeLink(row->wSubMissile[i]); }
inline std::int32_t MissModeHitSub(const MissilesRecord* row, int i)
{
    return MissModeLink(row->wHitSubMissile[i]);
}

inline const SkillsRecord* MissModeSkillRow(Unit* missile)
{
    return DataTblsGetSkillsRecord(MissileGetSkill(missile));
}

// A skill calc of the missile's skill for the owner at the missile's level; 0 without one.
inline std::int32_t MissModeSkillCalc(Unit* missile, Unit* owner, std::int32_t calc)
{
    if (calc < 0 || !MissModeSkillRow(missile))
        return 0;
    return SkillsEvaluateCalc(owner, calc, MissileGetSkill(missile), MissileGetLevel(missile));
}

// True on frames whose value is a multiple of n (n below 1 counts as 1).
inline bool MissModeEvery(std::int32_t value, std::int32_t n) { return n <= 1 || value % n == 0; }
