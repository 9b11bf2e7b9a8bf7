// The stat section of a full item stream: the item's own list, its set bonus lists and its
// runes-word list, each a run of stat entries ended by id 511, with the rules by which
// older stream versions are read.
#include <cstring>
#include <initializer_list>

#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_stream.h"
#include "model/items/item_stream_internal.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "tables/items/item_stats.h"
#include "tables/items/item_types.h"
#include "tables/items/items.h"
#include "tables/skills.h"
#include "util/bit_buffer.h"

namespace
{
// Set list i carries state 165 + i, so the five lists use states 165 to 169, and bit i of the set
// mask stands for the same list.
constexpr std::uint32_t kSetStateFirst = 165;
constexpr int kSetLists = 5;
constexpr std::uint32_t kRunesState = 171;
// Nine bits hold 0 to 511, and 511 is the end mark, so the highest stat id an entry can carry is
// 510.
constexpr std::int32_t kStatIdBits = 9;

// Stats that travel together under one id. The id of the first is followed by its value and then
// by the members' values without ids of their own: 54 is followed by the values of 54, 55 and 56.
struct Group
{
    std::int32_t first;
    std::int32_t members[2];
    int count;
};
// The order of the members is the order of their fields in the stream. sPutList and sReadGroup
// both walk this table, so changing a row changes the format on both sides.
constexpr Group kGroups[] = {{17, {18, 0}, 1}, {48, {49, 0}, 1},  {50, {51, 0}, 1},
                             {52, {53, 0}, 1}, {54, {55, 56}, 2}, {57, {58, 59}, 2}};

// Only the first stat of a group matches. A member met on its own, such as 18, gives null and is
// handled as a plain stat.
const Group* sGroup(std::int32_t stat)
{
    for (const Group& g : kGroups)
        if (g.first == stat)
            return &g;
    return nullptr;
}

// Searches the active chain before the inactive one and returns the first list with this state
// that has all the asked flag bits; other bits may be set too. Null when the item has no extended
// list.
StatList* sFindList(Unit* item, std::uint32_t state, std::uint32_t flags)
{
    StatListEx* ex = item ? StatsAsExtended(item->stats) : nullptr;
    if (!ex)
        return nullptr;
    for (StatList* chain : {ex->activeChain, ex->inactiveChain})
        for (StatList* l = chain; l; l = l->next)
            if (l->state == state && (l->flags & flags) == flags)
                return l;
    return nullptr;
}

// Prefers the list marked inactive, then takes one without that mark, so a set list is found in
// either condition.
StatList* sSetList(Unit* item, int i)
{
    StatList* list = sFindList(item, kSetStateFirst + i, STATLIST_ITEM_PROPERTIES | STATLIST_INACTIVE);
    return list ? list : sFindList(item, kSetStateFirst + i, STATLIST_ITEM_PROPERTIES);
}

// ---- writing ----

void sPutList(BitBuffer* b, const StatList* list)
{
    // One buffer per thread, overwritten by each call; its contents matter only until this
    // function returns.
    static thread_local StatEntry entries[ITEM_STREAM_LIST_LIMIT];
    const std::int32_t n = StatsGetListEntries(list, entries, ITEM_STREAM_LIST_LIMIT);
    // Both arrays are indexed by stat id, which the check against 511 below keeps in range. values
    // is left unset at first and is read only where written is true.
    bool written[512] = {};
    std::int32_t values[512];
    for (std::int32_t i = 0; i < n; ++i)
    {
        const std::int32_t stat = StatsKeyStat(entries[i].key);
        const std::uint16_t param = StatsKeyLayer(entries[i].key);
        const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(stat);
        if (!row || row->nSaveBits == 0 || stat >= ITEM_STREAM_STAT_END)
            continue;
        // The bits below the shift are not saved: with a shift of 8, 2560 is written as 10 and so
        // is 2600.
        const std::int32_t value = entries[i].value >> row->nValShift;
        // Zero needs no entry. The poison count is left out because sReadGroup sets it again after
        // group 57.
        if (value == 0 || (written[stat] && values[stat] == value) || stat == kStatPoisonCount)
            continue;
        ItemStreamPut(b, static_cast<std::uint32_t>(stat), kStatIdBits);
        if (const Group* g = sGroup(stat))
        {
            // The save add moves negative values into the unsigned field: with an add of 20, -5 is
            // stored as 15, and the reader takes 20 off again.
            ItemStreamPut(b, static_cast<std::uint32_t>(value + row->nSaveAdd), row->nSaveBits);
            for (int m = 0; m < g->count; ++m)
            {
                const std::int32_t member = g->members[m];
                const ItemStatCostRecord* mrow = DataTblsGetItemStatCostRecord(member);
                // Members are written even when zero, because the reader expects a field for each
                // member once it has seen the group's id.
                const std::int32_t v = StatsGetListStatValue(list, member, 0);
                ItemStreamPut(b, static_cast<std::uint32_t>(v + (mrow ? mrow->nSaveAdd : 0)),
                              mrow ? mrow->nSaveBits : 0);
                // Marks the member as written, so that its own entry later in the list is skipped
                // when it has the same value.
                written[member] = true;
                values[member] = v;
            }
        }
        else
        {
            // The parameter goes before the value; sReadStreamStat reads them in that order.
            if (row->dwSaveParamBits > 0)
                ItemStreamPut(b, param, static_cast<int>(row->dwSaveParamBits));
            ItemStreamPut(b, static_cast<std::uint32_t>(value + row->nSaveAdd), row->nSaveBits);
        }
        written[stat] = true;
        values[stat] = value;
    }
}

// ---- reading ----

struct StatReader
{
    BitBuffer* b;
    std::uint32_t version;
    std::uint32_t get(int n) { return BitBufferReadBits(b, n); }
    // Streams before version 93 take their widths and adds from the 109 columns of the stat rows.
    bool old() const { return version < 93; }
};

// A stat without a row has width 0, and sAdd gives it an add of 0.
int sWidth(const ItemStatCostRecord* row, bool old)
{
    return row ? (old ? row->nSaveBits109 : row->nSaveBits) : 0;
}
std::int32_t sAdd(const ItemStatCostRecord* row, bool old)
{
    return row ? (old ? row->nSaveAdd109 : row->nSaveAdd) : 0;
}

void sSet(StatList* list, std::int32_t stat, std::int32_t value, std::uint32_t layer)
{
    StatsSetStatInList(list, stat, value, static_cast<std::uint16_t>(layer));
}

// A plain field of the stat's row less its save add, no parameter and no shift.
std::int32_t sPlain(StatReader& r, std::int32_t stat, int widthOverride = -1)
{
    // The override replaces the width only; the add still comes from the row. A negative override
    // means the row's own width.
    const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(stat);
    const int width = widthOverride >= 0 ? widthOverride : sWidth(row, r.old());
    return static_cast<std::int32_t>(r.get(width)) - sAdd(row, r.old());
}

// Reads an ordinary entry: parameter if there is one, then the value less its add, shifted up by
// the row's shift. It mirrors the last branch of sPutList, with the version rules changing id,
// width and add before any bit is read.
void sReadStreamStat(StatReader& r, StatList* list, std::int32_t stat)
{
    // Old streams had several ids for what is one stat now; the stat's own row reads it.
    std::int32_t target = stat;
    // For example, 92, 93 and 94 all end up stored as 93.
    if (r.old())
        switch (stat)
        {
        case 92:
        case 94:
            target = 93;
            break;
        case 95:
        case 97:
            target = 96;
            break;
        case 98:
        case 100:
            target = 99;
            break;
        case 101:
        case 103:
            target = 102;
            break;
        case 104:
        case 106:
            target = 105;
            break;
        default:
            break;
        }
    const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(target);
    int width = sWidth(row, r.old());
    std::int32_t add = sAdd(row, r.old());
    const int paramWidth = r.old() || !row ? 0 : static_cast<int>(row->dwSaveParamBits);
    // These widths and adds replace those of the row. With id 74 the field has 5 bits and an add
    // of 10, so a raw 13 gives 3.
    if (r.version < 90)
    {
        switch (stat)
        {
        case 74:
            add = 10;
            width = 5;
            break;
        case 79:
            add = 20;
            width = 8;
            break;
        case 80:
            add = 20;
            width = 7;
            break;
        case 23:
            width = 5;
            break;
        case 24:
            width = 6;
            break;
        default:
            break;
        }
    }
    // Tests the mapped id, so the old neighbours such as 92 and 94 get 6 bits as well.
    if (r.version < 88 && (target == 93 || target == 96 || target == 99 || target == 102 || target == 105))
        width = 6;
    const std::uint32_t param = paramWidth > 0 ? r.get(paramWidth) : 0;
    const std::int32_t value = static_cast<std::int32_t>(r.get(width)) - add;
    const int shift = row ? row->nValShift : 0;
    // The shift is done unsigned so that a negative value keeps its bit pattern: -2 with a shift
    // of 8 becomes -512.
    sSet(list, target, static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << shift), param);
}

