// The quest log's opening, tabs, selection, animation, clicks and the server's quest messages,
// with the panel manager, the sender and the sounds replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gameui/panel_ids.h"
#include "gameui/quests/quest_log_draw.h"
#include "gameui/quests/quest_log_panel.h"
#include "gameui/ui_frame.h"
#include "gfx/gfx_front_state.h"
#include "gfx/null_renderer.h"
#include "lang/string_table.h"
#include "tables/seed.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{

QuestRecord* sFlags;
QuestRecord* sGameFlags;
bool sPresent, sExpansion, sRefuse;
std::uint32_t sAct;
std::vector<std::vector<std::uint8_t>> sSent;
std::vector<int> sSounds, sOpened, sMessages;
std::vector<std::uint16_t> sSpeech;

const QuestRecord* PlayerC() { return sFlags; }
QuestRecord* Player() { return sFlags; }
const QuestRecord* Game() { return sGameFlags; }
int Type() { return 0; }
const UChar* NoText(std::uint16_t) { return nullptr; }

const QuestLogHooks kHooks = {[] { return sPresent; }, [] { return sExpansion; }, [] { return sAct; },
                              [](std::uint32_t panel, bool open)
                              {
    sOpened.push_back(open ? static_cast<int>(panel) : -static_cast<int>(panel));
    return !sRefuse;
                              },
                              [](const std::uint8_t* m, int n) { sSent.emplace_back(m, m + n); },
                              [](int sound) { sSounds.push_back(sound); },
                              [](std::uint16_t text) { sMessages.push_back(text); },
                              [](std::uint16_t speech)
                              {
    sSpeech.push_back(speech);
    return true;
},
                    Player,
                    // The ending's and the monsters' hooks are not wanted by the log.
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

} // namespace

class QuestLogPanel : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        sFlags = QuestRecordAlloc(0);
        sGameFlags = QuestRecordAlloc(0);
        sPresent = true, sExpansion = true, sRefuse = false, sAct = 0;
        sSent.clear(), sSounds.clear(), sOpened.clear(), sMessages.clear(), sSpeech.clear();
        static const QuestLogSources sources = {PlayerC, Game, Type, NoText};
        QuestLogSetSources(&sources);
        QuestLogSetHooks(&kHooks);
        QuestLogInit();
    }
    void TearDown() override
    {
        QuestLogInit();
        QuestLogSetHooks(nullptr);
        QuestLogSetSources(nullptr);
        QuestRecordFree(0, sFlags);
        QuestRecordFree(0, sGameFlags);
    }
    static void Info(std::initializer_list<std::pair<int, int>> states)
    {
        std::uint8_t m[42] = {0x5D};
        for (auto [q, v] : states)
            m[1 + q] = static_cast<std::uint8_t>(v);
        QuestLogOnInfoMessage(m, 42);
    }
    static void QuestState(int quest, int kind, int state, int value)
    {
        const std::uint8_t m[6] = {0x5E,
                                   static_cast<std::uint8_t>(quest),
                                   static_cast<std::uint8_t>(kind),
                                   static_cast<std::uint8_t>(state),
                                   static_cast<std::uint8_t>(value & 0xFF),
                                   static_cast<std::uint8_t>((value >> 8) & 0xFF)};
        QuestLogOnQuestState(m, 6);
    }
    static void Click(int x, int y, std::uint32_t now = 5000)
    {
        QuestLogMouseDown(x, y);
        QuestLogMouseUp(x, y, now);
    }
};

TEST_F(QuestLogPanel, OpensAsksForInfoAndIgnoresAQuickSecondToggle)
{
    QuestLogToggle(1000);
    EXPECT_EQ(QuestLogGetView().openState, 2u);
    ASSERT_EQ(sSent.size(), 1u);
    EXPECT_EQ(sSent[0], std::vector<std::uint8_t>{CCMD_REQUEST_QUEST_INFO});
    QuestLogToggle(2000);
    EXPECT_EQ(QuestLogGetView().openState, 0u);
    QuestLogToggle(2249); // within 250 ms of closing
    EXPECT_EQ(QuestLogGetView().openState, 0u);
    QuestLogToggle(2250);
    EXPECT_EQ(QuestLogGetView().openState, 2u);
    QuestLogEscape(3000);
    EXPECT_EQ(QuestLogGetView().openState, 0u);
    QuestLogToggle(3100);
    EXPECT_EQ(QuestLogGetView().openState, 0u);
    sPresent = false;
    QuestLogToggle(9000);
    EXPECT_EQ(QuestLogGetView().openState, 0u);
    sPresent = true, sRefuse = true;
    QuestLogToggle(9000);
    EXPECT_EQ(QuestLogGetView().openState, 0u);
}

