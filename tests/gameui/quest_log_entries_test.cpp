// The quest log's entry rule over fixture flag records, row states and strings.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gameui/quests/quest_log_entries.h"

namespace
{

// The log reads its data through the plain functions below, which cannot carry state, so the
// records, game type and strings live at namespace scope and the tests change them directly.
QuestRecord* sPlayer;
QuestRecord* sGame;
int sGameType;
std::map<std::uint16_t, std::vector<UChar>> sStrings;

const QuestRecord* Player() { return sPlayer; }
const QuestRecord* Game() { return sGame; }
int GameType() { return sGameType; }
// An id without a string gives null. The pointer leads into the stored vector, so it holds only
// until that id's string is set again.
const UChar* Text(std::uint16_t id)
{
    auto it = sStrings.find(id);
    return it == sStrings.end() ? nullptr : it->second.data();
}
// Widens byte by byte and adds the terminating zero that readers such as Plain rely on to stop.
void SetString(std::uint16_t id, const std::string& s)
{
    std::vector<UChar> v(s.begin(), s.end());
    v.push_back(0);
    sStrings[id] = v;
}
// Narrows each character to one byte, which suits the ASCII strings used here. The text must not
// be null and must end in zero.
std::string Plain(const UChar* t)
{
    std::string out;
    for (; *t; ++t)
        out += static_cast<char>(*t);
    return out;
}

} // namespace

// Gives each test empty records, no strings and cleared entries, with the log's sources pointing
// at the variables above.
class QuestLogEntries : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        sPlayer = QuestRecordAlloc(0);
        sGame = QuestRecordAlloc(0);
        sGameType = 0;
        sStrings.clear();
        // Static, so that the address passed on stays good after SetUp returns.
        static const QuestLogSources sources = {Player, Game, GameType, Text};
        QuestLogSetSources(&sources);
        // The changed mark depends on the state last evaluated, so memory left by an earlier test
        // would alter the results.
        QuestLogResetEntries();
    }
    void TearDown() override
    {
        // The sources are detached before the records are freed, so the log has no way left to
        // reach freed memory.
        QuestLogSetSources(nullptr);
        QuestLogResetEntries();
        QuestRecordFree(0, sPlayer);
        QuestRecordFree(0, sGame);
        sPlayer = sGame = nullptr;
    }
    // Returns to a blank state between cases inside one test. The records are overwritten from an
    // all-zero image instead of being allocated again, and the strings stay as they are.
    static void Reset()
    {
        const std::uint8_t zero[QUEST_IMAGE_SIZE] = {};
        QuestRecordReadImage(sPlayer, zero, QUEST_IMAGE_SIZE, false);
        QuestRecordReadImage(sGame, zero, QUEST_IMAGE_SIZE, false);
        sGameType = 0;
        QuestLogResetEntries();
    }
    // Adds flags to the player's record and clears none, so repeated calls for the same quest
    // accumulate.
    static void P(unsigned q, std::initializer_list<unsigned> flags)
    {
        for (unsigned f : flags)
            QuestRecordSetFlag(sPlayer, q, f);
    }
    // The flag index is the sole input set here; the rest comes from the evaluation. Evaluating
    // also records the state as seen, so two calls in a row can differ in their changed mark.
    static QuestLogEntry Eval(std::uint32_t q)
    {
        QuestLogEntry e;
        e.flagIndex = q;
        QuestLogEvaluateEntry(&e);
        return e;
    }
};

