// Player units: their life cycle in the unit table and the character they are built from
// and written back to. Items travel as item-stream records; a unit is made for each and
// placed where its record says, and one that cannot be made or placed costs only itself.
// A save writes what the game holds: the items, the corpse and the hireling as they are
// now, the skills in the hands, the act and the worn appearance. What no player code keeps
// (NPC introductions, the golem's item, the other weapon set's skills, a hireling that
// could not be brought back) stays beside the unit and goes into its next save unchanged.
#include "server/players/player_units.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "model/items/inventory.h"
#include "model/items/equipment_rules.h"
#include "model/items/inventory_fit.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_requirements.h"
#include "model/items/item_sockets.h"
#include "model/items/item_stream.h"
#include "model/players/player_data.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_position.h"
#include "platform/fatal.h"
#include "server/command_hooks.h"
#include "server/items/equip.h"
#include "server/items/floor_items.h"
#include "server/items/item_effects.h"
#include "server/items/item_events.h"
#include "server/arena.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/char_image.h"
#include "server/combat/class_stats.h"
#include "server/players/player_events.h"
#include "server/players/player_items.h"
#include "server/game_flow_messages.h"
#include "server/move_messages.h"
#include "server/unit_messages.h"
#include "server/unit_state_messages.h"
#include "server/stat_messages.h"
#include "server/item_messages.h"
#include "server/items/item_placement.h"
#include "server/items/sockets.h"
#include "server/objects/object_operate.h"
#include "server/trade/player_trade.h"
#include "model/units/unit_states.h"
#include "model/items/item_queries.h"
#include "platform/byte_order.h"
#include "util/excel_index.h"
#include "proto/ui_fields.h"
#include "server/message_blocks.h"
#include "server/players/client_commands.h"
#include "server/server_units.h"
#include "server/social/chat_commands.h"
#include "levels/dungeon.h"
#include "server/social/party.h"
#include "server/social/relations.h"
#include "server/pets/pets.h"
#include "server/social/relations.h"
#include "server/trade/player_death.h"
#include "tables/hirelings.h"
#include "tables/general_tables.h"
#include "tables/quest_record.h"
#include "tables/skills.h"
#include "tables/waypoint.h"
#include "util/log_thread.h"

