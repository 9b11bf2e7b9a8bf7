/*
 * Reads the older layouts of the character image into a CharImage, walking one offset through the
 * sections in stored order, each helper advancing it past what it has read. Damage in the header,
 * fixed sections, stats or skills refuses the image with the code the client hears. From the item
 * lists on, damage ends the reading instead: what came before is kept, cutShort is set, a drop is
 * noted and the character loads. Version 71 has its own item records and hireling block; later
 * versions share the current item list reader. Skill bytes and hireling experience are converted
 * to today's numbering on the way.
 */
#include "server/char_versions.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/byte_order.h"
#include "tables/hirelings.h"
#include "tables/items/items.h"
#include "util/bit_buffer.h"
#include "util/excel_index.h"

namespace
{
constexpr std::uint32_t kItemFlagLong = 0x100000;
constexpr std::uint32_t kItemFlagShort = 0x200000;
constexpr std::uint32_t kItemFlagEar = 0x10000;
// The record without the long flag takes 25 bytes whatever it holds: the item form reads 195 bits
// and the ear form at most 196, both of which round up to 25 bytes.
constexpr std::uint32_t kOldRecordBytes = 25;
constexpr const char* kPremature = "Premature end of save data.";

// Returns the code it is given, so a check can set the reason and refuse in one statement. The
// reason is optional.
std::uint32_t sRefuse(std::string* why, const char* text, std::uint32_t code)
{
    if (why)
        *why = text;
    return code;
}

bool sTag(const std::uint8_t* image, std::uint32_t size, std::uint32_t at, const char* tag)
{
    // The comparison of at with size comes first because the subtraction is unsigned and would
    // wrap to a huge remainder for an offset past the end.
    return at <= size && size - at >= 2 && image[at] == tag[0] && image[at + 1] == tag[1];
}

// The old bit-packed record at *at (after its tag); false when it runs past the image or
// names no item of the tables.
bool sParseOldItem(const std::uint8_t* image, std::uint32_t size, std::uint32_t* at, CharItem* out)
{
    BitBuffer bits;
    // The caller has already matched and skipped the two tag bytes, so *at is within the image and
    // this subtraction cannot wrap. Fields are consumed strictly in order, which is why values
    // nobody keeps are still read.
    BitBufferInit(&bits, const_cast<std::uint8_t*>(image + *at), size - *at);
    auto get = [&](int n) { return BitBufferReadBits(&bits, n); };
    const std::uint32_t flags = get(32);
    std::uint32_t code = 0;
    std::uint32_t used = 0;
    // Two flags choose the layout. With the long flag the record holds the item's code itself and
    // its length follows from the bits read; without it the record holds a table index and has a
    // fixed length.
    if (flags & kItemFlagLong)
    {
        get(10); // version
        if (flags & kItemFlagShort)
        {
            // The short form has no count of socketed items, so innerCount stays 0 and the list
            // reader expects no records behind it.
            out->bodyLoc = std::uint8_t(get(5));
            out->mode = std::uint8_t(get(3));
            out->x = std::uint16_t(get(5));
            out->y = std::uint16_t(get(3));
            out->page = std::uint8_t(get(8));
            if (flags & kItemFlagEar)
            {
                get(3);
                get(8);
                // All 16 name characters are present in this form, so they are read without
                // stopping at a zero; the length is taken from the bits consumed.
                for (int i = 0; i < 16; ++i)
                    get(7);
                code = ExcelMakeCode("ear");
            }
            else
                code = get(32);
        }
        else
        {
            code = get(32);
            out->bodyLoc = std::uint8_t(get(5));
            out->innerCount = get(3);
            get(12); // level
            out->mode = std::uint8_t(get(3));
            get(4);  // quality
            get(20); // quantity
            get(16); // durability and its maximum
            out->x = std::uint16_t(get(5));
            out->y = std::uint16_t(get(3));
            get(10); // quality index
            get(32); // unit seed
            get(32); // item seed
            out->page = std::uint8_t(get(8));
        }
        used = BitBufferGetBytesUsed(&bits);
    }
    else
    {
        out->bodyLoc = std::uint8_t(get(5));
        if (flags & kItemFlagEar)
        {
            get(10);
            out->mode = std::uint8_t(get(3));
            out->x = std::uint16_t(get(5));
            out->y = std::uint16_t(get(3));
            get(10); // class
            out->page = std::uint8_t(get(8));
            get(8); // name level
            // Stops at the terminating zero, so the number of bits read depends on the name. That
            // does not disturb the next record, because this form advances by the fixed record
            // size.
            for (int i = 0; i < 16 && get(7) != 0; ++i)
            {
            }
            code = ExcelMakeCode("ear");
        }
        else
        {
            out->innerCount = get(3);
            get(12);
            // Older records name the item by a signed index into an old ordering. The lookup table
            // turns it into today's row, and a negative index or a missing row ends as code 0,
            // which is refused below.
            const std::int32_t oldIndex = BitBufferReadSignedBits(&bits, 10);
            out->mode = std::uint8_t(get(3));
            get(4);
            get(20);
            get(16);
            out->x = std::uint16_t(get(5));
            out->y = std::uint16_t(get(3));
            get(10);
            get(32);
            get(32);
            out->page = std::uint8_t(get(8));
            const std::int32_t index = oldIndex < 0 ? -1 : DataTblsGetItemLookupValue(oldIndex);
            const ItemsRecord* row = index < 0 ? nullptr : DataTblsGetItemRecord(std::uint32_t(index));
            code = row ? row->dwCode : 0;
        }
        used = kOldRecordBytes;
    }
    // *at moves only after all these checks pass. The code must also be known to today's tables,
    // even when the record was readable in length.
    if (bits.overflow || used > size - *at || !code || DataTblsGetItemIndexFromCode(code) < 0)
        return false;
    out->code = code;
    *at += used;
    return true;
}

// A version-71 item list: every record, top-level and socketed, behind its own tag.
bool sReadOldItemList(const std::uint8_t* image, std::uint32_t size, std::uint32_t* at, int ownerKind,
                      std::vector<CharItem>* out)
{
    if (!sTag(image, size, *at, "JM") || size - *at < 4)
        return false;
    // The count covers top-level records; socketed ones are counted by their parent's innerCount.
    const std::uint32_t count = ReadLe16(image + *at + 2);
    *at += 4;
    out->clear();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // Taken before the tag, so the bytes kept for the item run from its own tag to the end of
        // its last socketed record.
        const std::uint32_t start = *at;
        CharItem item;
        if (!sTag(image, size, *at, "JM"))
            return false;
        *at += 2;
        if (!sParseOldItem(image, size, at, &item))
            return false;
        // A player's items may have mode 0, 1, 2 or 4, those of a corpse mode 0 or 1. Mode 6, the
        // mode required of socketed records, is also accepted at top level once the list holds an
        // item, but not as its first record.
        const bool placeable = ownerKind == 0 ? (item.mode <= 2 || item.mode == 4) : item.mode <= 1;
        if (!placeable && !(item.mode == 6 && !out->empty()))
            return false;
        // Socketed records are parsed to prove them readable and to find where they end; their
        // summary is discarded and their bytes stay inside the parent's.
        for (std::uint32_t s = 0; s < item.innerCount; ++s)
        {
            CharItem socketed;
            if (!sTag(image, size, *at, "JM"))
                return false;
            *at += 2;
            if (!sParseOldItem(image, size, at, &socketed) || socketed.mode != 6)
                return false;
        }
        item.bytes.assign(image + start, image + *at);
        item.oldRecord = true;
        out->push_back(std::move(item));
    }
    return true;
}

