// Token tables and component-file names: the tables compiled from text land each field at
// its offset and read back the same, the accessors bound their tables, and names and
// paths follow the mode and weapon rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "anim_writer.h"
#include "tables/anim/anim_data.h"
#include "tables/composit.h"
#include "tables/table_folder.h"
#include "util/mem.h"

namespace
{
// The row position is the mode number used throughout the tests: DT is 0, NU 1, A1 7, A2 8, TH 11,
// DD 17, SQ 18 and KB 19. Inserting or moving a row would shift those numbers and break the
// expected names. SQ and KB carry the token XX on purpose: the name tests expect "gh" for modes 18
// and 19, so an XX in a name would show that the table token had been used.
const char* const kPlrMode = "code\tname\ttoken\n"
                             "DT\tDeath\tDT\nNU\tNeutral\tNU\nWL\tWalk\tWL\nRN\tRun\tRN\nGH\tGetHit\tGH\n"
                             "TN\tTownNeutral\tTN\nTW\tTownWalk\tTW\nA1\tAttack1\tA1\nA2\tAttack2\tA2\n"
                             "BL\tBlock\tBL\nSC\tCast\tSC\nTH\tThrow\tTH\nKK\tKick\tKK\nS1\tSkill1\tS1\n"
                             "S2\tSkill2\tS2\nS3\tSkill3\tS3\nS4\tSkill4\tS4\nDD\tDead\tDD\n"
                             "SQ\tSequence\tXX\nKB\tKnockback\tXX\n";

// SetUp writes small text tables but loads nothing, so each test picks the text mode first and
// then calls loadAll or a single loader. The tables and hooks live outside the fixture object,
// which is why TearDown has to put them back.
class Composit : public TableFolder
{
  protected:
    void SetUp() override
    {
        TableFolder::SetUp();
        putText("plrtype", "name\ttoken\nAmazing\tAM\nRanger\tRA\n");
        putText("plrmode", kPlrMode);
        // The direction columns stand in the order DT, NU, WL, S4, RN, so a loader that placed
        // them by column position instead of by heading would fail the offset checks. The NU row
        // has a different value in each column, and 250 does not fit a signed byte.
        std::string monmode = "code\tname\ttoken\tDT_Dir\tNU_Dir\tWL_Dir\tS4_Dir\tRN_Dir\n"
                              "DT\tDeath\tDT\t8\t1\t2\t3\t4\nNU\tNeutral\tNU\t5\t6\t7\t250\t9\n";
        // These 14 rows follow DT and NU and bring the table to 16. Their order fixes the monster
        // mode numbers: WL is 2, GH 3, S4 11, DD 12, KB 13 and RN 15. The five direction cells
        // stay empty.
        for (const char* mode :
             {"WL", "GH", "A1", "A2", "BL", "SC", "S1", "S2", "S3", "S4", "DD", "KB", "SQ", "RN"})
            monmode += std::string(mode) + "\tmode\t" + mode + "\t\t\t\t\t\n";
        putText("monmode", monmode);
        putText("objtype", "name\ttoken\nChest\tCH\nWaypoint\tWP\n");
        putText("objmode", "name\ttoken\nNeutral\tNU\nOperating\tOP\nOpened\tON\n");
        putText("composit", "name\ttoken\nHead\tHD\nTorso\tTR\n");
        putText("armtype", "name\ttoken\nLite\tlit\nMedium\tmed\nHeavy\thvy\n");
    }
    void TearDown() override
    {
        // Token tables, hooks and animation table are shared by the whole process, so leaving one
        // behind would change the next test. WithoutTheObjectModelNothingIsGuessed depends on the
        // hooks being cleared here, since it never sets them itself.
        DataTblsFreeTokens();
        CompositSetUnitHooks(nullptr);
        AnimDataFree(AnimDataGetTable());
        TableFolder::TearDown();
    }
    // The && chain stops at the first table that fails, so the message from DataTblsGetLastError
    // printed by the callers belongs to that table and no later load can replace it.
    static bool loadAll()
    {
        return DataTblsLoadPlayerTokens(nullptr) && DataTblsLoadMonsterTokens(nullptr) &&
               DataTblsLoadObjectTokens(nullptr) && DataTblsLoadComposit(nullptr) && DataTblsLoadArmTypes(nullptr);
    }
};

// Builds the number from single bytes, lowest first, so the offset needs no alignment and the
// result does not depend on the host's byte order. The top byte is widened to unsigned before the
// shift, because 24 places could push a promoted int into its sign bit. There is no bounds check:
// callers assert the file size first.
std::uint32_t sU32(const std::string& bytes, std::size_t at)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data()) + at;
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

