/*
 * Runs cube recipes against a real player inventory, both through whole transmutations and by
 * calling the input matcher and the output maker with hand-built records. SetUp gives player 0 a
 * stored box and makes it the operate target, which counts as an open cube. Tests fill CUBE_PAGE
 * with InCube, transmute, and read the page back with Cube or CubeItem. Inputs that are used up
 * are gone as units, so tests follow them by id. EachItemOnce is the common check that a step
 * neither lost track of an item nor left it in two places.
 */
#include "trade_fixture.h"

#include "model/items/inventory_fit.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "server/items/floor_items.h"
#include "server/items/item_ops_common.h"
#include "server/items/item_placement.h"
#include "server/trade/cube.h"
#include "tables/cube_recipes.h"
#include "tables/items/items.h"
#include "tables/seed.h"

#include <set>

namespace
{
class CubeTest : public TradeTest
{
  protected:
    void SetUp() override
    {
        TradeTest::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failed base SetUp still
        // returns here and has to be tested for before Game() is used.
        if (HasFatalFailure())
            return;
        // Set before any recipe runs, since recipes are gated on it: the three-rune recipe that
        // works here gives 0 once a test sets expansion back to 0.
        Game()->expansion = 1;
        Game()->itemVersion = 100;
        box_ = MakeItem("box ", P(0));
        ASSERT_NE(box_, nullptr);
        Store(P(0), box_, 0);
        // The command path needs this target. Without it a transmute command is still answered
        // with CCMD_DONE but leaves the cube as it was.
        SUnitSetOperateRequest(P(0), UNIT_ITEM, box_->unitId);
    }
    // Puts an item into the first free spot of a page and then sets mode, page and owner id by
    // hand, so the item looks stored without any command having run.
    void Store(Unit* owner, Unit* item, std::uint8_t page)
    {
        const std::int32_t layout = UnitsGetInventoryRecordIndex(owner, page, 1);
        // On a full page this records a fatal failure and leaves Store only; the caller goes on
        // with an item that was never placed.
        ASSERT_EQ(InventoryPlaceInFreeSpot(owner->inventory, item, layout, page), 1);
        item->mode = ITEM_MODE_STORED;
        ItemsSetInvPage(item, page);
        ItemsSetOwnerId(item, owner->unitId);
    }
    // Returns null only when the item cannot be made. The quality is set before the item is
    // stored, so it is already in place when a recipe looks at the cube.
    Unit* InCube(const char* code, std::uint32_t quality = ITEM_QUALITY_NORMAL)
    {
        Unit* item = MakeItem(code, P(0));
        if (!item)
            return nullptr;
        if (quality != ITEM_QUALITY_NORMAL)
            ItemsSetQuality(item, quality);
        Store(P(0), item, CUBE_PAGE);
        return item;
    }
    // Codes of the items in the cube, in chain order.
    std::multiset<std::string> Cube()
    {
        // A multiset keeps duplicates and compares without regard to position: three runes are
        // three "r01" entries, wherever they lie in the cube.
        std::multiset<std::string> out;
        for (Unit* u = InventoryGetFirstItem(P(0)->inventory); u; u = InventoryGetNextItem(u))
            if (ItemsGetInvPage(u) == CUBE_PAGE)
                out.insert(Code(u));
        return out;
    }
    // Finds the first match on the cube page, or null. The code is compared in its three-letter
    // form, so callers pass "hax" here but "hax " to InCube.
    Unit* CubeItem(const char* code)
    {
        for (Unit* u = InventoryGetFirstItem(P(0)->inventory); u; u = InventoryGetNextItem(u))
            if (ItemsGetInvPage(u) == CUBE_PAGE && Code(u) == code)
                return u;
        return nullptr;
    }
    // Unpacks the code from the low byte up and leaves out the fourth byte, the padding blank: an
    // item made as "gcr " reads back as "gcr".
    static std::string Code(Unit* u)
    {
        const std::uint32_t c = ItemsGetCode(u);
        std::string s{char(c), char(c >> 8), char(c >> 16)};
        return s;
    }
    // Sends the command as player 0 whatever the test is doing with other players. The result
    // tells how the command was handled, not whether a recipe matched.
    int Transmute() { return Run(P(0), TradeCommand(TRADEACT_CUBE_TRANSMUTE, 0)); }
    // Builds the nine-byte message: the command in byte 0, the item id from byte 1 and the box id
    // from byte 5. Neither id is checked, so tests can pass ids that name nothing.
    std::vector<std::uint8_t> PutCommand(std::uint32_t item, std::uint32_t box)
    {
        std::vector<std::uint8_t> m(9, 0);
        m[0] = CCMD_ITEM_CMD_2A;
        Put32(m, 1, item);
        Put32(m, 5, box);
        return m;
    }
    // Every live item is in one place: a player's inventory (chain or cursor), an item's
    // sockets or the floor; and no id is seen twice.
    ::testing::AssertionResult EachItemOnce()
    {
        // Ids are gathered over all hash chains, so a unit linked twice, or two units sharing an
        // id, fails before its place is looked at.
        std::set<std::uint32_t> seen;
        for (Unit* head : Game()->unitHash[UNIT_ITEM])
            for (Unit* u = head; u; u = u->nextInHash)
            {
                if (!seen.insert(u->unitId).second)
                    return ::testing::AssertionFailure() << "id " << u->unitId << " twice";
                const ItemData* d = ItemsData(u);
                // Floor mode alone is not enough: the unit must also be in a room, otherwise it
                // counts as being nowhere.
                int places = u->mode == ITEM_MODE_FLOOR && UnitsGetRoom(u) ? 1 : 0;
                if (d && d->holder)
                {
                    // An inventory whose owner is itself an item is a socket holder, so the gems
                    // or runes inside it are accounted for through that item.
                    const bool socket = d->holder->owner && d->holder->owner->unitType == UNIT_ITEM;
                    bool player = false;
                    // The holder pointer is not taken at its word: the player's inventory must
                    // also list the item in its chain or have it on the cursor. An item that
                    // points to an inventory which does not know it ends with 0 places.
                    for (Unit* p : players_)
                        player =
                            player || (d->holder == p->inventory && (InventoryContainsItem(p->inventory, u) ||
                                                                     InventoryGetCursorItem(p->inventory) == u));
                    // A holder adds at most one place, so a total of 2 means an item that lies on
                    // the floor while an inventory still holds it.
                    places += socket || player ? 1 : 0;
                }
                if (places != 1)
                    return ::testing::AssertionFailure() << "item " << u->unitId << " in " << places << " places";
            }
        // The walk above starts from the items; this asks each inventory whether its own structure
        // is consistent.
        for (Unit* p : players_)
            if (!InventoryCheck(p->inventory))
                return ::testing::AssertionFailure() << "inventory of " << p->unitId;
        return ::testing::AssertionSuccess();
    }
    // Ids rather than pointers, so that sets taken before and after a step can be compared even
    // when units were freed in between.
    std::set<std::uint32_t> LiveIds()
    {
        std::set<std::uint32_t> ids;
        for (Unit* u : Items())
            ids.insert(u->unitId);
        return ids;
    }
    Unit* box_ = nullptr;
};

// One row of the sample recipe table. Inputs are written with their padding blank, the expected
// codes without it, as Cube returns them.
struct RecipeCase
{
    const char* name;
    std::vector<const char*> inputs;
    std::multiset<std::string> after; // the cube afterwards; empty: unchanged
};

TEST_F(CubeTest, SampleRecipesTurnTheirInputsIntoTheirOutputs)
{
    // The refusals matter as much as the matches: two or four chipped rubies fail where three
    // succeed, so a recipe has to account for the whole cube, not just find its inputs there.
    const RecipeCase cases[] = {
        {"three chipped rubies", {"gcr ", "gcr ", "gcr "}, {"gfr"}},
        {"two are too few", {"gcr ", "gcr "}, {}},
        {"four are not three", {"gcr ", "gcr ", "gcr ", "gcr "}, {}},
        {"three runes", {"r01 ", "r01 ", "r01 "}, {"r02"}},
        {"three gems for an amulet", {"amu ", "gcr ", "gcb ", "gsv "}, {"amu"}},
        {"a ring and a flawed ruby", {"rin ", "gfr "}, {"ssd"}},
        {"a weapon and a rune", {"hax ", "r01 "}, {"hax"}},
        {"inputs in any order", {"r01 ", "hax "}, {"hax"}},
        {"a key and two of anything: the portal is refused", {"key ", "hp1 ", "gcr "}, {}},
        {"mixed items match nothing", {"gcr ", "r01 ", "gcr "}, {}},
    };
    for (const RecipeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::multiset<std::string> before;
        std::set<std::uint32_t> ids;
        for (const char* code : c.inputs)
        {
            Unit* u = InCube(code);
            ASSERT_NE(u, nullptr) << code;
            before.insert(Code(u));
            ids.insert(u->unitId);
        }
        // An empty expectation means refusal, in which case the cube must equal the codes noted
        // while it was filled.
        const bool matches = !c.after.empty();
        EXPECT_EQ(PlrTradeTransmute(Game(), P(0)), matches ? 1 : 0);
        EXPECT_EQ(Cube(), matches ? c.after : before);
        // Codes alone cannot tell a copy from an untouched input, since the weapon and rune recipe
        // turns "hax" into "hax". The ids can: after a match each input id must be gone, after a
        // refusal each must still be found.
        for (std::uint32_t id : ids)
            EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, id) != nullptr, !matches) << id;
        EXPECT_TRUE(EachItemOnce());
        // The cases share one player, so a leftover output would become an extra input of the next
        // case.
        for (Unit* u : Items())
            if (ItemsGetInvPage(u) == CUBE_PAGE)
                ItemModeDestroyInventoryItem(Game(), P(0), u, 0);
    }
}

