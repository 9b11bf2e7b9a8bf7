// Where the server calls the quests at a particular NPC, object, item, monster, portal or warp:
// NPC talk and signals, the act-travel services, introductions, the act 3 completion, item use,
// object events, warps and portals, and the check of a client's claim that it heard a message.
#include "quests/quest_handlers.h"
#include "quests/quest_internal.h"

#include <algorithm>
#include <cstring>

#include "model/units/unit.h"
#include "model/items/item_queries.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "monsters/monster_npc.h"
#include "monsters/monster_spawn.h"
#include "platform/byte_order.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/items/floor_items.h"
#include "server/message_blocks.h"
#include "server/players/client_commands.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/town/npc_intro.h"
#include "tables/objects.h"
#include "tables/monsters/monsters.h"
#include "tables/text_list.h"

namespace
{
// Connects particular NPCs, objects, items and warps to the quests. Where the reaction belongs to
// a single quest, the hook checks its conditions and calls a function from the installed handler
// table, doing nothing more when that entry is empty. NPC talk runs in a cycle: the quests' texts
// are collected into a list, the ids shown are remembered per player and NPC, and a client's later
// claim to have heard a message is held against them until the talk ends. Act travel is kept to
// one run per character by player flags.
QuestActHandlers sHandlers{};
// One count for the whole process, over all games.
std::uint32_t sRefusedClaims = 0;
constexpr std::uint8_t kNpcSignal = 0x8A;

bool sInteracts(std::uint32_t npcClass)
{
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(npcClass));
    return row && (row->dwFlags & MONSTATS_FLAG_INTERACT);
}
} // namespace

// The table is copied, so the caller's struct may go out of scope. Null empties every entry.
void QuestsSetActHandlers(const QuestActHandlers* handlers)
{
    sHandlers = handlers ? *handlers : QuestActHandlers{};
}
const QuestActHandlers& QuestsGetActHandlers() { return sHandlers; }

// Adds the texts one of the record's message sets holds for this NPC class. A negative index means
// no set; the caller must keep a positive one within the record's sets. No more than 16 entries
// are read, whatever the set's count says.
void QuestsAddNpcMessages(GameQuestRecord* record, TextList* texts, std::int32_t npcClass, int setIndex)
{
    if (!record || !texts || !record->npcMessages || setIndex < 0)
        return;
    const NpcMessageSet& set = record->npcMessages[setIndex];
    for (std::uint32_t i = 0; i < set.count && i < 16; ++i)
        if (set.entries[i].npcClass == static_cast<std::uint32_t>(npcClass))
            TextListAdd(texts, set.entries[i].stringId, set.entries[i].kind == 1 ? 0 : set.entries[i].kind);
}

int QuestsCollectNpcTalk(SGAMEDATA* game, Unit* player, Unit* npc, std::uint8_t kinds[8], std::uint16_t ids[8])
{
    TextList* list = TextAllocList(0);
    if (!list)
        return 0;
    QuestsSendNpcTalkStart(QuestsClientOf(player), player, npc, list);
    // Too many entries drop the whole talk instead of cutting it short: the caller gets 0 and the
    // remembered offers stay as they were.
    if (list->count > TEXT_PACKED_MAX_ENTRIES)
    {
        QuestsFault(game, "more than 8 messages for one NPC");
        TextFreeList(list);
        return 0;
    }
    int n = 0;
    for (TextListNode* node = list->first; node && n < 8; node = node->next, ++n)
    {
        kinds[n] = static_cast<std::uint8_t>(node->kind);
        ids[n] = node->value;
    }
    TextFreeList(list);
    // Done even when n is 0, which replaces the ids of an earlier talk with none.
    QuestsRememberOffers(game, player, npc, ids, n);
    return n;
}