TEST_F(Composit, CompiledFilesPutEachFieldAtItsOffset)
{
    DataTblsSetTextMode(0);
    ASSERT_TRUE(loadAll()) << DataTblsGetLastError();
    const std::string plrtype = getFile("plrtype.bin");
    // A compiled file is a 4-byte record count followed by 52-byte records, here 4 + 2 * 52 = 108
    // bytes. This is an ASSERT because the reads below would run past the end of a shorter file.
    ASSERT_EQ(plrtype.size(), 4u + 2 * 52);
    EXPECT_EQ(sU32(plrtype, 0), 2u);
    // Record 1 starts at 4 + 52 = 56. The explicit length 7 takes the terminating zero into the
    // comparison; without it the literal would end after "Ranger".
    EXPECT_EQ(plrtype.substr(4 + 52, 7), std::string("Ranger\0", 7));
    // The name fills the first 32 bytes of the record and the token follows at 32, padded with
    // spaces to four characters.
    EXPECT_EQ(sU32(plrtype, 4 + 52 + 32), CompositCode("RA  "));
    // The 16 direction bytes run from 36 to the record's end at 52. The player type table has no
    // such columns, so they must stay zero.
    EXPECT_EQ(plrtype.substr(4 + 52 + 36, 16), std::string(16, '\0'));
    const std::string monmode = getFile("monmode.bin");
    ASSERT_EQ(monmode.size(), 4u + 16 * 52);
    // Start of record 1, the NU row. A direction byte lies at 36 plus the row number of the mode
    // it is named after: WL is row 2 and lands at 38, S4 is row 11 and lands at 47, RN is row 15
    // and lands at 51.
    const std::size_t nu = 4 + 52;
    EXPECT_EQ(sU32(monmode, nu + 32), CompositCode("NU  "));
    EXPECT_EQ(static_cast<std::uint8_t>(monmode[nu + 36]), 5);   // DT_Dir
    EXPECT_EQ(static_cast<std::uint8_t>(monmode[nu + 37]), 6);   // NU_Dir
    EXPECT_EQ(static_cast<std::uint8_t>(monmode[nu + 38]), 7);   // WL_Dir
    // Without the cast a signed char would read as -6 and the comparison with 250 would fail.
    EXPECT_EQ(static_cast<std::uint8_t>(monmode[nu + 47]), 250); // S4_Dir
    EXPECT_EQ(static_cast<std::uint8_t>(monmode[nu + 51]), 9);   // RN_Dir
    // Byte 39 belongs to mode 3, GH, which has no column in the text, so it stays 0 although its
    // neighbour at 38 is filled.
    EXPECT_EQ(monmode[nu + 39], 0);

    // Normal mode reads the compiled files back to the same records.
    std::vector<std::uint8_t> compiled(52 * 16);
    // The records are copied out because the pointers lead into the loaded table, which is freed
    // before the comparison.
    for (int i = 0; i < 16; ++i)
        std::memcpy(&compiled[52 * i], DataTblsGetMonsterTokenRecord(i, 0), 52);
    // The dereference makes a copy by value, for the same reason as above.
    const NameTokenRecord ranger = *DataTblsGetPlayerTokenRecord(1, 0);
    DataTblsFreeTokens();
    DataTblsSetTextMode(1);
    // With these two texts gone the records can come only from the .bin files written by the first
    // load, so the comparison below is a true round trip.
    removeFile("monmode.txt");
    removeFile("plrtype.txt");
    ASSERT_TRUE(loadAll()) << DataTblsGetLastError();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(std::memcmp(&compiled[52 * i], DataTblsGetMonsterTokenRecord(i, 1), 52), 0) << i;
    EXPECT_EQ(std::memcmp(&ranger, DataTblsGetPlayerTokenRecord(1, 0), 52), 0);
    EXPECT_STREQ(DataTblsGetArmTypeRecord(2)->szName, "Heavy");
    EXPECT_EQ(DataTblsGetArmTypeRecord(2)->dwToken, CompositCode("hvy "));
}

