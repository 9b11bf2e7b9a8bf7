/*
 * Charges a dead player gold and experience, moves its worn and cursor items into a second unit of
 * player type, and later hands them back. The mode table's dying start takes the penalty, ends the
 * interaction and reports the kill; its dead start builds the corpse and saves the character.
 * Between the two, the client's lostExperience carries the loss, part of which the corpse can
 * refund. Owner and corpse name each other by unit id, through a node in the owner's inventory and
 * the owner id in the corpse's, so both links must change together. Gold goes to the floor as
 * piles, not into the corpse.
 */
#include "server/trade/player_death.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "levels/dungeon.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/line_trace.h"
#include "model/players/player_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "platform/fatal.h"
#include "server/arena.h"
#include "server/client_join_leave.h"
#include "server/clients.h"
#include "server/combat/combat_hooks.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/game_flow_messages.h"
#include "server/items/drop_items.h"
#include "server/items/floor_items.h"
#include "server/items/gold.h"
#include "server/items/item_effects.h"
#include "server/items/item_ops_common.h"
#include "server/item_marks.h"
#include "server/objects/object_operate.h"
#include "server/command_hooks.h"
#include "server/player_modes.h"
#include "server/server_units.h"
#include "server/stat_messages.h"
#include "server/unit_anim_events.h"
#include "server/chat_messages.h"
#include "server/social/relations.h"
#include "server/timed_events.h"
#include "server/trade/player_trade.h"
#include "server/pets/pets.h"
#include "tables/data_tbls.h"
#include "tables/general_tables.h"
#include "util/excel_index.h"

