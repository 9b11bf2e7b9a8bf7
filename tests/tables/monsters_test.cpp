// The monster class tables over small text fixtures: compiled fields at their offsets,
// reloads equal to compiles, family chains and speeds, skill modes, super-unique numbers,
// act groups, sequences, equipment links, the type matrix and the refusals.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tables/monsters/monster_level.h"
#include "tables/monsters/monsters.h"
#include "tables/table_folder.h"

namespace
{
using Rows = std::vector<std::string>;

// Each row ends in a newline, the last one too, so rows can be listed without one.
std::string sTable(const std::string& header, const Rows& rows)
{
    std::string text = header + "\n";
    for (const std::string& row : rows)
        text += row + "\n";
    return text;
}

// The checked at() throws past the end, so a file that is too short fails the test instead of
// giving stray bytes. The result is not sign-extended, so negative cells are compared as raw bits,
// such as 0xFFFB for -5.
std::uint32_t sRead(const std::string& bin, std::size_t at, int width)
{
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i)
        v |= std::uint32_t{static_cast<std::uint8_t>(bin.at(at + i))} << (8 * i);
    return v;
}

// These are globals because sFrameInfo is called through a plain function link that carries no
// context. SetUp clears both, so speeds set by one test don't reach the next.
std::map<std::string, int> gSpeeds;
std::vector<std::string> gNamesAsked;

// Looks names up as the animation data does, upper-cased.
bool sFrameInfo(char* text, std::int32_t* frames, std::int32_t* speed, std::int32_t*)
{
    std::string name = text;
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Records the name before the search, so names that are not found are listed as well.
    gNamesAsked.push_back(name);
    *frames = 8;
    // A name not in the map still gets 8 frames and speed 256, but the return value is false.
    const auto it = gSpeeds.find(name);
    *speed = it == gSpeeds.end() ? 256 : it->second;
    return it != gSpeeds.end();
}

std::uint32_t sModeToken(std::int32_t mode)
{
    // Only walking and running have a token; other modes give 0.
    return mode == MONSTATS_MODE_WALK ? ExcelMakeCode("WL") : mode == MONSTATS_MODE_RUN ? ExcelMakeCode("RN") : 0;
}

// Fixture for the monster class tables. The loaders reach other tables only through the links set
// up here, so each test needs just the text of the tables it checks. A test may change a link and
// must then set the links again.
class MonsterTables : public TableFolder
{
  protected:
    void SetUp() override
    {
        TableFolder::SetUp();
        // The position of a code is its mode number, which the tests rely on: WL is 2, A2 is 5, S1
        // is 8, SQ is 14 and RN is 15.
        for (const char* code :
             {"DT", "NU", "WL", "GH", "A1", "A2", "BL", "SC", "S1", "S2", "S3", "S4", "DD", "KB", "SQ", "RN"})
            ExcelIndexAdd(monMode, ExcelMakeCode(code));
        for (const char* name : {"Idle", "Zombie"})
            ExcelCodeIndexAdd(monAi, name);
        for (const char* name : {"guard", "pack"})
            ExcelCodeIndexAdd(monPlace, name);
        for (const char* code : {"none", "fire", "ltng"})
            ExcelIndexAdd(elemTypes, ExcelMakeCode(code));
        // The position none is location 0, the value that a switched-off equipment slot holds, and
        // rarm and larm are 4 and 5.
        for (const char* code : {"none", "head", "neck", "tors", "rarm", "larm"})
            ExcelIndexAdd(bodyLocs, ExcelMakeCode(code));
        for (const char* name : {"Attack", "Bash", "Firebolt"})
            ExcelCodeIndexAdd(skills, name);
        for (const char* code : {"axe", "buc"})
            ExcelIndexAdd(items, ExcelMakeCode(code));
        // The empty name comes first on purpose: an empty treasure class cell then resolves to
        // class 0, and Act 1 Good is 2.
        for (const char* name : {"", "Act 1 Junk", "Act 1 Good"})
            ExcelCodeIndexAdd(sTreasure, name);
        links.monMode = monMode;
        links.monAi = monAi;
        links.monPlace = monPlace;
        links.elemTypes = elemTypes;
        links.bodyLocs = bodyLocs;
        links.skills = skills;
        links.items = items;
        // A lambda without a capture turns into a plain function pointer, which is why the index
        // it returns is a static member.
        links.treasureClasses = [] { return sTreasure; };
        links.frameInfo = sFrameInfo;
        links.modeToken = sModeToken;
        DataTblsSetMonstersLinks(&links);
        gSpeeds.clear();
        gNamesAsked.clear();
    }
    void TearDown() override
    {
        // All tables are freed before the links are cleared, and the indexes go last, since the
        // links point to them.
        DataTblsFreeMonsterTables();
        DataTblsFreeMonLvl();
        DataTblsFreeMonType();
        DataTblsSetMonstersLinks(nullptr);
        for (ExcelIndex* index : {monMode, monAi, monPlace, elemTypes, bodyLocs, skills, items, sTreasure})
            ExcelFreeIndex(index);
        // The static outlives the fixture object, so it is reset here, and the next fixture's
        // constructor creates a new index.
        sTreasure = nullptr;
        TableFolder::TearDown();
    }
    // Compiles from text, then reloads from the compiled file as play does.
    int compileAndReload(int (*load)(HZARCHIVE))
    {
        DataTblsSetTextMode(0);
        const int compiled = load(nullptr);
        // The reload needs the .bin file that the first load wrote. The mode stays at 1
        // afterwards, so a test that goes on to compile another text must set it to 0 itself.
        DataTblsSetTextMode(1);
        return compiled && load(nullptr);
    }
    // String-key cells need the string tables, so these come as compiled files.
    void putUniqueNames()
    {
        // The length of 8 is given because the data holds zero bytes, at which a plain C string
        // would end. The file is a count of 2 and then two 2-byte string numbers, 5 and 0x1234.
        for (const char* name : {"uniquetitle", "uniqueprefix", "uniquesuffix", "uniqueappellation"})
            putFile(std::string(name) + ".bin", std::string("\x02\0\0\0\x05\x00\x34\x12", 8));
        DataTblsSetTextMode(1);
        ASSERT_EQ(DataTblsLoadUniqueNames(nullptr), 1);
    }
    // Gives one sequence, seqA, which becomes sequence 0 and can be named in a skill mode column.
    void putMonSeq() { putText("monseq", sTable("sequence\tmode\tframe\tdir\tevent", {"seqA\tA1\t0\t0\t0"})); }

    static inline ExcelIndex* sTreasure = nullptr;
    ExcelIndex* monMode = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelIndex* monAi = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelIndex* monPlace = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelIndex* elemTypes = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelIndex* bodyLocs = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelIndex* skills = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelIndex* items = ExcelCreateIndex(__FILE__, __LINE__);
    MonstersLinks links{};

