// The pop-up of items as the client's copy holds them: the line table of a weapon for a player
// who can and cannot use it, unidentified, ethereal with sockets, a ring, and the text as the
// hover box takes it.
#include "item_panels_fixture.h"

#include "client/act/game_act.h"
#include "gameui/text/color_codes.h"
#include "gameui/items/item_name.h"
#include "gameui/items/item_popup.h"
#include "gameui/key_commands.h"
#include "gameui/items/socket_filler_text.h"
#include "gameui/npc/npc_store.h"
#include "gameui/panel_ids.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "support/program_folder.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "ui/ui_font.h"
#include "util/folders.h"
#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_ids.h"
#include "model/weapon_timing.h"
#include "tables/items/item_affixes.h"
#include "tables/items/items.h"
#include "util/excel_index.h"

namespace
{
std::string A(const UChar* text)
{
    std::string s;
    for (; text && *text; ++text)
        s.push_back(*text < 128 ? static_cast<char>(*text) : '?');
    return s;
}
std::string Table(Unit* item, Unit* player)
{
    ItemPopupLine lines[ITEM_POPUP_LINES];
    const int n = ItemPopupBuildLines(item, player, lines, ITEM_POPUP_LINES);
    std::string out;
    for (int i = 0; i < n; ++i)
        out += "line " + std::to_string(lines[i].colour) + " " + A(lines[i].text) + "\n";
    return out;
}
} // namespace

