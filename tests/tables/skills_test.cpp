// The skill tables compiled from small text tables: every column lands at its byte
// offset in the compiled file, links and the name passes resolve, formulas compile into
// the two code files, the per-class, passive and pet-type lists come out in row order,
// a reload from the compiled files gives the same tables, and bad input is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/kernel_object.h"
#include "table_folder.h"
#include "tables/skills.h"
#include "util/formula.h"

namespace
{
using Rows = std::vector<std::vector<std::string>>;
using IndexMember = ExcelIndex* SkillsLinks::*;


// Builds small text tables, compiles them through the skill loader and compares the resulting
// files, records, lists and formulas with values written out here by hand. The fixture supplies
// the indexes and pet-type rows that the loader links against, and each test writes its texts,
// calls compile and often reload, then inspects the result. Column tables give each field's offset
// and width, from which one helper makes both the input cells and the expected bytes. Formulas are
// checked by running them with functions whose results reveal their arguments. The loader keeps
// its tables and links outside the fixture, so they are freed and detached after each test.
std::uint32_t sRead(const std::uint8_t* p, int width)
{
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i)
        v |= std::uint32_t{p[i]} << (8 * i);
    return v;
}

// Offsets and widths as the compiled files lay them out, written out apart from the
// column definitions.
struct Plain
{
    const char* column;
    std::size_t offset;
    int width;
    bool isSigned;
};
// A row's position picks its test value through sValueFor, so moving a row changes its value but
// not its expected place in the record. One-byte values are position + 101, which leaves room for
// 155 rows before they overflow.
const Plain kSkillsPlain[] = {
    {"seqnum", 19, 1, false},
    {"SelectProc", 21, 1, false},
    {"seqinput", 22, 1, false},
    {"srvstfunc", 44, 2, false},
    {"srvdofunc", 46, 2, false},
    {"srvprgfunc1", 48, 2, false},
    {"srvprgfunc2", 50, 2, false},
    {"srvprgfunc3", 52, 2, false},
    {"prgdam", 68, 1, false},
    {"aurafilter", 80, 4, true},
    {"auraeventfunc1", 138, 2, false},
    {"auraeventfunc2", 140, 2, false},
    {"auraeventfunc3", 142, 2, false},
    {"auratgteventfunc", 146, 2, false},
    {"passiveeventfunc", 186, 2, false},
    {"sumumod", 228, 2, false},
    {"cltstfunc", 242, 2, false},
    {"cltdofunc", 244, 2, false},
    {"cltprgfunc1", 246, 2, false},
    {"cltprgfunc2", 248, 2, false},
    {"cltprgfunc3", 250, 2, false},
    {"ItemTarget", 288, 1, false},
    {"maxlvl", 300, 2, false},
    {"ResultFlags", 302, 2, false},
    {"HitFlags", 304, 4, false},
    {"HitClass", 308, 4, false},
    {"Param1", 328, 4, true},
    {"Param2", 332, 4, true},
    {"Param3", 336, 4, true},
    {"Param4", 340, 4, true},
    {"Param5", 344, 4, true},
    {"Param6", 348, 4, true},
    {"Param7", 352, 4, true},
    {"Param8", 356, 4, true},
    {"weapsel", 360, 1, false},
    {"ItemEffect", 362, 2, false},
    {"ItemCltEffect", 364, 2, false},
    {"reqlevel", 372, 2, false},
    {"reqstr", 374, 2, false},
    {"reqdex", 376, 2, false},
    {"reqint", 378, 2, false},
    {"reqvit", 380, 2, false},
    {"startmana", 388, 2, false},
    {"minmana", 390, 2, false},
    {"manashift", 392, 2, false},
    {"mana", 394, 2, false},
    {"lvlmana", 396, 2, false},
    {"attackrank", 398, 1, false},
    {"lineofsight", 399, 1, false},
    {"ToHit", 408, 4, true},
    {"LevToHit", 412, 4, true},
    {"HitShift", 420, 1, false},
    {"SrcDam", 421, 1, false},
    {"MinDam", 424, 4, true},
    {"MaxDam", 428, 4, true},
    {"MinLevDam1", 432, 4, true},
    {"MinLevDam2", 436, 4, true},
    {"MinLevDam3", 440, 4, true},
    {"MinLevDam4", 444, 4, true},
    {"MinLevDam5", 448, 4, true},
    {"MaxLevDam1", 452, 4, true},
    {"MaxLevDam2", 456, 4, true},
    {"MaxLevDam3", 460, 4, true},
    {"MaxLevDam4", 464, 4, true},
    {"MaxLevDam5", 468, 4, true},
    {"EMin", 480, 4, true},
    {"EMax", 484, 4, true},
    {"EMinLev1", 488, 4, true},
    {"EMinLev2", 492, 4, true},
    {"EMinLev3", 496, 4, true},
    {"EMinLev4", 500, 4, true},
    {"EMinLev5", 504, 4, true},
    {"EMaxLev1", 508, 4, true},
    {"EMaxLev2", 512, 4, true},
    {"EMaxLev3", 516, 4, true},
    {"EMaxLev4", 520, 4, true},
    {"EMaxLev5", 524, 4, true},
    {"ELen", 532, 4, true},
    {"ELevLen1", 536, 4, true},
    {"ELevLen2", 540, 4, true},
    {"ELevLen3", 544, 4, true},
    {"restrict", 552, 1, false},
    {"aitype", 560, 1, false},
    {"aibonus", 562, 2, false},
    {"cost mult", 564, 4, true},
    {"cost add", 568, 4, true},
};
const Plain kDescPlain[] = {
    {"skillpage", 2, 1, false},  {"skillrow", 3, 1, false},   {"skillcolumn", 4, 1, false},
    {"ListRow", 5, 1, false},    {"ListPool", 6, 1, false},   {"iconcel", 7, 1, false},
    {"descdam", 18, 2, false},   {"descatt", 20, 2, false},   {"descline1", 66, 1, false},
    {"descline2", 67, 1, false}, {"descline3", 68, 1, false}, {"descline4", 69, 1, false},
    {"descline5", 70, 1, false}, {"descline6", 71, 1, false}, {"dsc2line1", 72, 1, false},
    {"dsc2line2", 73, 1, false}, {"dsc2line3", 74, 1, false}, {"dsc2line4", 75, 1, false},
    {"dsc3line1", 76, 1, false}, {"dsc3line2", 77, 1, false}, {"dsc3line3", 78, 1, false},
    {"dsc3line4", 79, 1, false}, {"dsc3line5", 80, 1, false}, {"dsc3line6", 81, 1, false},
    {"dsc3line7", 82, 1, false},
};