  public:
    // Runs before SetUp, which adds names to this index. The other indexes are created by their
    // member initialisers.
    MonsterTables() { sTreasure = ExcelCreateIndex(__FILE__, __LINE__); }
};

// The first row fills cells of many kinds; the second leaves most of them empty or unknown to show
// the defaults. The same rows are then reloaded from the compiled file and compared.
TEST_F(MonsterTables, MonStatsFieldsLandAtTheirOffsetsAndReloadEqual)
{
    // Static so that the lambda below can return it without a capture.
    static ExcelIndex* sounds = nullptr;
    sounds = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelCodeIndexAdd(sounds, "squeak");
    ExcelCodeIndexAdd(sounds, "grunt");
    links.monSounds = [] { return sounds; };
    DataTblsSetMonstersLinks(&links);
    putMonSeq();
    ASSERT_EQ(compileAndReload(DataTblsLoadMonSeq), 1);
    // The helper above has left the mode at 1, and the monstats text is compiled only in mode 0.
    DataTblsSetTextMode(0);
    ASSERT_EQ(DataTblsLoadMonSeq(nullptr), 1); // the sequence names for the skill modes
    putText(
        "monstats",
        sTable("Id\tBaseId\tNextInClass\tenabled\tnoRatio\trangedtype\tCode\tAI\tspawnmode\tVelocity\t"
               "aip2(N)\tTreasureClass2(N)\tLevel(H)\tEl2Type\tEl2Pct(H)\tEl3Dur(N)\tResPo(H)\tColdEffect(H)\t"
               "SendSkills\tSkill2\tSkill3\tSk2mode\tSk3mode\tSk3lvl\tDamageRegen\tSplClientEnd\tminion2\tMonSou"
               "nd",
               {"zombie\tzombie\tghoul\t1\t0\t1\tzm\tZombie\tWL\t3\t-5\tAct 1 Good\t40\tltng\t77\t300\t-20\t"
                "9\t4000000000\tBash\tFirebolt\tA2\tseqA\t12\t1000\t3\tghoul\tgrunt",
                "ghoul\tzombie\tnobody\t1\t1\t0\tgh\tnone\tzz\t6\t0\t\t0\t\t0\t0\t0\t0\t0\t\t\t\t\t0\t0\t0\t"
                "\t"}));
    ASSERT_EQ(DataTblsLoadMonStats(nullptr), 1);
    const std::string bin = getFile("monstats.bin");
    ASSERT_EQ(bin.size(), 4u + 2 * MONSTATS_RECORD_SIZE);
    const std::size_t r0 = 4;
    EXPECT_EQ(sRead(bin, r0 + 0, 2), 0u);
    EXPECT_EQ(sRead(bin, r0 + 2, 2), 0u);
    EXPECT_EQ(sRead(bin, r0 + 4, 2), 1u);
    // The whole flag word is compared, so noRatio, given as 0 in this row, has to be clear.
    EXPECT_EQ(sRead(bin, r0 + 12, 4), MONSTATS_FLAG_ENABLED | MONSTATS_FLAG_RANGEDTYPE);
    EXPECT_EQ(sRead(bin, r0 + 16, 4), ExcelMakeCode("zm"));
    EXPECT_EQ(sRead(bin, r0 + 30, 2), 1u);
    EXPECT_EQ(sRead(bin, r0 + 36, 1), 2u);
    EXPECT_EQ(sRead(bin, r0 + 40, 2), 1u);
    EXPECT_EQ(sRead(bin, r0 + 50, 2), 3u);
    // The cell holds -5, which in 16 bits is 0xFFFB; likewise the -20 of ResPo(H) is 0xFFEC
    // further down.
    EXPECT_EQ(sRead(bin, r0 + 94, 2), 0xFFFBu);
    EXPECT_EQ(sRead(bin, r0 + 144, 2), 2u);
    EXPECT_EQ(sRead(bin, r0 + 174, 2), 40u);
    EXPECT_EQ(sRead(bin, r0 + 258, 1), 2u);
    EXPECT_EQ(sRead(bin, r0 + 265, 1), 77u);
    EXPECT_EQ(sRead(bin, r0 + 320, 2), 300u);
    EXPECT_EQ(sRead(bin, r0 + 358, 2), 0xFFECu);
    EXPECT_EQ(sRead(bin, r0 + 362, 1), 9u);
    // The value is above the largest signed 32-bit number, so it comes through only if the column
    // is read as unsigned.
    EXPECT_EQ(sRead(bin, r0 + 364, 4), 4000000000u);
    // Skill slots count from 0: links at 368 + 2 * slot, modes at 384 + slot and sequences at 392
    // + 2 * slot. Skill2 is slot 1, so its fields are at 370, 385 and 394.
    EXPECT_EQ(sRead(bin, r0 + 370, 2), 1u);
    EXPECT_EQ(sRead(bin, r0 + 385, 1), 5u) << "Sk2mode A2";
    EXPECT_EQ(sRead(bin, r0 + 394, 2), 0xFFFFu);
    EXPECT_EQ(sRead(bin, r0 + 386, 1), MONSTATS_MODE_SEQUENCE) << "Sk3mode names a sequence";
    // Here 0 is a real link, as seqA is sequence 0. A slot without a sequence holds 0xFFFF, as
    // Skill2 does.
    EXPECT_EQ(sRead(bin, r0 + 396, 2), 0u);
    EXPECT_EQ(sRead(bin, r0 + 410, 1), 12u);
    EXPECT_EQ(sRead(bin, r0 + 416, 4), 1000u);
    EXPECT_EQ(sRead(bin, r0 + 423, 1), 3u);
    EXPECT_EQ(sRead(bin, r0 + 54, 2), 0u) << "derived fields are not in the file";
    const std::size_t r1 = 4 + MONSTATS_RECORD_SIZE;
    // The name nobody is not in the table, so the link to the next class is 0xFFFF. The unknown AI
    // and spawn mode below give the same mark in their own widths.
    EXPECT_EQ(sRead(bin, r1 + 4, 2), 0xFFFFu);
    EXPECT_EQ(sRead(bin, r1 + 12, 4), MONSTATS_FLAG_ENABLED | MONSTATS_FLAG_NORATIO);
    EXPECT_EQ(sRead(bin, r1 + 30, 2), 0xFFFFu);
    EXPECT_EQ(sRead(bin, r1 + 36, 1), 0xFFu);
    EXPECT_EQ(sRead(bin, r1 + 144, 2), 0u) << "an empty treasure class is class 0";
    EXPECT_EQ(sRead(bin, r1 + 392, 2), 0xFFFFu);
    EXPECT_EQ(sRead(bin, r1 + 384, 1), 0u);

    // The records are copied because the next load replaces the table. The comparison covers the
    // whole record in memory, so the derived fields must come out the same from the text and from
    // the compiled file.
    std::vector<MonStatsRecord> compiled(DataTblsGetMonStatsRecord(0), DataTblsGetMonStatsRecord(0) + 2);
    DataTblsSetTextMode(1);
    ASSERT_EQ(DataTblsLoadMonStats(nullptr), 1);
    ASSERT_EQ(DataTblsGetMonStatsCount(), 2);
    EXPECT_EQ(std::memcmp(compiled.data(), DataTblsGetMonStatsRecord(0), 2 * MONSTATS_RECORD_SIZE), 0);
    EXPECT_EQ(DataTblsGetMonStatsRecord(2), nullptr);
    EXPECT_EQ(DataTblsGetMonStatsRecord(-1), nullptr);
    // The name grunt was added second, so its number is 1. An empty cell and a class past the end
    // both give -1.
    EXPECT_EQ(DataTblsGetMonSoundOfClass(0), 1);
    EXPECT_EQ(DataTblsGetMonSoundOfClass(1), -1);
    EXPECT_EQ(DataTblsGetMonSoundOfClass(2), -1);
    ExcelFreeIndex(sounds);
}