namespace
{
constexpr std::int32_t kBodyLocations = 13;
constexpr std::int32_t kExperienceBackPercent = 75;
constexpr std::uint32_t kEventSkill = 8, kEventSkillEnd = 9;
constexpr std::uint16_t kSoundCorpseTaken = 93, kSoundNothing = 23;
constexpr std::uint8_t kEventKilled = 6;
constexpr std::uint32_t kCorpseSpotMask = 0x9C19;
constexpr std::int32_t kCorpseSpotSize = 2, kCorpseSpotSpacing = 4;

std::int64_t sStat(Unit* unit, std::int32_t stat) { return StatsGetUnitStat(unit, stat, 0); }

// The player a killer counts for: itself, or the player a monster's AI names as its
// leader (as far as the monster code tells); null for anyone else.
Unit* sKillerPlayer(Unit* killer)
{
    if (!killer)
        return nullptr;
    if (killer->unitType == UNIT_PLAYER)
        return killer;
    // The hook that tells a monster's leader is optional; while it is not installed, a kill by a
    // monster counts for no player.
    const CombatHooks& hooks = CombatGetHooks();
    Unit* leader = killer->unitType == UNIT_MONSTER && hooks.aiTarget ? hooks.aiTarget(killer) : nullptr;
    return leader && leader->unitType == UNIT_PLAYER ? leader : nullptr;
}

// The killer != victim test matters because sKillerPlayer returns a player killer as itself, so a
// self-inflicted death would otherwise pass as a kill by a player.
bool sByPlayer(Unit* victim, Unit* killer) { return killer && killer != victim && sKillerPlayer(killer); }

void sLinkCorpse(SGAMEDATA* game, std::uint32_t ownerId, Unit* corpse, std::uint8_t linked)
{
    SCmdBroadcastRosterLink(game, linked, ownerId, corpse->unitId);
}

// Every client hears who fell and to whom.
void sSendKilledBy(SGAMEDATA* game, Unit* killer, Unit* victim)
{
    // A kill by a led monster is announced under its leader's id and name. A monster without a
    // player leader is reported as itself, by type and id, with the second name left zero.
    Unit* counted = killer;
    if (killer && killer->unitType == UNIT_MONSTER)
        if (Unit* leader = sKillerPlayer(killer))
            counted = leader;
    PlayerEventRecord record{};
    record.event = kEventKilled;
    record.subCode = 4;
    record.unitId = counted ? counted->unitId : 0xFFFFFFFFu;
    record.code = static_cast<std::uint8_t>(counted ? counted->unitType : 6);
    const char* name = PlayerKnownName(game, victim);
    // Copies at most 15 characters and stops at the terminator; what is not written keeps the
    // zeros of the record's initialisation. A null name leaves the field empty.
    for (int i = 0; name && i < 15 && name[i]; ++i)
        record.name[i] = name[i];
    if (counted && counted->unitType == UNIT_PLAYER)
    {
        const char* by = PlayerKnownName(game, counted);
        for (int i = 0; by && i < 15 && by[i]; ++i)
            record.second[i] = static_cast<std::uint8_t>(by[i]);
    }
    PlrMsgBroadcastPlayerEventRecord(game, record);
}

// The equipped and cursor items of the player, the cursor item first.
std::vector<Unit*> sCarriedForCorpse(Unit* unit)
{
    std::vector<Unit*> out;
    if (!unit->inventory)
        return out;
    if (Unit* cursor = InventoryGetCursorItem(unit->inventory))
        out.push_back(cursor);
    // Walks body locations 0 to 12. The find test keeps an item that is already listed, such as
    // the cursor item, from appearing twice, since the callers release and place each entry once.
    for (std::int32_t loc = 0; loc < kBodyLocations; ++loc)
        if (Unit* item = InventoryGetItemAtBodyLoc(unit->inventory, loc))
            if (std::find(out.begin(), out.end(), item) == out.end())
                out.push_back(item);
    return out;
}

// Takes the item out of the player without destroying it.
void sRelease(Unit* unit, Unit* item)
{
    // The cursor slot is emptied by setting it to null, while an item elsewhere in the inventory
    // has to be removed from it. Either way the item is then put on the changed list of the
    // inventory it left.
    if (InventoryGetCursorItem(unit->inventory) == item)
        InventorySetCursorItem(unit->inventory, nullptr);
    else
        InventoryRemoveItem(unit->inventory, item);
    InventoryAddChangedItem(unit->inventory, item);
}

void sRemoveLostCorpseNodes(SGAMEDATA* game, Unit* unit)
{
    // Drops the nodes that name a corpse unit no longer in the game. The ids are gathered first,
    // so the list is not altered while it is being walked.
    std::vector<std::uint32_t> gone;
    for (InventoryUnitNode* n = InventoryGetFirstUnitNode(unit->inventory); n; n = InventoryUnitNodeNext(n))
        if (InventoryUnitNodeGetKind(n) == CORPSE_NODE_KIND &&
            !SUnitFindUnit(game, UNIT_PLAYER, InventoryUnitNodeGetId(n)))
            gone.push_back(InventoryUnitNodeGetId(n));
    for (std::uint32_t id : gone)
        InventoryRemoveUnitNode(unit->inventory, id, CORPSE_NODE_KIND);
}
} // namespace

const char* PlayerKnownName(SGAMEDATA* game, Unit* player)
{
    // The client's name is used only when the unit's own is null or empty. With neither a name nor
    // a client the result can still be null, which is why sSendKilledBy tests it.
    const char* name = UnitsGetPlayerName(player);
    GameClient* client = SUnitGetPlayerClient(game, player);
    return (!name || !*name) && client ? ClientsGetName(client) : name;
}

bool PlayerPutItemOnFloor(SGAMEDATA* game, Unit* unit, Unit* item)
{
    DungeonRoom* room = UnitsGetRoom(unit);
    if (!room)
        return false;
    // The search starts at the unit's own position. The item's mode changes only after a spot is
    // found, so on false the item is as it was and the caller still has to dispose of it.
    const CollisnPoint at{UnitsGetX(unit), UnitsGetY(unit)};
    CollisnPoint spot{};
    DungeonRoom* spotRoom = ItemsFindFloorPosition(room, &at, &spot, 1, 0);
    if (!spotRoom)
        return false;
    item->mode = ITEM_MODE_ON_FLOOR;
    ItemsPlaceItemOnFloor(game, unit, item, spotRoom, spot.x, spot.y);
    return true;
}