TEST_F(CubeTest, OutputsCarryTheirRecipesProperties)
{
    // Amulet: magic; unique short sword; socketed weapon copy; re-rolled magic armour with its mod.
    InCube("amu ");
    for (const char* g : {"gcr ", "gcb ", "gsv "})
        InCube(g);
    ASSERT_EQ(PlrTradeTransmute(Game(), P(0)), 1);
    Unit* amulet = CubeItem("amu");
    ASSERT_NE(amulet, nullptr);
    EXPECT_EQ(ItemsGetQuality(amulet), ITEM_QUALITY_MAGIC);
    EXPECT_TRUE(ItemsTestFlag(amulet, ITEMFLAG_IDENTIFIED));
    EXPECT_EQ(amulet->mode, ITEM_MODE_STORED);
    // Each part of this test clears its output, because the next recipe would otherwise see one
    // item too many.
    ItemModeDestroyInventoryItem(Game(), P(0), amulet, 0);

    InCube("rin ");
    InCube("gfr ");
    ASSERT_EQ(PlrTradeTransmute(Game(), P(0)), 1);
    Unit* sword = CubeItem("ssd");
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(ItemsGetQuality(sword), ITEM_QUALITY_UNIQUE);
    ItemModeDestroyInventoryItem(Game(), P(0), sword, 0);

    Unit* axe = InCube("hax ");
    InCube("r01 ");
    // The 2 is a marker: finding it on the output shows that the output was copied from this axe
    // and not freshly made from its class.
    StatsSetUnitStat(axe, 72, 2, 0);
    ASSERT_EQ(PlrTradeTransmute(Game(), P(0)), 1);
    Unit* socketed = CubeItem("hax");
    ASSERT_NE(socketed, nullptr);
    // The copy is a new unit. The old pointer is compared as an address only, as the input it
    // named is used up.
    EXPECT_NE(socketed, axe);
    EXPECT_EQ(Stat(socketed, 72), 2) << "the input item itself, copied";
    EXPECT_EQ(Stat(socketed, ITEM_STAT_SOCKETS), 1);
    EXPECT_TRUE(ItemsTestFlag(socketed, ITEMFLAG_SOCKETED));
    ItemModeDestroyInventoryItem(Game(), P(0), socketed, 0);

    Unit* armour = InCube("qui ", ITEM_QUALITY_MAGIC);
    InCube("r01 ");
    InCube("r01 ");
    // Read before the transmutation, after which the input unit must not be touched any more.
    const std::uint32_t cls = armour->classId;
    ASSERT_EQ(PlrTradeTransmute(Game(), P(0)), 1);
    Unit* rerolled = CubeItem("qui");
    ASSERT_NE(rerolled, nullptr);
    EXPECT_EQ(rerolled->classId, cls);
    EXPECT_EQ(ItemsGetQuality(rerolled), ITEM_QUALITY_MAGIC);
    // Only a lower bound is checked, since the re-rolled magic item may carry more of this stat
    // than the recipe's mod adds.
    EXPECT_GE(Stat(rerolled, 39), 5) << "fire resistance of the recipe's mod";
    EXPECT_TRUE(EachItemOnce());
}