// Columns that look a name or code up in another table's index.
struct Link
{
    const char* column;
    std::size_t offset;
    int width;
    // A pointer to member, so that these constant tables can name an index before a fixture with
    // real links exists.
    IndexMember index;
    // Tells whether the cell is filled from sCode or sName, which must match the way SetUp filled
    // the index.
    bool isCode;
};
// Position matters here too: row i of this table looks up entry i % kEntries, so the rows after
// the first 40 start again at entry 0.
const Link kSkillsLinks[] = {
    {"charclass", 12, 1, &SkillsLinks::playerClass, true},
    {"anim", 16, 1, &SkillsLinks::plrMode, true},
    {"monanim", 17, 1, &SkillsLinks::monMode, true},
    {"seqtrans", 18, 1, &SkillsLinks::plrMode, true},
    {"itypea1", 24, 2, &SkillsLinks::itemTypes, true},
    {"itypea2", 26, 2, &SkillsLinks::itemTypes, true},
    {"itypea3", 28, 2, &SkillsLinks::itemTypes, true},
    {"itypeb1", 30, 2, &SkillsLinks::itemTypes, true},
    {"itypeb2", 32, 2, &SkillsLinks::itemTypes, true},
    {"itypeb3", 34, 2, &SkillsLinks::itemTypes, true},
    {"etypea1", 36, 2, &SkillsLinks::itemTypes, true},
    {"etypea2", 38, 2, &SkillsLinks::itemTypes, true},
    {"etypeb1", 40, 2, &SkillsLinks::itemTypes, true},
    {"etypeb2", 42, 2, &SkillsLinks::itemTypes, true},
    {"srvmissile", 70, 2, &SkillsLinks::missiles, false},
    {"srvmissilea", 72, 2, &SkillsLinks::missiles, false},
    {"srvmissileb", 74, 2, &SkillsLinks::missiles, false},
    {"srvmissilec", 76, 2, &SkillsLinks::missiles, false},
    {"srvoverlay", 78, 2, &SkillsLinks::overlays, false},
    {"aurastat1", 84, 2, &SkillsLinks::itemStatCost, false},
    {"aurastat2", 86, 2, &SkillsLinks::itemStatCost, false},
    {"aurastat3", 88, 2, &SkillsLinks::itemStatCost, false},
    {"aurastat4", 90, 2, &SkillsLinks::itemStatCost, false},
    {"aurastat5", 92, 2, &SkillsLinks::itemStatCost, false},
    {"aurastat6", 94, 2, &SkillsLinks::itemStatCost, false},
    {"aurastate", 128, 2, &SkillsLinks::states, false},
    {"auratargetstate", 130, 2, &SkillsLinks::states, false},
    {"auraevent1", 132, 2, &SkillsLinks::events, false},
    {"auraevent2", 134, 2, &SkillsLinks::events, false},
    {"auraevent3", 136, 2, &SkillsLinks::events, false},
    {"auratgtevent", 144, 2, &SkillsLinks::events, false},
    {"passivestate", 148, 2, &SkillsLinks::states, false},
    {"passiveitype", 150, 2, &SkillsLinks::itemTypes, true},
    {"passivestat1", 152, 2, &SkillsLinks::itemStatCost, false},
    {"passivestat2", 154, 2, &SkillsLinks::itemStatCost, false},
    {"passivestat3", 156, 2, &SkillsLinks::itemStatCost, false},
    {"passivestat4", 158, 2, &SkillsLinks::itemStatCost, false},
    {"passivestat5", 160, 2, &SkillsLinks::itemStatCost, false},
    {"passiveevent", 184, 2, &SkillsLinks::events, false},
    {"pettype", 190, 1, &SkillsLinks::petTypes, false},
    {"summode", 191, 1, &SkillsLinks::monMode, true},
    {"sumoverlay", 230, 2, &SkillsLinks::overlays, false},
    {"cltmissile", 232, 2, &SkillsLinks::missiles, false},
    {"cltmissilea", 234, 2, &SkillsLinks::missiles, false},
    {"cltmissileb", 236, 2, &SkillsLinks::missiles, false},
    {"cltmissilec", 238, 2, &SkillsLinks::missiles, false},
    {"cltmissiled", 240, 2, &SkillsLinks::missiles, false},
    {"stsound", 252, 2, &SkillsLinks::sounds, false},
    {"stsoundclass", 254, 2, &SkillsLinks::sounds, false},
    {"dosound", 256, 2, &SkillsLinks::sounds, false},
    {"dosound a", 258, 2, &SkillsLinks::sounds, false},
    {"dosound b", 260, 2, &SkillsLinks::sounds, false},
    {"castoverlay", 262, 2, &SkillsLinks::overlays, false},
    {"tgtoverlay", 264, 2, &SkillsLinks::overlays, false},
    {"tgtsound", 266, 2, &SkillsLinks::sounds, false},
    {"prgoverlay", 268, 2, &SkillsLinks::overlays, false},
    {"prgsound", 270, 2, &SkillsLinks::sounds, false},
    {"cltoverlaya", 272, 2, &SkillsLinks::overlays, false},
    {"cltoverlayb", 274, 2, &SkillsLinks::overlays, false},
    {"ItemCastSound", 290, 2, &SkillsLinks::sounds, false},
    {"ItemCastOverlay", 292, 2, &SkillsLinks::overlays, false},
    {"EType", 476, 1, &SkillsLinks::elemTypes, true},
    {"state1", 554, 2, &SkillsLinks::states, false},
    {"state2", 556, 2, &SkillsLinks::states, false},
    {"state3", 558, 2, &SkillsLinks::states, false},
};
const Link kDescLinks[] = {
    {"p1dmelem", 32, 1, &SkillsLinks::elemTypes, true},     {"p2dmelem", 33, 1, &SkillsLinks::elemTypes, true},
    {"p3dmelem", 34, 1, &SkillsLinks::elemTypes, true},     {"descmissile1", 60, 2, &SkillsLinks::missiles, false},
    {"descmissile2", 62, 2, &SkillsLinks::missiles, false}, {"descmissile3", 64, 2, &SkillsLinks::missiles, false},
};