// Rows of (Id, BaseId, NextInClass, Velocity, Run, Code).
std::string sChainTable(const Rows& rows) { return sTable("Id\tBaseId\tNextInClass\tVelocity\tRun\tCode", rows); }

// A class takes its base's walk speed scaled by Velocity, and half its base's walk speed scaled by
// Run. For b, with base a, that is 256 * 6 / 3 = 512 and 128 * 2 / 4 = 64.
TEST_F(MonsterTables, FamilyChainsAndSpeeds)
{
    putMonSeq();
    ASSERT_EQ(DataTblsLoadMonSeq(nullptr), 0) << "no compiled file yet";
    ASSERT_EQ(compileAndReload(DataTblsLoadMonSeq), 1);
    // The rows are a chain of three, a class that names itself as next, and one whose base stands
    // in a later row. The self-link must end as a chain of length 1, and the unknown base of lone
    // falls back to its own row.
    putText("monstats",
            sChainTable({"a\ta\tb\t3\t4\tza", "b\ta\tc\t6\t2\tzb", "c\ta\tnone\t0\t0\tzc",
                         "lone\tnobody\tlone\t5\t5\tzl", "d\tdd\tnone\t0\t0\tzd", "dd\tdd\tnone\t0\t0\tzq"}));
    // Animation names are the class code, the mode token and HTH. Names not listed here get the
    // default of 256, so only lone walks at another speed, 300, and runs at 150.
    gSpeeds["ZAWLHTH"] = 256;
    gSpeeds["ZLWLHTH"] = 300;
    ASSERT_EQ(compileAndReload(DataTblsLoadMonStats), 1);
    struct Expect
    {
        // The row asked for, then its chain length, its place in the chain from 0, its base row
        // and both speeds.
        int row, length, position, baseId, walk, run;
    };
    // c's Velocity 0 scales to 0; d's base comes after it, so its walk field still reads 0 for the run.
    const Expect expected[] = {
        {0, 3, 0, 0, 256, 128}, {1, 3, 1, 0, 512, 64}, {2, 3, 2, 0, 0, 0},
        {3, 1, 0, 3, 300, 150}, {4, 1, 0, 5, 256, 0},  {5, 1, 0, 5, 256, 128},
    };
    for (const Expect& e : expected)
    {
        // Neither value can be -1 after a good call, so outputs left unwritten would show.
        std::int32_t length = -1, position = -1;
        EXPECT_EQ(DataTblsGetMonStatsChainInfo(e.row, &length, &position), e.position) << e.row;
        EXPECT_EQ(length, e.length) << e.row;
        EXPECT_EQ(position, e.position) << e.row;
        const MonStatsRecord* m = DataTblsGetMonStatsRecord(e.row);
        EXPECT_EQ(m->nBaseId, e.baseId) << e.row;
        EXPECT_EQ(m->wWalkSpeed, e.walk) << e.row;
        EXPECT_EQ(m->wRunSpeed, e.run) << e.row;
    }
    std::int32_t length = 7, position = 7;
    // Row 6 is one past the end: the call returns 0 and overwrites both sevens with 0.
    EXPECT_EQ(DataTblsGetMonStatsChainInfo(6, &length, &position), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(position, 0);
    // The code is za in the text, and the name is compared upper-cased, as sFrameInfo stores it.
    EXPECT_EQ(gNamesAsked.front(), "ZAWLHTH");
}

// Rows up to 409 run at half the walk speed, and from 410 on the speed of the run animation is
// used. The table needs 412 rows to reach both sides of that line.
TEST_F(MonsterTables, LateClassesRunByTheirRunAnimationAndSpeedsCap)
{
    putMonSeq();
    ASSERT_EQ(compileAndReload(DataTblsLoadMonSeq), 1);
    Rows rows;
    // Each row is its own base, except 411, whose base is 410. The codes repeat every ten rows, so
    // 410 has q0, which has speeds set below, and 409 has q9, which has none.
    for (int r = 0; r < 412; ++r)
        rows.push_back("m" + std::to_string(r) + "\tm" + std::to_string(r < 411 ? r : 410) + "\t\t" +
                       (r == 411 ? "200" : "1") + "\t1\tq" + std::to_string(r % 10));
    putText("monstats", sChainTable(rows));
    gSpeeds["Q0RNHTH"] = 700;
    gSpeeds["Q0WLHTH"] = 20000;
    ASSERT_EQ(compileAndReload(DataTblsLoadMonStats), 1);
    EXPECT_EQ(DataTblsGetMonStatsRecord(409)->wRunSpeed, 128) << "half the walk speed below 410";
    EXPECT_EQ(DataTblsGetMonStatsRecord(410)->wRunSpeed, 700);
    EXPECT_EQ(DataTblsGetMonStatsRecord(410)->wWalkSpeed, 20000);
    // Scaled from its base, the speed would be 20000 * 200 / 1 = 4000000, so it is held at the
    // limit.
    EXPECT_EQ(DataTblsGetMonStatsRecord(411)->wWalkSpeed, MONSTATS_SPEED_LIMIT);
}

// Two refusals: an animation name that is too long, and a compiled file with too many rows. Both
// leave the class table empty.
TEST_F(MonsterTables, LongComponentNamesAndTooManyClassesAreRefused)
{
    putMonSeq();
    ASSERT_EQ(compileAndReload(DataTblsLoadMonSeq), 1);
    // Three letters each for code, mode and weapon make zomWLK1hs, nine characters where the usual
    // names such as ZAWLHTH have seven. The error text must quote the name.
    links.modeToken = [](std::int32_t) { return ExcelMakeCode("WLK"); };
    links.weaponCode = [](std::int32_t, std::int32_t) { return ExcelMakeCode("1hs"); };
    DataTblsSetMonstersLinks(&links);
    putText("monstats", sChainTable({"a\ta\t\t1\t1\tzom"}));
    DataTblsSetTextMode(0);
    EXPECT_EQ(DataTblsLoadMonStats(nullptr), 0);
    EXPECT_NE(std::string(DataTblsGetLastError()).find("zomWLK1hs"), std::string::npos);
    EXPECT_EQ(DataTblsGetMonStatsCount(), 0);

    // The count is the limit itself, so a table has to stay below it to be taken. The file has its
    // full size, which leaves the count as the reason for the refusal.
    std::string bin(4 + std::size_t{MONSTATS_ROW_LIMIT} * MONSTATS_RECORD_SIZE, '\0');
    // The row count is written low byte first, and its two upper bytes keep the zeros of the
    // string.
    bin[0] = static_cast<char>(MONSTATS_ROW_LIMIT & 0xFF);
    bin[1] = static_cast<char>(MONSTATS_ROW_LIMIT >> 8);
    putFile("monstats.bin", bin);
    DataTblsSetTextMode(1);
    EXPECT_EQ(DataTblsLoadMonStats(nullptr), 0);
    EXPECT_EQ(DataTblsGetMonStatsCount(), 0);
}

// A mode cell is first taken as a mode code and otherwise as a sequence name, which gives mode 14.
// The sequence number is -1 wherever no sequence was found.
TEST_F(MonsterTables, SkillModes)
{
    // Two sequences are used so that s1 gets number 1, which can't be mistaken for a field left at
    // 0.
    putText("monseq", sTable("sequence\tmode\tframe\tdir\tevent", {"s0\tA1\t0\t0\t0", "s1\tS1\t0\t0\t0"}));
    DataTblsSetTextMode(0);
    ASSERT_EQ(DataTblsLoadMonSeq(nullptr), 1);
    struct Case
    {
        const char* skill;
        const char* mode;
        // The number expected in the mode field and the sequence expected beside it, -1 for none.
        int expectMode, expectSeq;
    };
    // Lower-case s1 is found as a sequence and not as the mode code S1, which would give 8. An
    // empty skill or an empty mode gives mode 0 without a sequence.
    const Case cases[] = {
        {"Bash", "A2", 5, -1},                          // a monmode code
        {"Bash", "s1", 14, 1},                          // a sequence name
        {"Bash", "SQ", 14, -1},                         // mode 14 looks the text up as a sequence
        {"Bash", "zz", 14, -1},                         // a code not found
        {"Bash", "nothing", 14, -1}, {"", "A2", 0, -1}, // no skill in the slot
        {"Bash", "", 0, -1},
    };
    Rows rows;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        rows.push_back("m" + std::to_string(i) + "\t" + cases[i].skill + "\t" + cases[i].mode);
    putText("monstats", sTable("Id\tSkill1\tSk1mode", rows));
    ASSERT_EQ(DataTblsLoadMonStats(nullptr), 1);
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const MonStatsRecord* m = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(i));
        EXPECT_EQ(m->nSkillMode[0], cases[i].expectMode) << i;
        EXPECT_EQ(m->nSkillSeq[0], cases[i].expectSeq) << i;
        // The text has only the first skill column, so the last of the eight slots shows what
        // columns that are absent leave behind.
        EXPECT_EQ(m->nSkillSeq[7], -1) << "absent slots are cleared too";
    }
    std::uint8_t record[MONSTATS_RECORD_SIZE] = {};
    DataTblsParseMonSkillMode("A2", record, 8, 0, 0, 0);
    // A null record leaves nothing to look at; the check is that the call returns.
    DataTblsParseMonSkillMode("A2", nullptr, 0, 0, 0, 0);
    EXPECT_EQ(record[384 + 7], 0) << "a slot past the eighth writes nothing";
}

