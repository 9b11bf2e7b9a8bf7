// The item stream: head, compact form and full form. The stat section and the rules of
// older stream versions for it are in item_stream_stats.cpp.
#include "model/items/item_stream.h"

#include <cstring>
#include <initializer_list>

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/items/item_stream_internal.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_static_position.h"
#include "platform/fatal.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_sets.h"
#include "tables/items/item_stats.h"
#include "tables/items/items.h"
#include "util/bit_buffer.h"
#include "util/excel_index.h"

namespace
{
// In these modes the head carries two 16-bit coordinates; in the others it carries body location,
// small grid coordinates and page. Writer, reader and peek must agree on the list or all later
// fields shift.
constexpr std::uint32_t kWorldModes[] = {3, 5};

bool sWorldMode(std::uint32_t mode) { return mode == kWorldModes[0] || mode == kWorldModes[1]; }

bool sIsType(const Unit* item, std::int32_t type) { return ItemsCheckItemType(item, type) != 0; }

// Rows of the joined affix table before the prefixes (S) and before the automagic rows (A).
void sAffixOffsets(std::int32_t* suffixes, std::int32_t* beforeAuto)
{
    // The offsets are pointer differences, so suffixes, prefixes and automagic rows must lie in
    // one array in that order.
    const MagicAffixTable* table = DataTblsGetMagicAffixTable();
    if (!table || !table->suffixes)
    {
        *suffixes = *beforeAuto = 0;
        return;
    }
    *suffixes = table->prefixes ? static_cast<std::int32_t>(table->prefixes - table->suffixes) : 0;
    *beforeAuto = table->autoMagic ? static_cast<std::int32_t>(table->autoMagic - table->suffixes) : *suffixes;
}

// Older streams numbered prefixes against a shorter suffix table.
std::int32_t sPrefixOffset(std::uint32_t version)
{
    // Gives what to add to a stored prefix number. Version 72 counted 661 suffix rows ahead of the
    // prefixes, so a stored 671 is prefix 10, and adding s - 661 yields s + 10. Versions not
    // listed store the number relative to the prefixes and get s.
    std::int32_t s = 0, a = 0;
    sAffixOffsets(&s, &a);
    switch (version)
    {
    case 72:
    case 73:
    case 80:
    case 81:
    case 82:
        return s - 661;
    case 83:
    case 84:
        return s - 674;
    case 85:
    case 86:
    case 87:
        return s - 675;
    case 88:
        return s - 729;
    default:
        return s;
    }
}

std::uint32_t sMinus(std::uint32_t id, std::int32_t offset)
{
    // Turns a joined row number into one relative to its section: with offset 700, 701 becomes 1
    // and 710 becomes 10, which leaves 0 free for "none". Numbers at or below the offset pass
    // unchanged, so the subtraction can't wrap.
    return offset >= 0 && id > static_cast<std::uint32_t>(offset) ? id - static_cast<std::uint32_t>(offset) : id;
}

std::uint16_t sPlus(std::uint32_t value, std::int32_t offset)
{
    // Undoes sMinus, 10 with offset 700 giving 710. 0 must stay 0, or an empty slot would turn
    // into a real affix.
    return static_cast<std::uint16_t>(value ? static_cast<std::int64_t>(value) + offset : 0);
}

std::int32_t sBaseStat(const Unit* item, std::int32_t stat) { return StatsGetUnitBaseStat(item, stat, 0); }

void sSet(Unit* item, std::int32_t stat, std::int32_t value) { StatsSetUnitStat(item, stat, value, 0); }

// ---- writing ----

void sPutName(BitBuffer* b, const char* name)
{
    // Seven bits a character, so ItemStreamPut writes a byte above 127 as 127. The closing 0 is
    // what sGetName looks for.
    for (int i = 0; i < ITEM_NAME_SIZE && name[i]; ++i)
        ItemStreamPut(b, static_cast<std::uint8_t>(name[i]), 7);
    ItemStreamPut(b, 0, 7);
}

void sPutEar(BitBuffer* b, const ItemData* d)
{
    ItemStreamPut(b, d->qualityIndex, 3);
    ItemStreamPut(b, d->nameLevel, 7);
    sPutName(b, d->name);
}

void sPutGold(BitBuffer* b, const Unit* item)
{
    const std::int32_t amount = sBaseStat(item, kStatGold);
    // The leading bit picks the width: 300 takes 12 bits, 5000 takes 32. A negative amount is
    // written as 4095.
    const bool large = amount > 4095;
    ItemStreamPut(b, large ? 1 : 0, 1);
    if (large)
        ItemStreamPut(b, static_cast<std::uint32_t>(amount), 32);
    else
        ItemStreamPut(b, amount < 0 ? 4095u : static_cast<std::uint32_t>(amount), 12);
}

void sPutSaveWords(BitBuffer* b, const ItemData* d)
{
    // The second word alone decides whether the pair is present. The zero word after them is read
    // and dropped by sGetSaveWords from version 94.
    const bool present = d->saveWords[1] != 0;
    ItemStreamPut(b, present ? 1 : 0, 1);
    if (!present)
        return;
    ItemStreamPut(b, d->saveWords[0], 32);
    ItemStreamPut(b, d->saveWords[1], 32);
    ItemStreamPut(b, 0, 32);
}

// A base stat plus its row's save add, in its save width.
void sPutSavedStat(BitBuffer* b, std::int32_t stat, std::int32_t value, bool withAdd)
{
    const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(stat);
    // Without a row nothing is written, and sGetSavedStat then reads nothing, so both sides stay
    // aligned.
    if (!row)
        return;
    // The add lifts small negative values into the unsigned field: -3 with an add of 10 is stored
    // as 7, and the reader takes the 10 off again.
    ItemStreamPut(b, static_cast<std::uint32_t>(value + (withAdd ? row->nSaveAdd : 0)), row->nSaveBits);
}

// The result drives both the written flag word and the choice of fields after it, so the field
// writers must use it and not the item's own flags. The compact bit is worked out afresh from the
// base.
std::uint32_t sStreamFlags(const Unit* item, int saveVariant, int shortForm)
{
    std::uint32_t flags = ItemsGetFlags(item) & ~(ITEMFLAG_CREATED | ITEMFLAG_STREAMED | ITEMFLAG_COMPACT);
    flags |= ITEMFLAG_STREAMED;
    if (ItemsGetCompactSave(item))
        flags |= ITEMFLAG_COMPACT;
    if (shortForm)
    {
        flags &= ~(ITEMFLAG_ETHEREAL | ITEMFLAG_CREATED);
        flags |= ITEMFLAG_SHORT_FORM;
    }
    // Outside a save, an unidentified item hides its sockets. With the bit cleared, sPutFull also
    // leaves out the socket field and the reader doesn't expect one.
    if (!saveVariant && !(flags & ITEMFLAG_IDENTIFIED))
        flags &= ~ITEMFLAG_SOCKETED;
    return flags;
}

void sPutHead(Unit* item, BitBuffer* b)
{
    const ItemData* d = ItemsData(item);
    ItemStreamPut(b, d ? d->version : 0, 10);
    const std::uint32_t mode = item ? item->mode : 0;
    ItemStreamPut(b, mode, 3);
    if (sWorldMode(mode))
    {
        ItemStreamPut(b, UnitsGetStaticX(item), 16);
        ItemStreamPut(b, UnitsGetStaticY(item), 16);
        return;
    }
    ItemStreamPut(b, d ? d->bodyLoc : 0, 4);
    ItemStreamPut(b, UnitsGetStaticX(item), 4);
    ItemStreamPut(b, UnitsGetStaticY(item), 4);
    // The 8-bit cast wraps page 255 to 0, and the reader's subtraction of 1 turns 0 back into 255.
    // Without the cast, 256 would be clamped to 7, a different page.
    ItemStreamPut(b, static_cast<std::uint8_t>((d ? d->invPage : ITEM_NO_PAGE) + 1), 3);
}

void sPutCompact(Unit* item, BitBuffer* b, std::uint32_t flags, int saveVariant)
{
    const ItemData* d = ItemsData(item);
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    // An ear carries no code, because the flag already tells the reader which base to look up.
    if (flags & ITEMFLAG_EAR)
        sPutEar(b, d);
    else
    {
        ItemStreamPut(b, record->dwCode, 32);
        if (sIsType(item, ITEM_TYPE_GOLD))
            sPutGold(b, item);
    }
    // The stat is shifted down, raised by the save add and written; sGetCompact reverses both
    // steps. With a shift of 8 and an add of 0, 512 travels as 2, and bits below the shift are
    // lost.
    if (record->nQuest && record->nQuestDiffCheck)
        if (const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(kStatQuestDifficulty))
            ItemStreamPut(b,
                          static_cast<std::uint32_t>(
                              (StatsGetUnitStat(item, kStatQuestDifficulty, 0) >> row->nValShift) + row->nSaveAdd),
                          row->nSaveBits);
    if (saveVariant)
        sPutSaveWords(b, d);
}

std::int32_t sInnerCount(const Unit* item)
{
    if (!ItemsHasInventory(item) || !item->inventory)
        return 0;
    std::int32_t n = 0;
    for (Unit* inner = InventoryGetFirstItem(item->inventory); inner; inner = InventoryGetNextItem(inner))
        ++n;
    return n;
}

void sPutAffix(BitBuffer* b, std::uint32_t value)
{
    ItemStreamPut(b, value ? 1 : 0, 1);
    // An empty slot costs one bit, a filled one twelve.
    if (value)
        ItemStreamPut(b, value, 11);
}

// Writes quality and its fields; false when the quality was invalid and became normal.
bool sPutQuality(Unit* item, BitBuffer* b, std::uint32_t flags, int saveVariant)
{
    ItemData* d = ItemsData(item);
    std::int32_t s = 0, a = 0;
    sAffixOffsets(&s, &a);
    // An invalid quality is corrected in the item itself, not just in the stream. The false result
    // makes sPutFull pass a set last argument to ItemsWriteStatLists.
    bool valid = d->quality >= ITEM_QUALITY_LOW && d->quality <= ITEM_QUALITY_TEMPERED;
    if (!valid)
        d->quality = ITEM_QUALITY_NORMAL;
    ItemStreamPut(b, d->quality, 4);

    const std::int32_t variants = ItemsGetVarInvGfx(item);
    ItemStreamPut(b, variants ? 1 : 0, 1);
    if (variants)
        ItemStreamPut(b, d->gfxVariant, 3);
    const std::uint32_t automagic = sMinus(d->autoAffix, a);
    ItemStreamPut(b, automagic ? 1 : 0, 1);
    if (automagic)
        ItemStreamPut(b, automagic, 11);

    // An unidentified item sent outside a save gives away its quality but not its affixes or its
    // set or unique row. sGetQuality works out the same condition from the flag word, so the two
    // must change together.
    const bool detailed = saveVariant || (flags & ITEMFLAG_IDENTIFIED);
    switch (d->quality)
    {
    case ITEM_QUALITY_LOW:
    case ITEM_QUALITY_SUPERIOR:
        ItemStreamPut(b, d->qualityIndex > 6 ? 7 : d->qualityIndex, 3);
        break;
    case ITEM_QUALITY_NORMAL:
        if (sIsType(item, ITEM_TYPE_CHARM) && detailed)
        {
            const std::uint32_t prefix = sMinus(d->prefixes[0], s);
            // A normal charm has one affix; the bit tells whether the 11 bits after it are a
            // prefix or a suffix.
            ItemStreamPut(b, prefix ? 1 : 0, 1);
            ItemStreamPut(b, prefix ? prefix : d->suffixes[0], 11);
        }
        if (sIsType(item, ITEM_TYPE_QUEST_BODY) && !sIsType(item, ITEM_TYPE_EAR))
            ItemStreamPut(b, d->qualityIndex, 10);
        if (sIsType(item, ITEM_TYPE_SCROLL) || sIsType(item, ITEM_TYPE_BOOK))
            ItemStreamPut(b, d->suffixes[0], 5);
        break;
    case ITEM_QUALITY_MAGIC:
        if (!detailed)
            break;
        ItemStreamPut(b, sMinus(d->prefixes[0], s), 11);
        ItemStreamPut(b, d->suffixes[0], 11);
        break;
    case ITEM_QUALITY_SET:
    case ITEM_QUALITY_UNIQUE:
        // A row of 0xFFFFFFFF is clamped to 4095 by the 12-bit field.
        if (detailed)
            ItemStreamPut(b, d->qualityIndex, 12);
        break;
    case ITEM_QUALITY_RARE:
    case ITEM_QUALITY_CRAFTED:
        if (!detailed)
            break;
        ItemStreamPut(b, d->rarePrefix, 8);
        ItemStreamPut(b, d->rareSuffix, 8);
        // Prefix and suffix alternate slot by slot, and the reader walks them in the same order.
        for (int slot = 0; slot < ITEM_AFFIX_SLOTS; ++slot)
        {
            sPutAffix(b, sMinus(d->prefixes[slot], s));
            sPutAffix(b, d->suffixes[slot]);
        }
        break;
    case ITEM_QUALITY_TEMPERED:
        if (!detailed)
            break;
        ItemStreamPut(b, d->rarePrefix, 8);
        ItemStreamPut(b, d->rareSuffix, 8);
        break;
    default:
        break;
    }
    return valid;
}

void sPutDurability(Unit* item, BitBuffer* b)
{
    const std::int32_t maximum = sBaseStat(item, ITEM_STAT_MAX_DURABILITY);
    sPutSavedStat(b, ITEM_STAT_MAX_DURABILITY, maximum, true);
    // The current value is left out for a maximum of 0; sGetDurability sees that maximum and stops
    // as well.
    if (maximum != 0)
        sPutSavedStat(b, ITEM_STAT_DURABILITY, sBaseStat(item, ITEM_STAT_DURABILITY), true);
}

// Fields carry no tags, so their order, widths and conditions must mirror sGetFull step by step.
// One extra or missing bit spoils everything behind it.
void sPutFull(Unit* item, BitBuffer* b, std::uint32_t flags, int saveVariant, int shortForm)
{
    ItemData* d = ItemsData(item);
    if (shortForm)
    {
        ItemStreamPut(b, ItemsGetNormalCode(item), 32);
        return;
    }
    ItemStreamPut(b, ItemsGetCode(item), 32);
    // The count is written even when the caller doesn't ask for the inner items to follow, so a
    // nonzero count doesn't prove that they do.
    ItemStreamPut(b, static_cast<std::uint32_t>(sInnerCount(item)), 3);
    if (saveVariant)
        ItemStreamPut(b, item->initSeed, 32);
    std::uint32_t level = ItemsGetItemLevel(item);
    ItemStreamPut(b, level >= 99 ? 99 : level, 7);
    const bool validQuality = sPutQuality(item, b, flags, saveVariant);

    if (flags & ITEMFLAG_RUNES_WORD)
    {
        // The word is looked up again from the socketed runes. If no row matches, 0xFFFF is
        // written to keep the field's place.
        const RunesRecord* runes = ItemsFindRunesRow(item);
        ItemStreamPut(b, runes ? runes->wStringIndex : 0xFFFF, 16);
    }
    if (flags & ITEMFLAG_EAR)
        sPutEar(b, d);
    else if (flags & ITEMFLAG_PERSONALIZED)
        sPutName(b, d->name);
    if (saveVariant)
        sPutSaveWords(b, d);

    const bool armor = sIsType(item, ITEM_TYPE_ARMOR), weapon = sIsType(item, ITEM_TYPE_WEAPON);
    if (armor)
        sPutSavedStat(b, kStatDefense, sBaseStat(item, kStatDefense), true);
    if (armor || weapon)
        sPutDurability(item, b);
    else if (sIsType(item, ITEM_TYPE_GOLD))
        sPutGold(b, item);
    if (ItemsIsStackable(item))
        ItemStreamPut(b, static_cast<std::uint32_t>(sBaseStat(item, ITEM_STAT_QUANTITY)), 9);
    // No save add here; sGetFull likewise takes the field as the plain count.
    if (flags & ITEMFLAG_SOCKETED)
        sPutSavedStat(b, ITEM_STAT_SOCKETS, sBaseStat(item, ITEM_STAT_SOCKETS), false);
    if (saveVariant || (flags & ITEMFLAG_IDENTIFIED))
        ItemsWriteStatLists(item, b, !validQuality);
}

// ---- reading ----

struct Reader
{
    // Bundles the buffer with the caller's stream version, which selects widths and offsets. The
    // failed mark lets sGetCompact report an error and still run to its end, while sGetFull
    // reports through its return value.
    BitBuffer* b;
    std::uint32_t version;
    bool failed;
    std::uint32_t get(int n) { return BitBufferReadBits(b, n); }
};

// Reads a 7-bit name up to its terminator; refused when it does not fit the name field.
bool sGetName(Reader& r, char* name)
{
    // Collected in a zeroed local first, so a refused name leaves the target as it was and an
    // accepted one also clears what stood behind it.
    char text[ITEM_NAME_SIZE] = {};
    int length = 0;
    for (;;)
    {
        const std::uint32_t c = r.get(7);
        if (r.b->overflow)
            return false;
        if (c == 0)
            break;
        // The last place is kept for the terminator: a nonzero character that would need it makes
        // the read fail instead of cutting the name short.
        if (length == ITEM_NAME_SIZE - 1)
            return false;
        text[length++] = static_cast<char>(c);
    }
    std::memcpy(name, text, ITEM_NAME_SIZE);
    return true;
}

bool sGetEar(Reader& r, ItemData* d)
{
    d->qualityIndex = r.get(3);
    d->nameLevel = static_cast<std::uint8_t>(r.get(7));
    return sGetName(r, d->name);
}

void sGetGold(Reader& r, Unit* item)
{
    const bool large = r.get(1) != 0;
    sSet(item, kStatGold, static_cast<std::int32_t>(r.get(large ? 32 : 12)));
}

void sGetSaveWords(Reader& r, ItemData* d)
{
    // Before version 87 there is no presence bit at all. Versions 87 to 93 hold two words, and
    // from 94 a third is read just to step over it. Absent words leave the item's fields
    // untouched.
    if (r.version < 87)
        return;
    if (!r.get(1))
        return;
    d->saveWords[0] = r.get(32);
    d->saveWords[1] = r.get(32);
    if (r.version >= 94)
        r.get(32);
}

// A base stat in its row's save width, less its save add.
void sGetSavedStat(Reader& r, Unit* item, std::int32_t stat, std::int32_t* field = nullptr)
{
    const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(stat);
    if (!row)
        return;
    // Streams below version 93 were written with other widths and adds, kept in the 109 columns.
    // Using the current ones would misread this stat and shift all that follows.
    const int width = r.version < 93 ? row->nSaveBits109 : row->nSaveBits;
    const std::int32_t add = r.version < 93 ? row->nSaveAdd109 : row->nSaveAdd;
    const std::int32_t value = static_cast<std::int32_t>(r.get(width));
    // Hands out the raw field before the add is taken off, which sGetDurability needs for its zero
    // test.
    if (field)
        *field = value;
    sSet(item, stat, value - add);
}

void sGetHead(Unit* item, Reader& r)
{
    ItemData* d = ItemsData(item);
    d->version = static_cast<std::uint16_t>(r.get(10));
    const std::uint32_t mode = r.get(3);
    if (sWorldMode(mode))
    {
        UnitsSetStaticX(item, r.get(16));
        UnitsSetStaticY(item, r.get(16));
    }
    else
    {
        d->bodyLoc = static_cast<std::uint8_t>(r.get(4));
        UnitsSetStaticX(item, r.get(4));
        UnitsSetStaticY(item, r.get(4));
        // A stored 0 becomes page 255, the counterpart of the wrap in sPutHead.
        d->invPage = static_cast<std::uint8_t>(r.get(3) - 1);
    }
    item->mode = mode;
}

// Unit and item data get the same seed, both as the remembered start value and as the running
// state.
void sInitSeed(Unit* item, std::uint32_t seed)
{
    ItemData* d = ItemsData(item);
    item->initSeed = seed;
    SeedInitLow(&item->seed, seed);
    d->initSeed = seed;
    SeedInitLow(&d->seed, seed);
}

void sGetCompact(Unit* item, Reader& r, std::uint32_t flags, int saveVariant, std::uint32_t* innerCount)
{
    ItemData* d = ItemsData(item);
    std::int32_t index = -1;
    if (flags & ITEMFLAG_EAR)
    {
        if (!sGetEar(r, d))
            r.failed = true;
        index = DataTblsGetItemIndexFromCode(ExcelMakeCode("ear"));
        if (index >= 0)
            item->classId = static_cast<std::uint32_t>(index);
    }
    else
    {
        const std::uint32_t code = r.get(32);
        index = DataTblsGetItemIndexFromCode(code);
        if (index < 0)
        {
            // Older saves may hold bases this data set no longer has.
            if (r.version >= 93)
                r.failed = true;
            item->classId = 0xFFFFFFFFu;
        }
        else
        {
            // The class must be set before the type checks below, which depend on the base.
            item->classId = static_cast<std::uint32_t>(index);
            if (sIsType(item, ITEM_TYPE_SCROLL))
            {
                // The compact form has no suffix field, so the two scroll codes restore the value
                // themselves.
                if (code == ExcelMakeCode("isc"))
                    d->suffixes[0] = 1;
                if (code == ExcelMakeCode("tsc"))
                    d->suffixes[0] = 0;
            }
            if (sIsType(item, ITEM_TYPE_GOLD))
                sGetGold(r, item);
        }
    }
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    if (record && r.version >= 93 && record->nQuest && record->nQuestDiffCheck)
        if (const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(kStatQuestDifficulty))
        {
            const std::int32_t field = static_cast<std::int32_t>(r.get(row->nSaveBits));
            StatList* own = ItemStreamOwnList(item, 0, STATLIST_ITEM_PROPERTIES);
            // The shift is done on an unsigned value, as shifting a negative number left isn't
            // defined in older C++.
            if (own)
                StatsSetStatInList(
                    own, kStatQuestDifficulty,
                    static_cast<std::int32_t>(static_cast<std::uint32_t>(field - row->nSaveAdd) << row->nValShift),
                    0);
        }
    if (saveVariant)
        sGetSaveWords(r, d);
    // The compact form stores no seed, level, quality or inner count, so fixed values replace
    // whatever the item held before.
    sInitSeed(item, 0);
    d->itemLevel = 1;
    d->quality = ITEM_QUALITY_NORMAL;
    if (innerCount)
        *innerCount = 0;
}

std::uint16_t sGetAffix(Reader& r, std::int32_t offset, bool oldRare)
{
    if (!r.get(1))
        return 0;
    std::uint32_t value = r.get(11);
    // Before version 90 rare and crafted slots stored the number one lower. It is raised before
    // sPlus, so a stored 0 in a filled slot becomes affix 1 and not "none".
    if (oldRare)
        ++value;
    return sPlus(value, offset);
}

bool sGetQuality(Unit* item, Reader& r, std::uint32_t flags, int saveVariant)
{
    ItemData* d = ItemsData(item);
    std::int32_t s = 0, a = 0;
    sAffixOffsets(&s, &a);
    const std::int32_t prefixOffset = sPrefixOffset(r.version);
    const std::uint32_t quality = r.get(4);
    if (quality < ITEM_QUALITY_LOW || quality > ITEM_QUALITY_TEMPERED)
        return false;
    d->quality = quality;
    if (r.get(1))
        d->gfxVariant = static_cast<std::uint8_t>(r.get(3));
    d->autoAffix = 0;
    if (r.get(1))
    {
        std::uint32_t value = r.get(11);
        // Version 89 stored this number one too low. Still older streams have the field as well:
        // its bits must be read, but the value is dropped and autoAffix stays 0.
        if (r.version == 89)
            ++value;
        if (r.version >= 89)
            d->autoAffix = sPlus(value, a);
    }

    const bool detailed = saveVariant || (flags & ITEMFLAG_IDENTIFIED);
    const bool oldRare = r.version < 90 && (quality == ITEM_QUALITY_RARE || quality == ITEM_QUALITY_CRAFTED);
    switch (quality)
    {
    case ITEM_QUALITY_LOW:
    case ITEM_QUALITY_SUPERIOR:
        d->qualityIndex = r.get(3);
        break;
    case ITEM_QUALITY_NORMAL:
        if (sIsType(item, ITEM_TYPE_CHARM) && detailed)
        {
            const bool isPrefix = r.get(1) != 0;
            const std::uint32_t value = r.get(11);
            if (isPrefix)
                d->prefixes[0] = sPlus(value, prefixOffset);
            else
                d->suffixes[0] = static_cast<std::uint16_t>(value);
        }
        if (sIsType(item, ITEM_TYPE_QUEST_BODY) && !sIsType(item, ITEM_TYPE_EAR))
            d->qualityIndex = r.get(10);
        if (sIsType(item, ITEM_TYPE_SCROLL) || sIsType(item, ITEM_TYPE_BOOK))
            d->suffixes[0] = static_cast<std::uint16_t>(r.get(5));
        break;
    case ITEM_QUALITY_MAGIC:
        if (!detailed)
            break;
        d->prefixes[0] = sPlus(r.get(11), prefixOffset);
        d->suffixes[0] = static_cast<std::uint16_t>(r.get(11));
        break;
    case ITEM_QUALITY_SET:
        if (detailed)
        {
            const std::int32_t row = static_cast<std::int32_t>(r.get(12));
            if (r.version >= 93)
            {
                // A set row past the table fails the whole item, unlike the unique case below.
                if (row >= DataTblsGetSetItemsCount())
                    return false;
                d->qualityIndex = static_cast<std::uint32_t>(row);
            }
            else
            {
                // Older streams name the set; the member is the one of this base.
                const SetsRecord* set = DataTblsGetSetsRecord(row);
                const ItemsRecord* record = ItemsGetBaseRecord(item);
                if (!set || !record)
                    return false;
                bool found = false;
                // Compares each member's item code with this item's base, so classId must already
                // be set. A set without a piece of that base fails the read.
                for (std::int32_t m = 0; m < set->nMembers && !found; ++m)
                {
                    const SetItemsRecord* member = DataTblsGetSetMember(row, m);
                    if (member && member->dwItem == record->dwCode)
                    {
                        d->qualityIndex = member->wRow;
                        found = true;
                    }
                }
                if (!found)
                    return false;
            }
        }
        break;
    case ITEM_QUALITY_UNIQUE:
        if (detailed)
        {
            const std::int32_t row = static_cast<std::int32_t>(r.get(12));
            // An unknown unique row is kept as 0xFFFFFFFF and reading goes on, since the field
            // widths that follow don't depend on it.
            d->qualityIndex = row < DataTblsGetUniqueItemsCount() ? static_cast<std::uint32_t>(row) : 0xFFFFFFFFu;
        }
        break;
    case ITEM_QUALITY_RARE:
    case ITEM_QUALITY_CRAFTED:
        if (!detailed)
            break;
        d->rarePrefix = static_cast<std::uint16_t>(r.get(8));
        d->rareSuffix = static_cast<std::uint16_t>(r.get(8));
        for (int slot = 0; slot < ITEM_AFFIX_SLOTS; ++slot)
        {
            d->prefixes[slot] = sGetAffix(r, prefixOffset, oldRare);
            d->suffixes[slot] = sGetAffix(r, 0, oldRare);
        }
        break;
    case ITEM_QUALITY_TEMPERED:
        if (!detailed)
            break;
        d->rarePrefix = static_cast<std::uint16_t>(r.get(8));
        d->rareSuffix = static_cast<std::uint16_t>(r.get(8));
        break;
    default:
        break;
    }
    return true;
}

// Three quarters of a base damage with a floor, for low-quality weapons.
std::int32_t sLowMax(std::int32_t v) { return 3 * v < 8 ? (3 * v / 4 > 2 ? 3 * v / 4 : 2) : 3 * v / 4; }
// A damage of 10 drops to 7, and 1 would round down to 0 but is held at 1. The maximum's floor is
// 2, so 2 stays 2.
std::int32_t sLowMin(std::int32_t v) { return 3 * v / 4 > 1 ? 3 * v / 4 : 1; }

// Base damage isn't in the stream; it is rebuilt here from the base record. Quality and the
// ethereal state must be known first, which is why sGetFull calls this after sGetQuality.
void sSetWeaponBase(Unit* item, const ItemsRecord* record)
{
    sSet(item, kStatAttackRate, -record->nSpeed);
    const bool low = ItemsGetQuality(item) == ITEM_QUALITY_LOW;
    auto put = [&](std::int32_t stat, std::int32_t v, bool isMax)
    {
        // A damage of 0 means the weapon lacks that kind of attack. Without this test the floors
        // would give it 1 or 2.
        if (v == 0)
            return;
        sSet(item, stat, low ? (isMax ? sLowMax(v) : sLowMin(v)) : v);
    };
    put(22, record->nMaxDam, true);
    put(21, record->nMinDam, false);
    put(24, record->n2HandMaxDam, true);
    put(23, record->n2HandMinDam, false);
    if (record->nMaxMisDam)
    {
        put(159, record->nMinMisDam, false);
        put(160, record->nMaxMisDam, true);
    }
    // Applied after the low-quality cut, with rounding at each step: 10 becomes 7, then 7 * 3 / 2
    // gives 10.
    if (ItemsIsEthereal(item))
        for (std::int32_t stat : {21, 22, 23, 24, 159, 160})
            if (const std::int32_t v = sBaseStat(item, stat))
                sSet(item, stat, v * 3 / 2);
}

void sGetDurability(Unit* item, Reader& r)
{
    const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(ITEM_STAT_MAX_DURABILITY);
    if (!row)
        return;
    std::int32_t field = 0;
    sGetSavedStat(r, item, ITEM_STAT_MAX_DURABILITY, &field);
    // A raw field equal to the save add means a maximum of 0, for which no current durability was
    // written.
    if (field == (r.version < 93 ? row->nSaveAdd109 : row->nSaveAdd))
        return;
    const ItemStatCostRecord* durability = DataTblsGetItemStatCostRecord(ITEM_STAT_DURABILITY);
    if (!durability)
        return;
    const int width = r.version < 96 ? 8 : r.version < 93 ? durability->nSaveBits109 : durability->nSaveBits;
    const std::int32_t add = r.version < 93 ? durability->nSaveAdd109 : durability->nSaveAdd;
    sSet(item, ITEM_STAT_DURABILITY, static_cast<std::int32_t>(r.get(width)) - add);
}

int sGetFull(Unit* item, Reader& r, std::uint32_t flags, int saveVariant, int shortForm, std::uint32_t* innerCount)
{
    ItemData* d = ItemsData(item);
    if (innerCount)
        *innerCount = 0;
    const std::int32_t index = DataTblsGetItemIndexFromCode(r.get(32));
    // Without its base record nothing after the code can be told apart.
    if (index < 0)
        return -1;
    // The type checks and width choices below rely on this class, so it is set as soon as the code
    // is known.
    item->classId = static_cast<std::uint32_t>(index);
    if (shortForm)
    {
        d->itemLevel = 1;
        d->quality = ITEM_QUALITY_LOW;
        return 1;
    }
    const std::uint32_t inner = r.get(3);
    if (innerCount)
        *innerCount = inner;
    if (saveVariant)
        sInitSeed(item, r.get(32));
    // Read before the sockets because ItemsGetMaxSockets picks its column by item level.
    ItemsSetItemLevel(item, static_cast<std::int32_t>(r.get(7)));
    if (!sGetQuality(item, r, flags, saveVariant))
        return -1;
    // Must follow sGetQuality, which may fill the same slot. For such an item prefixes[0] then
    // holds the word's string index, not a prefix number.
    if (flags & ITEMFLAG_RUNES_WORD)
        d->prefixes[0] = static_cast<std::uint16_t>(r.get(16));
    if (flags & ITEMFLAG_EAR)
    {
        if (!sGetEar(r, d))
            return -1;
    }
    else if (flags & ITEMFLAG_PERSONALIZED)
    {
        if (!sGetName(r, d->name))
            return -1;
    }
    if (saveVariant)
        sGetSaveWords(r, d);

    const ItemsRecord* record = ItemsGetBaseRecord(item);
    const bool armor = sIsType(item, ITEM_TYPE_ARMOR), weapon = sIsType(item, ITEM_TYPE_WEAPON);
    if (armor)
    {
        sGetSavedStat(r, item, kStatDefense);
        // Block and speed aren't stored; they come from the base record, so a changed table also
        // affects items already saved.
        sSet(item, kStatBlock, record->nBlock);
        sSet(item, kStatVelocityPercent, -record->nSpeed);
        sGetDurability(item, r);
    }
    else if (weapon)
    {
        sSetWeaponBase(item, record);
        sGetDurability(item, r);
    }
    else if (sIsType(item, ITEM_TYPE_GOLD))
        sGetGold(r, item);
    // The field was 8 bits wide before version 81, which held at most 255, and is 9 bits wide
    // since.
    if (ItemsIsStackable(item))
        sSet(item, ITEM_STAT_QUANTITY, static_cast<std::int32_t>(r.get(r.version < 81 ? 8 : 9)));
    if (flags & ITEMFLAG_SOCKETED)
        if (const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(ITEM_STAT_SOCKETS))
            ItemsSetSocketCountRaw(
                item, static_cast<std::int32_t>(r.get(r.version < 93 ? row->nSaveBits109 : row->nSaveBits)));
    // The writer leaves out the stat lists under the same condition, so reading on would take bits
    // that belong to something else.
    if (!saveVariant && !(flags & ITEMFLAG_IDENTIFIED))
        return 1;
    return ItemsReadStatLists(item, r.b, r.version);
}
} // namespace