// Large enough to spread the link columns, and small enough that an ordinal fits a one-byte field
// and stays clear of 0xFF, the value for a link not found.
constexpr int kEntries = 40;
// Indexes keyed by four-character codes. An index belongs in this list or in the name list below:
// SetUp creates and fills what is listed, TearDown frees it, and an index in neither list stays
// null.
const IndexMember kCodeIndexes[] = {&SkillsLinks::playerClass, &SkillsLinks::plrMode,   &SkillsLinks::monMode,
                                    &SkillsLinks::itemTypes,   &SkillsLinks::elemTypes, &SkillsLinks::skillCalc,
                                    &SkillsLinks::missCalc};
const IndexMember kNameIndexes[] = {&SkillsLinks::missiles, &SkillsLinks::overlays, &SkillsLinks::itemStatCost,
                                    &SkillsLinks::states,   &SkillsLinks::events,   &SkillsLinks::sounds,
                                    &SkillsLinks::petTypes};

// Starting at 10 keeps the number at two digits for all entries: entry 0 is "k10" and entry 39 is
// "k49".
std::string sCode(int k)
{
    return "k" + std::to_string(10 + k); // three letters: padded to four by the index
}
std::string sName(int k) { return "n" + std::to_string(k); }

std::int64_t sValueFor(std::size_t i, int width)
{
    // Distinct per column, and past the next narrower width so truncation shows.
    auto v = static_cast<std::int64_t>(i) + 1;
    // For the first column this gives 101, 601 or -3429999, depending on the width. Four-byte
    // values are negative for the first 49 positions and positive after that, so both signs are
    // covered.
    return width == 4 ? v * 70001 - 3500000 : width == 2 ? v * 301 + 300 : v + 100;
}

// Every link table holds kEntries codes or names, so row k of each is "k<10+k>" / "n<k>".
struct SkillsTest : TableFolder
{
    // Its address is handed to the loader, so a later change to a field here concerns the loader
    // too. TearDown detaches it before the indexes go.
    SkillsLinks links{};
    // Raw pet-type records. The loader writes skill lists into them, and the tests read them back
    // with petCount and petList.
    std::vector<std::uint8_t> petTypes;

    void SetUp() override
    {
        TableFolder::SetUp();
        // Drops tables that an earlier load may have left behind, so each test starts from
        // nothing.
        DataTblsFreeSkills();
        for (IndexMember m : kCodeIndexes)
        {
            // Entries are added in the order of k, which makes k the ordinal that a lookup gives
            // back.
            links.*m = ExcelCreateIndex(__FILE__, __LINE__);
            for (int k = 0; k < kEntries; ++k)
                ExcelIndexAdd(links.*m, ExcelMakeCode(sCode(k).c_str()));
        }
        for (IndexMember m : kNameIndexes)
        {
            links.*m = ExcelCreateIndex(__FILE__, __LINE__);
            for (int k = 0; k < kEntries; ++k)
                ExcelCodeIndexAdd(links.*m, sName(k).c_str());
        }
        setPetTypes(3);
        // Compiling needs both of these texts even when a test is about "skills" alone. A test
        // that wants other content writes over them before it calls compile.
        putText("monstats", "Id\nzombie\nskeleton\ngolem\n");
        putText("skilldesc", "skilldesc\nattack\n");
    }
    // Loaded tables go first, then the loader loses its links, and the indexes those links point
    // to are freed last. Freeing the indexes earlier would leave the loader with dangling
    // pointers.
    void TearDown() override
    {
        DataTblsFreeSkills();
        DataTblsSetSkillsLinks(nullptr);
        for (IndexMember m : kCodeIndexes)
            ExcelFreeIndex(links.*m);
        for (IndexMember m : kNameIndexes)
            ExcelFreeIndex(links.*m);
        TableFolder::TearDown();
    }
    void setPetTypes(std::int32_t count)
    {
        // The assignment can move the buffer, so the row pointer and count in the links are set
        // again each time, and the links are handed over anew.
        petTypes.assign(std::size_t(count) * SKILLS_PETTYPE_RECORD_SIZE, 0);
        links.petTypeRows = petTypes.data();
        links.petTypeCount = count;
        DataTblsSetSkillsLinks(&links);
    }
    std::uint32_t petCount(int pet) const
    {
        return sRead(&petTypes[pet * SKILLS_PETTYPE_RECORD_SIZE + SKILLS_PETTYPE_SKILL_COUNT_OFFSET], 4);
    }
    // Reads at most 15 entries, the length of a record's list, because the stored count may be
    // corrupt. With a count of 0xFFFFFFFF the loop would otherwise run far out of the record.
    std::vector<std::uint16_t> petList(int pet) const
    {
        std::vector<std::uint16_t> list;
        for (std::uint32_t i = 0; i < petCount(pet) && i < 15; ++i)
            list.push_back(static_cast<std::uint16_t>(
                sRead(&petTypes[pet * SKILLS_PETTYPE_RECORD_SIZE + SKILLS_PETTYPE_SKILL_LIST_OFFSET + 2 * i], 2)));
        return list;
    }
    // Mode 0 reads the text tables and writes the compiled files next to them. Returns 1 on
    // success and 0 on refusal, like reload.
    int compile()
    {
        DataTblsSetTextMode(0);
        return DataTblsLoadSkills(nullptr);
    }
    // Mode 1 reads just the compiled files, so an earlier compile, or files put there by the test,
    // must come first.
    int reload()
    {
        DataTblsSetTextMode(1);
        return DataTblsLoadSkills(nullptr);
    }
};

