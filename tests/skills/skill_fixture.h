// The monster fixture with the skill framework installed, a copy of the function tables
// that a test fills, and players who hold skills.
#pragma once

#include "../monsters/monster_fixture.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "server/missiles/missile_create.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_install.h"
#include "skills/skills_tables.h"
#include "tables/missiles.h"
#include "tables/skills.h"
#include "tables/states.h"

// A skills calc text compiled into the table's calc code; SKILLS_NO_CALC when it does not compile.
inline std::int32_t Compile(const char* text)
{
    std::int32_t calc = SKILLS_NO_CALC;
    DataTblsSkillCalcCompile(text, &calc, 0, 4, 0, 0);
    return calc;
}

class SkillTest : public MonsterTest
{
  protected:
    void SetUp() override
    {
        MonsterTest::SetUp();
        SkillsInstall();
        tables_ = SkillsBuiltInTables;
        SkillsSetFunctionTables(&tables_);
        SkillsResetRunRecord();
    }
    void TearDown() override
    {
        SkillsSetFunctionTables(nullptr);
        SkillsUninstall();
        MonsterTest::TearDown();
    }

    static SkillsRecord* SkillRow(std::int32_t id)
    {
        return const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(id));
    }
    static StatesRecord* StateRow(std::int32_t id)
    {
        return const_cast<StatesRecord*>(DataTblsGetStatesRecord(id));
    }
    static void SetFlag(SkillsRecord* row, SkillsFlag flag, bool on)
    {
        const auto bit = static_cast<std::uint8_t>(1u << (flag % 8));
        row->flags[flag / 8] = on ? row->flags[flag / 8] | bit : row->flags[flag / 8] & ~bit;
    }
    // A skill row with no start, no do entry, no missile, no cost and no town rule.
    static SkillsRecord* PlainRow(std::int32_t id)
    {
        SkillsRecord* row = SkillRow(id);
        row->wSrvstfunc = 0;
        row->wSrvdofunc = 0;
        row->wSrvmissile = 0xFFFF;
        row->nMana = row->nLvlmana = row->nMinmana = row->nManashift = 0;
        row->nLineofsight = 0;
        for (int f = 0; f < 40; ++f)
            SetFlag(row, static_cast<SkillsFlag>(f), false);
        return row;
    }

    // A player of the players' side with mana, a skill list and the skill at a level.
    Unit* Caster(int x, int y, std::int32_t skill, std::int32_t level = 1, std::int32_t mana = 100 << 8)
    {
        Unit* p = Player(x, y);
        if (!p->skills)
            p->skills = SkillsAllocList(p->pool);
        StatsSetUnitStat(p, 9, 200 << 8, 0);
        StatsSetUnitStat(p, SKILLS_STAT_MANA, mana, 0);
        if (skill >= 0)
            SkillsSetBaseLevel(p, skill, level, 0);
        return p;
    }
    Skill* Use(Unit* unit, std::int32_t skill)
    {
        Skill* s = SkillsGetSkillById(unit, skill);
        UnitsSetUsedSkill(unit, s);
        return s;
    }
    std::int32_t Mana(Unit* u) { return StatsGetUnitStat(u, SKILLS_STAT_MANA, 0); }
    std::int32_t MissileCount()
    {
        std::int32_t n = 0;
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                n += u->unitType == UNIT_MISSILE;
        return n;
    }
    // A valid missile row.
    static std::int32_t AnyMissile()
    {
        for (std::int32_t i = 1; i < DataTblsGetMissilesCount(); ++i)
            if (DataTblsGetMissilesRecord(i))
                return i;
        return -1;
    }

    SkillsFunctionTables tables_{};
};
