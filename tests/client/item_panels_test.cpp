// The inventory's clicks against the project's own server: every move is made only through
// the panel's handlers, and after each the client's copy, what the panel draws and the server
// agree cell for cell and location for location.
#include "item_panels_fixture.h"

#include "client/game/cursor.h"
#include "client/act/game_act.h"
#include "client/game/player_actions.h"
#include "client/units/select_rules.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_sockets.h"
#include "gameui/widgets/gold_dialog.h"
#include "gameui/inventory/stash_cube.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_parts.h"
#include "tables/items/item_lists.h"
#include "tables/layout_tables.h"

namespace
{
Bytes Command(std::uint8_t id, std::initializer_list<std::uint32_t> dwords)
{
    Bytes b{id};
    for (std::uint32_t d : dwords)
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(d >> (8 * i)));
    return b;
}
} // namespace

TEST_F(ItemPanels, PickPutEquipUnequipSwapAndBeltThroughThePanel)
{
    Unit* sword = OnCursor("lsd");
    ASSERT_NE(sword, nullptr);
    ASSERT_EQ(PlaceInGrid(sword, 2, 0), 1);
    Unit* cap = OnCursor("cap");
    ASSERT_NE(cap, nullptr);
    ASSERT_EQ(PlaceInGrid(cap, 0, 2), 1);
    Deliver();
    ExpectAgreement("the sword and the cap in the grid");

    // Picked up from its middle cell.
    auto [sx, sy] = Cell(2, 1);
    Click(sx, sy);
    std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Command(CCMD_PICK_FROM_GRID, {sword->unitId}));
    EXPECT_EQ(static_cast<int>(sent[0].size()), ProtoClientFixedLength(CCMD_PICK_FROM_GRID));
    Serve(sent);
    ExpectAgreement("the sword picked up");
    ASSERT_EQ(InventoryGetCursorItem(owner_->inventory), sword);

    // Held by its centre: a 1 x 3 item over cell (6, 1) lands with its top at row 0.
    Later();
    auto [px, py] = Cell(6, 1);
    Click(px, py);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Command(CCMD_PUT_IN_GRID, {sword->unitId, 6, 0, 0}));
    EXPECT_EQ(static_cast<int>(sent[0].size()), ProtoClientFixedLength(CCMD_PUT_IN_GRID));
    Serve(sent);
    ExpectAgreement("the sword put down elsewhere");
    EXPECT_EQ(UnitsGetStaticX(sword), 6u);

    // Into the right hand, and off it again.
    Later();
    Click(px, py);
    Serve(Sent());
    Later();
    auto [hx, hy] = Box(4);
    Click(hx, hy);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Command(CCMD_EQUIP_ITEM, {sword->unitId, 4}));
    EXPECT_EQ(static_cast<int>(sent[0].size()), ProtoClientFixedLength(CCMD_EQUIP_ITEM));
    Serve(sent);
    ExpectAgreement("the sword in the right hand");
    EXPECT_EQ(sword->mode, ITEM_MODE_WORN);

    Later();
    Click(hx, hy);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{CCMD_UNEQUIP_ITEM, 4, 0}));
    EXPECT_EQ(static_cast<int>(sent[0].size()), ProtoClientFixedLength(CCMD_UNEQUIP_ITEM));
    Serve(sent);
    ExpectAgreement("the sword taken off");
    ASSERT_EQ(InventoryGetCursorItem(owner_->inventory), sword);

    // Over the cap alone it swaps: the cap comes onto the cursor.
    Later();
    auto [cx, cy] = Cell(0, 2);
    Click(cx, cy);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Command(CCMD_SWAP_GRID_ITEM, {sword->unitId, cap->unitId, 0, 1}));
    Serve(sent);
    ExpectAgreement("the sword swapped with the cap");
    ASSERT_EQ(InventoryGetCursorItem(owner_->inventory), cap);

    Later();
    auto [headX, headY] = Box(1);
    Click(headX, headY);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Command(CCMD_EQUIP_ITEM, {cap->unitId, 1}));
    Serve(sent);
    ExpectAgreement("the cap on the head");

    // Shift sends a potion of the main page to the belt.
    Unit* potion = OnCursor("hp1");
    ASSERT_NE(potion, nullptr);
    ASSERT_EQ(PlaceInGrid(potion, 9, 3), 1);
    Deliver();
    Later();
    auto [bx, by] = Cell(9, 3);
    Click(bx, by, MK_SHIFT);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Command(CCMD_MOVE_ITEM_TO_BELT, {potion->unitId}));
    Serve(sent);
    ExpectAgreement("the potion to the belt");
    EXPECT_EQ(potion->mode, ITEM_MODE_BELT);
    EXPECT_EQ(CItemsGetStats().refused, 0u) << CItemsGetStats().lastRefusal;
}

// A click on an item whose request waits sends nothing until the server answers; over the
// network a second click within 250 ms waits too, while a single-player game sends both.
TEST_F(ItemPanels, PendingItemsAndTheClickRate)
{
    Unit* a = OnCursor("hp1");
    ASSERT_EQ(PlaceInGrid(a, 0, 0), 1);
    Unit* b = OnCursor("mp1");
    ASSERT_EQ(PlaceInGrid(b, 5, 0), 1);
    Deliver();

    auto [ax, ay] = Cell(0, 0);
    Click(ax, ay);
    ASSERT_EQ(Sent().size(), 1u);
    Later();
    Click(ax, ay);
    EXPECT_TRUE(Sent().empty()) << "the potion waits for the server's answer";

    struct Case
    {
        int gameType;
        std::size_t sent;
    };
    for (const Case c : {Case{0, 2}, Case{3, 1}})
    {
        SetGameType(c.gameType);
        InvResetClickTime();
        for (Unit* item : {a, b})
            CUnitSetStateBit(FindUnit(item->unitId, CUNIT_ITEM), 54, false);
        auto [bx, by] = Cell(5, 0);
        Click(ax, ay);
        ClockAdvance(100);
        Click(bx, by);
        EXPECT_EQ(Sent().size(), c.sent) << "game type " << c.gameType;
        Later();
    }
}