// Header and one row giving each plain and link column its own value; the expected
// field values go to want (offset, width, value).
struct Expect
{
    std::size_t offset;
    int width;
    // The field's raw bits, already cut to its width, so that a negative cell compares equal to
    // what sRead returns.
    std::uint32_t value;
    std::string column;
};
// Appends to header and row in step, so the cells stay under their columns. Whatever the caller
// already put into both stays in front.
void sFillColumns(const Plain* plain, std::size_t plainCount, const Link* links, std::size_t linkCount,
                  std::vector<std::string>* header, std::vector<std::string>* row, std::vector<Expect>* want)
{
    for (std::size_t i = 0; i < plainCount; ++i)
    {
        header->push_back(plain[i].column);
        const std::int64_t v = sValueFor(i, plain[i].width);
        row->push_back(std::to_string(v));
        // Four bytes are a case of their own because shifting a 32-bit one by 32 is undefined. For
        // two bytes the mask is (1 << 16) - 1 = 0xFFFF.
        const std::uint32_t mask = plain[i].width == 4 ? 0xFFFFFFFFu : (1u << (8 * plain[i].width)) - 1;
        want->push_back({plain[i].offset, plain[i].width, static_cast<std::uint32_t>(v) & mask, plain[i].column});
    }
    for (std::size_t i = 0; i < linkCount; ++i)
    {
        // Ordinals spread over the entries, so two columns of one index never share a value.
        const int k = static_cast<int>(i % kEntries);
        header->push_back(links[i].column);
        row->push_back(links[i].isCode ? sCode(k) : sName(k));
        // Link 41 gets k = 1: its cell is "n1" or "k11", and the field must hold 1.
        want->push_back({links[i].offset, links[i].width, static_cast<std::uint32_t>(k), links[i].column});
    }
}

void sCheck(const std::string& file, std::uint32_t recordSize, int row, const std::vector<Expect>& want)
{
    // A compiled file opens with a 4-byte row count, and the records follow without gaps. Row 1
    // therefore starts at 4 + recordSize.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data()) + 4 + std::size_t(row) * recordSize;
    for (const Expect& e : want)
        EXPECT_EQ(sRead(bytes + e.offset, e.width), e.value) << e.column << " at " << e.offset;
}

TEST_F(SkillsTest, EveryColumnLandsAtItsOffsetAndReloadsUnchanged)
{
    // The name column comes first, so that the row of empty cells further down can be named by
    // setting its first cell.
    std::vector<std::string> header{"skill"}, row{"Bash"};
    std::vector<Expect> want;
    sFillColumns(kSkillsPlain, std::size(kSkillsPlain), kSkillsLinks, std::size(kSkillsLinks), &header, &row,
                 &want);
    // Columns that don't go through the fixture's indexes: names of rows in this and other text
    // tables, the range code and single-bit flags. "lob" is given as 0 to show that a zero cell
    // leaves its bit clear.
    const char* own[][2] = {
        {"range", "rng"},         // range code 2
        {"summon", "Golem"},      // monstats name pass: row 2
        {"skilldesc", "attack"},  // skilldesc name pass: row 0
        {"sumskill1", "Leap"},    // a later row of this table
        {"sumskill2", "bash"},    // names ignore case
        {"sumskill3", "nothing"}, // unknown
        {"reqskill1", "Leap"},    {"reqskill3", "Bash"},  {"decquant", "1"}, {"enhanceable", "1"},
        {"interrupt", "1"},       {"TgtPlaceCheck", "1"}, {"warp", "1"},     {"lob", "0"},
    };
    for (const auto& c : own)
    {
        header.push_back(c[0]);
        row.push_back(c[1]);
    }
    // The second row only names itself: its fields show what an empty cell reads as.
    std::vector<std::string> leap(header.size(), "");
    leap[0] = "Leap";
    putText("skills", TableTextOfRows({header, row, leap}));

    std::vector<std::string> descHeader{"skilldesc"}, descRow{"attack"};
    std::vector<Expect> descWant;
    sFillColumns(kDescPlain, std::size(kDescPlain), kDescLinks, std::size(kDescLinks), &descHeader, &descRow,
                 &descWant);
    // The second row is empty in all columns, to show what the description fields hold without
    // input.
    putText("skilldesc", TableTextOfRows({descHeader, descRow, std::vector<std::string>(descHeader.size(), "")}));

    ASSERT_EQ(compile(), 1);
    const std::string file = getFile("skills.bin");
    ASSERT_EQ(file.size(), 4u + 2 * SKILLS_RECORD_SIZE);
    EXPECT_EQ(sRead(reinterpret_cast<const std::uint8_t*>(file.data()), 4), 2u);
    sCheck(file, SKILLS_RECORD_SIZE, 0, want);
    // "Leap" resolves to row 1 although it stands below the row that names it, so names must be
    // looked up after all rows are known. An unknown name and an absent column both end as 0xFFFF.
    sCheck(file, SKILLS_RECORD_SIZE, 0,
           {{0, 2, 0, "skill"},
            {20, 1, 2, "range"},
            {188, 2, 2, "summon"},
            {404, 2, 0, "skilldesc"},
            {196, 2, 1, "sumskill1"},
            {198, 2, 0, "sumskill2"},
            {200, 2, 0xFFFF, "sumskill3"},
            {202, 2, 0xFFFF, "sumskill4 (absent)"},
            {382, 2, 1, "reqskill1"},
            {386, 2, 0, "reqskill3"},
            // bits 0, 17, 31, 32 and 38 of the five flag bytes
            {4, 4, 0x80020001u, "flags 0-31"},
            {8, 1, 0x41, "flags 32-39"}});
    // Empty cells: links not found, numbers 0, formulas none.
    sCheck(file, SKILLS_RECORD_SIZE, 1,
           {{0, 2, 1, "skill"},
            {12, 1, 0xFF, "charclass"},
            {20, 1, 0xFF, "range"},
            {148, 2, 0xFFFF, "passivestate"},
            {188, 2, 0xFFFF, "summon"},
            {190, 1, 0xFF, "pettype"},
            {300, 2, 0, "maxlvl"},
            {312, 4, 0xFFFFFFFFu, "calc1"},
            {4, 4, 0, "flags"}});
    const SkillsRecord* bash = DataTblsGetSkillsRecord(0);
    ASSERT_NE(bash, nullptr);
    // The rows lie side by side in memory exactly as in the file, so one comparison from row 0
    // covers both records.
    EXPECT_EQ(std::memcmp(bash, file.data() + 4, 2 * SKILLS_RECORD_SIZE), 0);
    for (SkillsFlag f : {SKILLS_FLAG_DECQUANT, SKILLS_FLAG_ENHANCEABLE, SKILLS_FLAG_INTERRUPT,
                         SKILLS_FLAG_TGT_PLACE_CHECK, SKILLS_FLAG_WARP})
        EXPECT_TRUE(DataTblsSkillHasFlag(bash, f)) << f;
    EXPECT_FALSE(DataTblsSkillHasFlag(bash, SKILLS_FLAG_LOB));
    // Five flag bytes hold flags 0 to 39. Number 40 is the first one outside and reads as not set.
    EXPECT_FALSE(DataTblsSkillHasFlag(bash, static_cast<SkillsFlag>(40)));
    EXPECT_EQ(DataTblsFindSkill("LEAP"), 1);
    EXPECT_EQ(DataTblsFindSkill("jump"), -1);
    // Two rows are loaded, so 2 is the first number past the end; a negative number gives null as
    // well.
    EXPECT_EQ(DataTblsGetSkillsRecord(2), nullptr);
    EXPECT_EQ(DataTblsGetSkillsRecord(-1), nullptr);

    const std::string desc = getFile("skilldesc.bin");
    ASSERT_EQ(desc.size(), 4u + 2 * SKILLDESC_RECORD_SIZE);
    sCheck(desc, SKILLDESC_RECORD_SIZE, 0, descWant);
    // String keys need the string tables (not loaded here): an absent string column writes 0.
    sCheck(
        desc, SKILLDESC_RECORD_SIZE, 0,
        {{8, 2, 0, "str name (absent)"}, {116, 2, 0, "dsc3texta7 (absent)"}, {24, 4, 0xFFFFFFFFu, "ddam calc1"}});
    sCheck(desc, SKILLDESC_RECORD_SIZE, 1, {{32, 1, 0xFF, "p1dmelem"}, {60, 2, 0xFFFF, "descmissile1"}});
    EXPECT_EQ(DataTblsGetSkillDescCount(), 2);
    // The name pass left its own 2-byte records in "monstats"; the full load replaces them later.
    EXPECT_EQ(getFile("monstats.bin").size(), 4u + 3 * 2);

    // From the compiled files alone: the same records.
    const std::vector<char> compiled(file.begin() + 4, file.end());
    // With the texts gone, a reload that still touched them would fail.
    removeFile("skills.txt");
    removeFile("skilldesc.txt");
    removeFile("monstats.txt");
    ASSERT_EQ(reload(), 1);
    ASSERT_EQ(DataTblsGetSkillsCount(), 2);
    EXPECT_EQ(std::memcmp(DataTblsGetSkillsRows(), compiled.data(), compiled.size()), 0);
    EXPECT_EQ(std::memcmp(DataTblsGetSkillDescRows(), desc.data() + 4, desc.size() - 4), 0);
    // Outside compile mode the index stays empty: the files hold the rows already.
    EXPECT_EQ(DataTblsFindSkill("leap"), -1);
}

