/*
 * Turns the bytes of a character image into a CharImage and back, and takes items and stats from
 * live units for one. Writing moves a bounded cursor through header, fixed sections, stats, skills
 * and item lists, and fills in size and checksum last. Reading checks the header, then moves one
 * offset through the same sections: a fault up to the skills refuses the character, while one from
 * the item lists on is noted in the drops and the character still loads. The header's class, skill
 * count and hireling decide how later sections are read, so the order matters.
 */
#include "server/char_image.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "base/crc32.h"
#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_stream.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "platform/byte_order.h"
#include "server/audit.h"
#include "server/char_versions.h"
#include "tables/items/item_stats.h"
#include "tables/items/items.h"
#include "tables/skills.h"
#include "util/bit_buffer.h"

namespace
{
// Internal reader codes; CharReturnedCode maps them to what the client hears.
enum : std::uint32_t
{
    // Values 8 to 14 have no name here because CharStatusCheck returns them as plain numbers. All
    // of them are indexes into the table in CharReturnedCode, so a changed number changes the
    // client's answer too.
    IN_OK = 0,
    IN_TRAILING = 1,
    IN_NEW_WITH_MORE = 2,
    IN_NO_NAME = 3,
    IN_SHORT = 4,
    IN_SIZE = 5,
    IN_CHECKSUM = 6,
    IN_VERSION_OR_NAME = 7,
    IN_QUESTS = 15,
    IN_WAYPOINTS = 16,
    IN_INTROS = 17,
    IN_STATS = 18,
    IN_SKILLS = 19,
    IN_ITEMS = 20,
    IN_CORPSE = 21,
    IN_HIRELING = 22,
    IN_GOLEM = 23,
};

// The checksum lies at byte 12, after the mark at 0, the version at 4 and the size at 8.
constexpr std::uint32_t kChecksumAt = 8 + 4;
// The skill that must have a level before sReadExpansion keeps a golem item.
constexpr int kGolemSkill = 90;
// An item whose second flag word has this bit is never saved.
constexpr std::uint32_t kNeverSaved = 0x8000;

// The result is false in each case, so a reader can return it directly, or write "sFail(...),
// code" to note the reason and return another value. A null why is allowed.
bool sFail(std::string* why, const char* text)
{
    if (why)
        *why = text;
    return false;
}

// Compares as many bytes as the tag has and knows no end of the image, so the caller checks first
// that those bytes are there.
bool sTag(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, std::strlen(tag)) == 0; }

// A writer cursor that refuses to pass its room.
struct Out
{
    std::uint8_t* p;
    std::uint32_t room;
    std::uint32_t at = 0;
    // The first test keeps room - at from wrapping. With room 100 and at 98, two bytes fit and
    // three do not.
    bool fits(std::uint32_t n) const { return at <= room && room - at >= n; }
    // Moves the cursor without a check of its own; each caller has to know the room is there, by
    // fits or by a bit buffer that did not overflow.
    std::uint8_t* take(std::uint32_t n)
    {
        std::uint8_t* q = p + at;
        at += n;
        return q;
    }
};

// A scratch item the stream fills to prove a record readable.
struct ScratchItem
{
    Unit* unit;
    // Built with no game, so reading a record touches no hosted game's items.
    ScratchItem()
    {
        unit = UnitsAlloc(0, UNIT_ITEM);
        ItemsAllocData(0, unit);
        UnitsAllocStaticPosition(unit);
        StatsAllocUnitStatsEx(unit, 0, nullptr, nullptr);
    }
    ~ScratchItem()
    {
        // Reading may or may not have given the item an inventory. The parts go before the unit,
        // since they are reached through it.
        if (unit->inventory)
            InventoryFree(unit->inventory);
        ItemsFreeData(0, unit);
        UnitsFreeStaticPosition(unit);
        UnitsFree(unit);
    }
    // A copy would hold the same unit and free it a second time.
    ScratchItem(const ScratchItem&) = delete;
    ScratchItem& operator=(const ScratchItem&) = delete;
};

// The difference decides how far a reader gets: a list steps over a Bad record and goes on, but
// ends at an Unmeasured one because the next record's start is unknown.
enum class Record
{
    Ok,         // an item the stream reads
    Bad,        // its length is known, but it makes no item
    Unmeasured, // not even its length can be learnt
};

// One record at `at`: its length, summary and socketed count.
Record sMeasureRecord(const std::uint8_t* image, std::uint32_t size, std::uint32_t at, std::uint32_t version,
                      ItemStreamSummary* summary, std::uint32_t* used, std::uint32_t* inner)
{
    *used = 0;
    *inner = 0;
    // The test of at comes first, so size - at cannot wrap. The header is peeked before the full
    // read, since its summary also serves a record that turns out Bad.
    if (at >= size || !ItemsPeekStreamHeader(image + at, size - at, 1, summary, version))
        return Record::Unmeasured;
    // Lives only for this call; the caller gets the length, the summary and the count, and the
    // unit is freed on each way out.
    ScratchItem scratch;
    // Starts as a failure, so a read that does not report success counts as one.
    int error = 1;
    std::uint32_t count = 0;
    *used = ItemsReadFromBuffer(scratch.unit, image + at, size - at, 1, &count, version, &error);
    // A length of zero would leave a list standing still, and one past the end would move the
    // offset out of the image.
    if (*used == 0 || *used > size - at)
        return Record::Unmeasured;
    // A record that makes no item still says how many socketed records follow it.
    *inner = error ? summary->innerCount : count;
    // The length is usable here, so the record can be stepped over even though its item cannot be
    // made.
    if (error || summary->baseIndex < 0 || !ItemsGetBaseRecord(scratch.unit))
        return Record::Bad;
    return Record::Ok;
}

