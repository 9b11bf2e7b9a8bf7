// Equipment rules and component tokens.
#include "model/items/equipment_rules.h"

#include <initializer_list>

#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_colors.h"
#include "model/items/item_data.h"
#include "model/items/item_gfx_codes.h"
#include "model/items/item_queries.h"
#include "model/items/item_requirements.h"
#include "model/items/item_sockets.h"
#include "model/units/unit.h"
#include "platform/fatal.h"
#include "tables/composit.h"
#include "tables/items/item_types.h"
#include "tables/items/items.h"
#include "tables/monsters/monsters.h"

namespace
{
constexpr std::int32_t kTypeClaw = 67;
constexpr std::int32_t kTypeNoGraphic = 75;
constexpr std::int32_t kTorsoLoc = 3;
constexpr std::int32_t kHeadLoc = 1;
constexpr std::int32_t kAltRightHand = 11;
constexpr std::int32_t kAltLeftHand = 12;

bool sWeapon(const Unit* item) { return ItemsCheckItemType(item, ITEM_TYPE_WEAPON) != 0; }

// Pairs each hand with its partner in the same weapon set. Any location that is not a hand also
// lands in the default, so InventoryCanEquipAt calls this only after its own hand test.
std::int32_t sOtherHand(std::int32_t location)
{
    switch (location)
    {
    case INVENTORY_RIGHT_HAND:
        return INVENTORY_LEFT_HAND;
    case INVENTORY_LEFT_HAND:
        return INVENTORY_RIGHT_HAND;
    case kAltRightHand:
        return kAltLeftHand;
    default:
        return kAltRightHand;
    }
}

bool sBothClaws(const Unit* a, const Unit* b)
{
    return ItemsCheckItemType(a, kTypeClaw) && ItemsCheckItemType(b, kTypeClaw);
}

// Keeps the low five bits and adds one, so a colour runs from 1 to 32: packed 0x25 gives 6. A
// packed value left at 0 means no colour and becomes COMPONENT_NONE.
std::uint8_t sColour(Unit* unit, Unit* item)
{
    std::uint8_t packed = 0;
    ItemsGetColorTransform(unit, item, &packed, 0);
    return packed ? static_cast<std::uint8_t>((packed & 31) + 1) : COMPONENT_NONE;
}
} // namespace

// Decides whether two items may fill the two hands of one set, treating both the same whichever is
// passed first. An empty hand goes with anything. The tests run from the most specific pairing to
// the general one, and their order matters.
int InventoryCanWieldTogether(const Unit* unit, const Unit* a, const Unit* b)
{
    if (!a || !b)
        return 1;
    // A launcher and the ammunition it shoots must be accepted here, since the quiver and
    // two-handed tests that follow would turn the pair down.
    const std::int32_t shootsA = ItemsGetShootsType(a), shootsB = ItemsGetShootsType(b);
    if ((shootsA && ItemsCheckItemType(b, shootsA)) || (shootsB && ItemsCheckItemType(a, shootsB)))
        return 1;
    if (ItemsGetQuiverType(a) || ItemsGetQuiverType(b))
        return 0;
    // A two-handed item rules out a partner unless this particular unit can hold it in one hand,
    // so the answer may differ between units for the same pair.
    if ((ItemsIsTwoHanded(a) && !ItemsIsOneOrTwoHandedFor(unit, a)) ||
        (ItemsIsTwoHanded(b) && !ItemsIsOneOrTwoHandedFor(unit, b)))
        return 0;
    const bool weaponA = sWeapon(a), weaponB = sWeapon(b);
    // Two weapons depend on who holds them: player class 4 may pair any, player class 6 only two
    // claws. Without a unit there is nobody to allow it, so the answer is 0.
    if (weaponA && weaponB)
    {
        if (!unit)
            return 0;
        if (unit->unitType == UNIT_PLAYER)
            return unit->classId == 4 || (unit->classId == 6 && sBothClaws(a, b));
        if (unit->unitType == UNIT_MONSTER)
        {
            // A class id past the end of the monster table becomes -1, which falls outside both
            // ranges tested next.
            const std::int32_t monster = static_cast<std::int32_t>(unit->classId) < DataTblsGetMonStatsCount()
                                             ? static_cast<std::int32_t>(unit->classId)
                                             : -1;
            if (monster >= 540 && monster <= 542)
                return 1;
            return monster >= 417 && monster <= 418 && sBothClaws(a, b);
        }
        return 0;
    }
    // At this point at most one of the two is a weapon. One weapon with one other item passes; two
    // items that are both no weapon do not.
    return weaponA || weaponB;
}