// Picks the record format by version. In version 71 an unreadable record fails the list at once
// and no drop is noted for it, while the newer reader can leave out single items and go on. On
// failure the items already read stay in *out.
bool sReadList(const std::uint8_t* image, std::uint32_t size, std::uint32_t* at, std::uint32_t version,
               int ownerKind, std::vector<CharItem>* out, std::string* why, std::vector<CharDrop>* drops = nullptr)
{
    if (version == CHAR_OLD_FIRST_VERSION)
    {
        if (sReadOldItemList(image, size, at, ownerKind, out))
            return true;
        if (why)
            *why = "an old item record cannot be read";
        return false;
    }
    return CharReadItemList(image, size, at, version, ownerKind, out, why, drops, ownerKind ? "corpse" : "items");
}

std::uint32_t sReadHeader(const std::uint8_t* image, std::uint32_t size, const CharReadRules& rules, CharImage* c,
                          std::string* why)
{
    // This must come first: the reads below use fixed offsets and do not check the size again.
    if (size < CHAR_OLD_HEADER_BYTES)
        return sRefuse(why, "the image is shorter than its header", 9);
    if (ReadLe32(image) != CHAR_IMAGE_MAGIC)
        return sRefuse(why, "the image has no image mark", 1);
    if (ReadLe16(image + 32) != CHAR_OLD_HEADER_BYTES)
        return sRefuse(why, "the header size is wrong", 14);
    c->version = ReadLe32(image + 4);
    if (c->version < CHAR_OLD_FIRST_VERSION || c->version > 96)
        return sRefuse(why, "the version is not one this reader knows", 1);
    std::memcpy(c->name, image + 8, 15);
    c->name[15] = 0;
    // A null client name means the image's own name is accepted, but an empty one is refused.
    // Otherwise the first 15 characters must match without regard to case.
    if (rules.clientName && !*rules.clientName)
        return sRefuse(why, "the client has no character name", 14);
    if (!c->name[0] || (rules.clientName && strncasecmp(c->name, rules.clientName, 15) != 0))
        return sRefuse(why, "the character name is not the client's", 1);
    const std::uint32_t status = ReadLe32(image + 24);
    const bool expansion = status & CHAR_STATUS_EXPANSION;
    // Bits 8-12 of the status count progress and decide which difficulty may be entered.
    const std::uint32_t progress = (status >> 8) & 0x1F;
    if (expansion && !rules.expansionGame)
        return sRefuse(why, "an expansion character in a classic game", 24);
    if (!expansion && rules.expansionGame)
        return sRefuse(why, "a classic character in an expansion game", 23);
    if (!(status & CHAR_STATUS_HARDCORE) && rules.hardcoreGame)
        return sRefuse(why, "a character that is not hardcore in a hardcore game", 19);
    // Tested before the game's kind, so a dead hardcore character gets code 21 even in a game that
    // is not hardcore, where a living one gets 20.
    if ((status & CHAR_STATUS_HARDCORE) && (status & CHAR_STATUS_DEAD))
        return sRefuse(why, "a dead hardcore character", 21);
    if ((status & CHAR_STATUS_HARDCORE) && !rules.hardcoreGame)
        return sRefuse(why, "a hardcore character in a game that is not hardcore", 20);
    if (progress < 8 && rules.difficulty >= 2)
        return sRefuse(why, "hell is not reached yet", 18);
    // Nightmare needs progress 4, or 5 for an expansion character. With progress 4 a classic
    // character passes and an expansion character is refused with 17.
    if (progress < 8 && rules.difficulty == 1 && (progress < 4 || (expansion && progress < 5)))
        return sRefuse(why, "nightmare is not reached yet", 17);
    // Read as signed, so a stored 0xFFFF becomes -1 and fails the range check before the value is
    // narrowed to a byte.
    const std::int16_t charClass = std::int16_t(ReadLe16(image + 34));
    if (charClass < 0 || charClass >= CHAR_CLASSES)
        return sRefuse(why, "the character class is out of range", 9);
    c->charClass = std::uint8_t(charClass);
    c->oldValue89 = ReadLe16(image + 89);
    c->oldValue91 = ReadLe32(image + 91);
    // Copies 27 bytes into a 28-byte field; the last byte keeps the zero from the fresh CharImage
    // and ends the text.
    std::memcpy(c->oldText, image + 95, 27);
    c->saveBytes[0] = image[123];
    c->saveBytes[1] = image[124];
    c->saveBytes[2] = image[125];
    c->mapSeed = ReadLe32(image + 126);
    // Bit 13 is the weapon-set switch here. It moves to bit 0 of saveFlags and is cleared from the
    // status, so the state is held in one place.
    c->status = status & ~std::uint32_t{0x2000};
    c->saveFlags = (status >> 13) & 1;
    // A new character consists of the header alone, so reading ends before the place and skill
    // bytes, and the caller expects no sections after it.
    if (status & CHAR_STATUS_NEW)
    {
        c->newCharacter = true;
        c->expansionSections = expansion;
        return 0;
    }
    const std::uint8_t place = image[88];
    // The high four bits are the difficulty and the low four the act; 47 is 0x2F, which limits the
    // difficulty to 2.
    if (place > 47)
        return sRefuse(why, "the act and difficulty byte is out of range", 9);
    const std::uint8_t act = place & 0x0F;
    const std::uint8_t difficulty = place >> 4;
    // An act above 4 is stored as 0, and 0x80 marks the difficulty played. For example 0x13 gives
    // progress[1] = 0x83, and 0x17 gives 0x80.
    if (difficulty < CHAR_DIFFICULTIES)
        c->progress[difficulty] = std::uint8_t((act <= 4 ? act : 0) | 0x80);
    // Eight pairs of skill byte and side byte fill bytes 70-85. These are hotkeys 0-7; the second
    // eight come from the trailer of versions 73 and up.
    for (int i = 0; i < 8; ++i)
        c->hotkeys[i] = CharMakeHotkey(CharOldSkill(image[70 + 2 * i]), image[71 + 2 * i] ? 1 : 0, 0);
    const std::int32_t left = CharOldSkill(image[86]);
    const std::int32_t right = CharOldSkill(image[87]);
    c->activeSkills[0] = CharMakeHotkey(left, 1, 0);
    c->activeSkills[1] = CharMakeHotkey(right, 0, 0);
    return 0;
}

