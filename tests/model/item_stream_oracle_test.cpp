// The stream's bit layout checked by a reader written apart from the game's code
// (item_stream_reader.py): items the game writes are decoded by it field by field.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "item_tables.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/items/item_stream.h"

namespace
{
namespace fs = std::filesystem;

// The lowest byte becomes the first character, so 0x20647773 gives "swd " with its trailing space
// kept. The facts file and the expected record both build codes here, so the padding matches on
// the two sides.
std::string Code(std::uint32_t code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[i] = static_cast<char>(code >> (8 * i));
    return text;
}

// The environment variable wins when it is set. Otherwise the script is sought beside this source
// file, and since __FILE__ may be a relative path, that fallback can depend on the working
// directory.
fs::path Reader()
{
    const char* source = std::getenv("MX_SOURCE_DIR");
    const fs::path base = source ? fs::path(source) / "tests" / "model" : fs::path(__FILE__).parent_path();
    return base / "item_stream_reader.py";
}
} // namespace

class ItemStreamOracle : public ItemTables
{
  protected:
    void SetUp() override
    {
        // The order matters: the base fixture is set up before writeFacts queries the tables, and
        // the directory has to exist first because an ofstream does not create one.
        ItemTables::SetUp();
        // The process id keeps test processes running side by side from overwriting each other's
        // files.
        dir_ = fs::temp_directory_path() / ("mx_item_oracle_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        writeFacts();
    }
    void TearDown() override
    {
        fs::remove_all(dir_);
        ItemTables::TearDown();
    }

    // Dumps what the reader must know about the tables, so that it needs no table parser of its
    // own. Codes map to type flags, and stat ids map to save bits, save add, parameter bits and
    // value shift, in that order.
    void writeFacts()
    {
        std::ostringstream json;
        json << "{\"codes\": {";
        const ItemsTable* table = DataTblsGetItemsTable();
        for (std::int32_t i = 0; i < table->count; ++i)
        {
            // The type check takes a unit, not a table row, so a zeroed unit carrying just the
            // item type and the row's index stands in for a real item.
            Unit probe{};
            probe.unitType = UNIT_ITEM;
            probe.classId = static_cast<std::uint32_t>(i);
            const ItemsRecord& r = table->rows[i];
            auto is = [&](std::int32_t type) { return ItemsCheckItemType(&probe, type) ? 1 : 0; };
            json << (i ? ", " : "") << "\"" << Code(r.dwCode) << "\": {\"armor\": " << is(50)
                 << ", \"weapon\": " << is(45) << ", \"gold\": " << is(4) << ", \"charm\": " << is(13)
                 << ", \"scrollbook\": " << (is(22) | is(18)) << ", \"quest40\": " << is(40)
                 << ", \"ear7\": " << is(7) << ", \"stackable\": " << (r.nStackable ? 1 : 0)
                 << ", \"questdiff\": " << (r.nQuest && r.nQuestDiffCheck ? 1 : 0) << "}";
        }
        json << "}, \"stats\": {";
        for (std::int32_t s = 0; s < DataTblsGetItemStatCostCount(); ++s)
        {
            const ItemStatCostRecord* r = DataTblsGetItemStatCostRecord(s);
            json << (s ? ", " : "") << "\"" << s << "\": [" << int(r->nSaveBits) << ", " << r->nSaveAdd << ", "
                 << r->dwSaveParamBits << ", " << int(r->nValShift) << "]";
        }
        json << "}}";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a reader is started.
        std::ofstream(dir_ / "facts.json") << json.str();
    }

    // Renders a list as an object keyed "stat:layer", leaving out what the stream does not carry
    // as an entry: rows without save bits, stat 326 and zero values. A null list gives "{}".
    static std::string Entries(const StatList* list)
    {
        std::ostringstream json;
        json << "{";
        if (list)
        {
            StatEntry entries[512];
            const std::int32_t n = StatsGetListEntries(list, entries, 512);
            bool first = true;
            for (std::int32_t i = 0; i < n; ++i)
            {
                const std::int32_t stat = StatsKeyStat(entries[i].key);
                const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(stat);
                if (!row || !row->nSaveBits || stat == 326)
                    continue;
                // The shift comes before the zero test because the stream holds the shifted value.
                // With a shift of 3, a raw 40 becomes 5, while a raw 7 becomes 0 and is left out.
                const std::int32_t value = entries[i].value >> row->nValShift;
                if (!value)
                    continue;
                json << (first ? "" : ", ") << "\"" << stat << ":" << StatsKeyLayer(entries[i].key)
                     << "\": " << value;
                // Cleared after an entry is really printed, not on the first pass, so skipped
                // entries at the front leave no stray comma.
                first = false;
            }
        }
        return json.str() + "}";
    }

    // The item's intended fields, from the item itself rather than from our reader.
    std::string expected(Unit* it, int save, std::size_t bytes, const std::vector<const StatList*>& lists)
    {
        const ItemData* d = ItemsData(it);
        // The writer drops CREATED and adds STREAMED, plus COMPACT where it applies. A message
        // about an unidentified item also loses SOCKETED, and since the tests below use this
        // computed value, its socket count disappears with the flag.
        const std::uint32_t flags = ((d->itemFlags & ~ITEMFLAG_CREATED) | ITEMFLAG_STREAMED |
                                     (ItemsGetCompactSave(it) ? std::uint32_t{ITEMFLAG_COMPACT} : 0u)) &
                                    (save || (d->itemFlags & ITEMFLAG_IDENTIFIED) ? ~0u : ~ITEMFLAG_SOCKETED);
        std::ostringstream json;
        json << "{\"save\": " << save << ", \"bytes\": " << bytes << ", \"flags\": " << flags
             << ", \"version\": " << d->version << ", \"mode\": " << it->mode << ", \"x\": " << UnitsGetStaticX(it)
             << ", \"y\": " << UnitsGetStaticY(it);
        if (save)
            json << ", \"magic\": " << ITEM_STREAM_MAGIC;
        // Modes 3 and 5 have neither a body location nor a page. The page is kept one higher in a
        // byte, so page 1 gives 2 and the "no page" value 255 wraps to 0.
        if (it->mode != 3 && it->mode != 5)
            json << ", \"bodyloc\": " << int(d->bodyLoc) << ", \"page1\": " << int(std::uint8_t(d->invPage + 1));
        // The code is left out for an item that is both an ear and compact; the ear flag already
        // tells what it is.
        if (!(flags & ITEMFLAG_EAR) || !(flags & ITEMFLAG_COMPACT))
            json << ", \"code\": \"" << Code(ItemsGetCode(it)) << "\"";
        if (flags & ITEMFLAG_EAR)
            json << ", \"earclass\": " << d->qualityIndex << ", \"earlevel\": " << int(d->nameLevel);
        if (flags & (ITEMFLAG_EAR | ITEMFLAG_PERSONALIZED))
            json << ", \"name\": \"" << d->name << "\"";
        // The second word alone decides whether the pair is present; a first word with a zero
        // second one is not expected in the stream.
        if (save && d->saveWords[1])
            json << ", \"savewords\": [" << d->saveWords[0] << ", " << d->saveWords[1] << "]";
        if (ItemsCheckItemType(it, 4))
            json << ", \"gold\": " << StatsGetUnitBaseStat(it, 14, 0);
        if (!(flags & ITEMFLAG_COMPACT))
        {
            json << ", \"level\": " << d->itemLevel << ", \"quality\": " << d->quality;
            if (save)
                json << ", \"seed\": " << it->initSeed;
            // Affix ids are expected relative to their own part of the table: kBeforeAuto + 2
            // becomes 2, and below a prefix of kSuffixes + 4 becomes 4.
            if (d->autoAffix)
                json << ", \"auto\": " << d->autoAffix - kBeforeAuto;
            // From quality 4 up, a message must not reveal what an unidentified item is, so the
            // reader has to find no quality fields. A save of the same item still has them.
            if (!save && !(flags & ITEMFLAG_IDENTIFIED) && d->quality >= 4)
                json << ", \"qfields\": {}";
            else
            {
                if (d->quality == ITEM_QUALITY_MAGIC)
                    json << ", \"qfields\": {\"prefix\": " << d->prefixes[0] - kSuffixes
                         << ", \"suffix\": " << d->suffixes[0] << "}";
                if (d->quality == ITEM_QUALITY_SET || d->quality == ITEM_QUALITY_UNIQUE)
                    json << ", \"qfields\": {\"index\": " << d->qualityIndex << "}";
                if (d->quality == ITEM_QUALITY_RARE)
                {
                    json << ", \"qfields\": {\"rare\": [" << d->rarePrefix << ", " << d->rareSuffix
                         << "], \"slots\": [";
                    // Slots alternate prefix and suffix. An empty prefix stays 0 instead of going
                    // through the subtraction, so the sword below, with a prefix in slot 0 and a
                    // suffix in slot 2, gives [2, 0, 0, 0, 0, 3].
                    for (int s = 0; s < 3; ++s)
                        json << (s ? ", " : "") << (d->prefixes[s] ? d->prefixes[s] - kSuffixes : 0) << ", "
                             << d->suffixes[s];
                    json << "]}";
                }
            }
            if (ItemsCheckItemType(it, 50))
                json << ", \"defense\": " << StatsGetUnitBaseStat(it, 31, 0);
            if (ItemsCheckItemType(it, 50) || ItemsCheckItemType(it, 45))
            {
                // Current durability follows just when the maximum is nonzero; an item with
                // maximum 0 ends at that field.
                json << ", \"maxdur\": " << StatsGetUnitBaseStat(it, 73, 0);
                if (StatsGetUnitBaseStat(it, 73, 0))
                    json << ", \"dur\": " << StatsGetUnitBaseStat(it, 72, 0);
            }
            if (ItemsIsStackable(it))
                json << ", \"quantity\": " << StatsGetUnitBaseStat(it, 70, 0);
            if (flags & ITEMFLAG_SOCKETED)
                json << ", \"sockets\": " << StatsGetUnitBaseStat(it, 194, 0);
            if (save || (flags & ITEMFLAG_IDENTIFIED))
            {
                json << ", \"lists\": [";
                // Lists are matched by position, so the caller passes them in stream order: the
                // item's own list first, then the bonus lists.
                for (std::size_t i = 0; i < lists.size(); ++i)
                    json << (i ? ", " : "") << Entries(lists[i]);
                json << "]";
            }
        }
        return json.str() + "}";
    }

    // Runs the item through the save and the message form. A fatal failure in here leaves this
    // function but not the calling test, so later items are still checked.
    void check(Unit* it, const std::vector<const StatList*>& lists, const char* what)
    {
        for (int save : {1, 0})
        {
            SCOPED_TRACE(std::string(what) + (save ? " save" : " message"));
            std::vector<std::uint8_t> bytes(512);
            // The writer returns the bytes used and 0 when it fails, so a failed write shows up as
            // an empty vector.
            bytes.resize(ItemsWriteToBuffer(it, bytes.data(), 512, save, 0, 0));
            ASSERT_FALSE(bytes.empty());
            const fs::path bin = dir_ / "item.bin", json = dir_ / "expected.json";
            std::ofstream(bin, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // Built after the write on purpose: the writer can store corrected fields back into
            // the item, such as a level of 0 raised to 1, and the record must show those.
            std::ofstream(json) << expected(it, save, bytes.size(), lists);
            // The quotes keep paths with spaces whole. Errors are redirected after the output, so
            // both land in out.txt and become the failure text.
            const std::string command = "python3 '" + Reader().string() + "' '" + (dir_ / "facts.json").string() +
                                        "' '" + bin.string() + "' '" + json.string() + "' > '" +
                                        (dir_ / "out.txt").string() + "' 2>&1";
            const int status = std::system(command.c_str());
            std::ifstream out(dir_ / "out.txt");
            std::stringstream text;
            text << out.rdbuf();
            EXPECT_EQ(status, 0) << text.str();
        }
    }

    // Holds one facts file for the whole test, while the item, expected and output files are
    // overwritten on each pass of check.
    fs::path dir_;
};

// The items are chosen so that the branches of expected are reached: rare, set on the floor,
// unidentified magic, stackable, gold and ear.
TEST_F(ItemStreamOracle, IndependentReaderAgreesFieldByField)
{
    Unit* rare = item("swd");
    ItemsSetQuality(rare, ITEM_QUALITY_RARE);
    ItemsSetItemLevel(rare, 44);
    ItemsSetVersion(rare, 101);
    ItemsSetFlag(rare, ITEMFLAG_IDENTIFIED | ITEMFLAG_PERSONALIZED, 1);
    ItemsSetName(rare, "Gunnhild");
    ItemsSetRarePrefix(rare, 17);
    ItemsSetRareSuffix(rare, 99);
    ItemsSetPrefix(rare, kSuffixes + 2, 0);
    ItemsSetSuffix(rare, 3, 2);
    ItemsSetAutoAffix(rare, kBeforeAuto + 2);
    ItemsSetInvPage(rare, 1);
    UnitsSetStaticX(rare, 4);
    UnitsSetStaticY(rare, 2);
    rare->initSeed = 0xCAFEF00D;
    ItemsData(rare)->saveWords[0] = 11;
    // Nonzero, as the pair would otherwise not be written.
    ItemsData(rare)->saveWords[1] = 22;
    StatsSetUnitStat(rare, 73, 30, 0);
    StatsSetUnitStat(rare, 72, 21, 0);
    ItemsSetSocketCountRaw(rare, 2);
    StatList* own = ownList(rare);
    StatsSetStatInList(own, 0, 15, 0);
    StatsSetStatInList(own, 39, -20, 0);
    StatsSetStatInList(own, 83, 2, 5);
    StatsSetStatInList(own, 204, 0x1403, 0x0102);
    StatsSetStatInList(own, 214, 5 << 3, 0);
    StatsSetStatInList(own, 300, -7, 0);
    StatsSetStatInList(own, 54, 4, 0);
    StatsSetStatInList(own, 55, 60, 0);
    StatsSetStatInList(own, 56, 25, 0);
    check(rare, {own}, "rare sword");

    Unit* set = item("cap");
    ItemsSetQuality(set, ITEM_QUALITY_SET);
    ItemsSetQualityIndex(set, 1);
    ItemsSetFlag(set, ITEMFLAG_IDENTIFIED | ITEMFLAG_ETHEREAL, 1);
    set->mode = 3;
    UnitsSetStaticX(set, 1234);
    UnitsSetStaticY(set, 4321);
    StatsSetUnitStat(set, 31, 7, 0);
    StatList* setOwn = ownList(set);
    StatsSetStatInList(setOwn, 2, 4, 0);
    // State 166 is used while 165 stays absent, so the stream has to skip a missing bonus list.
    // The vector passed below has no placeholder for it.
    StatList* bonus = ownList(set, 166, STATLIST_ITEM_PROPERTIES | STATLIST_INACTIVE);
    StatsSetStatInList(bonus, 1, 9, 0);
    check(set, {setOwn, bonus}, "set cap on the floor");

    Unit* magic = item("amu");
    ItemsSetQuality(magic, ITEM_QUALITY_MAGIC);
    ItemsSetPrefix(magic, kSuffixes + 4, 0);
    ItemsSetSuffix(magic, 1, 0);
    ItemsSetBodyLoc(magic, 2);
    ItemsSetInvPage(magic, 255);
    check(magic, {ownList(magic)}, "unidentified magic amulet");

    Unit* books = item("tbk");
    ItemsSetQuality(books, ITEM_QUALITY_NORMAL);
    ItemsSetFlag(books, ITEMFLAG_IDENTIFIED, 1);
    // 300 does not fit in a byte, so a quantity cut to eight bits would come back as 44.
    StatsSetUnitStat(books, 70, 300, 0);
    check(books, {ownList(books)}, "stack of books");

    Unit* gold = item("gld");
    // Above 4095 the amount takes the wide form. The list vector is empty because compact items
    // have no list section in the expected record.
    StatsSetUnitStat(gold, 14, 123456, 0);
    check(gold, {}, "compact gold");
    Unit* ear = item("ear");
    ItemsSetFlag(ear, ITEMFLAG_EAR, 1);
    ItemsSetQualityIndex(ear, 5);
    ItemsSetNameLevel(ear, 77);
    ItemsSetName(ear, "Sigismund");
    check(ear, {}, "compact ear");
}
