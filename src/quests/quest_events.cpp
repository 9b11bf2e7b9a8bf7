// The events the server reports to the quests, both dispatches, unit attachments, and the set-up
// of a game's quests from its first player.
#include "quests/quest_internal.h"

#include <algorithm>
#include <cstring>

#include "levels/dungeon.h"
#include "model/items/inventory.h"
#include "model/items/item_queries.h"
#include "model/players/player_data.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "monsters/ai/ai_control.h"
#include "monsters/monster_mods.h"
#include "server/clients.h"
#include "server/message_blocks.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "tables/items/items.h"
#include "tables/levels.h"
#include "tables/monsters/monsters.h"

namespace
{
// Reports what happens in a game to its quest records. A sender packs the event into a
// QuestEventArgs and normally hands it to one of two walks: over the game's record list, or over
// the attachments on the unit concerned, where attachedEventsEnabled can mute a record. Attachment
// nodes come from a pool in the game's control block; QuestsAttachUnit takes one and
// QuestsFreeUnitAttachments gives them back. The first player to enter also triggers the one-time
// set-up, which retires quests that player has finished.
QuestAttachHooks sAttachHooks{};

constexpr int kNodesPerBlock = 64;
} // namespace

// Blocks are chained only so that QuestsFreeNodeBlocks can find them again. Single nodes circulate
// through the free list and are never deleted on their own.
struct QuestNodeBlock
{
    QuestAttachment nodes[kNodesPerBlock];
    QuestNodeBlock* next;
};

// Pops the head of the free list. An empty list is first refilled with a whole block, so one
// allocation serves 64 attachments.
QuestAttachment* QuestsAllocNode(QuestControlBlock* cb)
{
    if (!cb->freeNodes)
    {
        auto* block = new QuestNodeBlock{};
        block->next = cb->nodeBlocks;
        cb->nodeBlocks = block;
        for (QuestAttachment& n : block->nodes)
        {
            n.next = cb->freeNodes;
            cb->freeNodes = &n;
        }
    }
    QuestAttachment* node = cb->freeNodes;
    // The head has to move on before the node is cleared, because clearing wipes its next pointer.
    cb->freeNodes = node->next;
    *node = {};
    return node;
}

// Nodes live inside the blocks, so after this any questData pointer still held by a unit dangles.
// Call it only when no unit's attachments will be walked again.
void QuestsFreeNodeBlocks(QuestControlBlock* cb)
{
    for (QuestNodeBlock* b = cb->nodeBlocks; b;)
    {
        QuestNodeBlock* next = b->next;
        delete b;
        b = next;
    }
    cb->nodeBlocks = nullptr;
    // The free list points into the deleted blocks and must go with them; the next allocation then
    // starts a new block.
    cb->freeNodes = nullptr;
}

// The hooks are copied, so the caller's struct need not outlive the call. Null removes them all.
void QuestsSetAttachHooks(const QuestAttachHooks* hooks) { sAttachHooks = hooks ? *hooks : QuestAttachHooks{}; }

namespace
{
// Callers must already have checked that the event id is in range and that the record has a
// handler for it.
void sCall(GameQuestRecord* r, QuestEventArgs* args)
{
    if (QuestsTraceOn())
        QuestsTrace("event %u quest %u player %u", args->eventId, r->questId,
                    args->player ? args->player->unitId : 0xFFFFFFFFu);
    r->events[args->eventId](r, args);
}
} // namespace

void QuestsDispatchToAll(QuestEventArgs* args, int actFilter)
{
    QuestControlBlock* cb = QuestsGetControl(args ? args->game : nullptr);
    if (!cb || args->eventId >= QUEST_EVENT_SLOTS)
        return;
    // A negative act means no filter, so a filtered event without a player still reaches the
    // records of all acts.
    std::int32_t act = -1;
    if (actFilter && args->player)
        act = QuestsGetUnitAct(args->player);
    for (GameQuestRecord* r = cb->firstRecord; r;)
    {
        // Read before the call, so the walk survives a handler that unlinks its own record.
        GameQuestRecord* next = r->next;
        if (r->events[args->eventId] && (act < 0 || r->act == act))
            sCall(r, args);
        r = next;
    }
}