// Saturates where a plain write could wrap: 300 in 8 bits becomes 255, not 44. Widths of 32 and up
// skip the limit, because shifting a 32-bit 1 by 32 is undefined.
void ItemStreamPut(BitBuffer* b, std::uint32_t value, int bits)
{
    if (bits <= 0)
        return;
    if (bits < 32)
    {
        const std::uint32_t limit = (1u << bits) - 1;
        if (value > limit)
            value = limit;
    }
    BitBufferWriteBits(b, value, bits > 32 ? 32 : bits);
}

// Finds the item's property list for a state or creates one and attaches it. The flags argument
// counts just for a new list; an existing one is matched by state and the item property bit.
// Returns null when no list can be had.
StatList* ItemStreamOwnList(Unit* item, std::uint32_t state, std::uint32_t flags)
{
    if (!item->stats)
        StatsAllocUnitStatsEx(item, 0, nullptr, nullptr);
    StatListEx* ex = StatsAsExtended(item->stats);
    if (!ex)
        return nullptr;
    // Both chains are searched, so a list that is switched off at the moment is reused and not
    // doubled.
    for (StatList* chain : {ex->activeChain, ex->inactiveChain})
        for (StatList* l = chain; l; l = l->next)
            if (l->state == state && (l->flags & STATLIST_ITEM_PROPERTIES))
                return l;
    StatList* list = StatsAllocList(item->pool, flags, 0, UNIT_ITEM, item->unitId);
    if (!list)
        return nullptr;
    StatsAddListToUnit(item, list, 1);
    StatsSetState(list, state);
    return list;
}