TEST_F(QuestLogEntries, TableHoldsTheActsSlotsAndIcons)
{
    const QuestLogRow* rows = QuestLogGetRows();
    int present = 0, perAct[5] = {};
    for (int q = 0; q < QUEST_LOG_ROWS; ++q)
    {
        EXPECT_EQ(rows[q].flagIndex, static_cast<std::uint32_t>(q));
        if (!rows[q].present)
        {
            EXPECT_EQ(rows[q].text, nullptr);
            continue;
        }
        ++present;
        // A fatal check, because the act is used as an array index right after it.
        ASSERT_LT(rows[q].act, 5);
        ++perAct[rows[q].act];
        // Icon ranges by act, counted from 0: the fourth act has three icons, 18 to 20, and the
        // fifth has 21 to 26. The counts add up to 27, the number of present rows.
        const int first[5] = {0, 6, 12, 18, 21}, count[5] = {6, 6, 6, 3, 6};
        EXPECT_GE(rows[q].icon, first[rows[q].act]) << q;
        EXPECT_LT(rows[q].icon, first[rows[q].act] + count[rows[q].act]) << q;
        // Looking a row up by its quest id must lead back to the same row, which also shows that
        // no two present rows share an id.
        EXPECT_EQ(QuestLogFindQuest(rows[q].questId), &rows[q]);
    }
    EXPECT_EQ(present, 27);
    EXPECT_EQ(perAct[3], 3);
    EXPECT_STREQ(kQuestLogIconNames[rows[27].icon], "a4q2");
    EXPECT_EQ(rows[19].text->words[29], 3726); // a3q3's state 14 is its completed text
    EXPECT_EQ(rows[19].text->words[30], 587);
    // The lookup goes by quest id and not by row index: row 37 exists and is used in the cases
    // below, yet id 37 finds nothing.
    EXPECT_EQ(QuestLogFindQuest(37), nullptr);
    EXPECT_EQ(QuestLogFindQuest(7), nullptr);
}

// Inputs come first, up to game13, which sets flag 13 on the game's own record; the remaining
// fields are the expected results.
struct EntryCase
{
    const char* what;
    std::uint32_t q;
    std::vector<unsigned> flags; // player flags of quest q
    std::uint8_t rowState;
    int gameType;
    bool game13;
    std::uint16_t title, textId, speech;
    std::uint32_t status;
    int stateIndex;
};