// The product is formed in 64 bits and capped at INT32_MAX, so a high level cannot overflow the
// 32-bit result.
std::int32_t PlayerCarriedGoldLimit(Unit* unit)
{
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(sStat(unit, PLRSTAT_LEVEL) * GOLD_PER_LEVEL, INT32_MAX));
}

void PlayerSetCarriedGold(Unit* unit, std::int64_t value)
{
    // This is a reset and not a clamp: with a limit of 10000, storing 10001 leaves 0. Callers that
    // want the surplus kept have to compare with PlayerCarriedGoldLimit before they call.
    if (value < 0 || value > PlayerCarriedGoldLimit(unit))
        value = 0;
    StatsSetUnitStat(unit, PLRSTAT_GOLD, static_cast<std::int32_t>(value), 0);
    // Money is not among the changed stats the frame sends: its own client hears of it here.
    PlrMsgSendStat(unit, PLRSTAT_GOLD, static_cast<std::uint32_t>(value), unit);
}

void PlayerSetStashGold(Unit* unit, std::int64_t value)
{
    if (value < 0 || value > PLAYER_STASH_GOLD_MAX)
        value = 0;
    StatsSetUnitStat(unit, PLRSTAT_STASH_GOLD, static_cast<std::int32_t>(value), 0);
    PlrMsgSendStat(unit, PLRSTAT_STASH_GOLD, static_cast<std::uint32_t>(value), unit);
}

std::int32_t PlayerCountCorpses(SGAMEDATA* game, Unit* unit)
{
    if (!unit || !unit->inventory)
        return 0;
    // Only nodes whose corpse still exists are counted, so a stale node does not use up one of the
    // PLAYER_CORPSES_MAX places.
    std::int32_t count = 0;
    for (InventoryUnitNode* n = InventoryGetFirstUnitNode(unit->inventory); n; n = InventoryUnitNodeNext(n))
        if (InventoryUnitNodeGetKind(n) == CORPSE_NODE_KIND &&
            SUnitFindUnit(game, UNIT_PLAYER, InventoryUnitNodeGetId(n)))
            ++count;
    return count;
}

int PlayerDropGold(SGAMEDATA* game, Unit* unit, std::uint32_t unitId, std::int64_t amount)
{
    // Refuses a unit id that is not the unit's own, a negative amount, and more than the unit
    // carries or may carry. Zero passes these tests and succeeds below without making a pile.
    if (!unit || unit->unitId != unitId || amount < 0 || amount > sStat(unit, PLRSTAT_GOLD) ||
        amount > PlayerCarriedGoldLimit(unit))
        return 0;
    if (amount == 0)
        return 1;
    Unit* piles[GOLD_DROP_PILES_MAX] = {};
    int count = 0;
    ItemsDropGold(game, unit, std::min<std::int64_t>(amount, GOLD_PILE_MAX), piles, &count, GOLD_DROP_PILES_MAX);
    // Only what the piles really hold is deducted, so gold that found no pile stays with the
    // player. Carrying 100 and dropping 40 into one pile of 40 leaves 60. Each pile is marked with
    // the dropper's unit id.
    std::int64_t gold = sStat(unit, PLRSTAT_GOLD);
    for (int i = 0; i < count; ++i)
    {
        ItemsSetOwnerId(piles[i], unit->unitId);
        gold -= sStat(piles[i], PLRSTAT_GOLD);
    }
    PlayerSetCarriedGold(unit, gold);
    return 1;
}

