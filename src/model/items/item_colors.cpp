// Item colour choice. A colour is a row of the colors table; rows below 21 are variants of
// a transform file.
#include "model/items/item_colors.h"

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_palettes.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/units/unit.h"
#include "model/units/unit_states.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_sets.h"
#include "tables/items/items.h"
#include "tables/states.h"

namespace
{
// An affix row with this colour has none, so the search for a colour moves on.
constexpr std::uint8_t kNoAffixColor = 255;

// Puts the transform and the colour in one byte, so transform 2 with colour 5 gives 2 * 32 + 5 =
// 69. A transform outside 1 to 8 or a colour outside the variants gives 0.
std::uint8_t sPack(std::int32_t transform, std::int32_t colour)
{
    if (transform < 1 || transform > 8 || colour < 0 || colour >= ITEM_COLOR_VARIANTS)
        return 0;
    return static_cast<std::uint8_t>(transform * 32 + colour);
}

// The packed code is built from nTransform even when the inventory picture is asked for; only the
// returned transform switches to nInvTrans.
const std::uint8_t* sByColour(const ItemsRecord* base, std::int32_t colour, std::uint8_t* packed, int inventory)
{
    if (packed)
        *packed = sPack(base->nTransform, colour);
    return ItemPalettesGetTransform(inventory ? base->nInvTrans : base->nTransform, colour);
}

// A set or unique row's two colours; a negative (unsigned 255) colour means none.
const std::uint8_t* sRowColours(const ItemsRecord* base, std::uint8_t chr, std::uint8_t inv, std::uint8_t* packed,
                                int inventory)
{
    // The casts turn 255 into -1, so one sign test covers the empty case. The two colours are
    // independent: with no inventory colour the result can be null while packed still holds a code
    // for the character colour.
    const auto chrColour = static_cast<std::int8_t>(chr);
    const auto invColour = static_cast<std::int8_t>(inv);
    if (packed)
        *packed = chrColour < 0 ? 0 : sPack(base->nTransform, chrColour);
    if (inventory)
        return invColour < 0 ? nullptr : ItemPalettesGetTransform(base->nInvTrans, invColour);
    return chrColour < 0 ? nullptr : ItemPalettesGetTransform(base->nTransform, chrColour);
}

const std::uint8_t* sGemOrAutomagic(Unit* item, const ItemsRecord* base, std::uint8_t* packed, int inventory)
{
    // The inventory pointer is tested before its first item is fetched. Only that first item
    // counts: if it is not a gem, or has no gem record, the automatic affix decides, even if a gem
    // sits further on.
    if (ItemsHasInventory(item) && ItemsGetMaxSockets(item) > 0 && ItemsTestFlag(item, ITEMFLAG_SOCKETED) &&
        item->inventory)
    {
        Unit* first = InventoryGetFirstItem(item->inventory);
        if (first && ItemsCheckItemType(first, ITEM_TYPE_GEM))
        {
            const ItemsRecord* gemBase = ItemsGetBaseRecord(first);
            const GemsRecord* gem = gemBase ? DataTblsGetGemRecord(gemBase->nGemOffset) : nullptr;
            if (gem)
                return sByColour(base, gem->nTransform, packed, inventory);
        }
    }
    const MagicAffixRecord* automagic = DataTblsGetMagicAffixRecord(ItemsGetAutoAffix(item));
    // This return leaves packed unwritten, so a caller that reads it must set it beforehand.
    if (!automagic || automagic->nTransformColor == kNoAffixColor)
        return nullptr;
    return sByColour(base, automagic->nTransformColor, packed, inventory);
}
} // namespace

// Stops at the first source that applies: a state of the unit, then the quality, then gem or
// automatic affix where the quality allows it. A null unit skips the states.
const std::uint8_t* ItemsGetColorTransform(Unit* unit, Unit* item, std::uint8_t* packed, int inventory)
{
    const ItemsRecord* base = ItemsGetBaseRecord(item);
    if (!base || !ItemsData(item))
        return nullptr;
    if (unit)
    {
        std::uint16_t count = 0;
        const std::uint16_t* states = DataTblsGetStatesList(STATES_LIST_ITEMTYPE, &count);
        // The first state that the unit has, with a valid colour and a matching item type, wins.
        // It uses nTransform for inventory pictures too.
        for (std::uint16_t i = 0; states && i < count; ++i)
        {
            const StatesRecord* state = DataTblsGetStatesRecord(states[i]);
            if (state && StatesHasState(unit, states[i]) && state->nItemTrans < ITEM_COLOR_VARIANTS &&
                ItemsCheckItemType(item, static_cast<std::int16_t>(state->wItemType)))
                return ItemPalettesGetTransform(base->nTransform, state->nItemTrans);
        }
    }
    switch (ItemsGetQuality(item))
    {
    case ITEM_QUALITY_MAGIC:
    case ITEM_QUALITY_RARE:
    {
        // Suffix slots are read before prefix slots and the first coloured row wins, so a coloured
        // suffix hides a coloured prefix. Id 0 marks an empty slot.
        for (int slot = 0; slot < 2 * ITEM_AFFIX_SLOTS; ++slot)
        {
            const std::uint16_t id = slot < ITEM_AFFIX_SLOTS ? ItemsGetSuffix(item, slot)
                                                             : ItemsGetPrefix(item, slot - ITEM_AFFIX_SLOTS);
            const MagicAffixRecord* row = id ? DataTblsGetMagicAffixRecord(id) : nullptr;
            if (row && row->nTransformColor != kNoAffixColor)
                return sByColour(base, row->nTransformColor, packed, inventory);
        }
        return sGemOrAutomagic(item, base, packed, inventory);
    }
    case ITEM_QUALITY_SET:
    {
        const SetItemsRecord* row = ItemsGetSetItemRow(item);
        // A set item without a row gets null and does not fall back to a gem or automatic affix;
        // unique items behave the same way.
        return row ? sRowColours(base, row->nChrTransform, row->nInvTransform, packed, inventory) : nullptr;
    }
    case ITEM_QUALITY_UNIQUE:
    {
        const UniqueItemsRecord* row =
            DataTblsGetUniqueItemsRecord(static_cast<std::int32_t>(ItemsGetQualityIndex(item)));
        return row ? sRowColours(base, row->nChrTransform, row->nInvTransform, packed, inventory) : nullptr;
    }
    default:
        return sGemOrAutomagic(item, base, packed, inventory);
    }
}