TEST_F(Composit, AccessorsBoundTheirTablesAndKinds)
{
    DataTblsSetTextMode(0);
    ASSERT_TRUE(loadAll()) << DataTblsGetLastError();
    // The second argument picks the table: 0 is the type table and 1 the mode table. The two have
    // different sizes here, 2 and 20 for players, so mixing them up shows in the counts.
    EXPECT_EQ(DataTblsGetPlayerTokenCount(0), 2);
    EXPECT_EQ(DataTblsGetPlayerTokenCount(1), 20);
    EXPECT_STREQ(DataTblsGetPlayerTokenRecord(0, 0)->szName, "Amazing");
    EXPECT_STREQ(DataTblsGetPlayerTokenRecord(0, 1)->szName, "Death");
    EXPECT_STREQ(DataTblsGetPlayerTokenRecord(19, 1)->szName, "Knockback");
    EXPECT_STREQ(DataTblsGetObjectTokenRecord(1, 0)->szName, "Waypoint");
    EXPECT_STREQ(DataTblsGetObjectTokenRecord(2, 1)->szName, "Opened");
    EXPECT_STREQ(DataTblsGetCompositRecord(1)->szName, "Torso");
    // Every entry is a call that must yield null: an index one past the last row, a negative
    // index, or a kind other than 0 and 1. The calls run while the array is being filled, with the
    // tables still loaded, so a null here comes from the bounds and not from an empty table.
    const struct
    {
        const void* record;
        const char* what;
    } nulls[] = {
        {DataTblsGetPlayerTokenRecord(0, 2), "player kind 2"},
        {DataTblsGetPlayerTokenRecord(2, 0), "plrtype 2"},
        {DataTblsGetPlayerTokenRecord(20, 1), "plrmode 20"},
        {DataTblsGetPlayerTokenRecord(-1, 0), "plrtype -1"},
        {DataTblsGetMonsterTokenRecord(16, 0), "monmode 16"},
        {DataTblsGetMonsterTokenRecord(0, 2), "monster kind 2"},
        {DataTblsGetObjectTokenRecord(2, 0), "objtype 2"},
        {DataTblsGetObjectTokenRecord(3, 1), "objmode 3"},
        {DataTblsGetObjectTokenRecord(0, -1), "object kind -1"},
        {DataTblsGetCompositRecord(2), "composit 2"},
        {DataTblsGetArmTypeRecord(3), "armtype 3"},
    };
    for (const auto& n : nulls)
        EXPECT_EQ(n.record, nullptr) << n.what;
    // Row 15 is the last monster mode; together with the null for row 16 it pins the limit from
    // both sides.
    EXPECT_NE(DataTblsGetMonsterTokenRecord(15, 1), nullptr);
    DataTblsFreeTokens();
    // After freeing, even index 0 must give null, not a pointer into released memory.
    EXPECT_EQ(DataTblsGetPlayerTokenRecord(0, 0), nullptr);
    EXPECT_EQ(DataTblsGetMonsterTokenRecord(0, 0), nullptr);
    EXPECT_EQ(DataTblsGetArmTypeRecord(0), nullptr);
}

TEST_F(Composit, ARefusedTableLeavesTheLoadedBlockAsItWas)
{
    DataTblsSetTextMode(0);
    ASSERT_EQ(DataTblsLoadPlayerTokens(nullptr), 1);
    // The type text is still readable and the mode text is not. The load must therefore refuse
    // both together: had it replaced the types before finding the modes missing, the block would
    // be half new and half old.
    removeFile("plrmode.txt");
    EXPECT_EQ(DataTblsLoadPlayerTokens(nullptr), 0);
    EXPECT_STREQ(DataTblsGetPlayerTokenRecord(1, 0)->szName, "Ranger");
    EXPECT_EQ(DataTblsGetPlayerTokenCount(1), 20);
    DataTblsSetTextMode(1);
    removeFile("objmode.bin");
    EXPECT_EQ(DataTblsLoadObjectTokens(nullptr), 0) << "no objmode text or compiled file";
    // No object table was loaded earlier in this test, so leaving things as they were means a
    // count of 0 here, unlike the player tables above.
    EXPECT_EQ(DataTblsGetObjectTokenCount(0), 0);
}

TEST(CompositCodes, WeaponClassesAndNameParts)
{
    // The position in this list is the weapon-class number, and the loop checks the mapping both
    // ways. The trailing space is part of the code, as memcpy takes exactly four bytes.
    const char* const codes[] = {"hth ", "bow ", "1hs ", "1ht ", "stf ", "2hs ", "2ht ",
                                 "xbw ", "1js ", "1jt ", "1ss ", "1st ", "ht1 ", "ht2 "};
    for (std::int32_t number = 0; number < 14; ++number)
    {
        std::uint32_t code = 0;
        std::memcpy(&code, codes[number], 4);
        EXPECT_EQ(CompositGetWeaponClassNumber(code), number) << codes[number];
        EXPECT_EQ(CompositGetWeaponClassCode(number), code) << number;
    }
    // An unknown code gives 0, the same number as "hth ", so 0 alone does not prove that a code
    // was recognised. The next line shows that padding counts: "bow" ending in a zero byte is not
    // "bow ", whose number is 1.
    EXPECT_EQ(CompositGetWeaponClassNumber(CompositCode("HTH ")), 0);
    EXPECT_EQ(CompositGetWeaponClassNumber(CompositCode("bow\0")), 0);
    // Numbers run from 0 to 13, and one past the end falls back to the bare-hand code instead of
    // reading beyond the list.
    EXPECT_EQ(CompositGetWeaponClassCode(14), COMPOSIT_WEAPON_HTH);
    char part[4];
    // The name part drops the padding spaces and holds at most three characters plus the
    // terminator, which is why a 4-byte array is enough. A full code such as "abcd" loses its last
    // letter.
    CompositGetNamePart(CompositCode("hth "), part);
    EXPECT_STREQ(part, "hth");
    CompositGetNamePart(CompositCode("gh  "), part);
    EXPECT_STREQ(part, "gh");
    CompositGetNamePart(CompositCode("abcd"), part);
    EXPECT_STREQ(part, "abc");
}