void PlayerApplyDeathPenalty(SGAMEDATA* game, Unit* unit, Unit* killer)
{
    const std::int64_t level = sStat(unit, PLRSTAT_LEVEL), gold = sStat(unit, PLRSTAT_GOLD),
                       stash = sStat(unit, PLRSTAT_STASH_GOLD), total = gold + stash;
    const bool byPlayer = sByPlayer(unit, killer);
    // The loss is one percent of carried plus stashed gold per level, up to 20 percent. At level 5
    // with 1000 carried and 3000 stashed it is 5 * 4000 / 100 = 200; at level 30 the same gold
    // would cost 800.
    std::int64_t loss = std::min<std::int64_t>(level, 20) * total / 100;
    if (game->gameType == GAME_TYPE_SINGLE)
    {
        // A single-player loss may not push the total below 500 per level. At level 5 the floor is
        // 2500: a total of 2600 would lose 130 and keep 2470, so the loss shrinks to 100. A total
        // already under the floor loses nothing, and the stash is spared because the loss is also
        // capped at the carried gold.
        if (total - loss < level * 500)
            loss = std::max<std::int64_t>(total - level * 500, 0);
        loss = std::min(loss, gold);
    }
    if (byPlayer)
    {
        // PlayerDropGold refuses more than is carried, so the part of the loss the player does not
        // carry is first brought over from the stash. In this branch the loss itself lands on the
        // floor, where someone can pick it up.
        if (loss > gold)
        {
            PlayerSetStashGold(unit, stash - (loss - gold));
            PlayerSetCarriedGold(unit, loss);
        }
        PlayerDropGold(game, unit, unit->unitId, loss);
    }
    else if (loss <= gold)
    {
        // Here the loss vanishes and the remainder falls: with 1000 carried and a loss of 200, 800
        // is dropped and the carried gold is set to 0.
        PlayerDropGold(game, unit, unit->unitId, gold - loss);
        PlayerSetCarriedGold(unit, 0);
    }
    else
    {
        // The carried gold does not cover the loss, so all of it goes and the stash pays the rest:
        // 100 carried, 900 stashed and a loss of 200 leave 0 and 800.
        PlayerSetCarriedGold(unit, 0);
        PlayerSetStashGold(unit, std::max<std::int64_t>(stash - (loss - gold), 0));
    }
    StatsSetUnitStat(unit, PLRSTAT_GOLD_LOST, static_cast<std::int32_t>(std::max<std::int64_t>(loss, 0)), 0);

    // Experience is spared when the player killed itself or the kill counts for a player. The test
    // stands after the gold code, so those deaths still cost gold. A null killer does not return
    // here.
    if (killer && (killer == unit || sKillerPlayer(killer)))
        return;
    if (level < 2)
        return;
    const DifficultyLevelsRecord* diff = DataTblsGetDifficultyLevelRecord(game->difficulty);
    const std::int64_t percent = diff ? diff->nDeathExpPenalty : 0;
    const auto cls = static_cast<std::int32_t>(unit->classId);
    const std::int64_t t0 = DataTblsGetLevelExperience(cls, static_cast<std::int32_t>(level - 1));
    const std::int64_t band = std::int64_t(DataTblsGetLevelExperience(cls, static_cast<std::int32_t>(level))) - t0;
    // Under 100 the division below would give a penalty of 0 points, so there is nothing to take.
    if (band * percent < 100)
        return;
    // The percentage applies to the span between two table values, not to the player's total. With
    // t0 1000, a span of 2000 and 10 percent the penalty is 200, and 2500 experience becomes 2300.
    const std::int64_t penalty = band * percent / 100, exp = sStat(unit, PLRSTAT_EXPERIENCE);
    std::int64_t lost = penalty, next = exp - penalty;
    // Death does not take the player down to t0 or below it: 1050 experience with t0 1000 and a
    // penalty of 100 would give 950, so 1001 is stored.
    if (next <= t0)
    {
        next = t0 + 1;
        lost = std::max<std::int64_t>(exp - t0, 0);
    }
    // Kept on the client until PlrModesCreateCorpse reads it and resets it. A player without a
    // client leaves no amount there, and its corpse then refunds nothing.
    if (GameClient* client = SUnitGetPlayerClient(game, unit))
        client->lostExperience = static_cast<std::uint32_t>(lost);
    StatsSetUnitStat(unit, PLRSTAT_EXPERIENCE, static_cast<std::int32_t>(next), 0);
}

