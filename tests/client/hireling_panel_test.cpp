// The hireling's item panel: which items each hireling class may wear, and the one command a
// click on its boxes sends, giving the held item or taking the one worn there.
#include "item_panels_fixture.h"

#include <algorithm>

#include "client/act/game_act.h"
#include "client/act/roster.h"
#include "gameui/inventory/hireling_panel.h"
#include "gameui/items/item_popup.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_parts.h"
#include "gfx/gfx_front_state.h"
#include "gfx/null_renderer.h"
#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "ui/ui_font.h"
#include "support/program_folder.h"
#include "support/tool_run.h"
#include "util/folders.h"

namespace
{
std::string A(const UChar* text)
{
    std::string s;
    for (; text && *text; ++text)
        s.push_back(*text < 128 ? static_cast<char>(*text) : '?');
    return s;
}

class HirelingItems : public ItemPanels
{
  protected:
    void SetUp() override
    {
        ItemPanels::SetUp();
        if (HasFatalFailure())
            return;
        SetExpansion(true);
        hireling_ = CUnitCreateMonsterUnit(900, 338, 12, 12, 1, false);
        ASSERT_NE(hireling_, nullptr);
        RosterPetsAddOrUpdate(hireling_->id, player_->id, PET_TYPE_HIRELING, 338);
        for (std::int32_t stat : {0, 2, 12})
            CStatsSetUnitStat(hireling_, stat, stat == 12 ? 30 : 100);
    }
    void TearDown() override
    {
        RosterPetsClear();
        SetExpansion(false);
        ItemPanels::TearDown();
    }
    Unit* Identified(const char* code, std::int32_t column)
    {
        Unit* server = OnCursor(code);
        if (!server || PlaceInGrid(server, column, 0) != 1)
            return nullptr;
        Deliver();
        Unit* item = CItemRecord(FindUnit(server->unitId, CUNIT_ITEM));
        if (item)
            ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 1);
        return item;
    }
    CUnit* hireling_ = nullptr;
};
} // namespace

TEST_F(HirelingItems, EachClassWearsItsOwnWeaponsAndEveryoneHelmsAndArmour)
{
    Unit* cap = Identified("cap", 0);
    Unit* armour = Identified("qui", 2);
    Unit* sword = Identified("lsd", 4);
    Unit* axe = Identified("hax", 5);
    Unit* bow = Identified("sbw", 6);
    Unit* spear = Identified("spr", 8);
    ASSERT_TRUE(cap && armour && sword && axe && bow && spear);
    const struct
    {
        std::uint32_t cls;
        Unit* item;
        bool suits;
    } cases[] = {
        {271, bow, true},    {271, sword, false}, {338, spear, true},  {338, bow, false}, {359, sword, true},
        {560, axe, true},    {560, sword, false}, {561, sword, true},  {561, axe, false}, {271, cap, true},
        {338, armour, true}, {999, cap, true},    {999, sword, false},
    };
    Unit* record = HirelingRecord(hireling_);
    ASSERT_NE(record, nullptr);
    for (const auto& c : cases)
    {
        bool suits = !c.suits;
        EXPECT_EQ(HirelingCanEquip(c.item, record, c.cls, &suits), c.suits) << c.cls << " " << c.item->classId;
        EXPECT_EQ(suits, c.suits) << c.cls;
    }
    // Unidentified, or a weak hireling: refused, though the type still suits.
    ItemsSetFlag(spear, ITEMFLAG_IDENTIFIED, 0);
    bool suits = false;
    EXPECT_FALSE(HirelingCanEquip(spear, record, 338, &suits));
    ItemsSetFlag(spear, ITEMFLAG_IDENTIFIED, 1);
    for (std::int32_t stat : {0, 2, 12})
        CStatsSetUnitStat(hireling_, stat, 1);
    EXPECT_FALSE(HirelingCanEquip(sword, HirelingRecord(hireling_), 359, &suits));
    EXPECT_TRUE(suits);
    SetExpansion(false);
    EXPECT_FALSE(HirelingCanEquip(cap, record, 271, &suits)) << "a classic game has no hireling items";
}