// Held items that meet one item: a stack merges and never swaps, a cube takes what it is given
// while it has room, and a cube is refused on the cube's own page.
TEST_F(ItemPanels, StackAndCube)
{
    Unit* cube = OnCursor("box");
    ASSERT_NE(cube, nullptr);
    ASSERT_EQ(PlaceInGrid(cube, 4, 0), 1);
    Unit* key = OnCursor("key");
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(PlaceInGrid(key, 0, 0), 1);
    Unit* held = OnCursor("key");
    ASSERT_NE(held, nullptr);
    Deliver();
    ASSERT_TRUE(ItemsCanStackTogether(held, key)) << "keys stack in the sample";

    auto [kx, ky] = Cell(0, 0);
    Click(kx, ky);
    std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Command(CCMD_STACK_ITEM, {held->unitId, key->unitId}));

    CUnitSetStateBit(FindUnit(held->unitId, CUNIT_ITEM), 54, false);
    Later();
    auto [bx, by] = Cell(5, 1);
    Click(bx, by);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Command(CCMD_ITEM_CMD_2A, {held->unitId, cube->unitId}));
}

// A gem over a sword with a free socket goes in, though the client's copy of the sword holds
// nothing yet; with the socket filled the same click swaps the gem with the sword.
TEST_F(ItemPanels, AGemGoesIntoAFreeSocketAndOverAFullOneSwaps)
{
    Unit* sword = OnCursor("lsd");
    ASSERT_NE(sword, nullptr);
    ItemsSetFlag(sword, ITEMFLAG_IDENTIFIED, 1);
    ItemsSetFlag(sword, ITEMFLAG_SOCKETED, 1);
    ItemsSetSocketCount(sword, 1);
    ASSERT_EQ(ItemsGetSocketCount(sword), 1);
    ASSERT_EQ(PlaceInGrid(sword, 0, 0), 1);
    Unit* gem = OnCursor("gcv");
    ASSERT_NE(gem, nullptr);
    Deliver();
    auto [x, y] = Cell(0, 1);
    Click(x, y);
    std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Command(CCMD_INSERT_SOCKET, {gem->unitId, sword->unitId}));
    Serve(sent);
    Unit* copy = CItemRecord(FindUnit(sword->unitId, CUNIT_ITEM));
    ASSERT_TRUE(copy && copy->inventory);
    EXPECT_EQ(InventoryGetFirstItem(copy->inventory), CItemRecord(FindUnit(gem->unitId, CUNIT_ITEM)))
        << "the server's answer put the gem into the copy's sword";

    Later();
    Unit* second = OnCursor("gcv");
    ASSERT_NE(second, nullptr);
    Deliver();
    Click(x, y);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], CCMD_SWAP_GRID_ITEM) << "every socket filled";
}

namespace
{
std::uint32_t sSellNpc = 0;
bool sSellable = false;
bool FakeSellPrice(Unit*, std::uint32_t* npc, std::uint32_t* price, bool* sellable)
{
    *npc = sSellNpc, *price = 35, *sellable = sSellable;
    return sSellNpc != 0;
}
} // namespace