namespace
{
constexpr std::uint32_t kPlayerUnitFlags = UNITFLAG_SELECTABLE | UNITFLAG_TARGETABLE | UNITFLAG_TARGETABLE2;

// What a loaded character brought that its unit does not hold itself: the sections no
// player code keeps (NPC introductions, the other weapon set's skills, a golem's item, a
// hireling that could not be brought back), and the corpse and hireling waiting for the
// player's placement in the world.
struct KeptCharacter
{
    CharImage image;
    std::uint32_t corpseId = UNIT_NO_ID;    // the loaded corpse until the player is placed
    std::uint32_t corpseX = 0, corpseY = 0; // where it lay when saved
    bool hirelingPending = false;
    bool golemPending = false; // the image's golem item is not a golem again yet
};

struct PlayerUnitsState
{
    // By player unit (looked up, never walked).
    std::map<const Unit*, KeptCharacter> kept;
};
PlayerUnitsState sPlayers;

void sFreeItem(SGAMEDATA* game, Unit* item)
{
    if (item->inventory)
    {
        while (Unit* inner = InventoryGetFirstItem(item->inventory))
            sFreeItem(game, inner);
        InventoryFree(item->inventory);
        item->inventory = nullptr;
    }
    ItemsFreeData(item->pool, item);
    SUnitRemoveUnit(game, item);
}

Unit* sNewItem(SGAMEDATA* game, const std::uint8_t* bytes, std::uint32_t size, std::uint32_t version,
               std::uint32_t* used, std::uint32_t* inner)
{
    Unit* item = SUnitCreateUnit(UNIT_ITEM, 0, 0, 0, game, nullptr, 0, 0, 0);
    if (!item)
        return nullptr;
    // The item type's unit hook may have given it its data already.
    if (!ItemsData(item))
        ItemsAllocData(item->pool, item);
    if (!item->stats)
        StatsAllocUnitStatsEx(item, 0, nullptr, nullptr);
    int error = 1;
    *used = ItemsReadFromBuffer(item, bytes, size, 1, inner, version, &error);
    if (error || *used == 0 || *used > size || !ItemsGetBaseRecord(item))
    {
        sFreeItem(game, item);
        return nullptr;
    }
    return item;
}

// Puts an item where its record says: the page grid, a body location, the belt or the cursor.
bool sPlaceItem(Unit* owner, Unit* item, const CharItem& record)
{
    Inventory* inventory = owner->inventory;
    switch (record.mode)
    {
    case 0:
    {
        const std::int32_t page = record.page == 255 ? 0 : record.page;
        const std::int32_t layout = UnitsGetInventoryRecordIndex(owner, page, 0);
        return layout >= 0 &&
               InventoryPlaceItem(inventory, item, record.x, record.y, INVENTORY_PAGE_GRID + page, layout) == 1;
    }
    case 1:
        // The grid holds the item by its cell; the item keeps the place its record names.
        if (InventoryPlaceItem(inventory, item, record.bodyLoc, 0, INVENTORY_BODY_GRID, 0) != 1)
            return false;
        ItemsSetBodyLoc(item, record.bodyLoc);
        UnitsSetStaticX(item, record.x);
        UnitsSetStaticY(item, record.y);
        // A save lists the weapon in use before the other hand's, so the first becomes it.
        if (record.bodyLoc == INVENTORY_RIGHT_HAND || record.bodyLoc == INVENTORY_LEFT_HAND)
            InventoryOnWeaponEquipped(inventory, item);
        return true;
    case 2:
        return InventoryPlaceItem(inventory, item, record.x, 0, INVENTORY_BELT_GRID, 0) == 1;
    case 4:
        if (InventoryGetCursorItem(inventory))
            return false;
        InventorySetCursorItem(inventory, item);
        return InventoryGetCursorItem(inventory) == item;
    default:
        return false;
    }
}

// One top-level record with its socketed records, placed into the owner; null with the
// reason when the item cannot be made or placed (nothing of it is left behind). A socketed
// record that does not go into its item costs only itself. A top-level socketed record goes
// into `previous`, the item placed before it.
// The item of a record with the socketed items that go into it; null with the reason.
Unit* sMakeItem(SGAMEDATA* game, const CharItem& record, std::uint32_t version, std::string* why,
                std::vector<CharDrop>* drops, const std::string& name)
{
    const std::uint8_t* bytes = record.bytes.data();
    const auto size = static_cast<std::uint32_t>(record.bytes.size());
    std::uint32_t used = 0, inner = 0;
    Unit* item = sNewItem(game, bytes, size, version, &used, &inner);
    if (!item)
        return (*why =
                    record.oldRecord ? "an old item record is not made into an item" : "the record makes no item"),
               nullptr;
    std::uint32_t at = used;
    for (std::uint32_t i = 0; i < inner && at < size; ++i)
    {
        std::uint32_t innerUsed = 0, deeper = 0;
        Unit* gem = sNewItem(game, bytes + at, size - at, version, &innerUsed, &deeper);
        if (!gem)
            break; // the reader measured every record; one that makes no item ends the fillers
        at += innerUsed;
        if (deeper || ItemModeInsertNewFiller(game, gem, item) != 1)
        {
            sFreeItem(game, gem);
            if (drops)
                drops->push_back({name + " socketed item " + std::to_string(i), "it does not go into its item"});
        }
    }
    return item;
}

Unit* sLoadItem(SGAMEDATA* game, Unit* owner, const CharItem& record, std::uint32_t version, int ownerKind,
                Unit* previous, std::string* why, std::vector<CharDrop>* drops, const std::string& name)
{
    Unit* item = sMakeItem(game, record, version, why, drops, name);
    if (!item)
        return nullptr;
    bool placed = false;
    if (record.mode == 6)
    {
        const std::int32_t held =
            previous && previous->inventory ? InventoryGetSocketedCount(previous->inventory) : 0;
        placed =
            previous && ItemsGetSocketCount(previous) > held && ItemModeInsertNewFiller(game, item, previous) == 1;
        if (!placed)
            *why = "a socket filler with no free socket in the item before it";
    }
    else if (ownerKind == 1 && record.mode == 1)
    {
        // A corpse or a hireling wears its items in the body grid, with no rules to ask.
        placed = InventoryPlaceItem(owner->inventory, item, record.bodyLoc, 0, INVENTORY_BODY_GRID, 0) == 1;
        if (placed)
        {
            ItemsSetBodyLoc(item, record.bodyLoc);
            UnitsSetStaticX(item, record.x);
            UnitsSetStaticY(item, record.y);
            ItemsSetOwnerId(item, owner->unitId);
        }
        else
            *why = "its body location is taken or does not exist";
    }
    else
    {
        placed = sPlaceItem(owner, item, record);
        if (!placed)
            *why = record.mode == 0   ? "its cells lie outside the grid or are taken"
                   : record.mode == 1 ? "its body location is taken or does not exist"
                   : record.mode == 2 ? "its belt slot is taken or does not exist"
                   : record.mode == 4 ? "the cursor holds an item already"
                                      : "it lies in a place its owner cannot hold";
        else
            ItemsSetOwnerId(item, owner->unitId);
    }
    if (!placed)
    {
        sFreeItem(game, item);
        return nullptr;
    }
    return item;
}

// Every record of a list into the owner; each one that cannot be made or placed is logged
// and noted, and costs only itself.
void sLoadItems(SGAMEDATA* game, Unit* owner, const std::vector<CharItem>& items, std::uint32_t version,
                int ownerKind, const char* list, const char* character, std::vector<CharDrop>* drops)
{
    Unit* previous = nullptr;
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        const std::string name = CharDropName(list, i, items[i].code);
        std::string why;
        Unit* item = sLoadItem(game, owner, items[i], version, ownerKind, items[i].mode == 6 ? previous : nullptr,
                               &why, drops, name);
        if (!item)
        {
            LogMessage("Character %s: %s is dropped: %s", character, name.c_str(), why.c_str());
            if (drops)
                drops->push_back({name, why});
            continue;
        }
        if (items[i].mode != 6)
            previous = item;
    }
}

// The worn items' stats join the player's, as putting each on would have done; the weapon in
// use stays the one the save names, and an item whose requirements are not met gives nothing.
void sApplyWornItems(SGAMEDATA* game, Unit* unit)
{
    // The other weapon set (11 and 12) stays unlinked until a switch.
    for (std::int32_t loc = BODYLOC_FIRST; loc < BODYLOC_ALT_RIGHT; ++loc)
        if (Unit* item = InventoryGetItemAtBodyLoc(unit->inventory, loc))
        {
            if (ItemModeMeetsRequirements(unit, item))
                ItemModeApplyItemEffects(game, item, unit, 0);
            else
                ItemsSetFlag(item, ITEMFLAG_REQS_UNMET, 1);
        }
}