// Builds rows whose hcIdx runs from 0 to 65 and then starts again. A number given as skipHcIdx is
// left out, and -1 leaves out none.
std::string sSuperUniques(int rows, int skipHcIdx)
{
    std::string text = "Superunique\tClass\thcIdx\tMod1\tMinGrp\tUtrans(H)\tTC(N)\n";
    for (int r = 0, n = 0; r < rows; ++r, ++n)
    {
        // Only one place is skipped: with 70 rows and 40 left out, n runs to 70 and the remainders
        // never give 40. From 107 rows on the number would come back, at n = 106.
        if (n == skipHcIdx)
            ++n;
        text += "su" + std::to_string(r) + "\tzombie\t" + std::to_string(n % 66) + "\t5\t2\t7\tAct 1 Junk\n";
    }
    return text;
}

// Each number from 0 to 65 has to be present in some row, or the whole table is refused. Rows
// beyond the first 66 may repeat numbers.
TEST_F(MonsterTables, SuperUniquesNeedEveryFixedNumber)
{
    // The monster classes are loaded first so that Class can be resolved; zombie is the second row
    // and gives 1.
    putText("monstats", sTable("Id", {"other", "zombie"}));
    DataTblsSetTextMode(0);
    ASSERT_EQ(DataTblsLoadMonStats(nullptr), 1);
    putText("superuniques", sSuperUniques(70, -1));
    ASSERT_EQ(DataTblsLoadSuperUniques(nullptr), 1);
    const std::string bin = getFile("superuniques.bin");
    ASSERT_EQ(bin.size(), 4u + 70 * SUPERUNIQUES_RECORD_SIZE);
    const std::size_t row3 = 4 + 3 * SUPERUNIQUES_RECORD_SIZE;
    EXPECT_EQ(sRead(bin, row3 + 0, 2), 3u);
    EXPECT_EQ(sRead(bin, row3 + 2, 2), 0u) << "an absent string column";
    EXPECT_EQ(sRead(bin, row3 + 4, 4), 1u);
    EXPECT_EQ(sRead(bin, row3 + 8, 4), 3u);
    EXPECT_EQ(sRead(bin, row3 + 12, 4), 5u);
    EXPECT_EQ(sRead(bin, row3 + 24, 4), 0xFFFFFFFFu) << "no monsounds index";
    EXPECT_EQ(sRead(bin, row3 + 28, 4), 2u);
    EXPECT_EQ(sRead(bin, row3 + 42, 1), 7u);
    EXPECT_EQ(sRead(bin, row3 + 46, 2), 1u);
    DataTblsSetTextMode(1);
    ASSERT_EQ(DataTblsLoadSuperUniques(nullptr), 1);
    EXPECT_EQ(DataTblsGetSuperUniqueCount(), 70);
    // Rows 2 and 68 both have number 2, as 68 % 66 = 2, and the lookup returns the earlier one.
    EXPECT_EQ(DataTblsGetHardcodedSuperUnique(2), 2) << "the first row of a number wins";
    EXPECT_EQ(DataTblsGetHardcodedSuperUnique(65), 65);
    EXPECT_EQ(DataTblsGetHardcodedSuperUnique(66), -1);
    // The last row still keeps its own number, 69 % 66 = 3, although row 3 is the one the lookup
    // returns for it.
    EXPECT_EQ(DataTblsGetSuperUniqueRecord(69)->nHcIdx, 3);
    EXPECT_EQ(DataTblsGetSuperUniqueRecord(70), nullptr);

    DataTblsSetTextMode(0);
    // The good table from before must be gone after the refusal, so the count is 0 and not 70.
    putText("superuniques", sSuperUniques(70, 40));
    EXPECT_EQ(DataTblsLoadSuperUniques(nullptr), 0);
    EXPECT_NE(std::string(DataTblsGetLastError()).find("hcIdx 40"), std::string::npos);
    EXPECT_EQ(DataTblsGetSuperUniqueCount(), 0);
    // Too many rows are not refused here, as they are for monster classes: the load succeeds and
    // the count stops at the limit.
    putText("superuniques", sSuperUniques(600, -1));
    ASSERT_EQ(DataTblsLoadSuperUniques(nullptr), 1);
    EXPECT_EQ(DataTblsGetSuperUniqueCount(), SUPERUNIQUES_ROW_LIMIT);
}

