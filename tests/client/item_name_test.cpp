// Item names by quality from the sample's rows and strings, and the formatter they go
// through, with the limits a host's values must never pass.
#include "item_panels_fixture.h"

#include <cstring>

#include "client/act/game_act.h"
#include "gameui/items/item_name.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "server/items/drop_items.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_sets.h"

namespace
{
// Widens byte by byte without decoding. The cast through unsigned char keeps a byte above 127 from
// sign-extending: 0xE9 becomes 0x00E9, not 0xFFE9.
std::u16string U(const char* text)
{
    std::u16string s;
    for (; *text; ++text)
        s.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    return s;
}
// Makes text comparable with plain literals. Each unit of 128 or more turns into '?', which is why
// the coloured names below are expected as "?c4...". Null reads as an empty string.
std::string A(const UChar* text)
{
    std::string s;
    for (; text && *text; ++text)
        s.push_back(*text < 128 ? static_cast<char>(*text) : '?');
    return s;
}
// Runs InvFormatString on plain strings and hands back its output. The size is the capacity told
// to the formatter, terminator included.
std::string Format(const char* format, std::initializer_list<const char*> args, std::size_t size = 256)
{
    std::vector<std::u16string> held;
    for (const char* a : args)
        held.push_back(U(a));
    // Pointers are taken only once every string is in place: a later push_back could reallocate
    // the vector and leave earlier pointers dangling.
    std::vector<const UChar*> ptrs;
    for (const auto& h : held)
        ptrs.push_back(reinterpret_cast<const UChar*>(h.c_str()));
    const std::u16string f = U(format);
    // Eight units more than the formatter is told of, all holding a marker value, so a write past
    // the size shows in the loop below. The marker is not zero, so the text read back ends only
    // where the formatter put a terminator.
    std::vector<UChar> out(size + 8, 0x7777);
    InvFormatString(out.data(), size, reinterpret_cast<const UChar*>(f.c_str()), ptrs.data(), ptrs.size());
    for (std::size_t i = size; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0x7777) << "written past the output's size";
    return A(out.data());
}

// Finds a magic affix row by its name, so the tests need no fixed row numbers. The search starts
// at 1 because 0 stands for no affix in an item's fields, which leaves 0 free to mean not found.
// The first match wins.
std::int32_t MagicRow(const char* name)
{
    for (std::int32_t i = 1; i < 2000; ++i)
        if (const MagicAffixRecord* r = DataTblsGetMagicAffixRecord(i); r && !std::strcmp(r->szName, name))
            return i;
    return 0;
}
std::int32_t RareRow(const char* name)
{
    for (std::int32_t i = 1; i < 2000; ++i)
        if (const RareAffixRecord* r = DataTblsGetRareAffixRecord(i); r && !std::strcmp(r->szName, name))
            return i;
    return 0;
}
// Row 0 is a valid set item, unlike in the affix lookups, so a missing name gives -1 and the
// caller checks with ASSERT_GE.
std::int32_t SetRow(const char* name)
{
    for (std::int32_t i = 0; i < 500; ++i)
        if (const SetItemsRecord* r = DataTblsGetSetItemsRecord(i); r && !std::strcmp(r->szIndex, name))
            return i;
    return -1;
}
} // namespace