TEST_F(ItemPanels, PopupLinesOfAWeapon)
{
    Unit* server = OnCursor("lsd");
    ASSERT_NE(server, nullptr);
    ASSERT_EQ(PlaceInGrid(server, 0, 0), 1);
    Deliver();
    Unit* sword = CItemRecord(FindUnit(server->unitId, CUNIT_ITEM));
    ASSERT_NE(sword, nullptr);
    const ItemsRecord* row = ItemsGetBaseRecord(sword);
    ASSERT_NE(row, nullptr);
    ASSERT_GT(row->nReqStr, 10) << "the sample's long sword asks for strength";
    const std::string dmg = std::to_string(row->nMinDam) + " to " + std::to_string(row->nMaxDam);
    // The server's own numbers: durability as it made the sword; no sockets for the first rows.
    ItemsSetFlag(sword, ITEMFLAG_SOCKETED, 0);
    ItemsSetFlag(sword, ITEMFLAG_ETHEREAL, 0);
    const std::string dur = std::to_string(StatsGetUnitStat(server, 72, 0));
    const std::string durMax = std::to_string(StatsGetUnitStat(server, 73, 0));
    ASSERT_EQ(durMax, std::to_string(row->nDurability));
    auto requirements = [&](int colour, int less)
    {
        std::string s;
        if (row->nReqDex - less >= 1)
            s += "line " + std::to_string(colour) + " Required Dexterity: " + std::to_string(row->nReqDex - less) +
                 "\n";
        s +=
            "line " + std::to_string(colour) + " Required Strength: " + std::to_string(row->nReqStr - less) + "\n";
        return s;
    };
    Unit* player = InvPlayerRecord();
    const std::string top = "line 0 Long Sword\nline 0 One-Hand Damage: " + dmg + "\nline 0 Durability: " + dur +
                            " of " + durMax + "\n";
    // The speed the player's own swing with it takes, under the requirements.
    const char* kSpeeds[] = {"", "Very Fast", "Fast", "Normal", "Slow", "Very Slow"};
    const int index =
        InvAttackSpeedIndex(ItemsGetAttackFrames(player, sword), static_cast<int>(player->classId), false);
    ASSERT_TRUE(index >= 1 && index <= 4) << index;
    const std::string speed = std::string("line 0 Sword Class - ") + kSpeeds[index] + " Attack Speed\n";
    EXPECT_EQ(Table(sword, player), top + requirements(0, 0) + speed);

    // A weak player sees the unmet requirements in red.
    StatsSetUnitStat(player, 0, 1, 0);
    StatsSetUnitStat(player, 2, 1, 0);
    EXPECT_EQ(Table(sword, player), top + requirements(1, 0) + speed);
    StatsSetUnitStat(player, 0, 200, 0);
    StatsSetUnitStat(player, 2, 200, 0);

    // A speed bonus colours the speed text.
    StatsSetUnitStat(sword, 93, 20, 0);
    const std::string faster = Table(sword, player);
    EXPECT_NE(faster.find("Sword Class - ?c3"), std::string::npos) << faster;
    StatsSetUnitStat(sword, 93, 0, 0);
    // Slowed to 28 frames or more (a rate the swing takes, not the speed bonus): the slowest text.
    StatsSetUnitStat(sword, kStatAttackRate, -70, 0);
    ASSERT_GE(ItemsGetAttackFrames(player, sword), 28);
    const std::string slowest = Table(sword, player);
    EXPECT_NE(slowest.find("line 0 Sword Class - Very Slow Attack Speed\n"), std::string::npos) << slowest;
    StatsSetUnitStat(sword, kStatAttackRate, 0, 0);

    // Unidentified: the unidentified line, no properties.
    ItemsSetFlag(sword, ITEMFLAG_IDENTIFIED, 0);
    EXPECT_EQ(Table(sword, player), top + requirements(0, 0) + speed + "line 1 Unidentified\n");
    ItemsSetFlag(sword, ITEMFLAG_IDENTIFIED, 1);

    // Ethereal with three sockets: one line, requirements 10 lower, the name in colour 5.
    ItemsSetFlag(sword, ITEMFLAG_ETHEREAL, 1);
    ItemsSetFlag(sword, ITEMFLAG_SOCKETED, 1);
    StatsSetUnitStat(sword, ITEM_STAT_SOCKETS, 3, 0);
    const std::string table = Table(sword, player);
    EXPECT_NE(table.find("line 5 Long Sword\n"), std::string::npos) << table;
    EXPECT_NE(table.find(requirements(0, 10)), std::string::npos) << table;
    EXPECT_NE(table.find("line 3 Ethereal (Cannot be Repaired), Socketed (3)\n"), std::string::npos) << table;

    // The hover text: bottom line first, each behind its colour code, within 1023.
    UChar text[2048];
    ItemPopupBuildText(sword, player, text, 2048);
    std::string shown = A(text);
    // Each code is the whole escape, so the font takes it and draws no stray character.
    EXPECT_EQ(shown.substr(0, 3), "?c3") << shown;
    EXPECT_NE(shown.find("?c5Long Sword"), std::string::npos);
    EXPECT_EQ(shown.rfind("?c5Long Sword"), shown.size() - std::string("?c5Long Sword").size())
        << "the name on top";
    UChar small[16];
    ItemPopupBuildText(sword, player, small, 16);
    EXPECT_EQ(UnicodeLength(small), 15u);
}

TEST_F(ItemPanels, PopupLinesOfARingAndThePlacement)
{
    Unit* server = OnCursor("rin");
    ASSERT_NE(server, nullptr);
    ASSERT_EQ(PlaceInGrid(server, 0, 0), 1);
    Deliver();
    Unit* ring = CItemRecord(FindUnit(server->unitId, CUNIT_ITEM));
    ASSERT_NE(ring, nullptr);
    const std::string table = Table(ring, InvPlayerRecord());
    EXPECT_EQ(table.find("Required Strength"), std::string::npos) << "rings show no strength line";
    EXPECT_EQ(table.find("Durability"), std::string::npos);
    EXPECT_NE(table.find("line 3 "), std::string::npos) << "a ring is made magic: its properties show";

    struct Case
    {
        std::int32_t top, bottom, height, y;
    } cases[] = {
        {200, 260, 100, 200}, // room above: the box's bottom at the item's top
        {80, 140, 100, 240},  // too close to the top: below the item
        {100, 160, 100, 260}, // exactly the height: below
    };
    for (const Case& c : cases)
    {
        std::int32_t x = 0, y = 0;
        ItemPopupPlace(50, c.top, c.bottom, c.height, &x, &y);
        EXPECT_EQ(x, 50);
        EXPECT_EQ(y, c.y) << c.top;
    }
}

