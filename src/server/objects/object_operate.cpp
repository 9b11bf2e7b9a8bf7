// Operate requests and the operate functions of plain objects (containers, doors, switches).
#include "server/objects/object_operate.h"

#include <cstring>

#include <cstdlib>

#include "levels/dungeon.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/paths/line_trace.h"
#include "model/items/item_queries.h"
#include "model/players/player_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/items/drop_items.h"
#include "server/items/item_placement.h"
#include "proto/ui_fields.h"
#include "server/message_blocks.h"
#include "server/objects/object_events.h"
#include "server/objects/object_placeholders.h"
#include "server/objects/object_region.h"
#include "server/objects/object_shrines.h"
#include "server/objects/object_traps.h"
#include "server/objects/object_travel.h"
#include "server/objects/objects.h"
#include "server/player_queries.h"
#include "server/server_units.h"
#include "tables/items/items.h"
#include "tables/levels.h"
#include "tables/objects.h"
#include "tables/treasure_classes.h"
#include "util/transport/net_log.h"

namespace
{
// Carries out a unit's use of an object. A request enters at ObjModeOperateObject, which checks
// act and range, and passes to ObjModeRunOperateFunc, which checks that a player is free to act
// and calls the function the object's row selects in sOperateTable. Those functions use the
// object's mode as the record of what has happened to it, and work by dropping items, changing
// mode and queueing timed events. Placing a gem takes two requests: sGemSocket opens the exchange,
// then ObjModeUseItemOnObject completes or cancels it. Item codes travel to the drop code in the
// object's dropItemCode field.
constexpr std::uint32_t kStashClass = 267;
constexpr std::uint32_t kSpecialChestClass = 397;
constexpr std::uint32_t kClaimClass = 337;
constexpr std::uint32_t kNoKeyClass = 6; // the player class that opens locks without a key
constexpr std::uint32_t kSoundNoKey = 22;
constexpr std::uint32_t kSoundUnlock = 11;
constexpr std::uint32_t kQualityMagic = 4, kQualityRare = 6;
constexpr std::int32_t kGemItemType = 20;
constexpr std::uint32_t kSoundNoGem = 19;
constexpr std::uint32_t kQuestSocketClass = 152;

// While this is null, sNow reads the system tick count. Door and gate timing takes its time from
// sNow, so a source set here governs both the stamps and the comparisons.
std::uint32_t (*sTicks)() = nullptr;
std::uint32_t sNow() { return sTicks ? sTicks() : GetTickCount(); }


const ObjectsRecord* sRow(const ObjectOperateParams& p) { return ObjectsGetRow(p.object); }

// The row's collision flag for mode 1 decides whether the opened object still blocks the way.
void sClearCollisionUnless(const ObjectOperateParams& p)
{
    if (!sRow(p)->nHasCollision[1])
        UnitsClearCollision(p.object);
}

// The low seven bits of the state are the trap number; the mask drops the top bit.
void sArmTrap(const ObjectOperateParams& p) { ObjModeArmTrap(p, ObjectsGetState(p.object) & 0x7F); }

// Does not look at the current mode, so callers must have checked for mode 0 or the opening event
// would be queued again.
void sOpen(const ObjectOperateParams& p)
{
    ObjectsSetMode(p.object, 1);
    ObjectsClearSelectable(p.object);
    ObjectsQueueOpeningEvent(p.game, p.object);
}

void sAmbushRoll(const ObjectOperateParams& p)
{
    // Draws of 8192 to 9999 pass, which is 1808 in 10000 or about 18 percent.
    if (SeedStep(p.seed) % 10000 >= 8192)
        ObjModeSpawnAmbushMonster(p, ObjRgnGetAmbushClass(p));
}

std::uint32_t sContainer(const ObjectOperateParams& p)
{
    // The drop is part of the test: when it makes no item, the container stays in mode 0 and can
    // be tried again. The mode is checked first, so an opened container drops nothing more.
    if (p.object->mode != 0 || !ObjModeDropObjectItems(p, 0))
        return 0;
    sOpen(p);
    sAmbushRoll(p);
    sClearCollisionUnless(p);
    sArmTrap(p);
    return 1;
}

// Unlike sContainer, this opens whatever the drop roll gives, so an urn gets a single chance.
std::uint32_t sUrn(const ObjectOperateParams& p)
{
    if (p.object->mode != 0)
        return 0;
    sOpen(p);
    ObjModeMaybeDrop(p);
    sClearCollisionUnless(p);
    sArmTrap(p);
    return 1;
}

// Drops with the quality, counting items of magic quality or better; returns the items made.
int sDropCounting(const ObjectOperateParams& p, std::uint32_t quality, int* magic)
{
    // A drop may make several items, but only the first is returned and looked at, so one call
    // adds at most one to either count.
    Unit* item = ObjModeDropObjectItems(p, quality);
    if (item && ItemsIsMagicOrBetter(item))
        ++*magic;
    return item ? 1 : 0;
}

// Packs the first character into the lowest byte: "gld " becomes 0x20646C67. Four characters must
// be readable.
std::uint32_t sCode(const char* code)
{
    return static_cast<std::uint32_t>(code[0]) | static_cast<std::uint32_t>(code[1]) << 8 |
           static_cast<std::uint32_t>(code[2]) << 16 | static_cast<std::uint32_t>(code[3]) << 24;
}

// An item of the code at the object; the object's own drop item code is kept.
Unit* sDropCode(const ObjectOperateParams& p, std::uint32_t code, std::uint32_t quality, int noRarity)
{
    // ItemsCreateDropByCode takes no code argument and finds it in this field, so the field is
    // lent for the call and put back afterwards. A code of 0 makes nothing.
    const std::uint32_t kept = p.object->dropItemCode;
    p.object->dropItemCode = code;
    Unit* item = code ? ItemsCreateDropByCode(p.game, p.object, quality, nullptr, nullptr, -1, noRarity) : nullptr;
    p.object->dropItemCode = kept;
    return item;
}

void sGoldNearChest(const ObjectOperateParams& p, const char* code, int count)
{
    for (int i = 0; i < count; ++i)
        ObjModeCreateItemNearUnit(p.game, p.object, code, 0);
}

// One roll in 10000 picks the reward: 12 percent two drops of one high quality, 20 percent up to
// three magic items, 30 percent up to two magic items with gold, and 38 percent the filler at the
// end. The first two cases also fall back to the filler when they yield nothing that counts.
void sSpecialChest(const ObjectOperateParams& p)
{
    const std::uint32_t r = SeedStep(p.seed) % 10000;
    int magic = 0;
    bool filler = false;
    if (r < 1200)
    {
        // Splits the first 12 percent: 2 for quality 7, 4 for quality 5 and 6 for quality 6.
        const std::uint32_t q = r < 200 ? 7 : r < 600 ? 5 : 6;
        sDropCounting(p, q, &magic);
        sDropCounting(p, q, &magic);
        filler = magic == 0;
    }
    else if (r < 3200)
    {
        int made = 0;
        // The limit of ten attempts ends the loop when drops keep failing or come out below magic
        // quality.
        for (int i = 0; i < 10 && magic < 3; ++i)
            made += sDropCounting(p, kQualityMagic, &magic);
        filler = made == 0;
    }
    else if (r < 6200)
    {
        int made = 0;
        for (int i = 0; i < 10 && magic < 2; ++i)
            made += sDropCounting(p, kQualityMagic, &magic);
        // Here n counts the plain items, and gold makes the total up to seven: four items made
        // with two of them magic leaves n at 2 and adds five gold drops. With no plain item, one
        // more ordinary drop is tried first.
        int n = made - magic;
        if (n == 0)
            n = ObjModeDropObjectItems(p, 0) ? 1 : 0;
        if (n <= 6)
            sGoldNearChest(p, "gld ", 7 - n);
    }
    else
        filler = true;
    if (!filler)
        return;
    int n = 0;
    // magic is still 0 on each path that leads here. The loop stops at the first magic item or
    // after ten attempts, and n counts the plain items met on the way.
    for (int i = 0; i < 10 && magic == 0; ++i)
    {
        const int before = magic;
        const int made = sDropCounting(p, kQualityMagic, &magic);
        if (made && magic == before)
            ++n;
    }
    // Tops the plain drops up to four: an n of 1 asks for three more, and 4 or above asks for
    // none.
    for (int i = n; i < 4; ++i)
        ObjModeDropObjectItems(p, 0);
    sGoldNearChest(p, "gld ", 5);
    sGoldNearChest(p, "hp3 ", 2);
    sGoldNearChest(p, "mp3 ", 2);
}

// Opens a chest in a fixed order: lock, drops, mode, then trap. A failed lock returns before
// anything changes, so the chest can be tried again.
std::uint32_t sChest(const ObjectOperateParams& p)
{
    if (p.object->mode != 0)
        return 0;
    const bool locked = ObjectsGetState(p.object) & OBJECT_STATE_LOCKED;
    if (locked)
    {
        // The short circuit matters: ObjPlaceholderUseKey is not called for an operator who needs
        // no key.
        const bool noKeyNeeded = p.operator_ && p.operator_->classId == kNoKeyClass;
        if (!noKeyNeeded && !ObjPlaceholderUseKey(p.game, p.operator_))
        {
            ObjPlaceholderQueueSound(p.operator_, kSoundNoKey);
            return 0;
        }
        ObjPlaceholderQueueSound(p.operator_, kSoundUnlock);
    }
    // Set by sInitChestInteract. Such a chest asks for rare quality 5 times in 100 and magic
    // quality otherwise.
    const bool magicChest = p.object->interactType & 1;
    std::uint32_t quality = 0;
    if (magicChest)
        quality = SeedStep(p.seed) % 100 < 5 ? kQualityRare : kQualityMagic;
    if (p.classId == kSpecialChestClass)
        sSpecialChest(p);
    else
    {
        // The one-in-four chance of an empty chest counts only for plain unlocked ones, though the
        // draw is made for all chests that reach this branch.
        const bool empty = SeedStep(p.seed) % 100 < 25;
        if (magicChest || locked || !empty)
        {
            int magic = 0;
            // A locked chest gives two drops and others one. A magic chest then gets up to ten
            // more attempts until something of magic quality or better appears.
            for (int i = 0; i < (locked ? 2 : 1); ++i)
                sDropCounting(p, quality, &magic);
            for (int i = 0; magicChest && magic == 0 && i < 10; ++i)
                sDropCounting(p, quality, &magic);
        }
    }
    // A row without mode 1 has no opening phase, so the chest goes straight to mode 2 and needs no
    // opening event.
    if (sRow(p)->nMode[1])
    {
        ObjectsSetMode(p.object, 1);
        ObjectsQueueOpeningEvent(p.game, p.object);
    }
    else
        ObjectsSetMode(p.object, 2);
    ObjectsClearSelectable(p.object);
    // A code already stored on the object adds one item to the random drops.
    if (p.object->dropItemCode)
        sDropCode(p, p.object->dropItemCode, 2, 1);
    sArmTrap(p);
    return 1;
}

// Returns 0 even after breaking the object, so the result does not tell a caller whether anything
// happened. Collision is cleared before the ambush and the drop, so both find the spot already
// open.
std::uint32_t sBreakable(const ObjectOperateParams& p)
{
    if (p.object->mode != 0)
        return 0;
    ObjectsSetMode(p.object, 1);
    ObjectsClearSelectable(p.object);
    UnitsClearCollision(p.object);
    sAmbushRoll(p);
    ObjModeMaybeDrop(p);
    ObjectsQueueOpeningEvent(p.game, p.object);
    return 0;
}

// A lastChange of 0 means no change so far. The subtraction is unsigned and survives the clock
// wrapping round: a stamp of 0xFFFFFFFB and a time of 5 give 10 ms.
bool sTooSoon(Unit* object)
{
    const ObjectServerData* data = ObjectsGetData(object);
    return data->lastChange != 0 && sNow() - data->lastChange < OBJECT_DOOR_CHANGE_MS;
}

void sStamp(Unit* object)
{
    const std::uint32_t now = sNow();
    // A tick of exactly 0 is stored as 1, because sTooSoon reads 0 as never changed.
    ObjectsGetData(object)->lastChange = now ? now : 1;
}

// Puts collision back and returns to mode 0. Without a room or a collision map only the mode
// changes.
void sShut(const ObjectOperateParams& p)
{
    if (DungeonRoom* room = UnitsGetRoom(p.object); room && DungeonGetRoomCollisionMap(room))
        UnitsSetCollision(p.object, room, UnitsGetX(p.object), UnitsGetY(p.object));
    ObjectsSetMode(p.object, 0);
}

// Modes 0 and 6 open to mode 2, 6 only at the price of a key; modes 2 and 5 try to shut. Other
// modes refuse. Only a real change reaches sStamp, so a refused attempt does not start the waiting
// time.
std::uint32_t sDoor(const ObjectOperateParams& p)
{
    Unit* door = p.object;
    if (sTooSoon(door) || door->mode > 6)
        return 0;
    switch (door->mode)
    {
    case 6:
        if (!ObjPlaceholderUseKey(p.game, p.operator_))
        {
            ObjPlaceholderQueueSound(p.operator_, kSoundNoKey);
            return 0;
        }
        [[fallthrough]];
    case 0:
        UnitsClearCollision(door);
        ObjectsSetMode(door, 2);
        break;
    case 2:
    case 5:
        // Something in the doorway keeps the door from shutting. The wider mask finds any blocker,
        // then the 0x8000 bit alone selects mode 4 over mode 5. A door already in mode 5 with the
        // same kind of blocker has nothing to change.
        if (ObjModeFootprintOccupied(door, 0x8180))
        {
            const std::uint32_t next = ObjModeFootprintOccupied(door, 0x8000) ? 4 : 5;
            if (door->mode == next && next == 5)
                return 0;
            ObjectsSetMode(door, next);
        }
        else
            sShut(p);
        break;
    default:
        return 0;
    }
    sStamp(door);
    return 1;
}

// Works once per selection, since it clears the selectable flag; sSwitch below leaves the flag
// alone and can be used back and forth.
std::uint32_t sToggle(const ObjectOperateParams& p)
{
    if (p.object->mode == 1 || p.object->mode == 2)
        ObjectsSetMode(p.object, 0);
    else if (p.object->mode == 0)
        ObjectsSetMode(p.object, 1);
    ObjectsClearSelectable(p.object);
    return 1;
}

std::uint32_t sSwitch(const ObjectOperateParams& p)
{
    if (p.object->mode == 1)
        ObjectsSetMode(p.object, 0);
    else if (p.object->mode == 0)
        ObjectsSetMode(p.object, 1);
    return 1;
}

std::uint32_t sDropOnce(const ObjectOperateParams& p)
{
    if (p.object->mode != 0)
        return 0;
    // The result is ignored, so the object opens even when nothing drops, in contrast to
    // sContainer.
    ObjModeDropObjectItems(p, 0);
    sOpen(p);
    sClearCollisionUnless(p);
    sArmTrap(p);
    return 1;
}

std::uint32_t sOpenOnly(const ObjectOperateParams& p)
{
    if (p.object->mode != 0)
        return 0;
    sOpen(p);
    // Clears collision without asking the row, unlike sClearCollisionUnless.
    UnitsClearCollision(p.object);
    return 1;
}

// Goes directly to mode 2 with no opening event. The weapon argument chooses between the two drop
// functions, which otherwise get the same values.
std::uint32_t sRack(const ObjectOperateParams& p, int weapon)
{
    if (p.object->mode != 0)
        return 0;
    const CollisnPoint at{UnitsGetX(p.object), UnitsGetY(p.object)};
    if (weapon)
        ItemsDropRandomWeapon(p.game, UnitsGetRoom(p.object), &at, -1, 0, p.object);
    else
        ItemsDropRandomArmor(p.game, UnitsGetRoom(p.object), &at, -1, 0, p.object);
    ObjectsSetMode(p.object, 2);
    ObjectsClearSelectable(p.object);
    return 1;
}
std::uint32_t sArmorStand(const ObjectOperateParams& p) { return sRack(p, 0); }
std::uint32_t sWeaponRack(const ObjectOperateParams& p) { return sRack(p, 1); }

std::uint32_t sOpenCollision(const ObjectOperateParams& p)
{
    if (p.object->mode != 0)
        return 0;
    ObjectsSetMode(p.object, 1);
    UnitsClearCollision(p.object);
    // The row decides whether the object can be used again in mode 1, and below, whether there is
    // a mode 2 for the opening event to lead to.
    if (sRow(p)->nSelectable[1])
        p.object->flags |= OBJFLAG_SELECTABLE;
    else
        p.object->flags &= ~OBJFLAG_SELECTABLE;
    if (sRow(p)->nMode[2])
        ObjectsQueueOpeningEvent(p.game, p.object);
    return 1;
}


std::uint32_t sBookshelf(const ObjectOperateParams& p)
{
    if (p.object->mode != 0)
        return 0;
    ObjectsSetMode(p.object, 2);
    ObjectsClearSelectable(p.object);
    // 13 of 20 draws give a scroll and the rest a book; a second draw splits each evenly between
    // its two codes.
    const bool scroll = SeedStep(p.seed) % 20 < 13;
    const bool even = (SeedStep(p.seed) & 1) == 0;
    p.object->dropItemCode = sCode(scroll ? (even ? "tsc " : "isc ") : (even ? "tbk " : "ibk "));
    sDropCode(p, p.object->dropItemCode, 2, 0);
    return 1;
}

std::uint32_t sBurnable(const ObjectOperateParams& p)
{
    if (p.object->mode != 0)
        return 0;
    // Draws of 90 to 99 set the object burning, one time in ten. Otherwise it tries a drop and
    // reaches mode 5 only if an item came; if not, it stays in mode 0 and can be used again.
    if (SeedStep(p.seed) % 100 > 89)
    {
        ObjectsSetMode(p.object, 1);
        ObjectsQueueOpeningEvent(p.game, p.object);
        ObjectsQueueEvent(p.game, p.object, OBJEVENT_BURN, 20);
    }
    else if (ObjModeDropObjectItems(p, 0))
        ObjectsSetMode(p.object, 5);
    return 1;
}

std::uint32_t sDelayedDrop(const ObjectOperateParams& p)
{
    if (p.object->mode != 0)
        return 0;
    sOpen(p);
    const std::int32_t delay = sRow(p)->dwParm[1];
    // The delay is at least 1: a parameter of 25 gives 26, and zero or a negative one gives 1.
    ObjectsQueueEvent(p.game, p.object, OBJEVENT_DELAYED_DROP,
                      static_cast<std::uint32_t>(delay > 0 ? delay : 0) + 1);
    sClearCollisionUnless(p);
    sArmTrap(p);
    // The operator is kept by id and not by pointer, because the event runs later and
    // ObjEventDelayedDrop has to look the unit up again.
    ObjectsSetLinkedObjectId(p.object, p.operator_ ? p.operator_->unitId : OBJECT_NO_ID);
    return 1;
}

// Shuts from mode 2 and opens from mode 0 into mode 1. A gate in any other mode refuses, and
// without a stamp.
std::uint32_t sGate(const ObjectOperateParams& p)
{
    if (sTooSoon(p.object))
        return 0;
    if (p.object->mode == 2)
        sShut(p);
    else if (p.object->mode == 0)
    {
        UnitsClearCollision(p.object);
        ObjectsSetMode(p.object, 1);
        ObjectsQueueOpeningEvent(p.game, p.object);
    }
    else
        return 0;
    sStamp(p.object);
    return 1;
}

std::uint32_t sUniqueSpawn(const ObjectOperateParams& p)
{
    if (p.object->mode != 0 || !ObjModeDropObjectItems(p, 0))
        return 0;
    sOpen(p);
    const std::uint32_t draw = SeedStep(p.seed);
    // The draw is 0 to 254, so a parameter of 0 passes one time in 255, 254 always passes and a
    // negative one never does. The draw is made even when no hook is set.
    if (static_cast<std::int32_t>(draw % 255) <= sRow(p)->dwParm[7])
        if (const ObjMonsterHooks& hooks = ObjGetMonsterHooks(); hooks.spawnLevelUnique)
            hooks.spawnLevelUnique(p.game, UnitsGetRoom(p.object));
    sClearCollisionUnless(p);
    sArmTrap(p);
    return 1;
}

// What a placed gem does by its subtype: raise a maximum or add to a stat.
struct GemEffect
{
    std::int8_t stat; // -1 max mana, -2 max life, else the stat raised
    std::uint8_t chance;
    std::uint8_t value;
};
// Indexed by the gem's subtype, 0 to 20. Subtype 4, for example, has a 10 percent chance to add 1
// to stat 1.
constexpr GemEffect kGemEffects[21] = {
    {-1, 100, 1}, {-1, 100, 1}, {-1, 100, 2}, {1, 5, 1},    {1, 10, 1}, {1, 15, 1}, {2, 5, 1},
    {2, 10, 1},   {2, 15, 1},   {3, 5, 1},    {3, 10, 1},   {3, 15, 1}, {0, 5, 1},  {0, 10, 1},
    {0, 15, 1},   {-2, 100, 1}, {-2, 100, 1}, {-2, 100, 2}, {5, 3, 1},  {5, 6, 1},  {5, 10, 1}};

std::uint8_t sGemEffect(Unit* player, const GemEffect& e)
{
    if (e.stat < 0)
    {
        const bool mana = e.stat == -1;
        // These stats count in 256ths, so a value of 2 adds 512. The new top goes into both stats
        // of the pair, which also fills the current amount up to the maximum.
        const std::int32_t top = (mana ? StatsGetUnitStat9(player) : StatsGetUnitStat7(player)) + e.value * 256;
        StatsSetUnitStat(player, mana ? 8 : 6, top, 0);
        StatsSetUnitStat(player, mana ? 9 : 7, top, 0);
    }
    else
        StatsAddUnitStat(player, e.stat, e.value, 0);
    // Tells the caller that an effect took place; it is not the amount, and stays 1 for a value of
    // 2.
    return 1;
}

void sSendUseItemUi(SGAMEDATA* game, Unit* player, Unit* object, std::uint8_t result, std::uint8_t value)
{
    // A player without a client gets no message, while the change to the game still stands.
    GameClient* client = SUnitGetPlayerClient(game, player);
    if (!client)
        return;
    SCmdQueueFields(client, ProtoUseItemUi{object->unitId, result, value});
}

std::uint32_t sGemSocket(const ObjectOperateParams& p)
{
    Unit* player = p.operator_;
    if (!player || player->unitType != UNIT_PLAYER)
        return 0;
    if (p.object->mode == 3)
    {
        std::uint32_t type = 0, id = 0;
        if (SUnitGetOperateRequest(player, &type, &id) && type == UNIT_OBJECT && id == p.object->unitId)
        {
            SUnitClearOperateRequest(player);
            ObjectsSetMode(p.object, 1);
        }
        return 0;
    }
    if (p.object->mode != 0 || PlayerIsBusy(player) || !player->inventory)
        return 0;
    // Only checks that the player carries a gem. None is taken here; ObjModeUseItemOnObject
    // consumes the one on the cursor.
    bool gem = false;
    for (Unit* item = InventoryGetFirstItem(player->inventory); item && !gem; item = InventoryGetNextItem(item))
        gem = ItemsCheckItemType(item, kGemItemType) != 0;
    if (!gem)
    {
        ObjPlaceholderQueueSound(player, kSoundNoGem);
        return 0;
    }
    // The open request ties this player to the object, and ObjModeRunOperateFunc refuses the
    // player other objects until it is cleared. Mode 3 keeps further users from starting the same
    // exchange.
    SUnitSetOperateRequest(player, UNIT_OBJECT, p.object->unitId);
    ObjectsSetMode(p.object, 3);
    sSendUseItemUi(p.game, player, p.object, 0, 0);
    return 0;
}

// Slots without a function of this system's families (quests, empty) stay null; the stash's
// slot (32) is the trade's, filled by it at the server's start.
// clang-format off
ObjOperateFn sOperateTable[OBJECT_OPERATE_FUNCTIONS] = {
    /*0*/  nullptr, sContainer, ObjOperateShrine, sUrn, sChest, sBreakable, nullptr, ObjOperateExplodingBarrel,
    /*8*/  sDoor, nullptr, nullptr, sToggle, nullptr, sSwitch, sDropOnce, ObjOperatePortal, ObjOperateHoleWarp,
    /*17*/ sGemSocket, sOpenOnly, sArmorStand, sWeaponRack, nullptr, ObjOperateWell, ObjOperateWaypoint, nullptr,
    /*25*/ nullptr, sBookshelf, ObjOperateTeleportPad, nullptr, sOpenCollision, ObjOperateHurtUser, nullptr,
    /*32*/ nullptr, nullptr, ObjOperateLevelLink, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*42*/ nullptr, ObjOperateLevelTravel, nullptr, nullptr, nullptr, ObjOperateEntrance, sBurnable, nullptr,
    /*50*/ ObjOperateEntranceIfOpen, sDelayedDrop, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*59*/ nullptr, nullptr, sGate, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, sUniqueSpawn};
// clang-format on

// Monster levels of each act's first and last level, for the chest treasure kind.
constexpr std::int32_t kActLevels[5][2] = {{2, 37}, {41, 73}, {76, 102}, {104, 108}, {109, 136}};
} // namespace

