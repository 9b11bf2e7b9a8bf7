// A game's 41 quest records and its control block: creation, release, lookups, the active
// test, state and status, the game-wide flags, the seed; the trace and the fault log.
#include "quests/quests.h"
#include "quests/quest_internal.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "levels/dungeon.h"
#include "model/players/player_data.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "tables/levels.h"
#include "util/transport/net_log.h"

namespace
{
// Held while the trace file is swapped and while a line is written, so a line can't go to a file
// that is being closed. The mutex is not recursive: code that holds it must not call QuestsTrace.
std::mutex sTraceLock;
std::FILE* sTrace = nullptr;
// Counts the faults of all games in the process; each control block keeps its own count beside it.
std::uint32_t sFaults = 0;
} // namespace

// A null path ends tracing. A new path closes the old file first and truncates the new one; if it
// can't be opened, sTrace is null and tracing is simply off.
void QuestsSetTraceFile(const char* path)
{
    std::lock_guard<std::mutex> hold(sTraceLock);
    if (sTrace)
        std::fclose(sTrace);
    sTrace = path ? std::fopen(path, "w") : nullptr;
}

bool QuestsTraceOn() { return sTrace != nullptr; }

// Takes printf arguments and adds the newline itself, so formats come without one. With no trace
// file open the call does nothing.
void QuestsTrace(const char* format, ...)
{
    std::lock_guard<std::mutex> hold(sTraceLock);
    if (!sTrace)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(sTrace, format, args);
    va_end(args);
    std::fputc('\n', sTrace);
    std::fflush(sTrace); // a test reads the file while the host runs
}

// Just counts and reports; the caller has to leave the operation itself, which is why many callers
// return right after it. A null game, or one without quests, is accepted and raises the
// process-wide count alone.
void QuestsFault(SGAMEDATA* game, const char* what)
{
    ++sFaults;
    if (QuestControlBlock* cb = QuestsGetControl(game))
        ++cb->faults;
    NetLogLine("[QUESTS] game %u: %s; the event is dropped", game ? game->gameNumber : 0u, what);
    QuestsTrace("fault %s", what);
}

std::uint32_t QuestsGetFaultCount() { return sFaults; }

QuestControlBlock* QuestsGetControl(SGAMEDATA* game) { return game ? game->quests : nullptr; }

// Does nothing when the game already has quests, so a repeated call can't replace live records. It
// doesn't set cb->setUp, and until that is set the game-flag calls and the active test report a
// fault.
void QuestsCreateGameQuests(SGAMEDATA* game)
{
    if (!game || game->quests)
        return;
    GameQuestRecord* last = nullptr;
    const QuestInitRow* rows = QuestsGetInitTable();
    for (int i = 0; i < QUEST_TABLE_ROWS; ++i)
    {
        auto* r = new GameQuestRecord{};
        r->questId = rows[i].questId;
        r->game = game;
        r->act = static_cast<std::uint8_t>(rows[i].act);
        r->active = 1;
        // Each record is put in front of the previous one, so a walk from firstRecord meets them
        // in reverse order of creation.
        r->next = last;
        last = r;
        // The record's basic fields are ready here, but game->quests is still null: a setUp
        // function that looks up another quest, the quest seed or the control block through the
        // game finds none.
        if (rows[i].setUp)
            rows[i].setUp(r);
    }
    const QuestIntroRow* intro = QuestsGetIntroTable();
    for (int i = 0; i < QUEST_INTRO_ROWS; ++i)
    {
        auto* r = new GameQuestRecord{};
        // Intro records take the ids straight after the init table's rows: the first gets
        // QUEST_TABLE_ROWS, the next one more. Ids in the init table must stay below that, or a
        // lookup would meet the intro record first.
        r->questId = static_cast<std::uint32_t>(QUEST_TABLE_ROWS + i);
        r->game = game;
        r->act = static_cast<std::uint8_t>(intro[i].act);
        r->attachedEventsEnabled = 1;
        r->next = last;
        last = r;
        if (intro[i].setUp)
            intro[i].setUp(r);
    }
    auto* cb = new QuestControlBlock{};
    cb->firstRecord = last;
    // The quests' seed is the low word of one step of the game's seed. The game's own seed is
    // stepped on a copy: every seeded game and recording so far was made without that step, and
    // stepping it would move every later draw of the game.
    Seed stepped = game->seed;
    SeedStep(&stepped);
    SeedSet(&cb->seed, SeedGetLow(&stepped), QUEST_SEED_HIGH);
    cb->gameFlags = QuestRecordAlloc(0);
    // The block is attached last, when its list, seed and flags are complete.
    game->quests = cb;
}

