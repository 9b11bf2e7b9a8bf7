// The entry rule of the quest log: which text of a quest's record the flags and the row
// state choose, and whether a quest is still open for the level-entry speech.
#include "gameui/quests/quest_log_entries.h"

#include <cstring>

#include "client/game/game_session.h"
#include "gameui/npc/npc_interaction.h"
#include "lang/string_table.h"

namespace
{

// Chooses a quest log entry's title, text, speech and status from the player's flags, the game's
// flags and the row state sent by the server. QuestLogEvaluateEntry tries its cases in a fixed
// order and the first match decides, so moving a case changes the result for quests that fit
// several. Flags, game type and strings are read through the replaceable sSources, while server
// messages fill the row states and values held here. Evaluating also writes: the chosen state is
// stored in sLastState, and the next evaluation compares with it to tell whether the entry
// changed.
const UChar* LoadedString(std::uint16_t id) { return StringTableIsLoaded() ? StringTableGet(id) : nullptr; }

const QuestLogSources kDefaultSources = {NpcGetQuestFlags, NpcGetGameQuestFlags, GetGameType, LoadedString};
QuestLogSources sSources = kDefaultSources;

std::uint8_t sRowState[QUEST_LOG_ROWS];
std::uint8_t sLastState[QUEST_LOG_ROWS];
std::uint32_t sCount, sNumber, sPicture;
std::uint8_t sEventStates[256];
int sEventCount = -1; // -1 until the array has arrived

struct Flags
{
    const QuestRecord* player;
    const QuestRecord* game;
    std::uint32_t q;
    // A missing record reads as every flag unset, so the rule also works before the flag messages
    // have arrived.
    bool P(unsigned f) const { return player && QuestRecordTestFlag(player, q, f); }
    bool P(unsigned quest, unsigned f) const { return player && QuestRecordTestFlag(player, quest, f); }
    bool G(unsigned f) const { return game && QuestRecordTestFlag(game, q, f); }
};

// State 4 has its text in word 9 and its speech in word 10. State 14 ends at word 30, the last
// one, so i must stay below QUEST_LOG_STATES.
std::uint16_t PairText(const QuestTextRecord& d, int i) { return d.words[1 + 2 * i]; }
std::uint16_t PairSpeech(const QuestTextRecord& d, int i) { return d.words[2 + 2 * i]; }

// The string's text cut to what fits beside `reserve` more characters.
void CopyString(UChar* out, std::uint16_t id, std::size_t reserve)
{
    // The buffer must hold QUEST_LOG_TEXT + 1 characters. It ends up terminated in every case, and
    // empty for id 0 or a string that is not there.
    out[0] = 0;
    if (id == 0)
        return;
    const UChar* s = sSources.text(id);
    if (!s)
        return;
    std::size_t room = QUEST_LOG_TEXT - reserve;
    std::size_t n = 0;
    while (n < room && s[n])
    {
        out[n] = s[n];
        ++n;
    }
    out[n] = 0;
}

void AppendDecimal(UChar* out, std::uint32_t value)
{
    char digits[16];
    int n = 0;
    // The loop body runs once even for 0, which gives "0". Digits come out lowest first and are
    // written back in reverse.
    do
    {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value && n < 15);
    std::size_t at = UnicodeLength(out);
    while (n > 0 && at < QUEST_LOG_TEXT)
        out[at++] = static_cast<UChar>(digits[--n]);
    out[at] = 0;
}

// A string whose first %d takes the value; texts are outside data, so nothing else is read
// as a conversion.
void FormatNumber(UChar* out, std::uint16_t id, std::uint32_t value)
{
    UChar format[QUEST_LOG_TEXT + 1];
    CopyString(format, id, 0);
    std::size_t at = 0;
    bool done = false;
    for (std::size_t i = 0; format[i] && at < QUEST_LOG_TEXT; ++i)
    {
        if (!done && format[i] == '%' && format[i + 1] == 'd')
        {
            // AppendDecimal finds its place by the text's length, so the output has to be
            // terminated before the call. "%d left" with 12 becomes "12 left".
            out[at] = 0;
            AppendDecimal(out, value);
            at = UnicodeLength(out);
            ++i;
            done = true;
            continue;
        }
        out[at++] = format[i];
    }
    out[at] = 0;
}

// Gives CopyString its reserve: a count of 12 needs 2 places, so the text is cut at 298 characters
// and the number still fits.
int Decimals(std::uint32_t value)
{
    int n = 1;
    while (value >= 10)
    {
        value /= 10;
        ++n;
    }
    return n;
}

// Taking state i; `textId` and `text` already chosen.
void TakeState(QuestLogEntry* e, const Flags& f, const QuestTextRecord& d, int i, bool keepChanged = false)
{
    e->title = d.words[0];
    e->speech = PairSpeech(d, i);
    std::uint8_t& last = sLastState[e->flagIndex];
    // Compared before the stored state is overwritten. With 2 stored, taking state 3 gives changed
    // 1, and taking 3 again gives 0. With keepChanged the entry reports 0, but the new state is
    // stored all the same.
    e->changed = keepChanged ? 0 : static_cast<std::uint8_t>(i != last);
    last = static_cast<std::uint8_t>(i);
    e->valid = 1;
    e->stateIndex = static_cast<std::uint8_t>(i);
    e->status = QUEST_OPEN;
    // State 13 counts as finished; player flag 12 then tells whether the player has already viewed
    // it.
    if (i == 13)
        e->status = f.P(12) ? QUEST_DONE_VIEWED : QUEST_DONE_UNVIEWED;
}

void TakePair(QuestLogEntry* e, const Flags& f, const QuestTextRecord& d, int i, bool keepChanged = false)
{
    e->textId = PairText(d, i);
    CopyString(e->text, e->textId, 0);
    TakeState(e, f, d, i, keepChanged);
}

std::uint16_t CannotDo() { return sSources.gameType() == 0 ? 3729 : 3730; }

void ServerState(QuestLogEntry* e, const Flags& f, const QuestTextRecord& d, int i)
{
    if (d.words[0] == 3714)
    {
        if (i == 3 || i == 4)
        {
            // The count is appended to the text only from 2 up; for 0 and 1 a separate string
            // without a number is used.
            if (sCount >= 2)
            {
                e->textId = PairText(d, i);
                CopyString(e->text, e->textId, Decimals(sCount));
                AppendDecimal(e->text, sCount);
            }
            else
            {
                e->textId = 3739;
                CopyString(e->text, 3739, 0);
            }
        }
        else
        {
            e->textId = PairText(d, i);
            CopyString(e->text, e->textId, 0);
        }
        TakeState(e, f, d, i);
        return;
    }
    std::uint16_t id;
    // Player flag 14 alone is enough. Otherwise the game must have flag 13 while the player has
    // neither 13 nor 1, and row 19 is exempt from this second test only.
    if (f.P(14) || (!f.P(13) && !f.P(1) && f.game && f.G(13) && f.q != 19))
        id = CannotDo();
    else
    {
        id = PairText(d, i);
        if (id == 3727 && sSources.gameType() == 0)
            id = 3729;
    }
    e->textId = id;
    if (d.words[0] == 22622 && id == 22624)
    {
        // A number of 0 is never put into the text; string 3729 takes its place.
        if (sNumber != 0)
            FormatNumber(e->text, 22624, sNumber);
        else
        {
            e->textId = 3729;
            CopyString(e->text, 3729, 0);
        }
    }
    else
        CopyString(e->text, id, 0);
    TakeState(e, f, d, i);
}

// Leaves the title at QUEST_NO_TITLE and does not touch sLastState, so such an entry never counts
// as changed.
void Untitled(QuestLogEntry* e, std::uint16_t textId)
{
    e->textId = textId;
    CopyString(e->text, textId, 0);
    e->speech = QUEST_NO_TEXT;
    e->valid = 1;
    e->status = QUEST_OPEN;
}

} // namespace