void ObjModeSetTickSource(std::uint32_t (*ticks)()) { sTicks = ticks; }

// Overwrites the table entry itself. Passing null therefore makes the slot refuse use and does not
// bring the earlier function back.
void ObjModeSetOperateRow(std::uint32_t slot, ObjOperateFn fn)
{
    if (slot < OBJECT_OPERATE_FUNCTIONS)
        sOperateTable[slot] = fn;
}

// Returns 0 only when no usable object was found. Refusals and the operate function's own result
// all come back as 1, so this is no sign that the object was used.
int ObjModeOperateObject(SGAMEDATA* game, Unit* operator_, std::uint32_t objectType, std::uint32_t objectId)
{
    Unit* object = objectType == UNIT_OBJECT ? SUnitFindUnit(game, objectType, objectId) : nullptr;
    if (!object || !object->typeData)
        return 0;
    // A request names an object in reach: the same act, and within the operating range.
    if (!operator_ || operator_->act != object->act || !UnitsIsInObjectRange(operator_, object))
        return 1;
    // Monsters may use only objects whose row permits it; other unit types skip this test.
    if (operator_->unitType == UNIT_MONSTER && !ObjectsGetRow(object)->nMonsterOK)
        return 1;
    int out = 0;
    ObjModeRunOperateFunc(game, operator_, objectType, objectId, &out);
    return 1;
}