TEST_F(CubeTest, RepairRestoresDurabilityAndTheGoldGoes)
{
    Unit* axe = InCube("hax ");
    Unit* gold = InCube("gld ");
    ASSERT_NE(gold, nullptr);
    const std::int64_t most = Stat(axe, 73);
    // With a maximum of 1, setting stat 72 to 1 would take nothing away and the test would pass
    // without any repair.
    ASSERT_GT(most, 1);
    StatsSetUnitStat(axe, 72, 1, 0);
    ASSERT_EQ(PlrTradeTransmute(Game(), P(0)), 1);
    Unit* fixed = CubeItem("hax");
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(Stat(fixed, 72), most);
    // The whole page is compared, so this also shows that the gold was used up and that only one
    // axe is left.
    EXPECT_EQ(Cube(), std::multiset<std::string>{"hax"});
}

TEST_F(CubeTest, ExpansionRecipesNeedAnExpansionGame)
{
    // The same three runes give "r02" in the sample table test, where expansion is 1, so the flag
    // alone makes the difference here.
    Game()->expansion = 0;
    for (int i = 0; i < 3; ++i)
        InCube("r01 ");
    EXPECT_EQ(PlrTradeTransmute(Game(), P(0)), 0);
    EXPECT_EQ(Cube(), (std::multiset<std::string>{"r01", "r01", "r01"}));
}

