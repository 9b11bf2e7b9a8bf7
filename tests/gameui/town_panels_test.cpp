// The town's panels over the sample tables and strings: the NPC talk's start and end in the
// orders and with the fields a host may send, the menus by class and quest, the store's
// buttons, answers, back-off and give-up, and the waypoint panel's list, tabs and answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/looks/unit_overlay.h"
#include "client/game/cursor.h"
#include "client/handlers/ui_handlers.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/widgets/dialog_box.h"
#include "gameui/gameui_fixture.h"
#include "gameui/inventory/inv_placement.h"
#include "gameui/inventory/store_tabs.h"
#include "gameui/npc/npc_interaction.h"
#include "gameui/npc/npc_store.h"
#include "gameui/npc/npc_talk.h"
#include "gameui/npc/store_draw.h"
#include "gameui/panels/town_panels.h"
#include "gameui/panels/trade_prompts.h"
#include "gameui/panels/waypoint_panel.h"
#include "gameui/text/scrolling_text.h"
#include "client/act/game_act.h"
#include "tables/text_list.h"
#include "gameui/widgets/list_box.h"
#include "gameui/panels/party_screen.h"
#include "gameui/panels/item_use_panel.h"
#include "model/items/item_data.h"
#include "model/model_units.h"
#include "model/stats/stat_list.h"
#include "model/units/unit_position.h"
#include "tables/items/items.h"
#include "util/excel_index.h"
#include "platform/clock.h"
#include "client/act/roster.h"
#include "client/game/roster_commands.h"
#include "proto/command_fields.h"
#include <tuple>
#include "gameui/ui_frame.h"
#include "lang/string_table.h"
#include "platform/byte_order.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "tables/data_tbls.h"
#include "tables/quest_record.h"
#include "tables/waypoint.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;
// The NPC, waypoint, trade, roster and item-use senders all append here, so one comparison checks
// what was sent and in which order across them. SetUp empties it, and a test empties it again
// after its opening steps to look at just what follows.
std::vector<Bytes> sSent;
// The bytes are copied out, so the recorded message stays valid whatever the sender does with its
// buffer after the call.
void sCapture(const std::uint8_t* m, int length) { sSent.emplace_back(m, m + length); }
// Counts the requests to leave the game from both the store and the trade prompts, whose hooks are
// replaced in SetUp so that a time-out raises a number here.
int sLeaves = 0;

// Builds the expected form of a command made of one id byte and 32-bit little-endian words.
// sCmd(0x2F, {1, 50}) gives nine bytes: 2F, then 01 00 00 00, then 32 00 00 00.
Bytes sCmd(std::uint8_t id, std::initializer_list<std::uint32_t> words)
{
    Bytes m(1 + 4 * words.size(), 0);
    m[0] = id;
    // The words begin straight after the id byte and so lie at odd offsets, 1, 5, 9 and on, which
    // is why they are written bytewise through WriteLe32 and not through a 32-bit pointer.
    std::size_t at = 1;
    for (std::uint32_t w : words)
        WriteLe32(&m[at], w), at += 4;
    return m;
}

// The buffer holds 512 bytes with its terminator, so a longer text is compared by its beginning
// only. The returned string ends at the first zero byte.
std::string sUtf8(const UChar* text)
{
    char out[512] = {};
    UnicodeToUtf8(out, text, sizeof out);
    return out;
}

// The texts of a dialog's entries after its title.
std::vector<std::string> sEntries(const Dialog* d)
{
    // A null dialog gives an empty list, so a test that expected a menu fails on the comparison
    // instead of reading through null. The title is left out because it is not selectable.
    std::vector<std::string> out;
    for (int i = 0; d && i < d->entryCount; ++i)
        if (d->entries[i].selectable)
            out.push_back(sUtf8(d->entries[i].text));
    return out;
}
// Resolves string ids through the loaded table, so expectations hold ids and not wording. It can
// be called only once SetUp has loaded the strings, so not from a static initializer.
std::vector<std::string> sTexts(std::initializer_list<std::uint16_t> ids)
{
    std::vector<std::string> out;
    for (std::uint16_t id : ids)
        out.push_back(sUtf8(StringTableGet(id)));
    return out;
}

// Makes a quest image with the record code's own writer, from pairs of quest number and flag
// number. {{4, 0}} sets flag 0 of quest 4; an empty list sets nothing. The record is temporary and
// is freed before the image is returned.
Bytes sQuestImage(const std::vector<std::pair<unsigned, unsigned>>& flags)
{
    QuestRecord* r = QuestRecordAlloc(0);
    for (const auto& [quest, flag] : flags)
        QuestRecordSetFlag(r, quest, flag);
    Bytes image(QUEST_IMAGE_SIZE);
    QuestRecordWriteImage(r, image.data(), QUEST_IMAGE_SIZE);
    QuestRecordFree(0, r);
    return image;
}
} // namespace

// The panels, unit store, dialogs and tables are program-wide state, so this fixture resets them
// before a test and takes them down after it. The suites named by the aliases below are this same
// class; the party and item-use suites derive from it and add their own hooks.
class TownPanels : public GameUiTest
{
  protected:
    void SetUp() override
    {
        GameUiTest::SetUp();
        // A failed ASSERT in SetUp skips the test's body but TearDown still runs, so TearDown has
        // to cope with a fixture that is only partly set up.
        ASSERT_TRUE(VrWinArchiveOpenGameData());
        ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
        ASSERT_EQ(VrWinFontInit(), 1);
        // The text tables lie in the staged data folder, the archives beside the program.
        ASSERT_TRUE(folder_.moveTo(SampleDataFolderOfTests()));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        DialogInit();
        CUnitClearTables();
        // Both recorders are emptied before the senders are installed, so a test begins with no
        // messages and no leaves from the one before it.
        sSent.clear();
        sLeaves = 0;
        // Talks add and remove rows in the shared menu records, as the quest and revival tests
        // show, so the records are put back before each test.
        NpcMenuRestoreRecords();
        TownPanelsInstall();
        NpcSetSender(sCapture);
        WaypointSetSender(sCapture);
        // The hook only counts. The store's sixty-second limit can then be reached in a test
        // without ending the program.
        StoreSetLeaveGame([] { ++sLeaves; });
        TradeSetSender(sCapture);
        TradeSetLeaveGame([] { ++sLeaves; });
        TradeResetState();
        NpcMenuReset();
        NpcSpeechRestoreTable();
        TextCancel();
        // The expansion switch is global and two tests turn it on. They turn it off again at their
        // end, but a failed ASSERT would skip that line, so each test starts by clearing it.
        SetExpansion(false);
        WaypointPanelInit();
        // The local player is unit 1 of class 0. The roster entries and the 0x44 message checked
        // further down rely on the id 1, and the introduction and gossip tests on the class.
        player_ = CUnitCreateSimple(1, 0, 100, 100, "Me");
        // Level 1 is the town that the waypoint test expects to find listed but inactive, because
        // the player already stands there.
        player_->levelId = 1;
        SetPlayerUnit(player_);
    }
    // Takes things down roughly from the outside in: panels and hooks, then the cursor and the
    // dialogs, then the units, and last the fonts, strings, archives and tables they were built
    // from.
    void TearDown() override
    {
        NpcMenuFree();
        WaypointPanelShutdown();
        NpcSetSender(nullptr);
        WaypointSetSender(nullptr);
        StoreSetLeaveGame(nullptr);
        TradePromptsReset();
        TradeSetSender(nullptr);
        TradeSetLeaveGame(nullptr);
        // The cursor refers to a unit of the unit store, so it is emptied before CUnitFreeAllUnits
        // releases that unit.
        CursorSetItem(nullptr);
        while (DialogGetOpenCount() > 0)
            DialogCloseTop();
        DialogShutdown();
        // The global player pointer is cleared first, because the unit it points to goes with the
        // others on the next line.
        SetPlayerUnit(nullptr);
        CUnitFreeAllUnits();
        VrWinFontUnloadAll();
        StringTableUnload();
        VrWinArchiveCloseGameData();
        DataTblsFreeAllTables();
        GameUiTest::TearDown();
    }
    // Makes a monster unit four steps from the player. The id is what the messages name; the class
    // decides the menu, the store and the spoken lines.
    CUnit* Npc(std::uint32_t id, std::uint32_t cls) { return CUnitCreateMonsterUnit(id, cls, 104, 100, 1, false); }
    // The server's answer to a talk: the player's quest flags for the NPC.
    void Talk(std::uint32_t id, const Bytes& image = Bytes(QUEST_IMAGE_SIZE), std::uint8_t type = 1)
    {
        // Calls the handler directly, and the talk starts within that call, so the messages, the
        // menu or the speech can be checked as soon as Talk returns. The default image has no
        // quest flag set.
        NpcOnQuestFlags(type, id, image.data(), 0);
    }
    // A transaction answer of 15 bytes with the result code at offset 2 and the item's id at
    // offsets 7 to 10. Callers pass data() of the temporary, which lives until the end of the full
    // call expression.
    static Bytes Result(std::uint8_t code, std::uint32_t item = 0)
    {
        Bytes m(15, 0);
        m[0] = 0x2A, m[2] = code;
        WriteLe32(&m[7], item);
        return m;
    }
    // A member and not a local of SetUp, so the scope lasts for the whole test and ends with the
    // fixture object, after TearDown has run.
    ProgramFolderScope folder_;
    // Not owned here: the unit store frees it in TearDown. A test that frees all units itself has
    // to make a new player and store it here again.
    CUnit* player_ = nullptr;
};

using NpcInteraction = TownPanels;
using NpcMenu = TownPanels;
using StoreTransaction = TownPanels;
using WaypointPanel = TownPanels;