// A top-level record with its socketed records at *at. Ok and Bad advance *at past all of
// them (Bad with the reason in *why); Unmeasured leaves *at where the damage starts.
Record sReadRecord(const std::uint8_t* image, std::uint32_t size, std::uint32_t* at, std::uint32_t version,
                   CharItem* out, std::string* why)
{
    // Kept so that the bytes of the item and all its socketed records can be copied as one span at
    // the end.
    const std::uint32_t start = *at;
    ItemStreamSummary summary{};
    std::uint32_t used = 0, inner = 0;
    const Record head = sMeasureRecord(image, size, *at, version, &summary, &used, &inner);
    if (head == Record::Unmeasured)
        return sFail(why, "an item record cannot be read"), head;
    *out = CharItem{};
    // An item with no base row gets code 0, and CharDropName then leaves out the code in brackets.
    const ItemsRecord* base =
        summary.baseIndex >= 0 ? DataTblsGetItemRecord(std::uint32_t(summary.baseIndex)) : nullptr;
    out->code = base ? base->dwCode : 0;
    out->flags = summary.flags;
    out->mode = summary.mode;
    out->bodyLoc = summary.bodyLoc;
    out->page = summary.page;
    out->x = summary.x;
    out->y = summary.y;
    out->innerCount = inner;
    *at += used;
    // A record that makes no item may have been read short of its end (a stat id beyond the
    // table ends its reading there): the records after it start at the next record tag.
    if (head == Record::Bad)
        while (*at + 1 < size && !sTag(image + *at, "JM"))
            ++*at;
    // Holds the verdict on the whole group. The loop below goes on after a fault, since the
    // socketed records must be passed for the offset to reach the next top-level item.
    Record result = head;
    if (head == Record::Bad)
        sFail(why, base ? "the item record is damaged" : "the item's code names no item");
    // Socketed records follow their holder directly: an item with two of them is three records in
    // a row, with inner 2, and counts as one entry in its list.
    for (std::uint32_t i = 0; i < inner; ++i)
    {
        ItemStreamSummary socketed{};
        std::uint32_t innerUsed = 0, deeper = 0;
        const Record r = sMeasureRecord(image, size, *at, version, &socketed, &innerUsed, &deeper);
        // The offset has already passed the holder and the socketed records read so far, so it
        // stands at the one that failed.
        if (r == Record::Unmeasured)
            return sFail(why, "a socketed item record cannot be read"), r;
        *at += innerUsed;
        // The first fault sets the reason and later ones do not replace it. A socketed record must
        // lie in mode 6 and announce no socketed records of its own, so items nest one level deep.
        if (result == Record::Ok && (r == Record::Bad || deeper || socketed.mode != 6))
        {
            result = Record::Bad;
            sFail(why,
                  r == Record::Bad ? "a socketed item record is damaged" : "a socketed item is not in a socket");
        }
    }
    // The span is kept byte for byte, socketed records included, and sWriteItems puts it back
    // without encoding the item anew.
    out->bytes.assign(image + start, image + *at);
    return result;
}

// ---- writer sections ----

void sPutHotkey(std::uint8_t* p, CharHotkey h)
{
    WriteLe16(p, h.word);
    WriteLe16(p + 2, h.itemPosition);
}

bool sWriteHeader(const CharImage& c, Out& o, std::uint32_t saveTime, std::uint32_t* code)
{
    // strnlen stops at the end of the field even when no zero byte is there. Fifteen letters at
    // most leave the sixteenth byte zero, which ends the name for a reader.
    const std::size_t nameLength = strnlen(c.name, sizeof c.name);
    if (nameLength < 1 || nameLength > 15 || c.charClass >= CHAR_CLASSES)
        return (*code = CHAR_WRITE_BAD_CHARACTER), false;
    if (!o.fits(CHAR_HEADER_BYTES))
        return (*code = CHAR_WRITE_NO_ROOM), false;
    std::uint8_t* h = o.take(CHAR_HEADER_BYTES);
    // Whatever is not set below stays zero, among it the size and checksum fields, which
    // CharImageWrite fills once the length is known, and the hireling fields when there is no
    // hireling.
    std::memset(h, 0, CHAR_HEADER_BYTES);
    WriteLe32(h, CHAR_IMAGE_MAGIC);
    WriteLe32(h + 4, CHAR_IMAGE_VERSION);
    h[16] = c.saveFlags & 1;
    std::memcpy(h + 20, c.name, nameLength);
    WriteLe32(h + 36, c.status);
    h[40] = c.charClass;
    // sReadHeader takes this byte as the stat count and the next as the number of skill levels, so
    // byte 42 must agree with what sWriteSkills writes.
    h[41] = 16;
    h[42] = static_cast<std::uint8_t>(CharClassSkillCount(c.charClass));
    h[43] = c.level;
    WriteLe32(h + 44, c.headerValue44);
    WriteLe32(h + 48, saveTime);
    WriteLe32(h + 52, 0xFFFFFFFF);
    for (int i = 0; i < CHAR_HOTKEYS; ++i)
        sPutHotkey(h + 56 + 4 * i, c.hotkeys[i]);
    for (int i = 0; i < 4; ++i)
        sPutHotkey(h + 120 + 4 * i, c.activeSkills[i]);
    std::memcpy(h + 136, c.appearance, 16);
    std::memcpy(h + 152, c.appearanceColors, 16);
    std::memcpy(h + 168, c.progress, 3);
    WriteLe32(h + 171, c.mapSeed);
    if (CharHirelingPresent(c.hireling))
    {
        WriteLe32(h + 175, c.hireling.flags);
        WriteLe32(h + 179, c.hireling.seed);
        WriteLe16(h + 183, c.hireling.nameOffset);
        WriteLe16(h + 185, c.hireling.id);
        WriteLe32(h + 187, c.hireling.experience);
    }
    h[207] = c.saveBytes[0];
    return true;
}

bool sWriteFixed(const CharImage& c, Out& o)
{
    // One check covers the three sections, so the takes below need none.
    if (!o.fits(CHAR_QUEST_BYTES + CHAR_WAYPOINT_BYTES + CHAR_INTRO_BYTES))
        return false;
    std::uint8_t* q = o.take(CHAR_QUEST_BYTES);
    // Ten bytes of head come before the quest data: the tag, the number 6, which the reader
    // insists on, and the section's length.
    std::memcpy(q, "Woo!", 4);
    WriteLe32(q + 4, 6);
    WriteLe16(q + 8, CHAR_QUEST_BYTES);
    std::memcpy(q + 10, c.quests, sizeof c.quests);
    std::uint8_t* w = o.take(CHAR_WAYPOINT_BYTES);
    // Bytes in the section that no later copy covers go out as zero, not as what the buffer held
    // before.
    std::memset(w, 0, CHAR_WAYPOINT_BYTES);
    std::memcpy(w, "WS", 2);
    WriteLe32(w + 2, 1);
    WriteLe16(w + 6, CHAR_WAYPOINT_BYTES);
    // The records stand 24 bytes apart behind an 8-byte head, the first at 8, the second at 32.
    // CharReadFixedSections uses the same spacing.
    for (int d = 0; d < CHAR_DIFFICULTIES; ++d)
        std::memcpy(w + 8 + 24 * d, c.waypoints[d], CHAR_WAYPOINT_RECORD_BYTES);
    std::uint8_t* n = o.take(CHAR_INTRO_BYTES);
    // Stored low byte first, as the bytes 01 77. The introductions follow at 4 and the news at 28.
    WriteLe16(n, 0x7701);
    WriteLe16(n + 2, CHAR_INTRO_BYTES);
    std::memcpy(n + 4, c.introduced, sizeof c.introduced);
    std::memcpy(n + 28, c.news, sizeof c.news);
    return true;
}