TEST(ItemName, FormatterArgumentsGrammarAndLimits)
{
    EXPECT_EQ(Format("%0 %1 %2", {"Sturdy", "Sword", "of Might"}), "Sturdy Sword of Might");
    EXPECT_EQ(Format("%0 %1 %2", {"", "Sword", "of Might"}), "Sword of Might")
        << "an empty prefix leaves no blank";
    EXPECT_EQ(Format("%0 %1 %2", {"Sturdy", "", "of Might"}), "Sturdy of Might")
        << "the doubled blank collapsed once";
    EXPECT_EQ(Format("%1 %0", {"Sword", "Sturdy"}), "Sturdy Sword") << "the format orders the words";
    EXPECT_EQ(Format("%0 %1", {"Sword"}), "Sword %1") << "a conversion without an argument stays";
    // A header names the adjective (a0) and the noun (n1): the noun's tag picks the form.
    EXPECT_EQ(Format("a0n1:%0 %1", {"[ms]grand[fs]grande", "[fs]maison"}), "grande maison");
    // The header gives the arguments their roles, not their places: the adjective still takes the
    // noun's [fs] form when it is printed after it.
    EXPECT_EQ(Format("a0n1:%1 %0", {"[ms]grand[fs]grande", "[fs]maison"}), "maison grande");
    EXPECT_EQ(Format("a0n1:%0 %1", {"[ms]grand[fs]grande", "chat"}), "grand chat") << "no tag is [ms]";
    // With no noun named in the header the [ms] form is used even though [fs] is listed first, so
    // the choice goes by tag and not by position.
    EXPECT_EQ(Format("a0:%0 %1", {"[fs]vieille[ms]vieux", "x"}), "vieux x");
    EXPECT_EQ(Format("n0:%0", {"[fs]porte"}), "porte");

    // Long arguments pass the slots and the work text cut, never beyond.
    const std::string longText(600, 'x');
    // The output of 1024 is roomier than either inner limit, so only those limits can shorten the
    // text: 199 + 1 blank + 199 = 399, which just fills 400 with the terminator.
    const std::string two = Format("%0 %1", {longText.c_str(), longText.c_str()}, 1024);
    EXPECT_EQ(two.size(), 399u) << "the work text holds 400 with its terminator";
    EXPECT_EQ(two.substr(0, 199), std::string(199, 'x')) << "a slot holds 200 with its terminator";
    // The size counts the terminator, so 5 leaves room for four characters.
    EXPECT_EQ(Format("%0", {"abcdefghij"}, 5), "abcd");
    // Twelve arguments are passed: %0 to %9 take the first ten, "k" and "l" never appear, and the
    // second %0 stays as literal text because its argument is already spent.
    EXPECT_EQ(Format("%0%1%2%3%4%5%6%7%8%9%0", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}),
              "abcdefghij%0")
        << "ten arguments at most, each used once";

    const std::u16string tagged = U("[fs]Hache"), bare = U("Axe"), odd = U("a]b");
    EXPECT_EQ(A(InvSkipGrammarTag(reinterpret_cast<const UChar*>(tagged.c_str()))), "Hache");
    EXPECT_EQ(A(InvSkipGrammarTag(reinterpret_cast<const UChar*>(bare.c_str()))), "Axe");
    // A closing bracket without an opening one at the start is no tag, so nothing is skipped.
    EXPECT_EQ(A(InvSkipGrammarTag(reinterpret_cast<const UChar*>(odd.c_str()))), "a]b");
    EXPECT_EQ(A(InvSkipGrammarTag(nullptr)), "");
}