// Sets out to 1 before any check, so it says nothing of success; the return value carries the
// function's result. The operator may be null, and the operate functions have to allow for that.
std::uint32_t ObjModeRunOperateFunc(SGAMEDATA* game, Unit* operator_, std::uint32_t objectType,
                                    std::uint32_t objectId, int* out)
{
    if (out)
        *out = 1;
    Unit* object = objectType == UNIT_OBJECT ? SUnitFindUnit(game, objectType, objectId) : nullptr;
    if (!object || !object->typeData)
        return 0;
    if (operator_ && operator_->unitType == UNIT_PLAYER)
    {
        std::uint32_t type = 0, id = 0;
        // A player with an exchange still open, marked busy or holding an item on the cursor is
        // turned away. The stash class is exempt from the cursor rule alone.
        if (SUnitGetOperateRequest(operator_, &type, &id))
            return 0;
        if (operator_->typeData && UnitsGetTypeData(operator_)->busy)
            return 0;
        if (operator_->inventory && InventoryGetCursorItem(operator_->inventory) && object->classId != kStashClass)
            return 0;
    }
    const ObjectsRecord* row = ObjectsGetRow(object);
    if (row->nOperateFn >= OBJECT_OPERATE_FUNCTIONS)
    {
        NetLogLine("[OBJECTS] class %u names operate function %u; refused", object->classId, row->nOperateFn);
        return 0;
    }
    if (object->classId == 121 || object->classId == 122 || object->classId == 22)
        return 0;
    const ObjOperateFn fn =
        row->nOperateFn < sizeof sOperateTable / sizeof *sOperateTable ? sOperateTable[row->nOperateFn] : nullptr;
    if (!fn)
        return 0;
    const ObjectOperateParams p{game, object, operator_, ObjRgnGetSeed(game), object->classId};
    return fn(p);
}

