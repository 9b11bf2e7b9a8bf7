// Save files: the name rule before any path, a save that fails at any write (or on a full
// disk) leaving the old file whole, missing and empty files refused, the save switch, and
// the loader installed into the client records.
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <iterator>
#include <unistd.h>

#include "char_fixture.h"
#include "server/clients.h"
#include "server/client_join_leave.h"
#include "server/game_table.h"
#include "server/players/char_save.h"
#include "server/server_units.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
// A seam that fails one chosen call: the n-th write, the flush, the close or the rename,
// or that behaves as a disk with only `room` bytes left.
struct Failing
{
    int failWrite = -1; // index of the write that fails
    // Cuts each write to at most 100 bytes, so a saver that does not loop over the remainder would
    // leave a torn file.
    bool shortWrites = false;
    bool failFsync = false;
    bool failClose = false;
    bool failRename = false;
    // Bytes the pretended disk can still take; negative means no limit, 0 means already full.
    long room = -1;
    // Counts the write calls so that failWrite can pick one by index. Assigning a whole new
    // Failing starts the count again.
    int writes = 0;
};
// Shared state for the functions below. They are lambdas without captures, turned into plain
// function pointers, so a global is how a test tells them what to do.
Failing sFail;

// Stands in for the system calls of a save, in the order open, write, flush, close, rename. Calls
// not chosen to fail go to the real functions, so files do appear on disk and the tests can look
// at them.
const CharFileOps kFailingOps = {
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    [](int fd, const void* bytes, std::size_t count) -> ssize_t
    {
    // The count is compared before it is raised, so 0 fails the first write, and -1 matches no
    // call. The comma sets errno first and then returns -1, as a failed system call does.
    if (sFail.writes++ == sFail.failWrite)
        return errno = EIO, -1;
    if (sFail.room >= 0)
    {
        if (sFail.room == 0)
            return errno = ENOSPC, -1;
        // Like a real disk that fills up, the last write is cut short before an error appears.
        // With 700 bytes of room, a write of 1000 takes 700, and the next call fails with ENOSPC.
        count = std::min<std::size_t>(count, std::size_t(sFail.room));
        sFail.room -= long(count);
    }
    if (sFail.shortWrites)
        count = std::min<std::size_t>(count, 100);
    return ::write(fd, bytes, count);
    },
    [](int fd) { return sFail.failFsync ? (errno = EIO, -1) : ::fsync(fd); },
    [](int fd)
    {
    // The descriptor is really closed even when failure is reported, so the test does not leak
    // one.
    const int r = ::close(fd);
    return sFail.failClose ? (errno = EIO, -1) : r;
},
                  [](const char* from, const char* to)
{ return sFail.failRename ? (errno = EXDEV, -1) : ::rename(from, to); },
                  };

// Reads a whole file as bytes. A file that cannot be opened gives an empty vector and no error.
std::vector<std::uint8_t> Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
} // namespace

// The fixture for saving to disk. Google Test makes a new object for each test, so each has its
// own temporary folder, while the tables and item units come from the base class.
class CharSave : public CharTables
{
  protected:
    // The file operations and the save switch belong to the process, not to the fixture. They are
    // put back here so that a test that failed halfway does not affect the next one. The base
    // TearDown has to be called as well, or the units and tables stay allocated.
    void TearDown() override
    {
        CharSaveSetFileOps(nullptr);
        CharSaveSetLocalSaveEnabled(true);
        CharTables::TearDown();
    }
    // Ends in a slash, because the tests join file names straight onto it.
    std::string folder() const { return dir_.path().string() + "/"; }
    // `mxtool char new ARGS` refuses with the reason and writes no file.
    void ExpectNewRefused(const char* args, const char* why)
    {
        const std::string other = dir_.file("Other.vrs");
        ToolRun run = RunMxtool(dir_, std::string("char new ") + args + " '" + other + "'");
        // Status 1 means the request was understood but refused; a wrongly formed command line,
        // such as an option without its value, gives 2.
        EXPECT_EQ(run.status, 1) << args;
        EXPECT_NE(run.err.find(why), std::string::npos) << args << ": " << run.err;
        EXPECT_FALSE(std::filesystem::exists(other)) << args;
    }
    TempDir dir_;
};

