// Sound instances: compounding, priority and rank, the group and speech rules,
// distance, units letting go, fades, the master volume and the pause level.
#include <gtest/gtest.h>

#include "gamesound_fixture.h"

namespace
{
using SoundInstances = GameSoundTest;

// The seed goes up with each name, so no two files hold the same tone. The default size is two
// seconds of 16-bit mono at 22050 Hz, which outlasts the short frame counts used here.
std::vector<ZoqWriterFile> sFiles(std::initializer_list<const char*> names, std::size_t bytes = 22050 * 4)
{
    std::vector<ZoqWriterFile> v;
    unsigned seed = 1;
    for (const char* n : names)
        v.push_back(WaveEntry(std::string("DATA\\GLOBAL\\SFX\\") + n, ToneWave(bytes, seed++)));
    return v;
}

TEST_F(SoundInstances, CompoundJoinsAPlayOfTheSameGroupWithinItsWindow)
{
    Load(20, {{1, SoundRow("a.wav", {{"Compound", "10"}})}, {2, SoundRow("b.wav", {{"Compound", "-1"}})}}, {},
         sFiles({"a.wav", "b.wav"}));
    CUnit* u1 = &world_.units[0];
    CUnit* u2 = &world_.units[1];
    const std::uint32_t first = PlayGameSound(1, u1, 0, 0, 0);
    // Eight frames lie inside the window of 10, so the second play gets the first one's number and
    // only adds its unit. After four more frames, 12 in all, a new instance is made.
    Frames(8);
    EXPECT_EQ(PlayGameSound(1, u2, 0, 0, 0), first);
    EXPECT_TRUE(SoundInstanceHasSeveralUnits(first));
    EXPECT_EQ(world_.lists[u2], std::vector<std::uint32_t>{first});
    Frames(4);
    EXPECT_NE(PlayGameSound(1, u2, 0, 0, 0), first) << "12 frames later";

    // A Compound of -1 has no time limit: a play 20 frames later still joins.
    const std::uint32_t looped = PlayGameSound(2, nullptr, 0, 0, 0);
    Frames(20);
    EXPECT_EQ(PlayGameSound(2, u1, 0, 0, 0), looped);

    // A delayed start lies ahead: a positive window does not reach it, a negative one does.
    const std::uint32_t delayed = PlayGameSound(1, nullptr, 5, 0, 0);
    EXPECT_EQ(SoundFindInstance(delayed)->startFrame, GetSoundFrame() + 5);
    // Clears the earlier instances of this id, so that the next plays have only the delayed one to
    // join.
    StopSoundInstancesOfId(1);
    Frames(1);
    const std::uint32_t again = PlayGameSound(1, nullptr, 5, 0, 0);
    EXPECT_NE(PlayGameSound(1, nullptr, 0, 0, 0), again);
}

TEST_F(SoundInstances, ThePlayersOwnSoundWrapsItsPriorityAndTiesGoToAgeThenSlot)
{
    Load(20, {{1, SoundRow("a.wav", {{"Priority", "200"}})}, {2, SoundRow("b.wav")}}, {},
         sFiles({"a.wav", "b.wav"}));
    const std::uint32_t own = PlayGameSound(1, &world_.player, 0, 0, 0);
    // The player's own sound gets a raised priority kept in eight bits: 200 and 80 make 280, which
    // wraps to 24. A play without a unit keeps 200.
    EXPECT_EQ(SoundFindInstance(own)->priority, 24);
    EXPECT_EQ(SoundFindInstance(PlayGameSound(1, nullptr, 0, 0, 0))->priority, 200);

    SoundInstance* a = SoundFindInstance(PlayGameSound(2, nullptr, 0, 0, 0));
    SoundInstance* b = SoundFindInstance(PlayGameSound(2, nullptr, 0, 0, 0));
    // The tie rule goes by slot, so the checks below mean something only if a really sits in the
    // earlier one.
    ASSERT_LT(SoundInstanceSlot(a), SoundInstanceSlot(b));
    EXPECT_TRUE(CompareSoundInstances(b, a, true, true)) << "same frame: the later slot";
    EXPECT_FALSE(CompareSoundInstances(a, b, true, true));
    // Sets age against slot: a has the earlier slot but now the later start. With age counted a
    // comes out as the later one; with the last argument false the slot decides again.
    a->startFrame += 3;
    EXPECT_TRUE(CompareSoundInstances(a, b, true, true)) << "the later start";
    EXPECT_FALSE(CompareSoundInstances(a, b, true, false)) << "without age the slot decides";
}

TEST_F(SoundInstances, DeferInstYieldsAndStopInstCutsTheOldOne)
{
    Load(20,
         {{1, SoundRow("a.wav", {{"Defer Inst", "1"}})},
          {2, SoundRow("b.wav", {{"Stop Inst", "1"}, {"Fade Out", "20"}})}},
         {}, sFiles({"a.wav", "b.wav"}));
    CUnit* u = &world_.units[0];
    world_.at[u] = {1010, 1000};
    // Both rounds play the same sound twice on one unit; only the column differs. Id 1 defers to
    // the old instance, id 2 cuts it.
    for (std::int32_t id : {1, 2})
    {
        const std::uint32_t old = PlayGameSound(id, u, 0, 0, 0);
        Frames(2);
        ASSERT_TRUE(IsSoundInstancePlaying(old));
        const std::uint32_t fresh = PlayGameSound(id, u, 0, 0, 0);
        // The play call hands out a number in either case. The choice between old and new is made
        // in the next frame, so it has to run before the checks.
        Frames(1);
        if (id == 1)
        {
            EXPECT_EQ(SoundFindInstance(fresh), nullptr) << "the new one yields";
            EXPECT_TRUE(IsSoundInstancePlaying(old));
        }
        else
        {
            EXPECT_EQ(SoundFindInstance(old), nullptr) << "cut without its fade-out";
            EXPECT_TRUE(IsSoundInstancePlaying(fresh));
        }
        StopAllSoundInstances();
        // 30 frames outlast the Fade Out of 20, so the first round leaves nothing behind for the
        // second.
        Frames(30);
    }
}

TEST_F(SoundInstances, AUnitSpeaksOneLineAtATime)
{
    // Three different ids, so the rule tested is one line per unit and not one play per sound.
    // Only 3002 may cut in, through its Stop Inst.
    std::map<int, Cells> rows = {
        {3000, SoundRow("s0.wav")}, {3001, SoundRow("s1.wav")}, {3002, SoundRow("s2.wav", {{"Stop Inst", "1"}})}};
    std::vector<ZoqWriterFile> files;
    for (const char* n : {"s0.wav", "s1.wav", "s2.wav"})
        files.push_back(WaveEntry(std::string("DATA\\LOCAL\\SFX\\") + n, ToneWave(22050 * 4)));
    Load(3010, rows, {}, files);
    CUnit* u = &world_.units[0];
    world_.at[u] = {1000, 1010};
    const std::uint32_t line = PlayGameSound(3000, u, 0, 0, 0);
    Frames(2);
    ASSERT_TRUE(IsSpeechPlaying(u));
    // Dropped because another line is still being spoken by the same unit and 3001 has no Stop
    // Inst.
    const std::uint32_t dropped = PlayGameSound(3001, u, 0, 0, 0);
    Frames(1);
    EXPECT_EQ(SoundFindInstance(dropped), nullptr);
    EXPECT_TRUE(IsSoundInstancePlaying(line));
    const std::uint32_t cut = PlayGameSound(3002, u, 0, 0, 0);
    Frames(1);
    EXPECT_EQ(SoundFindInstance(line), nullptr);
    EXPECT_TRUE(IsSoundInstancePlaying(cut));
    EXPECT_TRUE(IsAnySpeechPlaying());
}

TEST_F(SoundInstances, AFarSoundIsRetiredUnlessItLoops)
{
    Load(20, {{1, SoundRow("a.wav")}, {2, SoundRow("b.wav", {{"Loop", "1"}, {"Tracking", "1"}})}}, {},
         sFiles({"a.wav", "b.wav"}));
    CUnit* u = &world_.units[0];
    world_.at[u] = {1800, 1000}; // 800 units right of the listener, falloff 1 ends at 700
    const std::uint32_t once = PlayGameSound(1, u, 0, 0, 0);
    const std::uint32_t loop = PlayGameSound(2, u, 0, 0, 0);
    Frames(1);
    EXPECT_EQ(SoundFindInstance(once), nullptr);
    ASSERT_NE(SoundFindInstance(loop), nullptr);
    EXPECT_EQ(SoundFindInstance(loop)->state, SOUND_WAITING);
    // Ten more frames show that waiting has no short time limit: the loop stays ready as long as
    // its unit is out of range.
    Frames(10);
    EXPECT_EQ(SoundFindInstance(loop)->state, SOUND_WAITING);
    // 600 units away is inside the reach of 700. Tracking lets the loop follow the unit there, so
    // it starts without a new play.
    world_.at[u] = {1600, 1000};
    Frames(2);
    EXPECT_TRUE(IsSoundInstancePlaying(loop));
    EXPECT_TRUE(IsUnitWithinHearing(u));
}

TEST_F(SoundInstances, UnitsLetGoOfALoopOneByOne)
{
    Load(20, {{1, SoundRow("a.wav", {{"Loop", "1"}, {"Compound", "-1"}, {"Fade Out", "25"}})}}, {},
         sFiles({"a.wav"}));
    CUnit* u1 = &world_.units[0];
    CUnit* u2 = &world_.units[1];
    const std::uint32_t n = PlayGameSound(1, u1, 0, 0, 0);
    // The unlimited Compound puts both units on one instance, which the rest of the test depends
    // on.
    ASSERT_EQ(PlayGameSound(1, u2, 0, 0, 0), n);
    Frames(2);
    // Letting go takes the instance off u1's list but leaves it running, since a unit remains.
    // Only the last unit's release stops it.
    UnitStopSound(n, u1, 0);
    EXPECT_TRUE(world_.lists[u1].empty());
    EXPECT_FALSE(SoundFindInstance(n)->stop) << "u2 still plays it";
    UnitStopSound(n, u2, 0);
    EXPECT_TRUE(SoundFindInstance(n)->stop);
    EXPECT_TRUE(SoundFindInstance(n)->fadeActive) << "stopped with its fade-out";
    // One frame short of the 25 of the fade-out the instance must still exist; four frames later
    // it must be gone.
    Frames(24);
    EXPECT_NE(SoundFindInstance(n), nullptr);
    Frames(4);
    EXPECT_EQ(SoundFindInstance(n), nullptr);
    UnitStopSound(n, u2, 1); // gone: nothing happens
    // Number 0 and a null unit are accepted and do nothing. There is no check to make, only that
    // the calls return.
    UnitStopSound(0, u2, 1);
    UnitStopSound(n, nullptr, 1);
}

TEST_F(SoundInstances, FadesWithAndWithoutLength)
{
    Load(20,
         {{1, SoundRow("a.wav", {{"Loop", "1"}})}, {2, SoundRow("b.wav", {{"Loop", "1"}, {"Fade Out", "25"}})}},
         {}, sFiles({"a.wav", "b.wav"}));
    const std::uint32_t a = PlayGameSound(1, nullptr, 0, 0, 0);
    Frames(2);
    // A zero length with a delay: the target when the delay has passed.
    FadeSoundInstance(a, 100, 5, 0);
    // Four of the five frames of delay have passed, so the volume is untouched; after six it has
    // jumped to 100.
    Frames(4);
    EXPECT_EQ(GetSoundInstanceVolume(a), 255);
    Frames(2);
    EXPECT_EQ(GetSoundInstanceVolume(a), 100);
    // With neither delay nor length the volume changes inside the call, before any frame runs.
    FadeSoundInstance(a, 40, 0, 0);
    EXPECT_EQ(GetSoundInstanceVolume(a), 40) << "at once without a delay";

    const std::uint32_t b = PlayGameSound(2, nullptr, 0, 0, 0);
    Frames(2);
    // The length is 0 here too, but sound 2 has a Fade Out of 25, and that is used in its place.
    // So the volume falls step by step instead of jumping.
    FadeSoundInstance(b, 0, 0, 0);
    // One above full volume, so the first comparison holds whatever the first step is. From then
    // on each frame must be strictly quieter, about 10 of 255 at a time.
    std::int32_t last = 256;
    for (int i = 0; i < 25; ++i)
    {
        Frames(1);
        ASSERT_NE(SoundFindInstance(b), nullptr) << i;
        EXPECT_LT(GetSoundInstanceVolume(b), last);
        last = GetSoundInstanceVolume(b);
    }
    // An instance faded to 0 is retired, and fades on its old number or on 0 are then ignored.
    Frames(3);
    EXPECT_EQ(SoundFindInstance(b), nullptr);
    FadeSoundInstance(b, 0, 3, 0);
    FadeSoundInstance(0, 0, 3, 0);
}

TEST_F(SoundInstances, MasterVolumeZeroSilencesAndLoopsComeBack)
{
    Load(20, {{1, SoundRow("a.wav", {{"Loop", "1"}})}, {2, SoundRow("b.wav")}}, {}, sFiles({"a.wav", "b.wav"}));
    const std::uint32_t loop = PlayGameSound(1, nullptr, 0, 0, 0);
    const std::uint32_t once = PlayGameSound(2, nullptr, 0, 0, 0);
    Frames(2);
    ASSERT_TRUE(IsSoundInstancePlaying(loop));
    VrSoundSetMasterVolumeOption(0);
    // At volume 0 a one-shot is given up for good, while a loop is kept without playing so that it
    // can return.
    Frames(2);
    EXPECT_EQ(SoundFindInstance(once), nullptr);
    EXPECT_FALSE(IsSoundInstancePlaying(loop));
    // Even a play asked for during the silence must not linger and be heard once the volume is
    // back.
    const std::uint32_t fresh = PlayGameSound(2, nullptr, 0, 0, 0);
    Frames(1);
    EXPECT_EQ(SoundFindInstance(fresh), nullptr) << "nothing new starts";
    VrSoundSetMasterVolumeOption(100);
    Frames(2);
    EXPECT_TRUE(IsSoundInstancePlaying(loop));
}

// The music volume put at 0 silences a playing song while the other sounds play on.
TEST_F(SoundInstances, MusicVolumeZeroSilencesTheSongAlone)
{
    std::map<int, Cells> env = {{0, {{"Handle", "none"}}}, {1, {{"Handle", "town"}, {"Song", "3"}}}};
    Load(20, {{3, SoundRow("song.wav", {{"Loop", "1"}})}, {2, SoundRow("b.wav", {{"Loop", "1"}})}}, env,
         sFiles({"song.wav", "b.wav"}));
    // Sound 3 is named in the Song cell of environment 1. If it did not count as a song, the rest
    // of the test would prove nothing.
    ASSERT_TRUE(SoundIsSongId(3));
    const std::uint32_t song = PlayGameSound(3, nullptr, 0, 0, 0);
    const std::uint32_t sound = PlayGameSound(2, nullptr, 0, 0, 0);
    Frames(2);
    ASSERT_TRUE(IsSoundInstancePlaying(song));
    VrSoundSetMusicVolumeOption(0);
    Frames(2);
    EXPECT_FALSE(IsSoundInstancePlaying(song));
    EXPECT_TRUE(IsSoundInstancePlaying(sound));
    // One asked for with a delay does not start while the music is off.
    const std::uint32_t later = PlayGameSound(3, nullptr, 2, 0, 0);
    // Four frames go past the delay of 2, so the sound would be playing by now if the volume did
    // not hold it back.
    Frames(4);
    EXPECT_FALSE(IsSoundInstancePlaying(later));
    VrSoundSetMusicVolumeOption(100);
}

TEST_F(SoundInstances, TheGameMenuLowersAllButInterfaceAmbienceAndMusic)
{
    std::map<int, Cells> rows;
    std::vector<ZoqWriterFile> files;
    // Chosen at the edges of the exempt groups: 15 and 16, 71 and 72, with 52, 4657 and 4698 on
    // the far sides. A limit that is off by one shows up here.
    const std::vector<int> ids = {1, 15, 16, 52, 71, 72, 4657, 4698};
    for (int id : ids)
    {
        const std::string name = "s" + std::to_string(id) + ".wav";
        rows[id] = SoundRow(name, {{"Loop", "1"}});
        files.push_back(WaveEntry(std::string(id >= 4657 ? "DATA\\GLOBAL\\MUSIC\\" : "DATA\\GLOBAL\\SFX\\") + name,
                                  ToneWave(4000, unsigned(id))));
    }
    Load(4699, rows, {}, files);
    std::map<int, std::uint32_t> n;
    for (int id : ids)
        n[id] = PlayGameSound(id, nullptr, 0, 0, 0);
    Frames(2);
    world_.pausePanel = true;
    // The level must come down from 100 to 0 within 20 frames, so it moves by at least 5 a frame.
    Frames(20);
    EXPECT_EQ(SoundGetPauseLevel(), 0);
    Frames(1); // the voices take the level in the next frame
    for (int id : ids)
    {
        const SoundInstance* s = SoundFindInstance(n[id]);
        // A loop without a voice would make the next check read through a null pointer, so the
        // assertion comes first.
        ASSERT_TRUE(s && s->voice) << id;
        const bool exempt = id <= 15 || (id >= 52 && id <= 71) || id >= 4657;
        EXPECT_EQ(s->voice->lastVolume, exempt ? 255 : 0) << id;
    }
    world_.pausePanel = false;
    Frames(20);
    EXPECT_EQ(SoundGetPauseLevel(), 100);
    Frames(1);
    EXPECT_EQ(SoundFindInstance(n[16])->voice->lastVolume, 255);
    // Not in a multiplayer game.
    world_.gameType = 3;
    // With the level at 100, five frames would already lower it in a single-player game, so an
    // unchanged 100 shows that the panel is ignored here.
    world_.pausePanel = true;
    Frames(5);
    EXPECT_EQ(SoundGetPauseLevel(), 100);
}

TEST_F(SoundInstances, IdsAndNumbersFromAHostileHostPlayNothing)
{
    Load(20, {{1, SoundRow("a.wav")}, {2, SoundRow("quiet.wav", {{"Volume", "0"}})}}, {}, sFiles({"a.wav"}));
    // The table has rows 0 to 19, so 20 is the first id past the end. Id 0, though a row, is not
    // playable either.
    for (std::int32_t id : {0, -1, 20, 21, 65535, 1 << 30, -(1 << 30)})
        EXPECT_EQ(PlayGameSound(id, &world_.units[0], 0, 0, 0), 0u) << id;
    EXPECT_EQ(PlayGameSound(2, nullptr, 0, 0, 0), 0u) << "volume 0";
    // None of these numbers belongs to a live instance. The setters must leave things alone and
    // the getters answer 0.
    for (std::uint32_t number : {0u, 7u, 0xFFFFFFFFu})
    {
        StopSoundInstance(number);
        FadeSoundInstance(number, 0, 10, 0);
        SetSoundInstanceVolume(number, 9);
        SetSoundInstanceOffset(number, 1, 2, 3);
        UnitStopSound(number, &world_.units[0], 1);
        EXPECT_EQ(GetSoundInstanceVolume(number), 0);
        EXPECT_EQ(GetSoundInstanceSoundId(number), 0);
        EXPECT_EQ(GetSoundInstanceStreamPosition(number), 0u);
    }
    // The pool holds 200; the 201st play gives nothing.
    for (int i = 0; i < SOUND_INSTANCE_COUNT; ++i)
        ASSERT_NE(PlayGameSound(1, nullptr, 100, 0, 0), 0u);
    EXPECT_EQ(PlayGameSound(1, nullptr, 0, 0, 0), 0u);
    // Two frames with a full pool, to run the update over every slot.
    Frames(2);
}
} // namespace