// Shared by the dying and the dead start: life goes to 0, states are dropped, and pending skill
// and mode events are removed so that they do not fire on the dead unit. It also clears the
// operate request, so anything that needs the request has to run earlier.
void PlrModesClearOnDeath(SGAMEDATA* game, Unit* unit)
{
    StatsSetUnitStat(unit, PLRSTAT_LIFE, 0, 0);
    StatesDropOnDeath(unit, 0);
    PathSetDeathFootprint(unit, 0);
    for (std::uint32_t type : {kEventSkill, kEventSkillEnd})
        EventRemoveUnitEvents(game, unit, type, 0);
    SUnitRemoveModeEvents(game, unit);
    SUnitClearOperateRequest(unit);
}

void PlayerCancelInteractionOnDeath(SGAMEDATA* game, Unit* unit)
{
    std::uint32_t type = 0, id = 0;
    // The kind of unit the request names decides how it ends. Without a request, or when its
    // target has left the game, nothing is done here and PlrModesClearOnDeath drops the request
    // later.
    if (!SUnitGetOperateRequest(unit, &type, &id))
        return;
    Unit* target = SUnitFindUnit(game, type, id);
    if (!target)
        return;
    if (type == UNIT_PLAYER)
        PlrTradeCancel(game, unit);
    else if (type == UNIT_OBJECT)
        ObjModeCancelObjectUse(game, unit, target); // a claimed or half-used object is let go
    else if (type == UNIT_ITEM && ItemsGetCode(target) == ExcelMakeCode("box "))
        PlrTradeCloseCube(game, unit);
    else if (type == UNIT_MONSTER)
    {
        if (PlrMsgGetNpcHooks().endTalk)
            PlrMsgGetNpcHooks().endTalk(game, unit, target);
        SUnitClearOperateRequest(unit);
    }
}

std::uint32_t PlrModesStartDeath(SGAMEDATA* game, Unit* unit, std::uint32_t mode, Unit* killer)
{
    PlayerApplyDeathPenalty(game, unit, killer);
    // The interaction ends first: clearing the unit below drops its operate request.
    PlayerCancelInteractionOnDeath(game, unit);
    if (GameClient* client = SUnitGetPlayerClient(game, unit))
        client->flagWord |= CLIENT_CHAR_DEAD;
    PlrModesClearOnDeath(game, unit);
    UnitsSetAnimMode(unit, mode);
    if (!StatesHasState(unit, CORPSE_STATE))
        unit->flags &= ~UNITFLAG_SELECTABLE;
    SUnitQueueAnimEvents(game, unit);
    UnitsMarkUpdated(unit);
    // An ear falls only for a kill that counts for another player. The counted != unit test rules
    // out suicide and a kill by a monster the victim itself leads.
    Unit* counted = sKillerPlayer(killer);
    if (unit->unitType == UNIT_PLAYER && counted && counted != unit)
        ItemsDropPlayerEar(game, unit);
    if (killer)
    {
        sSendKilledBy(game, killer, unit);
        ArenaScoreKill(game, killer, unit);
    }
    return 1;
}

std::uint32_t PlrModesStartDeathXY(SGAMEDATA* game, Unit* unit, std::uint32_t mode, std::int32_t, std::int32_t)
{
    // This form of the start has no killer to pass on. With null no kill is announced or scored,
    // and the penalty treats the death as not caused by a player.
    return PlrModesStartDeath(game, unit, mode, nullptr);
}

