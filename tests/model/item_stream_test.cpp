// The item stream: items of every form written and read back equal, the clamps and edge
// fields, refusals of bad streams, and the stat section's groups, masks and old versions.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "item_tables.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/items/item_stream.h"
#include "tables/seed.h"
#include "util/bit_buffer.h"

namespace
{
// Every base entry of a list, by key.
std::map<std::uint32_t, std::int32_t> Entries(const StatList* list)
{
    // A map makes the comparison independent of entry order. The key joins stat and layer, so one
    // stat on two layers stays two entries, and a null list equals an empty one.
    std::map<std::uint32_t, std::int32_t> out;
    if (!list)
        return out;
    StatEntry entries[600];
    const std::int32_t n = StatsGetListEntries(list, entries, 600);
    for (std::int32_t i = 0; i < n; ++i)
        out[entries[i].key] = entries[i].value;
    return out;
}

// Looks through both chains because set bonus lists are made inactive. The flag test passes over
// lists of the same state that are not item properties. The unit must have extended stats.
StatList* FindList(Unit* item, std::uint32_t state)
{
    StatListEx* ex = StatsAsExtended(item->stats);
    for (StatList* chain : {ex->activeChain, ex->inactiveChain})
        for (StatList* l = chain; l; l = l->next)
            if (l->state == state && (l->flags & STATLIST_ITEM_PROPERTIES))
                return l;
    return nullptr;
}
} // namespace

// The fixture behind the round trips: write turns an item into bytes, read builds a fresh unit
// from them, and expectSame compares the two. The defaults describe a save without inner items in
// the long form.
class ItemStream : public ItemTables
{
  protected:
    std::vector<std::uint8_t> write(Unit* it, int save = 1, int inner = 0, int shortForm = 0,
                                    std::uint32_t size = 512)
    {
        std::vector<std::uint8_t> bytes(size);
        // A refused write returns 0, so callers test the vector for emptiness instead of looking
        // at an error code.
        const std::uint32_t used = ItemsWriteToBuffer(it, bytes.data(), size, save, inner, shortForm);
        bytes.resize(used);
        return bytes;
    }
    // Strict by default: it expects no error and every byte used. Passing errorOut switches both
    // checks off, for tests that feed bad streams; passing usedOut alone still checks the error.
    Unit* read(const std::vector<std::uint8_t>& bytes, int save = 1, std::uint32_t version = 96,
               int* errorOut = nullptr, std::uint32_t* usedOut = nullptr)
    {
        Unit* it = blank();
        // Starts at a value that is neither success nor the refusal code 1, so a reader that never
        // sets it fails the check.
        int error = -1;
        std::uint32_t inner = 99;
        const std::uint32_t used = ItemsReadFromBuffer(it, bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                                                       save, &inner, version, &error);
        if (errorOut)
        {
            *errorOut = error;
        }
        else
        {
            EXPECT_EQ(error, 0);
        }
        if (usedOut)
        {
            *usedOut = used;
        }
        else if (!errorOut)
        {
            EXPECT_EQ(used, bytes.size());
        }
        return it;
    }
    // The fields a stream carries, compared one by one.
    void expectSame(Unit* a, Unit* b, bool save)
    {
        // The order of arguments matters: the first is the original, from which the expected flags
        // are worked out, and the second is the copy.
        const ItemData* x = ItemsData(a);
        const ItemData* y = ItemsData(b);
        EXPECT_EQ(a->classId, b->classId);
        EXPECT_EQ(x->quality, y->quality);
        EXPECT_EQ(ItemsGetItemLevel(a), ItemsGetItemLevel(b));
        EXPECT_EQ(x->version, y->version);
        EXPECT_EQ(x->qualityIndex, y->qualityIndex);
        EXPECT_EQ(x->autoAffix, y->autoAffix);
        EXPECT_EQ(x->rarePrefix, y->rarePrefix);
        EXPECT_EQ(x->rareSuffix, y->rareSuffix);
        for (int s = 0; s < 3; ++s)
        {
            EXPECT_EQ(x->prefixes[s], y->prefixes[s]) << s;
            EXPECT_EQ(x->suffixes[s], y->suffixes[s]) << s;
        }
        EXPECT_EQ(x->bodyLoc, y->bodyLoc);
        EXPECT_EQ(x->invPage, y->invPage);
        EXPECT_EQ(x->gfxVariant, y->gfxVariant);
        EXPECT_STREQ(x->name, y->name);
        EXPECT_EQ(x->nameLevel, y->nameLevel);
        EXPECT_EQ(a->mode, b->mode);
        EXPECT_EQ(UnitsGetStaticX(a), UnitsGetStaticX(b));
        EXPECT_EQ(UnitsGetStaticY(a), UnitsGetStaticY(b));
        // Unlike the oracle test, this makes no allowance for a hidden SOCKETED flag, so messages
        // about unidentified items must not be compared here.
        const std::uint32_t expected = (x->itemFlags & ~ITEMFLAG_CREATED) | ITEMFLAG_STREAMED |
                                       (ItemsGetCompactSave(a) ? std::uint32_t{ITEMFLAG_COMPACT} : 0u);
        EXPECT_EQ(y->itemFlags, expected);
        // Save words and seed travel in saves alone; a copy made from a message does not have
        // them.
        if (save)
        {
            EXPECT_EQ(x->saveWords[0], y->saveWords[0]);
            EXPECT_EQ(x->saveWords[1], y->saveWords[1]);
            EXPECT_EQ(a->initSeed, b->initSeed);
        }
        // The whole map is compared, so a stat the reader fills in by itself must also be set on
        // the original, or the two differ.
        EXPECT_EQ(Entries(a->stats), Entries(b->stats)) << "base stats";
        // State 0 is the item's own list, 165 to 169 are the set bonuses and 171 is the runes
        // word. A list missing on one side and empty on the other counts as equal.
        for (std::uint32_t state : {0u, 165u, 166u, 167u, 168u, 169u, 171u})
            EXPECT_EQ(Entries(FindList(a, state)), Entries(FindList(b, state))) << "list " << state;
    }