// A worn set item with two members missing: below its own lines an empty line, the set's name
// and its members, the one held in colour 2 and the missing ones in colour 1.
TEST_F(ItemPanels, PopupLinesOfASetItemWithTwoMembersMissing)
{
    Unit* blade = Make("lsd", 30, ITEM_QUALITY_SET);
    ASSERT_NE(blade, nullptr);
    ItemsSetFlag(blade, ITEMFLAG_IDENTIFIED, 1);
    ASSERT_NE(ItemsGetSetItemRow(blade), nullptr);
    ASSERT_EQ(InventoryPlaceAtBodyLoc(owner_->inventory, blade, 4), 1);
    blade->mode = ITEM_MODE_WORN;
    const std::string table = Table(blade, owner_);
    EXPECT_EQ(table.rfind("line 2 Vigil Blade\n", 0), 0u) << "the name in the set colour\n" << table;
    const std::string tail =
        "line 0 \nline 4 Warden's Vigil\nline 2 Vigil Blade\nline 1 Vigil Ward\nline 1 Vigil Helm\n";
    ASSERT_GE(table.size(), tail.size());
    EXPECT_EQ(table.substr(table.size() - tail.size()), tail) << table;
}

// A gem's and a rune's pop-up list what each kind of socketed item gets from their gem rows
// (the sample's chipped amethyst: strength to weapons, helms and armour, defence to shields;
// the Um rune: enhanced defence to all), joined on one line each; nothing else has such lines,
// and a line that does not fit is left out whole.
TEST_F(ItemPanels, PopupLinesOfSocketFillers)
{
    const struct
    {
        const char* code;
        const char* table;
    } cases[] = {
        {"gcv", "line 0 Chipped Amethyst\nline 0 Weapons: +2 to Strength\nline 0 Helms: +5 to Strength\n"
                "line 0 Armor: +5 to Strength\nline 0 Shields: +4 Defense\n"
                "line 0 Can be inserted into socketed items\n"},
        {"r21", "line 0 Um Rune\nline 0 Weapons: +8% Enhanced Defense\nline 0 Helms: +8% Enhanced Defense\n"
                "line 0 Armor: +8% Enhanced Defense\nline 0 Shields: +8% Enhanced Defense\n"
                "line 0 Can be inserted into socketed items\n"},
    };
    std::vector<Unit*> shown;
    for (const auto& c : cases)
    {
        Unit* server = OnCursor(c.code);
        ASSERT_NE(server, nullptr) << c.code;
        ASSERT_EQ(PlaceInGrid(server, static_cast<std::int32_t>(2 * shown.size()), 0), 1);
        Deliver();
        Unit* item = CItemRecord(FindUnit(server->unitId, CUNIT_ITEM));
        ASSERT_NE(item, nullptr);
        ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 1);
        EXPECT_EQ(Table(item, InvPlayerRecord()), c.table) << c.code;
        shown.push_back(item);
    }
    UChar text[SOCKET_FILLER_TEXT_SIZE];
    ItemTextSocketFillerLines(shown[0], InvPlayerRecord(), text, 40);
    EXPECT_EQ(A(text), "Weapons: +2 to Strength\n") << "the next line would pass 40 characters";
    ItemTextSocketFillerLines(shown[0], InvPlayerRecord(), text, 10);
    EXPECT_EQ(A(text), "") << "not even the first line fits";

    Unit* ring = OnCursor("rin");
    ASSERT_EQ(PlaceInGrid(ring, 6, 0), 1);
    Deliver();
    text[0] = 'x';
    ItemTextSocketFillerLines(CItemRecord(FindUnit(ring->unitId, CUNIT_ITEM)), InvPlayerRecord(), text,
                              SOCKET_FILLER_TEXT_SIZE);
    EXPECT_EQ(text[0], 0) << "a ring is no filler";
}

