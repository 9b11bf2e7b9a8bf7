// NPC menu choices and services; see npc_services.h.
#include "server/town/npc_services.h"
#include "model/stats/stat_ids.h"
#include "tables/states.h"
#include "model/units/unit_states.h"
#include "model/stats/stat_chains.h"

#include <algorithm>

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_sockets.h"
#include "model/players/player_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "platform/byte_order.h"
#include "proto/command_fields.h"
#include "server/game_table.h"
#include "server/items/item_create.h"
#include "server/items/item_placement.h"
#include "proto/ui_fields.h"
#include "server/message_blocks.h"
#include "server/players/client_commands.h"
#include "server/server_units.h"
#include "server/town/hire.h"
#include "server/town/npc_store.h"
#include "server/town/store_stock.h"
#include "tables/monsters/monsters.h"
#include "tables/quest_record.h"
#include "tables/waypoint.h"

namespace
{
// Carries out an NPC's services: opening stores, item work, travel between acts and healing. A
// client command enters through CCmdNpcMenuAction, which checks act and distance; NpcRunService
// then picks the work by menu choice first and by NPC class second. Item work goes through
// sItemService, which is given one of three maker functions and swaps the cursor item for what it
// returns. Healing has its own entry and needs the NPC to be the player's current talk target. The
// quest hooks sit in two file-wide variables that may be null and are tested before each call.
constexpr std::uint32_t kGamblers[] = {147, 199, 254, 405, 512, 514};
constexpr std::uint32_t kTraders[] = {147, 148, 154, 177, 178, 199, 202, 252,
                                      253, 254, 255, 257, 405, 511, 512, 513};
constexpr std::uint32_t kHealers[] = {148, 176, 178, 255, 405, 513};

// N is deduced from the array, so a class list can grow without a separate count to keep in step.
template <std::size_t N>
bool sIn(std::uint32_t v, const std::uint32_t (&list)[N])
{
    return std::find(list, list + N, v) != list + N;
}

// Units that are not players, and players without a client, are passed over silently, so callers
// need no test of their own.
void sAnswer(Unit* player, std::uint32_t npcId, std::uint8_t result)
{
    PlayerData* data = player->unitType == UNIT_PLAYER ? UnitsGetTypeData(player) : nullptr;
    if (!data || !data->client)
        return;
    SCmdQueueFields(data->client, ProtoUseItemUi{npcId, result, 0});
}

// Missing player data, a difficulty out of range or a missing record all read as "flag not set",
// so whatever the quest unlocks stays closed.
bool sQuestFlag(SGAMEDATA* game, Unit* player, unsigned quest, unsigned flag)
{
    PlayerData* data = UnitsGetTypeData(player);
    const QuestRecord* q =
        data && game->difficulty < PLAYER_DIFFICULTIES ? data->quests[game->difficulty] : nullptr;
    return q && QuestRecordTestFlag(q, quest, flag);
}

// The act travel of a caravan or ship NPC: the player goes to the level (another act's town, or
// back to the first), and with a known arrival the level's waypoint becomes known, so that the
// way back is open. The quests' own talk on leaving an act comes with the quest subsystem.
NpcQuestTalkHook sQuestTalk = nullptr;
// Starts with both hooks null; NpcSetQuestRewardHooks replaces the whole pair at once.
NpcQuestRewardHooks sRewards{};

// The two NPC parameters differ in one point: either one has its talk ended, but only talkingNpc
// reaches the quest talk hook. Return trips pass the NPC as guide and so leave without that hook.
// The result is 0 in every case.
int sTravel(SGAMEDATA* game, Unit* player, std::int32_t level, std::uint32_t arrival, bool learnWaypoint,
            Unit* talkingNpc = nullptr, Unit* guide = nullptr)
{
    // The talk ends here: a client taken to another act can no longer end it, and a visitor left
    // behind would keep the NPC from every later talk with the player.
    if (Unit* npc = talkingNpc ? talkingNpc : guide; npc && PlrMsgGetNpcHooks().endTalk)
        PlrMsgGetNpcHooks().endTalk(game, player, npc);
    // The lookup fails for a level that has no waypoint, and then the record stays as it was.
    if (learnWaypoint && player->typeData && game->difficulty < PLAYER_DIFFICULTIES)
        if (WaypointRecord* record = UnitsGetTypeData(player)->waypoints[game->difficulty])
        {
            std::uint16_t index = WAYPOINT_NONE;
            if (WaypointGetIndexOfLevel(static_cast<std::uint32_t>(level), &index))
                WaypointSetFlag(record, index);
        }
    PlrMsgTravelToLevel(game, player, level, arrival);
    // Runs after the travel call, so the hook is called once the player has been sent on, not
    // before.
    if (talkingNpc && sQuestTalk)
        sQuestTalk(game, player, talkingNpc);
    return 0;
}

// Puts the new item where the old one was taken from: inventory page 0, else the cursor.
void sHandOver(SGAMEDATA* game, Unit* player, Unit* item)
{
    ItemsSetFlag(item, NPC_ITEMFLAG_IDENTIFIED, 1);
    ItemsSetInvPage(item, 0);
    ItemModePutOnCursor(game, player, item);
    if (ItemModePlaceInInventory(__FILE__, __LINE__, game, player, item->unitId, 0, 0, 1, 1, nullptr))
        return;
    // The floor placement comes with the item operations; the cursor that the old item
    // left keeps the new one meanwhile.
    InventorySetCursorItem(player->inventory, item);
}

// Makes a fresh rare item from the old item's creation block instead of altering the old one,
// which is only read here. Null means the item does not qualify or could not be made, and the
// caller turns that into a refusal.
Unit* sMakeImbued(SGAMEDATA* game, Unit* player, Unit* item)
{
    if (!ItemsCanBeMadeMagic(item))
        return nullptr;
    ItemCreateParams p{};
    if (!ItemsFillBlockFromItem(item, &p, game))
        return nullptr;
    p.copy = 0;
    p.game = game;
    // A pointer to the player's own seed, not a copy, so creation draws on the player's random
    // state.
    p.seed = &player->seed;
    // Flag 0x400000 marks an ethereal item. The state is forced one way or the other so that the
    // new item matches the old one instead of getting a roll of its own.
    p.creationFlags =
        ((ItemsGetFlags(item) & 0x400000) ? ITEMCREATE_ETHEREAL : ITEMCREATE_NO_ETHEREAL) | ITEMCREATE_SKILL_BONUS;
    p.itemVersion = game->itemVersion;
    p.quality = ITEM_QUALITY_RARE;
    std::int32_t level = ItemsGetUnitLevel(game, player, 0);
    // Above level 5 the item gets four levels more: level 5 gives 5, level 6 gives 10 and level 30
    // gives 34.
    p.itemLevel = level > 5 ? level + 4 : level;
    p.mode = ITEM_MODE_CURSOR;
    p.qualityIndex = 0;
    Unit* made = ItemsCreateItem(game, &p, 0);
    // Flag 0x1000000 goes with a personal name, as in sMakeNamed. Flag and name are carried over
    // together, since the new item starts without the old one's name.
    if (made && (ItemsGetFlags(item) & 0x1000000))
    {
        ItemsSetFlag(made, 0x1000000, 1);
        ItemsSetName(made, ItemsData(item)->name);
    }
    return made;
}

// Adds sockets to a duplicate. The count depends on quality: set quality and those ordered after
// it get one, magic gets a roll, and the remaining ones get the maximum.
Unit* sMakeSocketed(SGAMEDATA* game, Unit*, Unit* item)
{
    if (!ItemsCanAddSockets(item))
        return nullptr;
    Unit* copy = ItemsDuplicateItem(game, item, 0);
    if (!copy)
        return nullptr;
    const std::int32_t max = ItemsGetMaxSockets(copy);
    const std::uint32_t quality = ItemsGetQuality(copy);
    std::int32_t n = max;
    // Relies on the order of the quality constants. For magic items the roll's bound is the
    // smaller of the maximum and 2, so a maximum of 4 passes 2 and a maximum of 1 passes 1.
    if (quality >= ITEM_QUALITY_SET)
        n = max > 0 ? 1 : 0;
    else if (quality == ITEM_QUALITY_MAGIC)
        n = 1 + SeedRandom(&copy->seed, std::min(max, 2));
    ItemsSetFlag(copy, ITEMFLAG_SOCKETED, 1);
    ItemsSetSocketCount(copy, std::min(n, max));
    return copy;
}

// Flag and name must be set together, because sMakeImbued looks at the flag to decide whether
// there is a name to carry over.
Unit* sMakeNamed(SGAMEDATA* game, Unit* player, Unit* item)
{
    if (!ItemsCanBeNamed(item))
        return nullptr;
    Unit* copy = ItemsDuplicateItem(game, item, 1);
    if (!copy)
        return nullptr;
    ItemsSetFlag(copy, 0x1000000, 1);
    ItemsSetName(copy, UnitsGetPlayerName(player));
    return copy;
}

// Shared course of the three item services. The item must be the one on the cursor and match the
// id the client named, else the result is 3 with no answer sent. A missing quest flag skips the
// maker and takes the same refusal path as a maker that returns null.
int sItemService(SGAMEDATA* game, Unit* player, Unit* npc, std::uint32_t itemId, bool allowed,
                 Unit* (*make)(SGAMEDATA*, Unit*, Unit*))
{
    Unit* item = player->inventory ? InventoryGetCursorItem(player->inventory) : nullptr;
    if (!item || item->unitId != itemId)
        return 3;
    // The new item exists before the old one goes; a refusal leaves the old one untouched.
    Unit* made = allowed ? make(game, player, item) : nullptr;
    if (!made)
    {
        sAnswer(player, npc->unitId, NPC_SERVICE_REFUSED);
        return 0;
    }
    // If the old item cannot be destroyed, the new one is removed again, otherwise the player
    // would end up with both.
    if (!ItemModeDestroyCursorItem(game, player, item))
    {
        SUnitRemoveUnit(game, made);
        sAnswer(player, npc->unitId, NPC_SERVICE_REFUSED);
        return 0;
    }
    NpcRepairItem(game, made, player);
    sHandOver(game, player, made);
    sAnswer(player, npc->unitId, NPC_SERVICE_DONE);
    if (npc->classId == 154 && sRewards.upgradeUsed)
        sRewards.upgradeUsed(game, player);
    return 0;
}
} // namespace