TEST(CompositCodes, ArmourTiersOfComponents)
{
    // All six values differ, so a component that reads the wrong slot is caught. The expected list
    // encodes the mapping: components 1, 2, 3, 4, 8 and 9 take tiers[2], [3], [0], [1], [4] and
    // [5], and -1 marks a component without a tier.
    const std::uint8_t tiers[6] = {10, 11, 12, 13, 14, 15};
    const std::int32_t expected[16] = {-1, 12, 13, 10, 11, -1, -1, -1, 14, 15, -1, -1, -1, -1, -1, -1};
    for (std::int32_t component = 0; component < 16; ++component)
    {
        EXPECT_EQ(CompositIsArmorTierComponent(component), expected[component] >= 0) << component;
        EXPECT_EQ(CompositGetComponentArmorTier(component, tiers), expected[component]) << component;
    }
    // One past the last component and a negative one must be turned away before any lookup.
    EXPECT_EQ(CompositGetComponentArmorTier(16, tiers), -1);
    EXPECT_FALSE(CompositIsArmorTierComponent(-1));
}

TEST_F(Composit, NamesAndPathsFromTokens)
{
    DataTblsSetTextMode(0);
    ASSERT_TRUE(loadAll()) << DataTblsGetLastError();
    char buffer[COMPOSIT_PATH_SIZE] = "untouched";
    std::uint32_t used = 0;
    // The arguments are unit type (0 player, 1 monster, 2 object), token, mode number and weapon
    // code. The flag after them chooses the full path or the bare name. Mode 1 is the NU row of
    // plrmode, which gives AM + NU + hth.
    ASSERT_TRUE(CompositComposeCofName(0, CompositCode("AM  "), 1, COMPOSIT_WEAPON_HTH, true, buffer,
                                       sizeof buffer, &used));
    EXPECT_STREQ(buffer, "DATA\\GLOBAL\\CHARS\\AM\\COF\\AMNUhth.COF");
    ASSERT_TRUE(CompositComposeCofName(0, CompositCode("AM  "), 1, COMPOSIT_WEAPON_HTH, false, buffer,
                                       sizeof buffer, &used));
    EXPECT_STREQ(buffer, "AMNUhth");
    // Monster mode 13 is the KB row, yet the name carries "gh" and not the token KB. The token
    // "zm" appears in none of the tables, so the function takes it as given and keeps its lower
    // case.
    ASSERT_TRUE(CompositComposeCofName(1, CompositCode("zm  "), 13, CompositCode("1hs "), true, buffer,
                                       sizeof buffer, &used));
    EXPECT_STREQ(buffer, "DATA\\GLOBAL\\MONSTERS\\zm\\COF\\zmgh1hs.COF");
    // Objects ignore the weapon passed in: "bow " goes in, "hth" stands in the name, and the code
    // really used comes back through the last argument.
    ASSERT_TRUE(CompositComposeCofName(2, CompositCode("CH  "), 2, CompositCode("bow "), true, buffer,
                                       sizeof buffer, &used));
    EXPECT_STREQ(buffer, "DATA\\GLOBAL\\OBJECTS\\CH\\COF\\CHONhth.COF");
    EXPECT_EQ(used, COMPOSIT_WEAPON_HTH);
    // Refilled so that the final check covers all three refusals: none of them may leave a partial
    // name behind.
    std::strcpy(buffer, "untouched");
    EXPECT_FALSE(CompositComposeCofName(0, CompositCode("AM  "), 20, COMPOSIT_WEAPON_HTH, false, buffer,
                                        sizeof buffer, &used))
        << "no mode 20";
    EXPECT_FALSE(CompositComposeCofName(3, CompositCode("AM  "), 1, COMPOSIT_WEAPON_HTH, false, buffer,
                                        sizeof buffer, &used));
    // The name is 7 characters long and needs an eighth byte for its terminator, so a size of 7 is
    // just too small.
    EXPECT_FALSE(CompositComposeCofName(0, CompositCode("AM  "), 1, COMPOSIT_WEAPON_HTH, false, buffer, 7, &used))
        << "7 bytes cannot hold AMNUhth";
    EXPECT_STREQ(buffer, "untouched");
}

