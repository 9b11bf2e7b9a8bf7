// The ignore list against its file in a scratch data folder, with its preference
// in a scratch config folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/registry.h"
#include "tables/ignore_list.h"
#include "support/temp_dir.h"

namespace
{
// The list is one process-wide instance, so each test starts and ends with none: SetUp points both
// XDG variables at scratch folders before anything is created, and TearDown puts the process
// environment back. A test that needs earlier file contents or a stored preference sets them up
// before its first IgnoreListGetInstance.
class IgnoreListTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Both variables change first, so that a registry or list created after the two calls
        // below finds the scratch folders.
        sSwap("XDG_DATA_HOME", data_.path().string(), oldData_, hadData_);
        sSwap("XDG_CONFIG_HOME", config_.path().string(), oldConfig_, hadConfig_);
        ZRegFreeAll();
        IgnoreListDestroyInstance();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the list and registry go while the variables still name the
        // scratch folders, so nothing written on the way out can land in the user's own.
        IgnoreListDestroyInstance();
        ZRegFreeAll();
        sRestore("XDG_DATA_HOME", oldData_, hadData_);
        sRestore("XDG_CONFIG_HOME", oldConfig_, hadConfig_);
    }

    static void sSwap(const char* name, const std::string& value, std::string& old, bool& had)
    {
        // getenv's pointer may not survive the setenv below, so its text is copied into old first.
        // had keeps an unset variable apart from one set to an empty string, which sRestore has to
        // put back differently.
        const char* v = std::getenv(name);
        had = v != nullptr;
        if (v)
            old = v;
        setenv(name, value.c_str(), 1);
    }
    static void sRestore(const char* name, const std::string& old, bool had)
    {
        if (had)
            setenv(name, old.c_str(), 1);
        else
            unsetenv(name);
    }

    std::string FilePath() const { return (data_.path() / "morvex2" / "ignorelist").string(); }
    std::string FileText() const
    {
        // Binary mode keeps line ends as they are on disk. A missing file reads as an empty
        // string.
        std::ifstream in(FilePath(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteFile(const std::string& text) const
    {
        std::filesystem::create_directories(data_.path() / "morvex2");
        std::ofstream(FilePath(), std::ios::binary) << text;
    }

    // As members, the folders exist before SetUp and are removed only after TearDown has run.
    TempDir data_;
    TempDir config_;
    std::string oldData_, oldConfig_;
    bool hadData_ = false, hadConfig_ = false;
};
} // namespace

TEST_F(IgnoreListTest, SurvivesSaveAndLoad)
{
    ChatIgnoreList* list = IgnoreListGetInstance();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(IgnoreListGetInstance(), list);
    EXPECT_EQ(list->AddIgnore("Grumble"), 1);
    EXPECT_EQ(list->AddIgnore("grumble"), 1); // already there: no second line
    // Only the part from '*' on is kept, so the entry covers that account under other character
    // names too, as the "Other*someaccount" check below shows.
    EXPECT_EQ(list->AddIgnore("Hero*SomeAccount"), 1);
    EXPECT_EQ(list->AddFilter("spam"), 1);
    // The instance is still alive here, so each addition reaches the file at once rather than at
    // destruction.
    EXPECT_EQ(FileText(), "Grumble\n*SomeAccount\n!spam\n");

    IgnoreListDestroyInstance();
    // The new instance knows only what the file held. The matches that follow also show that
    // names, accounts and filter words ignore case.
    list = IgnoreListGetInstance();
    EXPECT_EQ(list->IsIgnored("GRUMBLE"), 1);
    EXPECT_EQ(list->IsIgnored("Other*someaccount"), 1);
    EXPECT_EQ(list->IsFiltered("buy SPAM now"), 1);

    // Removing rewrites: names first, filters after, each in insertion order.
    EXPECT_EQ(list->AddFilter("gold"), 1);
    EXPECT_EQ(list->AddIgnore("Zed"), 1);
    EXPECT_EQ(list->RemoveIgnore("Grumble"), 1);
    EXPECT_EQ(list->RemoveIgnore("Grumble"), 0);
    EXPECT_EQ(FileText(), "*SomeAccount\nZed\n!spam\n!gold\n");
    EXPECT_EQ(list->RemoveFilter("spam"), 1);
    EXPECT_EQ(list->RemoveFilter("spam"), 0);
    EXPECT_EQ(FileText(), "*SomeAccount\nZed\n!gold\n");
}

TEST_F(IgnoreListTest, KeysOfNamesAndAccounts)
{
    ChatIgnoreList* list = IgnoreListGetInstance();
    EXPECT_EQ(list->AddIgnore("ABCDEFGHIJKLMNOPQRST"), 1); // 20 characters keep 17
    EXPECT_EQ(list->IsIgnored("ABCDEFGHIJKLMNOPQ"), 1);
    // Sixteen characters don't match the seventeen kept: a key has to match whole, not as a
    // prefix.
    EXPECT_EQ(list->IsIgnored("ABCDEFGHIJKLMNOP"), 0);

    EXPECT_EQ(list->AddIgnore("Hero*Acct"), 1);
    EXPECT_EQ(list->IsIgnored("Hero"), 0); // no mapping and no account part
    EXPECT_EQ(list->IsIgnored("Villain*Acct"), 1);
    EXPECT_EQ(list->IsIgnored("Villain*Other"), 0);
    // The text before '(' now stands for "*Acct", the key stored for "Hero*Acct", so the bare name
    // matches until the mappings are cleared.
    EXPECT_EQ(list->AddNameMapping("Villain(Acct)", 256), 1);
    EXPECT_EQ(list->IsIgnored("Villain"), 1);
    list->ClearNameMappings();
    EXPECT_EQ(list->IsIgnored("Villain"), 0);

    EXPECT_EQ(list->AddIgnore(""), 0);
    EXPECT_EQ(list->AddIgnore(nullptr), 0);
    EXPECT_EQ(list->IsIgnored(nullptr), 0);
    EXPECT_EQ(list->AddFilter(""), 0);
}

TEST_F(IgnoreListTest, NamesNeverChangeTheFileFormat)
{
    ChatIgnoreList* list = IgnoreListGetInstance();
    // Each would split into two entries or come back as a filter word.
    EXPECT_EQ(list->AddIgnore("evil\nname"), 0);
    EXPECT_EQ(list->AddIgnore("!spam"), 0);
    EXPECT_EQ(list->AddFilter("a\r\nb"), 0);
    EXPECT_EQ(list->AddIgnore("..\\..\\etc"), 1); // only ever file contents
    // The one accepted name is the whole file, so the three refused calls left nothing behind.
    EXPECT_EQ(FileText(), "..\\..\\etc\n");
}

TEST_F(IgnoreListTest, NameMappings)
{
    ChatIgnoreList* list = IgnoreListGetInstance();
    struct Case
    {
        const char* text;
        std::size_t size;
        int result;
        const char* name;
        const char* account;
    };
    // The rows run in order on one list: the second finds "Hero" already mapped, and the
    // small-buffer check after the loop reads the value it left.
    const Case cases[] = {
        {"Hero(Acct)", 256, 1, "Hero", "*Acct"},
        {"Hero(New)", 256, 1, "Hero", "*New"}, // replaces the old value
        {"Some Name (Acc Two) rest", 256, 1, "Some Name ", "*Acc Two"},
        {"NoParens", 256, 0, "NoParens", nullptr},
        {"Empty()", 256, 0, "Empty", nullptr},
        {"(Acct)", 256, 0, "", nullptr},
        {"Cut(Account)", 8, 0, "Cut", nullptr}, // ')' lies beyond the buffer's size
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(list->AddNameMapping(c.text, c.size), c.result) << c.text;
        // Refilled for each row, so an account from an earlier row can't pass for this one's.
        char out[64] = "untouched";
        const int found = list->GetNameMapping(c.name, out, sizeof out);
        EXPECT_EQ(found, c.account ? 1 : 0) << c.text;
        if (c.account)
        {
            EXPECT_STREQ(out, c.account) << c.text;
        }
    }
    char small[3];
    // Three bytes hold two characters and the terminator, so "*New" is cut to "*N" and the call
    // still reports a find.
    EXPECT_EQ(list->GetNameMapping("hero", small, sizeof small), 1);
    EXPECT_STREQ(small, "*N");
}

TEST_F(IgnoreListTest, FileLinesAndFilters)
{
    std::string longLine(300, 'x');
    WriteFile("!Curse\r\nPest\n!\n\n" + longLine + "\nAfter\n");
    ChatIgnoreList* list = IgnoreListGetInstance();
    EXPECT_EQ(list->IsIgnored("pest"), 1);
    EXPECT_EQ(list->IsIgnored("!"), 1); // '!' alone is a name
    EXPECT_EQ(list->IsIgnored("After"), 1);
    EXPECT_EQ(list->IsIgnored(std::string(17, 'x').c_str()), 0); // the long line's key has 255
    EXPECT_EQ(list->IsIgnored("Curse"), 0);
    EXPECT_EQ(list->IsFiltered("what a CURSED day"), 1);
    EXPECT_EQ(list->IsFiltered("curse"), 1);
    EXPECT_EQ(list->IsFiltered("cur se"), 0);
    // The rewrite shows the long line cut to 255 characters and its tail gone.
    EXPECT_EQ(list->RemoveIgnore("After"), 1);
    // The filter moves behind the names although it came first in the file, and loses its '\r'.
    // The blank line is kept as an empty entry.
    EXPECT_EQ(FileText(), "Pest\n!\n\n" + std::string(255, 'x') + "\n!Curse\n");
}

TEST_F(IgnoreListTest, PersistentIgnoreOffSilencesEverything)
{
    WriteFile("Pest\n!curse\n");
    ASSERT_TRUE(ZRegSaveValue(IGNORE_PREF_KEY, IGNORE_PREF_VALUE, 0, 0));
    ChatIgnoreList* list = IgnoreListGetInstance();
    EXPECT_EQ(list->GetPersistentIgnore(), 0);
    EXPECT_EQ(list->IsIgnored("Pest"), 0);
    EXPECT_EQ(list->IsFiltered("curse"), 0);
    EXPECT_EQ(list->AddIgnore("Other"), 0);
    EXPECT_EQ(list->RemoveIgnore("Pest"), 0);
    EXPECT_EQ(list->AddNameMapping("A(B)", 256), 0);
    EXPECT_EQ(FileText(), "Pest\n!curse\n");

    // The list was read all the same; turning it on shows it, and the choice is saved.
    list->SetPersistentIgnore(1);
    EXPECT_EQ(list->IsIgnored("Pest"), 1);
    // Starts at 0, the value stored above, so only a real load of the new choice can make it 1.
    DWORD saved = 0;
    ASSERT_TRUE(ZRegLoadValue(IGNORE_PREF_KEY, IGNORE_PREF_VALUE, 0, &saved));
    EXPECT_EQ(saved, 1u);
}

TEST_F(IgnoreListTest, CreateReplacesTheInstance)
{
    ChatIgnoreList* first = IgnoreListGetInstance();
    first->AddIgnore("Kept");
    // "Kept" reaches the second list through the file. The two pointers aren't compared, as an
    // allocator may hand out the same address again.
    ChatIgnoreList* second = IgnoreListCreate();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(IgnoreListGetInstance(), second);
    EXPECT_EQ(second->IsIgnored("Kept"), 1);
}