TEST_F(SkillsTest, ClassPassiveAndPetTypeLists)
{
    // Player-class codes k10-k16 are classes 0-6; k17 is row 7, a class without a list.
    Rows rows{{"skill", "charclass", "passivestate", "pettype"},
              {"attack", "", "", ""},        // 0: no class, no passive state
              {"aim", sCode(0), "", ""},     // 1: class 0
              {"spark", sCode(1), "", ""},   // 2: class 1
              {"focus", sCode(0), "n0", ""}, // 3: class 0, passive state 0
              {"odd", sCode(7), "n3", ""},   // 4: class 7 counts nowhere, passive
              {"vanish", sCode(6), "", ""},  // 5: class 6
              {"calm", "", "n5", ""}};       // 6: no class, passive
    // Pet type 0 already lists 14 skills; pet type 1 takes 15 of 16; pet type 2's count is
    // corrupt; n5 is past the three pet-type rows.
    for (int i = 0; i < 16; ++i)
        rows.push_back({"raise" + std::to_string(i), sCode(2), "", "n1"});
    // The rows before these are 0 to 22, so summonA is row 23. Pet type 0 has one free slot left,
    // which summonA takes.
    rows.push_back({"summonA", "", "", "n0"});
    rows.push_back({"summonB", "", "", "n0"});
    rows.push_back({"summonC", "", "", "n2"});
    rows.push_back({"summonD", "", "", "n5"});
    putText("skills", TableTextOfRows(rows));
    // Sets the low byte of the first record's count. The record is otherwise zero, so the count
    // reads 14. It has to be done before compiling, because the loader appends to whatever count
    // it finds.
    petTypes[SKILLS_PETTYPE_SKILL_COUNT_OFFSET] = 14;
    std::memset(&petTypes[2 * SKILLS_PETTYPE_RECORD_SIZE + SKILLS_PETTYPE_SKILL_COUNT_OFFSET], 0xFF, 4);
    ASSERT_EQ(compile(), 1);

    // Indexed by class, with skills in row order. Class 2 holds all 16 "raise" rows, 7 to 22,
    // though its pet type could take just 15 of them.
    const std::vector<std::vector<std::uint16_t>> want = {
        {1, 3}, {2}, {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}, {}, {}, {}, {5}};
    // This is also the stride between the class lists, so class 2 sets the spacing for all the
    // others.
    EXPECT_EQ(DataTblsGetLargestClassSkillCount(), 16);
    for (int c = 0; c < SKILLS_CLASS_COUNT; ++c)
    {
        ASSERT_EQ(DataTblsGetClassSkillCount(c), static_cast<std::int32_t>(want[c].size())) << c;
        const std::uint16_t* list = DataTblsGetClassSkillList(c);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(std::vector<std::uint16_t>(list, list + want[c].size()), want[c]) << c;
    }
    // The lists share one block, class c's at c x the largest count.
    EXPECT_EQ(DataTblsGetClassSkillList(1), DataTblsGetClassSkillList(0) + 16);
    // Row 4 belongs to class 7 and is in no class list, but its passive state still puts it into
    // the passive list below.
    EXPECT_EQ(DataTblsGetClassSkillCount(7), 0);
    EXPECT_EQ(DataTblsGetClassSkillList(-1), nullptr);
    ASSERT_EQ(DataTblsGetPassiveSkillCount(), 3);
    const std::uint16_t* passive = DataTblsGetPassiveSkillList();
    EXPECT_EQ(std::vector<std::uint16_t>(passive, passive + 3), (std::vector<std::uint16_t>{3, 4, 6}));

    EXPECT_EQ(petCount(0), 15u);
    EXPECT_EQ(petList(0).back(), 23); // summonA; summonB found the list full
    // Row 22 is the sixteenth skill and finds no slot. The count stays at 15 instead of running
    // ahead of the list.
    EXPECT_EQ(petCount(1), 15u);
    EXPECT_EQ(petList(1), (std::vector<std::uint16_t>{7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}));
    // A count already past the limit is left as it is, and the bytes from the list to the record's
    // end stay zero, so nothing was written through it.
    EXPECT_EQ(petCount(2), 0xFFFFFFFFu);
    for (std::size_t b = SKILLS_PETTYPE_SKILL_LIST_OFFSET; b < SKILLS_PETTYPE_RECORD_SIZE; ++b)
        EXPECT_EQ(petTypes[2 * SKILLS_PETTYPE_RECORD_SIZE + b], 0) << b;

    // Freeing resets counts and pointers together, so a getter called afterwards reports an empty
    // table instead of old memory.
    DataTblsFreeSkills();
    EXPECT_EQ(DataTblsGetLargestClassSkillCount(), 0);
    EXPECT_EQ(DataTblsGetClassSkillCount(0), 0);
    EXPECT_EQ(DataTblsGetClassSkillList(0), nullptr);
    EXPECT_EQ(DataTblsGetPassiveSkillCount(), 0);
    EXPECT_EQ(DataTblsGetSkillsCount(), 0);
    EXPECT_EQ(DataTblsGetSkillDescCount(), 0);
    EXPECT_EQ(DataTblsGetSkillsIndex(), nullptr);
}