std::uint32_t PlrModesStartDead(SGAMEDATA* game, Unit* unit, std::uint32_t mode, std::int32_t, std::int32_t)
{
    // The corpse comes before the save, so the character is written after its worn and cursor
    // items have left it.
    PlrModesCreateCorpse(game, unit, UnitsGetX(unit), UnitsGetY(unit), UnitsGetRoom(unit));
    // Pets learn of their owner's death with their own subsystem.
    if (GameClient* client = SUnitGetPlayerClient(game, unit))
    {
        client->flagWord |= CLIENT_CHAR_DEAD;
        ClientsSavePlayer(game, client, 0);
    }
    PlrModesClearOnDeath(game, unit);
    UnitsSetAnimMode(unit, mode);
    UnitsMarkUpdated(unit);
    return 1;
}

Unit* PlrModesCreateCorpse(SGAMEDATA* game, Unit* unit, std::int32_t x, std::int32_t y, DungeonRoom* room)
{
    MX_CHECK(game && unit && unit->unitType == UNIT_PLAYER);
    if (!unit->inventory)
        return nullptr;
    // Stale nodes go first, so that corpses which no longer exist neither count against the limit
    // nor remain in the list beside the new one.
    sRemoveLostCorpseNodes(game, unit);
    const std::vector<Unit*> items = sCarriedForCorpse(unit);
    const std::int64_t gold = sStat(unit, PLRSTAT_GOLD);
    // With no corpse to hold them, the items go to the floor one by one, and an item for which no
    // floor is found is removed from the game.
    if (PlayerCountCorpses(game, unit) >= PLAYER_CORPSES_MAX || !room)
    {
        for (Unit* item : items)
        {
            sRelease(unit, item);
            if (!PlayerPutItemOnFloor(game, unit, item))
                ItemsRemoveItem(game, item);
        }
        PlayerDropGold(game, unit, unit->unitId, gold);
        PlayerSetCarriedGold(unit, 0);
        return nullptr;
    }
    Unit* corpse =
        SUnitCreateUnit(UNIT_PLAYER, unit->classId, x, y, game, room, SUNIT_CREATE_PLACE, PLRMODE_DEAD, 0);
    // Up to here the player has kept its items and gold, so a failed creation returns null without
    // having taken anything from it.
    if (!corpse || !corpse->inventory)
        return nullptr;
    MX_CHECK(corpse != unit);
    SUnitInitSeed(game, corpse, &game->seed);
    corpse->flags |= UNITFLAG_SELECTABLE;
    corpse->flags &= ~UNITFLAG_TARGETABLE;
    // PlrModesTakeCorpse accepts a unit only with CORPSE_STATE set. The state, and not the unit
    // type, tells a corpse from a living player.
    corpse->flagsEx |= CORPSE_FLAG_EX;
    StatesSetUnitState(corpse, CORPSE_STATE, 1);
    GameClient* client = SUnitGetPlayerClient(game, unit);
    PlayerData* own = UnitsGetTypeData(unit);
    PlayerData* data = UnitsGetTypeData(corpse);
    if (data && own)
    {
        std::memcpy(data->name, own->name, sizeof data->name);
        data->client = client;
    }
    std::uint64_t back = client ? client->lostExperience : 0;
    // The corpse stores 75 percent of the loss: 200 gives 150. Above 1048576 the division comes
    // first, which ignores the last two digits: 1048650 becomes 10486 * 75 = 786450.
    back = back <= 1048576 ? back * kExperienceBackPercent / 100 : back / 100 * kExperienceBackPercent;
    StatsSetUnitStat(corpse, PLRSTAT_EXPERIENCE, static_cast<std::int32_t>(back), 0);
    if (client)
        client->lostExperience = 0;
    // The two links are made together. The node lets the owner's corpses be counted and cleaned
    // up; the owner id tells PlrModesTakeCorpse and PlayerPlaceCorpse whose corpse it is.
    InventoryAddUnitNode(unit->inventory, corpse->unitId, 0, CORPSE_NODE_KIND);
    InventorySetOwnerId(corpse->inventory, unit->unitId);

    // The items move themselves, not copies, so nothing the player carried can be lost.
    for (Unit* item : items)
    {
        const bool cursor = InventoryGetCursorItem(unit->inventory) == item;
        // What the player wore stops acting on the player.
        if (!cursor)
            ItemModeDetachItem(game, unit, item);
        sRelease(unit, item);
        bool placed = false;
        // A worn item keeps its body location in the corpse, which is how PlrModesTakeCorpse knows
        // where to put it back. An item the corpse cannot hold falls to the floor or, failing
        // that, is removed.
        if (!cursor)
        {
            const auto loc = static_cast<std::int32_t>(ItemsGetBodyLoc(item));
            placed = InventoryPlaceItem(corpse->inventory, item, loc, 0, INVENTORY_BODY_GRID, 0) == 1;
        }
        else if (!InventoryGetCursorItem(corpse->inventory))
        {
            InventorySetCursorItem(corpse->inventory, item);
            placed = true;
        }
        if (placed)
            ItemsSetOwnerId(item, corpse->unitId);
        else if (!PlayerPutItemOnFloor(game, unit, item))
            ItemsRemoveItem(game, item);
    }
    // The amount was read before anything moved. Clearing the carried gold before the piles are
    // made keeps it from existing twice.
    PlayerSetCarriedGold(unit, 0);
    PlrModesDropCorpseGold(game, unit, corpse, gold);
    sLinkCorpse(game, unit->unitId, corpse, 1);
    return corpse;
}