// Place names are resolved against monster classes, super-uniques and places, so the first two
// tables must be loaded before the presets.
TEST_F(MonsterTables, PresetActGroupsAndPlaces)
{
    DataTblsSetTextMode(0);
    putText("monstats", sTable("Id", {"zombie", "ghoul"}));
    ASSERT_EQ(DataTblsLoadMonStats(nullptr), 1);
    putText("superuniques", sSuperUniques(66, -1));
    ASSERT_EQ(DataTblsLoadSuperUniques(nullptr), 1);
    // Act numbers start at 1 in the text and at 0 in the calls. Act 2 has no rows, to show a gap
    // between two groups.
    putText("monpreset", sTable("Act\tPlace", {"1\tghoul", "1\tsu7", "3\tpack", "3\tnowhere", "3\t"}));
    ASSERT_EQ(compileAndReload(DataTblsLoadMonPreset), 1);
    struct Expect
    {
        // Act as passed to the call, number of rows in it, and the index of its first row in the
        // whole table.
        int act, count, first;
    };
    for (const Expect& e : {Expect{0, 2, 0}, Expect{1, 0, 2}, Expect{2, 3, 2}})
    {
        std::int32_t count = -1;
        const MonPresetRecord* first = DataTblsGetActValue(e.act, &count);
        ASSERT_NE(first, nullptr) << e.act;
        // The pointers lead into one array, so their distance is a row index. For the empty act 2
        // it is 2, the place where act 3 begins, with a count of 0.
        EXPECT_EQ(first - DataTblsGetActValue(0, nullptr), e.first) << e.act;
        EXPECT_EQ(count, e.count) << e.act;
    }
    // Beyond the last act with rows the pointer is null, unlike for the empty act in the middle,
    // and the count is set to 0.
    for (int act : {3, 5, -1})
    {
        std::int32_t count = -1;
        EXPECT_EQ(DataTblsGetActValue(act, &count), nullptr) << act;
        EXPECT_EQ(count, 0);
    }
    const MonPresetRecord* rows = DataTblsGetActValue(0, nullptr);
    struct Place
    {
        int kind, row;
    };
    // The kind tells which table the row number belongs to. An unknown name and an empty cell both
    // give kind 0 and row 0.
    const Place places[] = {{MONPRESET_KIND_MONSTER, 1},
                            {MONPRESET_KIND_SUPERUNIQUE, 7},
                            {MONPRESET_KIND_MONPLACE, 1},
                            {0, 0},
                            {0, 0}};
    for (int r = 0; r < 5; ++r)
    {
        EXPECT_EQ(rows[r].nKind, places[r].kind) << r;
        EXPECT_EQ(rows[r].wRow, places[r].row) << r;
    }
    // The three kinds share one range of numbers: 2 monster classes, then 66 super-uniques, then
    // the places. Super-unique 5 is thus 7 and place 5 is 73, and an unknown kind returns the row
    // unchanged.
    EXPECT_EQ(DataTblsGetMonsterIndexByKind(MONPRESET_KIND_SUPERUNIQUE, 5), 2 + 5);
    EXPECT_EQ(DataTblsGetMonsterIndexByKind(MONPRESET_KIND_MONPLACE, 5), 2 + 66 + 5);
    EXPECT_EQ(DataTblsGetMonsterIndexByKind(MONPRESET_KIND_MONSTER, 5), 5);
    EXPECT_EQ(DataTblsGetMonsterIndexByKind(9, 5), 5);
}

// Rows with the same name standing together form one sequence, numbered in order of appearance.
TEST_F(MonsterTables, SequencesFromConsecutiveRows)
{
    putText("monseq", sTable("sequence\tmode\tframe\tdir\tevent",
                             {"first\tA1\t0\t0\t0", "first\tA1\t1\t0\t1", "third\tS1\t4\t2\t3",
                              "fourth\tSC\t0\t0\t0", "fourth\tSC\t1\t0\t0", "fourth\tSC\t2\t0\t1"}));
    ASSERT_EQ(compileAndReload(DataTblsLoadMonSeq), 1);
    const std::string bin = getFile("monseq.bin");
    ASSERT_EQ(bin.size(), 4u + 6 * 6);
    // Rows are 6 bytes, so offset 12 is the third row: sequence 1, then mode S1 as 8, frame 4,
    // direction 2 and event 3.
    EXPECT_EQ(sRead(bin, 4 + 12, 2), 1u);
    EXPECT_EQ(sRead(bin, 4 + 14, 1), 8u);
    EXPECT_EQ(sRead(bin, 4 + 15, 1), 4u);
    EXPECT_EQ(sRead(bin, 4 + 16, 1), 2u);
    EXPECT_EQ(sRead(bin, 4 + 17, 1), 3u);
    ASSERT_EQ(DataTblsGetMonSeqCount(), 3);
    std::int32_t count = 0;
    const MonSeqRecord* rows = DataTblsGetMonSeqRows(&count);
    ASSERT_EQ(count, 6);
    const int firsts[] = {0, 2, 3}, frames[] = {2, 1, 3};
    for (int n = 0; n < 3; ++n)
    {
        const MonSeqAnimRecord* s = DataTblsGetMonSeq(n);
        ASSERT_NE(s, nullptr);
        // Sequences hold no frames of their own but point into the one array of rows, so this
        // difference is the index of their first row.
        EXPECT_EQ(s->pFrames - rows, firsts[n]);
        EXPECT_EQ(s->dwFrames, static_cast<std::uint32_t>(frames[n]));
        EXPECT_EQ(s->dwFrames2, s->dwFrames);
    }
    EXPECT_EQ(DataTblsGetMonSeq(3), nullptr);
    EXPECT_EQ(DataTblsGetMonSeq(-1), nullptr);
}