// A record with attachedEventsEnabled at 0 is passed over unless forced is set. The next node is
// read after the handler returns, so a handler must not free this unit's attachments.
void QuestsDispatchToAttached(QuestEventArgs* args, int forced)
{
    if (!args || !args->unit || args->eventId >= QUEST_EVENT_SLOTS)
        return;
    for (QuestAttachment* n = args->unit->questData; n; n = n->next)
    {
        GameQuestRecord* r = n->record;
        if (r && r->events[args->eventId] && (r->attachedEventsEnabled || forced))
            sCall(r, args);
    }
}

namespace
{
QuestEventArgs sArgs(SGAMEDATA* game, std::uint32_t event, Unit* unit, Unit* player)
{
    QuestEventArgs a{};
    a.game = game;
    a.eventId = event;
    a.unit = unit;
    a.player = player;
    return a;
}
} // namespace

void QuestsSendNpcTalkStart(GameClient* client, Unit* player, Unit* npc, TextList* texts)
{
    if (!client || !client->game)
        return;
    QuestEventArgs a = sArgs(client->game, QEVENT_NPC_TALK, npc, player);
    // The list travels as an integer in extra1. Dispatch finishes before this returns, so the
    // caller keeps ownership and can read the added texts straight away.
    a.extra1 = reinterpret_cast<std::uintptr_t>(texts);
    QuestsDispatchToAll(&a, 1);
}

void QuestsSendNpcTalkEnd(SGAMEDATA* game, Unit* player, Unit* npc)
{
    QuestEventArgs a = sArgs(game, QEVENT_NPC_TALK_END, npc, player);
    QuestsDispatchToAll(&a, 1);
    // Comes after the handlers have run. From here QuestsCheckMessageClaim refuses the messages of
    // this talk.
    QuestsForgetOffers(game, player, npc);
}

void QuestsSendLevelChanged(SGAMEDATA* game, std::int32_t oldLevel, std::int32_t newLevel, Unit* player)
{
    QuestEventArgs a = sArgs(game, QEVENT_LEVEL_CHANGED, nullptr, player);
    a.extra1 = static_cast<std::uint32_t>(oldLevel);
    a.extra2 = static_cast<std::uint32_t>(newLevel);
    // Not filtered by act, so quests of the act being left hear of the change too.
    QuestsDispatchToAll(&a, 0);
}

void QuestsSendItemAcquired(SGAMEDATA* game, Unit* player, Unit* item)
{
    QuestEventArgs a = sArgs(game, QEVENT_ITEM_ACQUIRED, item, player);
    QuestsDispatchToAttached(&a, 0);
}

void QuestsSendItemDropped(SGAMEDATA* game, Unit* player, Unit* item)
{
    QuestEventArgs a = sArgs(game, QEVENT_ITEM_DROPPED, item, player);
    QuestsDispatchToAttached(&a, 0);
}

namespace
{
constexpr std::int32_t kForcedHcIdx[] = {26, 27, 29, 36, 37, 38, 39, 42, 43, 44, 45, 60};
constexpr std::uint32_t kForcedClasses[] = {242, 243, 391, 544};
constexpr std::uint8_t kGameTypeSingle = 3;
constexpr std::uint32_t kNamedMonster = 2;

// Finds the player to credit. A monster's kill goes to the player its AI target reference names;
// with no killer at all, only game type 3 credits the first client's player. Otherwise the result
// is null and handlers get an event without a player.
Unit* sKillingPlayer(SGAMEDATA* game, Unit* killer)
{
    if (killer && killer->unitType == UNIT_PLAYER)
        return killer;
    if (killer && killer->unitType == UNIT_MONSTER)
    {
        // The type starts at a value that is no unit type, so a reference left unwritten is not
        // taken for a player.
        std::uint32_t id = 0, type = 0xFFFFFFFFu;
        AiGeneralGetTargetRef(killer, &id, &type);
        return type == UNIT_PLAYER ? SUnitFindUnit(game, UNIT_PLAYER, id) : nullptr;
    }
    if (!killer && game->gameType == kGameTypeSingle && game->clientList)
        return game->clientList->playerUnit;
    return nullptr;
}

// Picks kills that must reach the quest even when its attached events are off: by class, or for a
// named monster by the nHcIdx of its table row, not by the row number.
bool sForcedKill(Unit* monster)
{
    if (std::find(std::begin(kForcedClasses), std::end(kForcedClasses), monster->classId) !=
        std::end(kForcedClasses))
        return true;
    if (!MonsterHasTypeFlag(monster, kNamedMonster))
        return false;
    const std::int32_t row = MonsterGetNamedIndex(monster);
    const SuperUniquesRecord* su =
        row >= 0 && row < DataTblsGetSuperUniqueCount() ? DataTblsGetSuperUniqueRecord(row) : nullptr;
    return su && std::find(std::begin(kForcedHcIdx), std::end(kForcedHcIdx), su->nHcIdx) != std::end(kForcedHcIdx);
}
} // namespace