std::int64_t sClamp(std::int64_t v, int width, bool isSigned)
{
    // A value of 32 bits fits as it is. For less, it is held to the field's range, since cutting
    // its high bits would change it: 1500 in 10 unsigned bits becomes 1023 here, where a plain cut
    // would leave 476. Signed, 8 bits hold -128 to 127.
    if (width >= 32)
        return v;
    const std::int64_t lo = isSigned ? -(std::int64_t{1} << (width - 1)) : 0;
    const std::int64_t hi = isSigned ? (std::int64_t{1} << (width - 1)) - 1 : (std::int64_t{1} << width) - 1;
    return std::clamp(v, lo, hi);
}

bool sWriteStats(const CharImage& c, Out& o)
{
    if (!o.fits(2))
        return false;
    std::memcpy(o.take(2), "gf", 2);
    BitBuffer bits;
    // The bit buffer gets just the room that is left, so running out shows as its overflow flag,
    // tested once after the loop.
    BitBufferInit(&bits, o.p + o.at, o.room - o.at);
    const std::int32_t rows = DataTblsGetItemStatCostCount();
    int written = 0;
    for (const CharStat& s : c.stats)
    {
        // A stat without a row or without save bits is left out, because sReadStats refuses the
        // whole section when it meets one. The count stops at 512, as many as CharTakeStats
        // collects.
        if (s.stat >= rows || written >= 512)
            continue;
        const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(s.stat);
        if (!row || row->nCsvBits == 0)
            continue;
        const int width = std::min<int>(row->nCsvBits, 32);
        // Each entry is a 9-bit id, a layer if the row has a parameter width, then the value. No
        // length is stored, so the reader must find the same widths in its stat table.
        BitBufferWriteBits(&bits, s.stat, 9);
        if (row->nCsvParam)
            BitBufferWriteBits(&bits, s.layer, std::min<int>(row->nCsvParam, 16));
        const bool isSigned = (row->dwFlags & ITEM_STAT_FLAG_CSV_SIGNED) != 0;
        BitBufferWriteBits(&bits, static_cast<std::uint32_t>(sClamp(s.value, width, isSigned)), width);
        ++written;
    }
    // The end mark takes the place of an id and tells the reader to stop. The padding after it
    // lets the skill section start on a whole byte.
    BitBufferWriteBits(&bits, ITEM_STREAM_STAT_END, 9);
    BitBufferAlignByte(&bits);
    if (bits.overflow)
        return false;
    // No fits is needed: without an overflow the bits lie within the room handed to the buffer.
    o.take(BitBufferGetBytesUsed(&bits));
    return true;
}

bool sWriteSkills(const CharImage& c, Out& o)
{
    // The class sets the count, as it does for the header byte, not the vector: missing levels are
    // written as 0 and surplus ones are left off.
    const int n = CharClassSkillCount(c.charClass);
    if (!o.fits(2 + std::uint32_t(n)))
        return false;
    std::memcpy(o.take(2), "if", 2);
    std::uint8_t* p = o.take(std::uint32_t(n));
    for (int i = 0; i < n; ++i)
        p[i] = i < int(c.skills.size()) ? c.skills[std::size_t(i)] : 0;
    return true;
}

// 0, CHAR_WRITE_NO_ROOM, or `failure` for a record the writer cannot carry.
std::uint32_t sWriteItems(const std::vector<CharItem>& items, Out& o, std::uint32_t failure)
{
    // The count is stored in 16 bits; a longer list would be written with a wrong count.
    if (items.size() > 0xFFFF)
        return failure;
    if (!o.fits(4))
        return CHAR_WRITE_NO_ROOM;
    std::uint8_t* head = o.take(4);
    std::memcpy(head, "JM", 2);
    // Counts top-level items only, as socketed records travel inside their holder's bytes.
    WriteLe16(head + 2, static_cast<std::uint32_t>(items.size()));
    for (const CharItem& item : items)
    {
        // Such an item fails the whole write. Skipping it would leave the count already written
        // one too high, and the reader would take the next section for an item.
        if (item.oldRecord || item.bytes.empty())
            return failure;
        if (!o.fits(std::uint32_t(item.bytes.size())))
            return CHAR_WRITE_NO_ROOM;
        std::memcpy(o.take(std::uint32_t(item.bytes.size())), item.bytes.data(), item.bytes.size());
    }
    return 0;
}