// Each class is linked to the first of its equipment rows, and slots whose item or location can't
// be used get location 0.
TEST_F(MonsterTables, EquipmentLinksAndSwitchedOffSlots)
{
    DataTblsSetTextMode(0);
    putText("monstats", sTable("Id", {"zombie", "ghoul", "bare"}));
    ASSERT_EQ(DataTblsLoadMonStats(nullptr), 1);
    // The ghoul has two rows with a row of no class between them, the zombie comes last, and bare
    // has none.
    putText("monequip",
            sTable("monster\tlevel\toninit\titem1\tloc1\titem2\tloc2\titem3\tloc3\tmod3",
                   {"ghoul\t10\t1\taxe\trarm\tzzz\tlarm\t    \thead\t4", "nobody\t1\t0\taxe\trarm\t\t\t\t\t0",
                    "ghoul\t1\t0\tbuc\tlarm\taxe\tnope\taxe\tnone\t0", "zombie\t3\t0\taxe\trarm\t\t\t\t\t0"}));
    ASSERT_EQ(compileAndReload(DataTblsLoadMonEquip), 1);
    const std::string bin = getFile("monequip.bin");
    ASSERT_EQ(bin.size(), 4u + 4 * MONEQUIP_RECORD_SIZE);
    EXPECT_EQ(sRead(bin, 4 + 0, 2), 1u);
    EXPECT_EQ(sRead(bin, 4 + 2, 2), 10u);
    EXPECT_EQ(sRead(bin, 4 + 4, 1), 1u);
    EXPECT_EQ(sRead(bin, 4 + 8, 4), ExcelMakeCode("axe"));
    EXPECT_EQ(sRead(bin, 4 + 20, 1), 4u);
    EXPECT_EQ(sRead(bin, 4 + 25, 1), 4u);
    // The classes get their link when the equipment table is loaded, so monstats must be there
    // first. The ghoul's rows are 0 and 2 and the link takes the lower one.
    EXPECT_EQ(DataTblsGetMonStatsRecord(0)->wFirstEquip, 3);
    EXPECT_EQ(DataTblsGetMonStatsRecord(1)->wFirstEquip, 0);
    EXPECT_EQ(DataTblsGetMonStatsRecord(2)->wFirstEquip, MONSTERS_NO_ROW);
    const MonEquipRecord* r0 = DataTblsGetMonEquipRecord(0);
    EXPECT_EQ(r0->nLoc[0], 4) << "a known item stays";
    EXPECT_EQ(r0->nLoc[1], 0) << "an unknown item is switched off";
    EXPECT_EQ(r0->nLoc[2], 1) << "four blanks stay";
    const MonEquipRecord* r2 = DataTblsGetMonEquipRecord(2);
    EXPECT_EQ(r2->nLoc[0], 5);
    EXPECT_EQ(r2->nLoc[1], 0) << "an unknown location";
    EXPECT_EQ(r2->nLoc[2], 0) << "location 0";
    EXPECT_EQ(DataTblsGetMonEquipRecord(1)->nLoc[0], 4) << "rows of no class are left alone";

    // As for the monster classes, a count equal to the limit is already refused. The table loaded
    // before gave the ghoul row 0, and that link has to be cleared too.
    std::string tooMany(4 + std::size_t{MONEQUIP_ROW_LIMIT} * MONEQUIP_RECORD_SIZE, '\0');
    tooMany[0] = static_cast<char>(MONEQUIP_ROW_LIMIT & 0xFF);
    tooMany[1] = static_cast<char>(MONEQUIP_ROW_LIMIT >> 8);
    putFile("monequip.bin", tooMany);
    DataTblsSetTextMode(1);
    EXPECT_EQ(DataTblsLoadMonEquip(nullptr), 0);
    EXPECT_EQ(DataTblsGetMonEquipCount(), 0);
    EXPECT_EQ(DataTblsGetMonStatsRecord(1)->wFirstEquip, MONSTERS_NO_ROW) << "no link is left to a refused table";
}

// A type is also whatever its equivalents are, step by step: ghoul leads to zombie and from there
// to undead.
TEST_F(MonsterTables, TypeMatrixFollowsEquivalents)
{
    // Row order gives the type numbers used below: none 0, undead 1, demon 2, zombie 3, ghoul 4,
    // odd 5 and loop 6.
    putText("montype", sTable("type\tequiv1\tequiv2\tequiv3",
                              {"none\t\t\t", "undead\t\t\t", "demon\t\t\t", "zombie\tundead\t\t",
                               "ghoul\tzombie\tdemon\t", "odd\t\tdemon\t", "loop\tloop\t\t"}));
    ASSERT_EQ(compileAndReload(DataTblsLoadMonType), 1);
    const std::string bin = getFile("montype.bin");
    // Records are 12 bytes, so this is the ghoul: equivalents 3 and 2, and 0xFFFF for the empty
    // third.
    EXPECT_EQ(sRead(bin, 4 + 4 * 12 + 2, 2), 3u);
    EXPECT_EQ(sRead(bin, 4 + 4 * 12 + 4, 2), 2u);
    EXPECT_EQ(sRead(bin, 4 + 4 * 12 + 6, 2), 0xFFFFu);
    struct Case
    {
        int type, other;
        bool isA;
    };
    // The relation goes one way: zombie is an undead, so (3, 1) would hold, but undead is not a
    // zombie in (1, 3). The types 7 and -1 lie outside the table and give false.
    const Case cases[] = {
        {4, 4, true},  {4, 3, true},   {4, 1, true},  {4, 2, true},
        {3, 2, false}, {1, 3, false},  {0, 0, false}, {4, 0, false}, // type 0 and column 0 stay empty
        {5, 2, false},               // equiv2 is not looked at when equiv1 is empty
        {6, 1, false}, {6, 6, true}, // a type naming itself: the walk gives up, it does not spin
        {7, 1, false}, {-1, 1, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DataTblsMonTypeIsA(c.type, c.other), c.isA) << c.type << " " << c.other;
        // The two functions must agree on each pair, the ones outside the table included.
        EXPECT_EQ(DataTblsMonTypeMatrixTest(c.type, c.other), c.isA) << c.type << " " << c.other;
    }
    std::int32_t words = 0;
    EXPECT_NE(DataTblsGetMonTypeMatrix(&words), nullptr);
    EXPECT_EQ(words, 1);
}

