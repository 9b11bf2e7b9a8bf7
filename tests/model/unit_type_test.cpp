// Player and object data, type queries, derived values, monster class queries and hireling
// offers over the sample data set the build packs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>

#include "base/archive/archive.h"
#include "host_path.h"
#include "model/paths/dynamic_path.h"
#include "model/hireling_offers.h"
#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/monster_class.h"
#include "model/items/inventory_fit.h"
#include "model/object_data.h"
#include "model/players/player_data.h"
#include "model/units/unit_derived.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "model_units.h"
#include "room_fixture.h"
#include "tables/general_tables.h"
#include "tables/hirelings.h"
#include "tables/items/items.h"
#include "tables/master_load.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"
#include "tables/skills.h"
#include "tables/table_folder.h"
#include "util/mem.h"

namespace
{
// Opens the packed sample archive and loads every table from it for each test, so the tests look
// for suitable rows or compare with the loaded records. Units made through units_ take their ids
// from next_, which keeps them distinct across types.
class SampleUnits : public TableFolder
{
  protected:
    void SetUp() override
    {
        TableFolder::SetUp();
        const char* bin = std::getenv("MX_BIN_DIR");
        // A failed ASSERT here skips the test body, but gtest still runs TearDown, which is why
        // that checks archive_ before closing it.
        ASSERT_NE(bin, nullptr);
        const std::string path = (std::filesystem::path(bin) / "Morvex II Game Data").string();
        ASSERT_TRUE(ZFileOpenArchive(ZoqWinPath(path).c_str(), 100, 0, &archive_));
        ASSERT_EQ(DataTblsLoadAll(archive_, 0, 0), 1) << DataTblsGetLastError();
    }
    void TearDown() override
    {
        // The teardown runs in reverse order of the setup: tables first, then the archive they
        // were loaded from, then the folder.
        DataTblsFreeAllTables();
        if (archive_)
            ZFileCloseArchive(archive_);
        TableFolder::TearDown();
    }
    // The mode defaults to 1, a living monster; tests about death or mode limits pass another. It
    // is set on the unit after creation.
    Unit* monster(std::uint32_t classId, std::uint32_t mode = 1)
    {
        Unit* unit = units_.make(UNIT_MONSTER, next_++, classId);
        unit->mode = mode;
        return unit;
    }
    HZARCHIVE archive_ = nullptr;
    ModelUnits units_;
    std::uint32_t next_ = 1;
};

// ---- player data ----

TEST_F(SampleUnits, PlayerDataStartsEmptyAndKeepsNamesAndSavedSkills)
{
    Unit* player = units_.make(UNIT_PLAYER, next_++);
    // The player data is a separate allocation that the test makes and frees itself.
    // UnitsFreePlayerData at the end also resets typeData to null.
    UnitsAllocPlayerData(player);
    auto* data = static_cast<PlayerData*>(player->typeData);
    EXPECT_STREQ(UnitsGetPlayerName(player), "");
    EXPECT_EQ(data->busy, 0u);
    EXPECT_NE(UnitsGetPortalLevelBit(1), 0u) << "the first town is a portal level";
    EXPECT_EQ(UnitsGetPlayerPortalLevels(player), UnitsGetPortalLevelBit(1));
    for (int d = 0; d < PLAYER_DIFFICULTIES; ++d)
        EXPECT_TRUE(data->quests[d] && data->waypoints[d]) << d;
    // Twenty characters go in and fifteen stay, so the name is cut and still ends with its
    // terminator.
    UnitsSetPlayerName(player, "Abcdefghijklmnopqrst");
    EXPECT_STREQ(UnitsGetPlayerName(player), "Abcdefghijklmno");

    // A weapon-set swap: take both alt pairs, then store the current hands in them.
    UnitsSetUsedSkill(player, nullptr);
    // Four different values, so that a take which touched the wrong hand or swapped skill and
    // owner would show in the checks below.
    data->rightSkill = 5, data->rightSkillOwner = 6, data->leftSkill = 7, data->leftSkillOwner = 8;
    UnitsSetSavedLeftSkillAlt(player, 11, 12);
    UnitsSetSavedRightSkillAlt(player, 13, 14);
    std::int32_t id = 0;
    std::uint32_t owner = 0;
    // The take hands out the alt pair 11 and 12 and resets the left pair to skill 0 with owner
    // 0xFFFFFFFF, which stands for no owner. The right pair must keep 5 and 6 until its own take.
    UnitsTakeSavedLeftSkillAlt(player, &id, &owner);
    EXPECT_EQ(id, 11);
    EXPECT_EQ(owner, 12u);
    EXPECT_EQ(data->rightSkill, 5) << "the other hand stays";
    EXPECT_EQ(data->rightSkillOwner, 6u);
    EXPECT_EQ(data->leftSkill, 0);
    EXPECT_EQ(data->leftSkillOwner, 0xFFFFFFFFu);
    EXPECT_EQ(UnitsGetSkillItemId(player), 0xFFFFFFFFu);
    UnitsTakeSavedRightSkillAlt(player, &id, &owner);
    EXPECT_EQ(id, 13);
    EXPECT_EQ(data->rightSkill, 0);

    Unit* item = units_.make(UNIT_ITEM, 42);
    UnitsSetSkillItemId(player, item);
    EXPECT_EQ(UnitsGetSkillItemId(player), 42u);
    // A null item stores 0, which differs from the 0xFFFFFFFF read after a take. Code that tests
    // for "no item" has to expect both values.
    UnitsSetSkillItemId(player, nullptr);
    EXPECT_EQ(UnitsGetSkillItemId(player), 0u);

    UnitsSetPlayerPendingMode(player, 1, 2, 3);
    EXPECT_EQ(data->modePending, 1u);
    EXPECT_EQ(data->pendingArg3, 3u);

    // Other units read as holding nothing and ignore writes.
    Unit* other = monster(0);
    // The variables still hold 13 and 14 from the last take, so reading 0 and 0xFFFFFFFF proves
    // that the outputs are written for a monster too, not left alone.
    UnitsGetSavedRightSkill(other, &id, &owner);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(owner, 0xFFFFFFFFu);
    UnitsSetSavedRightSkillAlt(other, 3, 4);
    UnitsSetPlayerPendingMode(other, 1, 2, 3);
    UnitsFreePlayerData(player->pool, player);
    EXPECT_EQ(player->typeData, nullptr);
}

// ---- object and type queries ----

TEST_F(SampleUnits, ObjectMonsterAndInventoryQueries)
{
    std::int32_t door = -1;
    // Searches for the first door instead of naming a row, so the test holds when the order of the
    // sample objects changes.
    for (std::int32_t i = 0; i < DataTblsGetObjectCount() && door < 0; ++i)
        if (DataTblsGetObjectRecord(i)->nIsDoor)
            door = i;
    ASSERT_GE(door, 0) << "the sample objects hold a door";
    Unit* object = units_.make(UNIT_OBJECT, next_++, static_cast<std::uint32_t>(door));
    // This data lives on the stack. The pointer to it is set back to null further down, before the
    // unit is released, so that nothing tries to free or read it.
    ObjectData data{DataTblsGetObjectRecord(door), 0, nullptr};
    object->typeData = &data;
    EXPECT_EQ(UnitsGetObjectRecord(object), DataTblsGetObjectRecord(door));
    EXPECT_EQ(UnitsIsDoor(object), 1);
    UnitsSetObjectFlags(object, 3);
    EXPECT_EQ(UnitsGetObjectFlags(object), 3);
    const ShrinesRecord* shrine = DataTblsGetShrineRecord(0);
    UnitsSetShrineRecord(object, shrine);
    EXPECT_EQ(UnitsGetShrineRecord(object), shrine);
    // Blocking is a property of the mode as well as of the object: the unit's current mode picks
    // the entry in the collision array, so each mode is tried.
    for (std::uint32_t mode = 0; mode < OBJECT_MODES; ++mode)
    {
        object->mode = mode;
        EXPECT_EQ(UnitsObjectBlocks(object), DataTblsGetObjectRecord(door)->nHasCollision[mode]) << mode;
    }
    object->typeData = nullptr;

    Unit* shambler = monster(0);
    Unit* player = units_.make(UNIT_PLAYER, next_++);
    // A unit that is no object counts as blocking, yet it is not a door and has no name offset.
    // The defaults differ from one question to the next.
    EXPECT_EQ(UnitsObjectBlocks(shambler), 1);
    EXPECT_EQ(UnitsIsDoor(shambler), 0);
    EXPECT_EQ(UnitsGetObjectNameOffset(shambler), 0);
    EXPECT_EQ(UnitsGetOverlayHeight(player), 1);
    const MonStats2Record* looks = DataTblsGetMonStats2Record(DataTblsGetMonStatsRecord(0)->wMonStatsEx);
    ASSERT_NE(looks, nullptr);
    // The table counts overlay heights from one and the function from zero, hence the difference.
    // A player gets the fixed value 1 and a null unit 0.
    EXPECT_EQ(UnitsGetOverlayHeight(shambler), looks->nOverlayHeight - 1);
    EXPECT_EQ(UnitsGetOverlayHeight(nullptr), 0);
    EXPECT_EQ(UnitsIsSelectableCorpse(shambler), 0) << "alive";
    EXPECT_EQ(UnitsMonsterIsSoft(player), 0);

    // For a player, pages 1 to 4 give fixed records 6, 7, 9 and 8, and the alternate form of page
    // 4 gives 12. Page 0 goes by class instead: the first class reads 0, while 5 and 6 jump to 14
    // and 15. -1 means there is no inventory record.
    struct Case
    {
        Unit* unit;
        std::int32_t page;
        int alternate;
        std::int32_t want;
    } cases[] = {{player, 1, 0, 6},  {player, 2, 0, 7}, {player, 3, 0, 9},   {player, 4, 0, 8},
                 {player, 4, 1, 12}, {player, 0, 0, 0}, {shambler, 0, 0, 5}, {object, 0, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(UnitsGetInventoryRecordIndex(c.unit, c.page, c.alternate), c.want) << c.page;
    player->classId = 5;
    EXPECT_EQ(UnitsGetInventoryRecordIndex(player, 0, 0), 14);
    player->classId = 6;
    EXPECT_EQ(UnitsGetInventoryRecordIndex(player, 0, 0), 15);
    player->classId = 9;
    EXPECT_EQ(UnitsGetInventoryRecordIndex(player, 0, 0), -1);
    // The class id alone decides for objects: the same unit gave -1 as a door and gives 10 once
    // its class is 338.
    object->classId = 338;
    EXPECT_EQ(UnitsGetInventoryRecordIndex(object, 0, 0), 10);
}

// ---- derived values ----

TEST_F(SampleUnits, DerivedValuesOnATableOfUnits)
{
    Unit* player = units_.make(UNIT_PLAYER, next_++);
    // Life is kept in 256ths of a point: 0x0A00 is 10 and 0x1400 is 20, hence 50 percent. A
    // maximum of 0x00FF is less than one whole point and must give 0 rather than a division by
    // zero.
    struct Life
    {
        std::int32_t life, max, want;
    } lives[] = {{0x0A00, 0x1400, 50}, {0x1400, 0x1400, 100}, {0x0A00, 0x00FF, 0}, {0, 0x6400, 0}};
    for (const Life& l : lives)
    {
        StatsSetUnitStat(player, 7, l.max, 0);
        StatsSetUnitStat(player, 6, l.life, 0);
        EXPECT_EQ(UnitsGetHitpointPercent(player), l.want) << l.life << "/" << l.max;
    }

    const CharStatsRecord* classRow = DataTblsGetCharStatsRecord(0);
    ASSERT_NE(classRow, nullptr);
    StatsSetUnitStat(player, 19, 40, 0);
    StatsSetUnitStat(player, 2, 25, 0);
    // Each point of stat 2 counts five: 40 + 5 * 25 - 35 = 130, to which the class adds its own
    // factor.
    EXPECT_EQ(UnitsGetAttackRating(player), 40 + 125 - 35 + classRow->nToHitFactor);

    StatsSetUnitStat(player, 20, 30, 0);
    EXPECT_EQ(UnitsGetBlockChance(player, 0), 0) << "no shield";
    EXPECT_EQ(UnitsGetBlockChance(units_.make(UNIT_OBJECT, next_++), 1), 0);

    // A quarter of dexterity is added first, then the percentage: 100 + 40 / 4 = 110, and 50
    // percent more is 165. On a negative value the bonus still moves upward, so -20 becomes -10
    // and not -30. Three points of dexterity round down to nothing.
    struct Defence
    {
        std::int32_t stat31, dexterity, p, percent182, want;
    } defences[] = {{100, 40, 50, 0, 165}, {-20, 0, 50, 0, -10}, {100, 0, 0, 10, 110}, {8, 3, 0, 0, 8}};
    for (const Defence& d : defences)
    {
        StatsSetUnitStat(player, 31, d.stat31, 0);
        StatsSetUnitStat(player, 2, d.dexterity, 0);
        StatsSetUnitStat(player, 171, d.p, 0);
        StatsSetUnitStat(player, 182, d.percent182, 0);
        EXPECT_EQ(UnitsGetStat31WithBonuses(player), d.want) << d.stat31 << " " << d.dexterity;
    }

    EXPECT_EQ(UnitsGetHitClass(player), 1) << "bare hands";
    EXPECT_EQ(UnitsGetHitClass(units_.make(UNIT_OBJECT, next_++)), 0);
    EXPECT_EQ(UnitsGetWeaponClassOfHand(player), 0);
    EXPECT_EQ(UnitsGetHitClass(monster(0)),
              DataTblsGetMonStats2Record(DataTblsGetMonStatsRecord(0)->wMonStatsEx)->nHitClass);

    StatsSetUnitStat(player, 12, 10, 0);
    StatsSetUnitStat(player, 7, 100 << 8, 0);
    StatsSetUnitStat(player, 6, 60 << 8, 0);
    StatsSetUnitStat(player, 9, 50 << 8, 0);
    StatsSetUnitStat(player, 8, 30 << 8, 0);
    // Stat 12 times the missing whole points of both pairs, divided by four: 100 - 60 = 40 and 50
    // - 30 = 20, so 10 * 60 / 4 = 150. With both pairs full, nothing is missing and the value is
    // 0.
    EXPECT_EQ(UnitsGetRegenValue(player), 10u * (40 + 20) / 4);
    StatsSetUnitStat(player, 6, 100 << 8, 0);
    StatsSetUnitStat(player, 8, 50 << 8, 0);
    EXPECT_EQ(UnitsGetRegenValue(player), 0u);
    EXPECT_EQ(UnitsGetStat12Times10000(player), 100000);
    EXPECT_EQ(UnitsGetStat15Limit(), 2500000);
}

TEST_F(SampleUnits, BlockChanceWithAShieldInHand)
{
    std::int32_t shield = -1;
    // The loop ends at the first index without a record, or as soon as an item of type 51 is
    // found.
    for (std::int32_t i = 0; DataTblsGetItemRecord(static_cast<std::uint32_t>(i)) && shield < 0; ++i)
        if (ItemsRecordCheckItemType(i, 51))
            shield = i;
    ASSERT_GE(shield, 0) << "the sample items hold a shield";
    Unit* player = units_.make(UNIT_PLAYER, next_++);
    Inventory* inventory = InventoryAlloc(0, player);
    ASSERT_NE(inventory, nullptr);
    Unit* item = units_.make(UNIT_ITEM, next_++, static_cast<std::uint32_t>(shield));
    // The item gets its position before it is placed and keeps it until it has been removed from
    // the inventory again.
    UnitsAllocStaticPosition(item);
    ASSERT_EQ(InventoryPlaceItem(inventory, item, 5, 0, 0, 0), 1);
    ASSERT_EQ(InventoryGetItemAtBodyLoc(inventory, 5), item);
    const std::int32_t factor = DataTblsGetCharStatsRecord(0)->nBlockFactor;
    // With dexterity counted, the chance is (dexterity - 15) * (stat 20 + class factor) / (2 *
    // level), capped at 75. For dexterity 115 at level 10 that is 100 * (30 + factor) / 20.
    // Without it, only the sum and the cap apply.
    struct Case
    {
        std::int32_t stat20, dexterity, level, withDexterity, want;
    } cases[] = {
        {30, 0, 1, 0, std::min(30 + factor, 75)},
        {30, 115, 10, 1, std::min((100 * (30 + factor)) / 20, 75)},
        {30, 10, 1, 1, (-5 * (30 + factor)) / 2}, // below 15 dexterity it goes negative
        {10, 25, 5, 1, std::min(10 * (10 + factor) / 10, 75)},
    };
    for (const Case& c : cases)
    {
        StatsSetUnitStat(player, 20, c.stat20, 0);
        StatsSetUnitStat(player, 2, c.dexterity, 0);
        StatsSetUnitStat(player, 12, c.level, 0);
        EXPECT_EQ(UnitsGetBlockChance(player, c.withDexterity), c.want) << c.dexterity << " " << c.level;
    }
    // The order matters: the item leaves the inventory before its position and the inventory are
    // freed. The player's pointer is then cleared, so that releasing the unit does not meet freed
    // memory.
    InventoryRemoveItem(inventory, item);
    UnitsFreeStaticPosition(item);
    InventoryFree(inventory);
    player->inventory = nullptr;
}

// ---- monster classes ----

TEST_F(SampleUnits, MonsterClassFlagsChainsAndDirections)
{
    Unit* shambler = monster(0);
    EXPECT_EQ(MonstersIsUndead(shambler), 1);
    EXPECT_EQ(MonstersIsDemon(shambler), 0);
    EXPECT_EQ(MonstersIsDemon(monster(6)), 1);
    // The boss question accepts a record or a unit, and either may be null as long as the other is
    // given.
    EXPECT_NE(MonstersIsBoss(nullptr, monster(540)), 0);
    EXPECT_NE(MonstersIsBoss(DataTblsGetMonStatsRecord(540), nullptr), 0);
    EXPECT_EQ(MonstersIsNpcOrInTown(monster(147)), 1);
    Unit* pet = monster(0);
    // The pet flag alone is enough; the class is the same as that of the shambler, which answers
    // no two lines below.
    pet->flags |= UNITFLAG_PET;
    EXPECT_EQ(MonstersIsNpcOrInTown(pet), 1);
    EXPECT_EQ(MonstersIsNpcOrInTown(shambler), 0);
    EXPECT_EQ(MonstersIsUndead(units_.make(UNIT_PLAYER, next_++)), 0);
    EXPECT_EQ(MonstersIsUndead(monster(5000)), 0) << "a class outside the table";
    EXPECT_EQ(MonstersIsDeadOrDying(monster(0, 12)), 1);
    EXPECT_EQ(MonstersIsDeadOrDying(shambler), 0);
    EXPECT_EQ(MonstersGetSpecialKind(monster(271)), 1);
    EXPECT_EQ(MonstersGetSpecialKind(shambler), 0);

    // The shambler chain is 0 -> 1 -> 2; members past its end stop at the last.
    EXPECT_EQ(MonstersGetChainMember(2, 0), 0);
    // The first argument may be any class of the chain, since counting starts from the base: class
    // 2 with member 0 leads back to 0, and class 1 with member 9 stops at 2.
    EXPECT_EQ(MonstersGetChainMember(0, 2), 2);
    EXPECT_EQ(MonstersGetChainMember(1, 9), 2);
    EXPECT_EQ(MonstersGetChainMember(-1, 0), -1);
    std::int32_t a = 9, b = 9;
    MonstersGetChainPositionValues(monster(1), &a, &b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    MonstersGetChainPositionValues(shambler, &a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);

    // Sixty-four directions fold into eight sectors centred on the main ones, which amounts to ((d
    // + 4) / 8) % 8. So 3 still belongs to 0, 4 starts sector 1, and 60 wraps round to 0.
    const std::pair<int, int> eightWay[] = {{0, 0},  {3, 0},  {4, 1},  {11, 1}, {12, 2},
                                            {52, 7}, {59, 7}, {60, 0}, {63, 0}};
    for (const auto& [d, want] : eightWay)
        EXPECT_EQ(MonstersGetDirection8(d), want) << d;
    std::set<std::pair<int, int>> cells;
    // Indexes 0 to 7 lie at distance 1, 8 to 23 at distance 2 and the rest at distance 3. That
    // fills the first two rings completely, and the set proves that no cell comes twice.
    for (int i = 0; i < 32; ++i)
    {
        std::int32_t dx = 0, dy = 0;
        ASSERT_TRUE(MonstersGetDirectionDelta(i, &dx, &dy));
        const int ring = std::max(std::abs(dx), std::abs(dy));
        EXPECT_EQ(ring, i < 8 ? 1 : i < 24 ? 2 : 3) << i;
        cells.insert({dx, dy});
    }
    EXPECT_EQ(cells.size(), 32u);
    // An index past the end fails and also zeroes both outputs, so a caller that ignores the
    // result gets no movement.
    std::int32_t dx = 5, dy = 5;
    EXPECT_FALSE(MonstersGetDirectionDelta(32, &dx, &dy));
    EXPECT_EQ(dx | dy, 0);

    EXPECT_EQ(MonstersCubicLevelValue(3, 130), 3u * 3 * 4 * 130);
    StatsSetUnitStat(shambler, 12, 9, 0);
    // Integer division comes before the factor: 81 / 2 = 40, times 15 is 600. At 99 it would be
    // 4900 * 15 = 73500, so the cap of 50000 applies.
    EXPECT_EQ(MonstersGetStat12Cost(shambler), 9 * 9 / 2 * 15);
    StatsSetUnitStat(shambler, 12, 99, 0);
    EXPECT_EQ(MonstersGetStat12Cost(shambler), 50000);

    const std::uint16_t name[] = {'Z', 'o', 'g', 0};
    MonstersSetName(shambler, name);
    const std::uint16_t* kept = static_cast<MonsterData*>(shambler->typeData)->name;
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::memcmp(kept, name, sizeof name), 0);
    // The stored name is a heap copy, which the test frees itself. The field is then cleared so
    // that nothing reaches the freed block when the unit goes.
    MEM_FREE(const_cast<std::uint16_t*>(kept));
    static_cast<MonsterData*>(shambler->typeData)->name = nullptr;
}

TEST_F(SampleUnits, DifficultyScalingComponentsAndLevelClasses)
{
    // Dividing first loses the remainder: 2097152 / 12 = 174762, times 10 is 1747620, where
    // multiplying first would give 1747626. A change in the order therefore shows here.
    EXPECT_EQ(MonstersScaleStat(0x200000, 10, 12), 0x200000 / 12 * 10) << "large values divide first";
    EXPECT_EQ(MonstersScaleStat(1200, 10, 12), 1000);
    EXPECT_EQ(MonstersScaleStat(0x100005, 3, 0x7FFFFF), static_cast<std::int32_t>(0x100005LL * 3 / 0x7FFFFF));
    // A zero divisor must yield 0 instead of trapping.
    EXPECT_EQ(MonstersScaleStat(500, 10, 0), 0);

    Unit* shambler = monster(0);
    StatsSetUnitStat(shambler, 7, 1000, 0);
    StatsSetUnitStat(shambler, 31, 120, 0);
    StatsSetUnitStat(shambler, 13, 170, 0);
    // Stats 7, 31 and 13 shrink at different rates, to 500, 100 and 100. Stat 12 was not set
    // before; it comes from the class record's first level plus 25.
    MonstersApplyDifficultyStats(shambler, 0, 1);
    EXPECT_EQ(StatsGetUnitStat(shambler, 7, 0), 500);
    EXPECT_EQ(StatsGetUnitStat(shambler, 31, 0), 100);
    EXPECT_EQ(StatsGetUnitStat(shambler, 13, 0), 100);
    EXPECT_EQ(StatsGetUnitStat(shambler, 12, 0), DataTblsGetMonStatsRecord(0)->nLevel[0] + 25);
    Unit* hired = monster(271); // aligned with the players: left alone
    StatsSetUnitStat(hired, 7, 1000, 0);
    MonstersApplyDifficultyStats(hired, 0, 2);
    EXPECT_EQ(StatsGetUnitStat(hired, 7, 0), 1000);

    // Tokens by class come from the component table; variants past the count give none.
    const MonStats2Record* looks = DataTblsGetMonStats2Record(DataTblsGetMonStatsRecord(0)->wMonStatsEx);
    for (int c = 0; c < 16; ++c)
    {
        EXPECT_EQ(MonstersGetComponentVariantCount(shambler, c), looks->nVariants[c]) << c;
        // Variants count from zero, so the count itself is the first invalid variant and must give
        // token 0.
        EXPECT_EQ(MonstersGetComponentTokenByClass(0, c, looks->nVariants[c]), 0u) << c;
    }
    EXPECT_EQ(MonstersGetComponentTokenByClass(0, 16, 0), 0u);
    EXPECT_EQ(MonstersGetModeMissile(monster(0, 6), 0), -1);
    EXPECT_EQ(MonstersGetModeMissile(monster(0, 16), 0), -1);

    // Spawns: a skill's summon with its mode (16 and above read as 1); a class without a
    // spawn column gives none; any other class than a spawner's minions gives class 0.
    std::int32_t skill = -1;
    for (std::int32_t i = 0; i < DataTblsGetSkillsCount() && skill < 0; ++i)
        if (DataTblsGetMonStatsRecord(DataTblsGetSkillsRecord(i)->wSummon))
            skill = i;
    ASSERT_GE(skill, 0) << "the sample skills summon something";
    std::int32_t mode = -1, x = -1, y = -1;
    EXPECT_EQ(MonstersGetSpawnPosition(shambler, 0, skill, 0, &mode, &x, &y),
              DataTblsGetSkillsRecord(skill)->wSummon);
    const std::int32_t summode = DataTblsGetSkillsRecord(skill)->nSummode;
    EXPECT_EQ(mode, summode >= 16 ? 1 : summode);
    // A skill of -1 means that no skill is involved. The outputs may be null here, as no position
    // or mode is asked for.
    EXPECT_EQ(MonstersGetSpawnPosition(shambler, 1, -1, 0, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(MonstersGetSpawnPosition(shambler, 0, -1, 0, nullptr, nullptr, nullptr), -1);
    // The slot starts at 9 so that the 0 below proves the call wrote it.
    std::int32_t slot = 9;
    EXPECT_EQ(MonstersGetSpawnedMinion(shambler, &slot, &x, &y, &mode, 0, nullptr), 0);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(mode, 1);

    // The class for a level: a listed class of the same chain, else the class itself.
    TestRooms rooms;
    DungeonRoom* fields = rooms.add(0, 0, 40, 40);
    DungeonRoom* town = rooms.add(40, 0, 40, 40);
    // Copies the hooks in force and swaps only the level lookup, so that the other room calls go
    // on working for the test rooms.
    RoomHooks hooks = RoomGetHooks();
    static DungeonRoom* s_town;
    s_town = town; // each run has its own rooms
    // The lambda captures nothing and finds the town through the static. The town reports level 1
    // and every other room level 2.
    hooks.getLevelId = [](DungeonRoom* r) { return r == s_town ? 1 : 2; };
    RoomSetHooks(&hooks);
    EXPECT_EQ(MonstersResolveClassForLevel(fields, 1), 0) << "the fields list the shambler";
    EXPECT_EQ(MonstersResolveClassForLevel(fields, 3), 3) << "too strong to climb its chain";
    // Class 1 stays 1 in the town but became 0 in the fields, whose level lists another member of
    // its chain.
    EXPECT_EQ(MonstersResolveClassForLevel(town, 1), 1);
    EXPECT_EQ(MonstersResolveClassForLevel(fields, -1), -1);
    EXPECT_EQ(MonstersResolveClassForLevel(town, DataTblsGetMonStatsCount()), -1) << "outside the table";
    // The hooks are global and would outlast this test, leaving a lookup that compares with a room
    // already gone.
    TestRooms::install();
}

TEST_F(SampleUnits, AMonsterOnThePlayersSideCountsWithThePlayersOfItsRoom)
{
    TestRooms rooms;
    DungeonRoom* room = rooms.add(0, 0, 40, 40);
    Unit* ally = monster(271);
    StatList* side = StatsAllocList(0, 0, 0, ally->unitType, ally->unitId);
    StatsSetState(side, STATE_ALIGNMENT);
    StatsSetStatInList(side, 172, 2, 0);
    // The alignment has to be in place before PathAlloc puts the unit into the room, because the
    // count is taken on entry.
    StatsAddListToUnit(ally, side, 1);
    Unit* foe = monster(0);
    for (Unit* unit : {ally, foe})
        PathAlloc(0, room, 10, 10 + static_cast<std::int32_t>(unit->unitId), unit, 0);
    EXPECT_EQ(AsTest(room)->playerCount, 1);
    for (Unit* unit : {ally, foe})
    {
        // The unit leaves the room while its path still exists; only then is the path freed and
        // the pointer cleared. Leaving must also take the ally out of the player count.
        UnitsRemoveFromRoom(unit);
        PathFree(0, UnitsGetPath(unit));
        unit->position = nullptr;
    }
    EXPECT_EQ(AsTest(room)->playerCount, 0);
}

// ---- hireling offers ----

TEST_F(SampleUnits, HirelingOffersPerActAndDifficulty)
{
    Unit* player = units_.make(UNIT_PLAYER, next_++);
    StatsSetUnitStat(player, 12, 3, 0);
    HirelingOffer offer{};
    ASSERT_EQ(MonstersRollHireling(0, player, 1234, 0, 0, &offer), 1);
    // The act 1 normal row of level 3 for a player of level 3: level 2, one step below it.
    EXPECT_EQ(offer.level, 2);
    EXPECT_EQ(offer.id, 0);
    // One level below the row takes off one level's worth of growth: 8 points of life from 64.
    EXPECT_EQ(offer.life, 64 - 8);
    EXPECT_EQ(offer.strength, 18 - 1) << "the eighths round down";
    EXPECT_EQ(offer.dexterity, 17);
    EXPECT_EQ(offer.cost, 275) << "never below the row's gold";
    // The same cubic rule as MonstersCubicLevelValue with level 2 and factor 130: 2 * 2 * 3 * 130
    // = 1560.
    EXPECT_EQ(offer.experience, 2 * 2 * 3 * 130);
    EXPECT_EQ(offer.defense, 20);
    EXPECT_EQ(offer.minDamage, 2);
    EXPECT_EQ(offer.maxDamage, 5);
    EXPECT_EQ(offer.share, 25);
    EXPECT_EQ(offer.one, 1);
    EXPECT_EQ(offer.zero, 0);

    // Level 40 lies far enough up that each offer falls one to five levels below the player, which
    // is the range checked in the loop.
    StatsSetUnitStat(player, 12, 40, 0);
    for (int expansion = 0; expansion < 2; ++expansion)
        for (int act = 0; act < 5; ++act)
            for (int difficulty = 0; difficulty < 3; ++difficulty)
            {
                const HirelingRecord* first = DataTblsFindHirelingRecord(expansion, act, difficulty, nullptr);
                HirelingOffer o{};
                // A value that no row should hold, so that the failing case can prove the offer
                // was left untouched.
                o.id = -7;
                const int got = MonstersRollHireling(expansion, player, 99u + act, act, difficulty, &o);
                ASSERT_EQ(got, first ? 1 : 0) << expansion << " " << act << " " << difficulty;
                if (!first)
                {
                    EXPECT_EQ(o.id, -7) << "no offer is written";
                    continue;
                }
                EXPECT_EQ(o.id, first->dwId);
                EXPECT_GE(o.level, 35);
                EXPECT_LE(o.level, 39);
                EXPECT_GE(o.cost, first->dwGold);
                EXPECT_GE(o.life, 40);
                HirelingOffer again{};
                MonstersRollHireling(expansion, player, 99u + act, act, difficulty, &again);
                // Compares the level and three values that go with it, so a roll that drew on
                // anything but the seed would be likely to show.
                EXPECT_EQ(std::tie(o.level, o.life, o.cost, o.experience),
                          std::tie(again.level, again.life, again.cost, again.experience))
                    << "the same seed gives the same offer";
            }
    EXPECT_EQ(MonstersGetHirelingAct(0, 271, 0), 0);
    // A class as far out as 99999 also reads 0, the same as 271, so a 0 alone does not prove that
    // the class is a hireling.
    EXPECT_EQ(MonstersGetHirelingAct(0, 99999, 0), 0);
}
} // namespace