std::uint32_t sWriteTail(const CharImage& c, Out& o)
{
    if (std::uint32_t code = sWriteItems(c.items, o, CHAR_WRITE_ITEMS))
        return code;
    // A corpse needs 4 bytes of list head and 12 of its own, hence 16; without one the head alone
    // is written, with count 0.
    if (!o.fits(c.hasCorpse ? 16 : 4))
        return CHAR_WRITE_NO_ROOM;
    std::uint8_t* corpse = o.take(4);
    std::memcpy(corpse, "JM", 2);
    WriteLe16(corpse + 2, c.hasCorpse ? 1 : 0);
    if (c.hasCorpse)
    {
        // A zero word, then the position. The reader skips the first word and takes x at 4 and y
        // at 8.
        std::uint8_t* at = o.take(12);
        WriteLe32(at, 0);
        WriteLe32(at + 4, c.corpseX);
        WriteLe32(at + 8, c.corpseY);
        if (std::uint32_t code = sWriteItems(c.corpseItems, o, CHAR_WRITE_CORPSE_ITEMS))
            return code;
    }
    // Without the expansion sections the image ends with the corpse list.
    if (!c.expansionSections)
        return 0;
    if (!o.fits(2))
        return CHAR_WRITE_NO_ROOM;
    std::memcpy(o.take(2), "jf", 2);
    // The list carries no flag of its own: sReadExpansion applies the same test to the hireling
    // fields of the header. If the two tests differed, the golem tag would be read as an item
    // list, or the list as the golem tag.
    if (CharHirelingPresent(c.hireling))
        if (std::uint32_t code = sWriteItems(c.hirelingItems, o, CHAR_WRITE_HIRELING_ITEMS))
            return code;
    // Unlike an item in a list, a golem item that cannot be written does not fail the save; the
    // flag is written as 0 and the item is left out.
    const bool golem = c.hasGolemItem && !c.golemItem.oldRecord && !c.golemItem.bytes.empty();
    const std::uint32_t golemBytes = golem ? std::uint32_t(c.golemItem.bytes.size()) : 0;
    if (!o.fits(3 + golemBytes))
        return CHAR_WRITE_NO_ROOM;
    std::uint8_t* g = o.take(3);
    std::memcpy(g, "kf", 2);
    g[2] = golem ? 1 : 0;
    if (golem)
        std::memcpy(o.take(golemBytes), c.golemItem.bytes.data(), golemBytes);
    return 0;
}

// ---- reader sections ----

bool sReadStats(const std::uint8_t* image, std::uint32_t size, std::uint32_t* at, std::uint32_t version,
                std::uint32_t statCount, CharImage* out, std::string* why)
{
    // Relies on *at being no greater than size, as the sections before leave it; otherwise the
    // subtraction would wrap and pass.
    if (size - *at < 2 || !sTag(image + *at, "gf"))
        return sFail(why, "the stat section has no tag");
    *at += 2;
    out->stats.clear();
    // Versions below 95 store a bit mask and then a 4-byte value for each set bit, lowest bit
    // first. With 16 stats the mask takes (16 + 7) / 8 = 2 bytes; mask bytes 05 00 mean stats 0
    // and 2, followed by 8 bytes of values.
    if (version < 95)
    {
        const std::uint32_t maskBytes = (statCount + 7) / 8;
        if (size - *at < maskBytes)
            return sFail(why, "the stat mask runs past the image");
        const std::uint8_t* mask = image + *at;
        *at += maskBytes;
        for (std::uint32_t i = 0; i < statCount; ++i)
            if (mask[i / 8] & (1u << (i % 8)))
            {
                if (size - *at < 4)
                    return sFail(why, "a stat value runs past the image");
                out->stats.push_back({std::uint16_t(i), 0, std::int32_t(ReadLe32(image + *at))});
                *at += 4;
            }
        return true;
    }
    BitBuffer bits;
    // The cast only satisfies the bit buffer's parameter; the image is read, not written.
    BitBufferInit(&bits, const_cast<std::uint8_t*>(image + *at), size - *at);
    const std::int32_t rows = DataTblsGetItemStatCostCount();
    for (;;)
    {
        const std::uint32_t id = BitBufferReadBits(&bits, 9);
        // Tested before the id is used, because bits read past the end say nothing about a stat.
        if (bits.overflow)
            return sFail(why, "the stat list runs past the image");
        if (id == std::uint32_t(ITEM_STREAM_STAT_END))
            break;
        const ItemStatCostRecord* row =
            std::int32_t(id) < rows ? DataTblsGetItemStatCostRecord(std::int32_t(id)) : nullptr;
        // Without a row the width of the value is unknown, so the entries after it cannot be found
        // and the section fails as a whole.
        if (!row || row->nCsvBits == 0)
            return sFail(why, "the stat list names a stat that is not saved");
        const int width = std::min<int>(row->nCsvBits, 32);
        std::int32_t layer = 0;
        if (row->nCsvParam)
            layer = BitBufferReadSignedBits(&bits, std::min<int>(row->nCsvParam, 32));
        // A signed field narrower than 32 bits needs its top bit extended: eight set bits give -1,
        // where an unsigned read gives 255. At 32 bits the cast gives the same result.
        const bool isSigned = width < 32 && (row->dwFlags & ITEM_STAT_FLAG_CSV_SIGNED);
        const std::int32_t value =
            isSigned ? BitBufferReadSignedBits(&bits, width) : std::int32_t(BitBufferReadBits(&bits, width));
        if (bits.overflow)
            return sFail(why, "the stat list runs past the image");
        out->stats.push_back({std::uint16_t(id), std::uint16_t(layer), value});
    }
    // The reader never aligns: aligning clears the next byte, which is the caller's image.
    *at += BitBufferGetBytesUsed(&bits);
    return true;
}

bool sReadSkills(const std::uint8_t* image, std::uint32_t size, std::uint32_t* at, std::uint32_t count,
                 CharImage* out, std::string* why)
{
    if (size - *at < 2 || !sTag(image + *at, "if"))
        return sFail(why, "the skill section has no tag");
    *at += 2;
    // The count is the header's byte 42, not the class table's, so the section's length follows
    // what the image itself declares.
    if (size - *at < count)
        return sFail(why, "the skill levels run past the image");
    out->skills.assign(image + *at, image + *at + count);
    *at += count;
    return true;
}

// The corpse list; false when the reading cannot go on past it.
bool sReadCorpse(const std::uint8_t* image, std::uint32_t size, std::uint32_t* at, std::uint32_t version,
                 CharImage* out, std::string* why)
{
    // Cleared before the first test, so a failure here leaves no corpse behind.
    out->hasCorpse = false;
    out->corpseItems.clear();
    if (size - *at < 4 || !sTag(image + *at, "JM"))
        return sFail(why, "the corpse list has no tag");
    const std::uint32_t count = ReadLe16(image + *at + 2);
    *at += 4;
    // CharImage has room for one corpse, so a second cannot be carried and the reading stops here.
    if (count > 1)
        return sFail(why, "the corpse list holds more than one corpse");
    if (count == 0)
        return true;
    if (size - *at < 12)
        return sFail(why, "the corpse runs past the image");
    out->hasCorpse = true;
    out->corpseX = ReadLe32(image + *at + 4);
    out->corpseY = ReadLe32(image + *at + 8);
    *at += 12;
    // Owner kind 1 applies the corpse's narrower choice of places. If the list breaks off, the
    // corpse stays with the items read before the damage.
    return CharReadItemList(image, size, at, version, 1, &out->corpseItems, why, &out->drops, "corpse");
}