// Needs no tables, so it runs without the fixture. The rule seen here: 2 to 15 characters, with at
// most one mark of hyphen, apostrophe or underscore, and that one not at either end. Dots,
// slashes, spaces and letters outside ASCII are refused.
TEST(CharNameRule, OnlyCharacterNamesBecomeFileNames)
{
    for (const char* good : {"Al", "Aldric", "Mary-Jane", "O'Hara", "Anne_B", "ABCDEFGHIJKLMNO"})
        EXPECT_TRUE(CharNameIsValid(good)) << good;
    for (const char* bad : {"", "A", "ABCDEFGHIJKLMNOP", "-Al", "Al-", "A-b-c", "A'b_c", "..", "../etc", "a/b",
                            "a\\b", "Al ice", "Al.vrs", "Ål", "Al\n"})
    {
        EXPECT_FALSE(CharNameIsValid(bad)) << bad;
        // A refused name gives an empty path, so a caller cannot end up outside the save folder by
        // joining it to one.
        EXPECT_TRUE(CharSavePath("/tmp/saves/", bad).empty()) << bad;
    }
    EXPECT_EQ(CharSavePath("/tmp/saves/", "Aldric"), "/tmp/saves/Aldric.vrs");
    // The folder may come with or without its closing slash; the path is the same.
    EXPECT_EQ(CharSavePath("/tmp/saves", "Aldric"), "/tmp/saves/Aldric.vrs");
}

TEST_F(CharSave, SavedCharacterLoadsBack)
{
    const CharImage c = rich(4, false);
    std::string why;
    ASSERT_TRUE(CharSaveStore(folder(), c, 77, &why)) << why;
    CharReadRules rules;
    rules.clientName = "Aldric";
    CharImage back;
    ASSERT_EQ(CharSaveLoad(folder(), "Aldric", rules, &back, &why), 0u) << why;
    EXPECT_EQ(back.items.size(), c.items.size());
    EXPECT_EQ(back.saveTime, 77u);
    // The character's own file must be the sole entry in the folder after a successful save.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        EXPECT_EQ(entry.path().filename(), "Aldric.vrs") << "no temporary is left behind";
}

// Saves one character normally, then tries to replace it while a different step fails each time.
// After each failure the old file must be unchanged byte for byte and stand alone in its folder.
TEST_F(CharSave, InterruptedSaveLeavesTheOldFileWhole)
{
    const CharImage first = rich(0, false);
    ASSERT_TRUE(CharSaveStore(folder(), first, 1, nullptr));
    const std::vector<std::uint8_t> before = Slurp(folder() + "Aldric.vrs");
    // The second character differs in level and number of items, so any of its bytes reaching the
    // old file would show in the comparison.
    CharImage second = first;
    second.level = 60;
    second.items.pop_back();
    struct Case
    {
        const char* what;
        Failing fail;
    };
    // The values are given by position and follow the field order of Failing. The later write
    // fails at index 1 and needs short writes too, since otherwise the image might go out in a
    // single call. The 700 bytes of room are less than the 765 that come before the stats, so the
    // disk always fills up midway.
    const Case cases[] = {
        {"first write fails", {0}},
        {"a later write fails", {1, true}},
        {"disk full at once", {-1, false, false, false, false, 0}},
        {"disk full midway", {-1, false, false, false, false, 700}},
        {"flush fails", {-1, false, true}},
        {"close fails", {-1, false, false, true}},
        {"rename fails", {-1, false, false, false, true}},
    };
    CharSaveSetFileOps(&kFailingOps);
    for (const Case& k : cases)
    {
        // Replacing the whole state also sets the write count back to 0, so each case counts its
        // own calls.
        sFail = k.fail;
        std::string why;
        EXPECT_FALSE(CharSaveStore(folder(), second, 2, &why)) << k.what;
        // The reason has to tell the caller that the earlier save still stands, whichever step
        // failed.
        EXPECT_NE(why.find("previous save is kept"), std::string::npos) << k.what << ": " << why;
        EXPECT_EQ(Slurp(folder() + "Aldric.vrs"), before) << k.what;
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            ++files;
        EXPECT_EQ(files, 1u) << k.what << ": the temporary is removed";
    }
    // Short writes that all succeed still make a whole save.
    sFail = {};
    // The same 100-byte limit without a failure: the saver must carry on from where each write
    // stopped until the whole image is out.
    sFail.shortWrites = true;
    ASSERT_TRUE(CharSaveStore(folder(), second, 2, nullptr));
    CharReadRules rules;
    CharImage back;
    ASSERT_EQ(CharSaveLoad(folder(), "Aldric", rules, &back, nullptr), 0u);
    EXPECT_EQ(back.level, 60);
}