// A click by keys and pages: Shift belts a potion from the main grid only; Ctrl sells to the
// store's NPC when it buys, and sends nothing when it does not or there is none; the cube held
// over its own page, and anything held over a full cube, send nothing.
TEST_F(ItemPanels, GridClicksByKeysPagesAndTheCube)
{
    const auto placeOn = [&](const char* code, std::int32_t page, std::int32_t x, std::int32_t y)
    {
        Unit* item = OnCursor(code);
        if (!item)
            return item;
        ItemsSetInvPage(item, static_cast<std::uint8_t>(page));
        return ItemModePlaceInInventory(__FILE__, __LINE__, game_, owner_, item->unitId, x, y, 0, 1, nullptr) == 1
                   ? item
                   : nullptr;
    };
    Unit* potion = placeOn("hp1", INV_PAGE_MAIN, 0, 0);
    Unit* stashed = placeOn("hp1", INV_PAGE_STASH, 0, 0);
    Unit* sword = placeOn("lsd", INV_PAGE_MAIN, 3, 0);
    ASSERT_TRUE(potion && stashed && sword);
    Deliver();
    InvLoadLayouts();
    const auto click = [&](std::int32_t page, std::int32_t column, std::int32_t row, std::uint32_t keys)
    {
        const InvGridLayout& g = InvGetGrid(page);
        const std::int32_t x = g.left + column * g.cellWidth + g.cellWidth / 2,
                           y = g.top + row * g.cellHeight + g.cellHeight / 2;
        Inventory* inv = InvPlayerInventory();
        InvUpdateGridHover(InventoryGetCursorItem(inv), x, y, g, page);
        InvResetClickTime();
        InvClickGridCell(GetPlayerUnit(), inv, x, y, keys, g, page);
        return Sent();
    };
    InvStoreHooks hooks{};
    hooks.sellPrice = FakeSellPrice;
    InvSetStoreHooks(hooks);
    const struct
    {
        std::int32_t page, column;
        std::uint32_t keys, npc;
        bool sellable;
        std::vector<Bytes> sent;
    } cases[] = {
        {INV_PAGE_MAIN, 0, MK_SHIFT, 0, false, {Command(CCMD_MOVE_ITEM_TO_BELT, {potion->unitId})}},
        {INV_PAGE_STASH, 0, MK_SHIFT, 0, false, {Command(CCMD_PICK_FROM_GRID, {stashed->unitId})}},
        {INV_PAGE_MAIN,
         3,
         MK_CONTROL,
         77,
         true,
         {Command(CCMD_NPC_SELL, {77, sword->unitId, ITEM_MODE_STORED, 35})}},
        {INV_PAGE_MAIN, 3, MK_CONTROL, 77, false, {}},
        {INV_PAGE_MAIN, 3, MK_CONTROL, 0, true, {}},
    };
    for (const auto& c : cases)
    {
        sSellNpc = c.npc, sSellable = c.sellable;
        EXPECT_EQ(click(c.page, c.column, 0, c.keys), c.sent) << "page " << c.page << " keys " << c.keys;
        for (Unit* item : {potion, stashed, sword})
            CUnitSetStateBit(FindUnit(item->unitId, CUNIT_ITEM), 54, false);
    }
    InvSetStoreHooks(InvStoreHooks{});

    // The cube over the cube's own page.
    Unit* cube = OnCursor("box");
    ASSERT_NE(cube, nullptr);
    Deliver();
    EXPECT_TRUE(click(INV_PAGE_CUBE, 0, 0, 0).empty()) << "a cube does not go into itself";
    ASSERT_EQ(PlaceInGrid(cube, 6, 0), 1);
    Deliver();

    // A full cube takes nothing more.
    const InvGridLayout& inside = InvGetGrid(INV_PAGE_CUBE);
    ASSERT_GT(inside.columns * inside.rows, 0);
    for (std::int32_t r = 0; r < inside.rows; ++r)
        for (std::int32_t c = 0; c < inside.columns; ++c)
            ASSERT_NE(placeOn("key", INV_PAGE_CUBE, c, r), nullptr) << c << "," << r;
    Unit* held = OnCursor("hp1");
    ASSERT_NE(held, nullptr);
    Deliver();
    EXPECT_TRUE(click(INV_PAGE_MAIN, 6, 0, 0).empty()) << "the full cube";
}

// Each answer of the equip test to a click on a body box, played in turn against the server:
// a helm over a hand is refused; onto the free head it goes; a second helm swaps with it; an
// empty hand takes the worn helm off; a two-handed axe beside a shield goes on with the other
// hand's item taken; with the axe worn, a click on the free hand takes the axe off.
TEST_F(ItemPanels, EveryEquipAnswerSendsItsCommand)
{
    const auto hold = [&](const char* code)
    {
        Unit* item = OnCursor(code);
        Deliver();
        return item;
    };
    const auto clickBox = [&](std::int32_t location)
    {
        Later();
        auto [x, y] = Box(location);
        Click(x, y);
        return Sent();
    };
    const auto putAway = [&](std::int32_t column)
    {
        Later();
        auto [x, y] = Cell(column, 0);
        Click(x, y);
        Serve(Sent());
    };
    Unit* cap = hold("cap");
    ASSERT_NE(cap, nullptr);
    EXPECT_TRUE(clickBox(4).empty()) << "a helm is no hand's";
    std::vector<Bytes> sent = clickBox(1);
    EXPECT_EQ(sent, (std::vector<Bytes>{Command(CCMD_EQUIP_ITEM, {cap->unitId, 1})}));
    Serve(sent);
    ExpectAgreement("the helm on");

    Unit* second = hold("cap");
    ASSERT_NE(second, nullptr);
    sent = clickBox(1);
    EXPECT_EQ(sent, (std::vector<Bytes>{Command(CCMD_SWAP_EQUIPPED_ITEM, {second->unitId, 1})}));
    Serve(sent);
    ExpectAgreement("the helms swapped");
    ASSERT_EQ(InventoryGetCursorItem(owner_->inventory), cap);
    putAway(0);

    sent = clickBox(1);
    EXPECT_EQ(sent, (std::vector<Bytes>{{CCMD_UNEQUIP_ITEM, 1, 0}}));
    Serve(sent);
    putAway(2);

    Unit* shield = hold("buc");
    ASSERT_NE(shield, nullptr);
    Serve(clickBox(5));
    InvShownRow echo;
    EXPECT_FALSE(InvTwoHandEcho(&echo)) << "a shield alone is drawn once";
    Unit* axe = hold("lax");
    ASSERT_NE(axe, nullptr);
    sent = clickBox(4);
    EXPECT_EQ(sent, (std::vector<Bytes>{Command(CCMD_EQUIP_ITEM_B, {axe->unitId, 4})}))
        << "the shield makes way for the two-handed axe";
    CItemsResetStats();
    Serve(sent);
    EXPECT_EQ(CItemsGetStats().refused, 0u) << CItemsGetStats().lastRefusal;
    ExpectAgreement("the axe on, the shield off");
    if (InventoryGetCursorItem(owner_->inventory))
        putAway(4);
    // Alone in its hand the axe is drawn again in the other hand's box.
    ASSERT_TRUE(InvTwoHandEcho(&echo));
    EXPECT_EQ(echo.column, 5);
    EXPECT_EQ(echo.item, CItemRecord(FindUnit(axe->unitId, CUNIT_ITEM)));
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(InvBodyItemBox(5, echo.item, &x, &y, &w, &h));
    EXPECT_EQ(std::tuple(echo.x, echo.y, echo.w, echo.h), std::tuple(x, y, w, h)) << "centred in the other box";

    sent = clickBox(5);
    EXPECT_EQ(sent, (std::vector<Bytes>{{CCMD_UNEQUIP_ITEM, 4, 0}})) << "the free hand takes the axe off";
}

