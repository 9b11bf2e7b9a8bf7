/*
 * Answers questions about a player unit from its inventory, skills, type data and stats: the
 * weapon it strikes with, whether it is busy, how many living players the game counts, and its
 * life as a share of 128. The player's type data holds the id of one portal object, and removal
 * looks that id up afresh and checks the object's class before closing it and its partner. The
 * minimum player count is one process-wide value, set separately and applied as a floor when
 * players are counted.
 */
#include "server/player_queries.h"

#include <algorithm>

#include "levels/dungeon.h"
#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/items/equipment_rules.h"
#include "model/items/item_queries.h"
#include "model/items/item_requirements.h"
#include "model/players/player_data.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_position.h"
#include "platform/fatal.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "tables/skills.h"

namespace
{
constexpr std::uint32_t kMaxMinPlayers = 8;
constexpr std::int32_t kWeaponType = 45;
constexpr std::int32_t kRightHandComponent = 5;
constexpr std::int32_t kLeftHandComponent = 6;
constexpr int kLeftHandFirstFlag = 13; // with weapsel 2: the other hand's weapon when both hold one
constexpr std::uint32_t kPortalObjectClass = 59;

std::uint32_t sMinPlayers = 0;

// Flag n is bit n % 8 of byte n / 8, so flag 13 is bit 5 of byte 1.
bool sSkillFlag(const SkillsRecord* row, int flag) { return (row->flags[flag / 8] >> (flag % 8)) & 1; }

// The removal tells the room's clients; the room may be freed again.
void sClosePortal(SGAMEDATA* game, Unit* portal)
{
    // The room is fetched before the removal, because the portal can't be relied on to name it
    // afterwards.
    DungeonRoom* room = UnitsGetRoom(portal);
    SUnitRemoveUnit(game, portal);
    if (room && room->drlgRoom)
        DungeonSetRoomStatusFlag(room, 1);
}
} // namespace

Unit* PlayerGetAttackWeapon(Unit* unit)
{
    if (!unit || unit->unitType != UNIT_PLAYER || !unit->inventory)
        return nullptr;
    Inventory* inventory = unit->inventory;
    Unit* hand = nullptr;
    InventoryGetHandWeapon(inventory, &hand, nullptr, nullptr);
    if (!UnitsIsDualWieldClass(unit))
        return hand;
    const SkillsRecord* row = unit->skills ? SkillsGetSkillsRow(SkillsListGetInUse(unit->skills)) : nullptr;
    auto weapon = [](Unit* item) { return item && ItemsCheckItemType(item, kWeaponType); };
    Unit* right = InventoryGetItemByComponent(inventory, kRightHandComponent);
    Unit* left = InventoryGetItemByComponent(inventory, kLeftHandComponent);
    Unit* chosen = nullptr;
    switch (row ? row->nWeapsel : 0)
    {
    case 1:
        chosen = left;
        break;
    case 2:
        // The right hand wins if it holds a weapon, unless the left holds one too and the flag is
        // set. Two weapons give left with the flag and right without it; a lone weapon is found in
        // either hand.
        chosen = weapon(right) && !(weapon(left) && sSkillFlag(row, kLeftHandFirstFlag)) ? right : left;
        break;
    case 3:
        // Bit 8 is the lowest bit above the position's low byte: 0x0FF picks right, 0x100 left,
        // 0x200 right again.
        chosen = ((unit->seqPos >> 8) & 1) ? left : right;
        break;
    case 4:
        return nullptr;
    default:
        chosen = weapon(right) ? right : left;
        break;
    }
    // An empty hand, a non-weapon or an unusable weapon falls back to the plain hand weapon found
    // above.
    return weapon(chosen) && ItemsIsEquipmentUsable(chosen) ? chosen : hand;
}

int PlayerIsBusy(Unit* unit)
{
    if (!unit || unit->unitType != UNIT_PLAYER)
        return 0;
    std::uint32_t type = 0, id = 0;
    if (SUnitGetOperateRequest(unit, &type, &id) || (unit->inventory && InventoryGetCursorItem(unit->inventory)))
        return 1;
    return UnitsGetTypeData(unit)->busy != 0;
}

void PlayerClearBusy(Unit* unit)
{
    PlayerData* data = UnitsGetTypeData(unit);
    // The field itself must be set. PlayerIsBusy also gives 1 for an operate request or a cursor
    // item, so its answer alone does not meet this precondition.
    MX_CHECK(data && data->busy);
    data->busy = 0;
}

void PlayerSetPortalObjectId(Unit* unit, std::uint32_t id) { UnitsGetTypeData(unit)->portalObjectId = id; }

std::uint32_t PlayerGetPortalObjectId(Unit* unit) { return UnitsGetTypeData(unit)->portalObjectId; }

void PlayerSetMinPlayerCount(std::uint32_t count)
{
    if (count <= kMaxMinPlayers)
        sMinPlayers = count;
}

std::uint32_t PlayerGetPlayerCount(SGAMEDATA* game)
{
    std::uint32_t count = 0;
    SUnitForEachPlayer(
        game, [](SGAMEDATA*, Unit* u, void* n) { *static_cast<std::uint32_t*>(n) += SUnitIsDead(u) ? 0 : 1; },
        &count);
    // The range test relies on the order of the game type values. With a minimum of 4, one living
    // player counts as 4 and five stay 5.
    if (game->gameType >= GAME_TYPE_HOSTED_OWNER && game->gameType <= GAME_TYPE_SINGLE)
        count = std::max(count, sMinPlayers);
    return count;
}

void PlayerRemovePortal(SGAMEDATA* game, Unit* unit)
{
    MX_CHECK(unit && UnitsGetTypeData(unit));
    // The stored id may be out of date, so a missing object or one of another class ends the call
    // with nothing removed.
    Unit* portal = SUnitFindUnit(game, UNIT_OBJECT, UnitsGetTypeData(unit)->portalObjectId);
    if (!portal || portal->classId != kPortalObjectClass)
        return;
    // The quest code's count of closed portals waits for the quest subsystem.
    Unit* partner = SUnitFetchInteractUnit(game, portal);
    // The partner is looked up through the portal, so that lookup has to come before this removal.
    sClosePortal(game, portal);
    if (partner && partner->unitType == UNIT_OBJECT && partner->classId == kPortalObjectClass)
        sClosePortal(game, partner);
}

std::uint8_t PlrModesGetLifeIn128ths(Unit* unit)
{
    if (!unit)
        return 128;
    // Both values drop their 8 fraction bits, so whole points are compared.
    const std::int64_t life = StatsGetUnitStat(unit, kStatLife, 0) >> 8;
    const std::int64_t max = StatsGetUnitStat7(unit) >> 8;
    if (max < 1 || life >= max)
        return 128;
    // Here life is below a maximum of at least 1, so there is no division by zero and the share
    // stays under 128: 50 of 200 gives 32, 199 of 200 gives 127.
    return static_cast<std::uint8_t>(life * 128 / max);
}