// Drops from the chest treasure class that fits the act, difficulty and level. Up to six items may
// be made, but only the first is returned; null means no room, no matching data or an empty drop.
Unit* ObjModeDropObjectItems(const ObjectOperateParams& p, std::uint32_t quality)
{
    DungeonRoom* room = UnitsGetRoom(p.object);
    if (!room || !room->drlgRoom)
        return nullptr;
    const std::int32_t level = DungeonGetLevelIdOfRoom(room);
    const LevelsRecord* row = DataTblsGetLevelRecord(level);
    if (!row)
        return nullptr;
    const std::int32_t act = row->nAct < 5 ? row->nAct : 0;
    const std::int32_t m = DataTblsGetLevelMonsterLevel(level, p.game->difficulty, p.game->expansion);
    const std::int32_t lo =
        DataTblsGetLevelMonsterLevel(kActLevels[act][0], p.game->difficulty, p.game->expansion);
    const std::int32_t hi =
        DataTblsGetLevelMonsterLevel(kActLevels[act][1], p.game->difficulty, p.game->expansion);
    // Cuts the act's monster level range into thirds. With lo 1 and hi 12 a third is 4, so levels
    // below 5 give kind 0, below 9 kind 1, and the rest kind 2.
    const std::int32_t third = (std::abs(hi - lo) + 1) / 3;
    const std::int32_t kind = m < lo + third ? 0 : m < lo + 2 * third ? 1 : 2;
    const TreasureClass* tc = DataTblsGetActChestTreasureClass(p.game->difficulty, act, kind);
    if (!tc)
        return nullptr;
    Unit* items[6] = {};
    int count = 0;
    ItemsDropTreasureClass(p.game, p.object, p.operator_, tc, quality, kind, 0, items, &count, 6);
    return count > 0 ? items[0] : nullptr;
}