// The tabs above the hands switch the weapon sets in an expansion game only, the hands'
// items waiting for the answer. At 800 x 600 a click in the margin between the world and the
// open inventory stops there; at 640 x 480, and on the left half with only the inventory
// open, it goes on to the world.
// The second weapon set, in an expansion game, draws both hands' items 4 pixels right and 4 up;
// other locations, and a classic game, stay where they are.
TEST_F(ItemPanels, TheSecondWeaponSetShiftsTheHands)
{
    Unit* sword = OnCursor("lsd");
    ASSERT_NE(sword, nullptr);
    InvLoadLayouts();
    const auto box = [&](std::int32_t location)
    {
        std::int32_t x = 0, y = 0, w = 0, h = 0;
        EXPECT_TRUE(InvBodyItemBox(location, sword, &x, &y, &w, &h)) << location;
        return std::pair{x, y};
    };
    const auto firstHand = box(4), firstOther = box(5), head = box(1);
    for (const bool expansion : {true, false})
    {
        SetExpansion(true);
        InvToggleWeaponSet();
        ASSERT_EQ(InvActiveWeaponSet(), 1);
        SetExpansion(expansion);
        const int d = expansion ? 4 : 0;
        EXPECT_EQ(box(4), (std::pair{firstHand.first + d, firstHand.second - d})) << expansion;
        EXPECT_EQ(box(5), (std::pair{firstOther.first + d, firstOther.second - d})) << expansion;
        EXPECT_EQ(box(1), head) << expansion;
        SetExpansion(true);
        InvToggleWeaponSet();
        ASSERT_EQ(InvActiveWeaponSet(), 0);
    }
    SetExpansion(false);
}

TEST_F(ItemPanels, WeaponTabsAndTheMarginRule)
{
    Unit* sword = OnCursor("lsd"); // the player's inventory known to the client
    ASSERT_NE(sword, nullptr);
    ASSERT_EQ(PlaceInGrid(sword, 0, 0), 1);
    Deliver();
    for (const bool expansion : {false, true})
    {
        SetExpansion(expansion);
        InvLayoutsInvalidate();
        InvLoadLayouts();
        const InvBox& hand = InvGetBodyBox(4);
        ASSERT_GT(hand.right, hand.left);
        const std::int32_t tx = (hand.left + hand.right) / 2, ty = hand.top - 2;
        Later();
        Click(tx, ty);
        EXPECT_EQ(Sent(), expansion ? std::vector<Bytes>{{CCMD_SWITCH_WEAPONS}} : std::vector<Bytes>{})
            << (expansion ? "expansion" : "classic");
    }
    SetExpansion(false);

    // Points: below the panel on the right half, or on the far left.
    const struct
    {
        std::int32_t w, h;
        bool left;
        std::uint32_t mode;
        bool stops;
    } cases[] = {
        {800, 600, false, INV_MODE_PLAIN, true},
        {800, 600, true, INV_MODE_PLAIN, false},
        {800, 600, true, INV_MODE_TRADE_ASKED, true},
        {640, 480, true, INV_MODE_TRADE_ASKED, false},
    };
    for (const auto& c : cases)
    {
        UiSetScreenSize(c.w, c.h);
        InvLayoutsInvalidate();
        InvLoadLayouts();
        InvSetPanelMode(c.mode);
        const std::int32_t x = c.left ? 20 : c.w * 3 / 4, y = c.left ? c.h / 3 : InvGetPanelRect().bottom + 3;
        ZMsgParams down = Params(WM_LBUTTONDOWN, x, y);
        InvOnLButtonDown(&down);
        EXPECT_EQ(down.handled != 0, c.stops)
            << c.w << " x " << c.h << " at " << x << "," << y << " mode " << c.mode;
    }
    InvSetPanelMode(INV_MODE_PLAIN);
    UiSetScreenSize(640, 480);
    InvLayoutsInvalidate();
}