TEST_F(CubeTest, ADatedRecipeRunsOnItsDayOnly)
{
    // Static so that the lambda can read it without a capture; a lambda with captures would not
    // convert to a plain function pointer.
    static int weekday = 0;
    CubeSetClock([] { return CubeLocalDay{15, weekday}; });
    InCube("key ");
    InCube("key ");
    // The refused days come first and leave both keys in place, so the run on day 0 uses the same
    // two items.
    for (int day : {3, 6})
    {
        weekday = day;
        EXPECT_EQ(PlrTradeTransmute(Game(), P(0)), 0) << day;
    }
    weekday = 0;
    EXPECT_EQ(PlrTradeTransmute(Game(), P(0)), 1);
    EXPECT_EQ(Cube(), std::multiset<std::string>{"r02"});
    // The clock is set without naming a game, so it has to be cleared here to keep the fixed day
    // out of later tests.
    CubeSetClock(nullptr);
}

// Hand-made recipes for the input rules the sample table does not carry.
CubeMainRecord Recipe(std::uint8_t inputs)
{
    // Starts from an all-zero record, so input and output slots that a test does not fill stay
    // empty.
    CubeMainRecord r{};
    r.nEnabled = 1;
    r.nClass = 255;
    r.nNumInputs = inputs;
    // Zero would be a property number like any other, so each mod gets -1 to stand for none.
    for (CubeOutput& o : r.outputs)
        for (CubeOutputMod& m : o.mods)
            m.dwProperty = -1;
    return r;
}