// The table is copied, so the caller's need not outlive the call.
void QuestLogSetSources(const QuestLogSources* sources) { sSources = sources ? *sources : kDefaultSources; }

void QuestLogSetRowState(std::uint32_t flagIndex, std::uint32_t state)
{
    // Rows out of range are ignored and states out of range become 0, so later code can index the
    // text record with the stored value unchecked.
    if (flagIndex < QUEST_LOG_ROWS)
        sRowState[flagIndex] = state < QUEST_LOG_STATES ? static_cast<std::uint8_t>(state) : 0;
}

std::uint8_t QuestLogGetRowState(std::uint32_t flagIndex)
{
    return flagIndex < QUEST_LOG_ROWS ? sRowState[flagIndex] : 0;
}

std::uint8_t QuestLogGetLastState(std::uint32_t flagIndex)
{
    return flagIndex < QUEST_LOG_ROWS ? sLastState[flagIndex] : 0;
}

void QuestLogSetValues(std::uint32_t count, std::uint32_t number, std::uint32_t pictureFrame)
{
    sCount = count;
    sNumber = number;
    sPicture = pictureFrame;
}

std::uint32_t QuestLogCountValue() { return sCount; }
std::uint32_t QuestLogNumberValue() { return sNumber; }
std::uint32_t QuestLogPictureFrame() { return sPicture; }

