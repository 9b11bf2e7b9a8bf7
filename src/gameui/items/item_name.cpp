/*
 * Builds the name shown for an item in a fixed work buffer and copies it to the caller's output at
 * the end. The item's flags choose first (runeword, unidentified), then its quality picks the
 * parts from the string table and the affix, set and unique rows. Formats with numbered arguments
 * go through InvFormatString, which also agrees an adjective with its noun by grammar tags. The
 * owner's possessive is joined to one line or to the whole name, and a quest item is coloured
 * last. The helpers underneath cut long text and keep it terminated.
 */
#include "gameui/items/item_name.h"

#include <cstdio>

#include "client/act/game_act.h"
#include "gameui/text/color_codes.h"
#include "lang/language.h"
#include "lang/string_table.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_lists.h"
#include "tables/items/item_sets.h"
#include "tables/items/items.h"
#include "tables/monsters/monsters.h"
#include "util/excel_index.h"

namespace
{
constexpr std::size_t kNameMax = 512;
const UChar kEmpty[1] = {0};
// Used when a format's noun carries no tag, so that an adjective with several forms still has one
// asked for.
const UChar kDefaultTag[5] = {'[', 'm', 's', ']', 0};

enum Strings : std::uint16_t
{
    kSuperior = 1711,
    kLow = 1712,
    kMagic = 1714,
    kSocketedNormal = 1715,
    kMonsterPart = 1716,
    kRare = 1718,
    kWordSuperior = 1727,
    kWordSocketed = 1728,
    kEarLevel = 4141,
    kEarHardcore = 5126,
    kSetItem = 10089,
};

const UChar* sString(std::uint16_t id)
{
    // Id 0, an unloaded table and a missing string all end as the empty text, so the result is
    // never null and can be passed on unchecked.
    const UChar* t = id && StringTableIsLoaded() ? StringTableGet(id) : nullptr;
    return t ? t : kEmpty;
}

std::size_t sLength(const UChar* t, std::size_t max)
{
    std::size_t n = 0;
    // max also stops the count, so a text without a terminator is not read past it; null counts as
    // length 0.
    while (t && n < max && t[n])
        ++n;
    return n;
}

// Copies at most size - 1 characters and terminates.
void sCopy(UChar* d, std::size_t size, const UChar* s)
{
    if (!d || !size)
        return;
    const std::size_t n = sLength(s, size - 1);
    for (std::size_t i = 0; i < n; ++i)
        d[i] = s[i];
    d[n] = 0;
}
void sAppend(UChar* d, std::size_t size, const UChar* s)
{
    if (!d || !size)
        return;
    // The end is looked for only up to size - 1, so size - at is at least 1 and sCopy has room for
    // its terminator. A full buffer stays as it is.
    const std::size_t at = sLength(d, size - 1);
    sCopy(d + at, size - at, s);
}
void sAppendBreak(UChar* d, std::size_t size)
{
    const UChar br[2] = {'\n', 0};
    sAppend(d, size, br);
}

// Replaces the "%i" and answers where the argument ended; -1 when there is no "%i".
long sReplace(UChar* text, std::size_t size, int index, const UChar* arg)
{
    if (!text || !size || index < 0 || index > 9)
        return -1;
    // With "%0 %1", index 0 and "Low": the mark is at 0, the tail " %1" moves to 3, "Low" goes in
    // front and the answer is 3. Only the first mark is replaced, and the index is a single digit.
    const std::size_t length = sLength(text, size - 1);
    std::size_t at = 0;
    while (at + 1 < length && !(text[at] == '%' && text[at + 1] == '0' + index))
        ++at;
    if (at + 1 >= length)
        return -1;
    // The argument is cut to what fits beside the rest of the text.
    const std::size_t tail = length - at - 2;
    // length is at most size - 1 and includes the two characters of the mark, so room is at least
    // 2 and cannot wrap. With size 10 and "ab%0cd", 9 - 2 - 2 leaves 5 characters for the
    // argument.
    const std::size_t room = size - 1 - at - tail;
    const std::size_t n = sLength(arg, room);
    // The tail moves left or right by the difference; copy in the direction that keeps it.
    if (n < 2)
        for (std::size_t i = 0; i < tail; ++i)
            text[at + n + i] = text[at + 2 + i];
    else
        for (std::size_t i = tail; i-- > 0;)
            text[at + n + i] = text[at + 2 + i];
    // The argument goes in only after the tail has moved; written earlier, a long one would
    // overwrite the tail.
    for (std::size_t i = 0; i < n; ++i)
        text[at + i] = arg[i];
    text[at + n + tail] = 0;
    return static_cast<long>(at + n);
}

// A row's shown name: its string, or its own name in parentheses.
void sAffixText(UChar* out, std::size_t size, std::uint16_t stringId, const char* name)
{
    out[0] = 0;
    // The id decides, not the string behind it: a nonzero id without a string gives empty text,
    // and only id 0 falls back to the row's own name.
    if (stringId)
        return sCopy(out, size, sString(stringId));
    if (!name || !name[0])
        return;
    // At most 32 characters of the name, two parentheses and the terminator make 35, which fits.
    char buf[40];
    std::snprintf(buf, sizeof buf, "(%.32s)", name);
    UnicodeFromAscii(out, buf, size);
}

void sMagicText(UChar* out, std::size_t size, std::uint16_t id)
{
    // Cleared first, so id 0 or a missing row leaves an empty part, which InvFormatString can
    // close up.
    out[0] = 0;
    if (const MagicAffixRecord* row = id ? DataTblsGetMagicAffixRecord(id) : nullptr)
        sAffixText(out, size, row->wStringIndex, row->szName);
}
void sRareText(UChar* out, std::size_t size, std::uint16_t id)
{
    out[0] = 0;
    if (const RareAffixRecord* row = id ? DataTblsGetRareAffixRecord(id) : nullptr)
        sAffixText(out, size, row->wStringIndex, row->szName);
}

void sOwner(Unit* item, UChar* out, std::size_t size)
{
    char name[ITEM_NAME_SIZE];
    const char* stored = ItemsGetName(item);
    std::size_t i = 0;
    // Stops at the buffer's end even when the stored name has no terminator; a null name gives an
    // empty owner.
    for (; stored && i + 1 < sizeof name && stored[i]; ++i)
        name[i] = stored[i];
    name[i] = 0;
    UnicodeFromSystem(out, name, size);
}

// The owner's possessive joined to a name, within size.
void sInflect(Unit* item, UChar* out, std::size_t size, const UChar* owned, std::size_t limit)
{
    UChar owner[ITEM_NAME_SIZE * 2];
    sOwner(item, owner, ITEM_NAME_SIZE * 2);
    // The joined text is built here first, so out may be the same buffer as owned. limit is held
    // to this buffer's size; a caller passes less for a shorter result, as the ear does with 100.
    UChar work[kNameMax];
    UnicodeInflect(work, owner, owned, limit < kNameMax ? limit : kNameMax, LanguageGetId());
    sCopy(out, size, work);
}

std::uint16_t sClassWord(std::uint32_t index)
{
    constexpr std::uint16_t words[7] = {4011, 4010, 4009, 4008, 4007, 10097, 10098};
    return index < 7 ? words[index] : 0;
}

bool sHasSocketedItem(Unit* item)
{
    // The flag alone is not enough: an item whose sockets are all empty keeps its plain name.
    return ItemsTestFlag(item, ITEMFLAG_SOCKETED) && item->inventory && InventoryGetFirstItem(item->inventory);
}
} // namespace