TEST_F(QuestLogEntries, RuleChoosesTextAndStatus)
{
    // Quest 2 shows the pattern for finished quests: flag 0 alone gives state 11 with text 3728,
    // unviewed; adding flag 12 keeps the text but marks it viewed; adding flag 13 instead moves to
    // state 13 with text 3726. In the hidden cases title and speech are both 3724 and the text id
    // is 0. A lone flag 15 on quest 4 opens the entry with text 3729 in game type 0 and 3730 in
    // type 3.
    const std::vector<EntryCase> cases = {
        {"done, unviewed", 2, {0}, 0, 0, false, 3715, 3728, 92, QUEST_DONE_UNVIEWED, 11},
        {"done with 13", 2, {0, 13}, 0, 0, false, 3715, 3726, 92, QUEST_DONE_UNVIEWED, 13},
        {"done and viewed", 2, {0, 12}, 0, 0, false, 3715, 3728, 92, QUEST_DONE_VIEWED, 11},
        {"nothing known", 4, {}, 0, 0, false, 3724, 0, 3724, QUEST_HIDDEN, 0},
        {"flag 15, game type 0", 4, {15}, 0, 0, false, 3724, 3729, 3725, QUEST_OPEN, 0},
        {"flag 15, other game type", 4, {15}, 0, 3, false, 3724, 3730, 3725, QUEST_OPEN, 0},
        {"flag 15 and 13", 4, {15, 13}, 0, 0, false, 3724, 0, 3724, QUEST_HIDDEN, 0},
        {"server state", 4, {}, 2, 0, false, 3717, 3745, 97, QUEST_OPEN, 2},
        {"server state 13 unviewed", 4, {}, 13, 0, false, 3717, 3726, 97, QUEST_DONE_UNVIEWED, 13},
        {"flag 14 cannot be done", 4, {14}, 2, 1, false, 3717, 3730, 97, QUEST_OPEN, 2},
        {"game's 13, player's none", 4, {}, 2, 0, true, 3717, 3729, 97, QUEST_OPEN, 2},
        {"game's 13 spares a3q3", 19, {}, 2, 0, true, 932, 977, 571, QUEST_OPEN, 2},
        {"3727 in game type 0", 2, {}, 12, 0, false, 3715, 3729, 3725, QUEST_OPEN, 12},
        {"3727 elsewhere", 2, {}, 12, 1, false, 3715, 3727, 3725, QUEST_OPEN, 12},
        {"flag-13 index", 1, {13, 1}, 0, 0, false, 3714, 3740, 64, QUEST_OPEN, 5},
        {"no flag-13 index", 3, {13, 1}, 3, 0, false, 3716, 3733, 146, QUEST_OPEN, 3},
        {"a4q1 skips the flag-13 index", 25, {13, 1}, 0, 0, false, 3724, 0, 3724, QUEST_HIDDEN, 0},
        {"1 and 15", 4, {1, 15}, 0, 0, false, 3717, 3750, 97, QUEST_OPEN, 10},
        {"1 and 15 without a text", 5, {1, 15}, 0, 0, false, 3724, 0, 3724, QUEST_HIDDEN, 0},
        {"a4q2 1 and 15", 27, {1, 15}, 0, 0, false, 939, 3728, 3725, QUEST_DONE_VIEWED, 10},
        {"row 37 without 8", 37, {1, 15}, 0, 0, false, 22627, 22631, 20116, QUEST_OPEN, 5},
        {"row 37 with 8", 37, {1, 15, 8}, 0, 0, false, 22627, 22632, 20116, QUEST_OPEN, 6},
        {"row 37 with 8 and 9", 37, {1, 15, 8, 9}, 0, 0, false, 22627, 22631, 20116, QUEST_OPEN, 10},
        {"row 38 with 4", 38, {1, 15, 4}, 0, 0, false, 22633, 21790, 20148, QUEST_OPEN, 5},
        {"row 38 without 4", 38, {1, 15}, 0, 0, false, 22633, 22636, 20137, QUEST_OPEN, 4},
        {"a5q1 with 1, no state", 35, {1}, 0, 0, false, 22618, 21786, 20090, QUEST_OPEN, 4},
        {"a5q1 with 1, state 2", 35, {1}, 2, 0, false, 22618, 22620, 20077, QUEST_OPEN, 2},
        {"a2q6 with 3", 14, {3}, 0, 0, false, 928, 965, 302, QUEST_OPEN, 5},
        {"a2q6 with 4", 14, {4}, 0, 0, false, 928, 966, 442, QUEST_OPEN, 6},
        {"game's 13, row 21 with 4", 21, {4}, 0, 0, true, 3724, 989, 3725, QUEST_OPEN, 0},
        {"game's 13 with 1", 21, {1}, 0, 0, true, 3724, 0, 3724, QUEST_HIDDEN, 0},
        {"game's 13 alone", 21, {}, 0, 2, true, 3724, 3730, 3725, QUEST_OPEN, 0},
        {"absent row", 7, {15}, 3, 0, false, 3724, 0, 3724, QUEST_HIDDEN, 3},
        {"beyond the table", 41, {}, 0, 0, false, 3724, 0, 3724, QUEST_HIDDEN, 0},
    };
    for (const EntryCase& c : cases)
    {
        // Flags accumulate, so without this a case would inherit those of the cases before it.
        Reset();
        for (unsigned f : c.flags)
            QuestRecordSetFlag(sPlayer, c.q, f);
        if (c.game13)
            QuestRecordSetFlag(sGame, c.q, 13);
        QuestLogSetRowState(c.q, c.rowState);
        sGameType = c.gameType;
        const QuestLogEntry e = Eval(c.q);
        EXPECT_EQ(e.title, c.title) << c.what;
        EXPECT_EQ(e.textId, c.textId) << c.what;
        EXPECT_EQ(e.speech, c.speech) << c.what;
        EXPECT_EQ(e.status, c.status) << c.what;
        // The range test has to come first, since quest 41 lies outside the table. Absent rows are
        // skipped as well, so the state index listed for row 7 is not compared.
        if (c.q < QUEST_LOG_ROWS && QuestLogGetRows()[c.q].present)
        {
            EXPECT_EQ(e.stateIndex, c.stateIndex) << c.what;
        }
        EXPECT_EQ(e.valid, c.status == QUEST_HIDDEN ? 0 : 1) << c.what;
    }
}