// The hireling and golem sections; false when the reading cannot go on past them.
bool sReadExpansion(const std::uint8_t* image, std::uint32_t size, std::uint32_t* at, std::uint32_t version,
                    CharImage* out, std::string* why)
{
    out->expansionSections = false;
    out->hirelingItems.clear();
    out->hasGolemItem = false;
    // An image that ends here is accepted, with expansionSections false. A single byte left over
    // is reported by CharImageReadCurrent, as the offset stays before it.
    if (size - *at < 2)
        return true;
    if (!sTag(image + *at, "jf"))
        return sFail(why, "the hireling section has no tag");
    *at += 2;
    out->expansionSections = true;
    // Uses the hireling read from the header, which must therefore be filled in before this runs.
    if (CharHirelingPresent(out->hireling) &&
        !CharReadItemList(image, size, at, version, 1, &out->hirelingItems, why, &out->drops, "hireling"))
        return false;
    // An image may also end after the hireling; the character then has no golem item.
    if (size - *at < 2)
        return true;
    if (!sTag(image + *at, "kf"))
        return sFail(why, "the golem section has no tag");
    if (size - *at < 3)
        return sFail(why, "the golem section has no flag");
    const std::uint8_t flag = image[*at + 2];
    *at += 3;
    if (!flag)
        return true;
    CharItem golem;
    std::string reason;
    const Record r = sReadRecord(image, size, at, version, &golem, &reason);
    // This failure ends the reading, so the drops get two entries: this one with the exact reason,
    // and the caller's for the rest of the image.
    if (r == Record::Unmeasured)
    {
        out->drops.push_back({"golem item", reason});
        return sFail(why, "the golem item cannot be measured");
    }
    // Past this point the offset is beyond the record, so losing the golem item does not stop the
    // reading. The skill test looks at the levels sReadSkills has stored, so it depends on the
    // skills having been read.
    if (r == Record::Bad)
        out->drops.push_back({CharDropName("golem", 0, golem.code), reason});
    else if (!CharSkillHeld(*out, kGolemSkill))
        out->drops.push_back({CharDropName("golem", 0, golem.code), "the character lacks the golem skill"});
    else
    {
        out->hasGolemItem = true;
        out->golemItem = std::move(golem);
    }
    return true;
}

CharHotkey sHotkey(const std::uint8_t* p) { return {ReadLe16(p), ReadLe16(p + 2)}; }

std::uint32_t sReadHeader(const std::uint8_t* image, std::uint32_t size, const CharReadRules& rules, CharImage* c,
                          std::string* why)
{
    // Must come first: every fixed offset below, up to byte 207, counts on a whole header being
    // there.
    if (size < CHAR_HEADER_BYTES)
        return sFail(why, "the image is shorter than its header"), IN_SHORT;
    if (size > CHAR_IMAGE_LIMIT)
        return sFail(why, "the image is larger than the image limit"), IN_SIZE;
    // Runs over the whole image before its fields are used, so damage anywhere gives this code and
    // not a misleading one from a later test.
    if (CharImageChecksum(image, size) != ReadLe32(image + kChecksumAt))
        return sFail(why, "the checksum does not match"), IN_CHECKSUM;
    // The stored length has to match exactly; an image with bytes added or cut is refused here
    // even when its checksum agrees.
    if (ReadLe32(image + 8) != size)
        return sFail(why, "the size field differs from the image size"), IN_SIZE;
    c->version = ReadLe32(image + 4);
    if (c->version < 92 || c->version > 96)
        return sFail(why, "the version is not one this reader knows"), IN_VERSION_OR_NAME;
    // Takes 15 bytes and sets the zero itself, so the name ends even if the image holds no zero
    // byte there.
    std::memcpy(c->name, image + 20, 15);
    c->name[15] = 0;
    // A null client name means no comparison is wanted, while an empty one is an error.
    if (rules.clientName && !*rules.clientName)
        return sFail(why, "the client has no character name"), IN_NO_NAME;
    // Upper and lower case count as equal, and the image's own spelling is the one kept.
    if (!c->name[0] || (rules.clientName && strncasecmp(c->name, rules.clientName, 15) != 0))
        return sFail(why, "the character name is not the client's"), IN_VERSION_OR_NAME;
    c->status = ReadLe32(image + 36);
    // Only the low 16 bits are judged. The code is already an internal one, so it goes back
    // unchanged.
    if (std::uint32_t code = CharStatusCheck(c->status & 0xFFFF, rules, why))
        return code;
    c->charClass = image[40];
    // Only classes 0-6 have a class row and a skill list.
    if (c->charClass >= CHAR_CLASSES)
        return sFail(why, "the character class is out of range"), IN_SHORT;
    c->statCount = image[41];
    c->skillCount = image[42];
    c->level = image[43];
    c->saveFlags = image[16] & 1;
    c->headerValue44 = ReadLe32(image + 44);
    c->saveTime = ReadLe32(image + 48);
    for (int i = 0; i < CHAR_HOTKEYS; ++i)
        c->hotkeys[i] = sHotkey(image + 56 + 4 * i);
    for (int i = 0; i < 4; ++i)
        c->activeSkills[i] = sHotkey(image + 120 + 4 * i);
    std::memcpy(c->appearance, image + 136, 16);
    std::memcpy(c->appearanceColors, image + 152, 16);
    std::memcpy(c->progress, image + 168, 3);
    c->mapSeed = ReadLe32(image + 171);
    c->hireling = {ReadLe32(image + 175), ReadLe32(image + 179), ReadLe16(image + 183), ReadLe16(image + 185),
                   ReadLe32(image + 187)};
    c->saveBytes[0] = image[207];
    // A new character is a header and nothing else, the form CharImageWrite gives one, so a single
    // byte more is refused.
    if (c->status & CHAR_STATUS_NEW)
    {
        if (size != CHAR_HEADER_BYTES)
            return sFail(why, "a new character's image holds more than its header"), IN_NEW_WITH_MORE;
        c->newCharacter = true;
    }
    return IN_OK;
}
} // namespace

CharImage::CharImage()
{
    // Each appearance slot starts as 0xFF, so a character whose appearance was never set is
    // written with 0xFF there, not 0.
    std::memset(appearance, 0xFF, sizeof appearance);
    std::memset(appearanceColors, 0xFF, sizeof appearanceColors);
}