const UChar* InvSkipGrammarTag(const UChar* text)
{
    if (!text)
        return kEmpty;
    const std::size_t length = sLength(text, kNameMax * 4);
    // Searching from the end makes the last ']' decide. "[ms]Sword" has it at 3 with '[' at 0,
    // which gives "Sword"; without a '[' exactly three places before it the text comes back whole.
    // The result points into text and is valid only as long as text is.
    for (std::size_t i = length; i-- > 0;)
        if (text[i] == ']')
            return i >= 3 && text[i - 3] == '[' ? text + i + 1 : text;
    return text;
}

void InvSelectGrammarForm(UChar* text, const UChar* tag)
{
    if (!text || !tag || !tag[0])
        return;
    // From "[ms]ab[fs]cd" the tag "[fs]" keeps "cd", and "[ms]" keeps "ab" because the next '['
    // ends the form.
    const UChar* found = UnicodeFindString(text, tag);
    if (!found)
        return;
    const UChar* from = found + UnicodeLength(tag);
    std::size_t n = 0;
    while (from[n] && from[n] != '[')
        ++n;
    // The form lies to the right of its new place, so copying forward never overwrites a character
    // still to be read.
    for (std::size_t i = 0; i < n; ++i)
        text[i] = from[i];
    text[n] = 0;
}