void ObjModeMaybeDrop(const ObjectOperateParams& p)
{
    // Draws of 0 to 20 pass, which is 21 percent.
    if (SeedStep(p.seed) % 100 <= 20)
        ObjModeDropObjectItems(p, 0);
}

// Opens the object without an operator's action: three magic drops and two of each potion, with no
// lock or trap step. The mode test stops a second hit from paying out again.
void ObjModeBreakByMissile(const ObjectOperateParams& p)
{
    if (!p.object || p.object->mode != 0)
        return;
    for (int i = 0; i < 3; ++i)
        ObjModeDropObjectItems(p, kQualityMagic);
    // Both codes are fetched before the loop body runs, so writing dropItemCode for the first
    // cannot affect the lookup of the second.
    for (const std::uint32_t code : {ItemsGetHealthPotionCode(p.object), ItemsGetManaPotionCode(p.object)})
    {
        p.object->dropItemCode = code;
        for (int i = 0; i < 2; ++i)
            ItemsCreateDropByCode(p.game, p.object, 0, nullptr, nullptr, -1, 0);
    }
    if (sRow(p)->nMode[1])
    {
        ObjectsSetMode(p.object, 1);
        ObjectsQueueOpeningEvent(p.game, p.object);
    }
    else
        ObjectsSetMode(p.object, 2);
    ObjectsClearSelectable(p.object);
}