// Tells the caller what equipping would involve, without changing the inventory. A null item asks
// about the location itself: EQUIP_TAKEN when something is there, otherwise EQUIP_NO or, for a
// hand, a note that the other hand holds a two-handed item.
std::int32_t InventoryCanEquipAt(Unit* unit, std::int32_t location, Unit* item, int ignoreRequirements)
{
    if (!unit || !unit->inventory)
        return EQUIP_NO;
    if (location < 0 || location >= INVENTORY_BODY_LOCS)
        return EQUIP_NO;
    if (item)
    {
        // The item type has to fit the location even when ignoreRequirements is set; that flag
        // skips only the requirements check after it.
        if (!ItemsTypeFitsBodyLoc(item, location))
            return EQUIP_NO;
        if (!ignoreRequirements && !ItemsCheckRequirements(item, unit, 0, nullptr, nullptr, nullptr))
            return EQUIP_NO;
    }
    // Location 0 passes the range check above, yet nothing can be equipped there, with or without
    // an item.
    if (location == 0)
        return EQUIP_NO;
    Inventory* inventory = unit->inventory;
    Unit* current = InventoryGetItemAtBodyLoc(inventory, location);
    const bool hand = location == INVENTORY_RIGHT_HAND || location == INVENTORY_LEFT_HAND ||
                      location == kAltRightHand || location == kAltLeftHand;
    if (!hand)
    {
        if (item)
            return current ? EQUIP_SWAP : EQUIP_FREE;
        return current ? EQUIP_TAKEN : EQUIP_NO;
    }
    const std::int32_t other = sOtherHand(location);
    Unit* otherItem = InventoryGetItemAtBodyLoc(inventory, other);
    if (!item)
    {
        if (current)
            return EQUIP_TAKEN;
        return otherItem && ItemsIsTwoHanded(otherItem) ? EQUIP_OTHER_HAND_TWO_HANDED : EQUIP_NO;
    }
    if (current)
    {
        // Stacking is tried before swapping, so an item that can join the held stack is not
        // reported as replacing it.
        if (ItemsCanStackTogether(current, item))
            return EQUIP_STACK;
        // The held item leaves in a swap, so the new one has to agree only with the other hand. An
        // empty other hand agrees with everything.
        if (InventoryCanWieldTogether(unit, item, otherItem))
            return EQUIP_SWAP;
        // The new item clashes with the other hand, so that hand must be emptied too. Bringing a
        // strictly two-handed weapon to a hand whose partner holds a shield ends here: it works
        // only if the inventory page has room for the shield. The page layout depends on the
        // unit's expansion flag.
        const std::int32_t layout =
            UnitsGetInventoryRecordIndex(unit, 0, (unit->flagsEx & UNITFLAGEX_EXPANSION) != 0);
        return InventoryHasRoomForBodyItem(inventory, unit, other, layout) ? EQUIP_SWAP_OTHER_TO_PAGE : EQUIP_NO;
    }
    // With this hand empty, a clash is reported as the other hand blocking, and no room on the
    // page is looked for.
    return !otherItem || InventoryCanWieldTogether(unit, item, otherItem) ? EQUIP_FREE : EQUIP_OTHER_HAND_BLOCKS;
}

// The right hand is tried first, and the first usable weapon wins. The out pointers may each be
// null. When nothing is found only item is reset, so location and inUse hold a result only after a
// return of 1.
int InventoryGetHandWeapon(Inventory* inventory, Unit** item, std::int32_t* location, int* inUse)
{
    for (std::int32_t hand : {INVENTORY_RIGHT_HAND, INVENTORY_LEFT_HAND})
    {
        Unit* held = InventoryGetItemAtBodyLoc(inventory, hand);
        if (!held || !sWeapon(held) || !ItemsIsEquipmentUsable(held))
            continue;
        if (item)
            *item = held;
        if (location)
            *location = hand;
        if (inUse)
            *inUse = inventory->weaponId == held->unitId;
        return 1;
    }
    if (item)
        *item = nullptr;
    return 0;
}

Unit* InventoryGetItemByComponent(Inventory* inventory, std::int32_t component)
{
    // Stops at 10, which leaves out the alternate hands 11 and 12; items of the second weapon set
    // are never returned.
    for (std::int32_t location = 0; location <= 10; ++location)
    {
        Unit* item = InventoryGetItemAtBodyLoc(inventory, location);
        if (!item || !ItemsGetBaseRecord(item))
            continue;
        const std::int32_t weaponClass = ItemsGetWeaponClass(item);
        std::int32_t gives = ItemsGetComponent(item);
        // For these weapon classes the item's own component is set aside: the one whose unit id
        // matches weaponId counts as the right hand and any other as the left. With two such
        // weapons held, a change of weaponId therefore swaps the components they answer to.
        if (weaponClass == 2 || weaponClass == 3 || weaponClass == 12)
            gives = inventory->weaponId == item->unitId ? COMPONENT_RIGHT_HAND : COMPONENT_LEFT_HAND;
        if (gives == component)
            return item;
    }
    return nullptr;
}