// The grid's arithmetic as a table: where a held item lands.
TEST(InvGrid, LandingCells)
{
    InvGridLayout g;
    g.columns = 10, g.rows = 4, g.left = 100, g.top = 200, g.cellWidth = 29, g.cellHeight = 29;
    g.right = 100 + 290, g.bottom = 200 + 116;
    struct Case
    {
        std::int32_t x, y, w, h, column, row;
    } cases[] = {
        {100 + 29 * 3 + 5, 200 + 29 * 2 + 5, 1, 1, 3, 2}, // one cell: the cell under the point
        {100 + 29 * 3 + 5, 200 + 29 * 2 + 5, 1, 3, 3, 1}, // odd height: centred
        {100 + 29 * 3 + 5, 200 + 29 * 1 + 5, 2, 2, 2, 0}, // even size: the graphic's quarter
        {100 + 250, 200 + 10, 10, 1, 0, 0},               // as wide as the grid: column 0
        {100 + 2, 200 + 2, 2, 3, 0, 0},                   // clamped at 0
    };
    for (const Case& c : cases)
    {
        std::int32_t column = -1, row = -1;
        InvLandingCell(g, c.x, c.y, c.w, c.h, c.w * 29, c.h * 29, &column, &row);
        EXPECT_EQ(column, c.column) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
    std::int32_t column = 0, row = 0;
    EXPECT_FALSE(InvCellAt(g, 99, 210, &column, &row));
    EXPECT_TRUE(InvCellAt(g, 100 + 290, 200 + 116, &column, &row)) << "edges are inclusive";
    EXPECT_FALSE(InvCellAt(InvGridLayout{}, 0, 0, &column, &row)) << "an empty layout holds nothing";
}

// The layouts come from the sample's inventory rows by resolution, read again after a change.
TEST_F(ItemPanels, LayoutsFollowTheResolution)
{
    InvLoadLayouts();
    const std::uint32_t loads = InvLayoutsLoadCount();
    const InventoryRecord* little = DataTblsGetInventoryRecord(0);
    const InventoryRecord* big = DataTblsGetInventoryRecord(16);
    ASSERT_NE(little, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(InvGetGrid(0).left, little->grid.rect.nLeft);
    EXPECT_EQ(InvGetGrid(0).columns, little->grid.nGridX);
    EXPECT_EQ(InvGetBodyBox(4).left, little->slots[INVENTORY_SLOT_RARM].rect.nLeft);
    InvLoadLayouts();
    EXPECT_EQ(InvLayoutsLoadCount(), loads) << "nothing changed, nothing read";
    UiSetScreenSize(800, 600);
    InvLoadLayouts();
    EXPECT_EQ(InvLayoutsLoadCount(), loads + 1);
    EXPECT_EQ(InvGetGrid(0).left, big->grid.rect.nLeft);
    EXPECT_EQ(InvGetPanelRect().left, big->panel.nLeft);
    EXPECT_EQ(InvGetGrid(INV_PAGE_STASH).columns, DataTblsGetInventoryRecord(16 + 12)->grid.nGridX)
        << "the expansion's stash";
    EXPECT_EQ(InvGetBodyBox(0).right, 0) << "location 0 has no box";
    EXPECT_EQ(InvGetBodyBox(11).right, 0);
}

// The stash and the cube are left-half panels beside the inventory: at either resolution and in
// either edition their grids lie on the screen's left half, inside the panel the art is drawn in,
// and never over the inventory's grid (where a click would reach the wrong page).
TEST_F(ItemPanels, TheStashAndCubeGridsLieInTheirLeftPanels)
{
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{800, 600}})
        for (const bool expansion : {false, true})
        {
            SetExpansion(expansion);
            UiSetScreenSize(w, h);
            InvLayoutsInvalidate();
            InvLoadLayouts();
            const InvGridLayout& inv = InvGetGrid(INV_PAGE_MAIN);
            for (const std::int32_t page : {std::int32_t{INV_PAGE_STASH}, std::int32_t{INV_PAGE_CUBE}})
            {
                const InvGridLayout& g = InvGetGrid(page);
                const std::string what =
                    std::to_string(w) + (expansion ? " expansion" : " classic") + " page " + std::to_string(page);
                ASSERT_GT(g.columns, 0) << what;
                const std::int32_t right = g.left + g.columns * g.cellWidth - 1;
                const std::int32_t bottom = g.top + g.rows * g.cellHeight - 1;
                // The left panel: 320 x 432 from (ox, H + oy - 480), the UI's offsets 80 and -60 at
                // 800 x 600.
                const std::int32_t ox = w == 800 ? 80 : 0, top = h + (w == 800 ? -60 : 0) - 480;
                EXPECT_GE(g.left, ox) << what;
                EXPECT_LE(right, ox + 319) << what;
                EXPECT_GE(g.top, top) << what;
                EXPECT_LE(bottom, top + 431) << what;
                EXPECT_LT(right, inv.left) << what << ": over the inventory's grid";
            }
        }
    SetExpansion(false);
    UiSetScreenSize(640, 480);
    InvLayoutsInvalidate();
}

// Tints: the requirement test first (an unidentified item the player cannot use is red), the
// hovered item green; and where a held item would land.
TEST_F(ItemPanels, TintsAndLandingFeedback)
{
    Unit* player = InvPlayerRecord();
    ASSERT_NE(player, nullptr);
    Unit* sword = OnCursor("lsd");
    ASSERT_NE(sword, nullptr);
    ASSERT_EQ(PlaceInGrid(sword, 0, 0), 1);
    Deliver();
    Unit* mine = CItemRecord(FindUnit(sword->unitId, CUNIT_ITEM));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(InvItemTint(mine, player, false, false), INV_TINT_BLUE);
    EXPECT_EQ(InvItemTint(mine, player, true, false), INV_TINT_GREEN);
    EXPECT_EQ(InvItemTint(mine, player, false, true), INV_TINT_RED) << "pending";
    // With an item action on the cursor the hovered item is green only when it would change.
    CUnit* shown = FindUnit(sword->unitId, CUNIT_ITEM);
    CursorSetItemAction(shown, 0);
    EXPECT_EQ(InvItemTint(mine, player, true, false), INV_TINT_RED) << "a sword does not change";
    auto* row = const_cast<ItemsRecord*>(ItemsGetBaseRecord(mine));
    ASSERT_NE(row, nullptr);
    const auto was = row->nTransmogrify;
    row->nTransmogrify = 1;
    EXPECT_EQ(InvItemTint(mine, player, true, false), INV_TINT_GREEN);
    row->nTransmogrify = was;
    CursorSetItem(nullptr);
    ItemsSetFlag(mine, ITEMFLAG_IDENTIFIED, 0);
    EXPECT_EQ(InvItemTint(mine, player, false, false), INV_TINT_BROWN);
    StatsSetUnitStat(player, 0, 0, 0);
    EXPECT_EQ(InvItemTint(mine, player, false, false), INV_TINT_RED) << "cannot be used comes first";

    Unit* potion = OnCursor("hp1");
    ASSERT_EQ(PlaceInGrid(potion, 3, 1), 1);
    Unit* other = OnCursor("hp1");
    ASSERT_EQ(PlaceInGrid(other, 4, 3), 1);
    Unit* cube = OnCursor("box");
    ASSERT_EQ(PlaceInGrid(cube, 7, 0), 1);
    Unit* armour = OnCursor("qui");
    ASSERT_NE(armour, nullptr);
    Deliver();
    Inventory* inv = InvPlayerInventory();
    Unit* held = InventoryGetCursorItem(inv);
    ASSERT_NE(held, nullptr);
    InvLoadLayouts();
    const InvGridLayout& g = InvGetGrid(0);
    const std::int32_t kind = InvLayoutKind(0);
    struct Case
    {
        std::int32_t column, row;
        InvTint tint;
        std::int32_t atColumn, atRow, w, h;
    } cases[] = {
        {1, 0, INV_TINT_GREEN, 1, 0, 2, 3}, // free cells
        {3, 0, INV_TINT_OLIVE, 3, 1, 1, 1}, // one potion under it: that potion
        {3, 1, INV_TINT_RED, 3, 1, 2, 3},   // two potions: its own footprint
        {6, 0, INV_TINT_OLIVE, 7, 0, 2, 2}, // the cube
    };
    for (const Case& c : cases)
    {
        const InvLanding l = InvLandingFeedback(inv, held, 0, g, kind, c.column, c.row);
        EXPECT_TRUE(l.shown);
        EXPECT_EQ(l.tint, c.tint) << c.column << "," << c.row;
        EXPECT_EQ(l.column, c.atColumn) << c.column << "," << c.row;
        EXPECT_EQ(l.row, c.atRow) << c.column << "," << c.row;
        EXPECT_EQ(l.w, c.w);
        EXPECT_EQ(l.h, c.h);
    }
    EXPECT_FALSE(InvLandingFeedback(inv, held, 0, g, kind, -1, -1).shown);
}