bool sReadOldStats(const std::uint8_t* image, std::uint32_t size, std::uint32_t* at, CharImage* c)
{
    if (!sTag(image, size, *at, "gf") || size - *at < 5)
        return false;
    // Each set bit of the mask announces one 32-bit value, in rising stat order, which keeps the
    // list sorted. Mask 0x0005 means stats 0 and 2, so the section is 5 + 8 = 13 bytes long. A
    // failure here refuses the whole image.
    const std::uint32_t mask = ReadLe16(image + *at + 2);
    std::uint32_t p = *at + 5;
    c->stats.clear();
    for (int i = 0; i < 16; ++i)
        if (mask & (1u << i))
        {
            if (size - p < 4)
                return false;
            c->stats.push_back({std::uint16_t(i), 0, std::int32_t(ReadLe32(image + p))});
            p += 4;
        }
    *at = p;
    return true;
}

// The hireling block of versions 72-91; 0, or the code refusing the image.
std::uint32_t sReadHireling(const std::uint8_t* image, std::uint32_t size, std::uint32_t* at, CharImage* c,
                            std::string* why)
{
    // A zero byte means no hireling and is the whole block. The caller has checked that at least
    // one byte is left. The caller tests the result for non-zero only and cuts the reading short,
    // so the 10 does not reach the client.
    if (image[*at] == 0)
    {
        ++*at;
        return 0;
    }
    if (size - *at < 18)
        return sRefuse(why, "the hireling record runs past the image", 10);
    const std::uint8_t* h = image + *at;
    c->hireling = {ReadLe32(h + 2), ReadLe32(h + 6), ReadLe16(h + 10), ReadLe16(h + 12), ReadLe32(h + 14)};
    *at += 18;
    const int expansion = (c->status & CHAR_STATUS_EXPANSION) ? 1 : 0;
    if (!DataTblsGetHirelingRecord(expansion, c->hireling.id, 1))
        return sRefuse(why, "the hireling's kind is not in the hireling table", 10);
    // Experience from before version 90 follows the old curve and is raised to today's threshold
    // for the same level. The table check above comes first because the conversion looks up the
    // same kind.
    if (c->version < 90)
        c->hireling.experience = CharOldHirelingExperience(expansion, c->hireling.id, c->hireling.experience);
    // Today's header marks a hireling by a non-zero seed, name or experience.
    if (!CharHirelingPresent(c->hireling))
        c->hireling.experience = 1;
    if (!sReadList(image, size, at, c->version, 1, &c->hirelingItems, why, &c->drops))
        return 10;
    // A hireling brings its sections with it, even when the status lacks the expansion bit.
    c->expansionSections = true;
    return 0;
}
} // namespace

