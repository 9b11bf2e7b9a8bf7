// A pet that a player's skill summons fights beside it: the sample's bear goes for a monster
// that attacks its owner, in frames run with the monsters' own brains.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "model/stats/stat_ids.h"
#include "monsters/ai/ai_invariant.h"
#include "server/pets/pets.h"

namespace
{
constexpr std::uint32_t kShambler = 0;
constexpr std::uint32_t kBear = 851; // the spirit bear

class SkillPetFightTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        for (int i = 0; i < 3; ++i)
            SetRoomLevel(i, 2);
    }
    // The sample skill that summons the class.
    static std::int32_t SummonSkillOf(std::uint32_t cls)
    {
        for (std::int32_t id = 0; id < DataTblsGetSkillsCount(); ++id)
            if (const SkillsRecord* r = DataTblsGetSkillsRecord(id); r && r->wSummon == cls)
                return id;
        return -1;
    }
    Unit* PetOf(Unit* owner)
    {
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                if (u->unitType == UNIT_MONSTER && AiGeneralGetTargetUnit(u) == owner)
                    return u;
        return nullptr;
    }
};
} // namespace

TEST_F(SkillPetFightTest, TheSummonedBearAttacksAMonsterThatAttacksItsOwner)
{
    const std::int32_t skill = SummonSkillOf(kBear);
    ASSERT_GT(skill, 0);
    Unit* p = Caster(50, 20, skill, 1);
    Use(p, skill);
    PathSetTarget(UnitsGetPath(p), 52, 20);
    ASSERT_NE(SkillsSrvDo(Game(), p, skill, 1, 1, 0, 0), 0);
    Unit* pet = PetOf(p);
    ASSERT_TRUE(pet);
    ASSERT_EQ(pet->classId, kBear);
    // The shambler makes for the player; the bear meets it on the way or at the player's side.
    Unit* m = Spawn(kShambler, 56, 24);
    const std::int32_t life = StatsGetUnitStat(m, kStatLife, 0);
    std::int32_t least = life;
    for (int f = 0; f < 300 && least == life; ++f)
    {
        Frames(1);
        least = std::min(least, StatsGetUnitStat(m, kStatLife, 0));
        ASSERT_EQ(AiCountFrozenMonsters(Game()), 0) << "frame " << f;
    }
    EXPECT_LT(least, life) << "the bear struck it";
    PlayerPetsFreeLists(Game(), p);
}
