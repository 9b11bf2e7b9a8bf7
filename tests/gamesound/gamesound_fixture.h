// The client sound code over the device of the sound tests: small sound and
// environment tables written as text in an archive with WAV files beside them,
// and a little world (a listener, units at screen points, a level) behind the
// context record.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "gamesound/gamesound_context.h"
#include "gamesound/sound_ambience.h"
#include "gamesound/sound_instances.h"
#include "gamesound/sound_report.h"
#include "gamesound/sound_tables.h"
#include "gamesound/sound_voices.h"
#include "client/units/unit_store.h"
#include "tables/seed.h"
#include "sound/sound_fixture.h"
#include "sound/sound_options.h"
#include "sound/sound_wave.h"
#include "util/async_data.h"

// MakeTextTable looks cells up by these names, so a cell whose key is misspelt or absent here is
// dropped without an error.
inline const std::vector<std::string> kSoundHeader = {
    "Sound",     "Filename", "Volume",   "Group Size", "Loop",      "Fade In", "Fade Out",   "Defer Inst",
    "Stop Inst", "Duration", "Compound", "Falloff",    "Reverb",    "Cache",   "Async Only", "Priority",
    "Stream",    "Stereo",   "Tracking", "Solo",       "Music Vol", "Block 1", "Block 2",    "Block 3"};

// Used for soundenviron.txt in the same way; the tests fill a few of these columns and leave the
// others as empty cells.
inline const std::vector<std::string> kEnvironHeader = {
    "Handle",         "Song",          "Day Ambience",  "Night Ambience",    "Day Event",
    "Night Event",    "Event Delay",   "Indoors",       "Material 1",        "Material 2",
    "EAX Environ",    "EAX Env Size",  "EAX Env Diff",  "EAX Room Vol",      "EAX Room HF",
    "EAX Decay Time", "EAX Decay HF",  "EAX Reflect",   "EAX Reflect Delay", "EAX Rev Delay",
    "EAX Reverb",     "EAX Room Roll", "EAX Air Absorb"};

using Cells = std::map<std::string, std::string>;

// A text table: rows 0..count-1, cells by column name, empty where not given.
inline std::string MakeTextTable(const std::vector<std::string>& header, int count,
                                 const std::map<int, Cells>& rows)
{
    std::string t;
    for (std::size_t c = 0; c < header.size(); ++c)
        t += (c ? "\t" : "") + header[c];
    t += "\r\n";
    // A row's place in the table is its id, so gaps are written out as rows too. An entry at count
    // or above is left out silently.
    for (int i = 0; i < count; ++i)
    {
        auto it = rows.find(i);
        for (std::size_t c = 0; c < header.size(); ++c)
        {
            std::string cell;
            // Only a row that is missing altogether gets -1 in its Block columns. A given row
            // without them gets empty cells, which is why SoundRow writes the -1 itself.
            if (it != rows.end())
            {
                auto f = it->second.find(header[c]);
                if (f != it->second.end())
                    cell = f->second;
            }
            else if (header[c].rfind("Block", 0) == 0)
                cell = "-1";
            t += (c ? "\t" : "") + cell;
        }
        t += "\r\n";
    }
    return t;
}

// A sound row with the defaults the tests assume: audible, falloff 1, blocks unset.
inline Cells SoundRow(const std::string& file, Cells extra = {})
{
    Cells c = {{"Sound", file},     {"Filename", file}, {"Volume", "255"}, {"Falloff", "1"},
               {"Priority", "100"}, {"Block 1", "-1"},  {"Block 2", "-1"}, {"Block 3", "-1"}};
    // Extra cells are applied last and so replace the defaults, as with a Falloff of 4 or real
    // Block values.
    for (auto& [k, v] : extra)
        c[k] = v;
    return c;
}

