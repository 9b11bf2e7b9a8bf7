// The skill code's item uses: timed states and timed potions, cures, the panel item that
// is never used up, refused kinds, and the end of an item use the client started (0x4C).
#include <gtest/gtest.h>

#include "../server/items/item_use_fixture.h"
#include "model/paths/dynamic_path.h"
#include "model/stats/stat_chains.h"
#include "model/units/unit_states.h"
#include "server/items/item_use.h"
#include "server/items/item_use_table.h"
#include "skills/skills_install.h"
#include "skills/skills_item_use.h"
#include "tables/items/items.h"

namespace
{
constexpr std::int32_t kState = 30, kCured = 31;
constexpr std::int32_t kStrength = 0;

class SkillItemUseTest : public ItemUseTest
{
  protected:
    void SetUp() override
    {
        ItemUseTest::SetUp();
        SkillsInstall();
    }
    void TearDown() override
    {
        SkillsUninstall();
        ItemUseTest::TearDown();
    }
    // A potion reshaped to a use kind; its 30*256 life calc serves as a length where one is asked.
    ItemsRecord* Reshaped(Unit* item, std::int32_t kind, bool timed)
    {
        auto* r = const_cast<ItemsRecord*>(ItemsGetBaseRecord(item));
        const std::int32_t calc = r->nCalc[0];
        r->nPSpell = static_cast<std::uint8_t>(kind);
        r->wState = kState;
        r->nLen = timed ? calc : -1;
        return r;
    }
    int Use(Unit* p, Unit* item)
    {
        int reason = -1;
        return ItemModeUseInventoryItem(Game(), p, item->unitId, 20, 20, &reason);
    }
    std::uint32_t Now() { return Game()->frameCount; }
};

TEST_F(SkillItemUseTest, ATimedStateLengthensByEachItemOfIt)
{
    Unit* p = MakeUser(20);
    Unit* first = Stored(p, "hp1");
    ASSERT_NE(first, nullptr);
    ItemsRecord* r = Reshaped(first, ITEMUSE_TIMED_STATE, true);
    r->wStat[0] = kStrength; // strength by 30*256 while it lasts
    r->wStat[1] = SKILLS_STAT_STAMINA_FILL;
    r->nCalc[1] = r->nCalc[0];
    r->wStat[2] = 0xFFFF;
    StatsSetUnitStat(p, SKILLS_STAT_STAMINA_MAX, 50 << 8, 0);
    StatsSetUnitStat(p, SKILLS_STAT_STAMINA, 1 << 8, 0);
    const std::uint32_t id = first->unitId;
    ASSERT_EQ(Use(p, first), 1);
    EXPECT_FALSE(Alive(id)) << "a use that happened uses the item up";
    ASSERT_TRUE(StatesHasState(p, kState));
    StatList* list = StatsGetModifierList(p, kState);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(StatsGetExpireFrame(list), static_cast<std::int32_t>(Now() + 30 * 256));
    EXPECT_EQ(StatsGetListBaseStat(list, kStrength, 0), 30 * 256);
    EXPECT_EQ(StatsGetUnitStat(p, SKILLS_STAT_STAMINA, 0), StatsGetUnitStat(p, SKILLS_STAT_STAMINA_MAX, 0))
        << "filled to the maximum, not past it";
    Unit* second = Stored(p, "hp1");
    ASSERT_EQ(Use(p, second), 1);
    EXPECT_EQ(StatsGetModifierList(p, kState), list) << "one list";
    EXPECT_EQ(StatsGetExpireFrame(list), static_cast<std::int32_t>(Now() + 2 * 30 * 256));
}

TEST_F(SkillItemUseTest, ASecondTimedPotionMixesTheRestOfTheFirstWithItsOwn)
{
    Unit* p = MakeUser(20);
    Unit* first = Stored(p, "hp1");
    ASSERT_NE(first, nullptr);
    ItemsRecord* r = Reshaped(first, ITEMUSE_PLAIN_POTION, true);
    const std::int32_t length = 30 * 256, amount = (30 * 256) << 8; // life shifts by its valshift
    ASSERT_EQ(Use(p, first), 1);
    StatList* list = StatsGetModifierList(p, kState);
    ASSERT_NE(list, nullptr);
    const std::int32_t perFrame = StatsGetListBaseStat(list, 6, 0);
    EXPECT_EQ(perFrame, amount / length);
    // Half the first one's frames later a second one: T = R + len, value (old R + amount) / T.
    Game()->frameCount += length / 2;
    Unit* stronger = Stored(p, "hp2"); // 60*256
    ASSERT_NE(stronger, nullptr);
    Reshaped(stronger, ITEMUSE_PLAIN_POTION, false)->nLen = r->nLen;
    ASSERT_EQ(Use(p, stronger), 1);
    const std::int64_t rest = length / 2, total = rest + length;
    EXPECT_EQ(StatsGetListBaseStat(list, 6, 0), (perFrame * rest + 2 * amount) / total);
    EXPECT_EQ(StatsGetExpireFrame(list), static_cast<std::int32_t>(Now() + total));
    // An invalid state refuses the timed potion and keeps it.
    r->wState = 0;
    Unit* kept = Stored(p, "hp1");
    EXPECT_EQ(Use(p, kept), 0);
    EXPECT_TRUE(Alive(kept->unitId));
}

TEST_F(SkillItemUseTest, UseKindsThatFailKeepTheirItem)
{
    struct Case
    {
        std::int32_t kind;
        bool timed;
        bool used;
    };
    // 6: a cure naming a state; 7: the panel item, never used up; 0 and 12: no use kind;
    // 8: an item without stat 71; 9: a timed state without a length.
    const Case cases[] = {{ITEMUSE_CURE_STATES, false, true},
                          {ITEMUSE_OPEN_PANEL, false, false},
                          {0, false, false},
                          {12, false, false},
                          {ITEMUSE_ADD_STAT, false, false},
                          {ITEMUSE_TIMED_STATE, false, false}};
    for (const Case& c : cases)
    {
        Unit* p = MakeUser(20);
        StatesSetUnitState(p, kCured, 1);
        Unit* item = Stored(p, "hp1");
        ASSERT_NE(item, nullptr);
        ItemsRecord* r = Reshaped(item, c.kind, c.timed);
        r->wCState1 = kCured;
        r->wCState2 = 0xFFFF;
        const std::uint32_t id = item->unitId;
        EXPECT_EQ(Use(p, item) != 0, c.used) << c.kind;
        EXPECT_EQ(Alive(id), !c.used) << c.kind;
        if (c.kind == ITEMUSE_CURE_STATES)
        {
            EXPECT_FALSE(StatesHasState(p, kCured));
        }
        EXPECT_TRUE(InventoryCheck(p->inventory)) << c.kind;
    }
}

// The sample's flame scrolls: one casts at the holder's path target (it has no unit to aim
// at), the other at the use's point; each fires the scroll skill's missile and is used up.
TEST_F(SkillItemUseTest, TheSamplesFlameScrollsFireAtTheTargetAndAtThePoint)
{
    auto missiles = [](Unit* near)
    {
        int n = 0;
        for (Unit* u = UnitsGetRoom(near)->units; u; u = u->nextInRoom)
            n += u->unitType == UNIT_MISSILE;
        return n;
    };
    for (const char* code : {"sfl", "sfb"})
    {
        Unit* p = MakeUser(20);
        ASSERT_NE(UnitsGetRoom(p), nullptr);
        Unit* scroll = Stored(p, code);
        ASSERT_NE(scroll, nullptr) << code;
        PathSetTarget(UnitsGetPath(p), UnitsGetX(p) - 5, UnitsGetY(p) + 3);
        const std::uint32_t id = scroll->unitId;
        const int before = missiles(p);
        int reason = -1;
        EXPECT_EQ(ItemModeUseInventoryItem(Game(), p, id, UnitsGetX(p) + 6, UnitsGetY(p) + 2, &reason), 1) << code;
        EXPECT_FALSE(Alive(id)) << code;
        EXPECT_EQ(missiles(p), before + 1) << code;
        EXPECT_TRUE(InventoryCheck(p->inventory)) << code;
    }
}

// Do 113 reads the first tome (with uses left) or scroll of the skill the player holds in a
// page or the belt; the use itself is the item's (an identify scroll arms its targeting).
TEST_F(SkillItemUseTest, TheSpellItemDoReadsATomeWithUsesOrAScrollOfItsSkill)
{
    GiveBooksSkills();
    const auto inUse = [](Unit* item) { return (ItemsGetFlags(item) & ITEMFLAG_IN_USE) != 0; };
    Unit* p = MakeUser(20);
    EXPECT_EQ(SkillItemUseSpellItem(Game(), p, kScrollSkill, 1), 0) << "nothing of the skill";
    Unit* held = Cursor(p, "isc");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(SkillItemUseSpellItem(Game(), p, kScrollSkill, 1), 0) << "a scroll on the cursor is not read";
    ItemModeDestroyCursorItem(Game(), p, held);
    Unit* tome = Stored(p, "tbk");
    ASSERT_NE(tome, nullptr);
    StatsSetUnitStat(tome, 70, 0, 0);
    EXPECT_EQ(SkillItemUseSpellItem(Game(), p, kBookSkill, 1), 0) << "an empty tome";
    EXPECT_EQ(SkillItemUseSpellItem(Game(), p, kScrollSkill, 1), 0) << "a tome is no scroll";
    Unit* scroll = Stored(p, "isc");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(SkillItemUseSpellItem(Game(), p, kBookSkill, 1), 0) << "a scroll is no tome";
    EXPECT_EQ(SkillItemUseSpellItem(Game(), p, kScrollSkill, 1), 1);
    EXPECT_TRUE(inUse(scroll));
    Unit* q = MakeUser(30);
    Unit* belted = InBelt(q, "isc", 0);
    ASSERT_NE(belted, nullptr);
    EXPECT_EQ(SkillItemUseSpellItem(Game(), q, kScrollSkill, 1), 1);
    EXPECT_TRUE(inUse(belted));
    EXPECT_TRUE(InventoryCheck(p->inventory));
    EXPECT_TRUE(InventoryCheck(q->inventory));
}

TEST_F(SkillItemUseTest, EndingTheTargetingClearsItsMarkAndNamesOnlyHeldItems)
{
    Unit* p = MakeUser(20);
    Unit* other = MakeUser(40);
    Unit* foreign = Stored(other, "hp1");
    ASSERT_NE(foreign, nullptr);
    p->flagsEx |= SKILLS_ITEM_TARGETING;
    EXPECT_EQ(Send(p, Cmd(0x4C, {foreign->unitId})), CCMD_NOT_FOUND);
    EXPECT_EQ(Send(p, Cmd(0x4C, {123456})), CCMD_NOT_FOUND);
    EXPECT_TRUE(p->flagsEx & SKILLS_ITEM_TARGETING);
    EXPECT_EQ(Send(p, Cmd(0x4C, {0xFFFFFFFFu})), CCMD_DONE);
    EXPECT_FALSE(p->flagsEx & SKILLS_ITEM_TARGETING);
    // A held item that transmogrifies takes the new one's place.
    Unit* old = InGrid(p, "hp1", 3, 1);
    ASSERT_NE(old, nullptr);
    auto* record = const_cast<ItemsRecord*>(ItemsGetBaseRecord(old));
    record->nTransmogrify = 1;
    record->dwTMogType = Code(Class("mp1"));
    record->nTMogMin = record->nTMogMax = 1;
    const std::uint32_t oldId = old->unitId;
    EXPECT_EQ(Send(p, Cmd(0x4C, {oldId})), CCMD_DONE);
    EXPECT_FALSE(Alive(oldId));
    EXPECT_TRUE(InventoryCheck(p->inventory));
}
} // namespace
