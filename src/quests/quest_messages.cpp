// The quests' messages to clients, byte by byte, the default status rule and the quest log's answer.
#include "quests/quest_internal.h"

#include <cstring>

#include "levels/dungeon.h"
#include "model/players/player_data.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "platform/byte_order.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/message_blocks.h"
#include "server/server_units.h"
#include "server/town/npc_intro.h"
#include "tables/levels.h"

namespace
{
// Each of these is byte 0 of a message built below. The builders give the array its full size and
// name just the first bytes, so what they don't write goes out as zero; a resized array changes
// the message length the client receives.
constexpr std::uint8_t kQuestState = 0x5D, kQuestFlags = 0x28, kGameQuestFlags = 0x29, kQuestLogInfo = 0x52,
                       kGameEvent = 0x50, kEventStateArray = 0x5E, kEventNotify = 0x89, kOverheadText = 0x27,
                       kNpcInfo = 0x91, kPlayMovie = 0x61;
constexpr std::uint8_t kFlagsFromQuests = 6;

// Class ids per town, in the order QuestsSendNpcInfo tests and packs them. The longest list has 11
// entries and that message has 12 two-byte slots, so a list grown past 12 would write beyond its
// buffer.
constexpr std::uint32_t kTown0[] = {148, 154, 150, 147, 155, 265};
constexpr std::uint32_t kTown1[] = {175, 176, 177, 178, 202, 200, 210, 201, 198, 199, 244};
constexpr std::uint32_t kTown2[] = {245, 252, 253, 254, 255, 264, 297};
constexpr std::uint32_t kTown4[] = {520, 521, 511, 512, 513, 514, 515};

// A player without a client drops the message silently, which lets the senders below skip that
// check.
void sQueue(Unit* player, const std::uint8_t* bytes, std::uint32_t size)
{
    if (GameClient* c = QuestsClientOf(player))
        SCmdQueueMessage(c, bytes, size);
}

// The value travels as two little-endian bytes at offsets 4 and 5: 300 is 0x012C and goes out as
// 2C 01, and -1 as FF FF.
void sQueueState(Unit* player, std::uint8_t quest, std::uint8_t detail, std::uint8_t status, std::int16_t value)
{
    std::uint8_t m[6] = {kQuestState, quest, detail, status, 0, 0};
    WriteLe16(&m[4], static_cast<std::uint16_t>(value));
    sQueue(player, m, sizeof m);
}

// A quest's own statusFn takes precedence over the default rule, but its output counts just when
// it returns 1; with another return the status is 0, whatever it wrote to out. Without a statusFn
// the default rule decides.
std::uint8_t sStatusOf(GameQuestRecord* r, Unit* player, QuestRecord* playerFlags)
{
    QuestControlBlock* cb = QuestsGetControl(r->game);
    if (r->statusFn)
    {
        std::uint8_t out = 0;
        return r->statusFn(r, player, cb ? cb->gameFlags : nullptr, playerFlags, &out) == 1 ? out : 0;
    }
    std::uint8_t out = 0;
    QuestsDefaultStatus(r, &out, playerFlags);
    return out;
}
} // namespace

GameClient* QuestsClientOf(Unit* player)
{
    // Non-players and players without data give null here, before typeData is read as player data.
    if (!player || player->unitType != UNIT_PLAYER || !player->typeData)
        return nullptr;
    // The client stored in the player's data is preferred; the lookup through the game is the
    // fallback while that pointer is null.
    if (GameClient* c = UnitsGetTypeData(player)->client)
        return c;
    return SUnitGetPlayerClient(player->game, player);
}

// actIndex counts from 0. The answer is the number of entries, and classes then points at a static
// array the caller must not free. Index 3 and anything else without a list gives 0 and a null
// pointer.
int QuestsGetTownNpcs(std::int32_t actIndex, const std::uint32_t** classes)
{
    switch (actIndex)
    {
    case 0:
        return *classes = kTown0, static_cast<int>(std::size(kTown0));
    case 1:
        return *classes = kTown1, static_cast<int>(std::size(kTown1));
    case 2:
        return *classes = kTown2, static_cast<int>(std::size(kTown2));
    case 4:
        return *classes = kTown4, static_cast<int>(std::size(kTown4));
    default:
        return *classes = nullptr, 0;
    }
}