// Writes only the entries that equipped items account for and leaves the others as they were, so
// the caller has to fill both arrays beforehand.
void InventoryBuildComponentTokens(Unit* unit, std::uint8_t tokens[COMPONENT_COUNT],
                                   std::uint8_t colours[COMPONENT_COUNT])
{
    if (!unit || !unit->inventory || !tokens || !colours)
        return;
    Inventory* inventory = unit->inventory;
    for (Unit* item = InventoryGetFirstItem(inventory); item && item->unitType == UNIT_ITEM;
         item = InventoryGetNextItem(item))
    {
        if (item->mode != ITEM_MODE_EQUIPPED)
            continue;
        const ItemsRecord* base = ItemsGetBaseRecord(item);
        MX_CHECK(base != nullptr);
        const std::int32_t location = static_cast<std::int32_t>(ItemsGetBodyLoc(item));
        if (location == kTorsoLoc)
        {
            // One torso item dresses several components at once, each with the tier its base
            // record gives for that part, so it takes this path instead of the single-slot one
            // below.
            const std::uint8_t tiers[6] = {base->nRArm, base->nLArm,  base->nTorso,
                                           base->nLegs, base->nRSpad, base->nLSpad};
            for (std::int32_t c = 0; c < COMPONENT_COUNT; ++c)
            {
                if (!CompositIsArmorTierComponent(c))
                    continue;
                const NameTokenRecord* armType = DataTblsGetArmTypeRecord(CompositGetComponentArmorTier(c, tiers));
                // A class id of 0 or a missing armour type record gives token 0, which is stored
                // as COMPONENT_NONE for both token and colour.
                const std::int32_t token =
                    item->classId > 0 && armType ? InventoryGetGraphicToken(armType->dwToken, 0) : 0;
                tokens[c] = token ? static_cast<std::uint8_t>(token) : COMPONENT_NONE;
                colours[c] = token ? sColour(unit, item) : COMPONENT_NONE;
            }
            continue;
        }
        if (location != kHeadLoc && location != INVENTORY_RIGHT_HAND && location != INVENTORY_LEFT_HAND)
            continue;
        // These items leave the arrays untouched, whereas an item without a token, further down,
        // actively clears its component.
        if (ItemsCheckItemType(item, kTypeNoGraphic))
            continue;
        const std::int32_t component = base->nComponent;
        const std::int32_t token = InventoryGetGraphicToken(base->dwAlternateGfx, base->dwCode);
        if (!token)
        {
            if (component >= 0 && component < COMPONENT_COUNT)
                tokens[component] = colours[component] = COMPONENT_NONE;
            continue;
        }
        // The base component is only the starting guess. InventoryGetItemByComponent has the final
        // say on hands, since a weapon can sit in either one depending on weaponId.
        std::int32_t slot = component;
        if (InventoryGetItemByComponent(inventory, COMPONENT_RIGHT_HAND) == item)
            slot = COMPONENT_RIGHT_HAND;
        else if (InventoryGetItemByComponent(inventory, COMPONENT_LEFT_HAND) == item)
            slot = COMPONENT_LEFT_HAND;
        if (slot < 0 || slot >= COMPONENT_COUNT)
            continue;
        tokens[slot] = static_cast<std::uint8_t>(token);
        if (location == INVENTORY_RIGHT_HAND || location == INVENTORY_LEFT_HAND)
        {
            // The class comes from the unit's whole inventory, not from this item alone, because a
            // bow or crossbow also decides what the opposite hand shows.
            const std::uint32_t weaponClass = CompositGetWeaponClass(unit, inventory, nullptr, -1, false);
            if (weaponClass == CompositCode("bow ") && component == COMPONENT_LEFT_HAND)
            {
                const std::int32_t quiver = InventoryGetGraphicToken(CompositCode("lit "), 0);
                tokens[COMPONENT_RIGHT_HAND] = quiver ? static_cast<std::uint8_t>(quiver) : COMPONENT_NONE;
                if (!quiver)
                    colours[COMPONENT_RIGHT_HAND] = COMPONENT_NONE;
            }
            else if (weaponClass == CompositCode("xbw ") &&
                     (component == COMPONENT_RIGHT_HAND || component == COMPONENT_LEFT_HAND))
            {
                // With a crossbow the left hand repeats the right-hand item's token. This has to
                // follow the write to tokens[slot], or a left-hand item's own token would replace
                // it. Testing for either hand component makes the result independent of which item
                // the list yields first.
                Unit* right = InventoryGetItemByComponent(inventory, COMPONENT_RIGHT_HAND);
                const ItemsRecord* rightBase = right ? ItemsGetBaseRecord(right) : nullptr;
                const std::int32_t rightToken =
                    rightBase ? InventoryGetGraphicToken(rightBase->dwAlternateGfx, rightBase->dwCode) : 0;
                tokens[COMPONENT_LEFT_HAND] = rightToken ? static_cast<std::uint8_t>(rightToken) : COMPONENT_NONE;
                if (!rightToken)
                    colours[COMPONENT_LEFT_HAND] = COMPONENT_NONE;
            }
        }
        colours[slot] = sColour(unit, item);
    }
}