// Second half of sDelayedDrop. An operator who was never recorded or can no longer be found leaves
// a null player, and the drop is made all the same.
void ObjEventDelayedDrop(SGAMEDATA* game, Unit* object)
{
    const std::uint32_t id = ObjectsGetLinkedObjectId(object);
    Unit* player = id != OBJECT_NO_ID ? SUnitFindUnit(game, UNIT_PLAYER, id) : nullptr;
    const ObjectOperateParams p{game, object, player, ObjRgnGetSeed(game), object->classId};
    ObjModeDropObjectItems(p, 0);
}

void ObjModeUseItemOnObject(SGAMEDATA* game, std::uint32_t playerId, std::uint32_t objectId, std::uint32_t itemId,
                            std::uint32_t action)
{
    Unit* object = SUnitFindUnit(game, UNIT_OBJECT, objectId);
    Unit* player = SUnitFindUnit(game, UNIT_PLAYER, playerId);
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, itemId);
    if (!object || !player || !object->typeData)
        return;
    // Giving up returns the object to mode 0 and ends the player's request, so both are free for a
    // new attempt.
    if (action == OBJUSE_CANCEL)
    {
        sSendUseItemUi(game, player, object, 1, 0);
        ObjectsSetMode(object, 0);
        SUnitClearOperateRequest(player);
        return;
    }
    if (action != OBJUSE_PLACE)
        return;
    // The item must be the one on the player's cursor; it leaves the game as it is placed.
    const ItemsRecord* base = item ? ItemsGetBaseRecord(item) : nullptr;
    // Read now, because the item is destroyed in the next condition. Without an item the value 255
    // fails the table bound further down.
    const std::int32_t subtype = base ? base->nSubType : 255;
    // The quest class is refused before the item is touched. If the cursor item cannot be
    // destroyed, result 4 is sent and the request stays open, so the player can try again or
    // cancel.
    if (object->classId == kQuestSocketClass || !ItemModeDestroyCursorItem(game, player, item))
    {
        sSendUseItemUi(game, player, object, 4, 0);
        return;
    }
    SUnitClearOperateRequest(player);
    std::uint8_t value = 0;
    // The bound on subtype must precede the table lookup. This roll uses the player's own seed and
    // not the region's; the gem is spent whether or not it succeeds.
    if (subtype < 21 && SeedStep(&player->seed) % 100 < kGemEffects[subtype].chance)
        value = sGemEffect(player, kGemEffects[subtype]);
    sSendUseItemUi(game, player, object, 5, value);
    // A failed roll puts the object back to mode 0, ready for another gem; a successful one moves
    // it to mode 1 and lets the opening event carry on.
    if (value != 1)
        ObjectsSetMode(object, 0);
    else
    {
        ObjectsSetMode(object, 1);
        ObjectsQueueOpeningEvent(game, object);
    }
}