TEST_F(HirelingItems, AClickOnABoxGivesTheHeldItemOrTakesTheWornOne)
{
    PanelResetAll();
    HirelingPanelInstall();
    InvLoadLayouts();
    const InvBox& weapon = InvGetHirelingBox(4);
    ASSERT_GT(weapon.left, 0) << "the sample's hireling row has a weapon box";
    const std::int32_t x = (weapon.left + weapon.right) / 2, y = (weapon.top + weapon.bottom) / 2;

    Unit* spear = OnCursor("spr");
    ASSERT_NE(spear, nullptr);
    Deliver();
    Unit* held = CItemRecord(FindUnit(spear->unitId, CUNIT_ITEM));
    ASSERT_NE(held, nullptr);
    ItemsSetFlag(held, ITEMFLAG_IDENTIFIED, 1);
    ZMsgParams down = Params(WM_LBUTTONDOWN, x, y), up = Params(WM_LBUTTONUP, x, y);
    HirelingOnLButtonDown(&down);
    HirelingOnLButtonUp(&up);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{CCMD_HIRELING_EQUIP, 0, 0}})) << "the held spear given";

    // A bow does not suit this hireling: it says so and nothing is sent.
    Later();
    Unit* bow = OnCursor("sbw");
    ASSERT_NE(bow, nullptr);
    Deliver();
    ClientResetEffectCounts();
    HirelingOnLButtonDown(&down);
    HirelingOnLButtonUp(&up);
    EXPECT_TRUE(Sent().empty());

    // Outside the left half nothing is handled.
    ZMsgParams far = Params(WM_LBUTTONUP, UiGetScreenWidth() - 5, y);
    HirelingOnLButtonUp(&far);
    EXPECT_EQ(far.handled, 0);
    PanelResetAll();
    GameUiGetParts() = GameUiParts{};
    ForgetExpansionLookup();
}

