// The hireling equip command; see pets_equip.h.
#include "server/players/pets_equip.h"

#include "levels/dungeon.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "proto/command_fields.h"
#include "server/game_table.h"
#include "server/items/equip.h"
#include "server/items/floor_items.h"
#include "server/items/item_move.h"
#include "model/paths/line_trace.h"
#include "server/items/item_create.h"
#include "server/items/item_effects.h"
#include "server/item_messages.h"
#include "server/items/item_placement.h"
#include "server/players/client_commands.h"
#include "server/pets/pets.h"
#include "server/player_modes.h"
#include "server/players/player_units.h"
#include "server/server_units.h"
#include "server/stat_messages.h"
#include "server/trade/player_trade.h"
#include "util/log_thread.h"

namespace
{
// Body locations run from 1 to this one. 0 stands for no location, so the loops start at 1 and a
// request for 0 moves nothing.
constexpr std::int32_t kLastLoc = 10;
constexpr std::int32_t kTypeShield = 2;
constexpr std::int32_t kTypeArmor = 3;
constexpr std::int32_t kTypeHelm = 37;
constexpr std::int32_t kUsedOnHireling[] = {76, 80, 81};

// One row lets one hireling class wear one item type. A class may have several rows and one match
// is enough; armor and helmets have no rows because HirelingItemSuits accepts them before it looks
// here.
struct Suit
{
    std::uint32_t hirelingClass;
    std::int32_t type;
    bool oneHandedOnly;
};
// A two-handed item of type 30 shows the use of the last field: class 561 takes it, class 359 does
// not.
constexpr Suit kSuits[] = {
    {271, 27, false}, {338, 33, false}, {338, 34, false}, {359, kTypeShield, false}, {359, 30, true},
    {560, 28, true},  {560, 71, false}, {561, 30, false}, {561, 71, false},
};

void sSound(SGAMEDATA* game, Unit* player, Unit* hireling, std::uint16_t sound)
{
    SCmdSendUnitPlaySound(SUnitGetPlayerClient(game, player), UNIT_MONSTER, hireling->unitId, sound);
}

// Nearness goes by rooms, not by distance: the hireling must stand in the player's room or in one
// of the rooms listed as near it. A unit without a room is near nothing.
bool sNear(Unit* player, Unit* hireling)
{
    DungeonRoom* room = UnitsGetRoom(player);
    DungeonRoom* at = UnitsGetRoom(hireling);
    if (!room || !at)
        return false;
    if (room == at)
        return true;
    DungeonRoom** near = nullptr;
    std::uint32_t count = 0;
    DungeonGetNearRooms(room, &near, &count);
    for (std::uint32_t i = 0; near && i < count; ++i)
        if (near[i] == at)
            return true;
    return false;
}

// Takes the worn item off the hireling; it is then held by nobody until the caller places it.
Unit* sTakeOff(SGAMEDATA* game, Unit* hireling, std::int32_t loc)
{
    int reason = 0;
    // The unequip puts the item on the hireling's own cursor, from where it is picked up and the
    // slot emptied below. On failure the cursor is left as it was and null tells the caller that
    // nothing came off.
    if (!ItemModeUnequipToCursor(game, hireling, loc, 0, &reason))
        return nullptr;
    Unit* item = InventoryGetCursorItem(hireling->inventory);
    InventorySetCursorItem(hireling->inventory, nullptr);
    return item;
}

// Puts an item held by nobody on the hireling at the location; false leaves it held by nobody.
bool sPutOn(SGAMEDATA* game, Unit* hireling, Unit* item, std::int32_t loc)
{
    // The equip finds its item by id, so the item is first made to look like one the hireling
    // holds: in its cursor slot and in cursor mode. A failed equip empties the slot again but
    // leaves the item in cursor mode.
    InventorySetCursorItem(hireling->inventory, item);
    item->mode = ITEM_MODE_CURSOR;
    int reason = 0;
    if (ItemModeEquipItem(game, hireling, item->unitId, loc, 1, &reason))
    {
        ItemsSetOwnerId(item, hireling->unitId);
        return true;
    }
    InventorySetCursorItem(hireling->inventory, nullptr);
    return false;
}

// The owner id moves with the item: here it becomes the player's, as sPutOn makes it the
// hireling's.
void sToPlayerCursor(SGAMEDATA* game, Unit* player, Unit* item)
{
    InventorySetCursorItem(player->inventory, item);
    ItemModePutOnCursor(game, player, item);
    ItemsSetOwnerId(item, player->unitId);
    ItemsSetFlag(item, ITEMFLAG_ON_CURSOR, 1);
}

// Runs only when the player's cursor is empty, which CCmdHirelingEquip has tested, so the item
// taken off has a free place to go.
int sTakeFromHireling(SGAMEDATA* game, Unit* player, Unit* hireling, std::uint32_t loc)
{
    if (loc == 0)
        return CCMD_DONE;
    // Compared while still unsigned, so a large value cannot turn negative in the cast below and
    // pass as a small location.
    if (loc > static_cast<std::uint32_t>(kLastLoc))
        return CCMD_REFUSED;
    const auto at = static_cast<std::int32_t>(loc);
    Unit* item = InventoryGetItemAtBodyLoc(hireling->inventory, at);
    if (!item || item->mode != ITEM_MODE_WORN || !InventoryContainsItem(hireling->inventory, item))
        return CCMD_OUT_OF_RANGE;
    Unit* taken = sTakeOff(game, hireling, at);
    if (!taken)
        return CCMD_OUT_OF_RANGE;
    sToPlayerCursor(game, player, taken);
    ItemModeRefreshItems(game, hireling, 1);
    return CCMD_DONE;
}

// The tests that change nothing come first, then the old item comes off, then the new one goes on,
// and a failed step is followed by an attempt to put things back. Each outcome returns CCMD_DONE,
// so the result does not tell whether the item was equipped.
int sGiveToHireling(SGAMEDATA* game, Unit* player, Unit* hireling, Unit* item)
{
    // Quest items, unidentified items and broken ones stay on the cursor without a sound.
    if (ItemsIsQuestItem(item) || !ItemsTestFlag(item, ITEMFLAG_IDENTIFIED) ||
        ItemsTestFlag(item, ITEMFLAG_BROKEN))
        return CCMD_DONE;
    for (std::int32_t type : kUsedOnHireling)
        if (ItemsCheckItemType(item, type))
            return CCMD_DONE; // used on the hireling once item uses exist; kept until then
    // This first requirement test still counts the bonuses of the item being worn; the second one,
    // after the take-off, does not.
    if (!HirelingItemSuits(hireling->classId, item) || !ItemModeMeetsRequirements(hireling, item))
    {
        sSound(game, player, hireling, HIRELING_SOUND_REFUSED);
        return CCMD_DONE;
    }
    const std::int32_t loc = HirelingItemBodyLoc(hireling->classId, item);
    // The hireling's cursor must be free because both sTakeOff and sPutOn pass their item through
    // it, and an item already there would be overwritten.
    if (loc < 1 || loc > kLastLoc || InventoryGetCursorItem(hireling->inventory))
        return CCMD_DONE;
    Unit* old = nullptr;
    if (Unit* worn = InventoryGetItemAtBodyLoc(hireling->inventory, loc); worn && worn->mode == ITEM_MODE_WORN)
    {
        old = sTakeOff(game, hireling, loc);
        if (!old)
            return CCMD_DONE;
    }
    // Without the old item's bonuses the hireling may no longer meet the new one's needs.
    if (old && !ItemModeMeetsRequirements(hireling, item))
    {
        if (!sPutOn(game, hireling, old, loc))
            sToPlayerCursor(game, player, old); // never left held by nobody
        sSound(game, player, hireling, HIRELING_SOUND_CANNOT);
        return CCMD_DONE;
    }
    if (!sPutOn(game, hireling, item, loc))
    {
        sToPlayerCursor(game, player, item);
        if (old && !sPutOn(game, hireling, old, loc))
        {
            // Its own place was free a moment ago; should it not be, the item stays with the
            // hireling rather than with nobody.
            LogMessage("Hirelings: item %u does not go back on hireling %u", old->unitId, hireling->unitId);
            InventorySetCursorItem(hireling->inventory, old);
        }
        sSound(game, player, hireling, HIRELING_SOUND_CANNOT);
        return CCMD_DONE;
    }
    // The old item takes the place of the given one on the player's cursor. With no old item the
    // client has to be told that its cursor is empty.
    if (old)
        sToPlayerCursor(game, player, old);
    else
        SCmdSendClearCursorItem(SUnitGetPlayerClient(game, player), player);
    UnitsSetInventoryChanged(player, 1);
    ItemModeRefreshItems(game, hireling, 1);
    sSound(game, player, hireling, HIRELING_SOUND_EQUIPPED);
    return CCMD_DONE;
}
} // namespace