// Runs the five ways a talk can begin, one after another on the same two NPCs. Each round leaves
// no talk and no dialog behind, so the next one starts from nothing.
TEST_F(NpcInteraction, TheStartFollowsTheUnitTheCursorAndTheClass)
{
    Npc(50, 148); // a merchant with a menu
    Npc(51, 146); // speaks only
    struct Case
    {
        const char* what;
        std::uint8_t type;
        std::uint32_t id;
        bool holding;
        std::vector<Bytes> sent;
        bool menu;
    };
    // In the expected messages 0x2F starts a talk and 0x30 ends it. The first word of 0x30 is 1
    // when the talk had started and 0 when no such unit was found, as with id 77 or unit type 200.
    const std::vector<Case> cases = {
        {"a merchant opens its menu", 1, 50, false, {sCmd(0x2F, {1, 50})}, true},
        {"a missing unit is cancelled", 1, 77, false, {sCmd(0x30, {0, 77})}, false},
        {"a unit type above 5 finds nothing", 200, 50, false, {sCmd(0x30, {0, 50})}, false},
        {"with an item held the talk starts and ends",
         1,
         50,
         true,
         {sCmd(0x2F, {1, 50}), sCmd(0x30, {1, 50})},
         false},
        {"a class without a menu ends after its (absent) speech",
         1,
         51,
         false,
         {sCmd(0x2F, {1, 51}), sCmd(0x30, {1, 51})},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        sSent.clear();
        // The cursor is set in every round, so the item held in the fourth case is gone again
        // before the fifth.
        CursorSetItem(c.holding ? CUnitCreate(901, 0, 100, 100, CUNIT_ITEM, 0) : nullptr);
        Talk(c.id, Bytes(QUEST_IMAGE_SIZE), c.type);
        EXPECT_EQ(sSent, c.sent);
        EXPECT_EQ(GetPanelState(PANEL_NPC_MENU) != 0, c.menu);
        EXPECT_EQ(NpcMenuDialog() != nullptr, c.menu);
        // Only a case that opened a menu is still in its talk here; the others have already ended
        // by themselves, and the count of open dialogs below must be 0 for both kinds.
        if (NpcIsInteracting())
            NpcMenuEnd();
        EXPECT_EQ(DialogGetOpenCount(), 0);
    }
}

TEST_F(NpcInteraction, TypeSixOnlyLoadsTheQuestFlags)
{
    Npc(50, 148);
    // A message of type 6 names no NPC, so the id is 0. The waypoint tab test uses the same form
    // to set which acts have been reached without starting a talk.
    Talk(0, sQuestImage({{4, 0}}), 6);
    EXPECT_TRUE(sSent.empty());
    EXPECT_FALSE(NpcIsInteracting());
    EXPECT_TRUE(QuestRecordTestFlag(NpcGetQuestFlags(), 4, 0));
}

TEST_F(NpcInteraction, TheServersEndClosesWhatIsOpenAndTheTalkOpeningDoesNothing)
{
    Npc(50, 148);
    // The host announces the talk before its quest flags: nothing is going on yet.
    NpcOnMenuOpenMessage(1, 50);
    EXPECT_TRUE(sSent.empty());
    Talk(50);
    // Two quest-flag messages for one NPC: one menu, no stale box.
    Talk(50);
    // The second Talk arrived while the first menu was open. Exactly one dialog means the old box
    // was closed or reused and not left underneath.
    EXPECT_EQ(DialogGetOpenCount(), 1);
    sSent.clear();
    // The same message that did nothing before the talk ends it now. What it does depends on
    // whether a talk is going on, not on its content.
    NpcOnMenuOpenMessage(1, 50);
    EXPECT_EQ(sSent, std::vector<Bytes>{sCmd(0x30, {1, 50})});
    EXPECT_FALSE(GetPanelState(PANEL_NPC_MENU));
    EXPECT_EQ(DialogGetOpenCount(), 0);
    EXPECT_EQ(NpcGetStage(), NPC_STAGE_NONE);
    // Other unit types of the message only close panels.
    for (std::uint8_t type : {0, 2, 3, 4, 5, 6, 7, 255})
        NpcOnMenuOpenMessage(type, 50);
}

// The server's signal from an NPC puts the marker over it, through the UI's copy of the host's
// messages; the NPC being talked to, an unknown unit and a cut message get nothing.
TEST_F(NpcInteraction, ASignalMarksTheNpcButNotTheOneTalkedTo)
{
    // Both NPCs have the same class, so the talk with unit 50 is the only difference between them
    // that can decide who gets the marker.
    CUnit* other = Npc(51, 148);
    CUnit* talked = Npc(50, 148);
    Talk(50);
    ASSERT_TRUE(NpcIsInteracting());
    // The buffer is a full six bytes: 0x8A, the unit type, then the id from offset 2. The length
    // is passed apart from it, so a cut message can be claimed without changing the bytes.
    const auto signal = [](std::uint32_t id, int length)
    {
        Bytes m(6, 0);
        m[0] = 0x8A, m[1] = CUNIT_MONSTER;
        WriteLe32(&m[2], id);
        // Goes through the installed UI message sink and not through a panel function, so the
        // connection between the two is tested as well.
        ClientGetUiMessageSinks().copy(m[0], m.data(), length);
    };
    signal(50, 6);
    // The refused signals come before the good one. Once unit 51 carries the marker, a cut message
    // that was wrongly accepted could no longer be told apart.
    signal(51, 5);
    signal(77, 6);
    EXPECT_FALSE(GfxHasUnitOverlay(talked, 72)) << "the NPC talked to";
    EXPECT_FALSE(GfxHasUnitOverlay(other, 72)) << "a cut message";
    signal(51, 6);
    EXPECT_TRUE(GfxHasUnitOverlay(other, 72));
}

TEST_F(NpcInteraction, TheNpcDyingOrGoingClosesEveryDialog)
{
    CUnit* npc = Npc(50, 148);
    Talk(50);
    ASSERT_TRUE(NpcMenuDialog());
    // Only the unit's field changes and no message arrives, so the close has to come from
    // NpcMenuUpdate looking at the NPC itself.
    npc->mode = 12;
    NpcMenuUpdate();
    EXPECT_EQ(DialogGetOpenCount(), 0);
    EXPECT_FALSE(NpcIsInteracting());
    EXPECT_FALSE(GetPanelState(PANEL_NPC_MENU));
}

TEST_F(NpcInteraction, TheEleventhHireOfferIsIgnoredAndTheMenuDoneClearsThem)
{
    // Eleven offers go to a list of ten. They are named 100 to 110, so the entries must read 100
    // to 109 and the last offer must not replace any of them.
    for (std::uint16_t i = 0; i < 11; ++i)
    {
        // A hire offer is seven bytes: the id, a 16-bit name at offset 1 and a 32-bit number at
        // offset 3.
        Bytes m = {0x4E, 0, 0, 0, 0, 0, 0};
        WriteLe16(&m[1], static_cast<std::uint16_t>(100 + i));
        WriteLe32(&m[3], i);
        NpcOnHireInfo(m.data(), static_cast<int>(m.size()));
    }
    NpcOnHireInfo(nullptr, 7);
    // The pointer is fetched once and read again after the clearing, so the list must keep its
    // storage and mark its entries unused in place.
    const NpcHireEntry* list = NpcGetHireList();
    for (int i = 0; i < NPC_HIRE_ENTRIES; ++i)
        EXPECT_EQ(list[i].nameId, 100 + i);
    NpcClearHireList();
    for (int i = 0; i < NPC_HIRE_ENTRIES; ++i)
        EXPECT_EQ(list[i].inUse, 0u);
}

// Compares the whole menu of each class in order. The quest cases repeat a class with one flag
// set, to show which row that flag adds.
TEST_F(NpcMenu, EachClassShowsItsEntriesAndTheQuestRowsChangeThem)
{
    struct Case
    {
        std::uint32_t cls;
        Bytes image;
        std::vector<std::uint16_t> ids; // before the closing entry
    };
    const Bytes none(QUEST_IMAGE_SIZE);
    // With no flags class 155 has only the talk row; flag 0 of quest 6 adds 3382. For class 154
    // flag 1 of quest 3 adds 4017, while flag 0 of the same quest adds nothing.
    const std::vector<Case> cases = {
        {148, none, {3381, 3396}},
        {154, none, {3381, 3334}},
        {147, none, {3381, 3396, 3398}},
        {514, none, {3381, 3398}},
        {198, none, {3381, 3397}},
        {252, none, {3381, 3397, 3396}},
        {175, none, {3381, 3383}},
        {257, none, {3334}},
        {405, none, {3396, 3398}},
        {155, none, {3381}},
        {999, none, {3381, 3396}}, // no record of its own: the first one
        {155, sQuestImage({{6, 0}}), {3381, 3382}},
        {154, sQuestImage({{3, 1}}), {3381, 3334, 4017}},
        {150, sQuestImage({{2, 0}}), {3381, 3397}},
        {210, sQuestImage({{14, 0}}), {3381, 3384}},
        {154, sQuestImage({{3, 0}}), {3381, 3334}}, // the wrong flag of the quest
    };
    std::uint32_t id = 100;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("class " + std::to_string(c.cls));
        // Each case gets a new unit id, starting at 101, so no case meets the unit of an earlier
        // one.
        Npc(++id, c.cls);
        Talk(id, c.image);
        std::vector<std::uint16_t> all = c.ids;
        // The closing entry 4142 ends every menu in the table, so it is added here instead of
        // being repeated in each row.
        all.push_back(4142);
        std::vector<std::string> want;
        for (std::uint16_t s : all)
            want.push_back(sUtf8(StringTableGet(s)));
        EXPECT_EQ(sEntries(NpcMenuDialog()), want);
        NpcMenuEnd();
    }
    // The next talk resets what the quest rows added (class 155 keeps only talk).
    Npc(++id, 155);
    Talk(id);
    EXPECT_EQ(sEntries(NpcMenuDialog()), sTexts({3381, 4142}));
}

TEST_F(NpcMenu, AnIdentifierWithNothingToIdentifyOffersOnlyTalk)
{
    Npc(60, 265);
    Talk(60);
    // The player carries nothing here, so the identify row is taken out and only talk and the
    // closing entry stay.
    EXPECT_EQ(sEntries(NpcMenuDialog()), sTexts({3381, 4142}));
    // The record's count leaves out the title and the closing entry, and it falls from 2 to 1
    // because the row is removed from the shared record itself. That is why the next talk needs
    // the reset checked below.
    EXPECT_EQ(NpcMenuGetRecord(265)->count, 1);
    NpcMenuEnd();
    NpcMenuResetRecords();
    EXPECT_EQ(NpcMenuGetRecord(265)->count, 2) << "talk and identify come back at the next talk";
}

TEST_F(NpcMenu, TheRevivalEntryTakesTheHireEntrysPlaceAndAnEmptyOfferRemovesItEverywhere)
{
    // The offer arrives before the expansion is switched on and is kept: the menus below show its
    // price of 3500 without a second message.
    NpcOnMerchantValue(1057, 3500);
    Npc(69, 198);
    Talk(69);
    // The three entries are talk, hire and the closing one. The offer is known already, but the
    // row needs an expansion game too.
    EXPECT_EQ(sEntries(NpcMenuDialog()).size(), 3u) << "no revival outside an expansion game";
    NpcMenuEnd();
    SetExpansion(true);
    const std::string revive = "Resurrect your hireling: 3500 gold";
    struct Case
    {
        std::uint32_t cls;
        std::vector<std::string> entries;
    };
    // The revival row takes the place of the hire row 3397 and pushes it down by one. Class 367
    // has no hire row, so there the revival follows the last row before the closing entry.
    const std::vector<Case> cases = {
        {198, {sTexts({3381})[0], revive, sTexts({3397})[0], sTexts({4142})[0]}},
        {252, {sTexts({3381})[0], revive, sTexts({3397})[0], sTexts({3396})[0], sTexts({4142})[0]}},
        {367, {sTexts({3381})[0], revive, sTexts({4142})[0]}}, // no hire entry: last
    };
    std::uint32_t id = 70;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cls);
        Npc(++id, c.cls);
        Talk(id);
        EXPECT_EQ(sEntries(NpcMenuDialog()), c.entries);
        NpcMenuEnd();
    }
    SetExpansion(false);
    // The special value withdraws the offer from the records themselves, with no talk going on.
    // The loop below therefore reads the records and not a menu.
    NpcOnMerchantValue(NPC_NO_REVIVAL, 0);
    for (std::uint32_t cls : {150u, 198u, 252u, 367u, 515u})
        for (int i = 0; i < NpcMenuGetRecord(cls)->count; ++i)
            EXPECT_NE(NpcMenuGetRecord(cls)->entries[i].action, NpcAction::Revive) << cls;
}

TEST_F(NpcMenu, ASentActionCancelsTheTalkFirst)
{
    Npc(80, 175);
    Talk(80);
    sSent.clear();
    // Title, talk, the action, close.
    ASSERT_TRUE(NpcMenuChoose(2));
    // The end of the talk goes out before the action. By then no talk is left for the action to
    // lean on, so its message names NPC 80 itself.
    EXPECT_EQ(sSent, (std::vector<Bytes>{sCmd(0x30, {1, 80}), sCmd(0x38, {0, 80, 1})}));
    EXPECT_FALSE(NpcIsInteracting());
    EXPECT_EQ(DialogGetOpenCount(), 0);
}

TEST_F(NpcMenu, TheHirelingClassesAskForTheirOffersOnEveryBuild)
{
    Npc(90, 198);
    sSent.clear();
    Talk(90);
    // The request for offers follows the start of the talk at once, before any row is chosen. The
    // fixture has switched the expansion off, so the request does not depend on it.
    EXPECT_EQ(sSent, (std::vector<Bytes>{sCmd(0x2F, {1, 90}), sCmd(0x38, {3, 90, 1})}));
}