std::uint32_t ItemsWriteToBuffer(Unit* item, std::uint8_t* buffer, std::uint32_t size, int saveVariant,
                                 int withInner, int shortForm)
{
    BitBuffer writer;
    BitBufferInit(&writer, buffer, size);
    const std::uint32_t used = ItemsWriteBitStream(item, &writer, saveVariant, withInner, shortForm);
    // 0 tells the caller that the buffer was too small; what it holds by then is a cut-off stream.
    return writer.overflow ? 0 : used;
}

std::uint32_t ItemsWriteBitStream(Unit* item, BitBuffer* writer, int saveVariant, int withInner, int shortForm)
{
    // The field writers below use item data and base record without testing them.
    MX_CHECK(ItemsData(item) != nullptr && ItemsGetBaseRecord(item) != nullptr);
    const std::uint32_t flags = sStreamFlags(item, saveVariant, shortForm);
    if (saveVariant)
        ItemStreamPut(writer, ITEM_STREAM_MAGIC, 16);
    ItemStreamPut(writer, flags, 32);
    if (flags & ITEMFLAG_COMPACT)
    {
        sPutHead(item, writer);
        sPutCompact(item, writer, flags, saveVariant);
    }
    else
    {
        sPutHead(item, writer);
        sPutFull(item, writer, flags, saveVariant, shortForm);
    }
    if (withInner && !shortForm && item->inventory && !writer->overflow)
        for (Unit* inner = InventoryGetFirstItem(item->inventory); inner; inner = InventoryGetNextItem(inner))
        {
            // Each inner item is a stream of its own with its own flag word, starting on a byte
            // boundary, so a reader can go on from the byte count of the item before. Passing 0
            // for withInner keeps this one level deep.
            BitBufferAlignByte(writer);
            ItemsWriteBitStream(inner, writer, saveVariant, 0, 0);
        }
    return BitBufferGetBytesUsed(writer);
}