    // A weapon's base damage and speed come from its base record on reading: the original
    // takes them the same way before it is compared.
    void adoptWeaponBase(Unit* it)
    {
        // For a weapon, the seven stats are zeroed, the item is written and read once, and the
        // copy's values are put back on the original. The later comparison therefore covers these
        // stats just as agreement between two reads. Other items are left as they are.
        if (!ItemsCheckItemType(it, ITEM_TYPE_WEAPON))
            return;
        for (std::int32_t stat : {21, 22, 23, 24, 68, 159, 160})
            StatsSetUnitStat(it, stat, 0, 0);
        Unit* first = read(write(it));
        for (std::int32_t stat : {21, 22, 23, 24, 68, 159, 160})
            StatsSetUnitStat(it, stat, StatsGetUnitBaseStat(first, stat, 0), 0);
    }

    Unit* identified(const char* code, std::uint32_t quality)
    {
        // CREATED is set on purpose, so that the comparison shows the writer dropping it.
        Unit* it = item(code);
        ItemsSetQuality(it, quality);
        ItemsSetItemLevel(it, 30);
        ItemsSetVersion(it, 101);
        ItemsSetFlag(it, ITEMFLAG_IDENTIFIED | ITEMFLAG_CREATED, 1);
        it->initSeed = 0x12345678;
        return it;
    }
};