// The hover follows the pointer and never keeps an item the copy no longer has.
TEST_F(ItemPanels, HoverAndItsAnchor)
{
    Unit* sword = OnCursor("lsd");
    ASSERT_EQ(PlaceInGrid(sword, 2, 0), 1);
    Deliver();
    auto [x, y] = Cell(2, 2);
    ZMsgParams move = Params(WM_MOUSEMOVE, x, y);
    InvOnMouseMove(&move);
    const InvHoverState& h = InvGetHover();
    ASSERT_NE(h.item, nullptr);
    EXPECT_EQ(h.item->unitId, sword->unitId);
    const InvGridLayout& g = InvGetGrid(0);
    EXPECT_EQ(h.rectX, g.left + 2 * g.cellWidth + g.cellWidth / 2);
    EXPECT_EQ(h.rectTop, g.top);
    EXPECT_EQ(h.rectBottom, g.top + 3 * g.cellHeight);

    InvSetHoverEnabled(false);
    EXPECT_EQ(InvGetHover().item, nullptr) << "a dialog box clears the hover";
    InvOnMouseMove(&move);
    EXPECT_EQ(InvGetHover().item, nullptr) << "and none while it is up";
    InvSetHoverEnabled(true);
    InvOnMouseMove(&move);
    ASSERT_NE(InvGetHover().item, nullptr);

    CItemsSetRemovalSink(InvClearHoverIfItem);
    ASSERT_TRUE(DropCursor(
        [&]
        {
        int reason = 0;
        EXPECT_EQ(ItemModeTakeToCursor(game_, owner_, sword->unitId, &reason, 1, 0, nullptr, 0), 1);
        return sword;
    }()));
    RemoveUnit(sword->unitId, CUNIT_ITEM);
    EXPECT_EQ(InvGetHover().item, nullptr) << "the vanished item left the hover";
    CItemsSetRemovalSink(nullptr);
}

// Closing the stash by its button tells the server once, and so does a cube closed twice; the
// server's own close of the stash sends nothing back.
TEST_F(ItemPanels, StashAndCubeCloseOnce)
{
    PanelResetAll();
    StashCubeInstall();
    auto actions = [&](std::uint16_t action)
    {
        int n = 0;
        for (const Bytes& m : Sent())
            n += m.size() == 7 && m[0] == CCMD_TRADE_ACTION && ReadLe16(m.data() + 1) == action;
        return n;
    };
    InvOpenStash();
    ASSERT_TRUE(GetPanelState(PANEL_STASH));
    EXPECT_EQ(InvGetPanelMode(), static_cast<std::uint32_t>(INV_MODE_STASH));
    const std::int32_t x = UiGetOffsetX() + 290, y = UiGetScreenHeight() + UiGetOffsetY() - 80;
    ASSERT_TRUE(StashIsOverClose(x, y));
    ZMsgParams down = Params(WM_LBUTTONDOWN, x, y), up = Params(WM_LBUTTONUP, x, y);
    StashOnLButtonDown(&down);
    StashOnLButtonUp(&up);
    EXPECT_FALSE(GetPanelState(PANEL_STASH));
    EXPECT_EQ(InvGetPanelMode(), static_cast<std::uint32_t>(INV_MODE_PLAIN));
    EXPECT_EQ(actions(TRADE_ACTION_STASH_CLOSED), 1) << "once per closing";

    Later();
    InvOpenStash();
    InvStashClosedByServer();
    EXPECT_FALSE(GetPanelState(PANEL_STASH));
    EXPECT_EQ(actions(TRADE_ACTION_STASH_CLOSED), 0) << "the server closed it";

    Later();
    InvOpenCube();
    ASSERT_TRUE(GetPanelState(PANEL_CUBE));
    InvCloseCube();
    InvCloseCube();
    EXPECT_EQ(actions(TRADE_ACTION_CUBE_CLOSED), 1);
    PanelResetAll();
    GameUiGetParts() = GameUiParts{};
}