TEST_F(QuestLogPanel, InfoSelectsTheFirstChangedQuestAndTabsNeedTheirAct)
{
    QuestLogToggle(1000);
    Info({{4, 2}, {6, 1}});
    QuestLogBuildEntries(1000);
    EXPECT_EQ(QuestLogGetView().selected, 2); // a1q4 sits in slot 2 and comes before a1q6
    EXPECT_EQ(QuestLogGetView().entryCount, 6);
    // Act 3 is not reached: clicking its tab shows the highest reached act.
    Click(200, 10);
    EXPECT_EQ(QuestLogGetView().actTab, 0u);
    QuestRecordSetFlag(sFlags, 7, 0);
    Click(90, 10); // classic width 80 here would be tab 1 too; expansion 64 gives tab 1
    EXPECT_EQ(QuestLogGetView().actTab, 1u);
    QuestLogSetActTab(9);
    EXPECT_EQ(QuestLogGetView().actTab, 0u);
    // Without the expansion act 4 is not prepared.
    sExpansion = false;
    for (unsigned q : {15u, 23u, 26u})
        QuestRecordSetFlag(sFlags, q, 0);
    Info({{35, 2}});
    QuestLogSetActTab(4);
    QuestLogPrepareAct(4, true);
    EXPECT_EQ(QuestLogGetView().selected, -1);
}

TEST_F(QuestLogPanel, CompletedQuestAnimatesThenIsViewedOnce)
{
    QuestRecordSetFlag(sFlags, 3, 0);
    QuestLogToggle(1000);
    sSent.clear();
    std::uint32_t now = 10000;
    QuestLogBuildEntries(now);
    const int index = 2; // a1q3 is the third row of act 1
    EXPECT_EQ(QuestLogGetView().entries[index].status, QUEST_DONE_UNVIEWED);
    QuestLogBuildEntries(now + 100);
    EXPECT_EQ(QuestLogGetView().frames[index], 0u); // 100 ms is not a step
    for (int step = 0; step < 40; ++step)
    {
        now += 101;
        QuestLogBuildEntries(now);
    }
    ASSERT_EQ(sSent.size(), 1u);
    EXPECT_EQ(sSent[0], (std::vector<std::uint8_t>{CCMD_QUEST_LOG_VIEWED, 3, 0}));
    EXPECT_TRUE(QuestRecordTestFlag(sFlags, 3, 12));
    EXPECT_EQ(QuestLogGetView().entries[index].status, QUEST_DONE_VIEWED);
    EXPECT_EQ(std::count(sSounds.begin(), sSounds.end(), 14), 1);
}

TEST_F(QuestLogPanel, SlotClicksSelectAndReplayWaitsForItsSpeech)
{
    QuestLogToggle(1000);
    Info({{1, 1}, {2, 4}}); // a1q2's state 4 has no speech
    QuestLogBuildEntries(1000);
    Click(130, 70); // slot 1
    EXPECT_EQ(QuestLogGetView().selected, 1);
    Click(235, 400); // replay
    EXPECT_TRUE(sSpeech.empty());
    Click(40, 70); // slot 0, a1q1 in state 1
    EXPECT_EQ(QuestLogGetView().selected, 0);
    Click(235, 400);
    ASSERT_EQ(sSpeech.size(), 1u);
    EXPECT_EQ(sSpeech[0], 64);
    EXPECT_TRUE(QuestLogGetView().replayRunning);
    Click(130, 70); // taken without effect while the speech runs
    EXPECT_EQ(QuestLogGetView().selected, 0);
    QuestLogOnSpeechDone();
    // Pressed on one slot and released on another selects nothing.
    QuestLogMouseDown(130, 70);
    QuestLogMouseUp(40, 70, 5000);
    EXPECT_EQ(QuestLogGetView().selected, 0);
    // A slot with no quest (act 4 has three) is not tested.
    Click(290, 400); // close
    EXPECT_EQ(QuestLogGetView().openState, 0u);
}