// The file keeps all 260 modifiers, but memory holds only the first 256: row 255 can be read and
// row 256 is null.
TEST_F(MonsterTables, ModifiersAndNameParts)
{
    std::string umod = "uniquemod\tversion\tenabled\tfpick\texclude2\tcpick (N)\tupick (H)\tconstants\n";
    // The constant is the negated row number, so a record read from the wrong row shows, and so
    // does a lost sign.
    for (int r = 0; r < 260; ++r)
        umod += "mod" + std::to_string(r) + "\t100\t1\t3\tnone\t7\t9\t" + std::to_string(-r) + "\n";
    putText("monumod", umod);
    ASSERT_EQ(compileAndReload(DataTblsLoadMonUMod), 1);
    const std::string bin = getFile("monumod.bin");
    ASSERT_EQ(bin.size(), 4u + 260 * MONUMOD_RECORD_SIZE);
    const std::size_t r5 = 4 + 5 * MONUMOD_RECORD_SIZE;
    EXPECT_EQ(sRead(bin, r5 + 0, 2), 5u);
    EXPECT_EQ(sRead(bin, r5 + 4, 2), 100u);
    EXPECT_EQ(sRead(bin, r5 + 6, 1), 1u);
    EXPECT_EQ(sRead(bin, r5 + 9, 1), 3u);
    EXPECT_EQ(sRead(bin, r5 + 12, 2), 0xFFFFu) << "no montype index loaded";
    EXPECT_EQ(sRead(bin, r5 + 16, 2), 7u);
    EXPECT_EQ(sRead(bin, r5 + 24, 2), 9u);
    EXPECT_EQ(sRead(bin, r5 + 28, 4), static_cast<std::uint32_t>(-5));
    EXPECT_EQ(DataTblsGetMonUModCount(), MONUMOD_ROW_LIMIT);
    EXPECT_EQ(DataTblsGetMonUModRecord(255)->nConstants, -255);
    EXPECT_EQ(DataTblsGetMonUModRecord(256), nullptr);

    // Writes the name files itself and switches to mode 1, because only compiled files are used
    // for these.
    putUniqueNames();
    EXPECT_EQ(DataTblsGetUniqueNameCount(UNIQUE_NAME_SUFFIX), 2);
    EXPECT_EQ(DataTblsGetUniqueNameString(UNIQUE_NAME_TITLE, 1), 0x1234);
    // The files hold two entries, so entry 2 is out of range and gives string 0.
    EXPECT_EQ(DataTblsGetUniqueNameString(UNIQUE_NAME_TITLE, 2), 0);
    Seed seed;
    SeedInit(&seed);
    const Seed before = seed;
    // Without a seed nothing can be drawn, and the result is an empty text and not a null pointer.
    EXPECT_EQ(DataTblsGetUniqueNamePrefix(nullptr)[0], 0);
    // No string table is loaded here: the draw is made and the text is empty.
    EXPECT_EQ(DataTblsGetUniqueNameSuffix(&seed)[0], 0);
    // The text would be empty with or without a draw, so the changed seed is the only sign that
    // one was made.
    EXPECT_NE(seed.low, before.low);
}

// ---- Level scaling ----

TEST(PercentOf, Rule)
{
    struct Case
    {
        // The number to scale, the percentage, and the result expected in whole numbers.
        std::int32_t value, percent, expected;
    };
    // Up to 0x100000 the product comes first: 7 * 150 = 1050 gives 10, and -7 gives -10, cut
    // toward zero. Above it the percentage is divided first: 3000 * (1048577 / 100) = 3000 * 10485
    // = 31455000. At the limit itself 3145728000 wraps to -1149239296, which gives -11492392. In
    // the last case 100000000000 wraps to 1215752192.
    const Case cases[] = {
        {10, 250, 25},
        {7, 150, 10},
        {-7, 150, -10},
        {3, 2000000, 60000},
        {5, -50, -2},
        {3000, 1048576, -11492392}, // the product wraps at 0x100000 itself
        {3000, 1048577, 31455000},  // divided first above it
        {100000, 1000000, 12157521},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tables::PercentOf(c.value, c.percent), c.expected) << c.value << " " << c.percent;
}

// Adds a level table and two classes with the same numbers, one scaled by level and one whose
// noRatio cell is set by the test.
class MonsterLevels : public MonsterTables
{
  protected:
    void load(const std::string& flags)
    {
        putMonSeq();
        putText(
            "monstats",
            sTable("Id\tCode\tnoRatio\tMinHP\tMaxHP\tMaxHP(H)\tAC(N)\tExp\tA1TH\tS1TH\tA1MinD\tA1MaxD\tS1MaxD\t"
                   "El1MinD\tEl2MinD\tEl2MaxD\tEl2Dur\tEl2Dur(H)",
                   {"scaled\tzs\t0\t10\t7\t-7\t40\t100\t30\t50\t4\t6\t8\t2\t20\t30\t25\t99",
                    "raw\tzr\t" + flags + "\t10\t7\t-7\t40\t100\t30\t50\t4\t6\t8\t2\t20\t30\t25\t99"}));
        std::string lvl = "AC\tAC(N)\tTH\tHP\tHP(H)\tL-HP\tDM\tDM(H)\tXP\n";
        // The TH and L-HP columns rise with the level while the others stay the same, so a result
        // from those two shows which level row was used.
        for (int level = 0; level < 100; ++level)
            lvl += "100\t200\t" + std::to_string(100 + level) + "\t250\t150\t" + std::to_string(300 + level) +
                   "\t150\t200\t50\n";
        putText("monlvl", lvl);
        // The mode is 1 after each of these calls, and the helper sets it back to 0 before the
        // next compile.
        ASSERT_EQ(compileAndReload(DataTblsLoadMonLvl), 1);
        ASSERT_EQ(compileAndReload(DataTblsLoadMonSeq), 1);
        ASSERT_EQ(compileAndReload(DataTblsLoadMonStats), 1);
    }
    std::int32_t v[MONSTER_STATS_VALUES];
    // Fills the output with -99, a value none of the tests expects from a calculation, so places
    // left unwritten can be told from results.
    void clear() { std::fill(std::begin(v), std::end(v), -99); }
};