int CharClassSkillCount(int charClass)
{
    // A class out of range gives 0 and does not reach the table; a negative count is raised to 0,
    // so callers can use the result as a length.
    return charClass >= 0 && charClass < CHAR_CLASSES ? std::max(0, DataTblsGetClassSkillCount(charClass)) : 0;
}

bool CharSkillHeld(const CharImage& image, std::int32_t skill)
{
    // Level i in the image belongs to skill i of the class list, so both are walked together, up
    // to the shorter one. Without a list no skill is held.
    const std::uint16_t* list = DataTblsGetClassSkillList(image.charClass);
    const int n = std::min<int>(CharClassSkillCount(image.charClass), int(image.skills.size()));
    for (int i = 0; list && i < n; ++i)
        if (list[i] == skill && image.skills[std::size_t(i)])
            return true;
    return false;
}

CharImage CharNewCharacter(const char* name, std::uint8_t charClass, bool expansion)
{
    CharImage c;
    // A longer name is cut to fit with its closing zero. A null name becomes empty, which
    // sWriteHeader later refuses.
    std::snprintf(c.name, sizeof c.name, "%s", name ? name : "");
    c.charClass = charClass;
    c.status = CHAR_STATUS_NEW | (expansion ? CHAR_STATUS_EXPANSION : 0);
    c.newCharacter = true;
    c.expansionSections = expansion;
    return c;
}

std::uint32_t CharImageChecksum(const std::uint8_t* image, std::uint32_t size)
{
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < size; ++i)
    {
        // The checksum's own four bytes count as 0, so the sum is the same before and after it is
        // stored.
        const std::uint8_t b = i >= kChecksumAt && i < kChecksumAt + 4 ? 0 : image[i];
        // Turns the sum left by one bit, the top bit coming back at the bottom, then adds the
        // byte. The bytes 1, 2, 3 at the start give 1, then 2 + 2 = 4, then 8 + 3 = 11; the order
        // of the bytes therefore matters.
        sum = ((sum << 1) | (sum >> 31)) + b;
    }
    return sum;
}

std::uint32_t CharImageCrc(const std::uint8_t* image, std::uint32_t size)
{
    if (!image || size == 0)
        return 0;
    // The spans below belong to the layout from version 92 on; an older image is summed as it
    // stands.
    const bool current = size >= 8 && ReadLe32(image + 4) >= 92;
    std::uint32_t state = 0;
    // As long as the longest span, 8 bytes; a longer span would need more zeros here.
    const std::uint8_t zeros[8] = {};
    std::uint32_t at = 0;
    ZCrc32(nullptr, 0, &state, ZCRC32_START);
    // Spans taken as 0: the checksum, the save time and the word after it, the map seed.
    const std::uint32_t spans[][2] = {{12, 4}, {48, 8}, {171, 4}};
    if (current)
        for (const auto& span : spans)
        {
            // The spans are in rising order, so once one starts past the end the later ones do
            // too.
            if (span[0] >= size)
                break;
            ZCrc32(image + at, span[0] - at, &state, ZCRC32_FEED);
            // A span may be cut by the end of the image: with size 50, the one at 48 feeds 2
            // zeros, and the last feed below gets no bytes.
            const std::uint32_t n = std::min(span[1], size - span[0]);
            ZCrc32(zeros, n, &state, ZCRC32_FEED);
            at = span[0] + n;
        }
    ZCrc32(image + at, size - at, &state, ZCRC32_FEED);
    return ZCrc32(nullptr, 0, &state, ZCRC32_FINISH);
}

std::uint32_t CharImageWrite(const CharImage& image, std::uint8_t* out, std::uint32_t room, std::uint32_t saveTime,
                             std::uint32_t* code)
{
    std::uint32_t local = 0;
    // Lets the code below set a result whether or not the caller asked for one.
    std::uint32_t& result = code ? *code : local;
    result = CHAR_WRITE_OK;
    // The room is capped at the limit even for a larger buffer, because sReadHeader refuses a
    // bigger image.
    Out o{out, std::min(room, CHAR_IMAGE_LIMIT)};
    if (!sWriteHeader(image, o, saveTime, &result))
        return 0;
    if (!image.newCharacter)
    {
        // By now the name and class are accepted, so room is the one thing these three can fail
        // for. The buffer may hold a part of the image after a failure; the returned 0 marks it as
        // unusable.
        if (!sWriteFixed(image, o) || !sWriteStats(image, o) || !sWriteSkills(image, o))
            return (result = CHAR_WRITE_NO_ROOM), 0;
        if ((result = sWriteTail(image, o)) != CHAR_WRITE_OK)
            return 0;
    }
    // The size goes in before the checksum, since the checksum covers the size field.
    WriteLe32(out + 8, o.at);
    WriteLe32(out + kChecksumAt, CharImageChecksum(out, o.at));
    return o.at;
}

std::vector<std::uint8_t> CharImageWriteVector(const CharImage& image, std::uint32_t saveTime, std::uint32_t* code)
{
    std::vector<std::uint8_t> out(CHAR_IMAGE_LIMIT);
    // The buffer starts at the full limit and shrinks to the bytes written; a failed write returns
    // 0 and so leaves the vector empty.
    out.resize(CharImageWrite(image, out.data(), CHAR_IMAGE_LIMIT, saveTime, code));
    return out;
}

std::uint32_t CharStatusCheck(std::uint32_t status, const CharReadRules& rules, std::string* why)
{
    const bool expansion = status & CHAR_STATUS_EXPANSION;
    // The first rule broken decides the code: expansion, then hardcore, then difficulty. The
    // numbers are internal codes, so CharImageReadCurrent still maps them; this 8 reaches the
    // client as 24.
    if (expansion && !rules.expansionGame)
        return sFail(why, "an expansion character in a classic game"), 8;
    if (!expansion && rules.expansionGame)
        return sFail(why, "a classic character in an expansion game"), 9;
    if (status & CHAR_STATUS_HARDCORE)
    {
        // Refused in any game, a hardcore one included, as this comes before the game's own kind
        // is looked at.
        if (status & CHAR_STATUS_DEAD)
            return sFail(why, "a dead hardcore character"), 10;
        if (!rules.hardcoreGame)
            return sFail(why, "a hardcore character in a game that is not hardcore"), 11;
    }
    else if (rules.hardcoreGame)
        return sFail(why, "a character that is not hardcore in a hardcore game"), 12;
    // Bits 8 to 12 hold the progress: 0x0500 gives 5, enough for an expansion character in
    // difficulty 1 but not in 2, which takes 10. A classic character needs 4 and 8.
    const std::uint32_t progress = (status >> 8) & 0x1F;
    if (rules.difficulty >= 2 && progress < (expansion ? 10u : 8u))
        return sFail(why, "hell is not reached yet"), 14;
    if (rules.difficulty == 1 && progress < (expansion ? 5u : 4u))
        return sFail(why, "nightmare is not reached yet"), 13;
    return 0;
}

