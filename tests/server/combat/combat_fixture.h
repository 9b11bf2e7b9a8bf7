// A game with the sample tables, players and monsters with stats of their own, for the
// damage tests. Monster rows of the sample set are adjusted per test where a column the
// test needs is missing; the tables are loaded again for every test.
#pragma once

#include "../players/commands_fixture.h"
#include "model/stats/stat_chains.h"
#include "model/units/unit_states.h"
#include "server/combat/combat_hooks.h"
#include "server/combat/damage.h"
#include "tables/general_tables.h"
#include "tables/monsters/monsters.h"

class CombatTest : public CommandTest
{
  protected:
    static constexpr std::uint32_t kShambler = 0;  // killable undead zombie
    static constexpr std::uint32_t kImp = 6;       // killable demon
    static constexpr std::uint32_t kCaptive = 146; // town NPC, not killable

    void SetUp() override
    {
        CommandTest::SetUp();
        static const SUnitTypeHooks monsterHooks{[](SGAMEDATA*, Unit* u)
                                                 {
            StatsAllocUnitStatsEx(u, 0, nullptr, nullptr);
            return 1;
                                                 },
                                                 nullptr, nullptr, nullptr, nullptr};
        SUnitSetTypeHooks(UNIT_MONSTER, &monsterHooks);
        CombatSetHooks(nullptr);
    }
    void TearDown() override
    {
        CombatSetHooks(nullptr);
        CommandTest::TearDown();
        SUnitSetTypeHooks(UNIT_MONSTER, nullptr);
    }

    // A hostile monster of a class with the given life in points, standing at (x, y).
    Unit* MakeMonster(int x, int y, std::uint32_t cls = kShambler, std::int32_t life = 100)
    {
        Unit* u = SUnitCreateUnit(UNIT_MONSTER, cls, x, y, Game(), RoomAt(x), SUNIT_CREATE_PLACE, 1, 0);
        StatList* side = StatsAllocList(0, 0, 0, UNIT_MONSTER, u->unitId);
        StatsSetState(side, 105);
        StatsSetStatInList(side, 172, 1, 0);
        StatsAddListToUnit(u, side, 1);
        StatsSetUnitStat(u, 7, life << 8, 0);
        StatsSetUnitStat(u, 6, life << 8, 0);
        return u;
    }
    static MonStatsRecord* Row(std::uint32_t cls)
    {
        return const_cast<MonStatsRecord*>(DataTblsGetMonStatsRecord(static_cast<std::int32_t>(cls)));
    }
    static void Set(Unit* u, std::int32_t stat, std::int32_t value) { StatsSetUnitStat(u, stat, value, 0); }
    static std::int32_t Get(Unit* u, std::int32_t stat) { return StatsGetUnitStat(u, stat, 0); }
};