std::int32_t CharOldSkill(std::uint8_t b)
{
    if (b == 255)
        return -1;
    // Only 156-216 were renumbered: 156 becomes 221 and 216 becomes 281, while 155 and 217 stay as
    // they are.
    return b >= 156 && b <= 216 ? b + 65 : b;
}

std::uint32_t CharOldHirelingExpRate(std::uint32_t id, std::uint32_t level)
{
    // The middle rate includes both bounds. For id 0 that is 100 up to level 24, 200 from 25 to 48
    // and 400 from 49.
    auto three = [&](std::uint32_t a, std::uint32_t b, std::uint32_t lo, std::uint32_t mid, std::uint32_t hi) {
        return level < a ? lo : level <= b ? mid : hi;
    };
    switch (id)
    {
    case 0:
    case 1:
        return three(25, 48, 100, 200, 400);
    case 2:
    case 3:
        return level < 49 ? 220 : 440;
    case 4:
    case 5:
    case 12:
    case 13:
    case 14:
    case 21:
    case 23:
        return 480;
    case 6:
    case 7:
    case 8:
        return three(31, 54, 105, 210, 420);
    case 9:
    case 10:
    case 11:
        return level < 55 ? 230 : 460;
    case 15:
    case 17:
        return three(37, 60, 110, 220, 440);
    case 16:
        return three(37, 60, 115, 230, 260);
    case 18:
    case 20:
        return level < 61 ? 230 : 460;
    case 19:
        return level < 61 ? 240 : 480;
    case 22:
        return 500;
    case 24:
    case 25:
        return three(42, 74, 220, 440, 880);
    case 26:
    case 27:
        return level < 75 ? 460 : 920;
    default:
        return 960;
    }
}