void sSetSkills(Unit* unit, const CharImage& image)
{
    const std::uint16_t* list = DataTblsGetClassSkillList(image.charClass);
    const int n = std::min<int>(CharClassSkillCount(image.charClass), int(image.skills.size()));
    for (int i = 0; list && i < n; ++i)
        SkillsSetBaseLevel(unit, list[i], image.skills[std::size_t(i)], 1);
}

void sTakeSkills(Unit* unit, CharImage* out)
{
    const std::uint16_t* list = DataTblsGetClassSkillList(out->charClass);
    const int n = CharClassSkillCount(out->charClass);
    out->skills.assign(std::size_t(n), 0);
    for (int i = 0; list && i < n; ++i)
        if (Skill* skill = SkillsGetSkillByIdAndOwner(unit, list[i], SKILLS_OWN))
            out->skills[std::size_t(i)] =
                static_cast<std::uint8_t>(std::clamp(SkillsGetSkillLevel(unit, skill, 0), 0, 255));
}

void sSetHotkeys(GameClient* client, const CharImage& image)
{
    if (!client)
        return;
    for (int i = 0; i < CHAR_HOTKEYS && i < CLIENT_HOTKEYS; ++i)
    {
        const std::int32_t skill = CharHotkeySkill(image.hotkeys[i]);
        client->hotkeys[i] = {static_cast<std::uint16_t>(skill < 0 ? 65535 : skill),
                              static_cast<std::uint8_t>(CharHotkeySide(image.hotkeys[i])), 0xFFFFFFFF};
    }
}
} // namespace

int PlayerInitUnit(SGAMEDATA* game, Unit* unit)
{
    MX_CHECK(unit);
    unit->flags |= kPlayerUnitFlags;
    unit->inventory = InventoryAlloc(unit->pool, unit);
    unit->skills = SkillsAllocList(unit->pool);
    SkillsInitDefaultSkills(unit);
    // Stat changes reach item events, derived maximums and item skills through the item code.
    StatsAllocUnitStatsEx(unit, 0, ItemModeStatChangeCallback, game);
    UnitsAllocPlayerData(unit);
    PlayerPetsAllocLists(game, unit);
    // Players stand on side 2: side 0 is the monsters' and two side-0 units are allies.
    SUnitSetAlignment(unit, 2, 0);
    return unit->inventory != nullptr;
}

void PlayerFreePlayerData(SGAMEDATA* game, Unit* unit)
{
    MX_CHECK(unit);
    sPlayers.kept.erase(unit);
    if (game && game->arena)
        ArenaFreePlayerRecord(game, unit);
    PartyPlayerLeaves(game, unit);
    PlayerPetsFreeLists(game, unit);
    if (unit->inventory)
    {
        while (Unit* item = InventoryGetFirstItem(unit->inventory))
            sFreeItem(game, item);
        if (Unit* cursor = InventoryGetCursorItem(unit->inventory))
            sFreeItem(game, cursor);
        InventoryFree(unit->inventory);
        unit->inventory = nullptr;
    }
    if (unit->typeData)
        UnitsFreePlayerData(unit->pool, unit);
}

namespace
{
// A placed player starts its regeneration and periodic events; each frame a client that sees
// it hears of a mode it changed to.
void sPlaced(SGAMEDATA* game, Unit* unit, DungeonRoom*) { PlrModesQueueFirstEvents(game, unit); }
void sSendUpdate(SGAMEDATA* game, Unit* unit, GameClient* client, int sentWhole)
{
    PlrModesSendUnitRefresh(game, unit, client, sentWhole);
}
// A client that starts to see a player: who and where it is, its base stats, its items (only
// the equipment unless it is the client's own; a corpse only names its owner), its states,
// what it is doing, its waiting news and its overhead text.
void sSendWhole(SGAMEDATA* game, Unit* unit, GameClient* client)
{
    constexpr std::uint32_t kCorpseLinkFlag = 0x1000;
    Unit* viewer = client->playerUnit;
    const auto level = static_cast<std::uint16_t>(unit->stats ? StatsGetUnitStat(unit, kStatLevel, 0) : 1);
    const RosterPlayer player{unit->unitId,
                              static_cast<std::uint8_t>(unit->classId),
                              UnitsGetPlayerName(unit),
                              level,
                              SUnitGetPartyId(unit),
                              viewer ? PlayerListGetFlags(viewer, unit) : std::uint16_t(0),
                              static_cast<std::uint16_t>(viewer ? PlayerListGetState(viewer, unit) : 0)};
    SCmdSendAddPlayer(client, player, static_cast<std::uint16_t>(UnitsGetX(unit)),
                      static_cast<std::uint16_t>(UnitsGetY(unit)));
    PlrMsgSendBaseStats(unit, client);
    if (SUnitIsDead(unit) && StatesHasState(unit, RELATION_CORPSE_STATE))
        SCmdSendLinkUnits(client, (unit->flagsEx & kCorpseLinkFlag) ? 1 : 0,
                          unit->inventory ? InventoryGetOwnerId(unit->inventory) : UNIT_NO_ID, unit->unitId);
    else if (unit->inventory)
        PlayerSendItemsToClient(unit, client);
    SUnitMsgSendStateUpdate(unit, client, 1);
    PlrMsgSendModeMessage(game, unit, client);
    SUnitMsgSendQueued(game, unit, client);
    SUnitMsgSendOverheadText(game, unit, client);
}
} // namespace

void PlayerInstallUnitHooks()
{
    static const SUnitTypeHooks hooks{PlayerInitUnit, sPlaced, PlayerFreePlayerData, sSendWhole, sSendUpdate};
    SUnitSetTypeHooks(UNIT_PLAYER, &hooks);
    PlayerInstallCombatHooks();
}