TEST_F(QuestLogPanel, QuestChangeWhileClosedShowsTheNoticeThatOpensOnIt)
{
    QuestRecordSetFlag(sFlags, 7, 0);
    QuestState(10, 0, 2, 0); // a2q3: act 1, slot 2
    EXPECT_EQ(QuestLogGetView().openState, 1u);
    EXPECT_EQ(QuestLogGetRowState(11), 0); // the notice stores no state
    sAct = 1;
    QuestNoticeClick(1000);
    EXPECT_EQ(QuestLogGetView().openState, 2u);
    EXPECT_EQ(QuestLogGetView().actTab, 1u);
    EXPECT_EQ(QuestLogGetView().selected, 2);
    QuestState(12, 0, 3, 0); // open now: the row takes the state and its slot is selected
    EXPECT_EQ(QuestLogGetRowState(13), 3);
    EXPECT_EQ(QuestLogGetView().selected, 4);
    QuestState(99, 0, 3, 0); // no row
    QuestState(12, 0, 200, 0);
    EXPECT_EQ(QuestLogGetRowState(13), 0);
}

TEST_F(QuestLogPanel, NoticeButtonOpensTheLogOnlyOnAPressAndReleaseInside)
{
    QuestState(10, 0, 2, 0); // a2q3 changed: the notice
    ASSERT_EQ(QuestLogGetView().openState, 1u);
    EXPECT_FALSE(QuestNoticeMouseDown(false));
    EXPECT_FALSE(QuestNoticeMouseUp(true, 1000)); // no press before
    EXPECT_TRUE(QuestNoticeMouseDown(true));
    EXPECT_EQ(sSounds, std::vector<int>{4});
    EXPECT_TRUE(QuestLogGetView().noticePressed);
    EXPECT_FALSE(QuestNoticeMouseUp(false, 1000)); // released elsewhere
    EXPECT_FALSE(QuestLogGetView().noticePressed);
    EXPECT_EQ(QuestLogGetView().openState, 1u);
    QuestNoticeMouseDown(true);
    EXPECT_TRUE(QuestNoticeMouseUp(true, 1000));
    EXPECT_EQ(QuestLogGetView().openState, 2u);
    EXPECT_NE(std::find(sOpened.begin(), sOpened.end(), -PANEL_QUEST_NOTICE), sOpened.end());
    // Without the player the notice goes away.
    QuestLogInit();
    QuestState(10, 0, 2, 0);
    QuestNoticeDrop();
    EXPECT_EQ(QuestLogGetView().openState, 0u);
}

