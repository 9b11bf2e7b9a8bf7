/*
 * Keeps, for an NPC, a linked list of the players visiting it, hung on the NPC's server monster
 * data. MonsterAIStartNpcTalk adds a node in VISIT_TALKING and sends the client the menu, texts
 * and quest flags. MonsterAINpcInit then moves the node to VISIT_INTERACTING and
 * MonsterAISetVisitorTrading to VISIT_TRADING, a step that works only in that order.
 * MonsterAIEndNpcTalk removes one visitor, MonsterAIEndNpcInteractions all of them. The player's
 * operate request is set and cleared alongside the node, so the two must be kept in step.
 */
#include "monsters/monster_npc.h"

#include <algorithm>

#include "model/players/player_data.h"
#include "model/units/unit.h"
#include "platform/byte_order.h"
#include "proto/server_messages.h"
#include "server/game_table.h"
#include "proto/ui_fields.h"
#include "server/message_blocks.h"
#include "tables/quest_record.h"
#include "monsters/monster_data.h"
#include "monsters/monster_hooks.h"
#include "monsters/monster_modes.h"
#include "server/players/player_units.h"
#include "server/server_units.h"
#include "server/town/npc_services.h"
#include "server/town/store_stock.h"
#include "tables/monsters/monsters.h"

NpcVisitorList* MonsterAIAllocVisitorList(SGAMEDATA*) { return new NpcVisitorList{nullptr}; }

// Frees the nodes and the holder itself. The monster data's visitorList pointer is not reset here,
// so whoever owns it must drop it.
void MonsterAIFreeVisitorList(SGAMEDATA*, NpcVisitorList* holder)
{
    if (!holder)
        return;
    for (VisitorNode* n = holder->first; n;)
    {
        // The link is read before the node is deleted.
        VisitorNode* next = n->next;
        delete n;
        n = next;
    }
    delete holder;
}

NpcVisitorList* MonsterAIGetVisitorList(Unit* npc)
{
    MonsterServerData* data = MonsterGetData(npc);
    if (!data)
        return nullptr;
    // Creates the holder on demand; queries go through sExistingList instead, which does not.
    if (!data->visitorList)
        data->visitorList = MonsterAIAllocVisitorList(npc->game);
    return static_cast<NpcVisitorList*>(data->visitorList);
}

std::int32_t MonsterAICountNpcVisitors(NpcVisitorList* holder)
{
    std::int32_t n = 0;
    // A null holder counts as 0, and a node without a player is not counted.
    for (VisitorNode* v = holder ? holder->first : nullptr; v; v = v->next)
        n += v->player != nullptr;
    return n;
}

int MonsterAINpcHasVisitors(NpcVisitorList* holder) { return MonsterAICountNpcVisitors(holder) > 0; }

VisitorNode* MonsterAIFindNpcVisitor(NpcVisitorList* holder, Unit* player)
{
    // A null holder or null player skips the loop, so callers may pass either and get null.
    for (VisitorNode* v = holder && player ? holder->first : nullptr; v; v = v->next)
        if (v->player == player && v->playerId == player->unitId)
            return v;
    return nullptr;
}

int MonsterAIIsNpcVisitor(NpcVisitorList* holder, Unit* player)
{
    return MonsterAIFindNpcVisitor(holder, player) != nullptr;
}

// Takes out the list node only: the operate request, the quest hook and the NPC's store are left
// alone, unlike in MonsterAIEndNpcTalk.
void MonsterAIRemoveNpcVisitor(SGAMEDATA*, Unit* player, NpcVisitorList* holder)
{
    // Walks the links rather than the nodes, so removing the first node rewrites holder->first
    // with no special case.
    for (VisitorNode** at = holder ? &holder->first : nullptr; at && *at; at = &(*at)->next)
        if ((*at)->player == player && player && (*at)->playerId == player->unitId)
        {
            VisitorNode* gone = *at;
            *at = gone->next;
            delete gone;
            return;
        }
}

namespace
{
// Looks the holder up without making one, so asking about an NPC nobody has visited allocates
// nothing.
NpcVisitorList* sExistingList(Unit* npc)
{
    MonsterServerData* data = MonsterGetData(npc);
    return data ? static_cast<NpcVisitorList*>(data->visitorList) : nullptr;
}
} // namespace