void QuestsSendMonsterKilled(SGAMEDATA* game, Unit* monster, Unit* killer)
{
    if (!game || !monster || !monster->questData)
        return;
    QuestEventArgs a = sArgs(game, QEVENT_MONSTER_KILLED, monster, sKillingPlayer(game, killer));
    // For example, class 242 is forced, so its quest still hears the kill after the set-up has
    // cleared attachedEventsEnabled.
    QuestsDispatchToAttached(&a, monster->unitType == UNIT_MONSTER && sForcedKill(monster) ? 1 : 0);
}

void QuestsSendInventoryItems(SGAMEDATA* game, Unit* player)
{
    if (!game || !player)
        return;
    for (Unit* item = player->inventory ? InventoryGetFirstItem(player->inventory) : nullptr; item;
         item = InventoryGetNextItem(item))
    {
        const ItemsRecord* row = ItemsGetBaseRecord(item);
        // Here nQuest is one-based with 0 for none: a value of 5 means quest id 4.
        if (!row || row->nQuest <= 0)
            continue;
        GameQuestRecord* r = QuestsGetQuestRecord(game, row->nQuest - 1);
        if (r && r->events[QEVENT_ITEM_LEAVES])
        {
            QuestEventArgs a = sArgs(game, QEVENT_ITEM_LEAVES, item, player);
            // Called directly, so attachedEventsEnabled plays no part. The loop steps on from this
            // item afterwards, so the handler must leave it alive.
            sCall(r, &a);
        }
    }
    QuestEventArgs a = sArgs(game, QEVENT_PLAYER_LEAVES, nullptr, player);
    QuestsDispatchToAll(&a, 0);
}

void QuestsSendMonsterCommand(SGAMEDATA* game, Unit* player, std::uint32_t npcId, std::uint32_t messageId)
{
    Unit* npc = SUnitFindUnit(game, UNIT_MONSTER, npcId);
    QuestEventArgs a = sArgs(game, QEVENT_NPC_MESSAGE, npc, player);
    a.extra1 = npc ? npc->classId : 0;
    // Only the low 16 bits are the message: 0x10005 arrives as 5.
    a.extra2 = messageId & 0xFFFF;
    QuestsDispatchToAll(&a, 1);
}

// Returns 1 only when a new node was linked; a missing record or an existing attachment gives 0.
int QuestsAttachUnit(SGAMEDATA* game, Unit* unit, std::int32_t questId)
{
    if (questId < 0 || !unit)
        return QuestsFault(game, "an attachment of no unit or a negative quest id"), 0;
    GameQuestRecord* r = QuestsGetQuestRecord(game, questId);
    QuestControlBlock* cb = QuestsGetControl(game);
    if (!r || !cb)
        return 0;
    // The hooks run before the duplicate test, so attaching the same unit again calls its hook
    // again though no node is added.
    if (unit->unitType == UNIT_OBJECT && unit->classId == 61 && questId == 4 && sAttachHooks.quest4Object61)
        sAttachHooks.quest4Object61(game, r, unit);
    else if (unit->unitType == UNIT_MONSTER && unit->classId == 229 && questId == 8 &&
             sAttachHooks.quest8Monster229)
        sAttachHooks.quest8Monster229(game, r, unit);
    else if (unit->unitType == UNIT_MONSTER && unit->classId == 250 && questId == 12 &&
             sAttachHooks.quest12Monster250)
        sAttachHooks.quest12Monster250(game, r, unit);
    // A second node for the same record would make its handler run twice for one event.
    for (QuestAttachment* n = unit->questData; n; n = n->next)
        if (n->record == r)
            return 0;
    QuestAttachment* node = QuestsAllocNode(cb);
    node->record = r;
    node->next = unit->questData;
    unit->questData = node;
    return 1;
}