int NpcHealPlayer(SGAMEDATA* game, Unit* player, Unit* npc)
{
    if (!npc || NpcGetTalkTarget(game, player, npc->unitId) != npc)
        return 0;
    int changed = 0;
    // Each of the three stats has its maximum at the next id, hence stat + 1. A value already at
    // or above the maximum is left alone and does not count as a change.
    for (std::int32_t stat : {kStatLife, kStatMana, kStatStamina})
    {
        const std::int32_t max = StatsGetUnitStat(player, stat + 1, 0);
        if (StatsGetUnitStat(player, stat, 0) < max)
        {
            StatsSetUnitStat(player, stat, max, 0);
            changed = 1;
        }
    }
    changed |= NpcCureStates(player);
    // Pets and the healer's sound come with the monster AI.
    return changed;
}

// Filters by class only; NpcHealPlayer still demands that the NPC is the player's talk target.
void NpcHealVisitor(SGAMEDATA* game, Unit* player, Unit* npc)
{
    if (npc && sIn(npc->classId, kHealers))
        NpcHealPlayer(game, player, npc);
}

void NpcSetQuestTalkHook(NpcQuestTalkHook hook) { sQuestTalk = hook; }

// The struct is copied, so the caller's need not outlive the call. Null clears both hooks.
void NpcSetQuestRewardHooks(const NpcQuestRewardHooks* hooks)
{
    sRewards = hooks ? *hooks : NpcQuestRewardHooks{};
}