void PlayerFreeAllPlayers(SGAMEDATA* game)
{
    for (Unit*& head : game->unitHash[UNIT_PLAYER])
        while (head)
            SUnitRemoveUnit(game, head);
}

namespace
{
constexpr std::int32_t kStashGoldMax = 2500000;
constexpr std::int32_t kGoldPerLevel = 10000;
constexpr std::uint32_t kCorpseNodeKind = 1;
constexpr std::uint32_t kPlayerModeDead = 17;
constexpr std::uint32_t kHirelingDeadFlag = PLAYER_HIRELING_DEAD_FLAG;
constexpr std::int32_t kGolemSkill = 90, kGolemClass = 291, kGolemPetType = 3;

// The 1-based position of the item in the owner's item chain; 0 for none.
std::uint16_t sItemPosition(Unit* owner, std::uint32_t itemId)
{
    if (!owner || !owner->inventory || itemId == SKILLS_OWN)
        return 0;
    std::uint32_t n = 1;
    for (Unit* item = InventoryGetFirstItem(owner->inventory); item && n < 32767;
         item = InventoryGetNextItem(item), ++n)
        if (item->unitId == itemId)
            return static_cast<std::uint16_t>(n);
    return 0;
}

// The item at a 1-based position of the chain, as the skill's owner id; the unit's own for none.
std::uint32_t sItemAtPosition(Unit* owner, std::uint16_t position)
{
    if (!owner || !owner->inventory || position == 0)
        return SKILLS_OWN;
    std::uint32_t n = 1;
    for (Unit* item = InventoryGetFirstItem(owner->inventory); item; item = InventoryGetNextItem(item), ++n)
        if (n == position)
            return item->unitId;
    return SKILLS_OWN;
}

CharHotkey sActiveSkill(Unit* unit, Skill* skill, int side)
{
    if (!skill)
        return CharMakeHotkey(0, side, 0);
    std::uint32_t owner = SKILLS_OWN;
    std::int32_t id = 0, level = 0, charges = 0;
    SkillsGetOwnerInfo(skill, &owner, &id, &level, &charges);
    return CharMakeHotkey(SkillsGetSkillId(skill), side, sItemPosition(unit, owner));
}

void sRestoreActiveSkills(Unit* unit, const CharImage& image)
{
    const std::int32_t left = CharHotkeySkill(image.activeSkills[0]);
    const std::int32_t right = CharHotkeySkill(image.activeSkills[1]);
    if (left > 0 && SkillsGetSkillById(unit, left))
        SkillsSetLeftSkill(unit, left, sItemAtPosition(unit, image.activeSkills[0].itemPosition));
    if (right > 0 && SkillsGetSkillById(unit, right))
        SkillsSetRightSkill(unit, right, sItemAtPosition(unit, image.activeSkills[1].itemPosition));
}

// Gold beyond what the level may carry, or beyond the stash's limit, is not kept.
void sApplyGoldLimits(Unit* unit)
{
    const std::int64_t level = StatsGetUnitBaseStat(unit, kStatLevel, 0);
    const std::int64_t carried = StatsGetUnitBaseStat(unit, kStatGold, 0);
    const std::int64_t stash = StatsGetUnitBaseStat(unit, kStatStashGold, 0);
    if (carried < 0 || carried > level * kGoldPerLevel)
        StatsSetUnitStat(unit, kStatGold, 0, 0);
    if (stash < 0 || stash > kStashGoldMax)
        StatsSetUnitStat(unit, kStatStashGold, 0, 0);
}

// The saved corpse comes back as a dead player unit outside the world, listed with its
// owner, holding its items; the owner's placement puts it beside the owner.
void sRestoreCorpse(SGAMEDATA* game, Unit* unit, const CharImage& image, std::vector<CharDrop>* drops)
{
    if (!image.hasCorpse)
        return;
    Unit* corpse = SUnitCreateUnit(UNIT_PLAYER, image.charClass, 0, 0, game, nullptr, 0, kPlayerModeDead, 0);
    if (!corpse || !corpse->inventory)
    {
        if (corpse)
            SUnitRemoveUnit(game, corpse);
        for (std::size_t i = 0; i < image.corpseItems.size(); ++i)
            if (drops)
                drops->push_back(
                    {CharDropName("corpse", i, image.corpseItems[i].code), "no corpse could be made"});
        return;
    }
    UnitsSetPlayerName(corpse, image.name);
    if (game)
        SUnitInitSeed(game, corpse, &game->seed);
    UnitsGetTypeData(corpse)->client = UnitsGetTypeData(unit)->client;
    corpse->flags |= UNITFLAG_SELECTABLE;
    corpse->flags &= ~UNITFLAG_TARGETABLE;
    // No "just died" mark: a viewer that heard it would put the living owner into death.
    StatesSetUnitState(corpse, RELATION_CORPSE_STATE, 1);
    InventorySetOwnerId(corpse->inventory, unit->unitId);
    sLoadItems(game, corpse, image.corpseItems, image.version, 1, "corpse", image.name, drops);
    InventoryAddUnitNode(unit->inventory, corpse->unitId, 0, kCorpseNodeKind);
    KeptCharacter& keptCharacter = sPlayers.kept[unit];
    keptCharacter.corpseId = corpse->unitId;
    keptCharacter.corpseX = image.corpseX;
    keptCharacter.corpseY = image.corpseY;
}

// Items a corpse holds: its chain and its cursor.
std::size_t sCorpseItemCount(Unit* corpse)
{
    std::size_t n = InventoryGetCursorItem(corpse->inventory) ? 1 : 0;
    for (Unit* item = InventoryGetFirstItem(corpse->inventory); item; item = InventoryGetNextItem(item))
        ++n;
    return n;
}

// The corpse a save keeps: of the player's corpses that hold items, the one holding most
// (the later one on a tie).
Unit* sSavedCorpse(SGAMEDATA* game, Unit* unit)
{
    Unit* best = nullptr;
    std::size_t bestCount = 0;
    for (InventoryUnitNode* n = InventoryGetFirstUnitNode(unit->inventory); n; n = InventoryUnitNodeNext(n))
    {
        if (InventoryUnitNodeGetKind(n) != kCorpseNodeKind)
            continue;
        Unit* corpse = game ? SUnitFindUnit(game, UNIT_PLAYER, InventoryUnitNodeGetId(n)) : nullptr;
        if (!corpse || corpse == unit || !corpse->inventory)
            continue;
        const std::size_t count = sCorpseItemCount(corpse);
        if (count > 0 && count >= bestCount)
            best = corpse, bestCount = count;
    }
    return best;
}

// The golem's item from the golem the player has now; a saved golem not made again yet keeps its
// bytes (they came with the kept image).
void sTakeGolem(SGAMEDATA* game, Unit* unit, CharImage* out, bool pending)
{
    if (pending)
        return;
    out->hasGolemItem = false;
    out->golemItem = {};
    Unit* golem = PlayerPetsFindPet(game, unit, kGolemPetType, 0);
    if (!golem || golem->classId != std::uint32_t(kGolemClass) || !SkillsGetSkillById(unit, kGolemSkill) ||
        !golem->inventory)
        return;
    Unit* item = InventoryGetFirstItem(golem->inventory);
    if (item && CharItemFromUnit(item, &out->golemItem))
        out->hasGolemItem = true;
    else
        out->golemItem = {};
}

// The hireling's header fields and items from the pet the player has now.
bool sTakeHireling(SGAMEDATA* game, Unit* unit, CharImage* out)
{
    const PetListEntry* list = PlayerPetsGetList(unit, PET_TYPE_HIRELING);
    const PetNode* node = list ? list->first : nullptr;
    if (!node)
        return false;
    const int expansion = game && game->expansion ? 1 : 0;
    const HirelingRecord* row =
        DataTblsGetHirelingRecord(expansion, std::int32_t(node->data[PETDATA_HIRELING_ID]), 1);
    Unit* hireling = game ? SUnitFindUnit(game, UNIT_MONSTER, node->monsterId) : nullptr;
    out->hirelingItems.clear();
    if (hireling && hireling->inventory)
        CharTakeInventoryItems(hireling, &out->hirelingItems);
    out->hireling = {};
    if (!row)
        return true;
    out->hireling.flags = (node->flags & PETNODE_DEAD) ? kHirelingDeadFlag : 0;
    out->hireling.seed = node->data[PETDATA_SEED];
    out->hireling.nameOffset = static_cast<std::uint16_t>(node->data[PETDATA_NAME] - row->wNameFirst);
    out->hireling.id = static_cast<std::uint16_t>(node->data[PETDATA_HIRELING_ID]);
    out->hireling.experience =
        hireling && hireling->stats ? std::uint32_t(StatsGetUnitBaseStat(hireling, kStatExperience, 0)) : 1;
    if (!CharHirelingPresent(out->hireling))
        out->hireling.experience = 1;
    return true;
}
} // namespace

