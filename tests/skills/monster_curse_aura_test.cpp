// A struck unique leader of modifier 7 curses the units around it that it may attack with the
// aura of skill 66, through the skill code's hook; members and the far never.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "model/units/unit_states.h"
#include "monsters/monster_data.h"
#include "monsters/monster_mods.h"
#include "monsters/monster_region.h"

namespace
{
constexpr std::int32_t kAuraSkill = 66;
constexpr std::int32_t kCurseState = 3; // a sample curse state
constexpr std::uint32_t kLeaderFlag = 0x8;
// A player standing in the world, as the fixture's players are not.
constexpr std::uint32_t kInTheWorld = UNITFLAG_SELECTABLE | UNITFLAG_TARGETABLE | UNITFLAG_TARGETABLE2;

class MonsterCurseAuraTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        MonsterRegionCreateAll(Game());
        SkillsRecord* row = PlainRow(kAuraSkill);
        for (auto& s : row->wAurastat)
            s = 0xFFFF;
        for (auto& e : row->wAuraevent)
            e = 0xFFFF;
        row->wAuratargetstate = kCurseState;
        row->nAuralencalc = Compile("200");
        row->nAurarangecalc = Compile("5");
    }
    void TearDown() override
    {
        MonsterRegionFreeAll(Game());
        SkillTest::TearDown();
    }
    // Struck up to 12 times: one hit in four lets the seed say no.
    void Strike(Unit* m)
    {
        for (int i = 0; i < 12; ++i)
            MonsterModsRunEvent(Game(), m, nullptr, MONSTER_MOD_SLOT_DAMAGE);
    }
};

TEST_F(MonsterCurseAuraTest, AStruckLeaderCursesThoseItMayAttackWithinTheAurasRange)
{
    Unit* leader = Spawn(0, 30, 10);
    Unit* near = Player(33, 10);
    Unit* far = Player(40, 10);
    Unit* kin = Spawn(0, 32, 12);
    ASSERT_TRUE(leader && near && far && kin);
    for (Unit* p : {near, far})
        p->flags |= kInTheWorld;
    MonsterGetData(leader)->typeFlags |= kLeaderFlag;
    MonsterGetData(leader)->modifierIds[0] = 7;
    Strike(leader);
    EXPECT_TRUE(StatesHasState(near, kCurseState));
    EXPECT_FALSE(StatesHasState(far, kCurseState)) << "beyond the aura's range of 5";
    EXPECT_FALSE(StatesHasState(kin, kCurseState)) << "its own side is not attacked";
    EXPECT_FALSE(StatesHasState(leader, kCurseState));

    Unit* member = Spawn(0, 60, 10);
    Unit* beside = Player(62, 10);
    ASSERT_TRUE(member && beside);
    beside->flags |= kInTheWorld;
    MonsterGetData(member)->modifierIds[0] = 7;
    Strike(member);
    EXPECT_FALSE(StatesHasState(beside, kCurseState)) << "a member never curses";
}
} // namespace