// The pop-up's own branches: a tome with its hints and quantity, quest items in the quest colour
// with the cube's and the readable book's hint, and a transmogrifying item with what it turns
// into (a code naming no base item leaves that line out).
TEST_F(ItemPanels, PopupBranchesOfTomesQuestItemsAndTransmogrifyingItems)
{
    InvSetPanelMode(INV_MODE_PLAIN);
    const struct
    {
        const char* code;
        const char* table;
    } cases[] = {
        {"tbk", "line 0 Tome of Town Portal\nline 0 Put scrolls of its kind in to fill it\n"
                "line 0 Right-click to use\nline 0 Quantity: 0\n"},
        {"box", "line 4 \xFF"
                "c4Binding Cube\nline 4 Right-click to open\n"},
        {"bkd", "line 4 \xFF"
                "c4Deciphered Scroll\nline 4 Right-click to read\n"},
    };
    std::int32_t column = 0;
    std::vector<Unit*> made;
    for (const auto& c : cases)
    {
        Unit* server = OnCursor(c.code);
        ASSERT_NE(server, nullptr) << c.code;
        ASSERT_EQ(PlaceInGrid(server, column, 0), 1) << c.code;
        column += 2;
        Deliver();
        Unit* item = CItemRecord(FindUnit(server->unitId, CUNIT_ITEM));
        ASSERT_NE(item, nullptr);
        std::string table = Table(item, InvPlayerRecord());
        for (char& ch : table)
            if (ch == '?')
                ch = '\xFF';
        EXPECT_EQ(table, c.table) << c.code;
        made.push_back(item);
    }

    std::int32_t count = 0;
    ItemsRecord* rows = DataTblsGetItemsRecordsForGems(&count);
    ItemsRecord* potion = nullptr;
    for (std::int32_t i = 0; i < count; ++i)
        if (rows[i].dwCode == ExcelMakeCode("hp1"))
            potion = &rows[i];
    ASSERT_NE(potion, nullptr);
    const ItemsRecord saved = *potion;
    potion->nTransmogrify = 1;
    potion->dwTMogType = ExcelMakeCode("rin");
    Unit* server = OnCursor("hp1");
    ASSERT_EQ(PlaceInGrid(server, 8, 0), 1);
    Deliver();
    Unit* item = CItemRecord(FindUnit(server->unitId, CUNIT_ITEM));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Table(item, InvPlayerRecord()),
              "line 0 Minor Healing Potion\nline 0 Right-click to turn it into\nline 0 Ring\n");
    potion->dwTMogType = ExcelMakeCode("zzz");
    EXPECT_EQ(Table(item, InvPlayerRecord()), "line 0 Minor Healing Potion\nline 0 Right-click to turn it into\n");
    *potion = saved;
}