// The stash's gold buttons: the inventory's gold button deposits, the stash's own withdraws.
// And while a dialog box is up a mouse move hovers nothing.
TEST_F(ItemPanels, StashGoldButtonsAndNoHoverUnderADialog)
{
    Unit* sword = OnCursor("lsd");
    ASSERT_NE(sword, nullptr);
    ASSERT_EQ(PlaceInGrid(sword, 0, 0), 1);
    Deliver();
    PanelResetAll();
    StashCubeInstall();
    InvOpenStash();
    ASSERT_TRUE(GetPanelState(PANEL_STASH));
    InvLoadLayouts();
    const std::int32_t w = UiGetScreenWidth(), h = UiGetScreenHeight(), ox = UiGetOffsetX(), oy = UiGetOffsetY();
    const std::int32_t withdrawY = h + oy - 259 + 8;
    const struct
    {
        std::int32_t x, y;
        int kind;
    } buttons[] = {{w - 237 - ox + 10, h - 87 + oy + 9, 3}, {ox + 100, withdrawY, 4}};
    for (const auto& b : buttons)
    {
        ASSERT_FALSE(IsGoldDialogOpen());
        ZMsgParams down = Params(WM_LBUTTONDOWN, b.x, b.y), up = Params(WM_LBUTTONUP, b.x, b.y);
        StashOnLButtonDown(&down);
        StashOnLButtonUp(&up);
        EXPECT_TRUE(IsGoldDialogOpen()) << b.x << "," << b.y;
        EXPECT_EQ(GoldDialogKindOpen(), b.kind);
        CloseGoldDialog();
    }
    SetPanelState(PANEL_STASH, PANEL_CLOSE, 0);
    PanelResetAll();

    static int shown = 0;
    GameUiGetParts().dialogOpenCount = [] { return shown; };
    auto [cx, cy] = Cell(0, 1);
    for (const int dialogs : {1, 0})
    {
        shown = dialogs;
        InvClearHover();
        ZMsgParams move = Params(WM_MOUSEMOVE, cx, cy);
        InvOnMouseMove(&move);
        EXPECT_EQ(InvGetHover().item != nullptr, dialogs == 0) << dialogs << " dialogs";
    }
    GameUiGetParts() = GameUiParts{};
    InvClearHover();
}

// A cube opened from the open stash asks for the stash again when it closes (the stash object
// touched anew); a cube opened otherwise does not.
TEST_F(ItemPanels, TheStashComesBackAfterACubeOpenedFromIt)
{
    Unit* sword = OnCursor("lsd"); // the player's inventory known to the client
    ASSERT_NE(sword, nullptr);
    ASSERT_EQ(PlaceInGrid(sword, 0, 0), 1);
    Deliver();
    CUnit* stash = CUnitCreate(4242, STASH_OBJECT_CLASS, player_->x + 2, player_->y, CUNIT_OBJECT, 0);
    ASSERT_NE(stash, nullptr);
    stash->act = player_->act;
    PanelResetAll();
    StashCubeInstall();
    const auto interacts = [&]
    {
        int n = 0;
        for (const Bytes& m : Sent())
            n += m.size() == 9 && m[0] == CCMD_INTERACT && ReadLe32(m.data() + 5) == 4242;
        return n;
    };
    for (const bool fromStash : {true, false})
    {
        Later();
        if (fromStash)
        {
            InvOpenStash();
            ASSERT_TRUE(GetPanelState(PANEL_STASH));
            InvNoteCubeFromStash();
            InvStashClosedByServer(); // the server closes the stash as it opens the cube
        }
        InvOpenCube();
        ASSERT_TRUE(GetPanelState(PANEL_CUBE));
        InvCloseCube();
        EXPECT_EQ(interacts(), fromStash ? 1 : 0) << (fromStash ? "from the stash" : "on its own");
        PanelResetAll();
    }
    GameUiGetParts() = GameUiParts{};
}

// The right button uses a usable item of the main grid: the server drinks the potion and both
// copies lose it; a right click on a sword sends nothing.
TEST_F(ItemPanels, RightClickUsesAPotion)
{
    Unit* potion = OnCursor("hp1");
    ASSERT_EQ(PlaceInGrid(potion, 4, 1), 1);
    Unit* sword = OnCursor("lsd");
    ASSERT_EQ(PlaceInGrid(sword, 0, 0), 1);
    Deliver();
    auto [sx, sy] = Cell(0, 1);
    ZMsgParams right = Params(WM_RBUTTONDOWN, sx, sy);
    InvOnRButtonDown(&right);
    EXPECT_TRUE(Sent().empty()) << "a sword is not used";

    auto [px, py] = Cell(4, 1);
    right = Params(WM_RBUTTONDOWN, px, py);
    InvOnRButtonDown(&right);
    std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Command(CCMD_USE_ITEM, {potion->unitId, static_cast<std::uint32_t>(player_->x),
                                               static_cast<std::uint32_t>(player_->y)}));
    EXPECT_EQ(static_cast<int>(sent[0].size()), ProtoClientFixedLength(CCMD_USE_ITEM));
    const std::uint32_t id = potion->unitId;
    Serve(sent);
    ExpectAgreement("the potion drunk");
    EXPECT_EQ(FindUnit(id, CUNIT_ITEM), nullptr);
}