// Works out what one player sees from the shared record and that player's own flags. It returns 1
// in every case, so the result to read is outStatus. Null playerFlags or a flag index outside the
// record count as both flags being unset.
std::uint8_t QuestsDefaultStatus(GameQuestRecord* r, std::uint8_t* outStatus, const QuestRecord* playerFlags)
{
    const bool indexOk = r->flagIndex >= 0 && r->flagIndex < static_cast<std::int32_t>(QUEST_COUNT);
    // A bad index becomes 0 just to have a valid unsigned value; indexOk in the two tests below
    // keeps entry 0 from being read in its place.
    const auto index = static_cast<unsigned>(indexOk ? r->flagIndex : 0);
    const bool f13 = playerFlags && indexOk && QuestRecordTestFlag(playerFlags, index, QFLAG_TOOK_PART);
    const bool f14 = playerFlags && indexOk && QuestRecordTestFlag(playerFlags, index, QFLAG_DONE_WITHOUT);
    std::uint8_t s = r->status;
    // While the quest is unfinished the record's status stands, save for the cases below. Once
    // finalState is reached the player's part decides: with state 5, finalState 5 and status 3, a
    // player with QFLAG_TOOK_PART gets 3, while one with neither flag gets QSTATUS_FINISHED,
    // unless the quest is 10 with status 4.
    if (r->state < r->finalState)
    {
        if (f14 || (r->questId == 4 && r->status == 6 && !f13))
            s = QSTATUS_FINISHED;
    }
    else if (f13)
    {
        // The quest log has slots for flag indexes up to QUEST_LAST_ID, so a higher one is
        // reported and answered with 0.
        if (r->flagIndex > QUEST_LAST_ID)
        {
            QuestsFault(r->game, "a default status of a flag index above 40");
            s = 0;
        }
    }
    else if (r->questId == 4 && f14)
        s = r->state == 6 ? std::uint8_t{QSTATUS_FINISHED} : r->status;
    else if (!(r->questId == 10 && r->status == 4))
        s = QSTATUS_FINISHED;
    *outStatus = s;
    return 1;
}

// Sends nothing unless the player stands in the quest's own act. A player without a room has act
// -1 and is left out by the same test.
void QuestsSendStatus(SGAMEDATA* game, Unit* player, std::int32_t questId)
{
    GameQuestRecord* r = QuestsGetQuestRecord(game, questId);
    const std::int32_t act = QuestsGetUnitAct(player);
    if (!r || act < 0 || act != r->act)
        return;
    const std::uint8_t status = sStatusOf(r, player, QuestsGetPlayerFlags(game, player));
    // Two flag indexes carry a progress number with their status; for the others the field is sent
    // as 0.
    const std::int16_t value = (r->flagIndex == 1 || r->flagIndex == 36) ? r->progressValue : 0;
    sQueueState(player, static_cast<std::uint8_t>(r->questId), r->statusDetail, status, value);
}

// The caller supplies detail and status itself: neither the quest record nor the player's act is
// consulted, unlike in QuestsSendStatus.
void QuestsSendStatusCode(Unit* player, std::int32_t questId, std::uint8_t detail, std::uint8_t status)
{
    sQueueState(player, static_cast<std::uint8_t>(questId), detail, status, 0);
}

void QuestsSendStatusDetail2(Unit* player, std::int32_t questId)
{
    sQueueState(player, static_cast<std::uint8_t>(questId), 2, 0, 0);
}

