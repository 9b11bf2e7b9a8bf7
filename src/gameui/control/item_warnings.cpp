/*
 * Turns the player's equipped items and page 0 of the inventory into warning frames and draws them
 * at the right edge. Items arrive through a replaceable source that fills plain WarningItem views;
 * ItemWarningsFigureFrames and ItemWarningsQuantityFrames work on those views alone, and the two
 * Draw functions fetch the views and paint the resulting frames. The source and both cel files sit
 * in sWarn, which the whole file shares. ItemWarningsInstall registers the steps that load and
 * free the art and sets the callback that draws the figure first, then the icons.
 */
#include "gameui/control/item_warnings.h"

#include "client/act/roster.h"
#include "client/units/client_items.h"
#include "client/units/unit_store.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "tables/items/items.h"

#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "ui/ui_archive.h"

namespace
{
struct QuantityRow
{
    std::int32_t kind;
    std::uint32_t first;
    std::int64_t upper, middle, lower;
};
// Each kind owns three consecutive frames, so first rises by 3 from row to row: kind 3 uses frames
// 6, 7 and 8.
constexpr QuantityRow kQuantity[5] = {
    {1, 0, 50, 25, 10}, {2, 3, 15, 10, 5}, {3, 6, 5, 4, 2}, {4, 9, 15, 10, 5}, {5, 12, 5, 4, 2},
};

struct State
{
    WarningItemSource source{};
    CelFile* figure = nullptr;
    CelFile* icons = nullptr;
};
State sWarn;

// Taken in 64 bits: a host may send any durability.
std::int64_t sPercent(const WarningItem& i)
{
    // A maximum of 0 reads as 100 percent, which avoids dividing by zero. The division truncates,
    // so 1 of 150 gives 0 and ranks with broken items.
    return i.maxDurability ? i.durability * 100 / i.maxDurability : 100;
}
bool sWearable(const WarningItem& i) { return i.present && i.hasDurability && !i.stackable; }

// Maps a body location to one of 11 figure parts, 0 to 10. Only locations 4 and 5 (the default
// case) vary with the item, and quiverType is tested before type51, so an item with both takes
// part 10 or 9.
std::uint32_t sOffset(int location, const WarningItem& i)
{
    const bool special = sWearable(i);
    switch (location)
    {
    case 10:
        return 0;
    case 1:
        return 1;
    case 8:
        return 2;
    case 9:
        return 3;
    case 3:
        return 4;
    case 4:
        return !special ? 6 : i.quiverType ? 10 : i.type51 ? 7 : 6;
    default:
        return !special ? 8 : i.quiverType ? 9 : i.type51 ? 5 : 8;
    }
}

void sDraw(CelFile* cel, std::uint32_t frame, int x, int y, int mode)
{
    if (!cel || frame >= cel->framesPerDirection)
        return;
    DrawRequest req{};
    req.celFile = cel;
    req.frame = frame;
    VrGfxDrawImage(&req, x, y, 0xFFFFFFFFu, mode, nullptr);
}

bool sHostile() { return sWarn.source.hostilePlayer && sWarn.source.hostilePlayer(); }
} // namespace

std::vector<std::uint32_t> ItemWarningsFigureFrames(const WarningItem items[WARNING_LOCATIONS])
{
    // A single piece under 21 percent brings up the whole figure, sound parts included; otherwise
    // the list stays empty.
    bool any = false;
    for (int i = 0; i < WARNING_LOCATIONS; ++i)
        any = any || (sWearable(items[i]) && items[i].maxDurability && sPercent(items[i]) < 21);
    std::vector<std::uint32_t> frames;
    if (!any)
        return frames;
    for (int i = 0; i < WARNING_LOCATIONS; ++i)
    {
        const int location = kWarningLocations[i];
        const WarningItem& item = items[i];
        // An empty hand adds no part, while the other five locations are drawn at level 0 even
        // when bare.
        if ((location == 4 || location == 5) && !item.present)
            continue;
        std::uint32_t level = 0;
        if (sWearable(item) && item.maxDurability)
            level = sPercent(item) <= 0 ? 2 : sPercent(item) < 21 ? 1 : 0;
        // Every level spans 11 frames. Location 3 at 5 of 24 durability is 20 percent, so level 1,
        // and gives 1 * 11 + 4 = 15.
        frames.push_back(level * 11 + sOffset(location, item));
    }
    return frames;
}

std::vector<std::uint32_t> ItemWarningsQuantityFrames(const WarningItem& r, const WarningItem& l,
                                                      const std::vector<WarningItem>& pageZero)
{
    std::vector<std::uint32_t> frames;
    const bool rShoots = r.present && r.shootsType != 0, lShoots = l.present && l.shootsType != 0;
    // Either hand may hold the shooter; the other must hold the matching ammunition. The mismatch
    // adds one frame 2, the same picture as the lowest level of kind 1.
    if ((rShoots && (!l.present || l.ownType != r.shootsType)) ||
        (lShoots && (!r.present || r.ownType != l.shootsType)))
        frames.push_back(2);
    for (const WarningItem* hand : {&r, &l})
    {
        if (!hand->present)
            continue;
        const QuantityRow* row = nullptr;
        for (const QuantityRow& q : kQuantity)
            if (q.kind == hand->qntWarning)
                row = &q;
        if (!row)
            continue;
        std::int64_t quantity = hand->quantity;
        // Spare stacks with the same code on page 0 count towards the hand's quantity, but not for
        // a magic or better item, which is judged by its own stack.
        if (!hand->magicOrBetter)
            for (const WarningItem& other : pageZero)
                if (other.present && other.code == hand->code)
                    quantity += other.quantity;
        if (quantity > row->upper)
            continue;
        // The bounds belong to the lower level. For kind 2, 4 in hand and 7 on the page make 11,
        // above 10, so frame 3; exactly 10 gives frame 4, and 5 or fewer frame 5.
        frames.push_back(quantity > row->middle  ? row->first
                         : quantity > row->lower ? row->first + 1
                                                 : row->first + 2);
    }
    return frames;
}