TEST_F(QuestLogEntries, ChangedOnlyOnTheFirstEvaluationOfAState)
{
    QuestLogSetRowState(4, 2);
    // State 2 counts as a change once; evaluating it again does not, and moving on to state 3
    // does.
    EXPECT_EQ(Eval(4).changed, 1);
    EXPECT_EQ(Eval(4).changed, 0);
    EXPECT_EQ(QuestLogGetLastState(4), 2);
    QuestLogSetRowState(4, 3);
    EXPECT_EQ(Eval(4).changed, 1);
    // The a2q6 steps and the completed quest never mark a change.
    P(14, {3});
    EXPECT_EQ(Eval(14).changed, 0);
    // The step is still remembered as the last state, even though it did not raise the changed
    // mark.
    EXPECT_EQ(QuestLogGetLastState(14), 5);
    // Quest 14 still has flag 3 from above, which gave state 5. Flag 0 on quest 12 now takes the
    // entry to state 7 with text 961.
    QuestRecordSetFlag(sPlayer, 12, 0);
    QuestLogSetRowState(14, 1);
    const QuestLogEntry e = Eval(14);
    EXPECT_EQ(e.stateIndex, 7);
    EXPECT_EQ(e.textId, 961);
    EXPECT_EQ(e.changed, 0);
}

TEST_F(QuestLogEntries, FirstQuestAppendsTheCount)
{
    SetString(3737, "Seals left: ");
    SetString(3739, "Almost there.");
    QuestLogSetRowState(1, 3);
    // With 0 or 1 the entry switches to text 3739 and shows no number; from 2 on it uses text 3737
    // with the count appended.
    for (std::uint32_t count : {0u, 1u})
    {
        QuestLogSetValues(count, 0, 0);
        EXPECT_EQ(Plain(Eval(1).text), "Almost there.") << count;
    }
    QuestLogSetValues(2, 0, 0);
    EXPECT_EQ(Plain(Eval(1).text), "Seals left: 2");
    QuestLogSetRowState(1, 2);
    EXPECT_EQ(Eval(1).textId, 3736); // other states ignore the count
    // A text too long for the entry is cut so that the count still fits.
    SetString(3738, std::string(400, 'x'));
    QuestLogSetRowState(1, 4);
    QuestLogSetValues(65535, 0, 0);
    const std::string t = Plain(Eval(1).text);
    // The limit counts characters without the terminator. The five digits of 65535 take the last
    // places, so the 400 x's are cut to QUEST_LOG_TEXT - 5.
    EXPECT_EQ(t.size(), static_cast<std::size_t>(QUEST_LOG_TEXT));
    EXPECT_EQ(t.substr(t.size() - 5), "65535");
}

TEST_F(QuestLogEntries, NumberFillsOnlyItsOwnText)
{
    SetString(22624, "%s kept %d of %d");
    SetString(3729, "Not in this game.");
    QuestLogSetRowState(36, 2);
    // Without a number the entry does not show its own text with a gap; it falls back to text
    // 3729.
    EXPECT_EQ(Plain(Eval(36).text), "Not in this game.");
    // The second value is the number. It replaces the first %d, while %s and the second %d stay as
    // plain characters.
    QuestLogSetValues(0, 7, 0);
    const QuestLogEntry e = Eval(36);
    EXPECT_EQ(e.textId, 22624);
    EXPECT_EQ(Plain(e.text), "%s kept 7 of %d"); // host texts are not read as formats
}