namespace
{
PlayerIntroImageHooks sIntroImage{};
}
void PlayerSetIntroImageHooks(const PlayerIntroImageHooks* hooks)
{
    sIntroImage = hooks ? *hooks : PlayerIntroImageHooks{};
}

Unit* PlayerCreateFromImage(SGAMEDATA* game, GameClient* client, const CharImage& image,
                            std::vector<CharDrop>* drops)
{
    Unit* unit = SUnitCreateUnit(UNIT_PLAYER, image.charClass, 0, 0, game, nullptr, 0, 1, 0);
    if (!unit)
        return nullptr;
    UnitsSetPlayerName(unit, image.name);
    // Unit creation leaves players unseeded; an all-zero seed would draw 0 for every roll.
    if (game)
        SUnitInitSeed(game, unit, &game->seed);
    PlayerData* data = UnitsGetTypeData(unit);
    data->client = client;
    KeptCharacter& keptCharacter = sPlayers.kept[unit];
    keptCharacter = KeptCharacter{image};
    CharImage& kept = keptCharacter.image;
    keptCharacter.hirelingPending = game && game->expansion && CharHirelingPresent(image.hireling);
    keptCharacter.golemPending = image.hasGolemItem;
    kept.stats.clear();
    kept.skills.clear();
    kept.items.clear();
    kept.corpseItems.clear();
    kept.hasCorpse = false;
    kept.drops.clear();
    if (image.newCharacter)
    {
        const std::uint32_t act = client ? client->act : 0;
        PlayerInitClassStats(game, unit, act);
        // A character that starts in the first act has its class's start skill at hand.
        const CharStatsRecord* row = DataTblsGetCharStatsRecord(image.charClass);
        if (act == 0 && row && row->wStartSkill && SkillsGetSkillById(unit, row->wStartSkill))
            SkillsSetRightSkill(unit, row->wStartSkill, SKILLS_OWN);
        PlayerGiveStartItems(unit, game);
        // A character that started new in an expansion game has the expansion's sections.
        kept.expansionSections = game && game->expansion;
    }
    else
    {
        for (const CharStat& s : image.stats)
            StatsSetUnitStat(unit, s.stat, s.value, s.layer);
        sApplyGoldLimits(unit);
        sSetSkills(unit, image);
        for (int d = 0; d < CHAR_DIFFICULTIES; ++d)
        {
            QuestRecordReadImage(data->quests[d], image.quests[d], CHAR_QUEST_RECORD_BYTES, false);
            WaypointReadImage(data->waypoints[d], image.waypoints[d]);
        }
        if (sIntroImage.load)
            sIntroImage.load(game, unit, image);
        sLoadItems(game, unit, image.items, image.version, 0, "items", image.name, drops);
        sApplyWornItems(game, unit);
        sRestoreActiveSkills(unit, image);
        sRestoreCorpse(game, unit, image, drops);
        // Life and mana as saved, but a character saved as it died comes back alive; the speed
        // percentages are not saved, and stamina is full.
        for (std::int32_t stat : {kStatVelocityPercent, kStatAttackRate, kStatOtherRate})
            StatsSetUnitStat(unit, stat, 100, 0);
        StatsSetUnitStat(unit, kStatStamina, StatsGetUnitBaseStat(unit, kStatMaxStamina, 0), 0);
        if (const std::int32_t life = StatsGetUnitBaseStat(unit, kStatLife, 0);
            life <= 0 && StatsGetUnitBaseStat(unit, kStatMaxLife, 0) > 0)
            StatsSetUnitStat(unit, kStatLife, StatsGetUnitBaseStat(unit, kStatMaxLife, 0), 0);
    }
    sSetHotkeys(client, image);
    if (client && !image.newCharacter)
        client->weaponSwitch = image.saveFlags & 1;
    return unit;
}