// Stand-in units, items and tables behind the hooks. Player classes 0-6 have the base
// weapon class "hth "; monster class 0 "zm" draws its weapon in every mode, class 1 "sk"
// not in death modes, class 2 "fl" has no monstats2 row, classes 3 and above are not
// monstats rows.
struct FakeItem
{
    std::int32_t component;
    bool weaponType;      // item type 45
    std::int32_t wclass;  // the item's small weapon-class number
    std::uint32_t code1h; // wclass
    std::uint32_t code2h; // 2handedwclass
    // The two flags come last and default to true, so the ordinary items below can leave them out
    // of their initialisers.
    bool usable = true;
    bool isItem = true;
};
struct FakeInventory
{
    // Returned for body location 4; left is returned for location 5.
    FakeItem* right;
    FakeItem* left;
    // The item last made active, or null when none has been chosen; the equip hook writes it.
    FakeItem* active;
    // With 2 the item's code2h is expected to be used, with 1 its code1h.
    std::int32_t twoHandMode;
    // Counts calls of the equip hook, so that a test can demand exactly one.
    int equipCalls;
};
struct FakeUnit
{
    std::int32_t type;
    std::int32_t classId;
    std::int32_t mode;
    FakeInventory* inventory;
};

FakeItem* sItem(void* item) { return static_cast<FakeItem*>(item); }
FakeInventory* sInv(void* inventory) { return static_cast<FakeInventory*>(inventory); }

// The entries are matched to the hook structure purely by position. Several share a signature,
// such as type, classId and mode, so swapping two of them would still compile and simply return
// the wrong value. The lambdas capture nothing, which is what lets them convert to plain function
// pointers; they reach their data through the void pointers.
const CompositUnitHooks kHooks{
    [](void* u) { return static_cast<FakeUnit*>(u)->type; },
    [](void* u) { return static_cast<FakeUnit*>(u)->classId; },
    [](void* u) -> void* { return static_cast<FakeUnit*>(u)->inventory; },
    [](void* item) { return sItem(item)->isItem; },
    [](void* u) { return static_cast<FakeUnit*>(u)->mode; },
    nullptr,
    [](void* inv, std::int32_t loc) -> void*
    {
    return loc == 4 ? sInv(inv)->right : loc == 5 ? sInv(inv)->left : nullptr;
    },
    [](void* inv) -> void* { return sInv(inv)->active; },
    [](void* inv, void* item)
    {
    // Records the call as well as the result, because the tests check that a hand item was
    // actually made active.
    ++sInv(inv)->equipCalls;
    sInv(inv)->active = sItem(item);
},
    [](void*, void* inv) { return sInv(inv)->twoHandMode; },
    [](void* item) { return item != nullptr && sItem(item)->usable; },
    [](void* item) { return sItem(item)->component; },
    [](void* item, std::int32_t type) { return item != nullptr && type == 45 && sItem(item)->weaponType; },
    [](void* item) { return sItem(item)->wclass; }, [](void* item) { return sItem(item)->code1h; },
    [](void* item) { return sItem(item)->code2h; },
    [](std::int32_t classId, std::uint32_t* code)
{
    *code = COMPOSIT_WEAPON_HTH;
    // The code is written even when the class is refused, so a caller has to go by the return
    // value. Class 7 is the refused case used below.
    return classId >= 0 && classId <= 6;
    },
    [](std::int32_t classId, std::uint32_t* code)
{
    const char* const codes[] = {"zm  ", "sk  ", "fl  "};
    // The range check must come before the array access; class 3 is the first one without a token.
    if (classId < 0 || classId > 2)
        return false;
    std::memcpy(code, codes[classId], 4);
    return true;
    },
    [](std::int32_t classId, std::uint32_t* base, bool* neutral)
{
    // Class 2 has a token above but no row here, which separates "monster without a weapon entry"
    // from "no such monster".
    if (classId != 0 && classId != 1)
        return false;
    *base = CompositCode("1hs ");
    *neutral = classId == 0;
    return true;
    },
    };

FakeItem sBow{5, true, 0, CompositCode("bow "), CompositCode("bow ")};
// The one-handed and two-handed codes differ, so the result reveals which hand mode was applied.
FakeItem sSword{5, true, 2, CompositCode("1hs "), CompositCode("2hs ")};
FakeItem sGreatSword{5, true, 0, CompositCode("2hs "), CompositCode("2hs ")};
FakeItem sJavelin{5, true, 3, CompositCode("1jt "), CompositCode("1jt ")};
// Not of the weapon type, so its code must never be taken, whichever hand holds it.
FakeItem sShield{7, false, 0, CompositCode("hth "), CompositCode("hth ")};