TEST_F(QuestLogEntries, HostRowStatesAndEventsStayInBounds)
{
    // One leading byte, then one state byte for each of the rows 0 to 40, which makes 42.
    std::uint8_t info[42] = {0x5D};
    for (int i = 0; i < 41; ++i)
        info[1 + i] = static_cast<std::uint8_t>(i * 7);
    // One byte short is refused as a whole: row 2 stays 0 and does not take the 14 that the buffer
    // holds for it.
    EXPECT_FALSE(QuestLogStoreInfo(info, 41));
    EXPECT_EQ(QuestLogGetRowState(2), 0);
    ASSERT_TRUE(QuestLogStoreInfo(info, 42));
    EXPECT_EQ(QuestLogGetRowState(2), 14);
    EXPECT_EQ(QuestLogGetRowState(3), 0); // 21
    // Row 40 was sent 40 * 7 = 280, which wraps to 24 in a byte; like the 21 for row 3 it is out
    // of range and becomes 0.
    EXPECT_EQ(QuestLogGetRowState(40), 0);
    // Tries each possible byte as a state on each row. The player flags pile up along the way, so
    // after the first 16 values flags 0 to 15 have been set for each row, and the later values run
    // against that full set.
    for (unsigned s = 0; s < 256; ++s)
    {
        for (std::uint32_t q = 0; q < QUEST_LOG_ROWS; ++q)
        {
            QuestLogSetRowState(q, s);
            P(q, {s % 16});
            const QuestLogEntry e = Eval(q);
            EXPECT_LT(e.stateIndex, QUEST_LOG_STATES);
            EXPECT_LE(Plain(e.text).size(), static_cast<std::size_t>(QUEST_LOG_TEXT));
        }
    }
    QuestLogSetRowState(500, 3); // ignored
    // The values 3, 4 and 9 sit at offsets 3, 5 and 7, each followed by a zero byte. With a length
    // of 8 the last value is incomplete and nothing is taken over.
    const std::uint8_t event[9] = {1, 1, 0, 3, 0, 4, 0, 9, 0};
    QuestLogOnGameEvent(event, 8);
    EXPECT_EQ(QuestLogCountValue(), 0u);
    QuestLogOnGameEvent(event, 9);
    EXPECT_EQ(QuestLogCountValue(), 3u);
    EXPECT_EQ(QuestLogPictureFrame(), 4u);
    EXPECT_EQ(QuestLogNumberValue(), 9u);
    // The second byte is 2 here instead of 1, so the event is passed over and the count stays 3
    // instead of becoming 8.
    const std::uint8_t other[9] = {1, 2, 0, 8, 0, 8, 0, 8, 0};
    QuestLogOnGameEvent(other, 9);
    EXPECT_EQ(QuestLogCountValue(), 3u);
}

TEST_F(QuestLogEntries, QuestOpenNeedsTheEventStatesAndAnOpenQuest)
{
    QuestLogSetRowState(4, 2);
    EXPECT_EQ(QuestLogIsQuestOpen(4), 0); // the array has not arrived
    std::uint8_t states[64] = {};
    QuestLogSetEventStates(states, 64);
    EXPECT_EQ(QuestLogIsQuestOpen(4), 0); // its byte is 0 though the quest runs
    // Quest 50 gets a set byte although it has no row, which shows that the byte alone does not
    // make a quest open.
    states[4] = states[1] = states[50] = 1;
    QuestLogSetEventStates(states, 64);
    EXPECT_EQ(QuestLogIsQuestOpen(4), 1);
    EXPECT_EQ(QuestLogIsQuestOpen(50), 0);  // no row
    EXPECT_EQ(QuestLogIsQuestOpen(200), 0); // beyond the array
    QuestRecordSetFlag(sGame, 4, 13);
    EXPECT_EQ(QuestLogIsQuestOpen(4), 0);
    QuestRecordClearFlag(sGame, 4, 13);
    // Each of these player flags closes the quest by itself; clearing it after the check keeps the
    // next one from being masked.
    for (unsigned f : {0u, 1u, 14u})
    {
        QuestRecordSetFlag(sPlayer, 4, f);
        EXPECT_EQ(QuestLogIsQuestOpen(4), 0) << f;
        QuestRecordClearFlag(sPlayer, 4, f);
    }
    // Quest 1 has a limit on its state: 4 still counts as open and 5 does not, with its event byte
    // unchanged.
    QuestLogSetRowState(1, 4);
    EXPECT_EQ(QuestLogIsQuestOpen(1), 1);
    QuestLogSetRowState(1, 5);
    EXPECT_EQ(QuestLogIsQuestOpen(1), 0);
    // A source that returns no game record makes the quest count as not open. The pointer is put
    // back afterwards because TearDown frees the record through sGame.
    QuestRecord* keep = sGame;
    sGame = nullptr;
    EXPECT_EQ(QuestLogIsQuestOpen(4), 0);
    sGame = keep;
}