bool PlayerIsNewCharacter(Unit* player)
{
    const auto kept = sPlayers.kept.find(player);
    return kept != sPlayers.kept.end() && kept->second.image.newCharacter;
}

void PlayerTakeImage(SGAMEDATA* game, GameClient* client, Unit* unit, CharImage* out)
{
    MX_CHECK(unit && unit->unitType == UNIT_PLAYER);
    const auto kept = sPlayers.kept.find(unit);
    *out = kept != sPlayers.kept.end() ? kept->second.image : CharImage{};
    out->drops.clear();
    out->newCharacter = false;
    out->status &= ~CHAR_STATUS_NEW;
    out->charClass = static_cast<std::uint8_t>(unit->classId);
    std::snprintf(out->name, sizeof out->name, "%s", UnitsGetPlayerName(unit));
    out->level = static_cast<std::uint8_t>(std::clamp(StatsGetUnitBaseStat(unit, kStatLevel, 0), 1, 255));
    if (client)
    {
        for (int i = 0; i < CHAR_HOTKEYS && i < CLIENT_HOTKEYS; ++i)
        {
            const ClientHotkey& h = client->hotkeys[i];
            out->hotkeys[i] = CharMakeHotkey(h.skill == 65535 ? -1 : h.skill, h.side, 0);
        }
        out->saveFlags = client->weaponSwitch ? 1 : 0;
    }
    if (game)
    {
        // The act is kept for the difficulty played; the seed for a game started from it.
        const std::uint8_t difficulty = std::min<std::uint8_t>(game->difficulty, CHAR_DIFFICULTIES - 1);
        std::memset(out->progress, 0, sizeof out->progress);
        out->progress[difficulty] = static_cast<std::uint8_t>(((client ? client->act : 0) & 0x7F) | 0x80);
        out->mapSeed = game->initSeed;
    }
    if (unit->skills)
    {
        out->activeSkills[0] = sActiveSkill(unit, SkillsListGetLeft(unit->skills), 1);
        out->activeSkills[1] = sActiveSkill(unit, SkillsListGetRight(unit->skills), 0);
    }
    if (unit->inventory)
    {
        std::memset(out->appearance, 0xFF, sizeof out->appearance);
        std::memset(out->appearanceColors, 0xFF, sizeof out->appearanceColors);
        InventoryBuildComponentTokens(unit, out->appearance, out->appearanceColors);
    }
    PlayerData* data = UnitsGetTypeData(unit);
    for (int d = 0; d < CHAR_DIFFICULTIES; ++d)
    {
        QuestRecordWriteImage(data->quests[d], out->quests[d], CHAR_QUEST_RECORD_BYTES);
        WaypointWriteImage(data->waypoints[d], out->waypoints[d]);
    }
    if (sIntroImage.save && game)
        sIntroImage.save(game, unit, out);
    CharTakeStats(unit, &out->stats);
    sTakeSkills(unit, out);
    // A trading player's offers are not its own yet: it saves the items it had at the opening.
    if (!PlrTradeGetRollbackItems(unit, &out->items))
        CharTakeInventoryItems(unit, &out->items);
    // The corpse the player has now (none once it was taken back).
    out->hasCorpse = false;
    out->corpseItems.clear();
    if (Unit* corpse = unit->inventory ? sSavedCorpse(game, unit) : nullptr)
    {
        out->hasCorpse = true;
        const bool placed = UnitsGetRoom(corpse) != nullptr;
        const bool loaded = kept != sPlayers.kept.end() && kept->second.corpseId == corpse->unitId;
        out->corpseX =
            placed || !loaded ? static_cast<std::uint32_t>(std::max(0, UnitsGetX(corpse))) : kept->second.corpseX;
        out->corpseY =
            placed || !loaded ? static_cast<std::uint32_t>(std::max(0, UnitsGetY(corpse))) : kept->second.corpseY;
        CharTakeInventoryItems(corpse, &out->corpseItems);
    }
    // The hireling the player has now; one the load could not bring back keeps its saved bytes.
    if (game && game->expansion)
    {
        out->expansionSections = true;
        sTakeHireling(game, unit, out);
        sTakeGolem(game, unit, out, kept != sPlayers.kept.end() && kept->second.golemPending);
    }
}