bool HirelingItemSuits(std::uint32_t hirelingClass, Unit* item)
{
    if (!item)
        return false;
    if (ItemsCheckItemType(item, kTypeArmor) || ItemsCheckItemType(item, kTypeHelm))
        return true;
    // A class without rows gets past armor and helmets with nothing, since the loop then finds no
    // match.
    for (const Suit& s : kSuits)
        if (s.hirelingClass == hirelingClass && ItemsCheckItemType(item, s.type) &&
            !(s.oneHandedOnly && ItemsIsTwoHanded(item)))
            return true;
    return false;
}

std::int32_t HirelingItemBodyLoc(std::uint32_t hirelingClass, Unit* item)
{
    // Both start at 0, which sGiveToHireling rejects as a location below 1.
    std::int32_t first = 0, second = 0;
    ItemsGetTypeBodyLocs(item, &first, &second);
    return hirelingClass == 359 && ItemsCheckItemType(item, kTypeShield) ? second : first;
}

// Each worn item takes one of two ways: through the player's cursor into the grid or to the floor,
// or straight to the floor when the cursor is already in use. The count includes an item left on
// the cursor, but not one that went back on the hireling.
int HirelingReturnItems(SGAMEDATA* game, Unit* player, Unit* hireling)
{
    if (!game || !player || !hireling || !player->inventory || !hireling->inventory)
        return 0;
    int moved = 0;
    for (std::int32_t loc = 1; loc <= kLastLoc; ++loc)
    {
        Unit* worn = InventoryGetItemAtBodyLoc(hireling->inventory, loc);
        if (!worn || worn->mode != ITEM_MODE_WORN)
            continue;
        // A held cursor item stays where it is: the hand-back goes straight to the floor then.
        const bool cursorFree = !InventoryGetCursorItem(player->inventory);
        Unit* item = sTakeOff(game, hireling, loc);
        if (!item)
            continue;
        ItemsSetOwnerId(item, player->unitId);
        if (cursorFree)
        {
            sToPlayerCursor(game, player, item);
            ItemsSetInvPage(item, 0);
            // The order matters: the drop is tried only when the grid has no room, and both calls
            // find the item by its id while it is on the cursor.
            if (ItemModePlaceInInventory(__FILE__, __LINE__, game, player, item->unitId, 0, 0, 1, 1, nullptr) ||
                ItemModeDropCursorItem(game, player, item->unitId))
            {
                ++moved;
                continue;
            }
            // Neither grid nor floor: the player keeps it on the cursor.
            ++moved;
            break;
        }
        DungeonRoom* room = UnitsGetRoom(player);
        const CollisnPoint at{UnitsGetX(player), UnitsGetY(player)};
        CollisnPoint spot{};
        // A player without a room is treated like a floor without a free spot. The spot may lie in
        // another room than the player's, so the room returned here is the one used for the drop.
        DungeonRoom* spotRoom = room ? ItemsFindFloorPosition(room, &at, &spot, 1, 0) : nullptr;
        if (!spotRoom)
        {
            // Nowhere to go: back on the hireling, so it goes with the unit rather than with nobody.
            if (!sPutOn(game, hireling, item, loc))
                InventorySetCursorItem(hireling->inventory, item);
            continue;
        }
        // The item's ties to an inventory and a page are cut before it becomes a floor item.
        InventoryUnlinkItem(item);
        ItemsSetInvPage(item, ITEM_NO_PAGE);
        ItemsPlaceItemOnFloor(game, player, item, spotRoom, spot.x, spot.y);
        ++moved;
    }
    if (moved)
        UnitsSetInventoryChanged(player, 1);
    return moved;
}