// A skill counts as known when its id is inside the skills table and its description index is
// inside the description table.
bool sSkillKnown(std::uint32_t skill)
{
    if (static_cast<std::int32_t>(skill) >= DataTblsGetSkillsCount())
        return false;
    const SkillsRecord* record = DataTblsGetSkillsRecord(static_cast<std::int32_t>(skill));
    return record && record->wSkilldesc < DataTblsGetSkillDescCount();
}

// The stats that streams before version 93 packed in their own ways; false when the id
// is not one of them.
bool sReadOldStat(StatReader& r, StatList* list, std::int32_t stat)
{
    if (r.version < 90 && stat == 134)
    {
        // The 16 bits are read only to move past them; the presence of the entry is what sets the
        // stat to 1.
        r.get(16);
        sSet(list, kStatFreeze, 1, 0);
        return true;
    }
    if (!r.old())
        return false;
    switch (stat)
    {
    case 83:
    case 84:
    case 85:
    case 86:
    case 87:
    case 179:
    case 180:
    {
        // Ids 83 to 87 become layers 0, 3, 2, 1 and 4 of one stat; 179 and 180 become layers 5 and
        // 6.
        static constexpr std::uint32_t kLayer[] = {0, 3, 2, 1, 4};
        const std::uint32_t layer = stat <= 87 ? kLayer[stat - 83] : (stat == 179 ? 5 : 6);
        sSet(list, kStatClassSkills, static_cast<std::int32_t>(r.get(3)), layer);
        return true;
    }
    case 107:
    case 108:
    case 109:
    case 181:
    case 182:
    case 183:
    case 184:
    case 185:
    case 186:
    case 187:
    {
        // The low 9 bits are the skill and the next 5 the level: 1541 is 3 * 512 + 5, skill 5 at
        // level 3.
        const std::uint32_t field = r.get(14);
        const std::uint32_t skill = field & 0x1FF, level = (field >> 9) & 0x1F;
        const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(107);
        // The highest level today's field for stat 107 can hold: 3 bits give 7, which is also the
        // limit without a row. The test for 32 avoids a shift by the full width.
        const std::uint32_t limit = row ? (row->nSaveBits >= 32 ? 0xFFFFFFFFu : (1u << row->nSaveBits) - 1) : 7;
        // An entry that fails these checks is dropped, but its bits are already consumed and true
        // is returned, so the next id is read from the right place.
        if (level >= 1 && level <= limit && sSkillKnown(skill))
            sSet(list, kStatClassOnlySkill, static_cast<std::int32_t>(level), skill);
        return true;
    }
    case 188:
    case 189:
    case 190:
    case 191:
    case 192:
    case 193:
    {
        const std::uint32_t field = r.get(10);
        const std::uint32_t c = field & 0x1F, value = field >> 5;
        // Old tabs were numbered straight through, three to a class; the layer now steps by 8 per
        // class. Tab 7 becomes 2 * 8 + 1 = 17. Values above 7 are cut to 7.
        sSet(list, kStatSkillTab, static_cast<std::int32_t>(value < 7 ? value : 7), (c / 3) * 8 + c % 3);
        return true;
    }
    case 195:
    case 196:
    case 197:
    case 198:
    case 199:
    case 200:
    case 201:
    case 202:
    case 203:
    {
        const std::uint32_t field = r.get(21);
        const std::uint32_t skill = field & 0x1FF, level = (field >> 9) & 0x1F, chance = (field >> 14) & 0x7F;
        // Three old ids fold into one: 195 to 197, 198 to 200 and 201 to 203.
        const std::int32_t target = stat <= 197 ? 195 : stat <= 200 ? 198 : 201;
        // The layer joins skill and level: skill 10 at level 3 gives 10 * 64 + 3 = 643.
        sSet(list, target, static_cast<std::int32_t>(chance), (skill << 6) | (level & 63));
        return true;
    }
    case 204:
    case 205:
    case 206:
    case 207:
    case 208:
    case 209:
    case 210:
    case 211:
    case 212:
    case 213:
    {
        // The maximum starts at bit 22, so the 29-bit form leaves it 7 bits and the 30-bit form 8.
        const std::uint32_t field = r.get(r.version < 74 ? 29 : 30);
        const std::uint32_t skill = field & 0x1FF, level = (field >> 9) & 0x1F;
        const std::uint32_t charges = (field >> 14) & 0xFF, maximum = (field >> 22) & 0xFF;
        // The number of level bits in the layer comes from the tables here, so skill 10 at level 3
        // gives 643 only when n is 6.
        const int n = DataTblsGetStatParamBits();
        const std::uint32_t mask = n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1;
        // The maximum sits above the low 8 bits: 5 charges of 20 are stored as 20 * 256 + 5 =
        // 5125.
        sSet(list, kStatCharged, static_cast<std::int32_t>((maximum << 8) | charges),
             (skill << n) + (level & mask));
        return true;
    }
    case 126:
        sSet(list, kStatElementalSkills, static_cast<std::int32_t>(r.get(4)), 1);
        return true;
    default:
        return false;
    }
}