// For a player in a room, act is the lowest act that gets the message: with act 2, a player in act
// 1 is skipped and one in act 2 or 3 is told. A player without a room is not filtered.
void QuestsSendStatusDone(Unit* player, std::int32_t questId, std::int32_t act)
{
    if (player && UnitsGetRoom(player))
    {
        const std::int32_t here = QuestsGetUnitAct(player);
        if (here < 0 || here < act)
            return;
    }
    sQueueState(player, static_cast<std::uint8_t>(questId), 0, QSTATUS_FINISHED, 0);
}

void QuestsSendQuestFlags(SGAMEDATA* game, Unit* player)
{
    // The flag image starts at byte 7 and has 96 bytes up to the end of the array; bytes 2 to 6
    // stay zero. When the player has no flag record, the message still goes out with a zero image.
    std::uint8_t m[103] = {kQuestFlags, kFlagsFromQuests};
    if (QuestRecord* q = QuestsGetPlayerFlags(game, player))
        QuestRecordWriteImage(q, &m[7], QUEST_IMAGE_SIZE);
    sQueue(player, m, sizeof m);
}

void QuestsSendGameQuestFlags(SGAMEDATA* game, GameClient* client)
{
    QuestControlBlock* cb = QuestsGetControl(game);
    // The setup test comes before the client test, so a call made too early is reported even when
    // there is no client to send to.
    if (!cb || !cb->setUp)
        return QuestsFault(game, "the game's quest flags before the quests were set up");
    if (!client)
        return;
    std::uint8_t m[97] = {kGameQuestFlags};
    QuestRecordWriteImage(cb->gameFlags, &m[1], QUEST_IMAGE_SIZE);
    SCmdQueueMessage(client, m, sizeof m);
}

void QuestsSendEventStateArray(SGAMEDATA* game, Unit* player)
{
    // One byte per row of the init table after the message code, leaving room for 37 rows. The
    // position follows the row and not the quest id, and a row without a record keeps 0.
    std::uint8_t m[38] = {kEventStateArray};
    const QuestInitRow* rows = QuestsGetInitTable();
    for (int i = 0; i < QUEST_TABLE_ROWS; ++i)
        if (GameQuestRecord* r = QuestsGetQuestRecord(game, static_cast<std::int32_t>(rows[i].questId)))
            m[1 + i] = r->active;
    sQueue(player, m, sizeof m);
}

// Sends up to three messages in a fixed order: the player's flags, then the progress event if
// there is something to put in it, then the log. The log is filled before the event because its
// entries decide which progress values the event carries.
void QuestsSendQuestInfo(SGAMEDATA* game, Unit* player)
{
    QuestControlBlock* cb = QuestsGetControl(game);
    if (!cb || !player)
        return;
    QuestsSendQuestFlags(game, player);
    QuestRecord* flags = QuestsGetPlayerFlags(game, player);
    // Byte 0 is the code and flag index n lies at 1 + n, so index 40 takes the last byte, 41.
    std::uint8_t log[42] = {kQuestLogInfo};
    for (GameQuestRecord* r = cb->firstRecord; r; r = r->next)
    {
        // A bad id ends the whole answer: the flags have already been queued by then, but neither
        // the event nor the log follows.
        if (r->questId > static_cast<std::uint32_t>(QUEST_LAST_ID))
            return QuestsFault(game, "a quest log of a quest id above 40");
        // A quest with status 0 is passed over before its statusFn could be asked, and its log
        // byte stays 0. The bounds on flagIndex keep the write below inside the array.
        if (!r->status || r->flagIndex < 0 || r->flagIndex > QUEST_LAST_ID)
            continue;
        log[1 + r->flagIndex] = sStatusOf(r, player, flags);
    }
    // Three little-endian values share this message: quest 1 at offset 3, a level offset at 5 and
    // quest 32 at 7. Each is filled independently and stays zero when it does not apply; due
    // records whether at least one was set.
    std::uint8_t event[15] = {kGameEvent};
    bool due = false;
    if (log[1 + 1])
        if (GameQuestRecord* q1 = QuestsGetQuestRecord(game, 1))
        {
            WriteLe16(&event[3], static_cast<std::uint16_t>(q1->progressValue));
            due = true;
        }
    // The log is indexed by flag index and the lookup goes by quest id, hence 36 in one and 32 in
    // the other.
    if (log[1 + 36])
        if (GameQuestRecord* q32 = QuestsGetQuestRecord(game, 32))
        {
            WriteLe16(&event[7], static_cast<std::uint16_t>(q32->progressValue));
            due = true;
        }
    if (QuestsTestPlayerFlag(game, player, 12, QFLAG_DONE) ||
        QuestsTestPlayerFlag(game, player, 12, QFLAG_TOOK_PART))
        if (game->acts[1])
        {
            const std::uint32_t level = DungeonGetActRandomLevelId(game->acts[1]);
            // The level is sent as its distance from 66, so the seven accepted levels become 0 to
            // 6; level 69 goes out as 3.
            if (level >= 66 && level <= 72)
            {
                WriteLe16(&event[5], static_cast<std::uint16_t>(level - 66));
                due = true;
            }
        }
    if (due)
    {
        event[1] = 1;
        event[2] = 0;
        sQueue(player, event, sizeof event);
    }
    sQueue(player, log, sizeof log);
}

