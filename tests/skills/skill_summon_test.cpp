// Summons through the spawning core: the spot or the rings around it, the first think, the
// single summon a replace kills or removes, pet limits from petmax, the summon class, and
// the missile code's summon and portal calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "skill_fixture.h"
#include "model/skills/skill_calc.h"
#include "monsters/monster_region.h"
#include "server/missiles/missile_services.h"
#include "server/pets/pets.h"
#include "server/single_summon.h"
#include "skills/skills_learning.h"
#include "skills/skills_summons.h"

namespace
{
// Tests summoning by filling a request, passing it to the spawning core and then asking the pet
// lists and the single-summon record what became of the monster. The fixture adds monster regions
// and pet lists to the skill fixture, and gives both back at the end of a test. The tests cover
// where a summon stands, what a new summon does to older ones, how limits trim a pet list, and the
// same summoning reached through the missile code's hooks.
constexpr std::int32_t kThrallPet = 2;

class SkillSummonTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(0, 2);
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
        // The regions are built after the rooms have their levels, and TearDown frees them again.
        MonsterRegionCreateAll(Game());
    }
    void TearDown() override
    {
        // Pet lists go first, while the owners and the game still exist, then the single-summon
        // records and the regions. The base teardown comes last because the calls before it still
        // use the game and its units.
        for (Unit* p : owners_)
            PlayerPetsFreeLists(Game(), p);
        SUnitForgetSingleSummons(Game());
        MonsterRegionFreeAll(Game());
        SkillTest::TearDown();
    }
    // Makes a player able to hold pets and remembers it, so that TearDown can free its lists. A
    // player given lists in another way would not be freed there.
    Unit* Owner(int x)
    {
        Unit* p = Caster(x, 10, -1);
        PlayerPetsAllocLists(Game(), p);
        owners_.push_back(p);
        return p;
    }
    std::vector<Unit*> owners_;
    // Builds a request for an exact point. The request starts zeroed, so fields not named here
    // stay 0 or null, and extra flags are added to the point flag rather than replacing it.
    SkillsSummonRequest At(Unit* owner, int x, int y, std::uint32_t flags = 0, std::int32_t petType = kThrallPet,
                           std::int32_t limit = 5)
    {
        SkillsSummonRequest r{};
        r.flags = SKILLS_SUMMON_AT_POINT | flags;
        r.owner = owner;
        r.monsterClass = 0;
        r.mode = MONMODE_NEUTRAL;
        r.x = x;
        r.y = y;
        r.petType = petType;
        r.petLimit = limit;
        return r;
    }
    // The first skill row that summons a thrall.
    static std::int32_t ThrallSkill()
    {
        // Skips indexes without a record and returns -1 when no row matches, which the limit and
        // class tests check before they use the result.
        for (std::int32_t i = 1; i < DataTblsGetSkillsCount(); ++i)
            if (const SkillsRecord* r = DataTblsGetSkillsRecord(i); r && r->nPettype == kThrallPet)
                return i;
        return -1;
    }
};

TEST_F(SkillSummonTest, ASummonStandsOnItsSpotOrWithinTwelveAndThinksTwentyFiveFramesOn)
{
    Unit* p = Owner(40);
    Unit* first = SkillsSummonMonster(Game(), At(p, 44, 12));
    ASSERT_TRUE(first);
    EXPECT_EQ(UnitsGetX(first), 44);
    EXPECT_EQ(UnitsGetY(first), 12);
    EXPECT_EQ(FramesTo(first, MONSTER_EVENT_AI), 25);
    EXPECT_EQ(PlayerPetsGetPetType(p, first->unitId), kThrallPet);
    // The spot taken: the second try searches the rings around it, unless told not to.
    Unit* second = SkillsSummonMonster(Game(), At(p, 44, 12));
    ASSERT_TRUE(second);
    // Takes the larger of the two axis distances, which is the number of the square ring around
    // the spot: a summon at 46, 13 would be on ring 2. At least 1 proves it did not share the
    // taken spot.
    const int d = std::max(std::abs(UnitsGetX(second) - 44), std::abs(UnitsGetY(second) - 12));
    EXPECT_GE(d, 1);
    EXPECT_LE(d, 12);
    // The first summon still holds the spot, so without the retry the request fails instead of
    // moving to a ring.
    EXPECT_EQ(SkillsSummonMonster(Game(), At(p, 44, 12, SKILLS_SUMMON_NO_RETRY)), nullptr);
    SkillsSummonRequest none = At(nullptr, 44, 12);
    EXPECT_EQ(SkillsSummonMonster(Game(), none), nullptr) << "no owner";
    EXPECT_EQ(SkillsSummonMonster(Game(), At(p, 9000, 12)), nullptr) << "in no room of the owner's";
}