void MonsterAISetVisitorTrading(Unit* npc, Unit* player)
{
    // A visitor still in VISIT_TALKING is left as it is: MonsterAINpcInit has to run first.
    if (VisitorNode* v = MonsterAIFindNpcVisitor(sExistingList(npc), player); v && v->state == VISIT_INTERACTING)
        v->state = VISIT_TRADING;
}

int MonsterAIIsVisitorTrading(Unit* npc, Unit* player)
{
    VisitorNode* v = MonsterAIFindNpcVisitor(sExistingList(npc), player);
    return v && v->state == VISIT_TRADING;
}

int MonsterAINpcHasVisitor(Unit* npc, Unit* player)
{
    NpcVisitorList* holder = sExistingList(npc);
    if (!holder)
        return 0;
    VisitorNode* v = MonsterAIFindNpcVisitor(holder, player);
    // A result of 1 does not prove the player is a visitor, since a stranger to an existing list
    // gets 1 too; MonsterAIIsNpcVisitor tells them apart.
    return v ? v->state > VISIT_TALKING : 1;
}

namespace
{
constexpr std::uint8_t kTalkMenu = 1;

bool sTakesTalk(Unit* npc)
{
    const MonsterServerData* data = MonsterGetData(npc);
    return data && data->monStats && (data->monStats->dwFlags & MONSTATS_FLAG_INTERACT);
}
} // namespace

// Sent when a talk starts, and again to each visitor when MonsterAIEndNpcInteractions ends it. A
// player without a client is passed over.
void NpcOpenTalk(GameClient* client, Unit* npc)
{
    if (client && npc)
        SCmdSendNpcMenuOpen(client, kTalkMenu, npc->unitId);
}

namespace
{
// The class whose talk the holdsCagedNpc quest hook may refuse; without that hook it talks like
// the others.
constexpr std::uint32_t kCagedNpc = 146;

// The quests' texts for the NPC, sent even when there are none: the list goes out whole.
void sSendTalkTexts(SGAMEDATA* game, Unit* player, Unit* npc)
{
    GameClient* client = SUnitGetPlayerClient(game, player);
    if (!client)
        return;
    // The hook writes straight into these two arrays, so it must stay within kMaxTexts entries.
    // The clamp comes after the call and bounds only the copy below.
    std::uint8_t kinds[ProtoOverheadSpeech::kMaxTexts] = {};
    std::uint16_t ids[ProtoOverheadSpeech::kMaxTexts] = {};
    const auto& hooks = MonstersGetQuestHooks();
    const int n = std::clamp(hooks.npcTalkStart ? hooks.npcTalkStart(game, player, npc, kinds, ids) : 0, 0,
                             ProtoOverheadSpeech::kMaxTexts);
    ProtoOverheadSpeech m;
    m.unitType = static_cast<std::uint8_t>(npc->unitType);
    m.unitId = npc->unitId;
    m.speech.bytes[0] = static_cast<std::uint8_t>(n);
    for (int i = 0; i < n; ++i)
    {
        // Byte 0 holds the count and entries of four bytes start at byte 2: the kind, a byte not
        // written here, then the id in little-endian order. Entry 1 has its kind at byte 6 and its
        // id at bytes 8 and 9.
        m.speech.bytes[2 + 4 * i] = kinds[i];
        WriteLe16(&m.speech.bytes[4 + 4 * i], ids[i]);
    }
    SCmdQueueFields(client, m);
}

void sSendTalkQuestFlags(SGAMEDATA* game, Unit* player, Unit* npc)
{
    GameClient* client = SUnitGetPlayerClient(game, player);
    if (!client || !npc)
        return;
    // After the NPC's dialogue (`sSendTalkTexts`), the game's quest flags and the player's: the
    // client starts the talk on the last.
    if (MonstersGetQuestHooks().sendGameQuestFlags)
        MonstersGetQuestHooks().sendGameQuestFlags(game, client);
    else
        SCmdQueueFields(client, ProtoGameQuestFlags{});
    ProtoQuestFlags m{kTalkMenu, npc->unitId, 0, {}};
    const PlayerData* data = player->typeData ? UnitsGetTypeData(player) : nullptr;
    // A difficulty outside the table falls back to 0, as it indexes the player's quest records.
    const std::uint8_t d = game->difficulty < PLAYER_DIFFICULTIES ? game->difficulty : 0;
    // Without a quest record the image stays zeroed and the message still goes out, because the
    // client waits for it to start the talk.
    if (data && data->quests[d])
        QuestRecordWriteImage(data->quests[d], m.image.bytes, QUEST_FLAG_IMAGE_SIZE);
    SCmdQueueFields(client, m);
}
} // namespace