TEST_F(ItemPanels, ItemNamesByQuality)
{
    // Names an item into a marked buffer, as Format does. The first unit past the size is the one
    // checked.
    auto nameOf = [](Unit* item, std::size_t size = 256)
    {
        std::vector<UChar> out(size + 4, 0x7777);
        InvGetItemName(item, out.data(), size);
        EXPECT_EQ(out[size], 0x7777) << "written past the output's size";
        std::string s = A(out.data());
        return s;
    };
    Unit* sword = Make("lsd", 10, ITEM_QUALITY_NORMAL);
    ASSERT_NE(sword, nullptr);
    ItemsSetFlag(sword, ITEMFLAG_IDENTIFIED, 1);
    ItemsSetFlag(sword, ITEMFLAG_PERSONALIZED, 0);

    const std::int32_t sturdy = MagicRow("Sturdy"), strength = MagicRow("of Strength");
    const std::int32_t beast = RareRow("Beast"), bite = RareRow("bite");
    const std::int32_t vigil = SetRow("Vigil Blade");
    // The affix lookups give 0 when a name is missing, and 0 would quietly turn the cases below
    // into items without affixes; stop here instead.
    ASSERT_GT(sturdy, 0);
    ASSERT_GT(strength, 0);
    ASSERT_GT(beast, 0);
    ASSERT_GT(bite, 0);
    ASSERT_GE(vigil, 0);
    const std::int32_t cinderfang = DataTblsFindUniqueItem("Cinderfang");
    ASSERT_GE(cinderfang, 0);

    struct Case
    {
        // The index is a set row for quality 5 and a unique row for quality 7. Prefix and suffix
        // are magic rows for quality 4 and rare rows for quality 6.
        std::uint32_t quality;
        std::int32_t index, prefix, suffix;
        const char* name;
    } cases[] = {
        {1, 0, 0, 0, "Crude Long Sword"},
        {2, 0, 0, 0, "Long Sword"},
        {3, 0, 0, 0, "Superior Long Sword"},
        {4, 0, sturdy, strength, "Sturdy Long Sword of Strength"},
        {4, 0, 0, strength, "Long Sword of Strength"},
        {5, vigil, 0, 0, "Long Sword\nVigil Blade"},
        {6, 0, beast, bite, "Long Sword\nBeast bite"},
        {7, cinderfang, 0, 0, "Long Sword\nCinderfang"},
        {7, 30000, 0, 0, "Long Sword"}, // no unique row
        {12, 0, 0, 0, "Long Sword"},    // a quality no item has
        {0, 0, 0, 0, "Long Sword"},
    };
    // One sword serves every case, so each pass rewrites all the fields and nothing is left from
    // the case before. The same affix pair goes into both the magic and the rare fields; the
    // quality decides which of them the name is built from.
    for (const Case& c : cases)
    {
        ItemsSetQuality(sword, c.quality);
        ItemsSetQualityIndex(sword, static_cast<std::uint32_t>(c.index));
        ItemsSetPrefix(sword, static_cast<std::uint16_t>(c.prefix), 0);
        ItemsSetSuffix(sword, static_cast<std::uint16_t>(c.suffix), 0);
        ItemsSetRarePrefix(sword, static_cast<std::uint16_t>(c.prefix));
        ItemsSetRareSuffix(sword, static_cast<std::uint16_t>(c.suffix));
        EXPECT_EQ(nameOf(sword), c.name) << "quality " << c.quality;
    }

    // Unidentified: the base name whatever the quality.
    ItemsSetQuality(sword, 4);
    // The table's last case cleared the affixes. They are set again so that the plain name can
    // come only from the missing identified flag.
    ItemsSetPrefix(sword, static_cast<std::uint16_t>(sturdy), 0);
    ItemsSetSuffix(sword, static_cast<std::uint16_t>(strength), 0);
    ItemsSetFlag(sword, ITEMFLAG_IDENTIFIED, 0);
    EXPECT_EQ(nameOf(sword), "Long Sword");
    ItemsSetFlag(sword, ITEMFLAG_IDENTIFIED, 1);

    // Personalised: a magic item's whole name, a set item's set name only.
    ItemsSetName(sword, "Alma");
    ItemsSetFlag(sword, ITEMFLAG_PERSONALIZED, 1);
    EXPECT_EQ(nameOf(sword), "Alma's Sturdy Long Sword of Strength");
    ItemsSetQuality(sword, 5);
    ItemsSetQualityIndex(sword, static_cast<std::uint32_t>(vigil));
    EXPECT_EQ(nameOf(sword), "Long Sword\nAlma's Vigil Blade");
    ItemsSetFlag(sword, ITEMFLAG_PERSONALIZED, 0);

    // A base row with SkipName shows the unique name alone.
    ItemsSetQuality(sword, 7);
    ItemsSetQualityIndex(sword, static_cast<std::uint32_t>(cinderfang));
    // The base row is shared table data, so the change must be undone for whatever else names this
    // base. The check in between is an EXPECT, which lets the restoring line run even when it
    // fails.
    auto* row = const_cast<ItemsRecord*>(ItemsGetBaseRecord(sword));
    row->nSkipName = 1;
    EXPECT_EQ(nameOf(sword), "Cinderfang");
    row->nSkipName = 0;

    // A name longer than the output is cut at its size, terminated.
    EXPECT_EQ(nameOf(sword, 6), "Long ");
    // Even with no item a terminator must be written, since the buffer starts full of markers.
    EXPECT_EQ(nameOf(nullptr), "");
}