std::uint32_t CharOldHirelingExperience(int expansion, std::uint32_t id, std::uint32_t experience)
{
    // Stands when the experience reaches every threshold tried, so the level is capped at 98.
    std::uint32_t level = 98;
    for (std::uint32_t k = 0; k + 1 < 98; ++k)
    {
        // The old threshold for level k + 2; the first one above the experience gives level k + 1.
        // For id 0 with 2,000 experience, level 2 needs 100 * 3 * 6 = 1,800 and level 3 needs 100
        // * 4 * 9 = 3,600, so the level is 2.
        const std::uint64_t t = std::uint64_t(CharOldHirelingExpRate(id, k + 2)) * (k + 3) * (6 + 3 * k);
        if (t > experience)
        {
            level = k + 1;
            break;
        }
    }
    const HirelingRecord* row = DataTblsGetHirelingRecord(expansion, std::int32_t(id), std::int32_t(level));
    if (!row || row->dwExpPerLvl < 0)
        return experience;
    // Today's threshold for that level, 12 times the row's rate at level 2. The experience is
    // raised to it if lower and otherwise kept, so the conversion does not cost a level. The
    // product is formed in 64 bits and clamped, since it can exceed 32.
    const std::uint64_t threshold = std::uint64_t(level) * level * (level + 1) * std::uint64_t(row->dwExpPerLvl);
    return std::uint32_t(std::min<std::uint64_t>(std::max<std::uint64_t>(experience, threshold), 0xFFFFFFFFu));
}