namespace
{
// Outside the test because the report callbacks are lambdas without captures and need somewhere to
// put their lines.
std::vector<std::string> gLines;

TEST_F(SoundInstances, TheReportListsLiveInstancesOldestFirstAndTheMusic)
{
    Load(20, {{1, SoundRow("a.wav", {{"Loop", "1"}})}, {2, SoundRow("b.wav", {{"Loop", "1"}})}}, {},
         sFiles({"a.wav", "b.wav"}));
    const std::uint32_t a = PlayGameSound(1, &world_.units[0], 0, 0, 0);
    // The delay of 50 keeps this one waiting, so the report shows both states.
    PlayGameSound(2, nullptr, 50, 0, 0);
    Frames(1);
    // Set after the frame, so the report must read the live value and not the 255 of the table.
    SetSoundInstanceVolume(a, 200);
    gLines.clear();
    SoundReportInstances([](const char* t) { gLines.push_back(t); });
    SoundReportMusic([](const char* t) { gLines.push_back(t); });
    // The whole text is compared, so any change to the wording breaks the test. The numbers 1 and
    // 2 also need the numbering to start afresh for each test.
    EXPECT_EQ(gLines,
              (std::vector<std::string>{"instance 1 id 1 state playing volume 200 units 1",
                                        "instance 2 id 2 state waiting volume 255 units 0",
                                        "levels pause 100 solo 100", "music song 0 position 0 event off"}));
}
} // namespace