// The first node of the object's list holds the unit id of the claimant. A player can release only
// their own claim, while a null player releases it for anyone.
void ObjModeReleaseClaim(SGAMEDATA*, Unit* player, Unit* object)
{
    if (!object || object->classId != kClaimClass || !object->objectList || !object->objectList->first)
        return;
    ObjectIdNode* node = object->objectList->first;
    if (player && node->value != player->unitId)
        return;
    node->value = OBJECT_NO_ID;
}

// The operator is not known here, so the claim is released with a null player, whoever held it.
void ObjModeOperatorGone(SGAMEDATA* game, Unit* object)
{
    if (object->classId == kClaimClass)
        ObjModeReleaseClaim(game, nullptr, object);
    else
        ObjectsSetMode(object, 0);
}

void ObjModeCancelObjectUse(SGAMEDATA* game, Unit* player, Unit* object)
{
    if (object && (object->classId == 152 || object->classId == 80 || object->classId == 90))
        ObjectsSetMode(object, 0);
    else if (object && object->classId == kClaimClass)
        ObjModeReleaseClaim(game, player, object);
    // Runs for a null object and for other classes too, so cancelling always frees the player.
    SUnitClearOperateRequest(player);
}

Unit* ObjModeCreateItemNearUnit(SGAMEDATA* game, Unit* unit, const char* code, std::uint32_t quality)
{
    // Four characters, blank-padded as the item tables write them.
    if (!game || !unit || !code || std::strlen(code) != 4)
        return nullptr;
    // Borrows and restores the field as sDropCode does, here for any unit. The length test above
    // guarantees the four characters sCode reads.
    const std::uint32_t kept = unit->dropItemCode;
    unit->dropItemCode = sCode(code);
    Unit* item = ItemsCreateDropByCode(game, unit, quality, nullptr, nullptr, -1, 0);
    unit->dropItemCode = kept;
    return item;
}