// Does the same collecting as QuestsCollectNpcTalk but sends the result to the client itself,
// followed by the game's quest flags.
void QuestsSendNpcMessages(SGAMEDATA* game, Unit* player, Unit* npc)
{
    std::uint16_t ids[8] = {};
    TextList* list = TextAllocList(0);
    if (!list)
        return;
    QuestsSendNpcTalkStart(QuestsClientOf(player), player, npc, list);
    if (list->count > TEXT_PACKED_MAX_ENTRIES)
    {
        QuestsFault(game, "more than 8 messages for one NPC");
        TextFreeList(list);
        return;
    }
    // Layout of the 40 bytes: the command, the unit type, the unit id in bytes 2 to 5, then 34
    // bytes for the packed list. Without an NPC, type 6 and id 0xFFFFFFFF stand in.
    std::uint8_t m[40] = {0x27, static_cast<std::uint8_t>(npc ? npc->unitType : 6)};
    WriteLe32(&m[2], npc ? npc->unitId : 0xFFFFFFFFu);
    TextPackList(list, &m[6]);
    int n = 0;
    // The ids are copied out first because the nodes are gone once the list is freed.
    for (TextListNode* node = list->first; node && n < 8; node = node->next, ++n)
        ids[n] = node->value;
    TextFreeList(list);
    if (GameClient* c = QuestsClientOf(player))
        SCmdQueueMessage(c, m, sizeof m);
    if (npc)
        QuestsRememberOffers(game, player, npc, ids, n);
    QuestsSendGameQuestFlags(game, QuestsClientOf(player));
}

// Asks the records of the client's act in list order and stops at the first that has something to
// say, so at most one signal is sent per call.
std::uint8_t QuestsNpcHasMessage(SGAMEDATA* game, Unit* player, Unit* npc)
{
    if (!player || player->unitType != UNIT_PLAYER || !npc || npc->unitType != UNIT_MONSTER)
        return QuestsFault(game, "an NPC signal asked of a unit that is no player or NPC"), 0;
    if (!sInteracts(npc->classId))
        return 0;
    QuestControlBlock* cb = QuestsGetControl(game);
    if (!cb || !cb->setUp)
        return QuestsFault(game, "an NPC signal before the quests were set up"), 0;
    GameClient* client = QuestsClientOf(player);
    const std::int32_t act = client ? client->act : -1;
    QuestRecord* flags = QuestsGetPlayerFlags(game, player);
    for (GameQuestRecord* r = cb->firstRecord; r; r = r->next)
    {
        if (r->act != act)
            continue;
        // Both common set-ups install a signal function, so a null one is reported as a fault and
        // ends the search.
        if (!r->npcSignalFn)
            return QuestsFault(game, "a quest record without its NPC signal"), 0;
        // Only exactly 1 counts as a message; another nonzero answer is passed over.
        if (r->npcSignalFn(r, static_cast<std::int32_t>(npc->classId), player, flags, npc) == 1)
        {
            std::uint8_t m[6] = {kNpcSignal, 1};
            WriteLe32(&m[2], npc->unitId);
            if (client)
                SCmdQueueMessage(client, m, sizeof m);
            return 1;
        }
    }
    return 0;
}

void QuestsIntroduceNpcs(SGAMEDATA* game, Unit* player, const std::uint32_t* classes, int count)
{
    for (int i = 0; i < count; ++i)
        PlrIntroSetIntroduced(player, game, static_cast<std::int32_t>(classes[i]));
}

void QuestsIntroduceActNpcs(SGAMEDATA* game, Unit* player, std::int32_t actIndex)
{
    const std::uint32_t* classes = nullptr;
    const int n = QuestsGetTownNpcs(actIndex, &classes);
    QuestsIntroduceNpcs(game, player, classes, n);
}