// Reads the values in the order sPutList writes them, the first stat and then its members, and
// stores each in layer 0 without a shift.
void sReadGroup(StatReader& r, StatList* list, Unit* item, const Group& g)
{
    // Gives the widths that differ before version 82; -1 lets sPlain use the row's width.
    auto width = [&](std::int32_t stat)
    {
        if (r.version < 82)
            switch (stat)
            {
            case 48:
                return 6;
            case 49:
            case 51:
            case 55:
            case 57:
                return 7;
            case 58:
                return 8;
            default:
                break;
            }
        return -1;
    };
    // This changes the item's own base damage, not the list being filled: 17 raises the maximum
    // side here, and 18 the minimum side below.
    if (g.first == 17)
        ItemsRaiseBaseStatsToMinimum(item, 17);
    sSet(list, g.first, sPlain(r, g.first, width(g.first)), 0);
    for (int m = 0; m < g.count; ++m)
    {
        if (g.members[m] == 18)
            ItemsRaiseBaseStatsToMinimum(item, 18);
        sSet(list, g.members[m], sPlain(r, g.members[m], width(g.members[m])), 0);
    }
    if (g.first == 57)
        sSet(list, kStatPoisonCount, 1, 0);
}

// Old streams wrote one resistance-like value five times; it is one stat now.
void sMergeStat83(StatList* list)
{
    // When layers 0 to 4 all hold the same positive value, they are replaced by one all-skills
    // value: five layers of 2 become a single 2. A single differing layer leaves the list as it
    // was.
    const std::int32_t v = StatsGetListStatValue(list, kStatClassSkills, 0);
    if (v <= 0)
        return;
    for (std::uint16_t layer = 1; layer <= 4; ++layer)
        if (StatsGetListStatValue(list, kStatClassSkills, layer) != v)
            return;
    for (std::uint16_t layer = 0; layer <= 6; ++layer)
        StatsSetStatInList(list, kStatClassSkills, 0, layer);
    StatsSetStatInList(list, kStatAllSkills, v, 0);
}