bool InvReplaceArgument(UChar* text, std::size_t size, int index, const UChar* argument)
{
    // An argument too long for the room is cut and still answers true. False means a missing mark,
    // an index outside 0 to 9, or no buffer.
    return sReplace(text, size, index, argument) >= 0;
}

UChar* InvFormatString(UChar* output, std::size_t size, const UChar* format, const UChar* const* args,
                       std::size_t count)
{
    if (!output || !size)
        return output;
    output[0] = 0;
    if (!format)
        return output;
    if (count > INV_FORMAT_SLOTS)
        count = INV_FORMAT_SLOTS;
    UChar slots[INV_FORMAT_SLOTS][INV_FORMAT_SLOT_SIZE];
    // The grammar steps below edit the arguments, so they work on copies and the caller's texts
    // stay unchanged. A null argument counts as empty.
    for (std::size_t i = 0; i < count; ++i)
        sCopy(slots[i], INV_FORMAT_SLOT_SIZE, args[i] ? args[i] : kEmpty);

    const std::size_t formatLength = sLength(format, INV_FORMAT_WORK_SIZE * 4);
    std::size_t colon = 0;
    while (colon < formatLength && format[colon] != ':')
        ++colon;
    const UChar* body = format;
    if (colon < formatLength)
    {
        auto named = [&](UChar letter)
        {
            // Only the first occurrence of the letter counts. It must stand before the colon, with
            // a digit after it that is below count; otherwise there is no such argument.
            for (std::size_t i = 0; i < formatLength; ++i)
                if (format[i] == letter)
                {
                    if (i < colon && i + 1 < formatLength && format[i + 1] >= '0' && format[i + 1] <= '9')
                    {
                        const auto n = static_cast<std::size_t>(format[i + 1] - '0');
                        return n < count ? static_cast<long>(n) : -1L;
                    }
                    return -1L;
                }
            return -1L;
        };
        // With "a0n1:%0 %1" and the arguments "[ms]ab[fs]cd" and "[fs]Axe", the noun is slot 1 and
        // gives the tag "[fs]"; it becomes "Axe", the adjective becomes "cd", and the result is
        // "cd Axe". The noun must come first, since its tag selects the adjective's form.
        const long adjective = named('a'), noun = named('n');
        UChar tag[5];
        sCopy(tag, 5, kDefaultTag);
        if (noun >= 0)
        {
            UChar* n = slots[noun];
            // Only a noun that carries a tag loses its first four characters.
            if (n[0] == '[' && sLength(n, 4) == 4)
            {
                sCopy(tag, 5, n);
                UChar rest[INV_FORMAT_SLOT_SIZE];
                sCopy(rest, INV_FORMAT_SLOT_SIZE, n + 4);
                sCopy(n, INV_FORMAT_SLOT_SIZE, rest);
            }
        }
        if (adjective >= 0 && slots[adjective][0] == '[')
            InvSelectGrammarForm(slots[adjective], tag);
        body = format + colon + 1;
    }
    UChar work[INV_FORMAT_WORK_SIZE];
    sCopy(work, INV_FORMAT_WORK_SIZE, body);
    for (std::size_t i = 0; i < count; ++i)
    {
        // With "%0 %1 %2" and an empty first argument the text becomes " %1 %2" and end is 0, so
        // the leading blank is dropped.
        const long end = sReplace(work, INV_FORMAT_WORK_SIZE, static_cast<int>(i), slots[i]);
        // An empty part leaves two blanks side by side, or one at the start: one goes.
        if (end >= 0 && work[end] == ' ' && (end == 0 || work[end - 1] == ' '))
        {
            std::size_t j = static_cast<std::size_t>(end);
            for (; work[j]; ++j)
                work[j] = work[j + 1];
        }
    }
    sCopy(output, size, work);
    return output;
}