namespace
{
bool sMovieMarked(QuestControlBlock* cb, Unit* player)
{
    return std::find(cb->movieMarks, cb->movieMarks + cb->movieMarkCount, player->unitId) !=
           cb->movieMarks + cb->movieMarkCount;
}

// The act movie: once per player and game.
void sActMovie(SGAMEDATA* game, Unit* player, std::uint8_t movie)
{
    QuestControlBlock* cb = QuestsGetControl(game);
    if (!cb || sMovieMarked(cb, player))
        return;
    // The test keeps the write inside the array; the movie is sent whether or not there was room
    // for the mark.
    if (cb->movieMarkCount < std::size(cb->movieMarks))
        cb->movieMarks[cb->movieMarkCount++] = player->unitId;
    QuestsSendPlayMovie(player, movie);
}

bool sFlag(SGAMEDATA* g, Unit* p, std::int32_t i, unsigned f) { return QuestsTestPlayerFlag(g, p, i, f) != 0; }
void sSet2(SGAMEDATA* g, Unit* p, std::int32_t i)
{
    QuestsSetPlayerFlag(g, p, i, QFLAG_DONE);
    QuestsSetPlayerFlag(g, p, i, QFLAG_TOOK_PART);
}
} // namespace

void QuestsNpcTalk(SGAMEDATA* game, Unit* player, Unit* npc)
{
    if (!game || !player || !npc || npc->unitType != UNIT_MONSTER)
        return;
    // Flags 7, 15 and 28 guard the travel steps below and appear in no row of the quest table.
    // Once such a flag is done, talking to the NPC again does not repeat the step.
    switch (npc->classId)
    {
    case 155:
        if (!sFlag(game, player, 7, QFLAG_DONE))
        {
            sSet2(game, player, 7);
            QuestsSendQuestFlags(game, player);
            sActMovie(game, player, 2);
            QuestsIntroduceActNpcs(game, player, 0);
        }
        // Outside the guard of flag 7, so it is tried at each talk as long as quest 6's record is
        // active.
        if (sFlag(game, player, 6, QFLAG_TOOK_PART) && sFlag(game, player, 6, QFLAG_DONE))
            if (GameQuestRecord* q6 = QuestsGetQuestRecord(game, 6); q6 && q6->active && q6->events[3])
            {
                QuestEventArgs a{};
                a.game = game;
                a.eventId = QEVENT_LEVEL_CHANGED;
                a.player = player;
                a.extra1 = 1;
                a.extra2 = 40;
                // Tells quest 6 of a move from level 1 to level 40. Calling its handler directly
                // keeps the other quests from hearing a level change.
                q6->events[3](q6, &a);
            }
        if (sHandlers.a1q4Start)
            sHandlers.a1q4Start(game, player);
        break;
    case 210:
        if (sFlag(game, player, 15, QFLAG_DONE))
            break;
        // Flag 10 is that of quest 9 in the table. A player who travels without it gets it now and
        // loses the two items with it.
        if (!sFlag(game, player, 10, QFLAG_DONE))
        {
            sSet2(game, player, 10);
            QuestsRemovePlayerItem(game, player, QuestsItemCode("msf "));
            QuestsRemovePlayerItem(game, player, QuestsItemCode("vip "));
        }
        sSet2(game, player, 15);
        QuestsIntroduceActNpcs(game, player, 1);
        QuestsSendQuestFlags(game, player);
        sActMovie(game, player, 3);
        break;
    case 367:
        if (!game->expansion || sFlag(game, player, 28, QFLAG_DONE))
            break;
        sSet2(game, player, 28);
        QuestsIntroduceActNpcs(game, player, 1);
        QuestsSendQuestFlags(game, player);
        // The mark is tested here as well so that the status detail goes out only together with
        // the movie. It has to come first, since sActMovie sets the mark.
        if (QuestControlBlock* cb = QuestsGetControl(game); cb && !sMovieMarked(cb, player))
        {
            QuestsSendStatusDetail2(player, 23);
            sActMovie(game, player, 5);
        }
        break;
    default:
        break;
    }
}