// A held item keeps the player from acting, so a click on the world lets it fall: one 0x17
// with its id, the server puts it on the floor and the client's copy no longer holds it.
TEST_F(ItemPanels, AHeldItemClickedOnTheWorldFallsThere)
{
    Unit* sword = OnCursor("lsd");
    ASSERT_NE(sword, nullptr);
    Deliver();
    ASSERT_NE(CursorGetItem(), nullptr) << "the client shows the held sword";
    EXPECT_FALSE(CUnitCanAct(player_));

    PlayerActionsReset();
    EXPECT_EQ(PlayerHandleWorldClick(0, 100, 100, 0), 0);
    std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Command(CCMD_DROP_CURSOR_ITEM, {sword->unitId}));
    EXPECT_EQ(static_cast<int>(sent[0].size()), ProtoClientFixedLength(CCMD_DROP_CURSOR_ITEM));
    Serve(sent);
    EXPECT_EQ(InventoryGetCursorItem(owner_->inventory), nullptr);
    EXPECT_EQ(sword->mode, ITEM_MODE_ON_FLOOR);
    sword->flags &= ~UNITFLAG_NEW; // the room's update at the frame's end, as DropCursor has it
    ItemModeSendFloorItem(sword, client_);
    Deliver();
    ExpectAgreement("the sword dropped");
    EXPECT_EQ(CursorGetItem(), nullptr);
    EXPECT_TRUE(CUnitCanAct(player_)) << "empty-handed again";

    // Empty-handed, the same click sends no drop.
    PlayerActionsReset();
    PlayerHandleWorldClick(0, 100, 100, 0);
    for (const Bytes& m : Sent())
        EXPECT_NE(m[0], CCMD_DROP_CURSOR_ITEM);
}

// An identify scroll read from the grid arms the server's targeting: the cursor shows the
// scroll while it stays in its cell, the next click on an item names that item as the target
// (never picking it up), and a click on no item ends the reading with the scroll kept.
TEST_F(ItemPanels, AScrollReadNamesTheNextItemClickedAsItsTargetAndAClickOnNothingEndsIt)
{
    // The sample's book rows name no skills: the server's own item-use test gives them two.
    struct Saved
    {
        BooksRecord* row;
        BooksRecord was;
    };
    std::vector<Saved> saved;
    for (std::int32_t row = 0; row < 2; ++row)
        if (auto* book = const_cast<BooksRecord*>(DataTblsGetBookRecord(row)))
        {
            saved.push_back({book, *book});
            book->nBookSkill = 2, book->nScrollSkill = 3;
        }
    struct Restore
    {
        std::vector<Saved>* saved;
        ~Restore()
        {
            for (const Saved& s : *saved)
                *s.row = s.was;
        }
    } restore{&saved};
    Unit* ring = Make("rin", 10, ITEM_QUALITY_MAGIC);
    ASSERT_NE(ring, nullptr);
    InventorySetCursorItem(owner_->inventory, ring);
    ASSERT_EQ(ItemModePutOnCursor(game_, owner_, ring), 1);
    ASSERT_EQ(PlaceInGrid(ring, 0, 0), 1);
    ASSERT_FALSE(ItemsTestFlag(ring, ITEMFLAG_IDENTIFIED));
    Unit* first = OnCursor("isc");
    ASSERT_EQ(PlaceInGrid(first, 5, 0), 1);
    Unit* second = OnCursor("isc");
    ASSERT_EQ(PlaceInGrid(second, 6, 0), 1);
    Deliver();
    ExpectAgreement("a ring and two scrolls");

    auto read = [&](Unit* scroll)
    {
        auto [x, y] = Cell(static_cast<std::int32_t>(UnitsGetStaticX(scroll)), 0);
        ZMsgParams right = Params(WM_RBUTTONDOWN, x, y);
        InvOnRButtonDown(&right);
        Serve(Sent());
        Later();
    };
    // Clicked on nothing, the reading ends: the scroll applied to itself, and the server's end
    // of it gives the cursor back.
    read(second);
    ASSERT_EQ(CursorGetState(), CURSOR_BUYSELL);
    ASSERT_NE(CursorGetItem(), nullptr);
    EXPECT_EQ(CursorGetItem()->id, second->unitId) << "the scroll, still in its cell";
    EXPECT_TRUE(CursorIsApplying());
    auto [ex, ey] = Cell(3, 3);
    Click(ex, ey);
    std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Command(CCMD_APPLY_ITEM_TO_ITEM, {second->unitId, second->unitId}));
    Serve(sent);
    EXPECT_FALSE(CursorIsApplying());
    EXPECT_EQ(CursorGetItem(), nullptr);
    ExpectAgreement("the reading ended, both scrolls kept");

    // On the ring: the target is named, nothing is picked up, the ring is identified and the
    // scroll used up.
    read(first);
    ASSERT_TRUE(CursorIsApplying());
    const std::uint32_t scrollId = first->unitId;
    auto [rx, ry] = Cell(0, 0);
    Click(rx, ry);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Command(CCMD_APPLY_ITEM_TO_ITEM, {scrollId, ring->unitId}));
    Serve(sent);
    ClockAdvance(40);
    CursorDraw();
    EXPECT_TRUE(ItemsTestFlag(ring, ITEMFLAG_IDENTIFIED));
    EXPECT_EQ(FindUnit(scrollId, CUNIT_ITEM), nullptr);
    EXPECT_FALSE(CursorIsApplying());
    EXPECT_EQ(CursorGetState(), CURSOR_NORMAL);
    ExpectAgreement("the ring identified");
    const CUnit* shownRing = FindUnit(ring->unitId, CUNIT_ITEM);
    ASSERT_NE(shownRing, nullptr);
    EXPECT_TRUE(ItemsTestFlag(CItemRecord(shownRing), ITEMFLAG_IDENTIFIED)) << "the client was told";
}