TEST_F(CubeTest, InputMatchingRules)
{
    // The normal and the exceptional version of one axe, used in both directions: with
    // CUBE_INPUT_UPG "9ha" passes for "hax", but "hax" does not pass for "9ha".
    const std::int32_t hax = ItemsClassOfCode("hax "), hatchet = ItemsClassOfCode("9ha ");
    struct Case
    {
        const char* name;
        std::vector<const char*> cube;
        CubeInput input;
        int passes;
    };
    // Each input gives its flags, the tier, the class or CUBE_ANY_ITEM, a field left at 0, the
    // quality and the quantity. A quantity is exact: 3 passes with three gems in the cube and
    // fails with four.
    const Case cases[] = {
        {"any item", {"gcr "}, {CUBE_INPUT_ITEM, 0, CUBE_ANY_ITEM, 0, 0, 0}, 1},
        {"by class", {"gcr "}, {CUBE_INPUT_ITEM, 0, std::uint16_t(ItemsClassOfCode("gcr ")), 0, 0, 0}, 1},
        {"wrong class", {"gcb "}, {CUBE_INPUT_ITEM, 0, std::uint16_t(ItemsClassOfCode("gcr ")), 0, 0, 0}, 0},
        {"exceptional counts as its normal",
         {"9ha "},
         {CUBE_INPUT_ITEM | CUBE_INPUT_UPG, 0, std::uint16_t(hax), 0, 0, 0},
         1},
        {"normal is not exceptional",
         {"hax "},
         {CUBE_INPUT_ITEM | CUBE_INPUT_UPG, 0, std::uint16_t(hatchet), 0, 0, 0},
         0},
        {"without upg the class is exact", {"9ha "}, {CUBE_INPUT_ITEM, 0, std::uint16_t(hax), 0, 0, 0}, 0},
        {"normal tier", {"hax "}, {CUBE_INPUT_ITEM, CUBE_INPUT_BAS, CUBE_ANY_ITEM, 0, 0, 0}, 1},
        {"exceptional tier", {"hax "}, {CUBE_INPUT_ITEM, CUBE_INPUT_EXC, CUBE_ANY_ITEM, 0, 0, 0}, 0},
        {"quality", {"gcr "}, {CUBE_INPUT_ITEM, 0, CUBE_ANY_ITEM, 0, ITEM_QUALITY_MAGIC, 0}, 0},
        {"socketed wanted", {"hax "}, {CUBE_INPUT_ITEM | CUBE_INPUT_SOCK, 0, CUBE_ANY_ITEM, 0, 0, 0}, 0},
        {"unsocketed wanted", {"hax "}, {CUBE_INPUT_ITEM | CUBE_INPUT_NOS, 0, CUBE_ANY_ITEM, 0, 0, 0}, 1},
        {"ethereal wanted", {"hax "}, {CUBE_INPUT_ITEM | CUBE_INPUT_ETH, 0, CUBE_ANY_ITEM, 0, 0, 0}, 0},
        {"quantity three of four",
         {"gcr ", "gcr ", "gcr ", "gcr "},
         {CUBE_INPUT_ITEM, 0, CUBE_ANY_ITEM, 0, 0, 3},
         0},
        {"quantity three of three", {"gcr ", "gcr ", "gcr "}, {CUBE_INPUT_ITEM, 0, CUBE_ANY_ITEM, 0, 0, 3}, 1},
        {"empty input", {"gcr "}, {0, 0, 0, 0, 0, 0}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const char* code : c.cube)
            ASSERT_NE(InCube(code), nullptr) << code;
        // The input count follows the number of items in the cube, so a case fails or passes by
        // its input rule and not by a wrong count.
        CubeMainRecord r = Recipe(std::uint8_t(c.cube.size()));
        r.inputs[0] = c.input;
        CubeMatchResult results[CUBE_OUTPUTS] = {{nullptr, -1, 0}, {nullptr, -1, 0}, {nullptr, -1, 0}};
        // Fresh for each case, because the matcher marks the items it has taken here and a mark
        // left over would hide an item from the next case.
        std::uint8_t used[CUBE_TRACKED_ITEMS] = {};
        EXPECT_EQ(PlrTradeMatchCubeInput(Game(), P(0)->inventory, &r, 0, results, used), c.passes);
        for (Unit* u : Items())
            if (ItemsGetInvPage(u) == CUBE_PAGE)
                ItemModeDestroyInventoryItem(Game(), P(0), u, 0);
    }
}

// Both inputs accept anything, but there is only one gem. The two calls share the same marks, so
// input 0 takes the gem and input 1 finds nothing left.
TEST_F(CubeTest, AnItemIsUsedByOneInputOnly)
{
    InCube("gcr ");
    CubeMainRecord r = Recipe(1);
    r.inputs[0] = {CUBE_INPUT_ITEM, 0, CUBE_ANY_ITEM, 0, 0, 0};
    r.inputs[1] = {CUBE_INPUT_ITEM, 0, CUBE_ANY_ITEM, 0, 0, 0};
    CubeMatchResult results[CUBE_OUTPUTS] = {{nullptr, -1, 0}, {nullptr, -1, 0}, {nullptr, -1, 0}};
    std::uint8_t used[CUBE_TRACKED_ITEMS] = {};
    EXPECT_EQ(PlrTradeMatchCubeInput(Game(), P(0)->inventory, &r, 0, results, used), 1);
    EXPECT_EQ(PlrTradeMatchCubeInput(Game(), P(0)->inventory, &r, 1, results, used), 0);
}