TEST_F(QuestLogPanel, NoticePlacementFollowsTheSplitAndTheOpenPanels)
{
    struct Case
    {
        std::uint32_t split;
        bool big, statButton, character;
        int placement;
    };
    const Case cases[] = {
        {0, true, true, false, 0},  {2, true, true, false, 1},  {0, false, true, false, 2},
        {2, false, true, false, 3}, {1, true, false, false, 0}, {1, false, true, true, 2},
        {2, true, false, false, 1}, {2, false, false, true, 1}, {2, false, false, false, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuestNoticePlacement(c.split, c.big, c.statButton, c.character), c.placement)
            << c.split << c.big << c.statButton << c.character;
    // At 800 x 600 every y moves down 120; with split 2 x moves right 80.
    const QuestNoticeRect r = QuestNoticeRectOf(1, 800, 600, 2);
    EXPECT_EQ(r.x0, 440);
    EXPECT_EQ(r.x1, 475);
    EXPECT_EQ(r.y0, 460);
    EXPECT_EQ(r.y1, 495);
    EXPECT_EQ(r.captionY, 457);
    EXPECT_EQ(QuestNoticeRectOf(2, 800, 600, 0).x0, 40);
    // Strictly inside.
    EXPECT_FALSE(QuestNoticeHit(r, 440, 470));
    EXPECT_TRUE(QuestNoticeHit(r, 441, 461));
    EXPECT_FALSE(QuestNoticeHit(r, 460, 495));
}

TEST_F(QuestLogPanel, QuestStateKindsPlayTheirEffects)
{
    struct Case
    {
        int quest, kind, value;
        std::vector<int> sounds;
        std::vector<int> messages;
    };
    const std::vector<Case> cases = {
        {3, 1, 0, {}, {3708}}, {15, 1, 0, {}, {3710}}, {33, 1, 0, {237}, {}}, {4, 3, 0, {}, {}},
        {4, 2, 0, {241}, {}},  {35, 2, 0, {7}, {}},    {32, 2, 0, {217}, {}}, {33, 2, 0, {243}, {}},
        {5, 2, 0, {}, {}},     {33, 16, 99, {99}, {}}, {33, 16, -3, {}, {}},  {10, 16, 0, {2456, 2474}, {}},
        {33, 32, 7, {}, {}},   {1, 16, 0, {}, {}},
    };
    for (const Case& c : cases)
    {
        sSounds.clear(), sMessages.clear(), sOpened.clear();
        QuestState(c.quest, c.kind, 1, c.value);
        EXPECT_EQ(sSounds, c.sounds) << c.quest << " " << c.kind;
        EXPECT_EQ(sMessages, c.messages) << c.quest << " " << c.kind;
        EXPECT_TRUE(sOpened.empty()) << c.quest << " " << c.kind;
    }
    // Bit 5: the count and the first quest's row state, unless quest 1 is done.
    QuestState(2, 32, 1, 3);
    EXPECT_EQ(QuestLogCountValue(), 3u);
    EXPECT_EQ(QuestLogGetRowState(1), 3);
    QuestState(2, 32, 1, -4);
    EXPECT_EQ(QuestLogCountValue(), 666u);
    EXPECT_EQ(QuestLogGetRowState(1), 0);
    QuestState(23, 32, 1, 5);
    EXPECT_TRUE(sOpened.empty());
    QuestState(2, 32, 1, 5);
    EXPECT_EQ(sOpened, std::vector<int>{PANEL_QUEST_NOTICE});
    QuestState(32, 32, 1, 11);
    EXPECT_EQ(QuestLogNumberValue(), 11u);
    QuestRecordSetFlag(sFlags, 1, 0);
    QuestState(2, 32, 1, 2);
    EXPECT_EQ(QuestLogCountValue(), 5u);
    // The monsters' flag and the game's end reach the client through their hooks.
    static std::vector<std::uint32_t> cleared;
    static int quits;
    cleared.clear(), quits = 0;
    QuestLogHooks withUnits = kHooks;
    withUnits.clearMonsterFlag = [](std::uint32_t monsterClass) { cleared.push_back(monsterClass); };
    withUnits.quitGame = [] { ++quits; };
    QuestLogSetHooks(&withUnits);
    QuestState(4, 1, 0, 0);
    QuestState(33, 32, 0, 0);
    QuestState(23, 1, 0, 0);
    QuestState(5, 1, 0, 0); // no effect of its own
    EXPECT_EQ(cleared, (std::vector<std::uint32_t>{146, 527}));
    EXPECT_EQ(quits, 1);
    QuestLogSetHooks(&kHooks);
    const std::uint8_t shortMessage[3] = {0x5E, 3, 1};
    QuestLogOnQuestState(shortMessage, 3);
    EXPECT_EQ(sMessages.size(), 0u);
}

// The later quests' effects: the day, a monster's art, the endings and the last cinematic.
TEST_F(QuestLogPanel, QuestStatesOfTheDayTheEndingsAndTheCinematicReachTheirHooks)
{
    static std::vector<std::string> done;
    QuestLogHooks h = kHooks;
    h.dayPeriod5 = [] { done.push_back("day 5"); };
    h.preloadMonster = [](std::uint32_t c, int mode)
    { done.push_back("preload " + std::to_string(c) + " mode " + std::to_string(mode)); };
    h.markEnding = [](bool expansion) { done.push_back(expansion ? "ending expansion" : "ending classic"); };
    h.requestEndMovie7 = [] { done.push_back("movie 7"); };
    QuestLogSetHooks(&h);
    struct Case
    {
        int quest, kind;
        bool expansion;
        std::vector<std::string> effects;
    };
    const Case cases[] = {
        {10, 1, true, {"day 5"}},
        {13, 1, true, {"preload 211 mode 1"}},
        {23, 2, true, {"ending expansion"}},
        {23, 2, false, {"ending classic"}},
        {36, 2, true, {"movie 7"}},
        {36, 1, true, {}},  // bit 0 has no quest 36
        {10, 2, true, {}},  // nor bit 1 a quest 10
        {13, 16, true, {}}, // exactly 16 only plays sounds
    };
    for (const Case& c : cases)
    {
        done.clear();
        sExpansion = c.expansion;
        QuestState(c.quest, c.kind, 0, 0);
        EXPECT_EQ(done, c.effects) << c.quest << " kind " << c.kind;
    }
    QuestLogSetHooks(&kHooks);
}

// The preloads run once until a mouse up in the log; the spawn waits for event 36, draws its
// count from the player's seed and spawns again only once its group is gone.
TEST_F(QuestLogPanel, ObjectHooksPreloadOnceAndSpawnTwoToFourByThePlayersSeed)
{
    static std::vector<std::uint32_t> preloaded;
    static std::vector<std::pair<int, int>> spawned;
    static Seed seed;
    static bool alive;
    static std::uint32_t nextId;
    preloaded.clear(), spawned.clear();
    QuestLogHooks h = kHooks;
    h.preloadMonster = [](std::uint32_t c, int) { preloaded.push_back(c); };
    h.stepPlayerSeed = [](bool* stepped)
    {
        *stepped = true;
        return SeedStep(&seed);
    };
    h.spawnLocalMonster = [](std::uint32_t c, int x, int y)
    {
        EXPECT_EQ(c, 149u);
        spawned.emplace_back(x, y);
        return ++nextId;
    };
    h.unitAlive = [](std::uint32_t id) { return alive && id == nextId; };
    QuestLogSetHooks(&h);

    QuestPreloadMonster211();
    QuestPreloadMonsters537();
    QuestPreloadMonster211();
    QuestPreloadMonsters537();
    EXPECT_EQ(preloaded, (std::vector<std::uint32_t>{211, 537, 538, 539}));
    QuestLogToggle(1000);
    QuestLogMouseUp(0, 0, 2000); // a mouse up in the log clears the one-shot flags
    QuestPreloadMonster211();
    EXPECT_EQ(preloaded.size(), 5u);

    seed = Seed{1234, 0}, nextId = 0, alive = false;
    EXPECT_EQ(QuestSpawnLocalMonsters(10, 20), 0) << "no spawn before event 36";
    QuestOnGameEvent36();
    EXPECT_TRUE(QuestIsSpawnRequested());
    for (std::uint32_t low : {1234u, 77u, 5u})
    {
        seed = Seed{low, 0}, alive = false, spawned.clear();
        Seed expect = seed;
        const int n = static_cast<int>(SeedStep(&expect) % 3) + 2;
        EXPECT_EQ(QuestSpawnLocalMonsters(10, 20), n) << low;
        ASSERT_EQ(static_cast<int>(spawned.size()), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(spawned[i], std::make_pair(10 + i % 2, 20 + i % 2));
        alive = true;
        EXPECT_TRUE(QuestIsSpawnAlive());
        EXPECT_EQ(QuestSpawnLocalMonsters(10, 20), 0) << "the group is still there";
    }
    QuestLogSetHooks(&kHooks);
}

namespace
{
struct Drawn
{
    std::uint32_t frame;
    int x, y;
};
std::vector<Drawn> sDrawn;
std::vector<std::string> sTexts;
bool sHas(const std::vector<Drawn>& d, std::uint32_t frame, int x, int y)
{
    return std::any_of(d.begin(), d.end(),
                       [&](const Drawn& e) { return e.frame == frame && e.x == x && e.y == y; });
}
} // namespace

// The sample's art and strings drawn through a renderer that records each picture's frame and
// place; at 640 x 480 a panel point is a screen point.
TEST_F(QuestLogPanel, DrawShowsTheTabsIconsSocketsButtonsAndTheSelectedTitle)
{
    ASSERT_TRUE(VrWinArchiveOpenGameData());
    ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
    ASSERT_EQ(VrWinFontInit(), 1);
    UiSetScreenSize(640, 480);
    RendererFunctionTable table = *NullRendererGetFunctionTable();
    table.GFXDrawImage = [](DrawRequest* req, int x, int y, std::uint32_t, int, const std::uint8_t*)
    {
        sDrawn.push_back({req->frame, x, y});
        return 1;
    };
    const RendererFunctionTable* saved = gGfxFront.renderer;
    gGfxFront.renderer = &table;
    VrWinFontSetTextSink([](const char* utf8) { sTexts.emplace_back(utf8); });
    sDrawn.clear(), sTexts.clear();

    QuestLogToggle(1000);
    Info({{4, 2}}); // a1q4 (slot 2) begun: it is selected
    QuestLogBuildEntries(1000);
    QuestLogDrawPanel(true);
    const int back[4][2] = {{0, 256}, {256, 256}, {0, 432}, {256, 432}};
    for (std::uint32_t f = 0; f < 4; ++f)
        EXPECT_TRUE(sHas(sDrawn, f, back[f][0], back[f][1])) << "background frame " << f;
    EXPECT_TRUE(sHas(sDrawn, 0, 5, 33)) << "the chosen first tab, expansion layout";
    EXPECT_FALSE(sHas(sDrawn, 3, 67, 33)) << "act 2 not reached: no tab";
    // The open quest's icon at rest, its socket raised for the selection; a hidden one's frame 26.
    EXPECT_TRUE(sHas(sDrawn, 0, 220, 121));
    EXPECT_TRUE(sHas(sDrawn, 1, 216, 125));
    EXPECT_TRUE(sHas(sDrawn, 26, 26, 121));
    EXPECT_TRUE(sHas(sDrawn, 0, 22, 126));
    EXPECT_TRUE(sHas(sDrawn, 10, 278, 422)) << "the close button";
    EXPECT_TRUE(sHas(sDrawn, 0, 226, 422)) << "the replay button";
    EXPECT_NE(std::find(sTexts.begin(), sTexts.end(), "Stones of the Old Road"), sTexts.end());
    // Pressed, the open quest shows frame 25; the classic layout has four tabs.
    QuestLogMouseDown(230, 70);
    sDrawn.clear();
    QuestLogDrawPanel(false);
    EXPECT_TRUE(sHas(sDrawn, 25, 220, 121));
    EXPECT_TRUE(sHas(sDrawn, 0, 5, 32));

    QuestLogFreeArt();
    VrWinFontSetTextSink(nullptr);
    gGfxFront.renderer = saved;
    VrWinFontUnloadAll();
    StringTableUnload();
    VrWinArchiveCloseGameData();
}

// Each present row's title and every text its record can show are in the sample's tables: a
// missing one would leave the log's title or text blank. 3725 is the empty text on purpose.
TEST_F(QuestLogPanel, EveryRowsTitleAndTextsAreSampleStrings)
{
    ASSERT_TRUE(VrWinArchiveOpenGameData());
    ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
    auto shown = [](std::uint16_t id)
    {
        const UChar* s = StringTableGet(id);
        return s && *s;
    };
    const QuestLogRow* rows = QuestLogGetRows();
    int texts = 0;
    for (int r = 0; r < QUEST_LOG_ROWS; ++r)
    {
        if (!rows[r].present || !rows[r].text)
            continue;
        const std::uint16_t* w = rows[r].text->words;
        EXPECT_TRUE(shown(w[0])) << "row " << r << " title " << w[0];
        for (int i = 3; i < 31; i += 2)
            if (w[i] != 0 && w[i] != 65535 && w[i] != 3725)
            {
                EXPECT_TRUE(shown(w[i])) << "row " << r << " text " << w[i];
                ++texts;
            }
    }
    EXPECT_GT(texts, 150);
    StringTableUnload();
    VrWinArchiveCloseGameData();
}