// The names by kind: a runeword's word under its base name in colour 4; a scroll's or tome's
// by its first suffix; an ear's level, class word (none past the table) and owner; a socketed
// normal item holding a gem; the crafted kinds as rare; a quest item in colour 4, or colour 1
// when the difficulty has passed it and its row checks that.
TEST_F(ItemPanels, ItemNamesOfRunewordsScrollsEarsAndQuestItems)
{
    auto nameOf = [](Unit* item)
    {
        UChar out[256] = {};
        InvGetItemName(item, out, 256);
        return A(out);
    };
    Unit* sword = Make("lsd", 10, ITEM_QUALITY_NORMAL);
    Unit* scroll = Make("isc", 10, ITEM_QUALITY_NORMAL);
    Unit* tome = Make("tbk", 10, ITEM_QUALITY_NORMAL);
    Unit* ear = ItemsDropPlayerEar(game_, owner_);
    Unit* gem = Make("gcv", 10, ITEM_QUALITY_NORMAL);
    Unit* cube = Make("box", 10, ITEM_QUALITY_NORMAL);
    ASSERT_TRUE(sword && scroll && tome && ear && gem && cube);
    for (Unit* item : {sword, scroll, tome, ear, gem, cube})
    {
        ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 1);
        ItemsSetFlag(item, ITEMFLAG_PERSONALIZED, 0);
    }

    ItemsSetFlag(sword, ITEMFLAG_RUNES_WORD, 1);
    // For a runeword the first prefix field selects the word: 4011 gives "Ranger" here, and 0 has
    // no string.
    ItemsSetPrefix(sword, 4011, 0);
    EXPECT_EQ(nameOf(sword), "Long Sword\n?c4Ranger");
    ItemsSetPrefix(sword, 0, 0);
    EXPECT_EQ(nameOf(sword), "Long Sword\n?c4 ") << "a word without a string is a blank";
    ItemsSetFlag(sword, ITEMFLAG_RUNES_WORD, 0);

    // Suffix 0 is a real choice for these items, Town Portal, and not the absence of a suffix as
    // on a magic item. Suffix 2 yields an empty name instead of falling back to the base name.
    const struct
    {
        Unit* item;
        std::uint16_t suffix;
        const char* name;
    } books[] = {
        {scroll, 0, "Scroll of Town Portal"}, {scroll, 1, "Scroll of Identify"}, {scroll, 2, ""},
        {tome, 0, "Tome of Town Portal"},     {tome, 1, "Tome of Identify"},
    };
    for (const auto& c : books)
    {
        ItemsSetSuffix(c.item, c.suffix, 0);
        EXPECT_EQ(nameOf(c.item), c.name) << c.suffix;
    }

    ItemsSetName(ear, "Alma");
    // The level is set to 123 but each expected name reads 23: the hundreds do not show.
    ItemsSetNameLevel(ear, 123);
    const struct
    {
        // The class is stored in the ear's quality index. For 7 and 200 the class word goes
        // together with the blank before it, leaving "Level 23" alone on its line.
        std::uint32_t cls;
        bool mark;
        const char* name;
    } ears[] = {
        {3, false, "Level 23 Warden\nAlma's Ear"},
        {6, true, "Hardcore\nLevel 23 Shadowblade\nAlma's Ear"},
        {7, false, "Level 23\nAlma's Ear"},
        {200, false, "Level 23\nAlma's Ear"},
    };
    for (const auto& c : ears)
    {
        ItemsSetQualityIndex(ear, c.cls);
        // Written for both values, so the "Hardcore" line of the second case does not carry over
        // into the third.
        ItemsSetFlag(ear, ITEMFLAG_EAR_MARK, c.mark ? 1 : 0);
        EXPECT_EQ(nameOf(ear), c.name) << c.cls;
    }

    ItemsSetFlag(sword, ITEMFLAG_SOCKETED, 1);
    EXPECT_EQ(nameOf(sword), "Long Sword") << "nothing in its sockets yet";
    // The sword may have no inventory yet; one is then allocated with the sword as its owner, so
    // that naming the sword can find the gem.
    Inventory* sockets = sword->inventory ? sword->inventory : InventoryAlloc(0, sword);
    ASSERT_TRUE(InventoryAddSocketedItem(sockets, gem));
    EXPECT_EQ(nameOf(sword), "Socketed Long Sword");
    ASSERT_EQ(InventoryRemoveItem(sockets, gem), gem);
    ItemsSetFlag(sword, ITEMFLAG_SOCKETED, 0);

    ItemsSetRarePrefix(sword, static_cast<std::uint16_t>(RareRow("Beast")));
    ItemsSetRareSuffix(sword, static_cast<std::uint16_t>(RareRow("bite")));
    // Qualities 8 and 9 take their words from the rare affix fields just set, in the same two-line
    // form as quality 6.
    for (std::uint32_t crafted : {8u, 9u})
    {
        ItemsSetQuality(sword, crafted);
        EXPECT_EQ(nameOf(sword), "Long Sword\nBeast bite") << crafted;
    }

    auto* row = const_cast<ItemsRecord*>(ItemsGetBaseRecord(cube));
    ASSERT_NE(row->nQuest, 0) << "the cube is a quest item";
    // Kept so that the shared row can be put back after the loop, which overwrites it in every
    // case.
    const std::uint8_t check = row->nQuestDiffCheck;
    // Colour 1 needs both the row's check and a stat 356 below the game's difficulty: 0 against 1
    // gives colour 1, while 1 against 1 and 0 against 0 keep colour 4. Without the check, 0
    // against 1 stays in colour 4 too.
    const struct
    {
        std::uint8_t check;
        std::int32_t passed;
        std::uint32_t difficulty;
        const char* name;
    } quests[] = {
        {0, 0, 1, "?c4Binding Cube"},
        {1, 0, 1, "?c1Binding Cube"},
        {1, 1, 1, "?c4Binding Cube"},
        {1, 0, 0, "?c4Binding Cube"},
    };
    for (const auto& c : quests)
    {
        row->nQuestDiffCheck = c.check;
        StatsSetUnitStat(cube, 356, c.passed, 0);
        SetGameDifficulty(c.difficulty);
        EXPECT_EQ(nameOf(cube), c.name) << int(c.check) << " " << c.passed << " " << c.difficulty;
    }
    row->nQuestDiffCheck = check;
    // The difficulty is set through a global call and not on the item, so it is returned to 0 for
    // the tests that follow.
    SetGameDifficulty(0);
}