TEST_F(CubeTest, AnOutputThatCannotBeMadeOrPlacedLeavesTheInputsWhole)
{
    Unit* a = InCube("gcr ");
    Unit* b = InCube("gcb ");
    // Filled by hand in place of a matcher run: each entry names the first gem as the matched
    // item.
    CubeMatchResult results[CUBE_OUTPUTS] = {{a, -1, 1}, {a, -1, 1}, {a, -1, 1}};
    struct Case
    {
        const char* name;
        std::vector<std::int32_t> classes;
    };
    const std::int32_t armour = ItemsClassOfCode("qui ");
    // In the first case output 0 is valid and output 1 is not, so an item that may already be made
    // has to be taken back. In the second both classes exist and only the room in the cube runs
    // out.
    const Case cases[] = {
        {"a class past the table", {ItemsClassOfCode("gfr "), 60000}},
        {"two body armours overfill the cube", {armour, armour}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CubeMainRecord r = Recipe(2);
        for (std::size_t i = 0; i < c.classes.size(); ++i)
        {
            r.outputs[i].nKind = CUBE_KIND_ITEM;
            // The field has 16 bits; 60000 still fits, so it arrives unchanged as a class past the
            // table.
            r.outputs[i].wItem = std::uint16_t(c.classes[i]);
            r.outputs[i].nLvl = 5;
        }
        const std::size_t before = Items().size();
        EXPECT_EQ(PlrTradeMakeCubeOutputs(Game(), P(0), &r, results, 1), 0);
        EXPECT_EQ(Items().size(), before) << "no output left behind";
        // Looked up by id and compared with the old pointer: the inputs must be the same units,
        // not replacements with equal codes.
        EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, a->unitId), a);
        EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, b->unitId), b);
        EXPECT_EQ(Cube(), (std::multiset<std::string>{"gcr", "gcb"}));
        EXPECT_TRUE(EachItemOnce());
    }
}

// Six sockets are asked for each time, and the result is the smaller of the axe's own maximum and
// the cap for its quality. A unique axe ends with 1, a magic one with 3 at most.
TEST_F(CubeTest, SocketOutputsAreCappedByQuality)
{
    struct Case
    {
        std::uint32_t quality;
        std::int32_t cap;
    };
    for (const Case& c : {Case{ITEM_QUALITY_NORMAL, 6}, Case{ITEM_QUALITY_MAGIC, 3}, Case{ITEM_QUALITY_UNIQUE, 1}})
    {
        SCOPED_TRACE(c.quality);
        Unit* axe = InCube("hax ", c.quality);
        const std::int32_t most = ItemsGetMaxSockets(axe);
        // If the axe could take only one socket, the unique cap of 1 could not be told from the
        // axe's own limit.
        ASSERT_GT(most, 1);
        CubeMainRecord r = Recipe(1);
        r.outputs[0].nKind = CUBE_KIND_USE_ITEM;
        r.outputs[0].nFlags = CUBE_OUTPUT_SOCK;
        // With CUBE_OUTPUT_SOCK the quantity is the number of sockets wanted, not a number of
        // items.
        r.outputs[0].nQuantity = 6;
        CubeMatchResult results[CUBE_OUTPUTS] = {{axe, -1, 1}, {axe, -1, 1}, {axe, -1, 1}};
        ASSERT_EQ(PlrTradeMakeCubeOutputs(Game(), P(0), &r, results, 1), 1);
        Unit* made = CubeItem("hax");
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(Stat(made, ITEM_STAT_SOCKETS), std::min(most, c.cap));
        ItemModeDestroyInventoryItem(Game(), P(0), made, 0);
    }
}