void QuestsOnActExitObject(SGAMEDATA* game, Unit* player, std::int32_t level, Unit* object)
{
    if (!game || !player)
        return;
    // Only level 102 completes the act here; an exit anywhere else is left to the act 3 handler.
    if (level != 102)
    {
        if (sHandlers.act3Exit)
            sHandlers.act3Exit(game);
        return;
    }
    (void)object;
    if (sFlag(game, player, 23, QFLAG_DONE))
        return;
    // Leaving with quest 16's flag 18 still open closes it and takes its five items away. Flag 23
    // then keeps the whole completion from running twice.
    if (!sFlag(game, player, 18, QFLAG_DONE))
    {
        sSet2(game, player, 18);
        for (const char* code : {"qey ", "qhr ", "qbr ", "qf1 ", "qf2 "})
        {
            char c[5];
            std::memcpy(c, code, 5);
            QuestsRemovePlayerItem(game, player, QuestsItemCode(c));
        }
    }
    sSet2(game, player, 23);
    QuestsIntroduceActNpcs(game, player, 2);
    QuestsSendQuestFlags(game, player);
    sActMovie(game, player, 4);
}

void QuestsUseItem(SGAMEDATA* game, Unit* player, std::uint32_t itemId)
{
    Unit* item = game ? SUnitFindUnit(game, UNIT_ITEM, itemId) : nullptr;
    // The id alone is not enough: the item must lie in this player's own inventory before its code
    // is looked at.
    if (!item || !player || !ItemsInventoryHasItem(player, item, nullptr))
        return;
    const std::uint32_t code = ItemsGetCode(item);
    if (code == QuestsItemCode("trs ") && sHandlers.a2TrueTomb)
        sHandlers.a2TrueTomb(game, player, itemId);
    else if (code == QuestsItemCode("bkd ") && sHandlers.a1q4ReadScroll)
        sHandlers.a1q4ReadScroll(game, player, itemId);
}

void QuestsOperateObject(SGAMEDATA* game, Unit* object)
{
    if (!game || !object)
        return;
    // Class 131 is dealt with here by level and never reaches operateObject: level 108 goes to the
    // forge handler, level 76 spawns monster 301 beside the object, and other levels only get the
    // animation.
    if (object->classId == 131)
    {
        if (!UnitsGetRoom(object))
            return;
        if (object->mode == 1)
            UnitsSetAnimMode(object, 2);
        const std::int32_t level = QuestsGetUnitLevel(object);
        if (level == 108 && sHandlers.a4Forge)
            sHandlers.a4Forge(game, object);
        else if (level == 76)
        {
            Unit* m = MonsterSpawnNearUnit(game, object, 301, 1, 0, 0);
            if (m)
                QuestsTrace("spawn %u %u level %d", m->unitType, m->classId, level);
        }
        return;
    }
    if (sHandlers.operateObject)
        sHandlers.operateObject(game, object);
}

// Opens an object once: any mode but 0 returns 0, so operating it again has no effect.
int QuestsOpenObject(SGAMEDATA* game, Unit* object)
{
    if (!game || !object || object->mode != 0)
        return 0;
    const ObjectsRecord* row = DataTblsGetObjectRecord(static_cast<std::int32_t>(object->classId));
    if (row && row->nMode[1])
    {
        UnitsSetAnimMode(object, 1);
        // The frame count is stored in 256ths, hence the shift: 0x1400 gives 20, so the event
        // falls due 20 frames from now. An object without mode 1 skips this and goes straight to
        // mode 2.
        EventAddUnitEvent(game, object, 1,
                          game->frameCount + (static_cast<std::uint32_t>(row->dwFrameCnt[1]) >> 8), 0, 0);
    }
    else
        UnitsSetAnimMode(object, 2);
    object->flags &= ~static_cast<std::uint32_t>(UNITFLAG_SELECTABLE);
    return 1;
}