TEST_F(CharSave, ImageOverTheLimitKeepsTheLastGoodSave)
{
    CharImage c = rich(0, false);
    ASSERT_TRUE(CharSaveStore(folder(), c, 1, nullptr));
    const std::vector<std::uint8_t> before = Slurp(folder() + "Aldric.vrs");
    // Adds copies of the socketed axe until the image passes the limit. Pushing an element of the
    // vector onto the vector itself is allowed, even when it has to grow.
    while (c.items.size() < 400)
        c.items.push_back(c.items[1]);
    std::string why;
    EXPECT_FALSE(CharSaveStore(folder(), c, 2, &why));
    // The wording differs from that of a failed write, so the text also shows that the image was
    // refused for what it holds and not because of the disk.
    EXPECT_NE(why.find("last good save is kept"), std::string::npos) << why;
    EXPECT_EQ(Slurp(folder() + "Aldric.vrs"), before);
}

TEST_F(CharSave, MissingEmptyLongAndMisnamedFilesAreRefused)
{
    CharReadRules rules;
    CharImage back;
    // A missing file must not be taken for a character that has yet to be made; otherwise a lost
    // save would silently start again from nothing.
    EXPECT_EQ(CharSaveLoad(folder(), "Nobody", rules, &back, nullptr), 14u) << "missing: not a new character";
    // Opening the stream is enough to create the file, which then has no bytes in it.
    std::ofstream(folder() + "Empty.vrs").flush();
    EXPECT_EQ(CharSaveLoad(folder(), "Empty", rules, &back, nullptr), 14u);
    std::vector<std::uint8_t> bytes = CharImageWriteVector(rich(0, false), 0, nullptr);
    // Starts from a valid image and pads it to 10 bytes over the limit. Resizing leaves the size
    // field behind, and the load must end in 14.
    bytes.resize(CHAR_IMAGE_LIMIT + 10, 0);
    std::ofstream(folder() + "Long.vrs", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    EXPECT_EQ(CharSaveLoad(folder(), "Long", rules, &back, nullptr), 14u);
    // The file really exists one folder up, so the refusal below cannot come from its absence; it
    // has to come from the name.
    std::ofstream(dir_.path().parent_path() / "Outside.vrs").flush();
    EXPECT_EQ(CharSaveLoad(folder(), "../Outside", rules, &back, nullptr), 14u);
    std::string why;
    EXPECT_FALSE(CharSaveWriteFile(folder(), "../Outside", bytes.data(), 400, &why));
    EXPECT_FALSE(std::filesystem::exists(dir_.path().parent_path() / "Outside.vrs.tmp"));
    // Lies beside the test's own folder and not inside it, so it is removed by hand.
    std::filesystem::remove(dir_.path().parent_path() / "Outside.vrs");
}

// A save a crashed server left unfinished is cleared when the save folder is taken into use;
// a running writer's is not.
TEST_F(CharSave, TheSaveFolderClearsWhatACrashedWriterLeft)
{
    // Gets a process number that belongs to no running process, by starting a child that ends at
    // once.
    const pid_t gone = fork();
    // Leaves the child without running exit handlers or flushing buffers copied from the parent,
    // which would otherwise repeat test output.
    if (gone == 0)
        _exit(0);
    // Until it is waited for, an ended child still holds its process number and would look alive
    // to a check by number.
    waitpid(gone, nullptr, 0);
    // A folder not taken into use before in this process: one already swept is not swept again.
    static int runs = 0;
    // The counter gives a new folder name each time the test is repeated in one process.
    const std::string saves = folder() + "run" + std::to_string(++runs) + "/";
    std::filesystem::create_directory(saves);
    const std::string left = saves + "Aldric.vrs.tmp" + std::to_string(gone);
    // Temporaries carry the number of the process that writes them. The parent of the test process
    // is still running, so its file stands for a save in progress.
    const std::string live = saves + "Berit.vrs.tmp" + std::to_string(getppid());
    std::ofstream(left) << "torn";
    std::ofstream(live) << "busy";
    // Taking the folder into use is what triggers the clearing; the two checks after it tell the
    // dead writer's file from the live one's.
    CharSaveSetFolder(saves);
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(live));
    CharSaveSetFolder("");
}