// Chains four summons of one owner, a to d, and follows the recorded id after each of them.
TEST_F(SkillSummonTest, AReplaceKillsTheSingleSummonOrRemovesItWhenFlagged)
{
    Unit* p = Owner(40);
    EXPECT_EQ(SUnitGetSingleSummonId(Game(), p), SUNIT_NO_SUMMON) << "none at first";
    Unit* a = SkillsSummonMonster(Game(), At(p, 44, 12, SKILLS_SUMMON_REPLACE));
    ASSERT_TRUE(a);
    EXPECT_EQ(SUnitGetSingleSummonId(Game(), p), a->unitId);
    // The id is kept because the next summon may free this unit; afterwards it is looked up by id
    // and the old pointer is not used.
    const std::uint32_t aId = a->unitId;
    Unit* b = SkillsSummonMonster(Game(), At(p, 48, 12, SKILLS_SUMMON_REPLACE));
    ASSERT_TRUE(b);
    EXPECT_EQ(SUnitGetSingleSummonId(Game(), p), b->unitId);
    Unit* old = SUnitFindUnit(Game(), UNIT_MONSTER, aId);
    // Both outcomes count as killed: the unit may already be gone from the game, or still be there
    // as a corpse.
    EXPECT_TRUE(!old || SUnitIsDead(old)) << "the first one is killed";
    // One that may not be dismissed goes at once instead.
    b->flagsEx |= 0x100;
    const std::uint32_t bId = b->unitId;
    Unit* c = SkillsSummonMonster(Game(), At(p, 52, 12, SKILLS_SUMMON_REPLACE));
    ASSERT_TRUE(c);
    // No frame has run since the replacement, and the lookup already finds nothing, not even a
    // corpse. That is the difference from the kill above.
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_MONSTER, bId), nullptr);
    // A summon without the replace flag leaves the single summon alone.
    Unit* d = SkillsSummonMonster(Game(), At(p, 56, 12));
    ASSERT_TRUE(d);
    EXPECT_EQ(SUnitGetSingleSummonId(Game(), p), c->unitId);
}

TEST_F(SkillSummonTest, ThePetLimitFollowsPetmaxAndTheOldestPetGoesFirst)
{
    const std::int32_t skill = ThrallSkill();
    ASSERT_GE(skill, 0);
    Unit* p = Owner(40);
    SkillsSetBaseLevel(p, skill, 3, 0);
    SkillsUpdatePetLimit(Game(), p, skill);
    const PetListEntry* list = PlayerPetsGetList(p, kThrallPet);
    ASSERT_TRUE(list);
    // Works out the expected limit from the skill's own petmax formula at level 3, so the test
    // follows the table data instead of a fixed number.
    const std::int32_t limit = SkillsEvaluateCalc(p, SkillRow(skill)->nPetmax, skill, 3);
    EXPECT_EQ(list->limit, limit);
    // With a limit below 2, the check after the skill is taken away, which expects at most 1,
    // would not show that the limit had dropped.
    ASSERT_GE(limit, 2);
    std::vector<std::uint32_t> ids;
    // Summons one more than the limit, 3 apart so that they do not compete for a spot. With a
    // limit of 3 the spots are 44, 47, 50 and 53, and the fourth summon pushes out the first while
    // the count stays at 3.
    for (int i = 0; i <= limit; ++i)
    {
        Unit* m = SkillsSummonMonster(Game(), At(p, 44 + 3 * i, 12, 0, kThrallPet, limit));
        ASSERT_TRUE(m) << i;
        ids.push_back(m->unitId);
    }
    EXPECT_EQ(PlayerPetsGetList(p, kThrallPet)->count, limit);
    EXPECT_EQ(PlayerPetsFindNode(p, kThrallPet, ids.front()), nullptr) << "the oldest dismissed";
    EXPECT_NE(PlayerPetsFindNode(p, kThrallPet, ids.back()), nullptr);
    // Without the skill the type's limit falls back.
    SkillsSetBaseLevel(p, skill, 0, 0);
    SkillsUpdatePetLimit(Game(), p, skill);
    EXPECT_LE(PlayerPetsGetList(p, kThrallPet)->limit, 1);
}