// Returns 1 to hold the warp shut. Most warps are let through here without asking the handler.
int QuestsOnLevelWarp(SGAMEDATA* game, Unit* player, std::int32_t fromLevel, std::int32_t toLevel)
{
    // These two levels matter only when entered from 120: 120 to 118 goes on to the handler, while
    // 119 to 118 returns 0 at once.
    if ((toLevel == 118 || toLevel == 128) && fromLevel != 120)
        return 0;
    if (toLevel != 73 && toLevel != 100 && toLevel != 118 && toLevel != 128 && toLevel != 132)
        return 0;
    return sHandlers.levelWarp ? sHandlers.levelWarp(game, player, fromLevel, toLevel) : 0;
}

int QuestsOnPortalPartner(SGAMEDATA* game, std::int32_t* point, std::int32_t levelId, DungeonRoom** outRoom)
{
    // With 0 returned, neither the point nor the room has been written.
    if (levelId != 73 || !sHandlers.portalPartner73)
        return 0;
    return sHandlers.portalPartner73(game, point, outRoom);
}

// Keeps one slot per player and NPC. A repeated talk overwrites its own slot, a new one takes the
// first empty slot, and failing that the player's id picks the slot to replace.
void QuestsRememberOffers(SGAMEDATA* game, Unit* player, Unit* npc, const std::uint16_t* ids, int count)
{
    QuestControlBlock* cb = QuestsGetControl(game);
    if (!cb || !player || !npc)
        return;
    QuestTalkOffer* slot = nullptr;
    // Looked for first, so that one pair never fills two slots with different ids.
    for (QuestTalkOffer& o : cb->offers)
        if (o.playerId == player->unitId && o.npcId == npc->unitId)
            slot = &o;
    if (!slot)
        for (QuestTalkOffer& o : cb->offers)
            if (!o.playerId && !o.npcId)
            {
                slot = &o;
                break;
            }
    if (!slot)
        slot = &cb->offers[player->unitId % QUEST_TALK_OFFERS]; // a full table forgets an old talk
    slot->playerId = player->unitId;
    slot->npcId = npc->unitId;
    // Clamped to 0 to 8 before the copy, which uses it as its length: 12 becomes 8 and -1 becomes
    // 0.
    slot->count = static_cast<std::uint8_t>(std::clamp(count, 0, 8));
    std::copy(ids, ids + slot->count, slot->ids);
}

void QuestsForgetOffers(SGAMEDATA* game, Unit* player, Unit* npc)
{
    QuestControlBlock* cb = QuestsGetControl(game);
    if (!cb || !player || !npc)
        return;
    for (QuestTalkOffer& o : cb->offers)
        if (o.playerId == player->unitId && o.npcId == npc->unitId)
            o = {};
}

// Accepts a claim only if the NPC passes the message check, has this player among its visitors, is
// on the player's level, and offered this very message in the talk still remembered.
int QuestsCheckMessageClaim(SGAMEDATA* game, Unit* player, std::uint32_t npcId, std::uint16_t messageId)
{
    QuestControlBlock* cb = QuestsGetControl(game);
    int status = 0;
    Unit* npc = cb && player ? PlrMsgCheckNpc(game, player, npcId, 1, &status) : nullptr;
    bool ok = npc && MonsterAIIsNpcVisitor(MonsterAIGetVisitorList(npc), player) &&
              QuestsGetUnitLevel(npc) == QuestsGetUnitLevel(player);
    // An NPC was found only if the control block exists, so the offers can be read here without
    // another test.
    if (ok)
    {
        ok = false;
        for (const QuestTalkOffer& o : cb->offers)
            if (o.playerId == player->unitId && o.npcId == npc->unitId)
                ok = std::find(o.ids, o.ids + o.count, messageId) != o.ids + o.count;
    }
    // Counts a refusal for any reason, including a missing player or NPC.
    if (!ok)
        ++sRefusedClaims;
    return ok ? 1 : 0;
}

std::uint32_t QuestsGetRefusedClaims() { return sRefusedClaims; }