TEST_F(CharSave, SwitchedOffSavingWritesNothing)
{
    CharSaveSetLocalSaveEnabled(false);
    // A save that is switched off counts as success, so callers do not report an error for a file
    // they were told not to write.
    EXPECT_TRUE(CharSaveStore(folder(), rich(0, false), 1, nullptr));
    EXPECT_FALSE(std::filesystem::exists(folder() + "Aldric.vrs"));
}

// Takes one client through the installed loader: no upload, a good one, a damaged one, one for the
// wrong kind of game, and last an image stored for the client by the saver. Each load starts from
// a fresh upload or a stored image.
TEST_F(CharSave, InstalledLoaderReadsTheUploadWholeAndBuildsThePlayer)
{
    CharPlayersInstall();
    SGAMEDATA* game = new SGAMEDATA{};
    game->gameType = GAME_TYPE_HOSTED;
    GameClient* client = new GameClient{};
    std::snprintf(client->charName, sizeof client->charName, "Aldric");
    std::vector<std::uint8_t> image = CharImageWriteVector(rich(0, false), 5, nullptr);
    // The client record owns its upload and lets it go once the player is built.
    auto upload = [&]
    {
        // Puts the whole image in the client record at once and marks it complete, as if the last
        // chunk of an upload had just arrived.
        ClientsReplaceSaveData(client, image.data(), std::uint32_t(image.size()));
        client->recordFlags |= CLIENT_FLAG_SAVE_COMPLETE;
    };
    // Starts as a value that is not null and is never followed, so the check after the failed load
    // proves that the loader itself clears the pointer.
    Unit* player = reinterpret_cast<Unit*>(1);
    EXPECT_EQ(CharLoadPlayer(game, client, &player), 14u) << "no upload";
    EXPECT_EQ(player, nullptr);
    upload();
    EXPECT_EQ(CharLoadPlayer(game, client, &player), 0u);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->classId, 0u);
    EXPECT_EQ(client->saveBuffer, nullptr);
    // Takes the first player out of the game, so the later loads start without it.
    SUnitRemoveUnit(game, player);
    // Flips one bit in the quest section and leaves the checksum as it was, so the load fails with
    // 14. Flipping the same bit again further down restores the image.
    image[600] ^= 1;
    upload();
    EXPECT_EQ(CharLoadPlayer(game, client, &player), 14u);
    EXPECT_EQ(player, nullptr);
    image[600] ^= 1;
    upload();
    // The image is that of a classic character. Turning the game into an expansion game is enough
    // to have it refused, this time with a join error of its own.
    game->expansion = 1;
    EXPECT_EQ(CharLoadPlayer(game, client, &player), JOIN_ERROR_CLASSIC_IN_EXPANSION);
    game->expansion = 0;
    // Drops the upload that the refused load did not use up, so that joining through the ordinary
    // path meets a client with nothing uploaded.
    ClientsFreeSaveData(client);
    EXPECT_EQ(ClientAddPlayerToGame(client, game, 1), 14u);
    // A hosted game keeps the image in the client record and sends it in chunks.
    ASSERT_TRUE(CharSaveStoreForClient(client, rich(0, false), 9, nullptr));
    EXPECT_TRUE(ClientsIsSendingCharFile(client));
    // The stored image is already in the client record; marking it complete lets the loader read
    // it as it would an upload.
    client->recordFlags |= CLIENT_FLAG_SAVE_COMPLETE;
    EXPECT_EQ(CharLoadPlayer(game, client, &player), 0u);
    // The loaded corpses go with the rest of the game's units.
    SUnitRemoveAllUnits(game);
    // The loader, saver, checksum hook and unit hooks were installed for the whole process. They
    // are taken out again so that later tests do not run through them.
    ClientsSetPlayerLoader(nullptr);
    ClientsSetPlayerSaver(nullptr);
    ClientsSetImageCrcHook(nullptr);
    SUnitSetTypeHooks(UNIT_PLAYER, nullptr);
    delete client;
    delete game;
}