void NpcStartInteraction(SGAMEDATA* game, Unit* player, Unit* npc) { NpcHealVisitor(game, player, npc); }

int MonsterAIStartNpcTalk(SGAMEDATA* game, Unit* player, Unit* npc, NpcVisitorList* holder, int)
{
    if (!game || !player || player->unitType != UNIT_PLAYER || !npc || !holder)
        return 0;
    if (SUnitGetOperateTarget(game, player) || npc->mode == MONMODE_DEATH || npc->mode == MONMODE_DEAD ||
        PlayerIsBusy(player) || !sTakesTalk(npc) || MonsterAIIsNpcVisitor(holder, player))
        return 0;
    if (npc->classId == kCagedNpc && MonstersGetQuestHooks().holdsCagedNpc &&
        MonstersGetQuestHooks().holdsCagedNpc(game))
        return 0;
    // The unit id is stored beside the pointer, and later lookups must match both.
    holder->first = new VisitorNode{player, VISIT_TALKING, holder->first, player->unitId};
    NpcOpenTalk(SUnitGetPlayerClient(game, player), npc);
    // The request names this NPC, which is how MonsterAIEndNpcInteractions recognises it as its
    // own.
    SUnitSetOperateRequest(player, UNIT_MONSTER, npc->unitId);
    sSendTalkTexts(game, player, npc);
    sSendTalkQuestFlags(game, player, npc);
    return 1;
}

void MonsterAIEndNpcTalk(SGAMEDATA* game, Unit* player, Unit* npc, NpcVisitorList* holder)
{
    // The quest hook runs before the search, so it sees the visitor still listed, and it runs even
    // when the player turns out not to be in the list.
    if (MonstersGetQuestHooks().npcTalkEnd && player && npc)
        MonstersGetQuestHooks().npcTalkEnd(game, player, npc);
    for (VisitorNode** at = holder && player ? &holder->first : nullptr; at && *at; at = &(*at)->next)
    {
        VisitorNode* v = *at;
        if (v->state < 0 || v->player != player || v->playerId != player->unitId)
            continue;
        // Read now, since the node is gone by the time the store is considered.
        const bool visited = v->state > VISIT_TALKING;
        *at = v->next;
        delete v;
        std::uint32_t type = 0, id = 0;
        // Only the type is compared: a request naming a different monster is cleared as well.
        if (SUnitGetOperateRequest(player, &type, &id) && type == UNIT_MONSTER)
            SUnitClearOperateRequest(player);
        // The release needs an emptied list and a leaver whose state was above VISIT_TALKING, so
        // VISIT_INTERACTING counts as well as VISIT_TRADING.
        if (visited && !holder->first && npc)
            NpcStoreReleaseVisitor(game, npc, player);
        return;
    }
}

void MonsterAINpcInit(SGAMEDATA* game, Unit* player, Unit* npc, NpcVisitorList* holder)
{
    VisitorNode* v = MonsterAIFindNpcVisitor(holder, player);
    // Only the first call in a visit gets past this, so the service step runs once per visit.
    if (!v || v->state != VISIT_TALKING)
        return;
    v->state = VISIT_INTERACTING;
    NpcStartInteraction(game, player, npc);
}

void MonsterAIEndNpcInteractions(SGAMEDATA* game, Unit* npc, NpcVisitorEnd callback, int ownRequestsOnly)
{
    NpcVisitorList* holder = npc && npc->unitType == UNIT_MONSTER ? sExistingList(npc) : nullptr;
    if (!game || !holder)
        return;
    // Each node is unlinked and freed before the callback runs and the head is read afresh every
    // round, so a callback that changes the list leaves no stale pointer here.
    while (VisitorNode* v = holder->first)
    {
        holder->first = v->next;
        Unit* player = v->player;
        delete v;
        if (!player)
            continue;
        NpcOpenTalk(SUnitGetPlayerClient(game, player), npc);
        std::uint32_t type = 0, id = 0;
        const bool own = SUnitGetOperateRequest(player, &type, &id) && type == UNIT_MONSTER && id == npc->unitId;
        if (own || !ownRequestsOnly)
            SUnitClearOperateRequest(player);
        if (callback)
            callback(game, player);
    }
}
