// The shrines' timed states, their name reversal, gems and potions, and the wells' cure of
// states; each effect through a shrine record of its code.
#include "objects_fixture.h"

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/players/player_data.h"
#include "model/stats/stat_chains.h"
#include "model/units/unit_states.h"
#include "server/combat/damage.h"
#include "server/items/item_create.h"
#include "server/items/item_units.h"
#include "server/missiles/missile_services.h"
#include "server/objects/object_placeholders.h"
#include "server/objects/object_shrines.h"
#include "platform/byte_order.h"

#include <cstdlib>

namespace
{
constexpr std::uint32_t kShrine = 136, kWell = 130;

// Each effect runs through the normal operate path: a shrine is made, its record is exchanged for
// one built by the test, and the player operates it.
class ShrineTest : public ObjectsTest
{
  protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        // A failed ASSERT in the base set-up returns only from that function, so without this
        // check the set-up would go on with a broken game.
        if (HasFatalFailure())
            return;
        ItemsInstallUnitHooks();
        InLevel(0, 8);
    }
    void TearDown() override
    {
        // The item hooks outlast the base teardown, so item units released there still have them.
        ObjectsTest::TearDown();
        SUnitSetTypeHooks(UNIT_ITEM, nullptr);
    }
    // A shrine showing the record (kept by the test), operated by the player.
    int Use(Unit* player, const ShrinesRecord& record)
    {
        // A new shrine for every call lets one test use an effect several times. The -1 keeps a
        // failed creation apart from the results of operating.
        Unit* shrine = Make(kShrine, 10, 10);
        if (!shrine)
            return -1;
        UnitsSetShrineRecord(shrine, &record);
        return Operate(player, shrine);
    }
    static ShrinesRecord Record(std::uint8_t code, std::int32_t arg0, std::int32_t arg1, std::int32_t frames)
    {
        ShrinesRecord r{};
        r.nCode = code;
        r.dwArg0 = arg0;
        r.dwArg1 = arg1;
        r.dwDurationInFrames = frames;
        return r;
    }
    // Walks the item hash of the whole game, not one room, and filters by mode, so items held by a
    // player are not counted.
    std::vector<Unit*> FloorItems()
    {
        std::vector<Unit*> out;
        for (Unit* head : Game()->unitHash[UNIT_ITEM])
            for (Unit* u = head; u; u = u->nextInHash)
                if (u->mode == ITEM_MODE_ON_FLOOR)
                    out.push_back(u);
        return out;
    }
};

TEST_F(ShrineTest, StatShrinesGiveTheirStateForItsDurationOnly)
{
    const struct
    {
        std::uint8_t code;
        std::int32_t state, stat, value;
    } cases[] = {{6, 128, 171, 100}, {8, 131, 39, 50},  {9, 132, 43, 50}, {10, 130, 41, 50},
                 {11, 133, 45, 50},  {13, 135, 27, 50}, {15, 137, 85, 50}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.code));
        // Each case gets a new player, whose stat starts at 0; a bonus left from an earlier case
        // could not pass for this one.
        Unit* player = MakePlayer(12, 10);
        const ShrinesRecord record = Record(c.code, c.value, 0, 100);
        ASSERT_EQ(Use(player, record), 1);
        EXPECT_TRUE(StatesHasState(player, c.state));
        EXPECT_EQ(StatsGetUnitStat(player, c.stat, 0), c.value);
        // One frame more than the record's 100, so the state has run out by then.
        Frames(101);
        EXPECT_FALSE(StatesHasState(player, c.state)) << "over after its frames";
        EXPECT_EQ(StatsGetUnitStat(player, c.stat, 0), 0);
    }
}

TEST_F(ShrineTest, TheStaminaShrineFillsStaminaAndKeepsItFull)
{
    Unit* player = MakePlayer(12, 10);
    // The player's own value is set first because the bonus is a percentage of it: 50 percent of
    // 40 adds 20.
    StatsSetUnitStat(player, 162, 40, 0);
    StatsSetUnitStat(player, PLRSTAT_STAMINA, 1 << 8, 0);
    const ShrinesRecord record = Record(14, 50, 0, 50);
    ASSERT_EQ(Use(player, record), 1);
    EXPECT_TRUE(StatesHasState(player, 136));
    EXPECT_EQ(StatsGetUnitStat(player, 162, 0), 40 + 20) << "half of the player's own value more";
    // Stamina is drained again during the effect, so the full value seen at the end cannot be left
    // over from the moment of use.
    StatsSetUnitStat(player, PLRSTAT_STAMINA, 1 << 8, 0);
    Frames(51);
    EXPECT_FALSE(StatesHasState(player, 136));
    EXPECT_EQ(StatsGetUnitStat(player, PLRSTAT_STAMINA, 0), StatsGetUnitStat(player, PLRSTAT_STAMINA_MAX, 0))
        << "its end fills stamina again";
}

TEST_F(ShrineTest, TheNameShrineReversesTheName)
{
    Unit* player = MakePlayer(12, 10);
    UnitsSetPlayerName(player, "Berit");
    const ShrinesRecord record = Record(16, 0, 0, 0);
    ASSERT_EQ(Use(player, record), 1);
    // Letters keep their case as they move, so the capital ends up last.
    EXPECT_STREQ(UnitsGetPlayerName(player), "tireB");
}