// mxtool's char commands over the sample characters: a new one of every class and the
// played ones of the image tests. With MX_CHAR_CORPUS_DIR set the played images are also
// left there, to seed the fuzz corpus of the image reader.
TEST_F(CharSave, MxtoolMakesDumpsAndChecksCharacters)
{
    const std::string data = " --data '" + CharSampleDataFolder() + "' ";
    const char* classes[] = {"ran", "ele", "gra", "war", "ber", "shp", "shd"};
    for (const char* code : classes)
    {
        // The class code is made of letters, so it can be added to the name and still give a valid
        // one, and each class gets a file of its own.
        const std::string file = dir_.file(std::string("Mira") + code + ".vrs");
        ToolRun made = RunMxtool(dir_, std::string("char new Mira") + code + " " + code + " '" + file + "'");
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_EQ(std::filesystem::file_size(file), CHAR_HEADER_BYTES);
        ToolRun checked = RunMxtool(dir_, "char check" + data + "'" + file + "'");
        EXPECT_EQ(checked.status, 0) << checked.out;
        EXPECT_NE(checked.out.find(std::string("class ") + code + ", new character"), std::string::npos)
            << checked.out;
    }
    // Reading from the archive stages the data in a folder of its own, which goes with the run.
    const std::filesystem::path stage = dir_.path() / "stage";
    std::filesystem::create_directories(stage);
    const std::string mira = dir_.file("Miraran.vrs");
    // These runs leave out the --data option, so the tool has to fetch its tables itself.
    for (const char* verb : {"check", "dump"})
        EXPECT_EQ(RunMxtool(dir_, "char " + std::string(verb) + " '" + mira + "'").status, 0) << verb;
    // TMPDIR is set for this one command, which sends the tool's staging folder into an empty
    // directory where anything left behind can be seen.
    EXPECT_EQ(
        RunShell("TMPDIR='" + stage.string() + "' " + MxtoolPath() + " char check '" + mira + "' >/dev/null"), 0);
    EXPECT_TRUE(std::filesystem::is_empty(stage)) << "the staging folder is removed";
    EXPECT_EQ(RunMxtool(dir_, "char new Mira wiz '" + dir_.file("x.vrs") + "'").status, 1);
    EXPECT_EQ(RunMxtool(dir_, "char new ../Mira ran '" + dir_.file("x.vrs") + "'").status, 1);
    // Only names the creation screen takes: an apostrophe is one a hosted game reads but no
    // player can type.
    for (const char* name : {"O'Hara", "Mira2", "A", "Al-", "A-b_c"})
        ExpectNewRefused(("\"" + std::string(name) + "\" ran").c_str(),
                         "is not a character name (2 to 15 letters");

    // Not set in an ordinary run, in which case no seeds are written.
    const char* corpus = std::getenv("MX_CHAR_CORPUS_DIR");
    for (const bool expansion : {false, true})
    {
        // Class 2 as a classic character and class 6 as an expansion one. Both are named Aldric,
        // so the second round overwrites the first one's file.
        const CharImage c = rich(expansion ? 6 : 2, expansion);
        const std::vector<std::uint8_t> bytes = CharImageWriteVector(c, 5, nullptr);
        ASSERT_TRUE(CharSaveWriteFile(folder(), c.name, bytes.data(), std::uint32_t(bytes.size()), nullptr));
        const std::string file = folder() + "Aldric.vrs";
        ToolRun dumped = RunMxtool(dir_, "char dump" + data + "'" + file + "'");
        ASSERT_EQ(dumped.status, 0) << dumped.out;
        // The expected lines follow from rich(): the axe at body location 4 with one gem, hp1 with
        // x = 3 in the belt, amu on the cursor, and the corpse's position.
        for (const char* line :
             {"name Aldric\n", "items 5\n", "  item 1 axe worn at body location 4 sockets 1",
              "  item 3 hp1 belt slot 3", "  item 4 amu cursor", "corpse at 5120,4388\n",
              "stat 13 layer 0 value 123456\n", "difficulty normal act byte 82\n", "\n  skill "})
            EXPECT_NE(dumped.out.find(line), std::string::npos) << line << "\n" << dumped.out;
        EXPECT_EQ(dumped.out.find("hireling items") != std::string::npos, expansion);
        EXPECT_EQ(dumped.out.find("  skill -1 level"), std::string::npos) << "every saved level names its skill";
        if (corpus)
        {
            const std::string seed = std::string(corpus) + "/played_" + (expansion ? "expansion" : "classic");
            // A seed starts with one byte that says which game the image is for, 1 for expansion
            // and 0 for classic, and the image follows it.
            std::vector<std::uint8_t> withRules = {std::uint8_t(expansion ? 1 : 0)};
            withRules.insert(withRules.end(), bytes.begin(), bytes.end());
            std::ofstream(seed, std::ios::binary)
                .write(reinterpret_cast<const char*>(withRules.data()), std::streamsize(withRules.size()));
        }
        std::vector<std::uint8_t> damaged = bytes;
        damaged[700] ^= 4;
        // The file writer does not check what the bytes mean, so a damaged image can be put on
        // disk this way for the tool to find. The changed bit lies in the waypoint section, and
        // the checksum is left stale.
        ASSERT_TRUE(CharSaveWriteFile(folder(), c.name, damaged.data(), std::uint32_t(damaged.size()), nullptr));
        ToolRun refused = RunMxtool(dir_, "char check" + data + "'" + file + "'");
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.out.find("refused: code 14: the checksum does not match"), std::string::npos)
            << refused.out;
    }
}