void PlrModesDropCorpseGold(SGAMEDATA* game, Unit* unit, Unit* corpse, std::int64_t amount)
{
    // Unlike PlayerDropGold this deducts nothing from anyone, so the caller must already have
    // taken the amount from the player. The piles fall at the corpse but are marked with the
    // player's id.
    if (amount <= 0)
        return;
    Unit* piles[GOLD_DROP_PILES_MAX] = {};
    int count = 0;
    ItemsDropGold(game, corpse, amount, piles, &count, GOLD_DROP_PILES_MAX);
    for (int i = 0; i < count; ++i)
        ItemsSetOwnerId(piles[i], unit->unitId);
}

std::uint32_t PlrModesTakeCorpse(SGAMEDATA* game, Unit* taker, Unit* corpse)
{
    if (!corpse || !StatesHasState(corpse, CORPSE_STATE) || !corpse->inventory)
        return 0;
    MX_CHECK(taker && taker->unitType == UNIT_PLAYER);
    if (!taker->inventory)
        return 0;
    // From here the owner is known by id alone. The player's own corpse needs no permission and
    // does not require looking the owner up.
    const std::uint32_t ownerId = InventoryGetOwnerId(corpse->inventory);
    const bool own = ownerId == taker->unitId;
    if (!own)
    {
        // Another player's corpse only for those its owner allows to loot it.
        Unit* owner = SUnitFindUnit(game, UNIT_PLAYER, ownerId);
        if (!owner || owner == corpse || !PlayerListTestRelation(owner, taker, RELATION_LOOT))
            return 0;
    }
    // Only the owner gets experience back. The stat is zeroed before it is paid out, because a
    // corpse that keeps some items can be used again and must not pay twice.
    if (const std::int64_t back = own ? sStat(corpse, PLRSTAT_EXPERIENCE) : 0; back != 0)
    {
        StatsSetUnitStat(corpse, PLRSTAT_EXPERIENCE, 0, 0);
        SUnitDmgGiveExperience(game, taker, static_cast<std::int32_t>(back));
    }
    std::vector<Unit*> items = sCarriedForCorpse(corpse);
    bool moved = false;
    for (Unit* item : items)
    {
        const bool cursor = InventoryGetCursorItem(corpse->inventory) == item;
        const auto loc = static_cast<std::int32_t>(ItemsGetBodyLoc(item));
        if (cursor ? InventoryGetCursorItem(taker->inventory) != nullptr
                   : InventoryGetItemAtBodyLoc(taker->inventory, loc) != nullptr)
            continue; // stays in the corpse until its place is free
        sRelease(corpse, item);
        // If the taker's inventory refuses a worn item, it returns to the same location in the
        // corpse and does not count as moved.
        if (cursor)
            InventorySetCursorItem(taker->inventory, item);
        else if (InventoryPlaceItem(taker->inventory, item, loc, 0, INVENTORY_BODY_GRID, 0) != 1)
        {
            InventoryPlaceItem(corpse->inventory, item, loc, 0, INVENTORY_BODY_GRID, 0);
            continue;
        }
        ItemsSetOwnerId(item, taker->unitId);
        if (!cursor)
        {
            // Worn again: it acts on the taker, and every viewer hears it put on.
            ItemModeAttachItem(game, taker, item);
            ItemOpsMark(taker, item, ITEMPEND_EQUIPPED);
        }
        InventoryAddChangedItem(taker->inventory, item);
        moved = true;
    }
    // The corpse goes only once it is empty; until then it stays, linked to its owner, for another
    // try. One that held no items from the start is removed too and counts as taken.
    if (sCarriedForCorpse(corpse).empty())
    {
        // The node sits with the owner, who need not be the taker.
        if (Unit* owner = SUnitFindUnit(game, UNIT_PLAYER, ownerId); owner && owner->inventory)
            InventoryRemoveUnitNode(owner->inventory, corpse->unitId, CORPSE_NODE_KIND);
        sLinkCorpse(game, ownerId, corpse, 0);
        SUnitRemoveUnit(game, corpse);
        moved = true;
    }
    if (moved)
        ItemModeRefreshItems(game, taker, 1);
    SCmdSendUnitPlaySound(SUnitGetPlayerClient(game, taker), UNIT_PLAYER, taker->unitId,
                          moved ? kSoundCorpseTaken : kSoundNothing);
    // The result is 1 even if only some of the items moved, so a caller cannot conclude from it
    // that the corpse unit is gone.
    return moved ? 1 : 0;
}

