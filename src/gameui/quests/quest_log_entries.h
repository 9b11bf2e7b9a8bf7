// The quest log's fixed table of quests (one row per quest flag index) and the rule that turns
// the player's and the game's quest flags and the server's row state into one log entry.
#pragma once

#include <cstdint>

#include "lang/unicode_text.h"
#include "tables/quest_record.h"

inline constexpr int QUEST_LOG_ROWS = 41;
inline constexpr int QUEST_LOG_STATES = 15; // state indices 0 to 14 of a text record
inline constexpr int QUEST_LOG_TEXT = 300;
inline constexpr std::uint16_t QUEST_NO_TITLE = 3724; // also "no speech"
inline constexpr std::uint16_t QUEST_NO_TEXT = 3725;  // also "no speech"

// Word 0 the title; then for state i the pair {text, speech} at 1 + 2i. Pair 0 holds the
// completed quest's speech and the flag-13 state index (65535 for none).
struct QuestTextRecord
{
    std::uint16_t words[31];
};

struct QuestLogRow
{
    std::uint8_t present;
    std::uint8_t icon; // 0 to 26
    std::uint8_t slot; // 0 to 5 on the act tab
    std::uint8_t act;  // 0 to 4 (9 on some absent rows)
    const QuestTextRecord* text;
    std::uint32_t questId; // the server's numbering
    std::uint32_t flagIndex;
};

enum QuestLogStatus : std::uint32_t
{
    QUEST_DONE_UNVIEWED = 0,
    QUEST_DONE_VIEWED = 1,
    QUEST_HIDDEN = 2,
    QUEST_OPEN = 3,
};

struct QuestLogEntry
{
    std::uint8_t shown = 0;
    std::uint32_t flagIndex = 0;
    std::uint16_t title = QUEST_NO_TITLE;
    UChar text[QUEST_LOG_TEXT + 1] = {};
    std::uint16_t textId = 0; // the string the text was made from (0 for none)
    std::uint16_t speech = QUEST_NO_TITLE;
    std::uint8_t slot = 0;
    std::uint8_t icon = 0;
    std::uint8_t changed = 0;
    std::uint8_t valid = 0;
    std::uint8_t stateIndex = 0;
    std::uint32_t status = QUEST_HIDDEN;
};

const QuestLogRow* QuestLogGetRows();                        // QUEST_LOG_ROWS rows, row i of flag index i
const QuestLogRow* QuestLogFindQuest(std::uint32_t questId); // present rows only
extern const char* const kQuestLogIconNames[27];

// Where the rule reads the flag records and the game type; by default the NPC menus' copies
// of 0x28 and 0x29, the client's game type and the loaded string tables. Tests and tools
// replace them.
struct QuestLogSources
{
    const QuestRecord* (*player)();
    const QuestRecord* (*game)();
    int (*gameType)();
    const UChar* (*text)(std::uint16_t id); // null for none
};
void QuestLogSetSources(const QuestLogSources* sources); // null restores the defaults

// The row states and values the server sends. A row state above 14 would index past the
// text record's pairs: it is kept as 0 (no row state).
void QuestLogSetRowState(std::uint32_t flagIndex, std::uint32_t state);
std::uint8_t QuestLogGetRowState(std::uint32_t flagIndex);
std::uint8_t QuestLogGetLastState(std::uint32_t flagIndex);
void QuestLogSetValues(std::uint32_t count, std::uint32_t number, std::uint32_t pictureFrame);
std::uint32_t QuestLogCountValue();
std::uint32_t QuestLogNumberValue();
std::uint32_t QuestLogPictureFrame();
// Game start and UI reset: row states, last states and values to 0.
void QuestLogResetEntries();

// SCmdQuestLogInfo: the id, then the 41 row states. False (nothing stored) when short.
bool QuestLogStoreInfo(const std::uint8_t* m, int length);
// SCmdGameEvent of code 1: when the u16 at 1 is 1, the count, picture and number values.
void QuestLogOnGameEvent(const std::uint8_t* m, int length);

// The event state array of the game (one byte per server quest id). Until it has arrived
// every quest counts as not open.
void QuestLogSetEventStates(const std::uint8_t* states, int count); // null: not arrived

// The caller fills the entry's flag index; the rule fills the rest.
void QuestLogEvaluateEntry(QuestLogEntry* entry);
int QuestLogIsQuestOpen(std::uint32_t questId);