void PlayerRemoveCorpses(SGAMEDATA* game, Unit* player)
{
    if (!game || !player || !player->inventory)
        return;
    std::vector<std::uint32_t> ids;
    for (InventoryUnitNode* n = InventoryGetFirstUnitNode(player->inventory); n; n = InventoryUnitNodeNext(n))
        if (InventoryUnitNodeGetKind(n) == kCorpseNodeKind)
            ids.push_back(InventoryUnitNodeGetId(n));
    for (std::uint32_t id : ids)
    {
        InventoryRemoveUnitNode(player->inventory, id, kCorpseNodeKind);
        if (Unit* corpse = SUnitFindUnit(game, UNIT_PLAYER, id); corpse && corpse != player)
            SUnitRemoveUnit(game, corpse);
    }
}

void PlayerRestoreCompanions(SGAMEDATA* game, Unit* player)
{
    const auto found = sPlayers.kept.find(player);
    if (!game || !player || found == sPlayers.kept.end())
        return;
    KeptCharacter& keptCharacter = found->second;
    if (keptCharacter.corpseId != UNIT_NO_ID)
    {
        // The corpse enters the world where its owner stands, then moves to a free spot.
        DungeonRoom* room = UnitsGetRoom(player);
        Unit* corpse = SUnitFindUnit(game, UNIT_PLAYER, keptCharacter.corpseId);
        if (corpse && room && !UnitsGetRoom(corpse))
            SUnitPlaceInRoom(corpse, UnitsGetX(player), UnitsGetY(player), game, room, 0);
        if (corpse && UnitsGetRoom(corpse))
            PlayerPlaceCorpse(game, room, keptCharacter.corpseId, UnitsGetX(player), UnitsGetY(player));
        keptCharacter.corpseId = UNIT_NO_ID;
    }
}

int PlayerRestoreGolem(SGAMEDATA* game, Unit* player)
{
    const auto found = sPlayers.kept.find(player);
    if (!game || !game->expansion || !player || found == sPlayers.kept.end() || !found->second.golemPending)
        return 0;
    KeptCharacter& keptCharacter = found->second;
    CharImage& image = keptCharacter.image;
    const PlrMsgSkillHooks& hooks = PlrMsgGetSkillHooks();
    Skill* skill = SkillsGetSkillById(player, kGolemSkill);
    DungeonRoom* room = UnitsGetRoom(player);
    if (!hooks.doSkill || !skill || !room || !image.hasGolemItem)
        return 0;
    std::string why;
    Unit* item = sMakeItem(game, image.golemItem, image.version, &why, nullptr, "golem item");
    if (!item)
    {
        LogMessage("Character %s: the golem item makes no item: %s", image.name, why.c_str());
        return 0;
    }
    ItemsPlaceItemOnFloor(game, player, item, room, UnitsGetX(player), UnitsGetY(player));
    Unit* before = SUnitGetActionTarget(game, player);
    UnitsSetTargetUnit(player, item);
    hooks.doSkill(game, player, kGolemSkill, SkillsGetSkillLevel(player, skill, 1));
    UnitsSetTargetUnit(player, before);
    Unit* golem = PlayerPetsFindPet(game, player, kGolemPetType, 0);
    const bool made = golem && golem->inventory && UnitsGetRoom(item) == nullptr &&
                      ItemsInventoryHasItem(golem, item, golem->inventory);
    if (!made)
    {
        // Nothing of it stays in the world: the saved bytes are the item until a golem is made.
        LogMessage("Character %s: no golem was made of its saved item", image.name);
        ItemsRemoveFloorItem(game, item);
        return 0;
    }
    // From here the golem itself is what a save writes.
    keptCharacter.golemPending = false;
    image.hasGolemItem = false;
    image.golemItem = {};
    return 1;
}

int PlayerSetSkillHotkey(SGAMEDATA*, Unit* unit, std::int32_t slot, std::int32_t skill, std::uint8_t side,
                         std::uint32_t itemId)
{
    PlayerData* data = unit && unit->unitType == UNIT_PLAYER ? UnitsGetTypeData(unit) : nullptr;
    GameClient* client = data ? data->client : nullptr;
    // Slot and skill come from the client; 65535 clears the slot.
    if (!client || slot < 0 || slot >= CLIENT_HOTKEYS ||
        (skill != 65535 && (skill < 0 || skill >= DataTblsGetSkillsCount())))
        return 0;
    client->hotkeys[slot] = {static_cast<std::uint16_t>(skill), side, itemId};
    return 1;
}

namespace
{
void sSendStat(Unit* unit, std::int32_t stat, std::int32_t value, Unit* viewer)
{
    PlrMsgSendStat(unit, stat, static_cast<std::uint32_t>(value), viewer);
}
} // namespace