// Frees all that the control block owns and then clears game->quests, after which
// QuestsCreateGameQuests can build a new set. Record pointers and the seed pointer from
// QuestsGetSeed are dead afterwards.
void QuestsFreeGameQuests(SGAMEDATA* game)
{
    QuestControlBlock* cb = QuestsGetControl(game);
    if (!cb)
        return;
    for (GameQuestRecord* r = cb->firstRecord; r;)
    {
        // The link is read before the record is deleted; the timer loop below does the same.
        GameQuestRecord* next = r->next;
        // Private data without a freePrivate function is released as a byte array, so it has to be
        // allocated as one. Anything that needs a destructor, or comes from another allocator,
        // must set freePrivate.
        if (r->privateData)
        {
            if (r->freePrivate)
                r->freePrivate(r->privateData);
            else
                delete[] static_cast<std::uint8_t*>(r->privateData);
        }
        delete r;
        r = next;
    }
    for (QuestTimer* t = cb->timers; t;)
    {
        QuestTimer* next = t->next;
        delete t;
        t = next;
    }
    // Attachment nodes are released by the block, not one by one, and that needs the control block
    // still alive.
    QuestsFreeNodeBlocks(cb);
    QuestRecordFree(0, cb->gameFlags);
    delete cb;
    game->quests = nullptr;
}

// A negative id is reported as a fault, while an id that has no record gives null quietly. Callers
// use that null as an ordinary answer, so it must be checked.
GameQuestRecord* QuestsGetQuestRecord(SGAMEDATA* game, std::int32_t questId)
{
    QuestControlBlock* cb = QuestsGetControl(game);
    if (questId < 0)
    {
        QuestsFault(game, "a negative quest id looked up");
        return nullptr;
    }
    for (GameQuestRecord* r = cb ? cb->firstRecord : nullptr; r; r = r->next)
        if (r->questId == static_cast<std::uint32_t>(questId))
            return r;
    return nullptr;
}

std::uint8_t QuestsIsQuestActive(SGAMEDATA* game, std::int32_t questId)
{
    QuestControlBlock* cb = QuestsGetControl(game);
    if (!cb || !cb->setUp)
    {
        // Room population asks before any player stood in the game only by a fault of ours;
        // the answer of a game without the quest keeps the room as the data has it.
        QuestsFault(game, "the active test before the quests were set up");
        return 1;
    }
    // An id without a record counts as active, the same answer as before setup; a negative id also
    // ends up as 1, after the lookup has reported it.
    GameQuestRecord* r = QuestsGetQuestRecord(game, questId);
    return r ? r->active : 1;
}

// Changes the state and traces it, without telling players; status is separate and goes through
// QuestsSetStatus.
void QuestsSetState(GameQuestRecord* record, std::uint8_t state)
{
    if (!record)
        return;
    record->state = state;
    QuestsTrace("quest %u state %u status %u detail %u", record->questId, record->state, record->status,
                record->statusDetail);
}

void QuestsSetStatus(GameQuestRecord* record, std::uint8_t status, void* arg, QuestPlayerFn fn, int broadcast)
{
    if (!record)
        return;
    // Checked before anything is stored, so a refused call leaves the old status in place. Without
    // broadcast, fn and arg are ignored.
    if (broadcast && !fn)
    {
        QuestsFault(record->game, "a status broadcast without a sender");
        return;
    }
    // Stored before the broadcast, because a sender that reads the record has to find the new
    // status. The broadcast ends early if fn answers 1.
    record->status = status;
    QuestsTrace("quest %u state %u status %u detail %u", record->questId, record->state, record->status,
                record->statusDetail);
    if (broadcast)
        QuestsForEachPlayer(record->game, fn, arg);
}

namespace
{
// Valid indexes run from 0 to QUEST_COUNT - 1. The check reports the fault itself, so callers just
// return.
bool sFlagIndexOk(SGAMEDATA* game, std::int32_t index)
{
    if (index >= 0 && index < static_cast<std::int32_t>(QUEST_COUNT))
        return true;
    QuestsFault(game, "a quest flag index outside the record");
    return false;
}
} // namespace

void QuestsSetGameFlag(SGAMEDATA* game, std::int32_t flagIndex, unsigned flag)
{
    QuestControlBlock* cb = QuestsGetControl(game);
    if (!cb || !cb->setUp)
        return QuestsFault(game, "a game flag set before the quests were set up");
    // A bad quest index is reported, but a flag number of QUEST_FLAGS_PER_QUEST or more is ignored
    // without a fault.
    if (sFlagIndexOk(game, flagIndex) && flag < QUEST_FLAGS_PER_QUEST)
        QuestRecordSetFlag(cb->gameFlags, static_cast<unsigned>(flagIndex), flag);
}