// In a store the price line stands above the name: the store's price for its goods, its refusal
// (red) for the player's item it will not take, none in repair mode, where an ethereal item says
// it cannot be repaired. A gamble's goods show only their name, their class and that they are
// unidentified, all in the plain colour.
TEST_F(ItemPanels, PopupLinesInAStoreAndAtAGamble)
{
    Unit* made[3] = {};
    const char* codes[3] = {"ktr", "ob1", "lsd"};
    for (int i = 0; i < 3; ++i)
    {
        Unit* server = OnCursor(codes[i]);
        ASSERT_NE(server, nullptr) << codes[i];
        ASSERT_EQ(PlaceInGrid(server, i * 2, 0), 1) << codes[i];
        Deliver();
        made[i] = CItemRecord(FindUnit(server->unitId, CUNIT_ITEM));
        ASSERT_NE(made[i], nullptr);
        ItemsSetFlag(made[i], ITEMFLAG_IDENTIFIED, 1);
    }
    auto top = [](const std::string& table, int n)
    {
        std::size_t at = 0;
        for (int i = 0; i < n && at != std::string::npos; ++i)
            at = table.find('\n', at + 1);
        return table.substr(0, at == std::string::npos ? table.size() : at + 1);
    };
    InvHoverState& hover = InvHoverMutable();
    hover.grid = true;

    InvSetPanelMode(INV_MODE_STORE);
    hover.onStore = false;
    EXPECT_EQ(top(Table(made[2], InvPlayerRecord()), 2),
              "line 1 The merchant will not buy this\nline 0 Long Sword\n");
    hover.onStore = true;
    EXPECT_EQ(top(Table(made[2], InvPlayerRecord()), 1).rfind("line 0 Cost: ", 0), 0u);

    InvSetPanelMode(INV_MODE_REPAIR);
    hover.onStore = false;
    EXPECT_EQ(top(Table(made[2], InvPlayerRecord()), 1), "line 0 Long Sword\n") << "no refusal while repairing";
    ItemsSetFlag(made[2], ITEMFLAG_ETHEREAL, 1);
    EXPECT_EQ(top(Table(made[2], InvPlayerRecord()), 2),
              "line 1 Cannot be repaired\nline 5 Long Sword\n"); // an ethereal name is grey
    ItemsSetFlag(made[2], ITEMFLAG_ETHEREAL, 0);

    InvSetPanelMode(INV_MODE_STORE);
    hover.onStore = true;
    NpcStoreSetGambling(true);
    const struct
    {
        Unit* item;
        const char* classLine;
    } gambles[] = {
        {made[0], "line 0 (Shadowblade Only)\n"}, {made[1], "line 0 (Elementalist Only)\n"}, {made[2], ""}};
    for (const auto& g : gambles)
    {
        const std::string table = Table(g.item, InvPlayerRecord());
        UChar name[128];
        InvGetItemName(g.item, name, 128);
        const std::size_t price = table.find('\n') + 1;
        EXPECT_EQ(table.rfind("line 0 Cost: ", 0), 0u) << table;
        EXPECT_EQ(table.substr(price), "line 0 " + A(name) + "\n" + g.classLine + "line 0 Unidentified\n")
            << table;
    }
    // Off the store's goods the gamble's rule does not hold.
    hover.onStore = false;
    EXPECT_EQ(Table(made[0], InvPlayerRecord()).find("Unidentified"), std::string::npos);
    NpcStoreSetGambling(false);
    InvSetPanelMode(INV_MODE_PLAIN);
    InvClearHover();
}