TEST_F(ItemStream, EveryQualityAndFormReadsBackEqual)
{
    using Setup = std::function<Unit*()>;
    // Each case holds a function rather than an item, so the save and the message pass get a fresh
    // one. Otherwise changes the writer stores back during the first pass would reach the second.
    const std::pair<const char*, Setup> cases[] =
        {
            {"low quality weapon", [&]
             {
        Unit* it = identified("swd", ITEM_QUALITY_LOW);
        ItemsSetQualityIndex(it, 2);
        return it;
             }},
            {"normal armour with durability", [&]
             {
        Unit* it = identified("cap", ITEM_QUALITY_NORMAL);
        StatsSetUnitStat(it, 31, 4, 0);
        StatsSetUnitStat(it, 73, 12, 0);
        StatsSetUnitStat(it, 72, 7, 0);
        StatsSetUnitStat(it, 20, 0, 0);
        return it;
             }},
                                        {"superior, socketed, ethereal, personalised", [&]
                                         {
        Unit* it = identified("shd", ITEM_QUALITY_SUPERIOR);
        ItemsSetQualityIndex(it, 5);
        ItemsSetFlag(it, ITEMFLAG_ETHEREAL | ITEMFLAG_PERSONALIZED, 1);
        ItemsSetName(it, "Hildegard");
        StatsSetUnitStat(it, 31, 10, 0);
        // Stats 20 and 67 stand for block and negated speed, which the random test takes from
        // nBlock and nSpeed. They must agree with the shield's base record because all base stats
        // are compared.
        StatsSetUnitStat(it, 20, 20, 0);
        StatsSetUnitStat(it, 67, -10, 0);
        ItemsSetSocketCountRaw(it, 3);
        return it;
                                         }},
        {"magic with automagic and save words", [&]
         {
        Unit* it = identified("amu", ITEM_QUALITY_MAGIC);
        ItemsSetPrefix(it, kSuffixes + 2, 0);
        ItemsSetSuffix(it, 3, 0);
        ItemsSetAutoAffix(it, kBeforeAuto + 1);
        ItemsData(it)->saveWords[0] = 0xDEADBEEF;
        // The second word has to be nonzero for the pair to be written at all.
        ItemsData(it)->saveWords[1] = 1;
        StatList* own = ownList(it);
        StatsSetStatInList(own, 0, 15, 0);
        StatsSetStatInList(own, 39, -20, 0);
        StatsSetStatInList(own, 83, 2, 3);
        // A multiple of 8, so that a value shift of up to three bits loses nothing and the raw
        // values can be compared.
        StatsSetStatInList(own, 214, 5 << 3, 0);
        return it;
         }},
        {"set item with two bonus lists", [&]
         {
        Unit* it = identified("cap", ITEM_QUALITY_SET);
        ItemsSetQualityIndex(it, 0);
        StatsSetUnitStat(it, 31, 4, 0);
        StatsSetStatInList(ownList(it), 2, 3, 0);
        // Bonus lists 165 and 167 without 166 make a gap that must survive: the copy may not close
        // up the states.
        StatsSetStatInList(ownList(it, 165, STATLIST_ITEM_PROPERTIES | STATLIST_INACTIVE), 0, 5, 0);
        StatsSetStatInList(ownList(it, 167, STATLIST_ITEM_PROPERTIES | STATLIST_INACTIVE), 1, 6, 0);
        return it;
         }},
        {"rare with three slots", [&]
         {
        Unit* it = identified("swd", ITEM_QUALITY_RARE);
        ItemsSetRarePrefix(it, 12);
        ItemsSetRareSuffix(it, 200);
        // Prefixes in slots 0 and 2 and a suffix in slot 1 mix full and empty places, so a reader
        // that packed the slots together would be caught.
        ItemsSetPrefix(it, kSuffixes + 1, 0);
        ItemsSetSuffix(it, 2, 1);
        ItemsSetPrefix(it, kSuffixes + 4, 2);
        StatsSetUnitStat(it, 73, 30, 0);
        StatsSetUnitStat(it, 72, 30, 0);
        StatList* own = ownList(it);
        StatsSetStatInList(own, 48, 10, 0);
        StatsSetStatInList(own, 49, 20, 0);
        StatsSetStatInList(own, 57, 3, 0);
        StatsSetStatInList(own, 58, 9, 0);
        StatsSetStatInList(own, 59, 25, 0);
        // The oracle leaves 326 out of its expected entries, but here lists are compared whole, so
        // the copy must end up with 326 at 1 as well.
        StatsSetStatInList(own, 326, 1, 0);
        StatsSetStatInList(own, 300, -7, 0);
        return it;
         }},
        {"unique", [&]
         {
        Unit* it = identified("amu", ITEM_QUALITY_UNIQUE);
        ItemsSetQualityIndex(it, 1);
        return it;
         }},
        {"crafted and tempered rare names", [&]
         {
        Unit* it = identified("amu", ITEM_QUALITY_CRAFTED);
        ItemsSetRarePrefix(it, 1);
        ItemsSetSuffix(it, 1, 2);
        return it;
         }},
        {"tempered", [&]
         {
        Unit* it = identified("amu", ITEM_QUALITY_TEMPERED);
        ItemsSetRarePrefix(it, 3);
        ItemsSetRareSuffix(it, 4);
        return it;
         }},
        {"charm with graphic variant and a prefix", [&]
         {
        Unit* it = identified("cm1", ITEM_QUALITY_NORMAL);
        ItemsSetInvGfxIndex(it, 1);
        ItemsSetPrefix(it, kSuffixes + 3, 0);
        return it;
         }},
        {"stack of books", [&]
         {
        Unit* it = identified("tbk", ITEM_QUALITY_NORMAL);
        ItemsSetSuffix(it, 9, 0);
        StatsSetUnitStat(it, 70, 17, 0);
        return it;
         }},
        {"quest body part", [&]
         {
        Unit* it = identified("qbd", ITEM_QUALITY_NORMAL);
        // Fits the range the random test draws for this item type, 0 to 1023.
        ItemsSetQualityIndex(it, 700);
        return it;
         }},
        {"on the floor", [&]
         {
        Unit* it = identified("key", ITEM_QUALITY_NORMAL);
        it->mode = 3;
        // Above 32767, so a coordinate read as a signed 16-bit number would come back negative.
        UnitsSetStaticX(it, 40000);
        UnitsSetStaticY(it, 123);
        StatsSetUnitStat(it, 70, 12, 0);
        return it;
         }},
        {"equipped, no page", [&]
         {
        Unit* it = identified("amu", ITEM_QUALITY_NORMAL);
        it->mode = 1;
        ItemsSetBodyLoc(it, 2);
        // 255 means no page; it is stored as 0 and has to come back as 255, not as page 0.
        ItemsSetInvPage(it, 255);
        return it;
         }},
        {"compact gold", [&]
         {
        Unit* it = item("gld");
        // A compact stream has no quality or level, yet expectSame compares both, so the original
        // gets the values the copy is expected to end up with.
        ItemsSetQuality(it, ITEM_QUALITY_NORMAL);
        ItemsSetItemLevel(it, 1);
        ItemsSetInvPage(it, 3);
        UnitsSetStaticX(it, 5);
        StatsSetUnitStat(it, 14, 70000, 0);
        return it;
         }},
        {"compact ear", [&]
         {
        Unit* it = item("ear");
        ItemsSetQuality(it, ITEM_QUALITY_NORMAL);
        ItemsSetFlag(it, ITEMFLAG_EAR, 1);
        ItemsSetQualityIndex(it, 4);
        ItemsSetNameLevel(it, 99);
        ItemsSetName(it, "Ottokar");
        return it;
         }},
        {"compact quest item", [&]
         {
        Unit* it = item("qst");
        ItemsSetQuality(it, ITEM_QUALITY_NORMAL);
        StatList* own = ownList(it);
        // This case expects the own list to come back although the item is compact, so stat 356
        // with value 2 must be on the copy too.
        StatsSetStatInList(own, 356, 2, 0);
        return it;
         }},
        };
    for (const auto& [name, setup] : cases)
        for (int save : {1, 0})
        {
            SCOPED_TRACE(std::string(name) + (save ? " (save)" : " (message)"));
            Unit* original = setup();
            // Must come before the write being compared, since it changes the original's base
            // stats.
            adoptWeaponBase(original);
            const auto bytes = write(original, save);
            ASSERT_FALSE(bytes.empty());
            Unit* copy = read(bytes, save);
            expectSame(original, copy, save);
            if (!save)
            {
                // Messages have a size limit, which is not applied to saves.
                EXPECT_LE(bytes.size(), ITEM_STREAM_MESSAGE_SIZE);
            }
        }
}