// Row 7 is read because its TH of 107 and L-HP of 307 differ from those of the other rows.
TEST_F(MonsterLevels, MonLvlColumnsAtTheirOffsets)
{
    load("1");
    const std::string bin = getFile("monlvl.bin");
    ASSERT_EQ(bin.size(), 4u + 100 * MONLVL_RECORD_SIZE);
    const std::size_t r7 = 4 + 7 * MONLVL_RECORD_SIZE;
    EXPECT_EQ(sRead(bin, r7 + 4, 4), 200u);
    EXPECT_EQ(sRead(bin, r7 + 24, 4), 107u);
    EXPECT_EQ(sRead(bin, r7 + 48, 4), 250u);
    EXPECT_EQ(sRead(bin, r7 + 56, 4), 150u);
    EXPECT_EQ(sRead(bin, r7 + 60, 4), 307u);
    EXPECT_EQ(sRead(bin, r7 + 80, 4), 200u);
    EXPECT_EQ(sRead(bin, r7 + 96, 4), 50u);
    // The second place picks the ladder columns and the third the difficulty, so this is L-HP for
    // normal.
    EXPECT_EQ(DataTblsGetMonLvlRecord(7)->nPercent[MONLVL_HP][1][0], 307);
    EXPECT_EQ(DataTblsGetMonLvlRecord(100), nullptr);
}

// The arguments are class, ladder flag, difficulty, level, groups wanted and output. Only values
// of the wanted groups are written.
TEST_F(MonsterLevels, ComputeScalesBySelectedGroups)
{
    load("1");
    clear();
    ASSERT_EQ(DataTblsComputeMonsterStats(0, 0, 0, 3, MONSTER_STATS_HP | MONSTER_STATS_EXP, v), 1);
    EXPECT_EQ(v[MONSTER_STAT_MIN_HP], 25);
    // The HP column is 250 percent: 7 * 250 / 100 = 17.5, cut to 17.
    EXPECT_EQ(v[MONSTER_STAT_MAX_HP], 17);
    EXPECT_EQ(v[MONSTER_STAT_EXP], 50);
    EXPECT_EQ(v[MONSTER_STAT_AC], -99) << "an unselected value is left alone";

    clear();
    // Difficulty 7 is taken as 2 and level 500 as the last row, 99. MaxHP(H) is then -7 * 150 /
    // 100 = -10.5, cut to -10.
    ASSERT_EQ(DataTblsComputeMonsterStats(0, 0, 7, 500, MONSTER_STATS_HP | MONSTER_STATS_AC, v), 1);
    EXPECT_EQ(v[MONSTER_STAT_MAX_HP], -10) << "hell, level clamped to the last row";
    EXPECT_EQ(v[MONSTER_STAT_AC], 0) << "hell AC column is empty";
    // A difficulty below 0 is taken as normal. The next call uses difficulty 1, where 40 at 200
    // percent gives 80.
    ASSERT_EQ(DataTblsComputeMonsterStats(0, 0, -3, 0, MONSTER_STATS_AC, v), 1);
    EXPECT_EQ(v[MONSTER_STAT_AC], 0) << "normal AC column is empty";
    ASSERT_EQ(DataTblsComputeMonsterStats(0, 0, 1, 0, MONSTER_STATS_AC, v), 1);
    EXPECT_EQ(v[MONSTER_STAT_AC], 80);

    clear();
    ASSERT_EQ(DataTblsComputeMonsterStats(0, 1, 0, 10, MONSTER_STATS_HP, v), 1);
    // 10 * 310 / 100 = 31; the plain HP column would give 25.
    EXPECT_EQ(v[MONSTER_STAT_MIN_HP], 31) << "ladder column L-HP 310";

    clear();
    ASSERT_EQ(DataTblsComputeMonsterStats(0, 0, 0, 10, MONSTER_STATS_A1 | MONSTER_STATS_S1, v), 1);
    // At level 10 the TH column is 110. A1 gives 30 * 110 / 100 = 33 and S1 gives 55; both use the
    // same output place, and S1 is written last.
    EXPECT_EQ(v[MONSTER_STAT_TO_HIT], 55) << "the later attack's to-hit";
    EXPECT_EQ(v[MONSTER_STAT_A1_MIN], 6);
    EXPECT_EQ(v[MONSTER_STAT_A1_MAX], 9);
    EXPECT_EQ(v[MONSTER_STAT_S1_MAX], 12);
    EXPECT_EQ(v[MONSTER_STAT_A2_MIN], -99);

    clear();
    ASSERT_EQ(DataTblsComputeMonsterStats(0, 0, 0, 10, MONSTER_STATS_EL1 | MONSTER_STATS_EL2, v), 1);
    // The two elements share their output places as well: El1 would give 2 * 150 / 100 = 3, and
    // El2 then puts 30 there.
    EXPECT_EQ(v[MONSTER_STAT_EL_MIN], 30);
    EXPECT_EQ(v[MONSTER_STAT_EL_MAX], 45);
    EXPECT_EQ(v[MONSTER_STAT_EL_DUR], 25) << "durations are not scaled";

    // A level above the table is clamped, but one below 0 is refused, as is a class outside the
    // table.
    EXPECT_EQ(DataTblsComputeMonsterStats(0, 0, 0, -1, MONSTER_STATS_HP, v), 0);
    EXPECT_EQ(DataTblsComputeMonsterStats(2, 0, 0, 1, MONSTER_STATS_HP, v), 0);
    EXPECT_EQ(DataTblsComputeMonsterStats(-1, 0, 0, 1, MONSTER_STATS_HP, v), 0);
}

TEST_F(MonsterLevels, NoRatioGivesRawColumns)
{
    load("1");
    clear();
    // The level would scale the scaled class's 10 to 25, but with noRatio set the columns come out
    // as they stand in the text.
    ASSERT_EQ(DataTblsComputeMonsterStats(1, 0, 0, 50, MONSTER_STATS_HP | MONSTER_STATS_EL2, v), 1);
    EXPECT_EQ(v[MONSTER_STAT_MIN_HP], 10);
    EXPECT_EQ(v[MONSTER_STAT_MAX_HP], 7);
    EXPECT_EQ(v[MONSTER_STAT_EL_MIN], 20);
    EXPECT_EQ(v[MONSTER_STAT_EL_MAX], 30);
    // The difficulty still chooses the column: (H) gives -7 and 99, where normal has 7 and 25.
    ASSERT_EQ(DataTblsComputeMonsterStats(1, 0, 2, 50, MONSTER_STATS_HP | MONSTER_STATS_EL2, v), 1);
    EXPECT_EQ(v[MONSTER_STAT_MAX_HP], -7);
    EXPECT_EQ(v[MONSTER_STAT_EL_DUR], 99);

    // The level table has to be loaded even for a class whose values don't depend on it.
    DataTblsFreeMonLvl();
    EXPECT_EQ(DataTblsComputeMonsterStats(1, 0, 0, 1, MONSTER_STATS_HP, v), 0) << "no monlvl rows";
}
} // namespace
