#include "gameui/items/socket_filler_text.h"

#include "gameui/items/item_text.h"
#include "lang/string_table.h"
#include "model/items/item_data.h"
#include "model/items/item_props.h"
#include "model/items/item_queries.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "tables/items/item_affixes.h"
#include "tables/items/items.h"

namespace
{
constexpr std::int32_t kTypeFiller = 53, kTypeGem = 20, kTypeRune = 74;
constexpr std::uint16_t kBlank = 3995;
// Headers by the kind of socketed item, and the gem row's mod set each reads.
struct Part
{
    std::uint16_t header;
    int modSet;
};
constexpr Part kParts[] = {{11075, 0}, {11076, 1}, {11073, 1}, {11074, 2}};

const UChar* sString(std::uint16_t id)
{
    static const UChar kEmpty[1] = {0};
    const UChar* t = StringTableIsLoaded() ? StringTableGet(id) : nullptr;
    return t ? t : kEmpty;
}

// The mod set applied to a scratch item of the filler's class: the real item keeps its own
// stats and seed, and the same row shows the same values every frame.
void sModSet(Unit* item, Unit* player, const GemsRecord* row, const Part& part, bool rune, UChar* out,
             std::size_t size)
{
    Unit* scratch = UnitsAlloc(0, UNIT_ITEM);
    scratch->classId = item->classId;
    ItemsAllocData(0, scratch);
    // The same rules the filler was made under: a version-0 item reads the classic properties.
    if (ItemsData(item))
        ItemsSetVersion(scratch, ItemsGetVersion(item));
    StatsAllocUnitStatsEx(scratch, 0, nullptr, nullptr);
    ItemModsApplyProperties(ITEMMODS_GEM, nullptr, scratch, row, part.modSet, 0);
    UChar header[64] = {};
    UnicodeAppend(header, sString(part.header), 64);
    UnicodeAppend(header, sString(kBlank), 64);
    ItemTextAppendProperties(scratch, player, out, size, rune ? ITEM_TEXT_LINES : ITEM_TEXT_JOINED, header);
    ItemsFreeData(0, scratch);
    UnitsFree(scratch);
}
} // namespace

void ItemTextSocketFillerLines(Unit* item, Unit* player, UChar* output, std::size_t size)
{
    if (!output || !size)
        return;
    output[0] = 0;
    // Anything but a filler, or a filler without its gem row, has no lines (no fatal check).
    if (!item || !ItemsCheckItemType(item, kTypeFiller))
        return;
    const bool rune = ItemsCheckItemType(item, kTypeRune);
    if (!rune && !ItemsCheckItemType(item, kTypeGem))
        return;
    const ItemsRecord* base = ItemsGetBaseRecord(item);
    const GemsRecord* row = base ? DataTblsGetGemRecord(base->nGemOffset) : nullptr;
    if (!row)
        return;
    const UChar newline[2] = {'\n', 0};
    for (const Part& part : kParts)
    {
        UChar line[ITEM_TEXT_PROPERTIES_SIZE] = {};
        sModSet(item, player, row, part, rune, line, ITEM_TEXT_PROPERTIES_SIZE);
        std::size_t n = 0, have = 0;
        while (line[n])
            ++n;
        if (!n)
            continue;
        while (output[have])
            ++have;
        const bool ended = line[n - 1] == '\n';
        if (have + n + (ended ? 0 : 1) + 1 > size)
            continue;
        UnicodeAppend(output, line, size);
        if (!ended)
            UnicodeAppend(output, newline, size);
    }
}