// Writes head and full form without magic or flag word, even for a base that would normally be
// compact. The other side must learn the flags by another way.
void ItemsWriteBitStreamFields(Unit* item, BitBuffer* writer, int saveVariant, int shortForm)
{
    MX_CHECK(ItemsData(item) != nullptr && ItemsGetBaseRecord(item) != nullptr);
    sPutHead(item, writer);
    sPutFull(item, writer, sStreamFlags(item, saveVariant, shortForm), saveVariant, shortForm);
}

int ItemsReadBitStreamFields(Unit* item, BitBuffer* reader, int saveVariant, int shortForm,
                             std::uint32_t* innerCount, std::uint32_t version)
{
    if (!ItemsData(item))
        return -1;
    Reader r{reader, version, false};
    sGetHead(item, r);
    // The flags come from the item, so the caller must have set them before this call. Widths
    // follow the version argument, not the one sGetHead has just stored.
    const int result = sGetFull(item, r, ItemsGetFlags(item), saveVariant, shortForm, innerCount);
    return result < 0 || r.failed || reader->overflow ? -1 : 1;
}

std::uint32_t ItemsReadFromBuffer(Unit* item, const std::uint8_t* buffer, std::uint32_t size, int saveVariant,
                                  std::uint32_t* innerCount, std::uint32_t version, int* error)
{
    int failed = 1;
    std::uint32_t used = 0;
    if (innerCount)
        *innerCount = 0;
    ItemData* d = ItemsData(item);
    if (d && buffer)
    {
        BitBuffer reader;
        BitBufferInit(&reader, const_cast<std::uint8_t*>(buffer), size);
        if (!saveVariant || BitBufferReadSignedBits(&reader, 16) == ITEM_STREAM_MAGIC)
        {
            const std::uint32_t flags = BitBufferReadBits(&reader, 32);
            // The two bits are kept off the item, but the local copy still has the short-form bit
            // for the call below.
            d->itemFlags = flags & ~(ITEMFLAG_SHORT_FORM | ITEMFLAG_CREATED);
            d->itemLevel = 1;
            // Cleared first, because the readers fill just the slots the stream contains and a
            // reused item would keep its old affixes.
            std::memset(d->prefixes, 0, sizeof d->prefixes);
            std::memset(d->suffixes, 0, sizeof d->suffixes);
            d->rarePrefix = d->rareSuffix = 0;
            if (flags & ITEMFLAG_COMPACT)
            {
                Reader r{&reader, version, false};
                sGetHead(item, r);
                sGetCompact(item, r, flags, saveVariant, innerCount);
                failed = r.failed || reader.overflow;
            }
            else
            {
                failed = ItemsReadBitStreamFields(item, &reader, saveVariant, (flags & ITEMFLAG_SHORT_FORM) != 0,
                                                  innerCount, version) < 0;
            }
            used = BitBufferGetBytesUsed(&reader);
            // A failed read reports no inner items, so the caller doesn't go on to parse them. The
            // item itself may already be partly filled, and the byte count is still returned.
            if (failed && innerCount)
                *innerCount = 0;
        }
    }
    if (error)
        *error = failed;
    return used;
}