namespace
{
TEST_F(SoundInstances, PlacementLineSoundAndOcclusion)
{
    std::map<int, Cells> rows = {{1, SoundRow("a.wav", {{"Loop", "1"}, {"Tracking", "1"}, {"Compound", "-1"}})},
                                 {202, SoundRow("a.wav", {{"Loop", "1"}})},
                                 {2599, SoundRow("a.wav", {{"Loop", "1"}})},
                                 {5, SoundRow("a.wav", {{"Falloff", "4"}})}};
    // Indoors is set for environment 1, the one of the listener's level, and gives group 202 its
    // occlusion below.
    Load(2600, rows, {{0, {{"Handle", "none"}}}, {1, {{"Handle", "in"}, {"Indoors", "1"}}}}, sFiles({"a.wav"}));
    CUnit* u = &world_.units[0];
    CUnit* v = &world_.units[1];
    world_.at[u] = {1100, 1000};
    world_.at[v] = {900, 1030};
    // The line sound sits at the foot of the perpendicular to the listener's line of slope 2.
    const SoundInstance* line = SoundFindInstance(PlayGameSound(2599, u, 0, 0, 0));
    // The unit is 100 right of the listener. On a line of slope 2 the foot of the perpendicular is
    // 100 / 5 = 20 along x and 40 along y, and y counts double: 80.
    EXPECT_EQ(line->x, 20.0f);
    EXPECT_EQ(line->y, 80.0f);
    EXPECT_EQ(line->z, 640.0f);
    const SoundInstance* plain = SoundFindInstance(PlayGameSound(1, v, 0, 0, 0));
    EXPECT_EQ(plain->x, -100.0f);
    // The same doubling: 30 screen units below the listener become 60.
    EXPECT_EQ(plain->y, 60.0f);
    EXPECT_EQ(SoundFindInstance(PlayGameSound(202, nullptr, 0, 0, 0))->occlusion, 0.0f) << "no unit, no occlusion";
    EXPECT_EQ(GetUnitSoundOcclusion(u, 202), 0.5f) << "group 202 follows Indoors";

    // Static so that the lambda can reach it without a capture; it is filled anew on each run.
    static std::set<const CUnit*> blocked;
    blocked = {u};
    GameSoundContext c = TestContext();
    c.isLineBlocked = [](const CUnit*, const CUnit* to) { return int(blocked.count(to)); };
    GameSoundSetContext(&c);
    EXPECT_EQ(GetUnitSoundOcclusion(u, 1), 0.5f);
    EXPECT_EQ(GetUnitSoundOcclusion(u, 5), 0.0f) << "falloff 4 is never occluded";
    // A tracked sound of two units, one behind a wall: the occlusion moves to the mean by 0.05.
    const std::uint32_t n = PlayGameSound(1, u, 0, 0, 0);
    // The unlimited Compound joins u to the instance v already plays, so there are now two units
    // to average.
    ASSERT_EQ(n, plain->number);
    std::vector<float> seen;
    for (int i = 0; i < 7; ++i)
    {
        Frames(1);
        seen.push_back(SoundFindInstance(n)->occlusion);
    }
    // One unit counts 0.5 and the other 0, so the mean is 0.25. At 0.05 a frame the fourth frame
    // has 0.20, the fifth arrives, and the seventh has not moved on.
    EXPECT_NEAR(seen[0], 0.05f, 1e-5);
    EXPECT_NEAR(seen[3], 0.20f, 1e-5);
    EXPECT_NEAR(seen[6], 0.25f, 1e-5) << "stops at the mean";
    // The instance began at v, at x -100. u is 100 away and v a little more because of its y, so
    // with Tracking the sound moves across to u.
    EXPECT_EQ(SoundFindInstance(n)->x, 100.0f) << "the nearest unit places it";
}

TEST_F(SoundInstances, ASoloSoundLowersTheOthersTo70)
{
    Load(20, {{1, SoundRow("a.wav", {{"Loop", "1"}})}, {2, SoundRow("b.wav", {{"Loop", "1"}, {"Solo", "1"}})}}, {},
         sFiles({"a.wav", "b.wav"}));
    const std::uint32_t other = PlayGameSound(1, nullptr, 0, 0, 0);
    const std::uint32_t solo = PlayGameSound(2, nullptr, 0, 0, 0);
    // The level goes down from 100 by 2 a frame, so 15 frames reach 70 and the sixteenth shows
    // that it stops there.
    Frames(16);
    EXPECT_EQ(SoundGetSoloLevel(), 70);
    // In whole numbers 70 * 255 / 100 is 178. The solo sound itself stays at 255.
    EXPECT_EQ(SoundFindInstance(other)->voice->lastVolume, 70 * 255 / 100);
    EXPECT_EQ(SoundFindInstance(solo)->voice->lastVolume, 255);
    // A target of 0 over 10 frames. The solo is still audible when the level starts back up by 2,
    // from 70 to 72.
    FadeSoundInstance(solo, 0, 0, 10);
    Frames(1);
    EXPECT_EQ(SoundGetSoloLevel(), 72) << "a solo fading out no longer counts";
}
} // namespace