void QuestsSetEventNotify(SGAMEDATA* game, std::uint8_t code)
{
    QuestControlBlock* cb = QuestsGetControl(game);
    if (!cb)
        return;
    // The code must be stored before the loop, since QuestsSendEventNotify reads it from the
    // control block for each player.
    cb->eventNotifyCode = code;
    QuestsForEachPlayer(
        game, [](SGAMEDATA* g, Unit* p, void*) { return QuestsSendEventNotify(g, p); }, nullptr);
}

// The flags go first, so the client has the current ones when the notice arrives. The 0 returned
// is what lets QuestsForEachPlayer go on to the next player.
int QuestsSendEventNotify(SGAMEDATA* game, Unit* player)
{
    QuestControlBlock* cb = QuestsGetControl(game);
    QuestsSendQuestFlags(game, player);
    const std::uint8_t m[2] = {kEventNotify, cb ? cb->eventNotifyCode : std::uint8_t{0}};
    sQueue(player, m, sizeof m);
    return 0;
}

void QuestsSendOverheadText(Unit* player, Unit* object, std::uint16_t stringId)
{
    std::uint8_t m[40] = {kOverheadText, 2};
    // Without an object the id field holds 0xFFFFFFFF instead of a unit id.
    WriteLe32(&m[2], object ? object->unitId : 0xFFFFFFFFu);
    m[6] = 1;
    WriteLe16(&m[10], stringId);
    sQueue(player, m, sizeof m);
}

void QuestsSendNpcInfo(SGAMEDATA* game, Unit* player, std::int32_t actIndex)
{
    const std::uint32_t* classes = nullptr;
    const int n = QuestsGetTownNpcs(actIndex, &classes);
    if (!n || !player)
        return;
    PlrIntroRecord* record = PlrIntroGetRecord(game, player, game->difficulty);
    if (!record)
        return;
    std::uint8_t m[26] = {kNpcInfo, static_cast<std::uint8_t>(actIndex)};
    // Unused slots must read 0xFFFF, so all 12 are filled first and the introduced classes are
    // packed from the front. If just 148 and 150 are introduced, they take bytes 2 to 5 and the
    // other ten slots stay 0xFFFF.
    std::memset(&m[2], 0xFF, 24);
    int filled = 0;
    for (int i = 0; i < n; ++i)
        if (PlrIntroIsIntroduced(player, game, static_cast<std::int32_t>(classes[i])))
            WriteLe16(&m[2 + 2 * filled++], static_cast<std::uint16_t>(classes[i]));
    // With nobody introduced, nothing is sent at all, not a message of empty slots.
    if (filled)
        sQueue(player, m, sizeof m);
}

void QuestsSendPlayMovie(Unit* player, std::uint8_t movie)
{
    const std::uint8_t m[2] = {kPlayMovie, movie};
    sQueue(player, m, sizeof m);
}