void PlayerPlaceCorpse(SGAMEDATA* game, DungeonRoom* room, std::uint32_t corpseId, std::int32_t x, std::int32_t y)
{
    Unit* corpse = game ? SUnitFindUnit(game, UNIT_PLAYER, corpseId) : nullptr;
    if (!corpse || !room)
        return;
    CollisnPoint spot{x, y};
    DungeonRoom* spotRoom =
        CollisnFindFreeSpotSpaced(room, &spot, kCorpseSpotSize, kCorpseSpotMask, kCorpseSpotSpacing);
    // Without a free spot the corpse stays where it is, but it still gets its flags, dead mode,
    // state and link below.
    if (spotRoom)
        PlayerPetsTeleport(game, corpse, spotRoom, spot.x, spot.y, 1, 0);
    corpse->flags |= UNITFLAG_SELECTABLE;
    corpse->flags &= ~UNITFLAG_TARGETABLE2;
    corpse->flags |= UNITFLAG_NEW;
    UnitsSetAnimMode(corpse, PLRMODE_DEAD);
    StatesSetUnitState(corpse, CORPSE_STATE, 1);
    for (std::uint32_t type : {3u, 4u, 6u})
        EventRemoveUnitEvents(game, corpse, type, 0);
    // An owner id of 0 or the corpse's own id names no owner to link it to, so no roster link is
    // broadcast.
    if (corpse->inventory)
        if (const std::uint32_t owner = InventoryGetOwnerId(corpse->inventory); owner && owner != corpse->unitId)
            sLinkCorpse(game, owner, corpse, 1);
}

void PlrDeathInstallModes()
{
    // The dying row has a second start that receives the killer; the dead row has none, since the
    // kill was dealt with when dying began.
    PlrModesSetStartRow(PLRMODE_DYING, {PlrModesStartDeathXY, PlrModesStartDeath});
    PlrModesSetStartRow(PLRMODE_DEAD, {PlrModesStartDead, nullptr});
}
