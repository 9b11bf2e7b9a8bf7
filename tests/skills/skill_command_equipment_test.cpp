// The equipment check of the skill commands: a skill the player's hands or mana do not allow
// starts nothing, or the basic attack when its row falls back to it; a skill at a point the
// mana does not pay for tells the client it was refused.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "proto/client_commands.h"
#include "proto/server_messages.h"

namespace
{
constexpr std::int32_t kSkill = 319;
constexpr std::uint16_t kBow = 27;

class SkillCommandEquipmentTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        for (int i = 0; i < 3; ++i)
            SetRoomLevel(i, 2);
        row_ = PlainRow(kSkill);
        SetFlag(row_, SKILLS_FLAG_IN_GAME, true);
    }
    SkillsRecord* row_ = nullptr;
};

TEST_F(SkillCommandEquipmentTest, ASkillTheHandsOrManaDoNotAllowStartsNothingOrTheBasicAttack)
{
    struct Case
    {
        const char* what;
        bool needsBow;
        std::int16_t mana;
        bool fallsBack;
        bool onUnit;
        std::int32_t started; // the used skill after the command; -1: no mode started
        bool refusedNotice;
    };
    const Case cases[] = {
        {"usable", false, 0, false, false, kSkill, false},
        {"no bow, no fallback", true, 0, false, false, -1, false},
        {"no bow, the basic attack instead", true, 0, true, false, 0, false},
        {"no mana at a point", false, 50, false, false, -1, true},
        {"no mana on a unit", false, 50, false, true, -1, false},
        {"no mana, the basic attack instead", false, 50, true, true, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        row_->wItypea[0] = c.needsBow ? kBow : 0xFFFF;
        row_->nMana = c.mana;
        row_->nManashift = 8;
        SetFlag(row_, SKILLS_FLAG_ATTACK_NO_MANA, c.fallsBack);
        GameClient* client = Client(1);
        Unit* p = MakePlayer(50, 10, client);
        SUnitSetAlignment(p, 2, 0);
        p->skills = SkillsAllocList(p->pool);
        SkillsSetBaseLevel(p, kSkill, 1, 0);
        ASSERT_NE(SkillsAddSkillRecord(p, 0), nullptr);
        StatsSetUnitStat(p, 9, 20 << 8, 0);
        StatsSetUnitStat(p, SKILLS_STAT_MANA, 20 << 8, 0);
        SkillsSetLeftSkill(p, kSkill, 0xFFFFFFFF);
        Unit* m = Spawn(0, 51, 10);
        ASSERT_NE(m, nullptr);
        SCmdFreeBlocks(client);
        const std::uint32_t before = p->mode;
        ASSERT_EQ(Run(p, c.onUnit ? Target(CCMD_LEFT_SKILL_ON_UNIT, m->unitType, m->unitId)
                                  : Point(CCMD_LEFT_SKILL_AT_XY, 53, 10)),
                  CCMD_DONE);
        Skill* used = UnitsGetUsedSkill(p);
        if (c.started < 0)
        {
            EXPECT_EQ(p->mode, before);
            EXPECT_EQ(used, nullptr);
        }
        else
        {
            EXPECT_NE(p->mode, before);
            ASSERT_NE(used, nullptr);
            EXPECT_EQ(SkillsGetSkillId(used), c.started);
        }
        bool notice = false;
        for (const auto& msg : Queued(client))
            notice = notice || msg[0] == SCMD_PLAYER_EVENT;
        EXPECT_EQ(notice, c.refusedNotice);
        SCmdFreeBlocks(client);
        client->playerUnit = nullptr;
        SUnitRemoveUnit(Game(), m);
        SkillsFreeList(p);
        SUnitRemoveUnit(Game(), p);
    }
}
} // namespace