std::uint32_t CharImageReadOld(const std::uint8_t* image, std::uint32_t size, const CharReadRules& rules,
                               CharImage* out, std::string* why)
{
    *out = CharImage{};
    // A null image gets the same code and reason as one that is too large.
    if (!image || size > CHAR_IMAGE_LIMIT)
        return sRefuse(why, "the image is larger than the image limit", 14);
    if (std::uint32_t code = sReadHeader(image, size, rules, out, why))
        return code;
    if (out->newCharacter)
        return 0;
    std::uint32_t at = CHAR_OLD_HEADER_BYTES;
    std::uint32_t internal = 0;
    // This shared reader reports an internal code, which has to be translated; the codes given
    // directly in this function are already the client's.
    if (!CharReadFixedSections(image, size, &at, out, &internal, why))
        return CharReturnedCode(internal);
    if (!sReadOldStats(image, size, &at, out))
        return sRefuse(why, "the stat section is missing or damaged", 4);
    const int skills = CharClassSkillCount(out->charClass);
    // The section has no count of its own: its length is the skill count today's tables give for
    // the class, one byte for each skill.
    if (!sTag(image, size, at, "if") || size - at < 2 + std::uint32_t(skills))
        return sRefuse(why, "the skill section is missing or damaged", 5);
    out->skills.assign(image + at + 2, image + at + 2 + skills);
    out->skillCount = std::uint8_t(skills);
    at += 2 + std::uint32_t(skills);
    // From the item lists on, damage ends the reading: what was read is kept and the
    // character loads.
    auto cut = [out](const std::string& reason) -> std::uint32_t
    {
        // Returns 0, the accepting code, so the caller must look at cutShort and drops to learn
        // that something was lost.
        out->cutShort = true;
        out->drops.push_back({"the rest of the image", reason});
        return 0;
    };
    // Kept apart from *why, because damage from here on is reported as a drop of an accepted image
    // and not as a refusal.
    std::string damage;
    if (!sReadList(image, size, &at, out->version, 0, &out->items, &damage, &out->drops))
        return cut(damage);
    // Today's image holds one corpse. Without item prices here, the one with the most
    // items stands for the most valuable (the later one on equal counts), as a save keeps it.
    if (!sTag(image, size, at, "JM") || size - at < 4)
        return cut("the corpse list is missing or damaged");
    const std::uint32_t corpses = ReadLe16(image + at + 2);
    at += 4;
    for (std::uint32_t i = 0; i < corpses; ++i)
    {
        if (size - at < 12)
            return cut("a corpse runs past the image");
        const std::uint32_t x = ReadLe32(image + at + 4);
        const std::uint32_t y = ReadLe32(image + at + 8);
        at += 12;
        // A local list, so a corpse whose records break off does not replace a complete one found
        // earlier.
        std::vector<CharItem> items;
        if (!sReadList(image, size, &at, out->version, 1, &items, &damage, &out->drops))
            return cut(damage);
        // Corpses with 3, 5 and 5 items leave the third in place. An empty corpse is passed over
        // and does not set hasCorpse.
        if (items.empty() || items.size() < out->corpseItems.size())
            continue;
        out->hasCorpse = true;
        out->corpseX = x;
        out->corpseY = y;
        out->corpseItems = std::move(items);
    }
    out->expansionSections = (out->status & CHAR_STATUS_EXPANSION) != 0;
    // An image may end right after the corpses. It is accepted with a note for the log, and
    // nothing counts as cut short.
    if (at == size)
        return (out->readNote = kPremature), 0;
    if (out->version == CHAR_OLD_FIRST_VERSION)
    {
        // The earliest hireling block names no hireling kind: it cannot be restored as it was.
        if (!sTag(image, size, at, "JM") || size - at < 8)
            return cut("the hireling block is damaged");
        const std::uint32_t seed = ReadLe32(image + at + 2);
        const std::uint16_t nameId = ReadLe16(image + at + 6);
        // Both values must be set for a hireling to count. The kind is stored as 0xFFFF since the
        // block has none, and the 8 bytes are skipped either way.
        if (seed && nameId)
        {
            out->hireling = {0, seed, nameId, 0xFFFF, 0};
            out->expansionSections = true;
        }
        at += 8;
    }
    else if (sReadHireling(image, size, &at, out, &damage))
        return cut(damage);
    if (out->version >= 73)
    {
        if (at == size)
            return (out->readNote = kPremature), 0;
        // Eight hotkey entries of 6 bytes, of which the first two (skill and side) are used; from
        // version 82 two 32-bit skills for the other weapon set follow, making 56 bytes.
        const std::uint32_t need = 48 + (out->version >= 82 ? 8 : 0);
        if (size - at < need)
            return cut("the hotkey trailer runs past the image");
        for (int i = 0; i < 8; ++i)
            out->hotkeys[8 + i] =
                CharMakeHotkey(CharOldSkill(image[at + 6 * i]), image[at + 6 * i + 1] ? 1 : 0, 0);
        if (out->version >= 82)
        {
            // These are full 32-bit skill ids, so they do not pass through CharOldSkill as the
            // byte-sized ones do. A negative value gives an empty entry.
            const std::int32_t left = std::int32_t(ReadLe32(image + at + 48));
            const std::int32_t right = std::int32_t(ReadLe32(image + at + 52));
            out->activeSkills[2] = CharMakeHotkey(left, 1, 0);
            out->activeSkills[3] = CharMakeHotkey(right, 0, 0);
        }
        at += need;
    }
    // Leftover bytes do not refuse the image or set cutShort, since every known section was read;
    // they are reported as a drop.
    if (at != size)
        out->drops.push_back({"the bytes after the last section", "no section explains them"});
    return 0;
}