TEST_F(ItemStream, RunesWordsAndInnerItemsFollowTheirContainer)
{
    Unit* sword = identified("swd", ITEM_QUALITY_NORMAL);
    ItemsSetSocketCountRaw(sword, 2);
    ItemsSetFlag(sword, ITEMFLAG_RUNES_WORD, 1);
    // The word depends on the runes actually sitting in the sockets, so the inventory is filled
    // before the row is looked up. The assertion below stops the test if the tables hold no
    // matching word.
    Inventory* sockets = InventoryAlloc(0, sword);
    Unit* runes[] = {item("rn1"), item("rn2")};
    for (Unit* r : runes)
    {
        ItemsSetQuality(r, ITEM_QUALITY_NORMAL);
        InventoryAddSocketedItem(sockets, r);
    }
    StatsSetStatInList(ownList(sword, 171), 0, 9, 0);
    ASSERT_NE(ItemsFindRunesRow(sword), nullptr);

    const auto bytes = write(sword, 1, 1);
    ASSERT_FALSE(bytes.empty());
    Unit* copy = blank();
    int error = -1;
    std::uint32_t inner = 0;
    // The reader is called directly because the sword's stream ends before the buffer does, which
    // read would report as a failure. The offset remembers where the first rune begins.
    std::uint32_t at =
        ItemsReadFromBuffer(copy, bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1, &inner, 96, &error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(inner, 2u);
    EXPECT_EQ(ItemsGetPrefix(copy, 0), 4321) << "the runes word's name";
    EXPECT_EQ(Entries(FindList(copy, 171)), Entries(FindList(sword, 171)));
    EXPECT_EQ(ItemsGetSocketCount(copy), 2);
    for (Unit* r : runes)
    {
        Unit* readRune = blank();
        std::uint32_t none = 9;
        // Each inner item starts at the byte where the previous one ended and is given just the
        // remaining length. When both are read, the offset must equal the whole size, so nothing
        // is left over.
        at += ItemsReadFromBuffer(readRune, bytes.data() + at, static_cast<std::uint32_t>(bytes.size()) - at, 1,
                                  &none, 96, &error);
        ASSERT_EQ(error, 0);
        EXPECT_EQ(readRune->classId, r->classId);
        EXPECT_EQ(none, 0u);
    }
    EXPECT_EQ(at, bytes.size());

    // Without the runes the word is no longer found: its name field says none.
    InventoryRemoveItem(sockets, runes[1]);
    // Written without inner items. The RUNES_WORD flag is still set, but one rune matches no row,
    // so the prefix comes back as 0xFFFF.
    Unit* alone = read(write(sword, 1, 0));
    EXPECT_EQ(ItemsGetPrefix(alone, 0), 0xFFFF);
}

TEST_F(ItemStream, ClampsAndEdgeFields)
{
    struct Gold
    {
        std::int32_t amount;
        std::int32_t expected;
        std::size_t bits; // of the compact item after its head
    } golds[] = {{4095, 4095, 13}, {4096, 4096, 33}, {-5, 4095, 13}};
    // Up to 4095 the amount takes 13 bits, above that 33. The negative case shows a real clamp:
    // keeping the low twelve bits of -5 would give 4091, not 4095.
    for (const Gold& g : golds)
    {
        Unit* it = item("gld");
        StatsSetUnitStat(it, 14, g.amount, 0);
        // With 92 bits before the amount, 4095 makes 105 bits and so 14 bytes, while 4096 makes
        // 125 bits and 16 bytes.
        const auto bytes = write(it, 0);
        // flags 32 + version 10 + mode 3 + 15 position + code 32 + gold.
        EXPECT_EQ(bytes.size(), (32 + 10 + 3 + 15 + 32 + g.bits + 7) / 8) << g.amount;
        EXPECT_EQ(StatsGetUnitStat(read(bytes, 0), 14, 0), g.expected) << g.amount;
    }

    Unit* it = identified("amu", ITEM_QUALITY_NORMAL);
    // Set in the data directly, so the writer itself meets a level of 0. Writing changes the item,
    // as the second check shows.
    ItemsData(it)->itemLevel = 0;
    EXPECT_EQ(ItemsGetItemLevel(read(write(it))), 1u);
    EXPECT_EQ(ItemsData(it)->itemLevel, 1u) << "stored back by the writer";
    ItemsSetItemLevel(it, 120);
    EXPECT_EQ(ItemsGetItemLevel(read(write(it))), 99u);

    // An invalid quality is written as normal with empty lists.
    ItemsSetQuality(it, 12);
    StatsSetStatInList(ownList(it), 0, 5, 0);
    Unit* copy = read(write(it));
    EXPECT_EQ(ItemsGetQuality(copy), ITEM_QUALITY_NORMAL);
    // The correction is stored in the original too, so the invalid quality is gone after one
    // write.
    EXPECT_EQ(ItemsGetQuality(it), ITEM_QUALITY_NORMAL);
    EXPECT_TRUE(Entries(FindList(copy, 0)).empty());

    // Too little room: nothing is reported written.
    EXPECT_TRUE(write(identified("swd", ITEM_QUALITY_NORMAL), 1, 0, 0, 8).empty());
}

TEST_F(ItemStream, MessagesHideWhatAnUnidentifiedItemHolds)
{
    Unit* it = identified("swd", ITEM_QUALITY_RARE);
    // Clearing the flag is what makes the message hide things; the rare prefix, sockets and own
    // list set here must all be missing from the copy.
    ItemsSetFlag(it, ITEMFLAG_IDENTIFIED, 0);
    ItemsSetRarePrefix(it, 5);
    ItemsSetSocketCountRaw(it, 2);
    StatsSetUnitStat(it, 73, 30, 0);
    StatsSetUnitStat(it, 72, 11, 0);
    StatsSetStatInList(ownList(it), 0, 5, 0);
    Unit* copy = read(write(it, 0), 0);
    EXPECT_EQ(ItemsGetRarePrefix(copy), 0);
    EXPECT_EQ(ItemsTestFlag(copy, ITEMFLAG_SOCKETED), 0u);
    EXPECT_EQ(StatsGetUnitStat(copy, 194, 0), 0);
    EXPECT_EQ(StatsGetUnitStat(copy, 72, 0), 11) << "durability is always sent";
    // The list must not exist at all, which is stricter than being empty.
    EXPECT_EQ(FindList(copy, 0), nullptr);

    // The short form: head and the base's normal code only.
    Unit* shortCopy = read(write(it, 0, 0, 1), 0);
    // The short form sends "swn", the code of the normal base, in place of "swd". Quality and
    // level are not in it, so low quality and level 1 are what the reader fills in.
    EXPECT_EQ(shortCopy->classId, static_cast<std::uint32_t>(index("swn")));
    EXPECT_EQ(ItemsGetQuality(shortCopy), ITEM_QUALITY_LOW);
    EXPECT_EQ(ItemsGetItemLevel(shortCopy), 1u);
    EXPECT_EQ(ItemsTestFlag(shortCopy, ITEMFLAG_SHORT_FORM), 0u);
}

TEST_F(ItemStream, AffixIdsAreStoredAgainstTheirOwnPartOfTheTable)
{
    Unit* it = identified("amu", ITEM_QUALITY_MAGIC);
    ItemsSetPrefix(it, kSuffixes + 2, 0);
    ItemsSetSuffix(it, 3, 0);
    const auto bytes = write(it, 0);
    // head 32+10+3+15, code 32, count 3, level 7, quality 4, gfx 1, auto 1: prefix at bit 108.
    BitBuffer b;
    // The written bytes are const, so the buffer works on a writable copy.
    std::vector<std::uint8_t> copy = bytes;
    BitBufferInit(&b, copy.data(), static_cast<std::uint32_t>(copy.size()));
    BitBufferReadBits(&b, 32);
    // 28 is version 10, mode 3 and position 15. The later 16 is count 3, level 7, quality 4 and
    // the two single bits, which brings the position to 32 + 28 + 32 + 16 = 108.
    BitBufferReadBits(&b, 28);
    BitBufferReadBits(&b, 32);
    BitBufferReadBits(&b, 16);
    // The prefix is written as 2, not kSuffixes + 2, while the suffix keeps its id. Mixing up the
    // two parts of the table would change one of these numbers.
    EXPECT_EQ(BitBufferReadBits(&b, 11), 2u);
    EXPECT_EQ(BitBufferReadBits(&b, 11), 3u);
}

TEST_F(ItemStream, SetMaskSkipsMissingListsAndGroupsShareOneId)
{
    Unit* it = identified("cap", ITEM_QUALITY_SET);
    StatsSetUnitStat(it, 31, 4, 0);
    StatList* own = ownList(it);
    StatsSetStatInList(own, 48, 10, 0);
    StatsSetStatInList(own, 49, 20, 0);
    StatsSetStatInList(ownList(it, 165, STATLIST_ITEM_PROPERTIES | STATLIST_INACTIVE), 2, 1, 0);
    StatsSetStatInList(ownList(it, 167, STATLIST_ITEM_PROPERTIES | STATLIST_INACTIVE), 2, 2, 0);
    BitBuffer b;
    std::vector<std::uint8_t> bytes(64);
    BitBufferInit(&b, bytes.data(), 64);
    ItemsWriteStatLists(it, &b, 0);
    // Starting the buffer again on the same memory goes back to bit 0, so the section just written
    // can be read.
    BitBufferInit(&b, bytes.data(), 64);
    // Bit 0 stands for state 165 and bit 2 for 167, so the mask is 1 + 4 = 5; bit 1 stays clear
    // for the missing 166.
    EXPECT_EQ(BitBufferReadBits(&b, 5), 5u) << "mask of lists 0 and 2";
    EXPECT_EQ(BitBufferReadBits(&b, 9), 48u);
    EXPECT_EQ(BitBufferReadBits(&b, 8), 10u);
    // The value of 49 follows that of 48 directly, without an id of its own. Reading an id here
    // would put every later field out of step.
    EXPECT_EQ(BitBufferReadBits(&b, 9), 20u) << "49 rides with 48";
    EXPECT_EQ(BitBufferReadBits(&b, 9), 511u) << "and is not written again";
    for (std::uint32_t value : {1u, 2u})
    {
        EXPECT_EQ(BitBufferReadBits(&b, 9), 2u);
        // The save add of 32 moves the value up, so 1 and 2 are stored as 33 and 34 and small
        // negative values fit an unsigned field.
        EXPECT_EQ(BitBufferReadBits(&b, 10), value + 32);
        EXPECT_EQ(BitBufferReadBits(&b, 9), 511u);
    }
    // The vector began as zeros, so a zero here means nothing follows the second bonus list. A
    // terminator would read 511.
    EXPECT_EQ(BitBufferReadBits(&b, 9), 0u) << "no terminator for list 1";
}

TEST_F(ItemStream, BadStreamsAreRefused)
{
    Unit* it = identified("swd", ITEM_QUALITY_UNIQUE);
    ItemsSetPrefix(it, 1, 0);
    // Name, prefix and stat list make the stream long and varied, so the cuts below fall inside
    // many kinds of field.
    ItemsSetFlag(it, ITEMFLAG_PERSONALIZED, 1);
    ItemsSetName(it, "Wilhelmina");
    StatsSetStatInList(ownList(it), 0, 9, 0);
    const auto good = write(it);
    ASSERT_FALSE(good.empty());

    int error = 0;
    // Each shorter length is tried, from the empty stream to one byte less than the whole. The
    // reader must refuse them all and never claim more bytes than it was given.
    for (std::size_t n = 0; n < good.size(); ++n)
    {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        std::uint32_t used = 0;
        read(cut, 1, 96, &error, &used);
        EXPECT_EQ(error, 1) << "cut at " << n;
        EXPECT_LE(used, n);
    }

    // Overwrites a field at a bit offset, lowest bit first, as the stream stores it: bit 18 is bit
    // 2 of byte 2. The vector is taken by value, so the source stays intact for the next patch.
    auto patchedIn = [](std::vector<std::uint8_t> bytes, std::size_t bit, std::uint32_t value, int width)
    {
        for (int i = 0; i < width; ++i)
        {
            const std::size_t at = bit + static_cast<std::size_t>(i);
            bytes[at / 8] =
                static_cast<std::uint8_t>((bytes[at / 8] & ~(1u << (at % 8))) | (((value >> i) & 1u) << (at % 8)));
        }
        return bytes;
    };
    auto patched = [&](std::size_t bit, std::uint32_t value, int width)
    { return patchedIn(good, bit, value, width); };
    read(patched(0, 0x4D4B, 16), 1, 96, &error);
    EXPECT_EQ(error, 1) << "magic";
    // quality sits after magic 16, flags 32, head 28, code 32, count 3, seed 32, level 7.
    const std::size_t quality = 16 + 32 + 28 + 32 + 3 + 32 + 7;
    // Valid qualities run from 1 to 9; these are the values just outside and the largest that four
    // bits can hold.
    for (std::uint32_t q : {0u, 10u, 15u})
    {
        read(patched(quality, q, 4), 1, 96, &error);
        EXPECT_EQ(error, 1) << "quality " << q;
    }
    // The code starts at bit 76, after magic, flags and head. The new one has the right form but
    // no row in the tables.
    read(patched(16 + 32 + 28, ExcelMakeCode("zzz"), 32), 1, 96, &error);
    EXPECT_EQ(error, 1) << "unknown code";

    // A name longer than the field.
    std::memset(ItemsData(it)->name, 'x', ITEM_NAME_SIZE);
    read(write(it), 1, 96, &error);
    EXPECT_EQ(error, 1) << "18 characters";
    ItemsData(it)->name[17] = 0;
    read(write(it), 1, 96, &error);
    EXPECT_EQ(error, 0) << "17 characters fit";

    // A stat id beyond the table.
    StatList* own = ownList(it);
    // The list is reduced to a single known stat, so that its bits can be recognised in the
    // stream.
    StatsClearList(own);
    StatsSetStatInList(own, 0, 9, 0);
    auto bytes = write(it);
    // The own list: stat 0 in 9 bits, its value 9 + 32 in 10 bits, then 511.
    const std::vector<std::uint8_t>& bad = bytes;
    int found = -1;
    // Searches for the list instead of adding up the widths of all fields before it. The 28 bits
    // are 9 for the id, 10 for the value and 9 for the terminator, and 41 is 9 plus the save add
    // of 32.
    for (std::size_t bit = 0; bit + 28 <= bad.size() * 8; ++bit)
    {
        std::uint64_t v = 0;
        for (int i = 0; i < 28; ++i)
            v |= std::uint64_t((bad[(bit + i) / 8] >> ((bit + i) % 8)) & 1) << i;
        if (v == (0u | (41u << 9) | (511ull << 19)))
        {
            found = static_cast<int>(bit);
            break;
        }
    }
    ASSERT_GE(found, 0);
    // Nine bits can name ids up to 511, so 400 is readable but past the table. The offset was
    // found in this stream, hence patchedIn with these bytes and not the earlier shorthand.
    read(patchedIn(bytes, static_cast<std::size_t>(found), 400, 9), 1, 96, &error);
    EXPECT_EQ(error, 1) << "stat 400 is beyond 360 rows";
}

TEST_F(ItemStream, PeekReportsHeadCodeAndInnerCount)
{
    Unit* ear = item("ear");
    ItemsSetFlag(ear, ITEMFLAG_EAR, 1);
    ItemsSetName(ear, "Ulf");
    ItemsSetInvPage(ear, 2);
    UnitsSetStaticX(ear, 3);
    UnitsSetStaticY(ear, 1);
    auto bytes = write(ear, 1);
    ItemStreamSummary summary{};
    ASSERT_EQ(ItemsPeekStream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1, &summary), 1);
    // A compact ear has no code in its stream, so the base index has to be worked out from the ear
    // flag.
    EXPECT_EQ(summary.baseIndex, index("ear"));
    EXPECT_EQ(summary.page, 2);
    EXPECT_EQ(summary.x, 3);
    EXPECT_EQ(summary.y, 1);
    EXPECT_EQ(summary.innerCount, 0u);
    // Changes one bit of the magic, which is enough for a save to be refused.
    bytes[0] ^= 1;
    EXPECT_EQ(ItemsPeekStream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1, &summary), 0);
    EXPECT_EQ(ItemsPeekStream(bytes.data(), 3, 0, &summary), 0) << "too short";
}