// The attack speed text by frames and class: 9 or fewer always the fastest, 28 or more always
// the slowest; between, each class reads its own column (bows and crossbows another).
TEST(PopupLines, AttackSpeedIndexByFramesAndClass)
{
    const struct
    {
        int frames, cls;
        bool second;
        int index;
    } cases[] = {
        {9, 0, false, 1}, {9, 7, true, 1},   {28, 0, false, 5}, {40, 3, true, 5},  {10, 2, true, 1},
        {13, 0, true, 2}, {13, 0, false, 1}, {16, 1, false, 2}, {16, 0, true, 3},  {19, 1, true, 3},
        {19, 0, true, 4}, {22, 3, true, 4},  {22, 0, true, 5},  {23, 1, false, 4}, {23, 1, true, 4},
        {24, 6, true, 5}, {27, 7, true, 5},  {20, 7, false, 3}, {20, 7, true, 3},  {14, 9, false, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvAttackSpeedIndex(c.frames, c.cls, c.second), c.index)
            << c.frames << " frames, class " << c.cls << (c.second ? " bow" : "");
}

namespace
{
std::int32_t sMouseX = 0, sMouseY = 0;
}

// The inventory panels' buttons tell what they do under the mouse: the close buttons, and the
// gold button by the panel's mode. Off the buttons, or with no inventory panel open, nothing.
TEST_F(ItemPanels, ButtonHoverTextsByPanelAndMode)
{
    GameUiGetParts().cursorGet = [](int* x, int* y) { *x = sMouseX, *y = sMouseY; };
    PanelResetAll();
    const std::int32_t w = UiGetScreenWidth(), h = UiGetScreenHeight(), ox = UiGetOffsetX(), oy = UiGetOffsetY();
    const struct
    {
        std::uint32_t panel, mode;
        std::int32_t x, y;
        const char* text;
    } cases[] = {
        {PANEL_INVENTORY, INV_MODE_PLAIN, w - 302 - ox + 16, h + oy - 64 - 16, "Close"},
        {PANEL_INVENTORY, INV_MODE_PLAIN, w - 302 - ox, h + oy - 64, "Close"}, // its corner
        {PANEL_INVENTORY, INV_MODE_PLAIN, w - 237 - ox + 10, h + oy - 69 - 9, "Drop gold"},
        {PANEL_STORE, INV_MODE_STORE, w - 237 - ox + 10, h + oy - 69 - 9, "Gold cannot be dropped in a store"},
        {PANEL_STASH, INV_MODE_STASH, w - 237 - ox + 10, h + oy - 69 - 9, "Put gold into the stash"},
        {PANEL_TRADE, INV_MODE_TRADE, w - 237 - ox + 10, h + oy - 69 - 9, "Offer gold"},
        {PANEL_INVENTORY, INV_MODE_PLAIN, w - 237 - ox + 21, h + oy - 69 - 9, ""},
        {PANEL_CHARACTER, INV_MODE_PLAIN, w - 302 - ox + 16, h + oy - 64 - 16, ""},
    };
    for (const auto& c : cases)
    {
        PanelResetAll();
        SetPanelState(c.panel, PANEL_OPEN, 0);
        InvSetPanelMode(c.mode);
        sMouseX = c.x, sMouseY = c.y;
        VrWinFontSetHoverText(nullptr, 0, 0, 0, 0);
        InvSetButtonHovers();
        EXPECT_EQ(A(VrWinFontGetHoverText()), c.text) << c.panel << " at " << c.x << "," << c.y;
    }
    InvSetPanelMode(INV_MODE_PLAIN);

    // The weapon tabs of an expansion game name the swap and the key that does it, the second
    // binding before the first; a classic game, or one without the expansion's data beside the
    // program, has no tabs.
    ProgramFolderScope folder;
    ASSERT_TRUE(folder.moveTo(ToolBinDir()));
    ForgetExpansionLookup();
    ASSERT_TRUE(IsExpansionInstalled());
    PanelResetAll();
    SetPanelState(PANEL_INVENTORY, PANEL_OPEN, 0);
    const KeyTable keys = CmdTblDefaults();
    const auto tabText = [&](bool expansion)
    {
        SetExpansion(expansion);
        InvLayoutsInvalidate();
        InvLoadLayouts();
        const InvBox& hand = InvGetBodyBox(4);
        sMouseX = (hand.left + hand.right) / 2, sMouseY = hand.top - 2;
        VrWinFontSetHoverText(nullptr, 0, 0, 0, 0);
        InvSetButtonHovers();
        return A(VrWinFontGetHoverText());
    };
    CmdTblSetCurrent(keys);
    CmdTblUnbindKey(44, 1);
    CmdTblBindKey(44, 0, 'W', nullptr);
    EXPECT_EQ(tabText(true), "Swap Weapons: W");
    EXPECT_EQ(tabText(false), "");
    CmdTblBindKey(44, 1, 'Q', nullptr);
    EXPECT_EQ(tabText(true), "Swap Weapons: Q");
    CmdTblUnbindKey(44, 0);
    CmdTblUnbindKey(44, 1);
    EXPECT_EQ(tabText(true), "Swap Weapons");
    CmdTblBindKey(44, 0, 'W', nullptr);
    {
        TempDir bare;
        ProgramFolderScope elsewhere;
        ASSERT_TRUE(elsewhere.moveTo(bare.path().string()));
        ForgetExpansionLookup();
        EXPECT_EQ(tabText(true), "");
    }
    ForgetExpansionLookup();
    CmdTblSetCurrent(keys);
    SetExpansion(false);
    PanelResetAll();
    GameUiGetParts() = GameUiParts{};
    ForgetExpansionLookup();
}

// The builders' edges: a shield's block shown at most 75; 5 to 5 damage shows 5 to 6; a
// requirement of 10 that the ethereal discount takes to 0 shows no line; a throwing weapon no
// durability; an unidentified rare its base name in the rare colour, the unidentified line and
// no properties; a disabled unique its name in red.
TEST_F(ItemPanels, PopupLinesAtTheBuildersEdges)
{
    Unit* player = InvPlayerRecord();
    ASSERT_NE(player, nullptr);
    const auto has = [](const std::string& table, const std::string& line)
    { return table.find(line) != std::string::npos; };

    Unit* shield = Make("buc", 10, ITEM_QUALITY_NORMAL);
    ASSERT_NE(shield, nullptr);
    ItemsSetFlag(shield, ITEMFLAG_IDENTIFIED, 1);
    for (const auto& [block, shown] : {std::pair{40, "40%"}, std::pair{75, "75%"}, std::pair{80, "75%"}})
    {
        StatsSetUnitStat(shield, 20, block, 0);
        const std::string t = Table(shield, player);
        EXPECT_TRUE(has(t, std::string("line 0 Chance to Block: ") + shown + "\n")) << block << "\n" << t;
    }

    Unit* sword = Make("lsd", 10, ITEM_QUALITY_NORMAL);
    ASSERT_NE(sword, nullptr);
    ItemsSetFlag(sword, ITEMFLAG_IDENTIFIED, 1);
    ItemsSetFlag(sword, ITEMFLAG_SOCKETED, 0);
    StatsSetUnitStat(sword, 21, 5, 0);
    StatsSetUnitStat(sword, 22, 5, 0);
    EXPECT_TRUE(has(Table(sword, player), "line 0 One-Hand Damage: 5 to 6\n")) << Table(sword, player);
    auto* row = const_cast<ItemsRecord*>(ItemsGetBaseRecord(sword));
    const auto reqStr = row->nReqStr;
    row->nReqStr = 10;
    EXPECT_TRUE(has(Table(sword, player), "Required Strength: 10\n"));
    ItemsSetFlag(sword, ITEMFLAG_ETHEREAL, 1);
    EXPECT_FALSE(has(Table(sword, player), "Required Strength")) << "10 less leaves nothing to show";
    row->nReqStr = reqStr;

    Unit* knife = Make("tkf", 10, ITEM_QUALITY_NORMAL);
    ASSERT_NE(knife, nullptr);
    ItemsSetFlag(knife, ITEMFLAG_IDENTIFIED, 1);
    const std::string thrown = Table(knife, player);
    EXPECT_TRUE(has(thrown, "Throw Damage")) << thrown;
    EXPECT_FALSE(has(thrown, "Durability")) << thrown;

    Unit* rare = Make("lsd", 30, ITEM_QUALITY_RARE);
    ASSERT_NE(rare, nullptr);
    ItemsSetFlag(rare, ITEMFLAG_IDENTIFIED, 0);
    const std::string unknown = Table(rare, player);
    EXPECT_EQ(unknown.rfind("line 9 Long Sword\n", 0), 0u) << unknown;
    EXPECT_TRUE(has(unknown, "line 1 Unidentified\n")) << unknown;
    EXPECT_FALSE(has(unknown, "line 3 ")) << "no properties\n" << unknown;

    Unit* unique = Make("lsd", 30, ITEM_QUALITY_NORMAL);
    ASSERT_NE(unique, nullptr);
    const std::int32_t cinderfang = DataTblsFindUniqueItem("Cinderfang");
    ASSERT_GE(cinderfang, 0);
    ItemsSetQuality(unique, ITEM_QUALITY_UNIQUE);
    ItemsSetQualityIndex(unique, static_cast<std::uint32_t>(cinderfang));
    ItemsSetFlag(unique, ITEMFLAG_IDENTIFIED, 1);
    EXPECT_EQ(Table(unique, player).rfind("line 4 Cinderfang\nline 4 Long Sword\n", 0), 0u)
        << Table(unique, player);
    ItemsSetFlag(unique, ITEMFLAG_BROKEN, 1);
    EXPECT_EQ(Table(unique, player).rfind("line 1 Cinderfang\nline 1 Long Sword\n", 0), 0u)
        << Table(unique, player);
}