// Functions as the evaluator sees them: min, max, rand, skill, miss, stat, sklvl.
std::int32_t sMin(std::int32_t a, std::int32_t b, std::int32_t, void*) { return a < b ? a : b; }
// Packs the arguments into decimal places, so the result shows which values arrived and in which
// order: 1 and 12 give 1012.
std::int32_t sTag(std::int32_t a, std::int32_t b, std::int32_t, void*) { return a * 1000 + b; }
std::int32_t sTag3(std::int32_t a, std::int32_t b, std::int32_t c, void*) { return a * 1000000 + b * 1000 + c; }
// The added 7 separates a name looked up at run time from a constant put into the code: name 4
// gives 11, constant 4 stays 4.
std::int32_t sNameValue(std::int32_t id, void*) { return 7 + id; }

std::int32_t sRun(const std::uint8_t* code, std::int32_t length)
{
    EXPECT_NE(code, nullptr);
    // The expectation above records the failure but doesn't stop the test, so the evaluator must
    // be kept away from a null pointer here.
    if (!code)
        return INT32_MIN;
    // The position is the function number in the compiled code, and the second value its argument
    // count. The first three entries share sMin, since the formulas run here call none of them by
    // name; sklvl alone takes three arguments.
    const FormulaFunction functions[] = {{sMin, 2}, {sMin, 2}, {sMin, 2}, {sTag, 2},
                                         {sTag, 2}, {sTag, 2}, {sTag3, 3}};
    return FormulaEvaluate(code, length, sNameValue, functions, 7, nullptr);
}
// Takes an offset stored in a record. An offset of -1 yields no code, so sRun fails the test.
std::int32_t sRunSkill(std::int32_t offset)
{
    std::int32_t length = 0;
    const std::uint8_t* code = DataTblsGetSkillCalcCode(offset, &length);
    return sRun(code, length);
}
std::int32_t sRunDesc(std::int32_t offset)
{
    std::int32_t length = 0;
    const std::uint8_t* code = DataTblsGetSkillDescCalcCode(offset, &length);
    return sRun(code, length);
}