inline std::vector<BYTE> ToBytes(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

// The state behind the context's functions. A test changes a field between frames, and the next
// update reads the new value through the context.
struct TestWorld
{
    CUnit player{};
    // A new TestWorld is made for each test, so the random draws start from the same point every
    // time.
    Seed playerSeed{1, 666};
    CUnit units[4]{};
    // A unit without an entry has no screen position, and unitScreenPos answers 0 for it.
    std::map<const CUnit*, std::pair<int, int>> at;
    // Instance numbers held by each unit, kept up to date by the add and remove functions, so a
    // test can see which sounds a unit has hold of.
    std::map<const CUnit*, std::vector<std::uint32_t>> lists;
    bool hasPlayer = true;
    bool inGame = true;
    int gameType = 0;
    bool pausePanel = false;
    bool raining = false;
    float rain = 0;
    std::int32_t level = 1;
    std::map<std::int32_t, std::int32_t> levelEnv = {{1, 1}, {2, 2}};
    std::uint32_t period = 1;
    // Advanced by Frames after an update, not by the sound code.
    std::uint32_t gameFrame = 0;
    int entered = 0;
};
// The context's lambdas capture nothing and reach the current test's world through this pointer.
// It has to be set before any of them is called.
inline TestWorld* gWorld = nullptr;

// isLineBlocked is not filled in here; the occlusion test adds its own on top of this record.
inline GameSoundContext TestContext()
{
    GameSoundContext c{};
    c.playerUnit = [] { return gWorld->hasPlayer ? &gWorld->player : nullptr; };
    c.unitSeed = [](CUnit* u) { return u == &gWorld->player ? &gWorld->playerSeed : nullptr; };
    c.unitScreenPos = [](const CUnit* u, int* x, int* y)
    {
        // When the unit is unknown, x and y are left untouched, so a caller must look at the
        // result before using them.
        auto it = gWorld->at.find(u);
        if (it == gWorld->at.end())
            return 0;
        *x = it->second.first;
        *y = it->second.second;
        return 1;
    };
    c.isUnitInactive = [](const CUnit*) { return 0; };
    c.unitAddInstance = [](CUnit* u, std::uint32_t n) { gWorld->lists[u].push_back(n); };
    c.unitRemoveInstance = [](CUnit* u, std::uint32_t n)
    {
        auto& v = gWorld->lists[u];
        // Removes one entry and returns at once, since the erase makes the iterator unusable. A
        // number that is not listed changes nothing.
        for (auto it = v.begin(); it != v.end(); ++it)
            if (*it == n)
            {
                v.erase(it);
                return;
            }
    };
    c.isInGame = [] { return int(gWorld->inGame); };
    c.gameType = [] { return gWorld->gameType; };
    c.isPausePanelOpen = [] { return int(gWorld->pausePanel); };
    c.isLevelRaining = [] { return int(gWorld->raining); };
    c.rainIntensity = [] { return gWorld->rain; };
    c.playerLevelId = [] { return gWorld->level; };
    c.dayPeriod = [] { return gWorld->period; };
    c.gameFrameCount = [] { return gWorld->gameFrame; };
    c.levelEntered = [] { ++gWorld->entered; };
    c.levelSoundEnv = [](std::int32_t level)
    {
        auto it = gWorld->levelEnv.find(level);
        return it == gWorld->levelEnv.end() ? 0 : it->second;
    };
    return c;
}

// One second of a mono tone, distinct per seed.
inline std::vector<BYTE> ToneWave(std::size_t bytes = 22050 * 2, unsigned seed = 1, WaveSpec spec = {})
{
    return MakeWave(MakeSamples(bytes, seed), spec);
}

class GameSoundTest : public SoundDeviceTest
{
  protected:
    void SetUp() override
    {
        SoundDeviceTest::SetUp();
        // The listener stands at screen point (1000, 1000), so a unit at {1800, 1000} is 800 units
        // to the right.
        world_.at[&world_.player] = {1000, 1000};
        gWorld = &world_;
        GameSoundContext c = TestContext();
        GameSoundSetContext(&c);
        VrSoundSetSoundMixer(0);
        VrSoundSetMasterVolumeOption(100);
        VrSoundSetMusicVolumeOption(100);
        VrSoundSetPositionalBias(50);
        budget_ = SoundGetCacheBudget();
    }
    void TearDown() override
    {
        // A test may squeeze the cache; the next one starts with the budget the start set.
        SoundSetCacheBudget(budget_);
        // The order matters: the tables go while the context still answers, and the context is
        // cleared before gWorld, which its functions follow without a check.
        SoundFreeTables();
        GameSoundSetContext(nullptr);
        gWorld = nullptr;
        SoundDeviceTest::TearDown();
    }

    // Packs the tables and files and loads them as a game start does.
    void Load(int count, const std::map<int, Cells>& sounds, const std::map<int, Cells>& environs = {},
              std::vector<ZoqWriterFile> files = {})
    {
        files.push_back(
            WaveEntry("DATA\\GLOBAL\\EXCEL\\sounds.txt", ToBytes(MakeTextTable(kSoundHeader, count, sounds))));
        // Without environments no soundenviron.txt is packed at all.
        if (!environs.empty())
        {
            // The map is sorted, so its last key plus one is the number of rows: keys 0 to 2 give
            // three.
            int rows = environs.rbegin()->first + 1;
            files.push_back(WaveEntry("DATA\\GLOBAL\\EXCEL\\soundenviron.txt",
                                      ToBytes(MakeTextTable(kEnvironHeader, rows, environs))));
        }
        OpenArchive(files);
        SoundLoadTables(0);
        // A failure here ends Load but not the test that called it, because the assertion returns
        // from this function alone.
        ASSERT_TRUE(SoundTablesLoaded());
    }

    // Each round updates the sound first and counts the game frame afterwards, so the first update
    // after a call still sees the old frame number.
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            SoundFrameUpdate();
            ++gWorld->gameFrame;
        }
    }

    TestWorld world_;
    std::uint32_t budget_ = 0;
};