// One list's entries; false when the list was refused.
bool sReadList(StatReader& r, Unit* item, StatList* list)
{
    // Starts at -1 so that a first entry with id 0 is not taken for a repeated zero.
    std::int32_t previous = -1;
    bool ok = true;
    const std::int32_t rows = DataTblsGetItemStatCostCount();
    for (std::int32_t count = 0;; ++count)
    {
        const std::int32_t stat = static_cast<std::int32_t>(r.get(kStatIdBits));
        if (r.b->overflow)
            return false;
        // Must come before the table check, since the end mark may itself lie beyond the last row.
        if (stat == ITEM_STREAM_STAT_END)
            break;
        // Two zero ids are what a truncated stream reads as; an id beyond the table or more
        // entries than a list holds cannot be skipped over, so the rest is unreadable.
        if ((stat == 0 && previous == 0) || stat >= rows || count >= ITEM_STREAM_LIST_LIMIT)
            return false;
        previous = stat;
        // The old packings get the first look; an id they do not claim goes on to the general
        // rules below.
        if (sReadOldStat(r, list, stat))
            continue;
        // Stats 0 to 3 are stored as read less their add, without the parameter or shift that
        // sReadStreamStat would apply.
        if (stat == 0 || stat == 2)
            sSet(list, stat, sPlain(r, stat), 0);
        else if (stat == 1 || stat == 3)
        {
            sSet(list, stat, sPlain(r, stat), 0);
            // Before version 86, a second value without an id followed stats 1 and 3. It has to be
            // read here, or its bits would be taken for the next id. The one after stat 3 is
            // scaled by 256, so 20 is stored as 5120.
            if (r.version < 86)
            {
                if (stat == 1)
                    sSet(list, kStatMaxMana, sPlain(r, 9), 0);
                else
                    sSet(list, kStatMaxLife,
                         static_cast<std::int32_t>(static_cast<std::uint32_t>(sPlain(r, 7)) << 8), 0);
            }
        }
        else if (const Group* g = sGroup(stat))
            sReadGroup(r, list, item, *g);
        else
            sReadStreamStat(r, list, stat);
        // Values set before the overflow stay in the list; the caller learns of the failure only
        // from the result.
        if (r.b->overflow)
            return false;
    }
    // Runs only after the end mark, because the comparison needs all the layers to have been read.
    if (r.old())
        sMergeStat83(list);
    return ok;
}
} // namespace