TEST_F(SkillsTest, FormulasCompileIntoTheirCodeFilesAndReload)
{
    // The cells mix skill names, missile and stat names, and codes, to show that the meaning of a
    // name depends on the function around it. In "skill(leap,k15)", leap is row 1 and k15 is name
    // id 5, so the result is 1 * 1000 + 7 + 5 = 1012.
    putText("skills",
            TableTextOfRows(
                {{"skill", "calc1", "calc2", "calc3", "calc4", "ToHitCalc", "DmgSymPerCalc", "delay"},
                 {"Bash", sCode(4) + "*2", "skill(leap," + sCode(5) + ")", "SKLVL(bash,2,3)",
                  "stat(n9,base)+stat(" + sCode(1) + ",mod)", "miss(n7," + sCode(3) + ")", "miss(nowhere,1)", ""},
                 {"Leap", "stat(n9,accr)", "skill(" + sCode(6) + ",1)", "", "", "", "", ""}}));
    putText("skilldesc",
            TableTextOfRows({{"skilldesc", "ddam calc1", "p2dmmax"}, {"attack", "skill(Leap,4)", ""}}));
    ASSERT_EQ(compile(), 1);
    const SkillsRecord* bash = DataTblsGetSkillsRecord(0);
    const SkillsRecord* leap = DataTblsGetSkillsRecord(1);
    EXPECT_EQ(bash->nCalc[0], 0);                      // the first formula starts the code
    EXPECT_EQ(sRunSkill(bash->nCalc[0]), (7 + 4) * 2); // a skillcalc code is a name id
    EXPECT_EQ(sRunSkill(bash->nCalc[1]), 1 * 1000 + 7 + 5);
    EXPECT_EQ(sRunSkill(bash->nCalc[2]), 0 * 1000000 + 2 * 1000 + 3);
    // n9 is stat row 9 (a constant), base the name id 1; k11 is no stat name (0), mod is 2.
    EXPECT_EQ(sRunSkill(bash->nCalc[3]), (9 * 1000 + 7 + 1) + (7 + 0) * 1000 + 7 + 2);
    EXPECT_EQ(sRunSkill(bash->nToHitCalc), 7 * 1000 + 7 + 3); // missile row 7, misscalc row 3
    EXPECT_EQ(sRunSkill(bash->nDmgSymPerCalc), 1);            // a name found nowhere compiles as 0
    EXPECT_EQ(bash->nDelay, -1);                              // empty cell
    EXPECT_EQ(bash->nSkpoints, -1);                           // absent column
    EXPECT_EQ(sRunSkill(leap->nCalc[0]), 9 * 1000 + 7 + 0);   // any other stat kind is name id 0
    // k16 is no skill name, so it is the skillcalc code of row 6, a name id.
    EXPECT_EQ(sRunSkill(leap->nCalc[1]), (7 + 6) * 1000 + 1);
    EXPECT_EQ(leap->nCalc[2], -1);
    const SkillDescRecord* attack = DataTblsGetSkillDescRecord(0);
    EXPECT_EQ(attack->nDdamCalc[0], 0); // the skilldesc code is a file of its own
    EXPECT_EQ(sRunDesc(attack->nDdamCalc[0]), 1 * 1000 + 4);
    EXPECT_EQ(attack->nP2dmmax, -1);

    const std::string code = getFile("skillscode.bin");
    const DataTblsCode* loaded = DataTblsGetSkillsCode();
    // Unlike the record files, the code file has no count in front: its size is the size of the
    // code in memory.
    ASSERT_EQ(code.size(), loaded->size);
    EXPECT_EQ(std::memcmp(code.data(), loaded->data, code.size()), 0);
    EXPECT_TRUE(hasFile("skilldesccode.bin"));

    ASSERT_EQ(reload(), 1);
    // The reload replaced the records, so the row has to be fetched again before its offsets are
    // used.
    bash = DataTblsGetSkillsRecord(0);
    EXPECT_EQ(sRunSkill(bash->nToHitCalc), 7 * 1000 + 7 + 3);
    EXPECT_EQ(sRunDesc(DataTblsGetSkillDescRecord(0)->nDdamCalc[0]), 1 * 1000 + 4);
    // Starts at a value other than 0, so the check below shows that a refused offset still clears
    // the length.
    std::int32_t length = 5;
    EXPECT_EQ(DataTblsGetSkillCalcCode(-1, &length), nullptr);
    EXPECT_EQ(length, 0);
    // The size itself is the first offset past the code. The call also shows that the length
    // pointer may be null.
    EXPECT_EQ(DataTblsGetSkillCalcCode(static_cast<std::int32_t>(DataTblsGetSkillsCode()->size), nullptr),
              nullptr);

    DataTblsFreeSkills();
    EXPECT_EQ(DataTblsGetSkillsCode()->data, nullptr);
    EXPECT_EQ(DataTblsGetSkillsCode()->size, 0u);
    EXPECT_EQ(DataTblsGetSkillDescCode()->capacity, 0u);
}

TEST_F(SkillsTest, FormulasGoToHandedInCodeBuffers)
{
    DataTblsCode skillsCode{}, descCode{};
    // With these two set, the loader puts the compiled formulas into the test's buffers instead of
    // its own, and the code getter returns the address handed in.
    links.skillsCode = &skillsCode;
    links.skillDescCode = &descCode;
    DataTblsSetSkillsLinks(&links);
    putText("skills", TableTextOfRows({{"skill", "calc1"}, {"a", "1+2"}}));
    putText("skilldesc", TableTextOfRows({{"skilldesc", "desccalca1"}, {"attack", "3*4"}}));
    ASSERT_EQ(compile(), 1);
    EXPECT_EQ(DataTblsGetSkillsCode(), &skillsCode);
    EXPECT_EQ(sRunSkill(DataTblsGetSkillsRecord(0)->nCalc[0]), 3);
    EXPECT_EQ(sRunDesc(DataTblsGetSkillDescRecord(0)->nDesccalca[0]), 12);
    EXPECT_NE(descCode.data, nullptr);
    DataTblsFreeSkills();
    // Freeing the skill tables also empties the handed-in buffers, so their contents can't be used
    // after that call.
    EXPECT_EQ(skillsCode.data, nullptr);
    EXPECT_EQ(descCode.data, nullptr);
}

