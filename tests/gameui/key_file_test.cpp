// The key files on disk: what the first game writes, which files are taken, which replaced,
// where each lives, and that a failed write leaves the old file.
#include "gameui_fixture.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/atomic_file.h"
#include "client/core/client_main.h"
#include "gameui/key_file.h"
#include "platform/byte_order.h"
#include "platform/path.h"
#include "shell/launch_settings.h"
#include "support/program_folder.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace fs = std::filesystem;

namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes sRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void sWrite(const std::string& path, const Bytes& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class ScopedEnv
{
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            saved_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { had_ ? (void)setenv(name_, saved_.c_str(), 1) : (void)unsetenv(name_); }

  private:
    const char* name_;
    std::string saved_;
    bool had_ = false;
};

class KeyFile : public GameUiTest
{
  protected:
    void SetUp() override
    {
        GameUiTest::SetUp();
        fs::create_directories(dir_.path() / "program");
        ASSERT_TRUE(folder_.moveTo((dir_.path() / "program").string()));
        std::snprintf(settings_.NAME, sizeof settings_.NAME, "Ravenna");
        ClientSetLaunchSettings(&settings_);
    }
    void TearDown() override
    {
        ClientSetLaunchSettings(nullptr);
        GameUiTest::TearDown();
    }
    std::string charFile() const { return KeyFileCharacterPath(settings_.NAME, settings_.REALM, true); }
    bool programFolderEmpty() const { return fs::is_empty(dir_.path() / "program"); }
    static KeyTable withInventoryOn(std::uint16_t key)
    {
        KeyTable t = KeyTableBuiltInDefaults();
        for (KeyBinding& b : t.rows)
            if (b.command == 1 && b.slot == 1)
                b.key = key;
        return t;
    }

    TempDir dir_;
    ProgramFolderScope folder_;
    ScopedEnv data_{"XDG_DATA_HOME", (dir_.path() / "data").string()};
    ScopedEnv config_{"XDG_CONFIG_HOME", (dir_.path() / "config").string()};
    LaunchSettings settings_{};
};

TEST_F(KeyFile, TheFirstGameWritesTheDefaultsForTheCharacterAndTheUser)
{
    CmdTblLoad();
    const Bytes own = sRead(charFile());
    ASSERT_EQ(own.size(), KEY_FILE_SIZE);
    EXPECT_EQ(ReadLe16(own.data()), 37);
    EXPECT_EQ(own, KeyFileBytes(KeyTableBuiltInDefaults()));
    const std::string user = KeyFileUserDefaultPath();
    EXPECT_EQ(user, (dir_.path() / "config" / "morvex2" / "default.key").string());
    const Bytes def = sRead(user);
    ASSERT_EQ(def.size(), DEFAULT_KEY_FILE_SIZE);
    EXPECT_EQ(def[0], 'W');
    EXPECT_EQ(def[1], 'S');
    EXPECT_EQ(ReadLe16(def.data() + 4), 1146);
    EXPECT_TRUE(programFolderEmpty());
    EXPECT_EQ(GetKeyCommandMode(), 1u);
}

TEST_F(KeyFile, AGoodFileIsTakenAndItsKeysWork)
{
    sWrite(charFile(), KeyFileBytes(withInventoryOn('K')));
    CmdTblLoad();
    EXPECT_TRUE(Press('K'));
    EXPECT_EQ(GetPanelState(PANEL_INVENTORY), 1u);
    EXPECT_FALSE(Press('I'));
}

TEST_F(KeyFile, ADamagedFileIsReplacedByTheDefaults)
{
    Bytes good = KeyFileBytes(withInventoryOn('K'));
    Bytes shortFile(good.begin(), good.end() - 1);
    Bytes longFile = good;
    longFile.push_back(0);
    Bytes version36 = good;
    WriteLe16(version36.data(), 36);
    Bytes missing = good; // every record of command 4 becomes command 3's
    for (std::size_t i = 0; i < KEY_BINDING_COUNT; ++i)
        if (ReadLe32(missing.data() + 2 + i * 10) == 4)
            WriteLe32(missing.data() + 2 + i * 10, 3);
    Bytes twice = good; // command 2's P also on command 3's slot
    for (std::size_t i = 0; i < KEY_BINDING_COUNT; ++i)
        if (ReadLe32(twice.data() + 2 + i * 10) == 3 && ReadLe32(twice.data() + 8 + i * 10) == 0)
            WriteLe16(twice.data() + 6 + i * 10, 'P');
    const struct
    {
        const char* what;
        Bytes bytes;
    } cases[] = {{"1141 bytes", shortFile},
                 {"1143 bytes", longFile},
                 {"version 36", version36},
                 {"a command missing", missing},
                 {"a key twice", twice},
                 {"empty", {}},
                 {"noise", Bytes(KEY_FILE_SIZE, 0xA5)}};
    for (const auto& c : cases)
    {
        CmdTblSetCurrent(withInventoryOn('K'));
        fs::remove(KeyFileUserDefaultPath());
        sWrite(charFile(), c.bytes);
        CmdTblLoad();
        EXPECT_EQ(CmdTblGetBoundKey(1, 1), 'I') << c.what;
        EXPECT_EQ(sRead(charFile()), KeyFileBytes(KeyTableBuiltInDefaults())) << c.what;
    }
}

TEST_F(KeyFile, AUnsafeNameOrRealmGetsNoFileAtAll)
{
    const char* names[][2] = {{"..", ""}, {"a", ""}, {"Ravenna", "../up"}, {"Ravenna", "a/b"}, {"Rav/nna", ""}};
    for (auto& n : names)
    {
        std::snprintf(settings_.NAME, sizeof settings_.NAME, "%s", n[0]);
        std::snprintf(settings_.REALM, sizeof settings_.REALM, "%s", n[1]);
        EXPECT_EQ(charFile(), "") << n[0] << " " << n[1];
        CmdTblSetCurrent(withInventoryOn('K'));
        CmdTblLoad();
        EXPECT_EQ(CmdTblGetBoundKey(1, 1), 'I');
    }
    EXPECT_FALSE(fs::exists(dir_.path() / "config" / "morvex2" / "default.key"));
    EXPECT_FALSE(fs::exists(dir_.path() / "data" / "morvex2" / "Save"));
}

TEST_F(KeyFile, ARealmCharactersFileLivesInTheRealmsFolder)
{
    std::snprintf(settings_.REALM, sizeof settings_.REALM, "Eastmarch");
    CmdTblLoad();
    const std::string path = charFile();
    EXPECT_NE(path.find("/Eastmarch/Ravenna.key"), std::string::npos) << path;
    EXPECT_EQ(sRead(path).size(), KEY_FILE_SIZE);
    // A file in the save folder itself is read when the realm's has none.
    fs::remove(path);
    sWrite(KeyFileCharacterPath("Ravenna", "Eastmarch", false), KeyFileBytes(withInventoryOn('K')));
    CmdTblLoad();
    EXPECT_EQ(CmdTblGetBoundKey(1, 1), 'K');
}

TEST_F(KeyFile, TheUsersDefaultKeyComesFirstThenTheProgramsWhichIsNeverWritten)
{
    const std::string program = (dir_.path() / "program" / "default.key").string();
    sWrite(program, DefaultKeyFileBytes(withInventoryOn('K')));
    CmdTblLoad();
    EXPECT_EQ(CmdTblGetBoundKey(1, 1), 'K');
    EXPECT_EQ(sRead(program), DefaultKeyFileBytes(withInventoryOn('K')));
    // The character got a file from it, and so did the user's own default.key.
    EXPECT_EQ(sRead(KeyFileUserDefaultPath()), DefaultKeyFileBytes(withInventoryOn('K')));

    sWrite(KeyFileUserDefaultPath(), DefaultKeyFileBytes(withInventoryOn('J')));
    fs::remove(charFile());
    CmdTblLoad();
    EXPECT_EQ(CmdTblGetBoundKey(1, 1), 'J');
    // A default.key with a bad header counts as none.
    Bytes bad = DefaultKeyFileBytes(withInventoryOn('L'));
    WriteLe16(bad.data() + 4, 1145);
    sWrite(KeyFileUserDefaultPath(), bad);
    fs::remove(charFile());
    CmdTblLoad();
    EXPECT_EQ(CmdTblGetBoundKey(1, 1), 'K');
}

TEST_F(KeyFile, ASaveThatFailsHalfWayLeavesTheOldFile)
{
    CmdTblLoad();
    const Bytes before = sRead(charFile());
    // The disk fills after half the file.
    static int writes;
    writes = 0;
    static AtomicFileOps ops{};
    ops = AtomicFileOps{[](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
                        [](int fd, const void* b, std::size_t n) -> ssize_t
                        {
        if (writes++)
        {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, b, n / 2);
                        },
                        ::fsync, ::close, ::rename};
    AtomicFileSetOps(&ops);
    CmdTblSetCurrent(withInventoryOn('K'));
    CmdTblSave();
    AtomicFileSetOps(nullptr);
    EXPECT_EQ(sRead(charFile()), before);
    for (const auto& entry : fs::directory_iterator(fs::path(charFile()).parent_path()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}
} // namespace

namespace
{
std::string sSourceDir()
{
    const char* dir = std::getenv("MX_SOURCE_DIR");
    return dir ? dir : ".";
}

// The files the game writes are the ones mxtool builds from the same bindings, and the
// sample's default bindings are the built-in ones.
TEST_F(KeyFile, TheToolBuildsTheGamesBytesAndDumpsWhatTheGameWouldLoad)
{
    const std::string source = sSourceDir() + "/data/sample/cmd/ENG/default.txt";
    TempDir out;
    ToolRun run = RunMxtool(out, "key build '" + source + "' '" + out.file("own.key") + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    run = RunMxtool(out, "key build --default '" + source + "' '" + out.file("default.key") + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    CmdTblLoad();
    EXPECT_EQ(sRead(out.file("own.key")), sRead(charFile()));
    EXPECT_EQ(sRead(out.file("default.key")), sRead(KeyFileUserDefaultPath()));

    run = RunMxtool(out, "key dump '" + out.file("own.key") + "'");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.rfind("version 37\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\n1 1 73 I\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nloads\n"), std::string::npos) << run.out;
    run = RunMxtool(out, "key dump '" + out.file("default.key") + "'");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.rfind("header 21335 37 1146\n", 0), 0u) << run.out;

    std::string text = SlurpFile(source);
    text.replace(text.find("\n3 1 M\n"), 7, "\n3 1 I\n");
    std::ofstream(out.file("twice.txt"), std::ios::trunc) << text;
    run = RunMxtool(out, "key build '" + out.file("twice.txt") + "' '" + out.file("twice.key") + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    run = RunMxtool(out, "key dump '" + out.file("twice.key") + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("refused: a key is bound twice"), std::string::npos) << run.out;
    sWrite(out.file("short.key"), Bytes(1141, 0));
    run = RunMxtool(out, "key dump '" + out.file("short.key") + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("1142"), std::string::npos) << run.out;

    std::ofstream(out.file("bad.txt")) << "0 1 A\n0 0 Nowhere\n";
    run = RunMxtool(out, "key build '" + out.file("bad.txt") + "' '" + out.file("bad.key") + "'");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("line 2"), std::string::npos) << run.err;
}
} // namespace