void ItemWarningsSetSource(const WarningItemSource& source) { sWarn.source = source; }

namespace
{
Inventory* sPlayerInventory()
{
    CUnit* player = GetPlayerUnit();
    return player ? CItemsInventory(player, false) : nullptr;
}

// Clears the view first, so a null item or one without a base record comes out with present false
// and no stale values.
void sView(const Unit* item, WarningItem* out)
{
    *out = WarningItem{};
    if (!item || !ItemsGetBaseRecord(item))
        return;
    out->present = true;
    out->hasDurability = ItemsHasDurability(item);
    out->stackable = ItemsIsStackable(item) != 0;
    out->magicOrBetter = ItemsGetQuality(item) >= ITEM_QUALITY_MAGIC;
    out->type51 = ItemsCheckItemType(item, 51) != 0;
    out->quiverType = ItemsGetQuiverType(item);
    out->shootsType = ItemsGetShootsType(item);
    out->ownType = ItemsGetItemType(item);
    out->qntWarning = ItemsGetBaseRecord(item)->nQntWarning;
    out->durability = StatsGetUnitStat(item, kStatDurability, 0);
    out->maxDurability = StatsGetUnitStat(item, kStatMaxDurability, 0);
    out->quantity = StatsGetUnitStat(item, kStatQuantity, 0);
    out->code = ItemsGetCode(item);
}

bool sEquipped(int bodyLocation, WarningItem* out)
{
    Inventory* inv = sPlayerInventory();
    sView(inv ? InventoryGetItemAtBodyLoc(inv, bodyLocation) : nullptr, out);
    return out->present;
}

void sPageZero(std::vector<WarningItem>* out)
{
    out->clear();
    Inventory* inv = sPlayerInventory();
    for (Unit* item = inv ? InventoryGetFirstItem(inv) : nullptr; item; item = InventoryGetNextItem(item))
        if (ItemsGetBaseRecord(item) && ItemsGetInvPage(item) == 0 && ItemsGetBodyLoc(item) == 0)
            sView(item, &out->emplace_back());
}

bool sAnyHostile()
{
    for (RosterEntry* e = RosterGetNext(nullptr); e; e = RosterGetNext(e))
        if (RosterEntryHostileToLocal(e))
            return true;
    return false;
}
} // namespace

WarningItemSource ItemWarningsClientSource() { return {sEquipped, sPageZero, sAnyHostile}; }

void ItemWarningsInit()
{
    // Frees what an earlier call loaded, so repeating the init does not leak the cel files.
    ItemWarningsFree();
    sWarn.figure = UiArtPath("Panel\\DuroIcon");
    sWarn.icons = UiArtPath("Panel\\Invwarn");
}

void ItemWarningsFree()
{
    for (CelFile** cel : {&sWarn.figure, &sWarn.icons})
        if (*cel)
            VrWinArchiveFreeCel(*cel), *cel = nullptr;
}

void DrawDurabilityWarning()
{
    if (!sWarn.source.equipped)
        return;
    WarningItem items[WARNING_LOCATIONS];
    // A refused location is reset to a blank view, whatever the source may have written into it.
    for (int i = 0; i < WARNING_LOCATIONS; ++i)
        if (!sWarn.source.equipped(kWarningLocations[i], &items[i]))
            items[i] = WarningItem{};
    // The figure moves down for an open automap and further for a hostile player: 110, 140 or 183.
    // The icons use the same three cases 45 pixels lower.
    const int y = GetPanelStateFast(PANEL_AUTOMAP) ? (sHostile() ? 183 : 140) : 110;
    for (std::uint32_t frame : ItemWarningsFigureFrames(items))
        sDraw(sWarn.figure, frame, UiGetScreenWidth() - 60, y, 1);
}

void DrawQuantityWarnings()
{
    if (!sWarn.source.equipped)
        return;
    WarningItem right, left;
    if (!sWarn.source.equipped(4, &right))
        right = WarningItem{};
    if (!sWarn.source.equipped(5, &left))
        left = WarningItem{};
    std::vector<WarningItem> page;
    if (sWarn.source.pageZero)
        sWarn.source.pageZero(&page);
    const int y = GetPanelStateFast(PANEL_AUTOMAP) ? (sHostile() ? 228 : 185) : 155;
    int slot = 0;
    for (std::uint32_t frame : ItemWarningsQuantityFrames(right, left, page))
    {
        // Icons run leftwards in steps of 40: at a width of 800 the first is at 745 and the second
        // at 705.
        const int x = slot < 6 ? UiGetScreenWidth() - 55 - 40 * slot : UiGetScreenWidth() - 55;
        ++slot;
        sDraw(sWarn.icons, frame, x, y, 5);
    }
}

namespace
{
void sStart() { ItemWarningsInit(); }
void sStop() { ItemWarningsFree(); }
} // namespace

void ItemWarningsInstall()
{
    GameUiParts& parts = GameUiGetParts();
    GameUiAddSteps(sStart, sStop, nullptr);
    // A source set before the install is kept.
    if (!sWarn.source.equipped)
        sWarn.source = ItemWarningsClientSource();
    parts.drawItemWarnings = []
    {
        DrawDurabilityWarning();
        DrawQuantityWarnings();
    };
}