TEST_F(StoreTransaction, TheButtonsAndTheFirstTabFollowTheNpc)
{
    struct Case
    {
        std::uint32_t cls;
        bool gamble;
        std::vector<std::uint16_t> strings; // of the buttons, 0 for a disabled one
        int tab;
        bool locked;
    };
    // In these rows the lock comes with a first tab other than 0. Of the classes that show
    // buttons, only 154 has the third one enabled, and its fourth is repair-all 10095 where the
    // others have 4144.
    const std::vector<Case> cases = {
        {154, false, {3335, 3336, 3338, 10095}, 1, true}, // repair merchant
        {148, false, {3335, 3336, 0, 4144}, 3, true},     // merchant
        {147, false, {3335, 3336, 0, 4144}, 0, false},
        {147, true, {3335, 3336, 0, 4144}, 0, false}, // gambling: the merchant's set
        {514, true, {3335, 3336, 0, 4144}, 0, false},
        {265, false, {}, 0, false}, // an identifier has none
    };
    std::uint32_t id = 200;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("class " + std::to_string(c.cls) + (c.gamble ? " gambling" : ""));
        Npc(++id, c.cls);
        Talk(id);
        sSent.clear();
        NpcStoreOpen(c.gamble);
        ASSERT_TRUE(GetPanelState(PANEL_STORE));
        // The first word tells the server which stock is wanted: 2 for gambling and 1 for trading.
        EXPECT_EQ(sSent, std::vector<Bytes>{sCmd(0x38, {c.gamble ? 2u : 1u, id, 0})});
        int count = 0;
        const StoreButton* b = StoreGetButtons(&count);
        std::vector<std::uint16_t> strings;
        for (int i = 0; i < count; ++i)
            strings.push_back(b[i].enabled ? b[i].stringId : 0);
        EXPECT_EQ(strings, c.strings);
        EXPECT_EQ(StoreGetTab(), c.tab);
        EXPECT_EQ(StoreTabLocked(), c.locked);
        // The lock is already over at exactly 500 ms. For the rows that opened without a lock the
        // check below holds from the start.
        ClockAdvance(500);
        EXPECT_FALSE(StoreTabLocked()) << "the lock lasts 500 ms";
        // Closed through the panel manager and not through the menu, so the store's own close
        // handling has to end the talk.
        SetPanelState(PANEL_STORE, PANEL_CLOSE, 0);
        EXPECT_FALSE(NpcIsInteracting()) << "closing the store ends the talk";
        EXPECT_FALSE(GetPanelState(PANEL_NPC_MENU));
    }
}

TEST_F(StoreTransaction, RepairAllGoesOutAtOnceAtMostOnceInTwoSeconds)
{
    Npc(300, 154);
    Talk(300);
    NpcStoreOpen(false);
    sSent.clear();
    // Button 3 acts on its click alone; no item has to be chosen first. The message therefore goes
    // out and the wait box stands when the call returns.
    ASSERT_TRUE(StoreClickButton(3));
    EXPECT_EQ(sSent, std::vector<Bytes>{sCmd(0x35, {300, 0, 0, 0x80000000u})});
    EXPECT_TRUE(StoreWaitDialog());
    StoreOnTransactionResult(Result(2).data(), 15);
    EXPECT_FALSE(StoreWaitDialog()) << "a repair's success returns to the store";
    EXPECT_EQ(NpcGetStage(), NPC_STAGE_STORE);
    sSent.clear();
    // The time counts from the first click: 1999 ms later a click is ignored, and 1 ms after that
    // one goes out. The ignored click therefore does not start the two seconds anew.
    ClockAdvance(1999);
    StoreClickButton(3);
    EXPECT_TRUE(sSent.empty());
    ClockAdvance(1);
    StoreClickButton(3);
    EXPECT_EQ(sSent.size(), 1u);
}

// The chosen action is the inventory's click mode (a click on the player's item then sells or
// repairs it instead of lifting it), the pressed button draws its second frame, and a second
// click on it lets it go.
TEST_F(StoreTransaction, TheChosenButtonIsTheInventorysClickModeAndDrawsPressed)
{
    Npc(330, 154);
    Talk(330);
    NpcStoreOpen(false);
    EXPECT_EQ(InvGetPanelMode(), INV_MODE_STORE);
    struct Step
    {
        int button;
        std::uint32_t mode;
        std::vector<int> frames;
    };
    // The frames at rest are 2, 4, 6 and 18, and the chosen button adds one, so choosing button 1
    // gives 2, 5, 6, 18. The steps build on one another: the last one releases what the third one
    // chose.
    const std::vector<Step> steps = {
        {0, INV_MODE_BUY, {3, 4, 6, 18}},
        {1, INV_MODE_SELL, {2, 5, 6, 18}},
        {2, INV_MODE_REPAIR, {2, 4, 7, 18}},
        {2, INV_MODE_STORE, {2, 4, 6, 18}}, // clicked again: let go
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE("button " + std::to_string(s.button));
        ASSERT_TRUE(StoreClickButton(s.button));
        EXPECT_EQ(InvGetPanelMode(), s.mode);
        std::vector<int> frames;
        for (int i = 0; i < 4; ++i)
            frames.push_back(StoreButtonFrame(i));
        EXPECT_EQ(frames, s.frames);
    }
    // Chooses repair once more, so the store is closed with an action still active and the close
    // has to clear more than the resting store mode.
    StoreClickButton(2);
    SetPanelState(PANEL_STORE, PANEL_CLOSE, 0);
    EXPECT_EQ(InvGetPanelMode(), INV_MODE_PLAIN) << "the closed store leaves the plain inventory";
    // A close does not take the stash's mode away.
    InvSetPanelMode(INV_MODE_STASH);
    // The reset runs with the stash's mode set, and must give back the plain mode only when the
    // mode in force is one of the store's own.
    NpcStoreCloseReset();
    EXPECT_EQ(InvGetPanelMode(), INV_MODE_STASH);
    InvSetPanelMode(INV_MODE_PLAIN);
}

TEST_F(StoreTransaction, TheButtonRowsLayoutAndTheHoveredCaption)
{
    // Left edges by number of buttons. Two buttons use the places 169 and 273 and leave 221 empty;
    // the fourth button is added on the left at 116.
    const std::vector<std::vector<int>> lefts = {{273}, {169, 273}, {169, 221, 273}, {116, 169, 221, 273}};
    for (int count = 1; count <= 4; ++count)
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(StoreButtonLeft(count, i), lefts[count - 1][i]) << count << " " << i;
    // Out of range gives -1, both for an empty row and for an index equal to the count.
    EXPECT_EQ(StoreButtonLeft(0, 0), -1);
    EXPECT_EQ(StoreButtonLeft(4, 4), -1);

    const int y = UiGetScreenHeight() - 87 + UiGetOffsetY();
    // Points 20 pixels into a button of a four-button row and asks the open store for its caption,
    // so the same lambda serves both NPCs below. A dash stands for "no caption", which keeps that
    // apart from an empty text.
    auto caption = [&](int button) -> std::string
    {
        UChar text[256] = {};
        if (!StoreButtonCaption(UiGetOffsetX() + StoreButtonLeft(4, button) + 20, y, text, 256))
            return "-";
        return sUtf8(text);
    };
    Npc(340, 154);
    Talk(340);
    NpcStoreOpen(false);
    // Nothing of the player's needs work: repairing all costs nothing.
    EXPECT_EQ(caption(3), "Repair all: 0");
    EXPECT_EQ(caption(2), sUtf8(StringTableGet(3338)));
    UChar text[8] = {};
    EXPECT_FALSE(StoreButtonCaption(UiGetOffsetX() + 5, y, text, 8)) << "left of the buttons";
    SetPanelState(PANEL_STORE, PANEL_CLOSE, 0);

    Npc(341, 148);
    Talk(341);
    NpcStoreOpen(false);
    EXPECT_EQ(caption(2), "-") << "a disabled button has no caption";
    EXPECT_EQ(caption(3), sUtf8(StringTableGet(4144)));
    SetPanelState(PANEL_STORE, PANEL_CLOSE, 0);
}

// A click in the tab row shows a tab with goods and lifts the opening lock; a tab without
// goods, the shown one and points off the row change nothing.
TEST_F(StoreTransaction, AClickedTabWithGoodsIsShownAndHolds)
{
    Npc(350, 148);
    Talk(350);
    NpcStoreOpen(false);
    ASSERT_EQ(StoreGetTab(), 3);
    ASSERT_TRUE(StoreTabLocked());
    // The NPC's goods by page, as each frame counts them (this NPC's copy holds none).
    const int counts[INV_STORE_PAGES] = {2, 0, 1, 4, 0};
    // The tab row is found from the bottom of the screen and the panel offsets, so the points
    // below hold at any screen size the panel supports.
    const int y = UiGetScreenHeight() - 460 + UiGetOffsetY(), ox = UiGetOffsetX();
    struct Case
    {
        int x, y;
        bool inRow;
        int tab;
    };
    // A tab is 80 pixels wide here: 79 is still tab 0, 100 is tab 1, 170 tab 2 and 250 tab 3,
    // while 330 lies beyond all of them. The cases run in order, so a tab chosen in one is the
    // shown tab of the next.
    const std::vector<Case> cases = {
        {ox + 100, y, true, 3},      // tab 1 holds nothing
        {ox + 250, y, true, 3},      // the shown tab
        {ox + 10, y - 40, false, 3}, // above the row
        {ox + 170, y, true, 2},      // goods: shown
        {ox + 79, y, true, 0},       // the last pixel of tab 0
        {ox + 330, y, false, 0},     // past the store's half
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x - ox) + " " + std::to_string(c.y - y));
        // Stands for the per-frame choice by counts, run before each click. A tab that was clicked
        // has to survive this call in the rounds after it.
        InvChooseStoreTabByCounts(counts, StoreGetTab());
        // The return value tells whether the point lies in the row, not whether the tab changed:
        // tab 1 has no goods, yet a click on it gives true.
        EXPECT_EQ(StoreClickTab(c.x, c.y), c.inRow);
        EXPECT_EQ(StoreGetTab(), c.tab);
    }
    EXPECT_FALSE(StoreTabLocked()) << "a chosen tab holds";
    SetPanelState(PANEL_STORE, PANEL_CLOSE, 0);
}

TEST_F(StoreTransaction, RefusalsShowTheirTextAndAnyOtherCodeTheGeneralOne)
{
    // Only 7, 8, 10, 11, 12, 15 and 16 have a text of their own. The rest of the listed codes, 255
    // among them, give the general text 3361.
    const std::vector<std::pair<int, std::uint16_t>> texts = {{7, 3358},  {8, 3358},  {9, 3361},  {10, 3356},
                                                              {11, 3360}, {12, 3362}, {13, 3361}, {14, 3361},
                                                              {15, 3363}, {16, 3357}, {17, 3361}, {255, 3361}};
    for (const auto& [code, text] : texts)
        EXPECT_EQ(StoreRefusalText(static_cast<std::uint8_t>(code)), text) << code;

    Npc(310, 154);
    Talk(310);
    NpcStoreOpen(false);
    StoreClickButton(3);
    // Code 12 maps to 3362 in the table above, so the box must show exactly that text while the
    // store's mode and the talk's stage both change to the refusal.
    StoreOnTransactionResult(Result(12).data(), 15);
    ASSERT_TRUE(StoreResultDialog());
    EXPECT_EQ(sUtf8(StoreResultDialog()->entries[0].text), sUtf8(StringTableGet(3362)));
    EXPECT_EQ(StoreGetMode(), STORE_MODE_REFUSAL);
    EXPECT_EQ(NpcGetStage(), NPC_STAGE_REFUSAL);
    // Closing the refusal undoes both halves of that state: the store's mode returns to idle and
    // the talk to the store stage, so the player can go on trading.
    StoreResultClose();
    EXPECT_EQ(StoreGetMode(), STORE_MODE_IDLE);
    EXPECT_EQ(NpcGetStage(), NPC_STAGE_STORE);
    // Closing the store while a refusal shows ends the talk, not the program.
    StoreClickButton(3);
    // Repair-all goes out at most once in two seconds, so the clock has to pass that limit before
    // the next click can start the transaction that is refused below.
    ClockAdvance(2000);
    StoreClickButton(3);
    StoreOnTransactionResult(Result(9).data(), 15);
    ASSERT_TRUE(StoreResultDialog());
    SetPanelState(PANEL_STORE, PANEL_CLOSE, 0);
    EXPECT_EQ(DialogGetOpenCount(), 0);
    EXPECT_FALSE(NpcIsInteracting());
}

TEST_F(StoreTransaction, AnswersOutOfStepAndModeStepsOutOfOrderChangeNothing)
{
    Npc(320, 148);
    Talk(320);
    NpcStoreOpen(false);
    // No transaction is pending, so each of the 256 codes must leave the store as it was, the
    // success codes included. Item 999 does not exist either.
    for (int code = 0; code < 256; ++code)
        StoreOnTransactionResult(Result(static_cast<std::uint8_t>(code), 999).data(), 15);
    // One byte short of the full 15.
    StoreOnTransactionResult(Result(0).data(), 14);
    EXPECT_EQ(NpcGetStage(), NPC_STAGE_STORE);
    EXPECT_EQ(StoreGetMode(), STORE_MODE_IDLE);
    EXPECT_EQ(DialogGetOpenCount(), 0);
    // Neither step fits the idle mode: nothing was prepared that could be marked as sent, and no
    // refusal is showing that could end.
    StoreMarkSent();
    StoreEndRefusal();
    EXPECT_EQ(StoreGetMode(), STORE_MODE_IDLE);
    // Nothing pending: a send does nothing.
    sSent.clear();
    StoreSendTransaction(true, false);
    EXPECT_TRUE(sSent.empty());
}