// Choices 1 to 3 are settled in the first switch and return there, even when the class does not
// offer them. Any other choice falls through to the switch on the NPC's class.
int NpcRunService(SGAMEDATA* game, Unit* player, std::uint32_t choice, std::uint32_t npcId, std::uint32_t itemId)
{
    Unit* npc = SUnitFindUnit(game, UNIT_MONSTER, npcId);
    const MonStatsRecord* row = npc ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(npc->classId)) : nullptr;
    if (!player || !row || !(row->dwFlags & MONSTATS_FLAG_INTERACT))
        return 0;
    // Without the monster AI's visitor list a store is remade only when marked.
    const int onlyVisitor = 1;
    switch (choice)
    {
    case 3:
        NpcHireSendOffers(game, UnitsGetTypeData(player)->client, npc);
        return 0;
    case 2:
        if (sIn(npc->classId, kGamblers))
        {
            NpcStoreOpen(game, player, npc, onlyVisitor, 1);
            NpcStoreNotifyOpened(npc, player);
            NpcStoreSendItems(game, npc, player, UnitsGetTypeData(player)->client);
        }
        return 0;
    case 1:
        // The opener sees the stock at once; later changes ride on the NPC's own update.
        if (sIn(npc->classId, kTraders))
        {
            NpcStoreOpen(game, player, npc, onlyVisitor, 0);
            NpcStoreNotifyOpened(npc, player);
            NpcStoreSendItems(game, npc, player, UnitsGetTypeData(player)->client);
        }
        return 0;
    default:
        break;
    }
    // A locked item service still answers the client with a refusal, while a locked journey
    // returns 0 without a word.
    switch (npc->classId)
    {
    case 154:
        return sItemService(game, player, npc, itemId, sQuestFlag(game, player, 3, 1), sMakeImbued);
    case 511:
        return sItemService(game, player, npc, itemId, sQuestFlag(game, player, 35, 1), sMakeSocketed);
    case 512:
        return sItemService(game, player, npc, itemId, sQuestFlag(game, player, 38, 1), sMakeNamed);
    case 155:
        return sQuestFlag(game, player, 6, 0) ? sTravel(game, player, 40, 0, true, npc) : 0;
    // Return journeys need no quest flag, teach no waypoint and name their arrival.
    case 175:
        return sTravel(game, player, 1, 5, false, nullptr, npc);
    case 210:
        return choice == 0 && sQuestFlag(game, player, 14, 0) ? sTravel(game, player, 75, 0, true, npc) : 0;
    case 264:
        return choice == 0 ? sTravel(game, player, 40, 5, false, nullptr, npc) : 0;
    case 367:
        return choice == 0 && game->expansion && sQuestFlag(game, player, 26, 0)
                   ? sTravel(game, player, 109, 0, true, npc)
                   : 0;
    case 520:
        return choice == 0 ? sTravel(game, player, 103, 5, false, nullptr, npc) : 0;
    case 148:
        return sRewards.reset ? sRewards.reset(game, player, npc) : 0;
    default:
        return 0;
    }
}

int CCmdNpcMenuAction(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdNpcMenuAction m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    Unit* npc = SUnitFindUnit(game, UNIT_MONSTER, m.npcId);
    if (!npc)
        return CCMD_NOT_FOUND;
    // Comes before the distance test, because coordinates are compared only between units of the
    // same act.
    if (npc->act != player->act)
        return CCMD_OUT_OF_RANGE;
    // The range is a square around the player: each axis is tested by itself, and a distance equal
    // to the limit still passes.
    const std::int32_t dx = UnitsGetX(npc) - UnitsGetX(player), dy = UnitsGetY(npc) - UnitsGetY(player);
    if (dx > CCMD_TARGET_RANGE || dx < -CCMD_TARGET_RANGE || dy > CCMD_TARGET_RANGE || dy < -CCMD_TARGET_RANGE)
        return CCMD_NOT_FOUND;
    return NpcRunService(game, player, m.choice, npc->unitId, m.itemId);
}