// The boxes under the pointer show whether the hireling would take the held item there: green
// for a spear in this spearman's hand, red for a bow or for the spear on its head; nothing off
// the box or with nothing held. A hireling whose inventory the client does not know shows all
// four empty-box pictures.
TEST_F(HirelingItems, TheHeldItemsFitTintOverTheBoxes)
{
    InvLoadLayouts();
    const InvBox& weapon = InvGetHirelingBox(4);
    const InvBox& head = InvGetHirelingBox(1);
    ASSERT_GT(weapon.left, 0);
    ASSERT_GT(head.left, 0);
    const std::int32_t x = (weapon.left + weapon.right) / 2, y = (weapon.top + weapon.bottom) / 2;
    EXPECT_EQ(HirelingFitTint(4, x, y), INV_TINT_NONE) << "nothing held";

    Unit* spear = OnCursor("spr");
    ASSERT_NE(spear, nullptr);
    Deliver();
    Unit* held = CItemRecord(FindUnit(spear->unitId, CUNIT_ITEM));
    ASSERT_NE(held, nullptr);
    ItemsSetFlag(held, ITEMFLAG_IDENTIFIED, 1);
    const struct
    {
        std::int32_t location, x, y;
        InvTint tint;
    } cases[] = {
        {4, x, y, INV_TINT_GREEN},
        {4, weapon.left, weapon.top, INV_TINT_GREEN}, // the box's own edge counts
        {4, weapon.right + 1, y, INV_TINT_NONE},
        {1, (head.left + head.right) / 2, (head.top + head.bottom) / 2, INV_TINT_RED},
        {0, x, y, INV_TINT_NONE},
        {11, x, y, INV_TINT_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HirelingFitTint(c.location, c.x, c.y), c.tint) << c.location << " " << c.x << "," << c.y;
    ItemsSetFlag(held, ITEMFLAG_IDENTIFIED, 0);
    EXPECT_EQ(HirelingFitTint(4, x, y), INV_TINT_RED) << "unidentified";

    const HirelingPlaceholders empty = HirelingEmptyBoxes(hireling_);
    EXPECT_TRUE(empty.head && empty.torso && empty.rightHand && empty.leftHand);
}

namespace
{
// What the panel hands the renderer: its boxes and the pictures with where they go.
struct Drawn
{
    struct Box
    {
        int x1, y1, x2, y2, colour, mode;
    };
    std::vector<Box> boxes;
    std::vector<std::pair<int, int>> images;
} sDrawn;
} // namespace

// The panel's draw step under a renderer: the background and the empty boxes' pictures for a
// hireling the client knows no items of, and the held spear's green box where the pointer is.
TEST_F(HirelingItems, TheDrawStepPaintsThePlaceholdersAndTheFitTintUnderTheRenderer)
{
    RendererFunctionTable table = *NullRendererGetFunctionTable();
    table.GFXFillRect = [](int x1, int y1, int x2, int y2, int colour, int mode)
    {
        sDrawn.boxes.push_back({x1, y1, x2, y2, colour, mode});
        return 1;
    };
    table.GFXDrawImage = [](DrawRequest*, int x, int y, std::uint32_t, int, const std::uint8_t*)
    {
        sDrawn.images.emplace_back(x, y);
        return 1;
    };
    const RendererFunctionTable* saved = gGfxFront.renderer;
    const std::int32_t savedMode = gGfxFront.videoMode;
    gGfxFront.renderer = &table;
    gGfxFront.videoMode = 1;
    sDrawn = Drawn{};

    InvLoadLayouts();
    const InvBox& weapon = InvGetHirelingBox(4);
    const InvBox& torso = InvGetHirelingBox(3);
    ASSERT_GT(weapon.left, 0);
    ASSERT_GT(torso.left, 0);
    static std::int32_t sx, sy;
    sx = (weapon.left + weapon.right) / 2, sy = (weapon.top + weapon.bottom) / 2;
    GameUiGetParts().cursorGet = [](int* x, int* y) { *x = sx, *y = sy; };
    Unit* spear = OnCursor("spr");
    ASSERT_NE(spear, nullptr);
    Deliver();
    ItemsSetFlag(CItemRecord(FindUnit(spear->unitId, CUNIT_ITEM)), ITEMFLAG_IDENTIFIED, 1);

    HirelingPanelDraw();
    gGfxFront.renderer = saved;
    gGfxFront.videoMode = savedMode;
    GameUiGetParts() = GameUiParts{};

    // The four background frames and the torso's placeholder at its box's corner.
    const auto at = [](int x, int y) {
        return std::find(sDrawn.images.begin(), sDrawn.images.end(), std::pair{x, y}) != sDrawn.images.end();
    };
    EXPECT_TRUE(at(0, UiGetScreenHeight() - 224)) << "the background's first frame";
    EXPECT_TRUE(at(torso.left + 2, torso.bottom - 2)) << "the armour placeholder";
    EXPECT_TRUE(at(weapon.left, weapon.bottom - 2)) << "the weapon placeholder";
    // One tinted box: the weapon's, whole, in the fit colour.
    std::vector<Drawn::Box> tints;
    for (const Drawn::Box& b : sDrawn.boxes)
        if (b.mode == 2)
            tints.push_back(b);
    ASSERT_EQ(tints.size(), 1u);
    EXPECT_EQ(tints[0].x1, weapon.left);
    EXPECT_EQ(tints[0].y1, weapon.top);
    EXPECT_EQ(tints[0].x2, weapon.right + 1);
    EXPECT_EQ(tints[0].y2, weapon.bottom + 1);
    EXPECT_EQ(tints[0].colour, 0x76);
}

namespace
{
// The colour of the first pop-up line that starts with a text; -1 for none.
int LineColour(Unit* item, Unit* measured, const std::string& start)
{
    ItemPopupLine lines[ITEM_POPUP_LINES];
    const int n = ItemPopupBuildLines(item, measured, lines, ITEM_POPUP_LINES);
    for (int i = 0; i < n; ++i)
    {
        std::string text;
        for (const UChar* c = lines[i].text; *c; ++c)
            text.push_back(static_cast<char>(*c));
        if (text.rfind(start, 0) == 0)
            return lines[i].colour;
    }
    return -1;
}
} // namespace

// The hireling's own items are measured against the hireling, not the player: its strength
// colours the requirement, and a class item's class line always warns, a hireling being of no
// player class. The panel's pop-up shows only the hireling's items.
TEST_F(HirelingItems, ThePopupOfItsItemsMeasuresTheHireling)
{
    Unit* sword = Identified("lsd", 0);
    Unit* head = Identified("ne1", 4);
    ASSERT_TRUE(sword && head);
    Unit* player = InvPlayerRecord();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(LineColour(sword, HirelingRecord(hireling_), "Required Strength"), 0);
    CStatsSetUnitStat(hireling_, 0, 1);
    EXPECT_EQ(LineColour(sword, HirelingRecord(hireling_), "Required Strength"), 1) << "a weak hireling";
    EXPECT_EQ(LineColour(sword, player, "Required Strength"), 0) << "the player is strong";

    const std::uint32_t playerClass = player->classId;
    const struct
    {
        Unit* measured;
        std::uint32_t playerClass;
        int colour;
    } classLines[] = {{player, 2, 0}, {player, 3, 1}, {HirelingRecord(hireling_), 2, 1}};
    for (const auto& c : classLines)
    {
        player->classId = c.playerClass;
        EXPECT_EQ(LineColour(head, c.measured, "(Gravecaller Only)"), c.colour) << c.playerClass;
    }
    player->classId = playerClass;
    EXPECT_EQ(LineColour(sword, player, "(Gravecaller Only)"), -1) << "a sword belongs to no class";

    // Hovered in the hireling's box, the head shows; the player's sword hovered under the
    // hireling's panel does not.
    Inventory* mine = InvPlayerInventory();
    ASSERT_EQ(InventoryRemoveItem(mine, head), head);
    ASSERT_EQ(InventoryPlaceAtBodyLoc(CItemsInventory(hireling_, true), head, 1), 1);
    InvHoverState& h = InvHoverMutable();
    h.body = true, h.rectX = 100, h.rectTop = 200, h.rectBottom = 260;
    for (const auto& [item, shows] : {std::pair{head, true}, std::pair{sword, false}})
    {
        h.item = item;
        VrWinFontSetHoverText(nullptr, 0, 0, 0, 0);
        InvDrawItemPopup(HirelingRecord(hireling_));
        EXPECT_EQ(VrWinFontGetHoverText()[0] != 0, shows) << item->classId;
    }
    InvClearHover();
}

// The hireling panel's close button names itself under the mouse, at its own place on the left;
// the inventory's close button is elsewhere.
TEST_F(HirelingItems, ItsCloseButtonTellsWhatItDoes)
{
    static std::int32_t mouseX = 0, mouseY = 0;
    GameUiGetParts().cursorGet = [](int* x, int* y) { *x = mouseX, *y = mouseY; };
    PanelResetAll();
    // The panel opens only where the expansion's data lies beside the program.
    ProgramFolderScope folder;
    ASSERT_TRUE(folder.moveTo(ToolBinDir()));
    ForgetExpansionLookup();
    ASSERT_TRUE(IsExpansionInstalled());
    ASSERT_TRUE(SetPanelState(PANEL_HIRELING_INV, PANEL_OPEN, 0));
    ASSERT_NE(GetPanelStateFast(PANEL_HIRELING_INV), 0u);
    const std::int32_t w = UiGetScreenWidth(), h = UiGetScreenHeight(), ox = UiGetOffsetX(), oy = UiGetOffsetY();
    const struct
    {
        std::int32_t x, y;
        const char* text;
    } cases[] = {
        {ox + 272 + 16, h + oy - 63 - 16, "Close"},
        {ox + 272, h + oy - 63 - 32, "Close"}, // its top left corner
        {ox + 272 + 33, h + oy - 63 - 16, ""},
        {w - 302 - ox + 16, h + oy - 64 - 16, ""}, // the inventory's button, not open
    };
    for (const auto& c : cases)
    {
        mouseX = c.x, mouseY = c.y;
        VrWinFontSetHoverText(nullptr, 0, 0, 0, 0);
        InvSetButtonHovers();
        EXPECT_EQ(A(VrWinFontGetHoverText()), c.text) << c.x << "," << c.y;
    }
    PanelResetAll();
    GameUiGetParts() = GameUiParts{};
    ForgetExpansionLookup();
}