TEST_F(SkillsTest, CalcResolveFunctionsAndArgumentCounts)
{
    // Row 2 is named like the skillcalc code of row 5.
    putText("skills", TableTextOfRows({{"skill"}, {"attack"}, {"Fireball"}, {"k15"}}));
    ASSERT_EQ(compile(), 1);
    struct Case
    {
        // The name to resolve, then the setting it stands in: the opcode, the function number, the
        // expected result (-1 if nothing matches) and whether that result is a constant or a name
        // id to evaluate later.
        const char* name;
        int opcode, operand, value, isConstant;
    };
    // Inside skill and sklvl a skill name is tried before a skillcalc code, so "k15" is row 2
    // there but code 5 inside max. Inside stat, a word that is no stat name gives 0 unless it is
    // base or mod. Outside a call just the skillcalc codes count, so "fireball" gives -1 and "k19"
    // gives 9.
    const Case cases[] = {
        {"FIREBALL", FORMULA_CALL, SKILLS_CALC_SKILL, 1, 1},
        {"fireball", FORMULA_CALL, SKILLS_CALC_SKLVL, 1, 1},
        {"k13", FORMULA_CALL, SKILLS_CALC_SKILL, 3, 0}, // not a skill: a skillcalc code
        {"k15", FORMULA_CALL, SKILLS_CALC_SKILL, 2, 1}, // the skill name wins over the code
        {"k15", FORMULA_CALL, SKILLS_CALC_MAX, 5, 0},
        {"fireball", FORMULA_CALL, SKILLS_CALC_MISS, -1, 0},
        {"n8", FORMULA_CALL, SKILLS_CALC_MISS, 8, 1},
        {"k18", FORMULA_CALL, SKILLS_CALC_MISS, 8, 0}, // misscalc
        {"n2", FORMULA_CALL, SKILLS_CALC_STAT, 2, 1},
        {"BASE", FORMULA_CALL, SKILLS_CALC_STAT, 1, 0},
        {"mod", FORMULA_CALL, SKILLS_CALC_STAT, 2, 0},
        {"k13", FORMULA_CALL, SKILLS_CALC_STAT, 0, 0},
        {"fireball", FORMULA_CALL, SKILLS_CALC_MIN, -1, 0},
        {"k13", FORMULA_CALL, SKILLS_CALC_RAND, 3, 0},
        {"fireball", 0, 0, -1, 0},
        {"n2", FORMULA_STOP, SKILLS_CALC_STAT, -1, 0}, // only a call's own arguments
        {"k19", 0, 0, 9, 0},
    };
    for (const Case& c : cases)
    {
        // A value no lookup gives, so the test sees that the flag is written even when the name
        // isn't found.
        int isConstant = -5;
        EXPECT_EQ(DataTblsSkillCalcResolve(c.name, &isConstant, c.opcode, c.operand), c.value)
            << c.name << " " << c.operand;
        EXPECT_EQ(isConstant, c.isConstant) << c.name << " " << c.operand;
    }
    // Case doesn't matter, but the whole name has to match: "skills" is not taken for "skill", nor
    // "lvl" for the end of "sklvl".
    const std::pair<const char*, int> functions[] = {{"min", 0},  {"MAX", 1},    {"Rand", 2},  {"skill", 3},
                                                     {"miss", 4}, {"Stat", 5},   {"SKLVL", 6}, {"", -1},
                                                     {"lvl", -1}, {"skills", -1}};
    for (const auto& [name, index] : functions)
        EXPECT_EQ(DataTblsSkillCalcFunction(name), index) << name;
    EXPECT_EQ(DataTblsSkillCalcFunction(nullptr), -1);
    // Goes one past the last function: number 7 names none and is still given two arguments.
    for (int f = 0; f < 8; ++f)
        EXPECT_EQ(DataTblsSkillCalcArgCount(f), f == SKILLS_CALC_SKLVL ? 3 : 2) << f;
}

TEST_F(SkillsTest, RowLimitIsRefusedCleanly)
{
    // The largest accepted count comes first and the limit itself second. The second load
    // therefore starts with a full table installed, and the checks below show that a refusal
    // removes it as well.
    for (int count : {SKILLS_ROW_LIMIT - 1, SKILLS_ROW_LIMIT})
    {
        std::string text = "skill\n";
        for (int i = 0; i < count; ++i)
            text += "s" + std::to_string(i) + "\n";
        putText("skills", text);
        // Clears the thread's last error, so the code checked below can't be a leftover from an
        // earlier call.
        SetLastError(0);
        const int loaded = compile();
        if (count < SKILLS_ROW_LIMIT)
        {
            ASSERT_EQ(loaded, 1);
            EXPECT_EQ(DataTblsGetSkillsCount(), count);
            continue;
        }
        EXPECT_EQ(loaded, 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
        EXPECT_EQ(DataTblsGetSkillsCount(), 0);
        EXPECT_EQ(DataTblsGetSkillsRows(), nullptr);
        EXPECT_EQ(DataTblsGetClassSkillList(0), nullptr);
    }
    // The same limit holds for "skilldesc".
    putText("skills", "skill\na\n");
    std::string desc = "skilldesc\n";
    for (int i = 0; i < SKILLS_ROW_LIMIT; ++i)
        desc += "d\n";
    putText("skilldesc", desc);
    EXPECT_EQ(compile(), 0);
    EXPECT_EQ(DataTblsGetSkillDescCount(), 0);
}

TEST_F(SkillsTest, BadInputLeavesNothingInstalled)
{
    // A good load first: it leaves compiled files to damage and one skill listed under pet type 0.
    putText("skills", TableTextOfRows({{"skill", "calc1", "pettype"}, {"a", "1+1", "n0"}}));
    ASSERT_EQ(compile(), 1);
    EXPECT_EQ(petCount(0), 1u);

    // A formula offset past the end of the code file.
    std::string bin = getFile("skills.bin");
    // Skips the 4-byte count to reach calc1 at offset 312 of the first record. Its offset was 0
    // and becomes 64, far beyond the few bytes of code that "1+1" needs.
    bin[4 + 312] = 0x40;
    putFile("skills.bin", bin);
    EXPECT_EQ(reload(), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_EQ(DataTblsGetSkillsCount(), 0);
    // The code file itself was intact, but it is dropped together with the rows that point into
    // it.
    EXPECT_EQ(DataTblsGetSkillsCode()->data, nullptr);
    EXPECT_EQ(petCount(0), 1u); // the refused load listed nothing

    // A compiled file whose length does not match its count, and missing files.
    putFile("skills.bin", bin.substr(0, bin.size() - 1));
    EXPECT_EQ(reload(), 0);
    EXPECT_EQ(DataTblsGetSkillDescCount(), 0);
    // Writes all compiled files again from the texts, so the one removed next is the sole reason
    // for the following refusal.
    ASSERT_EQ(compile(), 1);
    removeFile("skilldesc.bin");
    EXPECT_EQ(reload(), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(DataTblsGetSkillsCount(), 0);

    // Compile mode needs the name passes' texts.
    removeFile("monstats.txt");
    EXPECT_EQ(compile(), 0);
    EXPECT_EQ(DataTblsGetSkillsCount(), 0);
    // Puts the first text back, so this time just "skilldesc" is absent.
    putText("monstats", "Id\nzombie\n");
    removeFile("skilldesc.txt");
    EXPECT_EQ(compile(), 0);
    EXPECT_EQ(DataTblsGetSkillsCount(), 0);
}
} // namespace