std::uint32_t CharReturnedCode(std::uint32_t internal)
{
    // Indexed by the internal code: 6, a bad checksum, gives 14, and 15, bad quests, gives 2.
    // Several internal codes share one answer, so the client's number does not lead back to the
    // cause. Codes past the table give 1.
    static const std::uint8_t table[27] = {0,  14, 9, 14, 9, 14, 14, 1, 24, 23, 21, 20, 19, 17,
                                           18, 2,  3, 11, 4, 5,  7,  8, 10, 10, 14, 26, 25};
    return internal < 27 ? table[internal] : 1;
}

bool CharReadItemRecord(const std::uint8_t* image, std::uint32_t size, std::uint32_t* at, std::uint32_t version,
                        CharItem* out, std::string* why)
{
    // Unlike sReadRecord, this puts the offset back for a Bad record too, so a caller that gets
    // false stands where it began.
    const std::uint32_t start = *at;
    if (sReadRecord(image, size, at, version, out, why) == Record::Ok)
        return true;
    *at = start;
    return false;
}

std::string CharDropName(const char* list, std::size_t index, std::uint32_t code)
{
    std::string name = std::string(list) + " item " + std::to_string(index);
    std::string text;
    // The code holds its letters lowest byte first: 0x20786168 gives h, a, x and a blank that is
    // skipped, so index 3 of the corpse list reads "corpse item 3 (hax)". Unprintable bytes are
    // left out as well.
    for (int i = 0; i < 4; ++i)
        if (const char c = char(code >> (8 * i)); c > ' ' && c < 127)
            text += c;
    return text.empty() ? name : name + " (" + text + ")";
}

bool CharItemFromUnit(Unit* item, CharItem* out)
{
    std::uint8_t bytes[CHAR_IMAGE_LIMIT];
    // A null item or one without a base row is not written at all; used stays 0 and the call fails
    // below with *out untouched.
    const std::uint32_t used =
        item && ItemsGetBaseRecord(item) ? ItemsWriteToBuffer(item, bytes, sizeof bytes, 1, 1, 0) : 0;
    // The summary is read back from the bytes just written, so the fields in *out agree with what
    // a reader will find in the record.
    ItemStreamSummary summary{};
    if (!used || !ItemsPeekStreamHeader(bytes, used, 1, &summary, CHAR_IMAGE_VERSION))
        return false;
    *out = CharItem{};
    const ItemsRecord* base = ItemsGetBaseRecord(item);
    out->code = base->dwCode;
    out->flags = summary.flags;
    out->mode = summary.mode;
    out->bodyLoc = summary.bodyLoc;
    out->page = summary.page;
    out->x = summary.x;
    out->y = summary.y;
    out->innerCount = item->inventory ? std::uint32_t(InventoryGetSocketedCount(item->inventory)) : 0;
    out->bytes.assign(bytes, bytes + used);
    return true;
}

void CharTakeInventoryItems(Unit* owner, std::vector<CharItem>* out)
{
    out->clear();
    Inventory* inventory = owner ? owner->inventory : nullptr;
    if (!inventory)
        return;
    auto add = [&](Unit* item)
    {
        CharItem record;
        // Skips an empty slot, an item marked as not to be saved and one that makes no record; a
        // failed record is left out without stopping the rest.
        if (item && !(item->flagsEx & kNeverSaved) && CharItemFromUnit(item, &record))
        {
            out->push_back(std::move(record));
            // Told to the audit only once the record is in the list, so an item that was skipped
            // is not logged as saved.
            AuditItemSaved(owner, item);
        }
    };
    // The hand items are held back from the walk below and added after it, so that their order can
    // be chosen.
    Unit* right = InventoryGetItemAtBodyLoc(inventory, INVENTORY_RIGHT_HAND);
    Unit* left = InventoryGetItemAtBodyLoc(inventory, INVENTORY_LEFT_HAND);
    for (Unit* item = InventoryGetFirstItem(inventory); item; item = InventoryGetNextItem(item))
        if (item != right && item != left)
            add(item);
    Unit* active = InventoryGetActiveWeapon(inventory);
    // After the swap, right stands for the active weapon, whichever hand holds it. With an active
    // sword in the left hand and a shield in the right, the list ends sword, shield, cursor item.
    if (active == left)
        std::swap(right, left);
    add(right);
    add(left);
    add(InventoryGetCursorItem(inventory));
}

void CharTakeStats(const Unit* unit, std::vector<CharStat>* out)
{
    out->clear();
    if (!unit || !unit->stats)
        return;
    // At most 512 entries are asked for, the same bound sWriteStats keeps.
    StatEntry entries[512];
    const std::int32_t n = StatsGetListEntries(unit->stats, entries, 512);
    for (std::int32_t i = 0; i < n; ++i)
        out->push_back(
            {std::uint16_t(StatsKeyStat(entries[i].key)), StatsKeyLayer(entries[i].key), entries[i].value});
}