// The player's cursor decides the direction. With an item on it the item is given and the location
// in the message is ignored; with an empty cursor that location says what to take off.
int CCmdHirelingEquip(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdWord m;
    if (!CCmdRead(p, size, m) || !game->expansion)
        return CCMD_REFUSED;
    // Being busy is not enough to refuse: the player must also be engaged in a trade with another
    // player.
    if (PlayerIsBusy(player) && PlrTradeIsEngagedWithPlayer(game, player))
        return CCMD_REFUSED;
    // From here a player or hireling in the wrong state gets CCMD_DONE, not a refusal: the command
    // is accepted and has no effect.
    if (player->mode == PLRMODE_DEAD || player->mode == PLRMODE_DYING || player->mode == PLRMODE_CAST)
        return CCMD_DONE;
    Unit* hireling = PlayerPetsFindPet(game, player, PET_TYPE_HIRELING, 0);
    if (!hireling || SUnitIsDead(hireling) || !sNear(player, hireling))
        return CCMD_DONE;
    if (!player->inventory || !hireling->inventory)
        return CCMD_REFUSED;
    if (Unit* cursor = InventoryGetCursorItem(player->inventory))
        return sGiveToHireling(game, player, hireling, cursor);
    return sTakeFromHireling(game, player, hireling, m.value);
}