// Writes the set mask for set items, the item's own list, the set lists found and the runes-word
// list. ItemsReadStatLists depends on this exact order.
void ItemsWriteStatLists(Unit* item, BitBuffer* writer, int emptyLists)
{
    const bool runes = ItemsTestFlag(item, ITEMFLAG_RUNES_WORD) != 0;
    StatList* sets[kSetLists] = {};
    int n = 0;
    if (ItemsGetQuality(item) == ITEM_QUALITY_SET)
    {
        std::uint32_t mask = 0;
        for (int i = 0; i < kSetLists; ++i)
            if ((sets[i] = sSetList(item, i)))
            {
                mask |= 1u << i;
                // One past the last list found, so gaps are possible: lists 0 and 2 give mask 5
                // and n = 3.
                n = i + 1;
            }
        // Written for every item of set quality, even when it is 0, because the reader decides by
        // quality whether to read it.
        ItemStreamPut(writer, mask, 5);
    }
    auto visit = [&](StatList* list, bool terminate)
    {
        // With emptyLists set the entries are left out but the end marks remain, so the section
        // can still be read.
        if (list && !emptyLists)
            sPutList(writer, list);
        if (terminate)
            ItemStreamPut(writer, ITEM_STREAM_STAT_END, kStatIdBits);
    };
    // The item's own list gets an end mark even when there is no such list.
    visit(sFindList(item, 0, STATLIST_ITEM_PROPERTIES), true);
    // A missing set list has mask bit 0 and no terminator: the reader skips it.
    for (int i = 0; i < n; ++i)
        visit(sets[i], sets[i] != nullptr);
    // The flag decides, not the list: a runes-word item without the list still writes an end mark,
    // which the reader waits for.
    if (runes)
        visit(sFindList(item, kRunesState, STATLIST_ITEM_PROPERTIES), true);
}

