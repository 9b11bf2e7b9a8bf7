// The graphic code table and its reserved positions. The positions only matter by their
// item types: a weapon code is never placed at a weapon position, nor an armour code at an
// armour one, and a placed code keeps the next free place unless it took that place itself.
#include "model/items/item_gfx_codes.h"

#include <array>
#include <atomic>
#include <mutex>

#include "model/items/item_queries.h"
#include "tables/items/items.h"
#include "tables/composit.h"

namespace
{
// Numbers the graphic codes of the loaded item table and looks codes up by that numbering. The
// first call of ItemGfxGetCodeTable runs sBuild under the lock; later calls read the finished
// array without taking it. InventoryGetGraphicToken searches that array. After
// ItemGfxResetCodeTable the next call builds again into the same storage, so a pointer handed out
// earlier then shows the new content.
constexpr std::int32_t kTypeHelm = 37;
constexpr std::int32_t kTypeShield = 3;
constexpr std::int32_t kTypeMissile = 51;
constexpr std::int32_t kTypeExcluded = 75;

// The quoted head of the table; the remaining places reserve nothing (item type 0).
constexpr std::array<ItemGfxCode, ITEM_GFX_POSITION_COUNT> sPositions()
{
    std::array<ItemGfxCode, ITEM_GFX_POSITION_COUNT> table{};
    table[0] = {CompositCode("lit "), 1};
    table[1] = {CompositCode("med "), 1};
    table[2] = {CompositCode("hvy "), 1};
    table[3] = {CompositCode("cap "), 1};
    table[4] = {CompositCode("skp "), kTypeHelm};
    table[5] = {CompositCode("hlm "), kTypeHelm};
    table[6] = {CompositCode("fhl "), kTypeHelm};
    return table;
}
constexpr auto kPositions = sPositions();

struct GfxCodeState
{
    std::mutex lock;
    std::atomic<bool> built{false};
    ItemGfxCode codes[ITEM_GFX_CODE_COUNT];
};
GfxCodeState sState;

bool sIs(std::int32_t a, std::int32_t b) { return ItemsTypeIsEquivalent(a, b) != 0; }

// An empty code column reads as four spaces.
bool sEmpty(std::uint32_t code) { return code == 0 || code == CompositCode("    "); }

void sBuild()
{
    ItemGfxCode* codes = sState.codes;
    // Place 0 stays empty so that token 0 can mean no code. The clearing also matters on a
    // rebuild, since the search below takes a nonzero code for an occupied place.
    for (int i = 0; i < ITEM_GFX_CODE_COUNT; ++i)
        codes[i] = {0, 0};
    codes[1] = {CompositCode("lit "), kTypeShield};
    codes[2] = {CompositCode("med "), kTypeShield};
    codes[3] = {CompositCode("hvy "), kTypeShield};
    int n = 4;
    // Without an item table only the three entries above are set, and the result still counts as
    // built until a reset.
    const ItemsTable* table = DataTblsGetItemsTable();
    for (std::int32_t row = 0; table && row < table->count && n < ITEM_GFX_CODE_COUNT; ++row)
    {
        const ItemsRecord& record = table->rows[row];
        const std::uint32_t code = sEmpty(record.dwAlternateGfx) ? record.dwCode : record.dwAlternateGfx;
        const std::int32_t t = record.wType;
        const bool candidate =
            (sIs(t, ITEM_TYPE_WEAPON) || sIs(t, kTypeShield) || sIs(t, kTypeMissile) || sIs(t, kTypeHelm)) &&
            !sIs(t, kTypeExcluded);
        bool known = false;
        for (int i = 0; i < n && !known; ++i)
            known = codes[i].code == code;
        if (known || !candidate)
            continue;
        int k = 0;
        // kPositions is longer than the code table, so n + k stays inside both.
        while (n + k < ITEM_GFX_CODE_COUNT)
        {
            const std::int32_t reserved = kPositions[static_cast<std::size_t>(n + k)].itemType;
            const bool skip = (sIs(reserved, ITEM_TYPE_WEAPON) && sIs(t, ITEM_TYPE_WEAPON)) ||
                              (sIs(reserved, ITEM_TYPE_ARMOR) && sIs(t, ITEM_TYPE_ARMOR)) ||
                              codes[n + k].code != 0;
            if (!skip)
                break;
            ++k;
        }
        // When the search runs off the end, place n is used, which keeps the index in range.
        const int at = n + k >= ITEM_GFX_CODE_COUNT ? n : n + k;
        codes[at] = {code, t};
        if (at == n)
            ++n;
    }
}
} // namespace

const ItemGfxCode* ItemGfxGetPositionTable() { return kPositions.data(); }

const ItemGfxCode* ItemGfxGetCodeTable()
{
    if (!sState.built.load(std::memory_order_acquire))
    {
        std::lock_guard<std::mutex> guard(sState.lock);
        // Another thread may have finished the build while this one waited. Relaxed is enough here
        // because the mutex already orders the two.
        if (!sState.built.load(std::memory_order_relaxed))
        {
            sBuild();
            // Set last, so a thread that sees the flag without the lock also sees the filled
            // codes.
            sState.built.store(true, std::memory_order_release);
        }
    }
    return sState.codes;
}

std::int32_t InventoryGetGraphicToken(std::uint32_t code1, std::uint32_t code2)
{
    const ItemGfxCode* codes = ItemGfxGetCodeTable();
    // Empty places can lie between filled ones, so the search does not stop at the first. The zero
    // test keeps a zero argument from matching them: (0, 0) gives 0. If both codes are present,
    // the lower place wins, whichever argument it matches.
    for (int i = 1; i < ITEM_GFX_CODE_COUNT; ++i)
        if (codes[i].code != 0 && (codes[i].code == code1 || codes[i].code == code2))
            return i;
    return 0;
}

void ItemGfxResetCodeTable()
{
    std::lock_guard<std::mutex> guard(sState.lock);
    sState.built.store(false, std::memory_order_release);
}