TEST_F(ShrineTest, TheGemShrineUpgradesTheFirstGemOrGivesAChippedOne)
{
    Unit* player = MakePlayer(12, 10);
    // A fixed seed makes whatever is drawn from the player's seed the same in every run.
    SeedSet(&player->seed, 77, 666);
    const ShrinesRecord record = Record(18, 0, 0, 0);
    ASSERT_EQ(Use(player, record), 1);
    std::vector<Unit*> floor = FloorItems();
    ASSERT_EQ(floor.size(), 1u) << "no gem held: one chipped gem";
    EXPECT_TRUE(ItemsCheckItemType(floor[0], 20));
    EXPECT_EQ(StatsGetUnitStat(floor[0], 70, 0), 1);
}

TEST_F(ShrineTest, PotionShrinesDropTheirCountOfPotions)
{
    Unit* player = MakePlayer(12, 10);
    // With both arguments at 3 the count is exactly 3, which leaves nothing to chance.
    const ShrinesRecord record = Record(21, 3, 3, 0);
    ASSERT_EQ(Use(player, record), 1);
    const std::vector<Unit*> floor = FloorItems();
    EXPECT_EQ(floor.size(), 3u);
    // Item codes are four characters padded with a space and compared as one little-endian number,
    // hence the space after the three letters.
    for (Unit* potion : floor)
        EXPECT_EQ(ItemsGetCode(potion), ReadLe32(reinterpret_cast<const std::uint8_t*>("opm ")));
}

TEST_F(ShrineTest, AWellCuresStatesEvenAtFullLife)
{
    Unit* well = Make(kWell, 10, 10);
    ASSERT_NE(well, nullptr);
    // The charges are read from the new well instead of being written out, so the checks hold
    // whatever the object table gives it.
    const std::uint8_t charges = ObjectsGetState(well);
    Unit* player = MakePlayer(12, 10);
    // The state would last 500 frames and no frame passes in this test, so only the well can end
    // it.
    ASSERT_NE(SUnitApplyTimedState(Game(), nullptr, player, 2, 500, nullptr), nullptr); // poisoned
    ASSERT_TRUE(StatesHasState(player, 2));
    Operate(player, well);
    EXPECT_FALSE(StatesHasState(player, 2));
    EXPECT_EQ(ObjectsGetState(well), charges - 1) << "a cure is worth a charge";
    // A second use finds the state gone and must not cost a charge.
    Operate(player, well);
    EXPECT_EQ(ObjectsGetState(well), charges - 1) << "nothing left to cure or fill";
}
} // namespace

namespace
{
// The hooks are plain functions without a context argument, so the recorders below leave what they
// saw in file-level variables.
struct PortalCall
{
    int calls = 0;
    Unit* owner = nullptr;
    std::int32_t x = 0, y = 0, objectClass = 0;
} sPortal;
Unit* sPromoted = nullptr;

void sRecordPortal(SGAMEDATA*, Unit* owner, DungeonRoom*, std::int32_t x, std::int32_t y, std::int32_t objectClass)
{
    // The old count is read before the whole record is replaced, so calls adds up while the other
    // fields show the latest call.
    sPortal = {sPortal.calls + 1, owner, x, y, objectClass};
}
Unit* sRecordPromote(SGAMEDATA*, Unit* player) { return sPromoted = player; }

// The two effects that reach above the server: the skill code's portal and the monster code's
// promotion, each through the hook its library installs.
TEST_F(ShrineTest, ThePortalAndMonsterShrinesCallTheirHooksAndDoNothingWithout)
{
    Unit* player = MakePlayer(12, 10);
    const ShrinesRecord portal = Record(17, 0, 0, 0), promote = Record(20, 0, 0, 0);
    // The record outlives a test, so it is cleared before the calls are counted.
    sPortal = {};
    ASSERT_EQ(Use(player, portal), 1) << "no skill code: the shrine is still used";
    EXPECT_EQ(sPortal.calls, 0);

    MissileServiceHooks missiles{};
    missiles.openTownPortal = sRecordPortal;
    MissilesSetServiceHooks(&missiles);
    ASSERT_EQ(Use(player, portal), 1);
    MissilesSetServiceHooks(nullptr);
    ASSERT_EQ(sPortal.calls, 1);
    EXPECT_EQ(sPortal.owner, player);
    EXPECT_EQ(sPortal.objectClass, 59);
    // The spot is a free 3 x 3 near the player, the pair opened 5 subtiles on from it.
    EXPECT_LE(std::abs(sPortal.x - 5 - 12) + std::abs(sPortal.y - 5 - 10), 4) << sPortal.x << "," << sPortal.y;

    ObjMonsterHooks monsters{};
    monsters.promoteNearest = sRecordPromote;
    ObjSetMonsterHooks(&monsters);
    sPromoted = nullptr;
    // A failed EXPECT carries on, so the line that takes the hook out again is still reached.
    EXPECT_EQ(Use(player, promote), 1);
    ObjSetMonsterHooks(nullptr);
    EXPECT_EQ(sPromoted, player);
}
} // namespace