void QuestLogResetEntries()
{
    std::memset(sRowState, 0, sizeof sRowState);
    std::memset(sLastState, 0, sizeof sLastState);
    sCount = sNumber = sPicture = 0;
    sEventCount = -1;
}

bool QuestLogStoreInfo(const std::uint8_t* m, int length)
{
    // One id byte and 41 states make 42 bytes. The length is checked before anything is written,
    // so a short message leaves the old states whole.
    if (!m || length < 1 + QUEST_LOG_ROWS)
        return false;
    for (int i = 0; i < QUEST_LOG_ROWS; ++i)
        QuestLogSetRowState(static_cast<std::uint32_t>(i), m[1 + i]);
    return true;
}

void QuestLogOnGameEvent(const std::uint8_t* m, int length)
{
    if (!m || length < 9)
        return;
    auto u16 = [m](int at) { return static_cast<std::uint32_t>(m[at] | (m[at + 1] << 8)); };
    // On the wire the picture frame at 5 comes before the number at 7, while the setter takes the
    // number first.
    if (u16(1) == 1)
        QuestLogSetValues(u16(3), u16(7), u16(5));
}

void QuestLogSetEventStates(const std::uint8_t* states, int count)
{
    if (!states || count < 0)
    {
        sEventCount = -1;
        return;
    }
    sEventCount = count < 256 ? count : 256;
    std::memcpy(sEventStates, states, static_cast<std::size_t>(sEventCount));
}