// With a portal as the only output the maker returns 0 and the input stays, which is also why the
// key recipe in the sample table counts as refused.
TEST_F(CubeTest, SpecialOutputsAloneMakeNothing)
{
    Unit* a = InCube("gcr ");
    for (std::uint8_t kind : {CUBE_KIND_RIFT_PORTAL, CUBE_KIND_RIFT_FINALE_PORTAL})
    {
        CubeMainRecord r = Recipe(1);
        r.outputs[0].nKind = kind;
        CubeMatchResult results[CUBE_OUTPUTS] = {{a, -1, 1}, {a, -1, 1}, {a, -1, 1}};
        EXPECT_EQ(PlrTradeMakeCubeOutputs(Game(), P(0), &r, results, 1), 0);
        EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, a->unitId), a);
    }
}

TEST_F(CubeTest, RandomClassOfATypeIsSpawnableAndWithinTheLevel)
{
    // The gem is made only to learn its item type.
    const std::int32_t type = ItemsGetItemType(MakeItem("gcr ", P(0)));
    std::set<std::int32_t> seen;
    for (int i = 0; i < 200; ++i)
    {
        const std::int32_t c = PlrTradePickRandomItemClass(Game(), 5, type);
        // 0 means that no class was found, as the level 0 call below shows, so it must not go on
        // to the record lookup.
        ASSERT_GT(c, 0);
        EXPECT_TRUE(ItemsRecordCheckItemType(c, type));
        EXPECT_LE(DataTblsGetItemRecord(std::uint32_t(c))->nLevel, 5);
        seen.insert(c);
    }
    // 200 draws that all gave one class would mean the choice is not random.
    EXPECT_GT(seen.size(), 1u);
    EXPECT_EQ(PlrTradePickRandomItemClass(Game(), 0, type), 0) << "no gem of level 0";
}

TEST_F(CubeTest, CommandPutsTheCursorItemIntoTheCubeAndTransmutes)
{
    Unit* other = MakeItem("box ", P(1));
    Store(P(1), other, 0);
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 3; ++i)
    {
        Unit* gem = MakeItem("gcr ", P(0));
        InventorySetCursorItem(P(0)->inventory, gem);
        gem->mode = ITEM_MODE_CURSOR;
        // The order matters: the two refused commands must leave the gem on the cursor, or the
        // third, with the right box, would have nothing to put away.
        EXPECT_EQ(Run(P(0), PutCommand(gem->unitId, other->unitId)), CCMD_NOT_FOUND) << "another's cube";
        EXPECT_EQ(Run(P(0), PutCommand(gem->unitId, gem->unitId)), CCMD_NOT_FOUND);
        EXPECT_EQ(Run(P(0), PutCommand(gem->unitId, box_->unitId)), CCMD_DONE);
        EXPECT_EQ(ItemsGetInvPage(gem), CUBE_PAGE);
        EXPECT_EQ(InventoryGetCursorItem(P(0)->inventory), nullptr);
        ids.push_back(gem->unitId);
    }
    // Three bytes instead of nine: a message that is too short is refused, which is a different
    // answer from an id that is not found.
    EXPECT_EQ(Run(P(0), std::vector<std::uint8_t>{CCMD_ITEM_CMD_2A, 1, 2}), CCMD_REFUSED);
    SUnitClearOperateRequest(P(0));
    EXPECT_EQ(Transmute(), CCMD_DONE);
    EXPECT_EQ(Cube().size(), 3u) << "no open cube, no transmutation";
    SUnitSetOperateRequest(P(0), UNIT_ITEM, box_->unitId);
    EXPECT_EQ(Transmute(), CCMD_DONE);
    EXPECT_EQ(Cube(), std::multiset<std::string>{"gfr"});
    EXPECT_TRUE(EachItemOnce());
    // Closing clears the operate target, so the request read back afterwards is 0.
    Run(P(0), TradeCommand(TRADEACT_CUBE_CLOSE, 0));
    std::uint32_t type = 0, id = 0;
    EXPECT_EQ(SUnitGetOperateRequest(P(0), &type, &id), 0u);
}