void PlrModesSendUnitRefresh(SGAMEDATA* game, Unit* unit, GameClient* client, int skipItems)
{
    if (!unit || !client)
        return;
    Unit* viewer = client->playerUnit;
    const bool reset = unit->flagsEx & UNITFLAGEX_RESEND_POSITION;
    if (reset || ((unit->flagsEx & PLAYER_UNITFLAGEX_TELEPORTED) && unit != viewer))
        PlrMsgSendPosition(unit, client, reset ? 1 : 0);
    if (!skipItems && (unit->flagsEx & UNITFLAGEX_INVENTORY_CHANGED))
    {
        InvModeSendItemsToClient(game, unit, client, nullptr);
        SCmdSendUnitRefreshA(client, unit);
        SCmdSendUnitRefreshB(client, unit, 0);
    }
    if (unit->flags & UNITFLAG_MODE_CHANGED)
        PlrMsgSendModeMessage(game, unit, client);
    SUnitMsgSendQueued(game, unit, client);
    if (unit->flags & UNITFLAG_SOUND_QUEUED)
        SUnitMsgSendUnitSound(game, unit, client);
    if (unit->flags & UNITFLAG_REFRESH)
        SUnitMsgSendOverheadText(game, unit, client);
    if (unit->flags & UNITFLAG_HIT)
        PlrMsgSendModeEvent19(unit, client);
    if (StatesHasAnyChanged(unit))
        SUnitMsgSendStateUpdate(unit, client, 0);
    if (StatsIsChanged(unit))
        SUnitMsgSendOverlay(unit, client);
    if (viewer)
        for (std::int32_t stat :
             {kStatVelocityPercent, kStatAttackRate, kStatLevel, kStatStrength, kStatDexterity})
            StatsSendStatIfChanged(unit, viewer, stat, sSendStat);
}

namespace
{
int (*sTradeMoveRule)(SGAMEDATA*, Unit*, Unit*) = nullptr;

// Tests may put another rule in place of the trade code's.
int sTradeAllowsMove(SGAMEDATA* game, Unit* unit, Unit* item)
{
    if (sTradeMoveRule)
        return sTradeMoveRule(game, unit, item);
    return PlrTradeItemMoveAllowed(game, unit, item);
}
} // namespace

void PlayerSetItemMoveTradeRule(int (*rule)(SGAMEDATA* game, Unit* unit, Unit* item)) { sTradeMoveRule = rule; }

int PlayerMayMoveItems(SGAMEDATA* game, Unit* unit, Unit* item)
{
    if (!game || !unit || unit->unitType != UNIT_PLAYER)
        return 0;
    std::uint32_t type = 0, id = 0;
    if (SUnitGetOperateRequest(unit, &type, &id))
    {
        Unit* target = SUnitFindUnit(game, type, id);
        if (!target)
        {
            SUnitClearOperateRequest(unit);
            return 0;
        }
        // The talk the request names is the NPC's visit; the monster AI keeps no list of its own yet.
        if (type == UNIT_MONSTER)
            return 1;
    }
    else if (UnitsGetTypeData(unit)->busy)
        return 0;
    return sTradeAllowsMove(game, unit, item);
}

void SCmdSendNpcMenuOpen(GameClient* client, std::uint8_t kind, std::uint32_t npcId)
{
    SCmdQueueFields(client, ProtoNpcMenuOpen{kind, npcId, {}});
}

void PlayerCancelInteraction(SGAMEDATA* game, Unit* unit)
{
    constexpr std::uint8_t kMenuNpc = 1, kMenuObject = 2, kMenuCube = 4, kMenuNone = 6;
    if (!game || !unit || unit->unitType != UNIT_PLAYER)
        return;
    std::uint8_t kind = kMenuNone;
    std::uint32_t shownId = 0;
    std::uint32_t type = 0, id = 0;
    Unit* target = SUnitGetOperateRequest(unit, &type, &id) ? SUnitFindUnit(game, type, id) : nullptr;
    switch (target ? type : UNIT_NO_TYPE)
    {
    case UNIT_PLAYER:
        // The trade command has no action that ends a trade from outside; the cancel the
        // death and leaving paths use ends it for both and tells them.
        PlrTradeCancel(game, unit);
        return;
    case UNIT_MONSTER:
        if (PlrMsgGetNpcHooks().endTalk)
            PlrMsgGetNpcHooks().endTalk(game, unit, target);
        SUnitClearOperateRequest(unit);
        kind = kMenuNpc;
        shownId = target->unitId;
        break;
    case UNIT_OBJECT:
        ObjModeCancelObjectUse(game, unit, target);
        kind = kMenuObject;
        shownId = target->unitId;
        break;
    case UNIT_ITEM:
        if (ItemsGetCode(target) == ExcelMakeCode("box "))
        {
            PlrTradeCloseCube(game, unit);
            kind = kMenuCube;
            shownId = target->unitId;
        }
        break;
    default:
        break;
    }
    if (GameClient* client = SUnitGetPlayerClient(game, unit))
        SCmdSendNpcMenuOpen(client, kind, shownId);
}

const CharImage* PlayerTakePendingHireling(Unit* player)
{
    const auto found = sPlayers.kept.find(player);
    if (found == sPlayers.kept.end() || !found->second.hirelingPending)
        return nullptr;
    found->second.hirelingPending = false;
    return &found->second.image;
}

void PlayerSavedHirelingMade(Unit* player)
{
    const auto found = sPlayers.kept.find(player);
    if (found == sPlayers.kept.end())
        return;
    // From here the hireling itself is what a save writes.
    found->second.image.hireling = {};
    found->second.image.hirelingItems.clear();
}

void PlayerLoadSavedItems(SGAMEDATA* game, Unit* owner, const std::vector<CharItem>& items, std::uint32_t version,
                          int ownerKind, const char* list, const char* character)
{
    sLoadItems(game, owner, items, version, ownerKind, list, character, nullptr);
}