TEST_F(ItemStream, RandomItemsReadBackEqual)
{
    Seed seed;
    // The fixed seed makes a failing round repeatable, and the trace names its number. Adding or
    // removing a draw changes all items after it.
    SeedInitLow(&seed, 2026);
    const char* codes[] = {"swd", "cap", "shd", "amu", "cm1", "tbk", "key", "qbd", "jav"};
    for (int n = 0; n < 300; ++n)
    {
        SCOPED_TRACE(n);
        Unit* it = item(codes[SeedRandom(&seed, 9)]);
        ItemsSetQuality(it, 1 + SeedRandom(&seed, 9));
        ItemsSetItemLevel(it, 1 + SeedRandom(&seed, 98));
        ItemsSetVersion(it, static_cast<std::uint16_t>(SeedRandom(&seed, 1024)));
        ItemsSetFlag(it, ITEMFLAG_IDENTIFIED, SeedRandom(&seed, 4) != 0);
        ItemsSetFlag(it, ITEMFLAG_ETHEREAL, SeedRandom(&seed, 4) == 0);
        const std::uint32_t q = ItemsGetQuality(it);
        // Fields are set just for the qualities and types whose stream carries them. Anything set
        // elsewhere would stay on the original, be missing from the copy and fail the comparison.
        if (q == 1 || q == 3)
            ItemsSetQualityIndex(it, static_cast<std::uint32_t>(SeedRandom(&seed, 7)));
        if (q == 5 || q == 7)
            ItemsSetQualityIndex(it, static_cast<std::uint32_t>(SeedRandom(&seed, 2)));
        if (q == 4 || q == 6 || q == 8)
        {
            // Half the time there is no prefix, otherwise one of kSuffixes + 1 to kSuffixes + 4.
            // Suffixes lie between 0 and kSuffixes, so each id stays in its own part of the table.
            ItemsSetPrefix(
                it, static_cast<std::uint16_t>(SeedRandom(&seed, 2) ? kSuffixes + 1 + SeedRandom(&seed, 4) : 0),
                0);
            ItemsSetSuffix(it, static_cast<std::uint16_t>(SeedRandom(&seed, kSuffixes + 1)), 0);
        }
        if (q == 6 || q == 8 || q == 9)
        {
            ItemsSetRarePrefix(it, static_cast<std::uint16_t>(SeedRandom(&seed, 256)));
            ItemsSetRareSuffix(it, static_cast<std::uint16_t>(SeedRandom(&seed, 256)));
        }
        if (q == 2 && ItemsCheckItemType(it, 13))
            ItemsSetSuffix(it, 2, 0);
        if (q == 2 && ItemsCheckItemType(it, 18))
            ItemsSetSuffix(it, static_cast<std::uint16_t>(SeedRandom(&seed, 32)), 0);
        if (q == 2 && ItemsCheckItemType(it, 40))
            ItemsSetQualityIndex(it, static_cast<std::uint32_t>(SeedRandom(&seed, 1024)));
        if (ItemsCheckItemType(it, 50))
            StatsSetUnitStat(it, 31, SeedRandom(&seed, 2000), 0);
        if (ItemsCheckItemType(it, 50) || ItemsCheckItemType(it, 45))
        {
            StatsSetUnitStat(it, 73, SeedRandom(&seed, 250), 0);
            // Current durability is not written when the maximum is 0, so a value set then could
            // not come back. The two are drawn separately, and the current one may be higher.
            if (StatsGetUnitStat(it, 73, 0))
                StatsSetUnitStat(it, 72, SeedRandom(&seed, 250), 0);
        }
        if (ItemsIsStackable(it))
            StatsSetUnitStat(it, 70, SeedRandom(&seed, 511), 0);
        if (SeedRandom(&seed, 3) == 0)
            ItemsSetSocketCountRaw(it, 1 + SeedRandom(&seed, 6));
        StatList* own = ownList(it);
        // Makes up to five attempts; one that draws an excluded row is used up without adding a
        // stat.
        for (int k = SeedRandom(&seed, 6); k > 0; --k)
        {
            const auto& rows = ItemTestStatRows();
            const ItemStatRow& row =
                rows[static_cast<std::size_t>(SeedRandom(&seed, static_cast<std::int32_t>(rows.size())))];
            // These rows do not suit a plain single-entry round trip. Among them are 48 and 49,
            // which share one id, so a lone random value would not test them properly.
            if (row.stat == 326 || row.stat == 1 || row.stat == 3 || (row.stat >= 17 && row.stat <= 18) ||
                (row.stat >= 48 && row.stat <= 59) || row.bits == 32)
                continue;
            // Value plus save add must fit the field. With 10 bits and an add of 32 the range is 1
            // to 991, and 991 + 32 = 1023 fills it exactly. Zero is never drawn, as zero values
            // are not written, and the cap of 20 keeps the shift within an int.
            const std::int32_t value = 1 + SeedRandom(&seed, (1 << std::min(row.bits, 20)) - 1 - row.add);
            const std::uint16_t layer =
                static_cast<std::uint16_t>(row.paramBits ? SeedRandom(&seed, 1 << row.paramBits) : 0);
            // Shifted up before storing, so the low bits the stream drops are already zero.
            StatsSetStatInList(own, row.stat, value << row.shift, layer);
        }
        adoptWeaponBase(it);
        if (ItemsCheckItemType(it, 50))
        {
            // The copy's block and speed agree with the base record, so the original gets them
            // from there, speed with its sign turned.
            StatsSetUnitStat(it, 20, ItemsGetBaseRecord(it)->nBlock, 0);
            StatsSetUnitStat(it, 67, -ItemsGetBaseRecord(it)->nSpeed, 0);
        }
        for (int save : {1, 0})
        {
            Unit* copy = read(write(it, save), save);
            // A message about an unidentified item leaves fields out by design, so a full
            // comparison would fail; the quality is still sent and is checked alone.
            if (save || ItemsTestFlag(it, ITEMFLAG_IDENTIFIED))
            {
                expectSame(it, copy, save);
            }
            else
            {
                EXPECT_EQ(ItemsGetQuality(copy), ItemsGetQuality(it));
            }
        }
    }
}