// Reads the leading fields without needing a unit. In world modes bodyLoc and page are left as the
// caller had them, and on overflow out may be partly filled, so it counts only when the result is
// 1.
int ItemsPeekStreamHeader(const std::uint8_t* buffer, std::uint32_t size, int saveVariant, ItemStreamSummary* out,
                          std::uint32_t version)
{
    if (!buffer || !out)
        return 0;
    BitBuffer reader;
    BitBufferInit(&reader, const_cast<std::uint8_t*>(buffer), size);
    if (saveVariant && BitBufferReadSignedBits(&reader, 16) != ITEM_STREAM_MAGIC)
        return 0;
    out->flags = BitBufferReadBits(&reader, 32);
    BitBufferReadBits(&reader, 10);
    out->mode = static_cast<std::uint8_t>(BitBufferReadBits(&reader, 3));
    if (sWorldMode(out->mode))
    {
        out->x = static_cast<std::uint16_t>(BitBufferReadBits(&reader, 16));
        out->y = static_cast<std::uint16_t>(BitBufferReadBits(&reader, 16));
    }
    else
    {
        out->bodyLoc = static_cast<std::uint8_t>(BitBufferReadBits(&reader, 4));
        out->x = static_cast<std::uint16_t>(BitBufferReadBits(&reader, 4));
        out->y = static_cast<std::uint16_t>(BitBufferReadBits(&reader, 4));
        out->page = static_cast<std::uint8_t>(BitBufferReadBits(&reader, 3) - 1);
    }
    std::uint32_t code = ExcelMakeCode("ear");
    // A compact ear has no code in the stream. An ear in the full form does, so both flags must be
    // set to skip the read.
    if (!(out->flags & ITEMFLAG_EAR) || !(out->flags & ITEMFLAG_COMPACT))
        code = BitBufferReadBits(&reader, 32);
    // Below version 93 this code is reported as the other one, before the index lookup, so code
    // and baseIndex agree.
    if (version < 93 && code == ExcelMakeCode("nec"))
        code = ExcelMakeCode("neg");
    out->code = code;
    out->baseIndex = DataTblsGetItemIndexFromCode(code);
    out->innerCount = 0;
    // Compact and short forms have no count at this place; reading one would take bits of another
    // field.
    if (!(out->flags & (ITEMFLAG_COMPACT | ITEMFLAG_SHORT_FORM)))
        out->innerCount = BitBufferReadBits(&reader, 3);
    return reader.overflow ? 0 : 1;
}

int ItemsPeekStream(const std::uint8_t* buffer, std::uint32_t size, int saveVariant, ItemStreamSummary* out)
{
    return ItemsPeekStreamHeader(buffer, size, saveVariant, out, ITEM_STREAM_VERSION);
}