namespace
{
// A made character learns skills as the skill tree teaches them: its earned points paid, the
// skill's level and required skills kept, and each refusal named.
TEST_F(CharSave, MxtoolNewCharacterLearnsSkillsForItsPoints)
{
    const std::string file = dir_.file("Sela.vrs");
    // A character of level 3 has earned two skill points, one for each level after the first, and
    // FlameBolt=2 spends both.
    ToolRun made = RunMxtool(dir_, "char new --level 3 --skill FlameBolt=2 Sela ele '" + file + "'");
    ASSERT_EQ(made.status, 0) << made.err;
    ToolRun dumped = RunMxtool(dir_, "char dump '" + file + "'");
    ASSERT_EQ(dumped.status, 0) << dumped.out;
    const std::size_t at = dumped.out.find("\n  skill ");
    ASSERT_NE(at, std::string::npos) << dumped.out;
    // Cuts the skill's number out of the first skill line. The text searched for is 9 characters
    // long, so the number starts at at + 9 and runs to the next space: a line "  skill 36 level 2"
    // would give "36".
    const std::string id = dumped.out.substr(at + 9, dumped.out.find(' ', at + 9) - at - 9);
    EXPECT_NE(dumped.out.find("  skill " + id + " level 2\n"), std::string::npos) << dumped.out;
    // Stat 5 holds the points not yet spent. It is absent from the dump when none are left, and
    // shows the value 1 when a single level is bought further down.
    EXPECT_EQ(dumped.out.find("  stat 5 "), std::string::npos) << "both earned points spent\n" << dumped.out;
    EXPECT_EQ(RunMxtool(dir_, "char check '" + file + "'").status, 0);
    // The row's number names it as well; a level's point is left over.
    ASSERT_EQ(RunMxtool(dir_, "char new --level 3 --skill " + id + " Sela ele '" + file + "'").status, 0);
    EXPECT_NE(RunMxtool(dir_, "char dump '" + file + "'").out.find("  stat 5 layer 0 value 1\n"),
              std::string::npos);

    // Points are paid one level at a time: with two points, FlameBolt=3 gets through levels 1 and
    // 2 and is refused at level 3, which is the level the message names. The last two rows fail on
    // the form of the option, before any skill is looked up.
    const struct
    {
        const char* args;
        const char* why;
    } refused[] = {
        {"--skill FlameBolt Sela ele", "FlameBolt level 1 costs 1 skill point(s), 0 left"},
        {"--level 3 --skill FlameBolt=3 Sela ele", "FlameBolt level 3 costs 1 skill point(s), 0 left"},
        {"--level 3 --skill PowerShot Sela ele", "PowerShot is not a skill of the class"},
        {"--level 3 --skill FrostSpear Sela ele", "FrostSpear level 1 needs character level 18"},
        {"--level 30 --skill FlameBolt2 Sela ele", "FlameBolt2 level 1 needs its required skills first"},
        {"--level 3 --skill Nope Sela ele", "Nope is not a skill of the data"},
        {"--level 3 --skill FlameBolt=0 Sela ele", "--skill takes NAME or NAME=LEVEL"},
        {"--level 3 --skill =2 Sela ele", "--skill takes NAME or NAME=LEVEL"},
    };
    for (const auto& c : refused)
        ExpectNewRefused(c.args, c.why);
}
// The options may follow the names or stand between them: each order makes the same file.
TEST_F(CharSave, MxtoolNewCharacterTakesItsOptionsAnywhere)
{
    const std::string first = dir_.file("Sela.vrs");
    ASSERT_EQ(RunMxtool(dir_, "char new --level 7 --gold 900 Sela ele '" + first + "'").status, 0);
    const std::string dumped = RunMxtool(dir_, "char dump '" + first + "'").out;
    ASSERT_NE(dumped.find("level 7"), std::string::npos) << dumped;
    for (const char* order : {"Sela ele '%s' --level 7 --gold 900", "Sela --gold 900 ele '%s' --level 7",
                              "--level 7 Sela ele '%s' --gold 900"})
    {
        std::string args = order;
        // Puts the path in place of the two characters "%s". The same file is written again in
        // each round, so all the dumps describe one path and can be compared as text.
        args.replace(args.find("%s"), 2, first);
        const ToolRun made = RunMxtool(dir_, "char new " + args);
        ASSERT_EQ(made.status, 0) << order << made.err;
        EXPECT_EQ(RunMxtool(dir_, "char dump '" + first + "'").out, dumped) << order;
    }
    // Status 2 marks a command line that is itself wrong, as opposed to the 1 given for a
    // character that cannot be made.
    EXPECT_EQ(RunMxtool(dir_, "char new Sela ele '" + first + "' --level").status, 2)
        << "an option without its value";
    EXPECT_EQ(RunMxtool(dir_, "char new Sela ele '" + first + "' extra").status, 2) << "a fourth name";
}

// The experience asked for stays within the character's level: a few kills short of the next.
TEST_F(CharSave, MxtoolNewCharacterStartsAtTheExperienceAskedForWithinItsLevel)
{
    const std::string file = dir_.file("Tam.vrs");
    // The values sit on the edges of the levels: 499 is the last of level 1, and 500 and 908 are
    // the first and last of level 2.
    const struct
    {
        const char* args;
        const char* level;
        const char* value;
    } made[] = {{"--experience 499", "1", "499"},
                {"--level 2 --experience 500", "2", "500"},
                {"--level 2 --experience 908", "2", "908"}};
    for (const auto& c : made)
    {
        ToolRun run = RunMxtool(dir_, std::string("char new ") + c.args + " Tam war '" + file + "'");
        ASSERT_EQ(run.status, 0) << c.args << ": " << run.err;
        const std::string dumped = RunMxtool(dir_, "char dump '" + file + "'").out;
        // The line break in front keeps the search from matching the word in another line, such as
        // a skill's "level 1".
        EXPECT_NE(dumped.find(std::string("\nlevel ") + c.level + "\n"), std::string::npos) << c.args << "\n"
                                                                                            << dumped;
        EXPECT_NE(dumped.find(std::string("stat 13 layer 0 value ") + c.value + "\n"), std::string::npos)
            << c.args << "\n"
            << dumped;
        EXPECT_EQ(RunMxtool(dir_, "char check '" + file + "'").status, 0) << c.args;
    }
    // One above the top of level 1 and one below the bottom of level 2, so a limit that is off by
    // one in either direction is caught. The last two rows are not whole amounts of zero or more.
    const struct
    {
        const char* args;
        const char* why;
    } refused[] = {
        {"--experience 500 Tam war", "experience 500 is not of level 1, which runs from 0 to 499"},
        {"--level 2 --experience 499 Tam war", "experience 499 is not of level 2, which runs from 500 to 908"},
        {"--experience -1 Tam war", "--experience takes an amount"},
        {"--experience 4x Tam war", "--experience takes an amount"},
    };
    for (const auto& c : refused)
        ExpectNewRefused(c.args, c.why);
}

// Items asked for go on the first free body location they fit, beside the kit, and the game
// takes the character; one that fits nowhere free or is no item refuses the file.
TEST_F(CharSave, MxtoolNewCharacterWearsTheItemsAskedFor)
{
    const std::string file = dir_.file("Tam.vrs");
    ToolRun made = RunMxtool(dir_, "char new --wear scl --wear cap Tam war '" + file + "'");
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string dumped = RunMxtool(dir_, "char dump '" + file + "'").out;
    // scl and cap were asked for; ssd and buc come with the class and must keep their places.
    for (const char* line : {" scl worn at body location 3 ", " cap worn at body location 1 ",
                             " ssd worn at body location 4 ", " buc worn at body location 5 "})
        EXPECT_NE(dumped.find(line), std::string::npos) << line << " in\n" << dumped;
    EXPECT_EQ(RunMxtool(dir_, "char check '" + file + "'").status, 0);

    // The body location for scl can be taken only once, so lea finds nothing free. A single buc is
    // already too many, because the kit fills locations 4 and 5. Each refusal covers the whole
    // file, not just the one item.
    const struct
    {
        const char* args;
        const char* why;
    } refused[] = {
        {"--wear scl --wear lea Tam war", "lea fits nowhere free on the body"},
        {"--wear buc Tam war", "buc fits nowhere free on the body"},
        {"--wear zzz Tam war", "zzz is not an item of the data"},
        {"--wear abcde Tam war", "--wear takes an item code"},
    };
    for (const auto& c : refused)
        ExpectNewRefused(c.args, c.why);
}

// Items carried go into the grid's free cells as the server places them, sockets and stacks
// as asked; one that names nothing or does not fit refuses the file.
TEST_F(CharSave, MxtoolNewCharacterCarriesTheItemsAskedFor)
{
    const std::string file = dir_.file("Tam.vrs");
    ToolRun made =
        RunMxtool(dir_, "char new --carry lsd/quality=normal/sockets=2 --carry key Tam war '" + file + "'");
    ASSERT_EQ(made.status, 0) << made.err;
    const ToolRun dumped = RunMxtool(dir_, "char dump '" + file + "'");
    // lsd must land on the first cell of the grid. The place of key is left open, and isc, which
    // was not asked for, shows that the kit is still there.
    for (const char* line : {" lsd grid page 0 at 0,0 ", " key grid page 0 at ", " isc grid page 0 at 9,2 "})
        EXPECT_NE(dumped.out.find(line), std::string::npos) << line << " in\n" << dumped.out;
    EXPECT_EQ(RunMxtool(dir_, "char check '" + file + "'").status, 0);

    // Asks for fourteen of the same item, more than the grid has room for beside the kit. The
    // first ones fit, so the refusal has to come from the cells running out.
    std::string many;
    for (int i = 0; i < 14; ++i)
        many += "--carry lsd ";
    const struct
    {
        // Held as a string, unlike in the tables of the other tests, because one row is put
        // together at run time and the table has to own its text.
        std::string args;
        const char* why;
    } refused[] = {
        {"--carry zzz Tam war", "zzz"},
        {many + "Tam war", "lsd does not fit the inventory"},
    };
    for (const auto& c : refused)
        ExpectNewRefused(c.args.c_str(), c.why);
}
} // namespace