TEST_F(Composit, PlayerWeaponCodesComeFromTheHands)
{
    CompositSetUnitHooks(&kHooks);
    FakeItem claw{5, true, 0, CompositCode("ht1 "), CompositCode("ht1 ")};
    FakeItem clawLeft{6, true, 0, CompositCode("ht1 "), CompositCode("ht1 ")};
    FakeItem blade{5, true, 2, CompositCode("1hs "), CompositCode("1hs ")};
    FakeItem spear{6, true, 3, CompositCode("1ht "), CompositCode("1ht ")};
    // isItem is false while usable stays true, so the case tests the item check on its own.
    FakeItem notAnItem{5, true, 0, 0, 0, true, false};
    // usable is false, and the two codes differ so that the case also shows which one is read.
    FakeItem broken{5, true, 0, CompositCode("1hs "), CompositCode("2hs "), false};
    struct Case
    {
        std::int32_t classId, mode;
        FakeInventory inventory;
        const char* code;
    };
    // The trailing pairs for class 4 give the wclass of the active item first, then that of the
    // other. blade has 2 and spear 3: with blade active the pair is (2, 3) and yields "1js ", with
    // spear active it is (3, 2) and yields "1st ". The two rows with null as active item must
    // first choose one.
    const Case cases[] = {
        {0, 7, {&sBow, nullptr, nullptr, 1, 0}, "bow "},
        {0, 0, {&sBow, nullptr, nullptr, 1, 0}, "hth "},   // death: base class
        {0, 17, {&sBow, nullptr, nullptr, 1, 0}, "hth "},  // dead
        {0, 7, {nullptr, nullptr, nullptr, 1, 0}, "hth "}, // empty hands
        {0, 7, {&sSword, nullptr, nullptr, 2, 0}, "2hs "}, // held two-handed
        {0, 7, {&sSword, nullptr, nullptr, 1, 0}, "1hs "},
        {0, 7, {&sShield, &sSword, nullptr, 1, 0}, "1hs "},       // weapon in the left hand
        {0, 7, {&sShield, nullptr, nullptr, 1, 0}, "hth "},       // the shield is no weapon
        {0, 7, {&notAnItem, nullptr, nullptr, 1, 0}, "\0\0\0\0"}, // not an item: no code
        {0, 7, {&broken, nullptr, nullptr, 1, 0}, "1hs "},        // the right hand is taken as it is
        {6, 7, {&claw, &clawLeft, nullptr, 1, 0}, "ht2 "},
        {6, 7, {&claw, nullptr, nullptr, 1, 0}, "ht1 "},
        {4, 7, {&blade, &spear, &blade, 1, 0}, "1js "},  // (2, 3)
        {4, 7, {&blade, &spear, &spear, 1, 0}, "1st "},  // (3, 2)
        {4, 7, {&blade, &blade, nullptr, 1, 0}, "1ss "}, // (2, 2), right made active
        {4, 7, {&spear, &spear, nullptr, 1, 0}, "1jt "}, // (3, 3)
        {4, 7, {&sBow, &spear, &sBow, 1, 0}, "1ss "},    // any other pair
        {3, 7, {&blade, &spear, &blade, 1, 0}, "1hs "},  // only class 4 pairs
    };
    for (const Case& c : cases)
    {
        // A fresh copy for every case, because the equip hook changes the active item and the
        // counter while the table is const.
        FakeInventory inventory = c.inventory;
        FakeUnit unit{0, c.classId, c.mode, &inventory};
        std::int32_t number = -1;
        const std::uint32_t code = CompositGetWeaponCode(&unit, 0, c.classId, c.mode, &inventory, &number);
        // Compared as four raw bytes, so a failure prints a readable code and the all-zero result
        // can be compared too.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&code), 4), std::string(c.code, 4))
            << "class " << c.classId << " mode " << c.mode << " case " << (&c - cases);
        EXPECT_EQ(number, CompositGetWeaponClassNumber(code));
        // Applies to the two class 4 rows without an active item; one call is expected, not one
        // per hand.
        if (c.classId == 4 && !c.inventory.active)
        {
            EXPECT_EQ(inventory.equipCalls, 1) << "the right-hand item is made active";
        }
    }
    FakeUnit noInventory{0, 0, 7, nullptr};
    EXPECT_EQ(CompositGetWeaponCode(&noInventory, 0, 0, 7, nullptr, nullptr), COMPOSIT_WEAPON_HTH);
    // The class hook writes "hth " before returning false for class 7, so a result of 0 proves
    // that the return value is respected.
    EXPECT_EQ(CompositGetWeaponCode(&noInventory, 0, 7, 7, nullptr, nullptr), 0u) << "no charstats row";
    EXPECT_EQ(CompositGetWeaponCode(nullptr, 2, 0, 1, nullptr, nullptr), COMPOSIT_WEAPON_HTH) << "objects";
}