int QuestsTestGameFlag(SGAMEDATA* game, std::int32_t flagIndex, unsigned flag)
{
    QuestControlBlock* cb = QuestsGetControl(game);
    if (!cb || !cb->setUp)
        return QuestsFault(game, "a game flag tested before the quests were set up"), 0;
    if (!sFlagIndexOk(game, flagIndex) || flag >= QUEST_FLAGS_PER_QUEST)
        return 0;
    return QuestRecordTestFlag(cb->gameFlags, static_cast<unsigned>(flagIndex), flag);
}

// Hands out the block's own seed and not a copy, so draws made through the pointer advance the
// sequence all quests of this game share.
Seed* QuestsGetSeed(SGAMEDATA* game)
{
    QuestControlBlock* cb = QuestsGetControl(game);
    if (!cb)
    {
        QuestsFault(game, "the quest seed of a game without quests");
        return nullptr;
    }
    return &cb->seed;
}

// A player has a separate flag record per difficulty, and the game's difficulty picks the one
// used. The answer is null for a non-player or a difficulty outside the array, so callers check it
// before use.
QuestRecord* QuestsGetPlayerFlags(SGAMEDATA* game, Unit* player)
{
    if (!game || !player || player->unitType != UNIT_PLAYER || !player->typeData)
        return nullptr;
    PlayerData* data = UnitsGetTypeData(player);
    return game->difficulty < PLAYER_DIFFICULTIES ? data->quests[game->difficulty] : nullptr;
}

int QuestsTestPlayerFlag(SGAMEDATA* game, Unit* player, std::int32_t flagIndex, unsigned flag)
{
    QuestRecord* q = QuestsGetPlayerFlags(game, player);
    // Tests answer 0 for a bad index without reporting it, unlike the set and clear calls, which
    // raise a fault.
    if (!q || flagIndex < 0 || flagIndex >= static_cast<std::int32_t>(QUEST_COUNT) ||
        flag >= QUEST_FLAGS_PER_QUEST)
        return 0;
    return QuestRecordTestFlag(q, static_cast<unsigned>(flagIndex), flag);
}

void QuestsSetPlayerFlag(SGAMEDATA* game, Unit* player, std::int32_t flagIndex, unsigned flag)
{
    QuestRecord* q = QuestsGetPlayerFlags(game, player);
    // The player's record is checked first, so a unit without flags is passed over with no fault,
    // even if the index is bad too.
    if (!q || !sFlagIndexOk(game, flagIndex) || flag >= QUEST_FLAGS_PER_QUEST)
        return;
    QuestRecordSetFlag(q, static_cast<unsigned>(flagIndex), flag);
    QuestsTrace("flag %u %d %u", player->unitId, flagIndex, flag);
}

void QuestsClearPlayerFlag(SGAMEDATA* game, Unit* player, std::int32_t flagIndex, unsigned flag)
{
    QuestRecord* q = QuestsGetPlayerFlags(game, player);
    if (!q || !sFlagIndexOk(game, flagIndex) || flag >= QUEST_FLAGS_PER_QUEST)
        return;
    QuestRecordClearFlag(q, static_cast<unsigned>(flagIndex), flag);
}

// Level 0 stands for a missing unit or a unit without a room; QuestsGetUnitAct relies on that to
// answer -1.
std::int32_t QuestsGetUnitLevel(Unit* unit)
{
    DungeonRoom* room = unit ? UnitsGetRoom(unit) : nullptr;
    return room ? DungeonGetLevelIdOfRoom(room) : 0;
}

std::int32_t QuestsGetUnitAct(Unit* unit)
{
    const std::int32_t level = QuestsGetUnitLevel(unit);
    const LevelsRecord* row = level > 0 ? DataTblsGetLevelRecord(level) : nullptr;
    return row ? row->nAct : -1;
}

// Callbacks that should reach all players must return 0, since an answer of 1 ends the search. A
// missing game or callback gives 0, the same as a search nobody ended.
int QuestsForEachPlayer(SGAMEDATA* game, QuestPlayerFn fn, void* arg)
{
    if (!game || !fn)
        return 0;
    return SUnitFindPlayerOrMonster(game, UNIT_PLAYER, arg, fn) ? 1 : 0;
}