TEST_F(SkillSummonTest, HirelingsKeepTheirPlaceAndTypeOneTakesOnlyALimitOfOne)
{
    Unit* p = Owner(40);
    // A failed assertion in here leaves only the lambda and not the test, so the count check after
    // the call is what stops the test if a pet is missing.
    auto summonTwo = [&](std::int32_t type, int y)
    {
        for (int i = 0; i < 2; ++i)
        {
            Unit* m = SkillsSummonMonster(Game(), At(p, 44 + 3 * i, y, 0, type, 5));
            ASSERT_TRUE(m);
            // Adds the pet by hand if the summon did not leave it in the list of the wanted type,
            // so that both cases go on with the same two pets.
            if (PlayerPetsGetPetType(p, m->unitId) != type) // a pet list that trims on its own
                PlayerPetsAddSummonedPet(Game(), p, m, type, 5);
        }
    };
    // A lower limit dismisses no hireling.
    summonTwo(PET_TYPE_HIRELING, 14);
    ASSERT_EQ(PlayerPetsGetList(p, PET_TYPE_HIRELING)->count, 2);
    // Lowering the limit from 5 to 1 with two hirelings present changes the number but leaves both
    // in place, so a count above the limit is valid for this type.
    PlayerPetsSetLimit(Game(), p, PET_TYPE_HIRELING, 1);
    EXPECT_EQ(PlayerPetsGetList(p, PET_TYPE_HIRELING)->limit, 1);
    EXPECT_EQ(PlayerPetsGetList(p, PET_TYPE_HIRELING)->count, 2);
    // Type 1 refuses any limit but 1, and at 1 the oldest goes.
    const PetListEntry* one = PlayerPetsGetList(p, 1);
    ASSERT_TRUE(one);
    PlayerPetsSetLimit(Game(), p, 1, 1);
    Unit* older = SkillsSummonMonster(Game(), At(p, 44, 20, 0, 1, 1));
    Unit* newer = SkillsSummonMonster(Game(), At(p, 50, 20, 0, 1, 1));
    ASSERT_TRUE(older && newer);
    EXPECT_EQ(one->count, 1) << "a limit of 1 keeps one";
    EXPECT_EQ(PlayerPetsFindNode(p, 1, older->unitId), nullptr);
    EXPECT_NE(PlayerPetsFindNode(p, 1, newer->unitId), nullptr);
    // A refused limit leaves the old value in place; it is not clamped or reset.
    PlayerPetsSetLimit(Game(), p, 1, 3);
    EXPECT_EQ(one->limit, 1) << "refused";
}

TEST_F(SkillSummonTest, TheSummonClassComesFromTheSkillOrTheCastersSpawnColumns)
{
    const std::int32_t skill = ThrallSkill();
    ASSERT_GE(skill, 0);
    Unit* p = Owner(40);
    // Start values that differ from the expected results, so that x shows the call wrote the
    // caster's position rather than leaving the variable alone.
    std::int32_t mode = -1, x = 0, y = 0;
    const std::int32_t cls = SkillsGetSummonClass(p, 0, skill, 1, &mode, &x, &y);
    EXPECT_EQ(cls, SkillRow(skill)->wSummon);
    EXPECT_EQ(x, UnitsGetX(p));
    EXPECT_LT(mode, 16);
    EXPECT_EQ(SkillsGetSummonClass(p, 0, 0, 1, &mode, &x, &y), -1) << "a skill that summons nothing";
    // An index outside the table gives the same -1 as a skill without a summon, so one check
    // covers both for a caller.
    EXPECT_EQ(SkillsGetSummonClass(p, 0, -5, 1, &mode, &x, &y), -1);
}

TEST_F(SkillSummonTest, TheMissileCodesSummonAndPortalCallsAreInstalled)
{
    const MissileServiceHooks& hooks = MissilesGetServiceHooks();
    // Stops the test if either hook is unset, because calling through a null function pointer
    // would crash the whole run.
    ASSERT_TRUE(hooks.summonMonster && hooks.openTownPortal);
    const std::int32_t skill = ThrallSkill();
    Unit* p = Owner(40);
    Unit* m = hooks.summonMonster(Game(), p, 0, 46, 12, MONMODE_NEUTRAL, kThrallPet, nullptr, skill, 1);
    ASSERT_TRUE(m);
    EXPECT_EQ(PlayerPetsGetPetType(p, m->unitId), kThrallPet);
    // Without an owner, or with a class of -1, the hook returns null and makes no monster. The
    // second case keeps a valid owner, so the class alone causes the refusal.
    EXPECT_EQ(hooks.summonMonster(Game(), nullptr, 0, 46, 12, 1, 0, nullptr, skill, 1), nullptr);
    EXPECT_EQ(hooks.summonMonster(Game(), p, -1, 46, 12, 1, 0, nullptr, skill, 1), nullptr);
    // Has no result to check: the call passes by returning, since a crash or a fatal stop on the
    // null room would end the run here.
    hooks.openTownPortal(Game(), p, nullptr, 46, 12, 59); // no room: nothing, no stop
}
} // namespace