TEST_F(CubeTest, RandomAndHostileCommandSequencesKeepEveryItemOnce)
{
    const char* codes[] = {"gcr ", "gcr ", "r01 ", "hax ", "gld ", "amu ", "gcb ", "key ", "qui ", "rin ", "gfr "};
    Seed seed{};
    // A fixed seed makes each run take the same steps, so the round and step in a failure message
    // are enough to find it again.
    SeedInitLow(&seed, 0x5eed);
    for (int round = 0; round < 40; ++round)
    {
        std::vector<Unit*> pool;
        // Up to six items go to either player. One that finds no free spot is removed at once,
        // since it would be in no place and fail EachItemOnce.
        for (int i = 0; i < 6; ++i)
        {
            Unit* owner = P(SeedRandom(&seed, 2));
            Unit* u = MakeItem(codes[SeedRandom(&seed, 11)], owner);
            const std::int32_t layout = UnitsGetInventoryRecordIndex(owner, 0, 1);
            if (u && InventoryPlaceInFreeSpot(owner->inventory, u, layout, 0) == 1)
            {
                u->mode = ITEM_MODE_STORED;
                ItemsSetInvPage(u, 0);
                pool.push_back(u);
            }
            else if (u)
                ItemsRemoveItem(Game(), u);
        }
        if (pool.empty())
            continue;
        for (int step = 0; step < 30; ++step)
        {
            const std::set<std::uint32_t> before = LiveIds();
            const std::multiset<std::string> cubeBefore = Cube();
            const int who = SeedRandom(&seed, 2);
            const int what = SeedRandom(&seed, 5);
            Unit* const pick = pool[std::size_t(SeedRandom(&seed, int(pool.size())))];
            // The range runs a little past the id counter, so the draws can hit live items, ids
            // already gone and ids not given out yet.
            const std::uint32_t anyId = std::uint32_t(SeedRandom(&seed, int(Game()->lastUnitId[UNIT_ITEM]) + 3));
            const std::uint32_t pickId = pick->unitId; // the unit may be gone: only its id is used
            int transmuted = 0;
            switch (what)
            {
            case 0: // take an item to the cursor and put it into the cube (or a hostile id)
                if (before.count(pickId) && !ItemOpsCursorItem(P(who)))
                {
                    int reason = 0;
                    ItemModeTakeToCursor(Game(), P(who), pickId, &reason, 1, 0, nullptr, 0);
                }
                Run(P(who), PutCommand(ItemOpsCursorItem(P(who)) ? ItemOpsCursorItem(P(who))->unitId : anyId,
                                       SeedRandom(&seed, 3) ? box_->unitId : anyId));
                break;
            case 1:
                Run(P(who), PutCommand(anyId, anyId));
                break;
            case 2:
                transmuted = who == 0 && !cubeBefore.empty();
                Transmute();
                break;
            case 3:
                // Either player may point at player 0's box or at some other id, so transmutation
                // is also tried by a player who does not own the open cube.
                SUnitSetOperateRequest(P(who), UNIT_ITEM, SeedRandom(&seed, 2) ? box_->unitId : anyId);
                Run(P(who), TradeCommand(TRADEACT_CUBE_TRANSMUTE, anyId));
                transmuted = who == 0;
                break;
            default:
                Run(P(who), TradeCommand(TRADEACT_CUBE_CLOSE, 0));
                // Opens the cube for player 0 again, or the steps after a close would mostly find
                // no open cube.
                SUnitSetOperateRequest(P(0), UNIT_ITEM, box_->unitId);
                break;
            }
            ASSERT_TRUE(EachItemOnce()) << "round " << round << " step " << step;
            // An item vanishes only when it was in the cube that transmuted.
            const std::set<std::uint32_t> after = LiveIds();
            // Counts ids that were there before and are missing now; new ids are ignored. Three
            // gems turned into one count as 3 gone, which the limit below allows because three
            // items were in the cube.
            std::size_t gone = 0;
            for (std::uint32_t id : before)
                gone += after.count(id) ? 0 : 1;
            if (!transmuted || Cube() == cubeBefore)
                ASSERT_EQ(gone, 0u) << "round " << round << " step " << step;
            else
                ASSERT_LE(gone, cubeBefore.size());
        }
        // The box is kept because SetUp makes it only once; everything else goes so that the next
        // round starts with empty pages.
        for (Unit* u : Items())
            if (u != box_)
                ItemsRemoveItem(Game(), u);
        // The steps may have closed the cube or pointed player 0 at another id, so the target is
        // set anew for the next round.
        SUnitSetOperateRequest(P(0), UNIT_ITEM, box_->unitId);
    }
}
} // namespace