// The item's quality and runes-word flag must be set before this call, since they decide which
// parts are read. On failure the lists already filled stay on the item.
int ItemsReadStatLists(Unit* item, BitBuffer* reader, std::uint32_t version)
{
    StatReader r{reader, version};
    std::uint32_t mask = 0;
    // For streams before version 85 no mask is read; it stays 0 and no set list is looked for.
    if (ItemsGetQuality(item) == ITEM_QUALITY_SET && version >= 85)
        mask = r.get(5);
    bool ok = true;
    auto read = [&](std::uint32_t state, std::uint32_t flags)
    {
        StatList* list = ItemStreamOwnList(item, state, flags);
        if (!list || !sReadList(r, item, list))
            ok = false;
        return ok && !reader->overflow;
    };
    if (!read(0, STATLIST_ITEM_PROPERTIES))
        return -1;
    // A list is made and read only for a set bit; a clear bit consumes nothing.
    for (int i = 0; i < kSetLists; ++i)
        if ((mask & (1u << i)) && !read(kSetStateFirst + i, STATLIST_ITEM_PROPERTIES | STATLIST_INACTIVE))
            return -1;
    if (ItemsTestFlag(item, ITEMFLAG_RUNES_WORD) && !read(kRunesState, STATLIST_ITEM_PROPERTIES))
        return -1;
    return 1;
}

// The stat names the occasion, not always the stat that is raised: 17 leads to 22 and 24, for
// example. Without a base record, or for a stat above 31, nothing happens.
void ItemsRaiseBaseStatsToMinimum(Unit* item, std::int32_t stat)
{
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    if (!record || stat > 31)
        return;
    // Only ever raises: with a minimum of 12, a base of 9 becomes 12 and 14 stays. A minimum of 0
    // is passed over.
    auto raise = [&](std::int32_t s, std::int32_t minimum)
    {
        if (minimum != 0 && StatsGetUnitBaseStat(item, s, 0) < minimum)
            StatsSetUnitStat(item, s, minimum, 0);
    };
    // Defence goes to one above the larger of its current value and the record's maximum: with a
    // maximum of 40, 35 becomes 41 and 45 becomes 46.
    if ((stat == 16 || stat == 31) && ItemsCheckItemType(item, ITEM_TYPE_ARMOR) && record->nMaxAc != 0)
    {
        const std::int32_t current = StatsGetUnitBaseStat(item, kStatDefense, 0);
        StatsSetUnitStat(item, kStatDefense, current + 1 > record->nMaxAc + 1 ? current + 1 : record->nMaxAc + 1,
                         0);
    }
    if (!ItemsCheckItemType(item, ITEM_TYPE_WEAPON))
        return;
    const bool throwable = ItemsIsThrowable(item) != 0;
    // The maximum side: the two damage maxima are raised to the record's values, and the missile
    // one only for throwable weapons.
    if (stat == 17 || stat == 22)
    {
        raise(22, record->nMaxDam);
        raise(24, record->n2HandMaxDam);
        if (throwable)
            raise(160, record->nMaxMisDam);
    }
    // The minimum side, by the same pattern.
    if (stat == 18 || stat == 21)
    {
        raise(21, record->nMinDam);
        raise(23, record->n2HandMinDam);
        if (throwable)
            raise(159, record->nMinMisDam);
    }
}