bool CharReadItemList(const std::uint8_t* image, std::uint32_t size, std::uint32_t* at, std::uint32_t version,
                      int ownerKind, std::vector<CharItem>* out, std::string* why, std::vector<CharDrop>* drops,
                      const char* list)
{
    out->clear();
    // The offset is tested against size before the subtraction, since this is also called from
    // outside with an offset of the caller's own.
    if (*at > size || size - *at < 4 || !sTag(image + *at, "JM"))
        return sFail(why, "an item list has no tag");
    const std::uint32_t count = ReadLe16(image + *at + 2);
    *at += 4;
    // The index is the position in the stored list, so it can differ from the position in *out
    // once something was dropped. Without a drops list the losses go unrecorded.
    auto drop = [&](std::size_t i, std::uint32_t code, const std::string& reason)
    {
        if (drops)
            drops->push_back({CharDropName(list, i, code), reason});
    };
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CharItem item;
        std::string reason;
        const Record r = sReadRecord(image, size, at, version, &item, &reason);
        if (r == Record::Unmeasured)
        {
            // With 10 items and damage at index 7, the last 3 are named as lost; the 7 before it
            // have been read, and those accepted remain in *out.
            drop(i, 0, reason + "; the list's last " + std::to_string(count - i) + " item(s) are lost");
            return sFail(why, "an item record cannot be measured");
        }
        // The offset already stands past this record, so the next one can be read.
        if (r == Record::Bad)
        {
            drop(i, item.code, reason);
            continue;
        }
        // Player items lie in the grid, worn, in the belt or on the cursor; a corpse's or a
        // hireling's in the grid, worn, or (a corpse's) on the cursor. A top-level socketed
        // record goes into the item before it when the loader finds a free socket there.
        const bool placeable = item.mode <= 2 || item.mode == 4 || item.mode == 6;
        // Modes 3 and 5 are refused for any owner, and mode 2, the belt, for owner kind 1. The
        // item goes with its socketed records, as they are one entry.
        if (!placeable || (ownerKind == 1 && item.mode == 2))
        {
            drop(i, item.code, "it lies in mode " + std::to_string(item.mode) + ", a place its owner cannot hold");
            continue;
        }
        out->push_back(std::move(item));
    }
    return true;
}

bool CharReadFixedSections(const std::uint8_t* image, std::uint32_t size, std::uint32_t* at, CharImage* out,
                           std::uint32_t* internal, std::string* why)
{
    // Works on a local pointer and moves *at only after all three sections are accepted, so a
    // failure leaves the offset at the quests.
    const std::uint8_t* p = image + *at;
    std::uint32_t left = size - *at;
    if (left < CHAR_QUEST_BYTES || !sTag(p, "Woo!") || ReadLe32(p + 4) != 6)
        return (*internal = IN_QUESTS), sFail(why, "the quest section is missing or damaged");
    std::memcpy(out->quests, p + 10, sizeof out->quests);
    p += CHAR_QUEST_BYTES;
    left -= CHAR_QUEST_BYTES;
    if (left < CHAR_WAYPOINT_BYTES || !sTag(p, "WS"))
        return (*internal = IN_WAYPOINTS), sFail(why, "the waypoint section is missing or damaged");
    for (int d = 0; d < CHAR_DIFFICULTIES; ++d)
    {
        // Each record must start with 0, 0x0101 or 0x0102. The reading stops at the first bad one,
        // with the records before it already copied.
        const std::uint16_t first = ReadLe16(p + 8 + 24 * d);
        if (first != 0 && first != 0x0101 && first != 0x0102)
            return (*internal = IN_WAYPOINTS), sFail(why, "a waypoint record has a bad mark");
        std::memcpy(out->waypoints[d], p + 8 + 24 * d, CHAR_WAYPOINT_RECORD_BYTES);
    }
    p += CHAR_WAYPOINT_BYTES;
    left -= CHAR_WAYPOINT_BYTES;
    if (left < CHAR_INTRO_BYTES || ReadLe16(p) != 0x7701)
        return (*internal = IN_INTROS), sFail(why, "the NPC-introduction section is missing or damaged");
    std::memcpy(out->introduced, p + 4, sizeof out->introduced);
    std::memcpy(out->news, p + 28, sizeof out->news);
    *at += CHAR_QUEST_BYTES + CHAR_WAYPOINT_BYTES + CHAR_INTRO_BYTES;
    return true;
}

std::uint32_t CharImageReadCurrent(const std::uint8_t* image, std::uint32_t size, const CharReadRules& rules,
                                   CharImage* out, std::string* why)
{
    *out = CharImage{};
    std::uint32_t internal = sReadHeader(image, size, rules, out, why);
    // A new character has no further sections, so it returns here with internal code 0, which maps
    // to 0.
    if (internal != IN_OK || out->newCharacter)
        return CharReturnedCode(internal);
    std::uint32_t at = CHAR_HEADER_BYTES;
    if (!CharReadFixedSections(image, size, &at, out, &internal, why))
        return CharReturnedCode(internal);
    if (!sReadStats(image, size, &at, out->version, out->statCount, out, why))
        return CharReturnedCode(IN_STATS);
    if (!sReadSkills(image, size, &at, out->skillCount, out, why))
        return CharReturnedCode(IN_SKILLS);
    // From the item lists on, damage costs what it touches: a list that cannot be read to its
    // end keeps the items before the damage, and the sections after it are lost. The
    // character loads.
    std::string damage;
    // Each part runs only if the one before it succeeded, as it starts where that one left the
    // offset. The game's kind can stand for the character's here, because CharStatusCheck has
    // refused a mismatch.
    const bool whole = CharReadItemList(image, size, &at, out->version, 0, &out->items, &damage, &out->drops) &&
                       sReadCorpse(image, size, &at, out->version, out, &damage) &&
                       (!rules.expansionGame || sReadExpansion(image, size, &at, out->version, out, &damage));
    if (!whole)
    {
        // The result is still 0, so a caller that needs to know about the loss has to look at
        // cutShort or the drops.
        out->cutShort = true;
        out->drops.push_back({"the rest of the image", damage});
        return 0;
    }
    // Bytes no section explains would be dropped unseen at the next save.
    if (at != size)
        out->drops.push_back({"the bytes after the last section", "no section explains them"});
    return 0;
}

std::uint32_t CharImageRead(const std::uint8_t* image, std::uint32_t size, const CharReadRules& rules,
                            CharImage* out, std::string* why)
{
    // This 9 is already the client's code and skips CharReturnedCode, whose table gives the same 9
    // for a short image.
    if (!image || size < 8 || ReadLe32(image) != CHAR_IMAGE_MAGIC)
        return sFail(why, "the image is too short or has no image mark"), 9;
    // Versions from 92 up go to the current reader, which itself refuses those above 96.
    if (ReadLe32(image + 4) > 91)
        return CharImageReadCurrent(image, size, rules, out, why);
    return CharImageReadOld(image, size, rules, out, why);
}
