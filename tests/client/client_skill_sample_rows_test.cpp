// The sample's own rows on the client's skill steps, untouched: the shared skills' sounds and
// overlays, an item's cast of a class skill, and the states whose every frame runs a skill
// function.
#include <algorithm>
#include <vector>

#include "monster_skill_fx_fixture.h"

#include "client/looks/unit_overlay.h"
#include "client/act/roster.h"
#include "client/units/client_states.h"
#include "tables/general_tables.h"
#include "tables/states.h"

using namespace monster_fx_test;

namespace
{
class ClientSkillSampleRows : public MonsterFxTest
{
  protected:
    static std::vector<std::pair<std::int32_t, std::uint32_t>> Heard()
    {
        UnitSoundRequest r[64];
        std::vector<std::pair<std::int32_t, std::uint32_t>> out;
        for (int i = 0, n = UnitSndTakeRequests(r, 64); i < n; ++i)
            out.emplace_back(r[i].id, r[i].unitId);
        return out;
    }
    // A name column that names a row (empty cells read 0 or 0xFFFF).
    static bool Names(std::int32_t v) { return v > 0 && v != 0xFFFF; }
    // The sample's rows: the shared skills at their fixed ids, the elementalist's first bolt.
    static constexpr std::int32_t kKick = 1, kUnsummon = 3, kFlameBolt = 345;
};

TEST_F(ClientSkillSampleRows, TheSharedSkillsPlayAndShowWhatTheirRowsName)
{
    Heard();
    CUnit* foe = Monster(60, 14, 10);
    player_->targetType = foe->type, player_->targetId = foe->id;

    // The kick's blow sounds at the one kicked and marks it.
    const std::int32_t kick = kKick;
    const std::int32_t blow = DataTblsGetSkillsRecord(kick)->wTgtsound;
    ASSERT_TRUE(Names(blow)) << "the kick names its sound";
    ASSERT_EQ(ClientSkillsDoSkill(player_, kick, 1, 0), 1);
    EXPECT_EQ(Heard(), (std::vector<std::pair<std::int32_t, std::uint32_t>>{{blow, foe->id}}));
    const std::int32_t mark = DataTblsGetSkillsRecord(kick)->wTgtoverlay;
    ASSERT_TRUE(Names(mark));
    EXPECT_TRUE(GfxHasUnitOverlay(foe, mark));

    // Unsummon: the flash on the caster at the start, the pet's sound and flash at the do.
    CUnit* pet = Monster(61, 12, 12);
    std::int32_t unsummonable = -1;
    for (std::int32_t t = 0; DataTblsGetPetTypeRecord(t); ++t)
        if (DataTblsGetPetTypeRecord(t)->nFlags & PETTYPE_FLAG_UNSUMMON)
            unsummonable = t;
    ASSERT_GE(unsummonable, 0);
    const std::uint32_t data[3] = {};
    RosterPetsAddPet(pet->id, player_->id, static_cast<std::uint32_t>(unsummonable), 0, data);
    player_->targetType = pet->type, player_->targetId = pet->id;
    const std::int32_t unsummon = kUnsummon;
    EXPECT_EQ(ClientSkillsStartSkill(player_, unsummon, -1, 1), 1);
    const SkillsRecord* row = DataTblsGetSkillsRecord(unsummon);
    ASSERT_TRUE(Names(row->wCastoverlay) && Names(row->wTgtoverlay));
    EXPECT_TRUE(GfxHasUnitOverlay(player_, row->wCastoverlay));
    Heard();
    const std::int32_t parting = DataTblsGetSkillsRecord(unsummon)->wTgtsound;
    ASSERT_TRUE(Names(parting));
    EXPECT_EQ(ClientSkillsDoSkill(player_, unsummon, 1, 0), 1);
    EXPECT_EQ(Heard(), (std::vector<std::pair<std::int32_t, std::uint32_t>>{{parting, pet->id}}));
    EXPECT_TRUE(GfxHasUnitOverlay(pet, row->wTgtoverlay));
    RosterPetsClear();
}

// A weapon's hit casting the elementalist's bolt plays the item's sound and flash, not the
// class's start sound, and runs the start step first.
TEST_F(ClientSkillSampleRows, AnItemsCastOfTheBoltPlaysTheItemsSoundAndFlash)
{
    const std::int32_t bolt = kFlameBolt;
    ASSERT_EQ(DataTblsGetSkillsRecord(bolt)->wCltdofunc, 27) << "the sample's bolt moved";
    CUnit* foe = Monster(60, 18, 10);
    Heard();
    gMade.clear();
    EXPECT_EQ(ClientSkillsDoEventSkillOnUnit(player_, bolt, 1, foe, 0), 1);
    const auto heard = Heard();
    ASSERT_FALSE(heard.empty());
    const std::int32_t cast = DataTblsGetSkillsRecord(bolt)->wItemCastSound;
    ASSERT_TRUE(Names(cast));
    EXPECT_NE(cast, DataTblsGetSkillsRecord(bolt)->wStsound);
    EXPECT_EQ(heard[0], std::make_pair(cast, player_->id));
    const std::int32_t flash = DataTblsGetSkillsRecord(bolt)->wItemCastOverlay;
    ASSERT_TRUE(Names(flash));
    EXPECT_TRUE(GfxHasUnitOverlay(player_, flash));
    EXPECT_FALSE(gMade.empty()) << "the bolt flies";
}

// The sample's two states run by every client frame: a monster under "trailing" leaves the trail
// skill's missiles as it walks; a unit under "following" is kept on the unit it is linked to.
TEST_F(ClientSkillSampleRows, TheActiveStatesRunTheirFunctions)
{
    constexpr std::int32_t trailing = 239, following = 240;
    ASSERT_EQ(DataTblsGetStatesRecord(trailing)->wCltActiveFunc, 89);
    ASSERT_EQ(DataTblsGetStatesRecord(following)->wCltActiveFunc, 88);
    std::uint16_t n = 0;
    const std::uint16_t* active = DataTblsGetStatesList(STATES_LIST_ACTIVE, &n);
    const std::vector<std::uint16_t> list(active, active + n);
    EXPECT_NE(std::find(list.begin(), list.end(), trailing), list.end());
    EXPECT_NE(std::find(list.begin(), list.end(), following), list.end());

    CUnit* walker = Monster(60, 40, 40);
    walker->mode = 2;
    gMade.clear();
    ClientSkillsRunActiveStateFunctions(walker);
    EXPECT_TRUE(gMade.empty()) << "without the state";
    CUnitSetStateBit(walker, trailing, true);
    ClientSkillsRunActiveStateFunctions(walker);
    ASSERT_EQ(gMade.size(), 1u);
    const std::int32_t trail = DataTblsGetSkillsRecord(294)->wCltmissilec;
    EXPECT_TRUE(gMade[0]->classId == static_cast<std::uint32_t>(trail) ||
                gMade[0]->classId == static_cast<std::uint32_t>(trail + 1));

    CUnit* leader = Monster(61, 30, 30);
    CUnit* follower = Monster(62, 34, 30);
    CUnitSetOwner(follower, static_cast<std::int32_t>(leader->type), leader->id);
    CUnitSetStateBit(follower, following, true);
    ClientSkillsRunActiveStateFunctions(follower);
    EXPECT_EQ(std::make_pair(follower->x, follower->y), std::make_pair(30, 30));
}
} // namespace