TEST_F(Composit, UnitNamesFollowTheModeAndWeaponRules)
{
    DataTblsSetTextMode(0);
    ASSERT_TRUE(loadAll()) << DataTblsGetLastError();
    CompositSetUnitHooks(&kHooks);
    FakeInventory bow{&sBow, nullptr, nullptr, 1, 0};
    FakeInventory sword{&sGreatSword, nullptr, nullptr, 2, 0};
    FakeInventory javelin{&sJavelin, nullptr, nullptr, 1, 0};
    FakeInventory swordInHand{&sSword, nullptr, nullptr, 1, 0};
    struct Case
    {
        FakeUnit unit;
        const char* name; // null: nothing written
        const char* weapon;
    };
    // Modes are row numbers of plrmode for type 0, monmode for type 1 and objmode for type 2. For
    // throw, mode 11, a two-handed "2hs " turns into "hth " while "1jt " passes. Player class 2 is
    // known to the class hook but has no row in plrtype, so the name is refused.
    const Case cases[] = {
        {{0, 0, 0, &bow}, "AMDThth", "hth "},  // death: the base class
        {{0, 0, 17, &bow}, "AMDDhth", "hth "}, // dead
        {{0, 1, 7, &bow}, "RAA1bow", "bow "},
        {{0, 1, 11, &sword}, "RATHhth", "hth "}, // throw keeps one-handed only
        {{0, 1, 11, &javelin}, "RATH1jt", "1jt "},
        {{0, 0, 18, &swordInHand}, "AMgh1hs", "1hs "}, // whatever plrmode says
        {{0, 0, 19, &swordInHand}, "AMgh1hs", "1hs "},
        {{0, 2, 1, nullptr}, nullptr, "none"},   // no such class
        {{1, 0, 0, nullptr}, "zmDT1hs", "1hs "}, // draws its weapon when dying
        {{1, 1, 0, nullptr}, "skDThth", "hth "},
        {{1, 1, 12, nullptr}, "skDDhth", "hth "},
        {{1, 1, 2, nullptr}, "skWL1hs", "1hs "},
        {{1, 1, 13, nullptr}, "skgh1hs", "1hs "},
        {{1, 2, 2, nullptr}, "flWLhth", "hth "}, // no monstats2 row
        {{1, 3, 2, nullptr}, nullptr, "none"},   // beyond the monstats rows
        {{2, 0, 1, &bow}, "CHOPhth", "hth "},
        {{5, 0, 1, nullptr}, nullptr, "none"},
    };
    for (const Case& c : cases)
    {
        FakeUnit unit = c.unit;
        char buffer[COMPOSIT_PATH_SIZE] = "untouched";
        // "none" is no weapon code, so finding it afterwards shows that a refused call left the
        // output alone.
        std::uint32_t weapon = CompositCode("none");
        // false asks for the bare name, true has the weapon looked up from the unit, and -1 means
        // the unit's own mode is used.
        const bool written =
            CompositGetUnitCofPath(&unit, buffer, sizeof buffer, &weapon, false, true, unit.inventory, -1);
        const std::string label =
            std::to_string(unit.type) + "/" + std::to_string(unit.classId) + "/" + std::to_string(unit.mode);
        EXPECT_EQ(written, c.name != nullptr) << label;
        EXPECT_STREQ(buffer, c.name ? c.name : "untouched") << label;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&weapon), 4), c.weapon) << label;
    }
    // Without the weapon flag the stored code is used, and throw still filters it.
    FakeUnit ranger{0, 1, 7, &bow};
    char buffer[COMPOSIT_PATH_SIZE];
    // The hand holds a bow, so seeing "xbw" in the name proves that the passed code was used and
    // the inventory was not consulted.
    std::uint32_t weapon = CompositCode("xbw ");
    ASSERT_TRUE(CompositBuildCofPath(&ranger, 1, 7, 0, &bow, buffer, sizeof buffer, &weapon, true, false));
    EXPECT_STREQ(buffer, "DATA\\GLOBAL\\CHARS\\RA\\COF\\RAA1xbw.COF");
    ASSERT_TRUE(CompositBuildCofPath(&ranger, 1, 11, 0, &bow, buffer, sizeof buffer, &weapon, false, false));
    // The weapon variable still held "xbw " from the call before; throw replaces it with "hth " in
    // the name and also in the variable.
    EXPECT_STREQ(buffer, "RATHhth");
    EXPECT_EQ(weapon, COMPOSIT_WEAPON_HTH);
    // A given mode replaces the shown one.
    ASSERT_TRUE(CompositGetUnitCofPath(&ranger, buffer, sizeof buffer, &weapon, false, true, &bow, 8));
    // The unit itself stays in mode 7, A1; the argument 8 selects the A2 row.
    EXPECT_STREQ(buffer, "RAA2bow");
    EXPECT_FALSE(CompositGetUnitCofPath(nullptr, buffer, sizeof buffer, &weapon, false, true, nullptr, -1));

    std::int32_t number = -1;
    EXPECT_EQ(CompositGetWeaponClass(&ranger, &bow, &number, -1, true), CompositCode("bow "));
    EXPECT_EQ(number, 1);
    // True for the class numbers 1, "bow ", and 7, "xbw ". The great sword below has "2hs ",
    // number 5, and fails.
    EXPECT_TRUE(CompositTestWeaponClass1Or7(&ranger));
    FakeItem crossbow{5, true, 0, CompositCode("xbw "), CompositCode("xbw ")};
    FakeInventory crossbowInHand{&crossbow, nullptr, nullptr, 1, 0};
    // The test function receives the unit alone, so the weapon has to be changed through the
    // unit's inventory.
    ranger.inventory = &crossbowInHand;
    EXPECT_TRUE(CompositTestWeaponClass1Or7(&ranger));
    ranger.inventory = &sword;
    EXPECT_FALSE(CompositTestWeaponClass1Or7(&ranger));
    // A null unit still fills both outputs: number was 1 from the earlier call and must now be 0.
    EXPECT_EQ(CompositGetWeaponClass(nullptr, nullptr, &number, -1, true), COMPOSIT_WEAPON_HTH);
    EXPECT_EQ(number, 0);
}