bool InvPersonalizeItemName(Unit* item, UChar* output, std::size_t size, const UChar* name)
{
    // False leaves output untouched, so a caller can keep its plain line or build another one.
    if (!item || !output || !size || !ItemsTestFlag(item, ITEMFLAG_PERSONALIZED))
        return false;
    sInflect(item, output, size, name ? name : kEmpty, kNameMax);
    return true;
}

void InvGetItemName(Unit* item, UChar* output, std::size_t size)
{
    if (!output || !size)
        return;
    output[0] = 0;
    const ItemsRecord* row = item ? ItemsGetBaseRecord(item) : nullptr;
    if (!row)
        return;
    const UChar* base = sString(row->wNameStr);
    // base keeps its grammar tag for InvFormatString to read; bare is for places where the name is
    // copied straight in and a tag would show.
    const UChar* bare = InvSkipGrammarTag(base);
    const std::uint32_t flags = ItemsGetFlags(item);
    const std::uint32_t quality = ItemsGetQuality(item);
    UChar name[kNameMax];
    name[0] = 0;
    UChar a[INV_FORMAT_SLOT_SIZE], b[INV_FORMAT_SLOT_SIZE];
    bool whole = false; // the personalised possessive applies to the whole name

    if (flags & ITEMFLAG_RUNES_WORD)
    {
        sCopy(name, kNameMax, bare);
        sAppendBreak(name, kNameMax);
        UChar word[INV_FORMAT_SLOT_SIZE];
        const std::uint16_t id = ItemsGetPrefix(item, 0);
        // Looked up here and not through sString, because a missing string must be told apart to
        // fall back to string 3995 instead of to nothing.
        const UChar* text = id && StringTableIsLoaded() ? StringTableGet(id) : nullptr;
        sCopy(word, INV_FORMAT_SLOT_SIZE, text ? text : sString(3995));
        ColorizeText(word, INV_FORMAT_SLOT_SIZE, 4);
        sAppend(name, kNameMax, word);
    }
    else if (!(flags & ITEMFLAG_IDENTIFIED))
        sCopy(name, kNameMax, bare);
    else
    {
        // Qualities 5 to 9 (set, rare kinds, unique) put the possessive on their own line below,
        // so joining it to the whole name as well would show the owner twice.
        whole = quality < 5 || quality > 9;
        const std::uint32_t index = ItemsGetQualityIndex(item);
        switch (quality)
        {
        case 1:
            if (const LowQualityItemsRecord* low =
                    DataTblsGetLowQualityItemRecord(static_cast<std::int32_t>(index)))
                InvFormatString(name, kNameMax, sString(kLow), {sString(low->wNameStr), base});
            break;
        case 2:
        {
            const std::int32_t type = ItemsGetItemType(item);
            if (type == 22 || type == 18)
            {
                // Type and suffix together choose one of four strings; a suffix other than 0 or 1
                // leaves the name empty.
                const std::uint16_t suffix = ItemsGetSuffix(item, 0);
                if (suffix == 0)
                    sCopy(name, kNameMax, sString(type == 22 ? 2200 : 2199));
                else if (suffix == 1)
                    sCopy(name, kNameMax, sString(type == 22 ? 2202 : 2201));
            }
            else if (type == 7)
            {
                if (flags & ITEMFLAG_EAR_MARK)
                {
                    sCopy(name, kNameMax, sString(kEarHardcore));
                    sAppendBreak(name, kNameMax);
                }
                char level[4];
                // The remainder keeps the level to two digits, which fit in four characters with
                // the terminator: 123 shows as "23".
                std::snprintf(level, sizeof level, "%u", static_cast<unsigned>(ItemsGetNameLevel(item) % 100));
                UChar number[4];
                UnicodeFromAscii(number, level, 4);
                sAppend(name, kNameMax, sString(kEarLevel));
                sAppend(name, kNameMax, sString(3995));
                sAppend(name, kNameMax, number);
                // A class index past the table shows no class word.
                if (const std::uint16_t word = sClassWord(index))
                {
                    sAppend(name, kNameMax, sString(3995));
                    sAppend(name, kNameMax, sString(word));
                }
                sAppendBreak(name, kNameMax);
                UChar owned[100];
                sInflect(item, owned, 100, bare, 100);
                sAppend(name, kNameMax, owned);
                // The owner is already joined to the ear's own line, so the step after the switch
                // must not add it again.
                whole = false;
            }
            else if (type == 40)
            {
                const MonStatsRecord* mon = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(index));
                InvFormatString(name, kNameMax, sString(kMonsterPart),
                                {mon ? sString(mon->wNameStr) : kEmpty, base});
            }
            else if (sHasSocketedItem(item))
                InvFormatString(name, kNameMax, sString(kSocketedNormal), {sString(kWordSocketed), base});
            else
                sCopy(name, kNameMax, base);
            break;
        }
        case 3:
            InvFormatString(name, kNameMax, sString(kSuperior), {sString(kWordSuperior), base});
            break;
        case 4:
            sMagicText(a, INV_FORMAT_SLOT_SIZE, ItemsGetPrefix(item, 0));
            sMagicText(b, INV_FORMAT_SLOT_SIZE, ItemsGetSuffix(item, 0));
            InvFormatString(name, kNameMax, sString(kMagic), {a, base, b});
            break;
        case 5:
        {
            const SetItemsRecord* set = DataTblsGetSetItemsRecord(static_cast<std::int32_t>(index));
            if (!set)
                break;
            sCopy(name, kNameMax, bare);
            if (!set->wStringIndex || set->wStringIndex == ITEM_AFFIXES_STRING_MISSING)
                break;
            UChar line[kNameMax];
            // A personalised item gets the possessive in place of the set format, not inside it.
            if (!InvPersonalizeItemName(item, line, kNameMax, sString(set->wStringIndex)))
                InvFormatString(line, kNameMax, sString(kSetItem), {sString(set->wStringIndex)});
            sAppendBreak(name, kNameMax);
            sAppend(name, kNameMax, line);
            break;
        }
        case 6:
        case 8:
        case 9:
        {
            sRareText(a, INV_FORMAT_SLOT_SIZE, ItemsGetRarePrefix(item));
            sRareText(b, INV_FORMAT_SLOT_SIZE, ItemsGetRareSuffix(item));
            UChar line[kNameMax], own[kNameMax];
            InvFormatString(line, kNameMax, sString(kRare), {a, b});
            if (InvPersonalizeItemName(item, own, kNameMax, line))
                sCopy(line, kNameMax, own);
            sCopy(name, kNameMax, bare);
            sAppendBreak(name, kNameMax);
            sAppend(name, kNameMax, line);
            break;
        }
        case 7:
        {
            const UniqueItemsRecord* unique = DataTblsGetUniqueItemsRecord(static_cast<std::int32_t>(index));
            if (!unique)
            {
                sCopy(name, kNameMax, bare);
                break;
            }
            if (!row->nSkipName)
            {
                sCopy(name, kNameMax, bare);
                sAppendBreak(name, kNameMax);
            }
            UChar line[kNameMax], own[kNameMax];
            // This name does not pass through InvFormatString, so its tag has to be removed here.
            sCopy(line, kNameMax, InvSkipGrammarTag(sString(unique->wStringIndex)));
            if (InvPersonalizeItemName(item, own, kNameMax, line))
                sCopy(line, kNameMax, own);
            sAppend(name, kNameMax, line);
            break;
        }
        default:
            // A quality no item of ours has shows the base name.
            sCopy(name, kNameMax, bare);
            break;
        }
    }
    if (whole && (flags & ITEMFLAG_PERSONALIZED))
    {
        UChar own[kNameMax];
        sInflect(item, own, kNameMax, name, kNameMax);
        sCopy(name, kNameMax, own);
    }
    if (row->nQuest)
    {
        // The item's stored difficulty is compared with the game's: stored 0 in a game of
        // difficulty 1 is behind and takes colour 1. Without nQuestDiffCheck an item is never
        // behind.
        const bool behind = row->nQuestDiffCheck && StatsGetUnitStat(item, kStatQuestDifficulty, 0) <
                                                        static_cast<std::int32_t>(GetGameDifficulty());
        if (behind)
            ColorizeText(name, kNameMax, 1);
        else if (ItemsGetCode(item) != ExcelMakeCode("leg"))
            ColorizeText(name, kNameMax, 4);
    }
    sCopy(output, size, name);
}