TEST_F(StoreTransaction, AnUnansweredTransactionLeavesTheGameAfterSixtySecondsEvenAcrossTheClocksWrap)
{
    // The second start lies 30001 ms before the 32-bit clock returns to 0, so 60000 ms later it
    // reads 29999. A deadline computed as start plus limit would seem long past at once; the
    // unsigned difference still gives 60000.
    for (std::uint32_t start : {1000000u, 0xFFFFFFFFu - 30000u})
    {
        SCOPED_TRACE(start);
        ClockSetManual(start);
        sLeaves = 0;
        Npc(330, 154);
        Talk(330);
        NpcStoreOpen(false);
        StoreClickButton(3);
        ASSERT_TRUE(StoreWaitDialog());
        ClockAdvance(59999);
        // The limit is noticed by NpcMenuUpdate and not by the clock, so each advance is followed
        // by an update. At 59999 ms nothing happens, and at 60000 the game is left.
        NpcMenuUpdate();
        EXPECT_EQ(sLeaves, 0);
        ClockAdvance(1);
        NpcMenuUpdate();
        EXPECT_EQ(sLeaves, 1);
        // Ends the round completely, so the next start value begins with a new talk and a new
        // wait.
        NpcMenuEnd();
        SetPanelState(PANEL_STORE, PANEL_CLOSE, 0);
    }
}

TEST_F(WaypointPanel, TheActsWaypointsAreListedHereActiveAndInactive)
{
    WaypointRecord* r = WaypointAlloc(0);
    WaypointSetFlag(r, 0);
    WaypointSetFlag(r, 1);
    // The menu message has 21 bytes: 0x63, the object's id at offset 1 and the waypoint image from
    // offset 5 to the end.
    Bytes m(21, 0);
    m[0] = 0x63;
    WriteLe32(&m[1], 777);
    WaypointWriteImage(r, &m[5]);
    WaypointFree(0, r);
    WaypointOnMenuMessage(m.data(), static_cast<int>(m.size()));
    ASSERT_TRUE(GetPanelState(PANEL_WAYPOINTS));
    const WaypointPanelEntry* e = nullptr;
    ASSERT_EQ(WaypointGetEntries(&e), 3);
    // The town where the hero stands, the wood touched before, the cave not yet reached.
    EXPECT_EQ(e[0].levelId, 1u);
    EXPECT_FALSE(e[0].active);
    EXPECT_EQ(e[1].levelId, 3u);
    EXPECT_TRUE(e[1].active);
    EXPECT_EQ(e[2].levelId, 9u);
    EXPECT_FALSE(e[2].active);
    // Two waypoints were flagged, but only one counts as active, because the other one belongs to
    // the level the player is in.
    EXPECT_EQ(WaypointActiveCount(), 1);

    // Pressing on one row and releasing on another sends nothing; the same row travels.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The rows' positions are asked from the panel, so the clicks follow its layout. This works
    // only while the list is built and open.
    WaypointRowCentre(0, &x0, &y0);
    WaypointRowCentre(1, &x1, &y1);
    Send(WM_LBUTTONDOWN, 0, MAKELPARAM(x1, y1));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(x0, y0));
    EXPECT_TRUE(sSent.empty());
    EXPECT_TRUE(GetPanelState(PANEL_WAYPOINTS));
    Send(WM_LBUTTONDOWN, 0, MAKELPARAM(x1, y1));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(x1, y1));
    // The answer carries the object's id from the menu, 777, and level 3 of the row clicked, which
    // is the level's number and not the row's.
    EXPECT_EQ(sSent, std::vector<Bytes>{sCmd(0x49, {777, 3})});
    EXPECT_FALSE(GetPanelState(PANEL_WAYPOINTS));
    WaypointSendCancel();
    EXPECT_EQ(sSent.size(), 1u) << "one answer per menu";
}