void QuestLogEvaluateEntry(QuestLogEntry* e)
{
    const std::uint32_t q = e->flagIndex;
    // Hidden defaults go in first, so every early return below leaves a complete, hidden entry.
    e->title = QUEST_NO_TITLE;
    e->text[0] = 0;
    e->textId = 0;
    e->speech = QUEST_NO_TITLE;
    e->changed = 0;
    e->valid = 0;
    e->status = QUEST_HIDDEN;
    if (q >= QUEST_LOG_ROWS || !QuestLogGetRows()[q].text)
        return;
    const QuestLogRow& row = QuestLogGetRows()[q];
    const QuestTextRecord& d = *row.text;
    e->slot = row.slot;
    e->icon = row.icon;
    const int s = sRowState[q];
    e->stateIndex = static_cast<std::uint8_t>(s);
    const Flags f{sSources.player(), sSources.game(), q};

    // With player flag 1 set, row 35 uses the server's state, or state 4 when none has come.
    if (q == 35 && f.P(1))
        return ServerState(e, f, d, s ? s : 4);
    // Row 14 has steps of its own while neither flag 0 nor 13 is set; the first of them looks at
    // the flags of row 12 instead.
    if (q == 14 && !f.P(0) && !f.P(13))
    {
        if ((f.P(12, 0) || f.P(12, 13)) && s == 1)
            return TakePair(e, f, d, 7, true);
        if (f.P(3))
            return TakePair(e, f, d, 5, true);
        if (f.P(4))
            return TakePair(e, f, d, 6, true);
    }
    // Pair 0's speech word holds a state index here, not a speech, and the entry shows the state
    // after it: 9 selects state 10. The last test keeps that state inside the record.
    const std::uint16_t k = d.words[2];
    if (f.P(13) && !f.P(0) && k != 65535 && f.P(1) && q != 25 && k + 1 < QUEST_LOG_STATES)
        return TakePair(e, f, d, k + 1);
    if (f.P(0))
    {
        // Completed quests store 13 or 11 as their state and use the first word of pair 0 as
        // speech. The status stays unviewed, and the icon animates, until flag 12 is set.
        const int i = f.P(13) ? 13 : 11;
        e->title = d.words[0];
        e->textId = f.P(13) ? 3726 : 3728;
        CopyString(e->text, e->textId, 0);
        e->speech = PairText(d, 0);
        sLastState[q] = static_cast<std::uint8_t>(i);
        e->stateIndex = static_cast<std::uint8_t>(i);
        e->valid = 1;
        e->changed = 0;
        e->status = f.P(12) ? QUEST_DONE_VIEWED : QUEST_DONE_UNVIEWED;
        return;
    }
    if (f.P(1) && f.P(15))
    {
        // State 10 by default. Row 37 shows 5 until flag 8 is set, then 6 until flag 9 is set; row
        // 38 shows 5 with flag 4 and 4 without it.
        int i = 10;
        if (q == 37)
            i = !f.P(8) ? 5 : (!f.P(9) ? 6 : 10);
        else if (q == 38)
            i = f.P(4) ? 5 : 4;
        // A record without text for this state leaves the entry hidden.
        if (PairText(d, i) == QUEST_NO_TEXT)
            return;
        TakePair(e, f, d, i, true);
        e->status = q == 27 ? QUEST_DONE_VIEWED : QUEST_OPEN;
        return;
    }
    // The server's row state counts only after the flag cases above have failed; 0 means none was
    // sent.
    if (s != 0)
        return ServerState(e, f, d, s);
    if (f.G(13))
    {
        if (q == 21 && !f.P(0) && f.P(4))
        {
            Untitled(e, 989);
            return;
        }
        if (f.P(13) || f.P(1))
            return;
        Untitled(e, CannotDo());
        return;
    }
    if (!f.P(15) || f.P(13) || f.P(1))
        return;
    Untitled(e, CannotDo());
}

// Open needs a nonzero event state, both flag records, and none of the flags that end or bar the
// quest.
int QuestLogIsQuestOpen(std::uint32_t questId)
{
    if (sEventCount < 0 || questId >= static_cast<std::uint32_t>(sEventCount) || sEventStates[questId] == 0)
        return 0;
    const QuestLogRow* row = QuestLogFindQuest(questId);
    const QuestRecord* player = sSources.player();
    const QuestRecord* game = sSources.game();
    if (!row || !player || !game)
        return 0;
    const Flags f{player, game, row->flagIndex};
    if (f.G(13) || f.P(1) || f.P(0) || f.P(14))
        return 0;
    // Quest 1 alone is also judged by its log state, and states 0 to 4 count as open. This runs
    // the full entry rule, so it updates the stored last state too.
    if (questId != 1)
        return 1;
    QuestLogEntry e;
    e.flagIndex = row->flagIndex;
    QuestLogEvaluateEntry(&e);
    return e.stateIndex < 5 ? 1 : 0;
}