TEST_F(Composit, WithoutTheObjectModelNothingIsGuessed)
{
    DataTblsSetTextMode(0);
    ASSERT_TRUE(loadAll()) << DataTblsGetLastError();
    FakeInventory bow{&sBow, nullptr, nullptr, 1, 0};
    FakeUnit ranger{0, 1, 7, &bow};
    char buffer[COMPOSIT_PATH_SIZE] = "untouched";
    std::uint32_t weapon = 0;
    // No hooks are set in this test. An attack needs the weapon in hand, and without hooks nobody
    // can supply it, so the call refuses instead of falling back to "hth".
    EXPECT_FALSE(CompositBuildCofPath(&ranger, 1, 7, 0, &bow, buffer, sizeof buffer, &weapon, false, true));
    EXPECT_FALSE(CompositBuildCofPath(&ranger, 1, 7, 0, nullptr, buffer, sizeof buffer, &weapon, false, true))
        << "the base weapon class lives in another table";
    // The same holds for a walking monster, whose token and base weapon both come from hooks.
    EXPECT_FALSE(CompositBuildCofPath(&ranger, 0, 2, 1, nullptr, buffer, sizeof buffer, &weapon, false, true));
    EXPECT_STREQ(buffer, "untouched");
    // What needs no unit still works: death modes and objects.
    EXPECT_TRUE(CompositBuildCofPath(&ranger, 1, 0, 0, nullptr, buffer, sizeof buffer, &weapon, false, true));
    EXPECT_STREQ(buffer, "RADThth");
    // Object 1 is the WP row and mode 0 its NU row; the null unit shows that objects are named
    // from the tables alone.
    EXPECT_TRUE(CompositBuildCofPath(nullptr, 1, 0, 2, nullptr, buffer, sizeof buffer, &weapon, false, true));
    EXPECT_STREQ(buffer, "WPNUhth");
}

TEST_F(Composit, AnimationLookupUsesTheUnitsComponentName)
{
    DataTblsSetTextMode(0);
    ASSERT_TRUE(loadAll()) << DataTblsGetLastError();
    CompositSetUnitHooks(&kHooks);
    std::vector<std::uint8_t> image;
    std::string error;
    // Each text line holds a name, the frame count and the speed. The names are those composed for
    // a ranger attacking with a bow and for monster 1 walking.
    ASSERT_TRUE(AnimBuild("RAA1bow 14 256 8=1\nskWL1hs 8 300\n", &image, &error)) << error;
    // The image is moved into a block from MEM_ALLOC before loading, since the vector keeps and
    // later releases its own memory. The test does not free the block itself; TearDown hands the
    // current table to AnimDataFree.
    void* block = MEM_ALLOC(image.size(), 0);
    std::memcpy(block, image.data(), image.size());
    AnimDataTable* table = AnimDataLoadImage(block, static_cast<std::uint32_t>(image.size()));
    ASSERT_NE(table, nullptr);
    FakeInventory bow{&sBow, nullptr, nullptr, 1, 0};
    FakeUnit ranger{0, 1, 7, &bow};
    // Class 1, mode 7, type 0 and the bow compose "RAA1bow", whose record has 14 frames.
    const AnimDataRecord* record = AnimDataLookup(&ranger, 1, 7, 0, &bow);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->dwFrames, 14u);
    // Works without a unit: class 1 gives "sk", mode 2 gives WL, and the base weapon "1hs "
    // completes "skWL1hs".
    record = AnimDataLookup(nullptr, 1, 2, 1, nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->dwSpeed, 300u);
    // A name without a record yields the table's default record, not null, so the test compares
    // addresses. Mode 8 would need "RAA2bow".
    EXPECT_EQ(AnimDataLookup(&ranger, 1, 8, 0, &bow), &table->defaultRecord) << "no RAA2bow record";
    // Here no name can be composed at all, and the lookup still ends at the same default record.
    EXPECT_EQ(AnimDataLookup(nullptr, 9, 2, 1, nullptr), &table->defaultRecord) << "no such monster";
}
} // namespace