void QuestsAttachUnitByLevel(SGAMEDATA* game, Unit* unit, DungeonRoom* room, int)
{
    const std::int32_t level = room ? DungeonGetLevelIdOfRoom(room) : 0;
    const LevelsRecord* row = level > 0 ? DataTblsGetLevelRecord(level) : nullptr;
    // Unlike the item rows, a level's nQuest is used as the quest id unchanged, with 0 for none.
    if (row && row->nQuest)
        QuestsAttachUnit(game, unit, row->nQuest);
}

// Puts a unit's whole chain on the free list. The unit's own questData is not touched, so the
// caller must drop that pointer.
void QuestsFreeUnitAttachments(SGAMEDATA* game, QuestAttachment* first)
{
    QuestControlBlock* cb = QuestsGetControl(game);
    while (cb && first)
    {
        QuestAttachment* next = first->next;
        first->next = cb->freeNodes;
        cb->freeNodes = first;
        first = next;
    }
}

void QuestsPlayerEntersGame(SGAMEDATA* game, Unit* player, int newCharacter)
{
    QuestControlBlock* cb = QuestsGetControl(game);
    if (!cb || !player)
        return;
    if (cb->setUp)
    {
        QuestEventArgs a = sArgs(game, QEVENT_PLAYER_ENTERS, nullptr, player);
        QuestsDispatchToAll(&a, 0);
    }
    else
    {
        // Set by the first player even when the character is new, so the quests a later player has
        // finished do not retire records here.
        cb->setUp = 1;
        if (!newCharacter)
        {
            QuestEventArgs a = sArgs(game, QEVENT_FIRST_PLAYER, nullptr, player);
            const QuestInitRow* rows = QuestsGetInitTable();
            for (int i = 0; i < QUEST_TABLE_ROWS; ++i)
            {
                const QuestInitRow& row = rows[i];
                const auto index = static_cast<std::int32_t>(row.tableFlagIndex);
                // Rows marked keep stay active whatever the player has finished.
                if (row.keep || !(QuestsTestPlayerFlag(game, player, index, QFLAG_DONE) ||
                                  QuestsTestPlayerFlag(game, player, index, QFLAG_DONE_EARLIER)))
                    continue;
                GameQuestRecord* r = QuestsGetQuestRecord(game, static_cast<std::int32_t>(row.questId));
                if (!r)
                {
                    QuestsFault(game, "a finished quest without its record");
                    continue;
                }
                // Example: a first player with flag 9 done retires quest 8, raises actCounts[1] by
                // one and marks game flag 9 as done earlier.
                r->active = r->attachedEventsEnabled = r->status = 0;
                ++a.actCounts[row.act];
                QuestRecordSetFlag(cb->gameFlags, row.tableFlagIndex, QFLAG_DONE_EARLIER);
            }
            // Sent after the loop, so handlers see the complete act counts and game flags.
            QuestsDispatchToAll(&a, 0);
        }
        for (std::int32_t id : {1, 8, 18, 22, 31})
            if (GameQuestRecord* r = QuestsGetQuestRecord(game, id); r && r->startUpFn)
            {
                QuestsTrace("startup quest %d", id);
                r->startUpFn(r);
            }
    }
    QuestsSendEventStateArray(game, player);
    QuestsSendQuestFlags(game, player);
    QuestsSendGameQuestFlags(game, QuestsClientOf(player));
    GameQuestRecord* q1 = QuestsGetQuestRecord(game, 1);
    // The common set-up gives quest 1 the final state 4, so this means it has got at least that
    // far while still active.
    if (q1 && q1->active && q1->state > 3)
    {
        const std::uint8_t m[2] = {0x89, 0};
        if (GameClient* c = QuestsClientOf(player))
            SCmdQueueMessage(c, m, sizeof m);
    }
}