TEST_F(WaypointPanel, EveryOtherCloseAnswersZeroOnceAndARefusedPanelNothing)
{
    Bytes m(21, 0);
    m[0] = 0x63;
    WriteLe32(&m[1], 5);
    // The header is the first two bytes of the image. Without it the menu would be refused, as the
    // altered copy further down is; the rest stays zero and flags no waypoint.
    WriteLe16(&m[5], WAYPOINT_HEADER_VALID);
    struct Case
    {
        const char* what;
        void (*close)();
    };
    const std::vector<Case> cases = {
        {"a typed character", [] { Send(WM_CHAR, 'a'); }},
        {"a click on the right half", [] { Send(WM_LBUTTONDOWN, 0, MAKELPARAM(500, 100)); }},
        {"the panel manager", [] { CloseAllPanels(0, 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        sSent.clear();
        WaypointOnMenuMessage(m.data(), static_cast<int>(m.size()));
        ASSERT_TRUE(GetPanelState(PANEL_WAYPOINTS));
        Send(WM_CHAR, 9); // a Tab is left to others
        ASSERT_TRUE(GetPanelState(PANEL_WAYPOINTS));
        c.close();
        EXPECT_FALSE(GetPanelState(PANEL_WAYPOINTS));
        // The panel is closed a second time on purpose. The single message expected below shows
        // that only the first close answers, with level 0 for no travel.
        SetPanelState(PANEL_WAYPOINTS, PANEL_CLOSE, 0);
        EXPECT_EQ(sSent, std::vector<Bytes>{sCmd(0x49, {5, 0})});
    }
    // A bad header, or the NPC menu holding the screen: the menu is not answered.
    sSent.clear();
    Bytes bad = m;
    WriteLe16(&bad[5], 999);
    WaypointOnMenuMessage(bad.data(), 21);
    // One byte short of 21, with a valid header, so the length alone is the reason for the
    // refusal.
    WaypointOnMenuMessage(m.data(), 20);
    EXPECT_FALSE(GetPanelState(PANEL_WAYPOINTS));
    Npc(50, 148);
    Talk(50);
    // Drops the messages of the talk itself, so that what is recorded afterwards belongs to the
    // waypoint menu.
    sSent.clear();
    WaypointOnMenuMessage(m.data(), 21);
    EXPECT_FALSE(GetPanelState(PANEL_WAYPOINTS));
    NpcMenuEnd();
    sSent.clear();
    // A menu that was refused leaves no open question behind, so the cancel finds nothing to
    // answer.
    WaypointSendCancel();
    EXPECT_TRUE(sSent.empty());
}

TEST_F(WaypointPanel, ATabOfAnUnreachedActShowsTheHighestReachedOneBelowIt)
{
    struct Case
    {
        std::vector<std::pair<unsigned, unsigned>> flags;
        std::uint32_t wanted, shown;
    };
    // Quests 7, 15, 23 and 28 open the second to fifth act, and each act needs the ones before it.
    // With 7 alone, tab 3 falls back to 1; with 15 alone, tab 2 falls back to 0. A tab beyond the
    // last, such as 9, gives 0 and not the highest reached.
    const std::vector<Case> cases = {
        {{}, 3, 0},
        {{{7, 0}}, 3, 1},
        {{{7, 0}, {15, 0}, {23, 0}}, 3, 3},
        {{{7, 0}, {15, 0}, {23, 0}, {26, 0}}, 4, 3}, // the fifth tab drawn, the fourth shown
        {{{7, 0}, {15, 0}, {23, 0}, {28, 0}}, 4, 4},
        {{{15, 0}}, 2, 0}, // the chain needs every act before
        {{{7, 0}}, 9, 0},
    };
    for (const Case& c : cases)
    {
        const Bytes image = sQuestImage(c.flags);
        // Each image replaces the flags of the case before, so acts opened there do not stay open
        // here.
        NpcOnQuestFlags(6, 0, image.data(), 0);
        WaypointSetActTab(c.wanted);
        EXPECT_EQ(WaypointGetActTab(), c.shown) << c.wanted;
    }
}

using TradePrompts = TownPanels;

namespace
{
// A trade command is seven bytes with a 16-bit action, so sCmd with its 32-bit words cannot build
// it.
Bytes sTrade(std::uint16_t action, std::uint32_t value = 0)
{
    Bytes m(7, 0);
    m[0] = 0x4F;
    WriteLe16(&m[1], action);
    WriteLe32(&m[3], value); // as the server reads it
    return m;
}
// Plays one step of the trade as the server sends it: 0x77 and a single subtype byte.
void sSubtype(int subtype)
{
    const std::uint8_t m[2] = {0x77, static_cast<std::uint8_t>(subtype)};
    TradeOnActionMessage(m, 2);
}
} // namespace

TEST_F(TradePrompts, ARequestReceivedIsAcceptedThenTheTradeRunsToTheWait)
{
    Bytes request(21, 0);
    request[0] = 0x78;
    for (int i = 1; i <= 16; ++i)
        request[static_cast<std::size_t>(i)] = 'A' + static_cast<std::uint8_t>(i); // no terminator
    WriteLe32(&request[17], 9);
    TradeOnRequestMessage(request.data(), 21);
    // The 16 name bytes run from 'B' to 'Q'. Fifteen of them are kept, so the name ends at 'P',
    // and a terminator is added that the message does not carry.
    EXPECT_EQ(sUtf8(TradeGetPartnerName()), "BCDEFGHIJKLMNOP") << "cut at 15 and ended";
    // The name came in a message of its own before this one. Subtype 1 then opens the prompt that
    // asks about it.
    sSubtype(1);
    EXPECT_EQ(TradeGetState(), TRADE_THEIR_REQUEST);
    ASSERT_TRUE(TradePromptB());
    EXPECT_EQ(sEntries(TradePromptB()), sTexts({3401, 3400}));
    EXPECT_TRUE(GetPanelState(PANEL_TRADE));
    TradeAcceptRequest();
    EXPECT_EQ(TradeGetState(), TRADE_TRADING);
    // Subtype 6 while already trading changes nothing that is seen here; subtype 5 is the
    // partner's acceptance.
    sSubtype(6);
    sSubtype(5);
    EXPECT_EQ(TradeGetState(), TRADE_PARTNER_ACCEPTED);
    // The starting values of own and partner are the opposite of what is expected, so a call that
    // wrote nothing would fail the checks.
    bool own = true, partner = false, locked = true;
    TradeGetMarks(&own, &partner, &locked);
    EXPECT_FALSE(own);
    EXPECT_TRUE(partner);
    // Stat 14 is the gold that limits an offer: with 250 in it, an offer of 900 becomes 250.
    CStatsSetUnitStat(player_, 14, 250);
    TradeOfferGold(900);
    EXPECT_EQ(TradeGetState(), TRADE_TRADING) << "a new offer withdraws the partner's acceptance";
    TradeOfferGold(900);
    EXPECT_EQ(TradeGetOwnGold(), 250u) << "no more than the player has";
    TradeAccept();
    // The whole conversation in order, from accepting the request to accepting the trade. The 900
    // asked for does not appear in it; both the offer and the final acceptance carry 250.
    EXPECT_EQ(sSent, (std::vector<Bytes>{sTrade(3), sTrade(8, 0), sTrade(7), sTrade(8, 250), sTrade(4, 250)}));
    // The wait after an acceptance has no limit, and holds the trade screen open.
    ClockAdvance(100000);
    EXPECT_TRUE(TradeIsWaiting());
    EXPECT_EQ(sLeaves, 0);
    // The panel manager answers 0, a refused change: during the wait the trade screen cannot be
    // closed from this side, and it goes only with the server's next step.
    EXPECT_EQ(SetPanelState(PANEL_TRADE, PANEL_CLOSE, 0), 0u);
    sSubtype(12);
    EXPECT_EQ(TradeGetState(), TRADE_NONE);
    EXPECT_FALSE(GetPanelState(PANEL_TRADE));
    EXPECT_EQ(DialogGetOpenCount(), 0);
}

TEST_F(TradePrompts, ARequestIsDeclinedWithoutABoxWhileTheHandsOrTheScreenAreBusy)
{
    // Each case pairs a way to make the player busy with its undoing, so one reason at a time is
    // in force when the request arrives.
    struct Case
    {
        const char* what;
        void (*busy)();
        void (*undo)();
    };
    const std::vector<Case> cases =
        {
            {"an item held", [] { CursorSetItem(CUnitCreate(901, 0, 100, 100, CUNIT_ITEM, 0)); },
             [] { CursorSetItem(nullptr); }},
            {"a dialog open",
             []
             {
        DialogOpen(
            10, 10, [] {}, nullptr, false, false, true, 0, 0, false, false);
             },
             [] { DialogCloseTop(); }},
            {"the chat line open", [] { SetPanelState(PANEL_CHAT, PANEL_OPEN, 0); },
             [] { SetPanelState(PANEL_CHAT, PANEL_CLOSE, 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        sSent.clear();
        c.busy();
        sSubtype(1);
        EXPECT_EQ(sSent, std::vector<Bytes>{sTrade(2)});
        EXPECT_EQ(TradeGetState(), TRADE_NONE);
        EXPECT_FALSE(TradePromptB());
        c.undo();
    }
}

TEST_F(TradePrompts, ADeclineWaitsThirtySecondsForTheServerThenLeavesTheGame)
{
    // The second start is 10001 ms before the clock wraps, so the thirty seconds run across zero
    // and end near 19999.
    for (std::uint32_t start : {1000000u, 0xFFFFFFFFu - 10000u})
    {
        SCOPED_TRACE(start);
        ClockSetManual(start);
        sLeaves = 0;
        sSubtype(0);
        ASSERT_TRUE(TradePromptA());
        EXPECT_EQ(sEntries(TradePromptA()), sTexts({3400}));
        // A second request while one is pending is turned down and starts the wait.
        sSubtype(1);
        EXPECT_EQ(TradeGetState(), TRADE_WAITING);
        // At exactly 30000 ms the wait still goes on, and it ends at 30001. This differs from the
        // store's limit, which is reached at exactly 60000.
        ClockAdvance(30000);
        EXPECT_TRUE(TradeIsWaiting());
        EXPECT_EQ(sLeaves, 0);
        ClockAdvance(1);
        // The limit is checked inside TradeIsWaiting. The call that finds it passed still answers
        // true, and within that call the game is left, the state cleared and the box closed.
        EXPECT_TRUE(TradeIsWaiting());
        EXPECT_EQ(sLeaves, 1);
        EXPECT_EQ(TradeGetState(), TRADE_NONE);
        EXPECT_EQ(DialogGetOpenCount(), 0);
    }
}

// Plays each of the 256 subtypes in each of the six states, 1536 rounds, and checks what must hold
// in any state rather than one particular outcome.
TEST_F(TradePrompts, EverySubtypeInEveryStateLeavesAConsistentState)
{
    for (int state = 0; state < 6; ++state)
        for (int subtype = 0; subtype < 256; ++subtype)
        {
            TradeClose(false);
            TradeResetState();
            // Into the state by the server's own steps.
            static const std::vector<std::vector<int>> kPaths = {{}, {0}, {1}, {0, 6}, {0, 6, 5}, {0, 6, 5, -1}};
            // The index is the state wanted and the path holds the subtypes that lead to it; -1
            // stands for the player's own acceptance, which is a call and not a message. Path 5,
            // {0, 6, 5, -1}, goes from a request through the trade and the partner's acceptance to
            // the wait.
            for (int step : kPaths[static_cast<std::size_t>(state)])
                step < 0 ? TradeAccept() : sSubtype(step);
            sSubtype(subtype);
            const TradeState now = TradeGetState();
            EXPECT_TRUE(now == TRADE_NONE || now == TRADE_OWN_REQUEST || now == TRADE_THEIR_REQUEST ||
                        now == TRADE_TRADING || now == TRADE_PARTNER_ACCEPTED || now == TRADE_WAITING);
            EXPECT_LE(DialogGetOpenCount(), 1);
            // A prompt and its state belong together in both directions: no box may outlive its
            // request, and no request may stand without its box.
            EXPECT_EQ(TradePromptA() != nullptr, now == TRADE_OWN_REQUEST) << state << " " << subtype;
            EXPECT_EQ(TradePromptB() != nullptr, now == TRADE_THEIR_REQUEST) << state << " " << subtype;
            // Closed after each round, so a panel that one subtype opened cannot influence the
            // next.
            SetPanelState(PANEL_STASH, PANEL_CLOSE, 0);
            SetPanelState(PANEL_CUBE, PANEL_CLOSE, 0);
        }
}

TEST_F(TradePrompts, OutsideTownTheOpenTradeIsCancelled)
{
    sSubtype(0);
    sSubtype(6);
    ASSERT_EQ(TradeGetState(), TRADE_TRADING);
    sSent.clear();
    // The place is checked while drawing. No message and no click is needed for the cancel, which
    // goes out as action 2.
    DrawTradePrompts(); // the player stands in no town room here
    EXPECT_EQ(sSent, std::vector<Bytes>{sTrade(2)});
    EXPECT_EQ(TradeGetState(), TRADE_NONE);
    EXPECT_FALSE(GetPanelState(PANEL_TRADE));
}

namespace
{
// The dialogue the server gives an NPC: {value, kind} nodes (kind 0 a speech, 1 a prompt, 2 a topic).
void sDialogue(std::initializer_list<std::pair<std::uint16_t, std::uint32_t>> nodes)
{
    // The nodes go through the text list and its packer, so the handler gets the packed form and
    // not a hand-made byte array. The list is only needed until the packing is done.
    TextList* list = TextAllocList(0);
    for (const auto& node : nodes)
        TextListAdd(list, node.first, node.second);
    std::uint8_t packed[TEXT_PACKED_SIZE] = {};
    TextPackList(list, packed);
    TextFreeList(list);
    TextScrollOnDialogue(packed);
}

// The shown speech ends by itself; 1 when a follow-up opened.
int sSpeechEnds() { return TextScrollEnd() ? 1 : 0; }
// A click skipped it.
void sSpeechClickedAway()
{
    // Closing the scroll and telling the NPC code are two steps. The second one carries the fact
    // that the speech was clicked away, which ends the talk instead of going on with the chain.
    TextCloseScroll();
    NpcOnSpeechDone(nullptr, 1, 1);
}
} // namespace

TEST_F(NpcInteraction, ASpeechChainTellsEachSpeechAndTheServerThenOpensTheMenu)
{
    Npc(50, 148);
    // The dialogue is delivered before the quest flags, so the speech is already waiting when the
    // talk starts and plays ahead of the menu.
    sDialogue({{123, 0}});
    Talk(50);
    // 0x31 reports a speech as it starts, with the NPC first and then the speech's number.
    EXPECT_EQ(sSent, (std::vector<Bytes>{sCmd(0x2F, {1, 50}), sCmd(0x31, {50, 123})}));
    EXPECT_EQ(TextScrollStringId(), 123);
    EXPECT_FALSE(NpcMenuDialog()) << "the speech comes before the menu";
    sSent.clear();
    // Speech 123 is followed by 126 although the server named only the first, and the follow-up is
    // reported as well. When 126 ends, nothing is left and the menu opens.
    EXPECT_EQ(sSpeechEnds(), 1);
    EXPECT_EQ(sSent, std::vector<Bytes>{sCmd(0x31, {50, 126})});
    EXPECT_EQ(TextScrollStringId(), 126);
    EXPECT_EQ(sSpeechEnds(), 0);
    EXPECT_TRUE(NpcMenuDialog());
    EXPECT_EQ(NpcGetStage(), NPC_STAGE_MENU);
    // The played speeches are kept in the order heard, the follow-up included.
    EXPECT_EQ(std::vector<std::uint16_t>(NpcPlayedSpeeches(), NpcPlayedSpeeches() + NpcPlayedCount()),
              (std::vector<std::uint16_t>{123, 126}));
}

TEST_F(NpcInteraction, AClickThatSkipsASpeechOrAClassThatOnlySpeaksEndsTheTalk)
{
    Npc(50, 148);
    Npc(51, 146);
    struct Case
    {
        std::uint32_t id;
        bool clicked;
    };
    // The merchant appears only with a click, since without one its speech leads on to the menu.
    // The class that only speaks ends its talk either way.
    for (const Case& c : {Case{50, true}, Case{51, false}, Case{51, true}})
    {
        SCOPED_TRACE(c.id);
        sDialogue({{40, 0}});
        Talk(c.id);
        sSent.clear();
        // The cast gives both arms of the conditional the type void.
        c.clicked ? sSpeechClickedAway() : (void)sSpeechEnds();
        EXPECT_EQ(sSent, std::vector<Bytes>{sCmd(0x30, {1, c.id})});
        EXPECT_FALSE(NpcMenuDialog());
        EXPECT_FALSE(NpcChainRunning());
        // An active id of 0 means that no NPC is being talked to.
        EXPECT_EQ(NpcGetActiveId(), 0u);
    }
}

TEST_F(NpcInteraction, AQuestPromptIsHeardOrDeclined)
{
    Npc(50, 148);
    for (bool listen : {true, false})
    {
        SCOPED_TRACE(listen);
        // A node of kind 1 asks first: nothing is spoken until the listening choice is taken.
        sDialogue({{77, 1}});
        Talk(50);
        Dialog* prompt = NpcQuestPromptDialog();
        ASSERT_TRUE(prompt);
        ASSERT_EQ(prompt->entryCount, 3);
        EXPECT_FALSE(prompt->entries[0].selectable);
        EXPECT_EQ(DialogGetSelected(prompt), 1) << "the listening choice is offered first";
        EXPECT_EQ(sUtf8(prompt->entries[2].text), sTexts({4142})[0]);
        sSent.clear();
        // The choices are called as a click would call them. The action closes the prompt, so the
        // local pointer must not be used afterwards and the box is asked for again.
        prompt->entries[listen ? 1 : 2].action();
        // Both answers report the prompt's number, so declining also tells the server. Only the
        // first message is checked here.
        EXPECT_EQ(sSent.front(), sCmd(0x31, {50, 77}));
        EXPECT_FALSE(NpcQuestPromptDialog());
        if (listen)
        {
            EXPECT_EQ(TextScrollStringId(), 77);
            EXPECT_EQ(NpcGetStage(), NPC_STAGE_NONE) << "no speech follows the prompt's";
        }
        else
            EXPECT_EQ(NpcGetActiveId(), 0u);
        NpcMenuEnd();
    }
}

TEST_F(NpcInteraction, TheQuestPromptsTitleSwapsTheCaseOfItsLetters)
{
    // The pairs show separate rules by range: 'K' goes to 'k' while the small ASCII letters stay,
    // 0xE9 goes 0x20 down to 0xC9, 0x9A and 0x9C go 0x10 down, and 0xFF goes to 0x9F. 0xC9, the
    // division sign 0xF7, the space and the digit are left as they are.
    const std::uint16_t name[] = {'K', 'a', 'e', 'l', ' ', 0xC9, 0xE9, 0xF7, 0xFF, 0x9A, 0x9C, '9', 0};
    const std::uint16_t want[] = {'k', 'a', 'e', 'l', ' ', 0xC9, 0xC9, 0xF7, 0x9F, 0x8A, 0x8C, '9', 0};
    std::uint16_t out[16] = {};
    NpcPromptTitleCase(name, out, 16);
    // Thirteen units are compared, so the terminator is checked along with the twelve characters.
    EXPECT_EQ(std::vector<std::uint16_t>(out, out + 13), std::vector<std::uint16_t>(want, want + 13));
}

TEST_F(NpcInteraction, TheGreetingPlaysOncePerNpcAndIsSpecialAfterNews)
{
    Npc(50, 148);
    // The news message is 26 bytes with 16-bit NPC classes from offset 2. The first is the
    // merchant's class and the rest after the second stays zero.
    Bytes news(26, 0);
    news[0] = 0x91;
    WriteLe16(&news[2], 148);
    WriteLe16(&news[4], 60000); // beyond the monster table: ignored
    NpcOnInfo(news.data(), static_cast<int>(news.size()));
    NpcOnInfo(news.data(), 10); // short: ignored
    Talk(50);
    // Three bytes: 0x4D and the NPC's class, not its unit id, as a 16-bit number.
    const Bytes choice = {0x4D, 148, 0};
    EXPECT_EQ(sSent.back(), choice) << "the special greeting tells the server";
    EXPECT_FALSE(NpcSpeechEntryOf(148)->greetOnce);
    // Greeting uses up both marks: the NPC counts as greeted and its news as told.
    EXPECT_FALSE(NpcSpeechEntryOf(148)->newInformation);
    NpcMenuEnd();
    sSent.clear();
    // The news is fresh again, but greetOnce is already spent, so this talk sends just its start.
    NpcOnInfo(news.data(), static_cast<int>(news.size()));
    Talk(50);
    EXPECT_EQ(sSent, std::vector<Bytes>{sCmd(0x2F, {1, 50})}) << "greeted once already";
    // Leaving the town greets again, and ends the talk.
    NpcOnLeaveTown(Npc(52, 148)); // not the player: nothing
    EXPECT_TRUE(NpcMenuDialog());
    NpcOnLeaveTown(player_);
    EXPECT_FALSE(NpcMenuDialog());
    // The mark is set anew when the player leaves, which is what lets the next talk greet again.
    EXPECT_TRUE(NpcSpeechEntryOf(148)->greetOnce);
    EXPECT_EQ(NpcSpeechEntryOf(999), nullptr) << "a class without lines has nothing to greet from";
}

TEST_F(NpcMenu, TheTalkSubmenuOffersWhatTheNpcAndItsDialogueHave)
{
    struct Case
    {
        const char* what;
        std::uint32_t cls;
        bool dialogue;
        std::vector<std::string> entries;
    };
    const std::string topic = sUtf8(StringTableGet(TextGetTopicString(150)));
    // The order of the rows is introduction, gossip, topics and the way back. A row is missing
    // when the NPC has no line for it, and without a dialogue just the way back is left.
    const std::vector<Case> cases = {
        {"the elder", 155, true, {sTexts({3399})[0], sTexts({3395})[0], topic, sTexts({3400})[0]}},
        {"no dialogue: nothing to tell", 155, false, sTexts({3400})},
        {"the captive never introduces itself", 265, true, {sTexts({3395})[0], topic, sTexts({3400})[0]}},
        {"a class without lines offers only its topics", 999, true, {topic, sTexts({3400})[0]}},
    };
    std::uint32_t id = 60;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Npc(++id, c.cls);
        // The talk starts before the dialogue arrives, so the topic goes to the submenu built
        // afterwards.
        Talk(id);
        if (c.dialogue)
            sDialogue({{150, 2}});
        ASSERT_TRUE(NpcMenuChoose(1)); // talk
        EXPECT_FALSE(NpcMenuDialog());
        EXPECT_EQ(sEntries(NpcTalkDialog()), c.entries);
        NpcMenuEnd();
        // Drops the delivered dialogue. Without this the topic of one case would still be there in
        // the next, and the case without a dialogue relies on finding none.
        TextCancel();
    }
}

TEST_F(NpcMenu, TheTalkSubmenusSpeechesAndTheWayBack)
{
    Npc(61, 155);
    Talk(61);
    sDialogue({{150, 2}});
    ASSERT_TRUE(NpcMenuChoose(1));
    Dialog* talk = NpcTalkDialog();
    ASSERT_TRUE(talk);
    // Introduction: the general one for a player of another class than the entry's.
    talk->entries[1].action();
    // Here 0 is the number of the general introduction and not a sign of silence, so the running
    // chain is checked as well.
    EXPECT_EQ(TextScrollStringId(), 0);
    EXPECT_FALSE(NpcTalkDialog());
    EXPECT_TRUE(NpcChainRunning());
    sSent.clear();
    // A speech chosen in the submenu has no follow-up, and its end brings the submenu back, not
    // the main menu. The box is a new one, so it is fetched again.
    EXPECT_EQ(sSpeechEnds(), 0);
    EXPECT_TRUE(sSent.empty()) << "talk speeches are not told to the server";
    ASSERT_TRUE(NpcTalkDialog());
    NpcTalkDialog()->entries[3].action(); // the topic
    EXPECT_EQ(TextScrollStringId(), 150);
    EXPECT_EQ(NpcCurrentSpeech(), 150);
    // Back does nothing while a speech runs, and builds the menu after it.
    ASSERT_FALSE(NpcTalkDialog());
    sSpeechEnds();
    ASSERT_TRUE(NpcTalkDialog());
    // The way back is the last entry, whatever number of topics stands before it.
    const int last = NpcTalkDialog()->entryCount - 1;
    NpcTalkDialog()->entries[last].action();
    EXPECT_FALSE(NpcTalkDialog());
    EXPECT_TRUE(NpcMenuDialog());
    // A player of the entry's class hears the class's introduction.
    player_->classId = 1;
    ASSERT_TRUE(NpcMenuChoose(1));
    NpcTalkDialog()->entries[1].action();
    EXPECT_EQ(TextScrollStringId(), 1);
}

TEST_F(NpcMenu, GossipIsNeverAnIntroductionAnotherClasssLineOrAQuestLineNotEarned)
{
    // The smith's gossip: lines 13 (for player class 0) to 23 (once quest 6 is done).
    for (std::uint32_t seed = 1; seed <= 40; ++seed)
    {
        SCOPED_TRACE(seed);
        // The menu's state is reset while the units still exist; only then are they freed, the
        // player among them.
        NpcMenuReset();
        CUnitFreeAllUnits();
        player_ = CUnitCreateSimple(1000 + seed, 1, 100, 100, "Me");
        SetPlayerUnit(player_);
        Npc(50, 148);
        Talk(50);
        // An empty dialogue adds no topics, so entry 2 of the submenu is the gossip.
        sDialogue({});
        ASSERT_TRUE(NpcMenuChoose(1));
        ASSERT_TRUE(NpcTalkDialog());
        NpcTalkDialog()->entries[2].action(); // gossip
        const std::uint16_t shown = TextScrollStringId();
        // The two ends of the smith's lines are shut out, 13 by the player's class and 23 by the
        // quest not done, which leaves 14 to 22.
        EXPECT_GE(shown, 14);
        EXPECT_LE(shown, 22);
        NpcMenuEnd();
        TextCancel();
    }
}

TEST_F(NpcMenu, TheHireListRollsEachOfferAndHiresOrAsksFirst)
{
    const std::uint16_t archer = StringTableLookupKey("HireArcher01", nullptr);
    // 0 would mean that the key is not in the string table, and the offers below would then name
    // nothing.
    ASSERT_NE(archer, 0);
    Npc(90, 198);
    Talk(90);
    // No offers: the single row, which does nothing.
    ASSERT_TRUE(NpcMenuChoose(2));
    ASSERT_TRUE(NpcHireDialog());
    ListBoxWrapper* list = NpcHireListBox();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetRowCount(), 1);
    EXPECT_EQ(sUtf8(list->Implementation()->Line(0, 0)), sTexts({3365})[0]);
    sSent.clear();
    // The row that says there are no offers still accepts the choice, but nobody is named in it,
    // so nothing is sent and the list stays until it is cancelled.
    EXPECT_TRUE(NpcHireChoose(0));
    EXPECT_TRUE(sSent.empty());
    NpcHireListCancel();
    ASSERT_TRUE(NpcMenuDialog());
    // Two offers of the hireling table's names (the talk's end forgets them).
    auto offers = [archer]
    {
        // The names are two neighbours in the string table, and the numbers 77 and 78 differ, so
        // each row is rolled from its own offer.
        for (std::uint16_t i = 0; i < 2; ++i)
        {
            Bytes m = {0x4E, 0, 0, 0, 0, 0, 0};
            WriteLe16(&m[1], static_cast<std::uint16_t>(archer + i));
            WriteLe32(&m[3], 77u + i);
            NpcOnHireInfo(m.data(), static_cast<int>(m.size()));
        }
    };
    offers();
    CStatsSetUnitStat(player_, 12, 20);
    ASSERT_TRUE(NpcMenuChoose(2));
    list = NpcHireListBox();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetRowCount(), 2);
    const std::string row = sUtf8(list->Implementation()->Line(1, 0));
    // rfind with position 0 tests whether the row begins with the name, as it can only match at
    // the very start.
    EXPECT_EQ(row.rfind(sUtf8(StringTableGet(static_cast<std::uint16_t>(archer + 1))), 0), 0u) << row;
    for (std::uint16_t label : {3368, 3366, 3367, 3369})
        EXPECT_NE(row.find(sTexts({label})[0]), std::string::npos) << row;
    // Without a hireling the choice hires at once and waits for the server.
    sSent.clear();
    EXPECT_TRUE(NpcHireChoose(1));
    // The hire names the NPC and the offer's name id. Row 1 is the second offer, hence archer + 1.
    EXPECT_EQ(sSent, std::vector<Bytes>{sCmd(0x36, {90, archer + 1u})});
    EXPECT_FALSE(NpcHireDialog());
    EXPECT_TRUE(StoreWaitDialog());
    EXPECT_EQ(NpcGetStage(), NPC_STAGE_SERVICE_SENT);
    NpcMenuEnd();
    NpcCloseDialogs();
    // In an expansion game with a hireling to bring back, the hire asks first; No goes back.
    SetExpansion(true);
    NpcOnMerchantValue(1057, 100);
    Talk(90);
    // The offers went away with the end of the first talk, so they are sent again after the new
    // one has started.
    offers();
    // The revival row now stands in the menu ahead of the hire row, which moves from 2 to 3.
    ASSERT_TRUE(NpcMenuChoose(3)); // talk, revival, hire
    sSent.clear();
    EXPECT_TRUE(NpcHireChoose(0));
    EXPECT_TRUE(sSent.empty());
    ASSERT_TRUE(StoreConfirmDialog());
    // Cancelling returns to the list with the offers kept, so the same row can be chosen again.
    // The hire goes out only with the acceptance below.
    StoreConfirmCancel();
    EXPECT_TRUE(NpcHireDialog());
    EXPECT_TRUE(NpcHireChoose(0));
    StoreConfirmAccept();
    EXPECT_EQ(sSent, std::vector<Bytes>{sCmd(0x36, {90, std::uint32_t{archer}})});
    EXPECT_TRUE(StoreWaitDialog());
    SetExpansion(false);
}

TEST_F(NpcMenu, TheQuestEntryAcceptsOrGoesBack)
{
    Npc(95, 148);
    // Both flags together bring up the quest row 11168, which stands third, after the class's own
    // two rows.
    Talk(95, sQuestImage({{1, 0}, {41, 1}}));
    std::vector<std::string> want = sTexts({3381, 3396, 11168, 4142});
    ASSERT_EQ(sEntries(NpcMenuDialog()), want);
    ASSERT_TRUE(NpcMenuChoose(3));
    ASSERT_TRUE(NpcQuestEntryBox());
    EXPECT_EQ(sEntries(NpcQuestEntryBox()), sTexts({3401, 3400}));
    NpcQuestEntryBox()->entries[2].action(); // back
    ASSERT_TRUE(NpcMenuDialog());
    ASSERT_TRUE(NpcMenuChoose(3));
    sSent.clear();
    NpcQuestEntryBox()->entries[1].action(); // accept
    // Accepting works like the other sent actions: the talk is ended first and the request
    // follows, with 0 as its last word.
    EXPECT_EQ(sSent, (std::vector<Bytes>{sCmd(0x30, {1, 95}), sCmd(0x38, {0, 95, 0})}));
    EXPECT_EQ(DialogGetOpenCount(), 0);
}

namespace
{
// This and the two values below are what the party screen is told about the local player. They
// stand outside the fixture because the lambdas that read them capture nothing.
std::uint16_t sStatus = 0;
bool sTown = true;
std::int32_t sLevel = 30;

// Adds a roster with the local player in it, as id 1 and without a party, and helpers that click
// by row and button. The roster's commands go into the same recorder as the others.
class PartyScreen : public TownPanels
{
  protected:
    void SetUp() override
    {
        TownPanels::SetUp();
        RosterClear();
        RosterSetCommandSink(sCapture);
        sStatus = 0, sTown = true, sLevel = 30;
        // The lambdas read the variables each time they are asked, so a test changes the level,
        // the town or the status by plain assignment.
        PartySetSource({[] { return sStatus; }, [] { return sTown; }, [] { return sLevel; }});
        RosterAddPlayer(1, 0, "Me", 30, ROSTER_NO_PARTY, 0, 1, 0, "", "");
    }
    void TearDown() override
    {
        // The source and the sink are taken away before the roster is cleared and before the base
        // fixture goes down, so nothing is sent or asked during the clean-up.
        PartySetSource({});
        RosterSetCommandSink(nullptr);
        RosterClear();
        FreePartyList();
        TownPanels::TearDown();
    }
    // A click at a panel point (the panel's offsets are 0 here).
    static bool Click(int x, int y)
    {
        ZMsgParams p{};
        // Packed like a mouse message: y in the high half and x in the low one. The mask keeps a
        // negative x from spilling into y.
        p.lParam = static_cast<LPARAM>((y << 16) | (x & 0xFFFF));
        PartyOnMouseDown(&p);
        const bool taken = p.handled != 0;
        // Cleared between the press and the release, so each of them has to claim the click for
        // itself before it counts as taken.
        p.handled = 0;
        PartyOnMouseUp(&p);
        return taken && p.handled != 0;
    }
    // Hands out a reference into the panel's own rows. Anything that rebuilds them, such as a
    // change of the roster, ends its use, so callers fetch the row again.
    static const PartyRow& Row(std::uint32_t id)
    {
        for (const PartyRow& r : PartyGetRows())
            if (r.unitId == id)
                return r;
        // A missing row is recorded as a failure, but the test goes on, so there has to be a
        // static empty row to refer to.
        static PartyRow none;
        ADD_FAILURE() << "no row for " << id;
        return none;
    }
    // The centre of a row's button or box.
    static void ClickEntry(std::uint32_t id, int entry)
    {
        // The button's y is its lower edge, so the click goes 10 pixels up. A wide button is hit
        // 26 pixels in and a small box 10.
        const PartyRowButton& b = Row(id).buttons[entry];
        EXPECT_TRUE(Click(b.x + (b.wide ? 26 : 10), b.y - 10));
    }
};

// Expected party messages are built by the protocol encoder from named fields, so the layout is
// not repeated here.
Bytes sPartyAction(std::uint8_t command, std::uint32_t id)
{
    const auto m = ProtoEncodeAs(0x5E, ProtoCmdPartyAction{command, id});
    return Bytes(m.begin(), m.end());
}
// As above for relations: the command selects the relation and the flag switches it on with 1 or
// off with 0.
Bytes sRelation(std::uint8_t command, std::uint8_t flag, std::uint32_t id)
{
    const auto m = ProtoEncodeAs(0x5D, ProtoCmdPartyRelation{command, flag, id});
    return Bytes(m.begin(), m.end());
}
} // namespace

TEST_F(PartyScreen, RowsFollowTheRosterAtMostEightAndShowWhatTheLocalPlayerKeeps)
{
    BuildPartyList();
    EXPECT_TRUE(PartyGetRows().empty()) << "alone in the game: no rows";
    // Ten other players, two more than the panel can show.
    for (std::uint32_t id = 2; id <= 11; ++id)
        RosterAddPlayer(id, 1, ("P" + std::to_string(id)).c_str(), 20, ROSTER_NO_PARTY, 0, 0, 0, "", "");
    ClientPlayerListAddRelation(1, 3);
    // Sets two bits at once in the relation that player 1 keeps towards player 3; below they show
    // as hostile and squelched.
    ClientPlayerListChangeFlags(1, 3, 8 | 4, true);
    const std::vector<PartyRow>& rows = PartyGetRows();
    ASSERT_EQ(rows.size(), 8u) << "the roster's change rebuilt the rows, as many as are drawn";
    // The expected order is read from the roster's own walk, leaving out the local player, so the
    // test does not assume how the roster sorts.
    std::vector<std::uint32_t> order;
    for (RosterEntry* e = RosterGetNext(nullptr); e; e = RosterGetNext(e))
        if (e->unitId != 1)
            order.push_back(e->unitId);
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ(rows[i].unitId, order[i]);
        // Rows are 38 pixels apart from 90 on, so the eighth stands at 356.
        EXPECT_EQ(rows[i].y, 90 + 38 * static_cast<int>(i));
    }
    // The relation flags are read when the rows are built, so the frames below need a new build
    // after the change.
    BuildPartyList();
    EXPECT_EQ(Row(3).buttons[1].frame, 6) << "hostile";
    EXPECT_EQ(Row(3).buttons[4].frame, 10) << "squelched";
    EXPECT_EQ(Row(2).buttons[1].frame, 4);
    EXPECT_EQ(Row(2).buttons[2].frame, 12);
    EXPECT_EQ(Row(2).buttons[3].frame, 0);
}

TEST_F(PartyScreen, ThePartyButtonSendsItsActionByState)
{
    struct Case
    {
        std::uint32_t state;
        std::vector<Bytes> sent;
        std::uint32_t after;
    };
    // States 0 and 4 lead to each other: command 6 turns 0 into 4, and command 7 turns 4 back into
    // 0. States 2 and 3 both end in 1, by commands 8 and 9, and in state 1 the button sends
    // nothing.
    const std::vector<Case> cases = {
        {0, {sPartyAction(6, 2)}, 4},
        {2, {sPartyAction(8, 2)}, 1},
        {3, {sPartyAction(9, 2)}, 1},
        {4, {sPartyAction(7, 2)}, 0},
        {1, {}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        // Adding the same id again puts the entry into the state of the case, whatever the click
        // of the round before left.
        RosterAddPlayer(2, 1, "Amy", 20, ROSTER_NO_PARTY, 0, static_cast<std::uint16_t>(c.state), 0, "", "");
        sSent.clear();
        ClickEntry(2, 0);
        EXPECT_EQ(sSent, c.sent);
        // The state changes with the click itself, in the roster and in the rebuilt row, without
        // an answer from the server.
        EXPECT_EQ(RosterFindEntry(2)->partyState, c.after);
        EXPECT_EQ(Row(2).buttons[0].partyState, c.after);
    }
    // Away from the buttons and on the right half nothing is sent; the right half is left alone.
    sSent.clear();
    EXPECT_TRUE(Click(100, 300));
    EXPECT_FALSE(Click(UiGetScreenWidth() / 2 + 5, 100));
    EXPECT_TRUE(sSent.empty());
}

TEST_F(PartyScreen, TheBoxesSendTheirRelationsWithTheLevelTownAndStatusRules)
{
    RosterAddPlayer(2, 1, "Amy", 20, ROSTER_NO_PARTY, 0, 0, 0, "", "");
    RosterAddPlayer(3, 1, "Low", 5, ROSTER_NO_PARTY, 0, 0, 0, "", "");
    struct Case
    {
        const char* what;
        std::int32_t level;
        bool town;
        std::uint16_t status;
        std::uint32_t id;
        int entry;
        std::vector<Bytes> sent;
    };
    // The order matters, because the boxes toggle: the first click sends hostility with flag 1 and
    // the second takes it back with 0. The refused rows change nothing. The level must reach 9 on
    // both sides, and boxes 1 to 4 send relations 4, 1, 2 and 3.
    const std::vector<Case> cases = {
        {"hostility", 30, true, 0, 2, 1, {sRelation(4, 1, 2)}},
        {"peace again", 30, true, 0, 2, 1, {sRelation(4, 0, 2)}},
        {"a local player of level 8", 8, true, 0, 2, 1, {}},
        {"outside a town", 30, false, 0, 2, 1, {}},
        {"against a player below level 9", 30, true, 0, 3, 1, {}},
        {"squelch outside a town", 30, false, 0, 2, 4, {sRelation(3, 1, 2)}},
        {"squelch off", 30, true, 0, 2, 4, {sRelation(3, 0, 2)}},
        {"relation flag 2", 30, true, 0, 2, 3, {sRelation(2, 1, 2)}},
        {"relation flag 1 without status bit 2", 30, true, 0, 2, 2, {}},
        {"relation flag 1", 30, true, 4, 2, 2, {sRelation(1, 1, 2)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        sLevel = c.level, sTown = c.town, sStatus = c.status;
        // The rules are set before the rows are built and before the click, so both see the same
        // level, town and status.
        BuildPartyList();
        sSent.clear();
        ClickEntry(c.id, c.entry);
        EXPECT_EQ(sSent, c.sent);
    }
}

TEST_F(PartyScreen, TooltipsByBoxAndTheRelationTooltipsFourCasesInBothTextSets)
{
    RosterAddPlayer(2, 1, "Amy", 20, ROSTER_NO_PARTY, 0, 0, 0, "", ""); // second set
    RosterAddPlayer(3, 3, "Bo", 20, ROSTER_NO_PARTY, 0, 0, 0, "", "");  // first set
    struct Case
    {
        bool mine, theirs; // hostility kept by the local player, by the other
        std::uint16_t first, second;
    };
    // The text depends on both directions of hostility, and the two text sets differ only when
    // exactly one side is hostile.
    const Case cases[] = {{false, false, 10115, 10115},
                          {false, true, 10111, 10112},
                          {true, false, 10113, 10114},
                          {true, true, 10110, 10110}};
    for (const Case& c : cases)
        for (std::uint32_t id : {3u, 2u})
        {
            SCOPED_TRACE(std::to_string(c.mine) + std::to_string(c.theirs) + " " + std::to_string(id));
            // The two directions are separate relations: from 1 to the other is what the local
            // player keeps, and the reverse is what the other keeps.
            ClientPlayerListAddRelation(1, id);
            ClientPlayerListAddRelation(id, 1);
            ClientPlayerListChangeFlags(1, id, 8, c.mine);
            ClientPlayerListChangeFlags(id, 1, 8, c.theirs);
            sStatus = 0;
            BuildPartyList();
            const PartyTooltip t = PartyRelationTooltip(Row(id));
            EXPECT_EQ(t.lines[0], id == 3 ? c.first : c.second);
            EXPECT_EQ(t.count, 1) << "one line without status bit 2";
            // The name belongs in the text only when one side alone is hostile. With both or
            // neither there is nobody to single out.
            EXPECT_EQ(t.named, c.mine != c.theirs);
            // The other's hostility decides the colour first, giving 1 even when it is mutual. The
            // local player's alone gives 8.
            EXPECT_EQ(t.colour, c.theirs ? 1 : c.mine ? 8 : 0);
            sStatus = 4;
            EXPECT_EQ(PartyRelationTooltip(Row(id)).count, 2);
            EXPECT_EQ(PartyRelationTooltip(Row(id)).lines[1], 10121);
        }
    // The last case left both sides hostile, so both directions are cleared before the plain box
    // texts are checked.
    ClientPlayerListChangeFlags(1, 2, 8, false);
    ClientPlayerListChangeFlags(2, 1, 8, false);
    BuildPartyList();
    const PartyRow& amy = Row(2);
    struct Box
    {
        std::int32_t level;
        bool town;
        int entry;
        std::uint16_t first;
        int centre;
    };
    // Box 1 has three texts: 4122 for a local player at level 8, 4121 outside a town and 4106 when
    // neither stands in the way. Its centre moves with the text.
    const Box boxes[] = {{8, true, 1, 4122, 160},  {30, false, 1, 4121, 110}, {30, true, 1, 4106, 110},
                         {30, true, 3, 4116, 276}, {30, true, 4, 4118, 296},  {30, true, 0, 4100, 218}};
    for (const Box& b : boxes)
    {
        SCOPED_TRACE(b.first);
        sLevel = b.level, sTown = b.town;
        PartyTooltip t;
        const PartyRowButton& e = amy.buttons[b.entry];
        ASSERT_TRUE(PartyTooltipAt(e.x + 5, e.y - 5, &t));
        EXPECT_EQ(t.lines[0], b.first);
        EXPECT_EQ(t.centreX, b.centre);
    }
}

TEST_F(PartyScreen, ANameIsCutToItsLimitAndSeparatorsCloseEachPartyGroup)
{
    // Widths depend on the current font, so font 0 is chosen for the cuts and the earlier one is
    // put back afterwards.
    const int previous = VrWinFontSetCurrent(0);
    UChar name[64] = {}, cut[128] = {};
    UnicodeFromAscii(name, "Wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww", 64);
    for (int limit : {96, 136})
    {
        PartyCutName(name, limit, cut, 128);
        const std::size_t n = UnicodeLength(cut);
        ASSERT_GT(n, 3u);
        EXPECT_EQ(sUtf8(cut).substr(n - 3), "...");
        UChar stem[128] = {};
        UnicodeCopyN(stem, cut, n - 3);
        // The limit applies to the kept part of the name alone and not to the three dots, and that
        // part must stay below it by at least one pixel.
        EXPECT_LE(VrWinFontGetTextWidth(stem), limit - 1);
        EXPECT_EQ(UnicodeCompareN(stem, name, n - 3), 0);
    }
    UnicodeFromAscii(name, "Amy", 64);
    PartyCutName(name, 96, cut, 128);
    EXPECT_EQ(sUtf8(cut), "Amy");
    VrWinFontSetCurrent(previous);

    // Me and Amy in party 4 (shown first), Bo alone, Cy and Di in party 7.
    RosterSetPartyId(1, 4);
    RosterAddPlayer(2, 1, "Amy", 20, 4, 0, 1, 0, "", "");
    RosterAddPlayer(3, 1, "Bo", 20, ROSTER_NO_PARTY, 0, 0, 0, "", "");
    RosterAddPlayer(4, 1, "Cy", 20, 7, 0, 0, 0, "", "");
    RosterAddPlayer(5, 1, "Di", 20, 7, 0, 0, 0, "", "");
    std::vector<std::uint16_t> parties;
    for (RosterEntry* e = RosterGetNext(nullptr); e; e = RosterGetNext(e))
        parties.push_back(RosterGetPartyId(e));
    // The player's own party comes first and those without a party last, although Bo was added
    // before Cy and Di.
    ASSERT_EQ(parties, (std::vector<std::uint16_t>{4, 4, 7, 7, ROSTER_NO_PARTY}));
    bool separators[PARTY_ROWS_MAX - 1] = {};
    PartySeparators(separators);
    // Index i stands for the line under roster entry i, the player's own included. The parties 4
    // 4, 7 7 and none change after entries 1 and 3, so just those two are true.
    EXPECT_EQ(std::vector<bool>(separators, separators + 7),
              (std::vector<bool>{false, true, false, true, false, false, false}));
    // The party button of a mate shows no button and the mates' label; a stranger's invites.
    BuildPartyList();
    std::uint16_t id = 0;
    int colour = 0, x = 0;
    ASSERT_TRUE(PartyButtonLabel(Row(2), &id, &colour, &x));
    // Id, colour and position are compared as one tuple, so a failure shows all three together.
    EXPECT_EQ(std::make_tuple(id, colour, x), std::make_tuple(std::uint16_t{4148}, 2, 155));
    ASSERT_TRUE(PartyButtonLabel(Row(3), &id, &colour, &x));
    EXPECT_EQ(std::make_tuple(id, colour, x), std::make_tuple(std::uint16_t{4150}, 0, 190));
    DrawPartyPanel(); // without a renderer or art: nothing to draw, nothing breaks
}

namespace
{
// Adds the item-use panel with its sender and helpers for both ways it opens: through an NPC's
// service, or through the server's message for an object.
class ItemUsePanel : public TownPanels
{
  protected:
    void SetUp() override
    {
        TownPanels::SetUp();
        ItemUseSetSender(sCapture);
        ItemUseInit();
    }
    void TearDown() override
    {
        // The panel is shut down before the base fixture frees the units, since it may still refer
        // to an item on the cursor.
        ItemUseShutdown();
        ItemUseSetSender(nullptr);
        TownPanels::TearDown();
    }
    // An item of the tables held on the cursor.
    CUnit* Hold(const char* code, std::uint32_t id, bool identified)
    {
        // An item on the cursor has two parts: the model unit, with item data, position and stats,
        // and the client unit made further down. Both get the same id and class and are joined
        // through the client unit's model pointer.
        Unit* rec = UnitsAlloc(0, UNIT_ITEM);
        rec->unitId = id;
        std::int32_t index = -1;
        // An EXPECT, because this function returns a value and gtest's ASSERT can leave only
        // functions that return void. An item's class is its index in the item table, which this
        // lookup fills in.
        EXPECT_NE(DataTblsGetItemRecordByCode(ExcelMakeCode(code), &index), nullptr) << code;
        rec->classId = static_cast<std::uint32_t>(index);
        ItemsAllocData(0, rec);
        UnitsAllocStaticPosition(rec);
        StatsAllocUnitStatsEx(rec, 0, nullptr, nullptr);
        ItemsSetFlag(rec, 0x10, identified ? 1 : 0);
        CUnit* c = CUnitCreate(id, rec->classId, 10, 10, CUNIT_ITEM, 0);
        c->model = rec;
        CursorSetItem(c);
        return c;
    }
    // The NPC who names items, once its quest is done: its item service opens the panel.
    void OpenForNamer()
    {
        Npc(40, 512);
        Talk(40, sQuestImage({{38, 1}}));
        // The service row is there only with flag 1 of quest 38 set. A failed ASSERT in this
        // helper leaves the helper and not the test that called it.
        ASSERT_TRUE(NpcMenuChoose(4));
        ASSERT_EQ(ItemUseGetState(), ITEM_USE_OPEN);
        ASSERT_EQ(ItemUseGetMode(), 1u);
        ASSERT_TRUE(GetPanelState(PANEL_ITEM_USE));
        EXPECT_EQ(NpcGetStage(), NPC_STAGE_ITEM_SERVICE);
        EXPECT_EQ(NpcGetActiveId(), 40u) << "the talk goes on";
    }
    // Builds the message for any of the panel's handlers. The key handler is called through it as
    // well, with the point left at 0.
    static void Mouse(void (*handler)(ZMsgParams*), int x, int y)
    {
        ZMsgParams p{};
        p.lParam = static_cast<LPARAM>((y << 16) | (x & 0xFFFF));
        handler(&p);
    }
    // A click: the press and its release, after the panel's 400 ms.
    static void Click(int x, int y)
    {
        // The panel ignores a press that follows too soon on the last one. Advancing by exactly
        // the limit is enough for this press to count.
        ClockAdvance(ITEM_USE_CLICK_MS);
        Mouse(ItemUseOnMouseDown, x, y);
        Mouse(ItemUseOnMouseUp, x, y);
    }
    // Seven bytes: 0x58, the object's id at offset 1, the subtype at 5 and a flag at 6. Subtype 0
    // opens the panel.
    static Bytes UseUi(std::uint8_t subtype, std::uint8_t flag = 0, std::uint32_t object = 77)
    {
        Bytes m(7, 0);
        m[0] = 0x58;
        WriteLe32(&m[1], object);
        m[5] = subtype, m[6] = flag;
        return m;
    }
    // Passes the vector's true size, so a shorter vector is a cut message.
    static void Server(const Bytes& m) { ItemUseOnMessage(m.data(), static_cast<int>(m.size())); }
};
constexpr int kSocketX = 160, kSocketY = 150, kUseX = 130, kCancelX = 190, kButtonY = 240;
} // namespace

TEST_F(ItemUsePanel, TheSocketTakesWhatTheModeAndTheNpcAllow)
{
    struct Case
    {
        const char* what;
        std::uint32_t npcClass; // 0: an object's panel
        const char* code;
        bool identified, placed;
    };
    // The same cap is accepted when identified, refused when not, and refused by a panel that an
    // object opened, so mode and item state both count.
    const std::vector<Case> cases = {
        {"a cap can be named", 512, "cap", true, true},
        {"nothing unidentified", 512, "cap", false, false},
        {"an object takes only its own item", 0, "cap", true, false},
    };
    std::uint32_t id = 500;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.npcClass)
            OpenForNamer();
        else
            Server(UseUi(0));
        ASSERT_EQ(ItemUseGetState(), ITEM_USE_OPEN);
        CUnit* item = Hold(c.code, ++id, c.identified);
        Click(kSocketX, kSocketY);
        EXPECT_EQ(ItemUseGetState(), c.placed ? ITEM_USE_PLACED : ITEM_USE_OPEN);
        EXPECT_EQ(ItemUseGetPlacedId(), c.placed ? item->id : 0u);
        // Placing only records the item's id in the panel. The cursor keeps the unit, so taking it
        // back needs no transfer.
        EXPECT_EQ(CursorGetItem(), item) << "the item stays the cursor's";
        // A second press within 400 ms is ignored; a later one takes the item back.
        Mouse(ItemUseOnMouseDown, kSocketX, kSocketY);
        EXPECT_EQ(ItemUseGetState(), c.placed ? ITEM_USE_PLACED : ITEM_USE_OPEN);
        // For the refused items this is a second try, and it must be refused again.
        Click(kSocketX, kSocketY);
        EXPECT_EQ(ItemUseGetState(), ITEM_USE_OPEN);
        ItemUseCancelExternal();
        EXPECT_EQ(ItemUseGetState(), ITEM_USE_CLOSED);
        CursorSetItem(nullptr);
        // Ends the NPC's talk, so the next case can open the panel by its own way.
        NpcMenuEnd();
    }
}

TEST_F(ItemUsePanel, TheUseButtonAsksTheServerAndEscapeWaitsForItsAnswer)
{
    OpenForNamer();
    EXPECT_EQ(ItemUseButtonText(), 22749);
    CUnit* item = Hold("cap", 600, true);
    sSent.clear();
    Click(kUseX, kButtonY);
    EXPECT_TRUE(sSent.empty()) << "the use button does nothing with an empty socket";
    Click(kSocketX, kSocketY);
    ASSERT_EQ(ItemUseGetState(), ITEM_USE_PLACED);
    Click(kUseX, kButtonY);
    // The same 0x38 action that the menu rows send, with the placed item's id as the last word.
    EXPECT_EQ(sSent, std::vector<Bytes>{sCmd(0x38, {0, 40, item->id})});
    EXPECT_EQ(ItemUseGetState(), ITEM_USE_REQUESTED);
    EXPECT_TRUE(ItemUseConfirmDialog());
    Mouse(ItemUseOnKey, 0, 0); // Escape while asked: nothing
    // The cancel button is held back too: between the request and the answer the panel cannot be
    // left by the player.
    Click(kCancelX, kButtonY);
    EXPECT_EQ(ItemUseGetState(), ITEM_USE_REQUESTED);
    // Subtype 4 takes the request back. The panel returns to the placed state and keeps the item,
    // so the player may ask again or cancel.
    Server(UseUi(4));
    EXPECT_EQ(ItemUseGetState(), ITEM_USE_PLACED);
    EXPECT_FALSE(ItemUseConfirmDialog());
    // Now Escape cancels: for an NPC that ends the talk.
    sSent.clear();
    Mouse(ItemUseOnKey, 0, 0);
    EXPECT_EQ(ItemUseGetState(), ITEM_USE_CLOSED);
    EXPECT_FALSE(GetPanelState(PANEL_ITEM_USE));
    EXPECT_EQ(sSent, std::vector<Bytes>{sCmd(0x30, {1, 40})});
}

TEST_F(ItemUsePanel, EachSubtypeOfTheServerAndAnyOtherIgnored)
{
    struct Case
    {
        std::uint8_t subtype, flag;
        ItemUseState after;
    };
    // Subtype 4 leads to the open state here, because no item lies in the socket; with one placed
    // it leads back to that. The subtypes 2, 3 and 255 leave the panel as it is.
    const std::vector<Case> cases = {
        {1, 0, ITEM_USE_CLOSED}, {4, 0, ITEM_USE_OPEN},   {5, 0, ITEM_USE_CLOSED},
        {5, 1, ITEM_USE_CLOSED}, {6, 0, ITEM_USE_CLOSED}, {7, 0, ITEM_USE_CLOSED},
        {2, 0, ITEM_USE_OPEN},   {3, 0, ITEM_USE_OPEN},   {255, 0, ITEM_USE_OPEN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.subtype) + " " + std::to_string(c.flag));
        sSent.clear();
        Server(UseUi(0));
        ASSERT_EQ(ItemUseGetState(), ITEM_USE_OPEN);
        ASSERT_TRUE(GetPanelState(PANEL_ITEM_USE));
        Server(UseUi(c.subtype, c.flag));
        EXPECT_EQ(ItemUseGetState(), c.after);
        EXPECT_EQ(GetPanelState(PANEL_ITEM_USE) != 0, c.after != ITEM_USE_CLOSED);
        // The rows that leave the panel open are closed here, so the next opening message meets a
        // closed one.
        ItemUseCancelExternal();
    }
    // An object's cancel tells the server: the player, the object, no item, request 2.
    Server(UseUi(0, 0, 91));
    sSent.clear();
    Click(kCancelX, kButtonY);
    EXPECT_EQ(sSent, std::vector<Bytes>{sCmd(0x44, {1, 91, 0, 2})});
    Server(UseUi(0));
    Server(Bytes{0x58, 1}); // short: ignored
    EXPECT_EQ(ItemUseGetState(), ITEM_USE_OPEN);
}
