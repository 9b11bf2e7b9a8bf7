// The client's event effects over the sample tables and hand-made rooms whose levels a case
// sets: the notified events at the object near the player, the event number guard, boss
// deaths by class and mode, the level-8 counter, the light pulse, the event lights of levels
// 8 and 107, the countdown, the level-131 missile once per entry and the game events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/client_main.h"
#include "client/looks/light_map.h"
#include "client/looks/particle_motion.h"
#include "client/looks/unit_overlay.h"
#include "client/game/event_effects.h"
#include "client/game/game_session.h"
#include "client/missiles/client_missile.h"
#include "client/units/missile.h"
#include "client/units/unit_store.h"
#include "levels/drlg/drlg_types.h"
#include "model/collision_map.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"
#include "tables/missiles.h"
#include "util/gamma.h"
#include "world/world_rooms.h"

namespace
{
// Each case places units by hand in a row of four rooms, sends event messages or boss deaths,
// steps frames with EventEffectsUpdate, and compares what came out. Created missiles arrive
// through a sink that SetUp installs: gMade keeps their class ids and gMadeUnits the units
// themselves. Time comes from gNow, which a case sets directly, so no case waits on a real clock.
// These three outlive a case, so SetUp sets them again each time. State without a missile to show
// for it, such as the pulse, the countdown or the last song, is read from EventEffectsGetView.
std::vector<std::int32_t> gMade;
std::vector<CUnit*> gMadeUnits;
std::uint32_t gNow = 1000;

// Rooms are 40 subtiles wide and lie along x: room 1 spans x 40 to 79, and x 130 falls in room 3.
// The player stands at (10, 20) in room 0, so a case picks near or far by the room and x it gives
// a unit. Every room starts on level 2.
class EventEffects : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const std::string data = SampleDataFolderOfTests();
        ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
        ASSERT_TRUE(folder_.moveTo(data));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        LevelInstallRoomHooks();
        CUnitClearTables();
        ClientMissileResetCounts();
        SetLightQualityOption(true);
        // Rooms 0 and 1 are near each other; room 3 is far from both.
        world_.Make(4, 40);
        for (int i = 0; i < 4; ++i)
        {
            levels_[i].levelId = 2;
            drlg_[i].level = &levels_[i];
            // The level is reached through these fixture-owned records, so Level() can move a room
            // to another level in the middle of a case by changing one id.
            world_.rooms[i]->drlgRoom = &drlg_[i];
            CollisnAllocRoomMap(0, world_.rooms[i].get());
        }
        player_ = CUnitCreateSimple(1, 0, 10, 20, "Tester");
        ASSERT_NE(player_, nullptr);
        player_->room = Room(0);
        player_->mode = 1;
        SetPlayerUnit(player_);
        gNow = 1000;
        // The lambda captures nothing, so the time it returns has to live in a global.
        EventEffectsSetClock([] { return gNow; });
        EventEffectsReset();
        gMade.clear();
        gMadeUnits.clear();
        ClientMissileSetCreatedSink(
            [](CUnit* m)
            {
            gMade.push_back(static_cast<std::int32_t>(m->classId));
            gMadeUnits.push_back(m);
        });
    }
    // GoogleTest runs this even when SetUp stopped at a failed ASSERT, so the loop walks the rooms
    // that exist rather than a fixed four. The sink and the clock go first, and the tables are
    // freed last, after the units and rooms built while they were loaded.
    void TearDown() override
    {
        ClientMissileSetCreatedSink(nullptr);
        EventEffectsSetClock(nullptr);
        EventEffectsReset();
        CUnitFreeAllUnits();
        SetPlayerUnit(nullptr);
        for (auto& r : world_.rooms)
        {
            // drlg_ and levels_ are declared after world_ and so are destroyed before it. Clearing
            // the pointer keeps the rooms from outliving what they point to.
            r->drlgRoom = nullptr;
            CollisnFreeRoomMap(0, r.get());
        }
        DataTblsFreeAllTables();
    }
    DungeonRoom* Room(int i) { return world_.rooms[i].get(); }
    void Level(int room, std::int32_t id) { levels_[room].levelId = id; }
    // The create call is given no room, so it is set by hand; without it the unit would not stand
    // in the room the case means. Ids count up from 100, so units made here never share one within
    // a case.
    CUnit* Object(std::uint32_t classId, int room, std::int32_t x, std::int32_t y)
    {
        CUnit* o = CUnitCreateEx(next_++, classId, x, y, CUNIT_OBJECT, 0, 0, 0);
        if (o)
            o->room = Room(room);
        return o;
    }
    CUnit* Monster(std::uint32_t classId, int room, std::int32_t x, std::int32_t y, std::int32_t mode)
    {
        CUnit* m = CUnitCreateMonsterUnit(next_++, classId, x, y, mode, false);
        if (m)
            m->room = Room(room);
        return m;
    }
    static void Notify(int e)
    {
        const std::uint8_t m[2] = {0x89, static_cast<std::uint8_t>(e)};
        EventEffectsOnNotify(m, 2);
    }
    // Empties gMade but leaves gMadeUnits alone, so a case can check the classes first and then
    // look at the units. A case that loops must clear gMadeUnits itself.
    static std::vector<std::int32_t> Take()
    {
        std::vector<std::int32_t> v = gMade;
        gMade.clear();
        return v;
    }
    // Tells "no event light" from "an event light of intensity 0". Both could give 0, so a light
    // without any colour is reported as 0xEE, and a pulse held dark still reads as 0.
    static std::uint8_t Override(DungeonRoom* room)
    {
        std::uint8_t r = 0, g = 0, b = 0;
        const std::uint8_t i = EventGetLightOverride(room, &r, &g, &b);
        return (r | g | b) ? i : 0xEE; // no event light
    }

    ProgramFolderScope folder_;
    ServerTestRooms world_;
    DrlgLevel levels_[4]{};
    DrlgRoomRecord drlg_[4]{};
    CUnit* player_ = nullptr;
    std::uint32_t next_ = 100;
};

using Classes = std::vector<std::int32_t>;

// Each event is sent twice: first with its unit only in room 3, then with a second one in room 1.
// The far unit stays in place for the second send, so the missile's x of 50 shows that the near
// one was chosen. It also shows that an event already in seenMask still acts when it comes again.
TEST_F(EventEffects, NotifiedEventsWorkAtTheObjectNearThePlayerOnly)
{
    struct Case
    {
        int event;
        std::uint32_t type, classId;
        Classes missiles;
    };
    const Case cases[] = {
        {1, CUNIT_OBJECT, 17, {288}},   {3, CUNIT_OBJECT, 152, {338}},  {6, CUNIT_OBJECT, 149, {350}},
        {14, CUNIT_OBJECT, 376, {373}}, {16, CUNIT_OBJECT, 460, {528}}, {17, CUNIT_MONSTER, 526, {606, 603}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.event);
        // Without this, seenMask would gather the bits of earlier rows and the exact comparison
        // below would fail, and a pulse or song from one row could satisfy another.
        EventEffectsReset();
        // Far away first: nothing happens.
        CUnit* far = c.type == CUNIT_OBJECT ? Object(c.classId, 3, 130, 20) : Monster(c.classId, 3, 130, 20, 1);
        ASSERT_NE(far, nullptr);
        Notify(c.event);
        EXPECT_EQ(Take(), Classes{});
        EXPECT_EQ(EventEffectsGetView().seenMask, 1u << c.event) << "the event is seen all the same";
        CUnit* near = c.type == CUNIT_OBJECT ? Object(c.classId, 1, 50, 20) : Monster(c.classId, 1, 50, 20, 1);
        ASSERT_NE(near, nullptr);
        Notify(c.event);
        EXPECT_EQ(Take(), c.missiles);
        ASSERT_FALSE(gMadeUnits.empty());
        // For event 17, which makes two missiles, this is the second one, class 603.
        CUnit* m = gMadeUnits.back();
        EXPECT_EQ(m->x, 50);
        switch (c.event)
        {
        case 1:
        {
            const MissilesRecord* row = DataTblsGetMissilesRecord(288);
            const EventEffectsView& v = EventEffectsGetView();
            EXPECT_TRUE(v.pulseActive);
            EXPECT_EQ(v.pulseLevel, 4);
            // The pulse is laid over the missile's life: ramps of p frames at both ends and r - 2p
            // dark frames between add up to r, the missile's range.
            EXPECT_EQ(v.pulseEnd, row->nRange) << "p + (r - 2p) + p";
            break;
        }
        case 3:
            EXPECT_NE(GfxGetMotionRecord(m), nullptr);
            EXPECT_EQ(ParticleMotionGetZ(m), 40);
            EXPECT_TRUE(GfxHasUnitOverlay(near, 181));
            EXPECT_EQ(EventEffectsGetView().lastSong, 4690);
            break;
        // Event 6 keeps the object's id in value 44, while event 14 keeps it in value 40 and
        // leaves 44 at zero. The two are easy to swap by mistake.
        case 6:
            EXPECT_EQ(ClientMissileGetValue44(m), near->id);
            break;
        case 14:
            EXPECT_EQ(ClientMissileGetValue40(m), near->id);
            EXPECT_EQ(ClientMissileGetValue44(m), 0u);
            EXPECT_EQ(EventEffectsGetView().lastSong, 4689);
            break;
        case 16:
            EXPECT_EQ(ClientMissileGetValue40(m), 25u);
            break;
        case 17:
            EXPECT_TRUE(near->flags2 & 0x40000);
            EXPECT_FALSE(far->flags2 & 0x40000);
            break;
        }
        // Cleared so that the next row's check for a missile cannot pass on one left from this
        // row.
        gMadeUnits.clear();
        GfxRemoveAllUnitOverlays(near);
        CUnitFreeUnit(far);
        CUnitFreeUnit(near);
    }
}

// The 256 numbers split into 20 that set bits 0 to 19 of the mask and 236 that are only counted.
// One object of class 17 stands near, so of all the events only number 1 finds its unit and makes
// missile 288.
TEST_F(EventEffects, EventNumbersOfTwentyOrMoreAreIgnoredAndNoPlayerMakesNothing)
{
    Object(17, 0, 12, 20);
    for (int e = 0; e < 256; ++e)
        Notify(e);
    const EventEffectsView& v = EventEffectsGetView();
    EXPECT_EQ(v.seenMask, (1u << 20) - 1);
    EXPECT_EQ(v.ignoredNotifies, 236u);
    EXPECT_EQ(Take(), Classes{288});
    // The array holds the type byte alone, so reading an event number from it would run past its
    // end.
    const std::uint8_t shortOne[1] = {0x89};
    EventEffectsOnNotify(shortOne, 1);
    SetPlayerUnit(nullptr);
    EventEffectsReset();
    for (int e = 0; e < 256; ++e)
        Notify(e);
    // Forty updates go past the 30 frames that the event 0 counter needs, so its delayed missiles
    // would have shown by now if they were made without a player.
    for (int i = 0; i < 40; ++i)
        EventEffectsUpdate();
    EXPECT_EQ(Take(), Classes{});
}

// The mode decides as well as the class: 156 makes its missile in mode 0 but not in mode 1, while
// 284 does so in mode 14 and not in mode 0. Missiles are compared in the order they are made, so
// reordering the calls behind a class breaks its row.
TEST_F(EventEffects, BossDeathsByClassAndMode)
{
    struct Case
    {
        std::uint32_t classId;
        std::int32_t mode;
        std::int32_t objectClass; // near the boss, -1 none
        Classes missiles;
    };
    const Case cases[] = {
        {156, 0, -1, {307}},
        {156, 1, -1, {}},
        {211, 0, -1, {363}},
        {229, 0, -1, {347}},
        {242, 0, -1, {299, 358, 306}},
        {256, 0, -1, {379}},
        {267, 0, -1, {284, 296, 293}},
        {284, 14, -1, {353}},
        {284, 0, -1, {}},
        {45, 0, -1, {291, 332}},
        {45, 0, 371, {291, 332}},
        {366, 0, 386, {368}},
        {479, 0, -1, {602}},
        {540, 0, 475, {541}},
        {541, 0, -1, {}},
        {542, 0, 474, {541}},
        {100, 0, -1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.classId << " mode " << c.mode);
        CUnit* boss = Monster(c.classId, 1, 60, 25, c.mode);
        ASSERT_NE(boss, nullptr);
        CUnit* object =
            c.objectClass >= 0 ? Object(static_cast<std::uint32_t>(c.objectClass), 1, 70, 30) : nullptr;
        EventEffectForBossDeath(boss);
        EXPECT_EQ(Take(), c.missiles);
        if (c.classId == 45 && !gMadeUnits.empty())
        {
            // The record form aims at the object, else 15 subtiles up and left of the boss.
            CMissileData* d = MissileGetData(gMadeUnits.front());
            ASSERT_NE(d, nullptr);
            // With the boss at (60, 25) and no object the target is (60 - 15, 25 - 15) = (45, 10);
            // with the object of class 371 it is the object's own place, (70, 30).
            EXPECT_EQ(d->targetX, object ? 70 : 45);
            EXPECT_EQ(d->targetY, object ? 30 : 10);
        }
        if (c.classId == 242 && !gMadeUnits.empty())
            EXPECT_EQ(ClientMissileGetValue40(gMadeUnits.front()), 75u);
        if (c.classId == 366)
            EXPECT_EQ(EventEffectsGetView().lastSong, 4687);
        gMadeUnits.clear();
        if (object)
            CUnitFreeUnit(object);
        CUnitFreeUnit(boss);
    }
    // The twin of class 544 near the player takes the missile, not the one that died.
    CUnit* dying = Monster(544, 3, 130, 20, 0);
    CUnit* twin = Monster(544, 1, 45, 22, 1);
    EventEffectForBossDeath(dying);
    EXPECT_EQ(Take(), Classes{625});
    ASSERT_FALSE(gMadeUnits.empty());
    EXPECT_EQ(gMadeUnits.back()->x, twin->x);
    // Class 243 gives the countdown its monster.
    CUnit* watched = Monster(243, 1, 50, 20, 0);
    EventEffectForBossDeath(watched);
    EXPECT_EQ(EventEffectsGetView().countdownMonster, static_cast<std::int32_t>(watched->id));
}

TEST_F(EventEffects, TheLevelEightCounterSpawnsOnceAndInLaterRooms)
{
    Level(0, 8), Level(1, 8);
    // Room 1 is blocked everywhere: its points do not count and it makes nothing.
    CollisnSetMaskRect(Room(1), CollisnRect{40, 0, 79, 39}, 0x5);
    Notify(0);
    // The counter comes due on the 30th update: 29 leave it one short, and the single update after
    // them makes the missiles.
    for (int i = 0; i < 29; ++i)
        EventEffectsUpdate();
    EXPECT_EQ(Take(), Classes{});
    EXPECT_FALSE(EventEffectsGetView().level8Done);
    EventEffectsUpdate();
    EXPECT_EQ(Take(), Classes(3, 287));
    EXPECT_TRUE(EventEffectsGetView().level8Done);
    for (const CUnit* m : gMadeUnits)
        EXPECT_EQ(m->room, Room(0));
    for (int i = 0; i < 40; ++i)
        EventEffectsUpdate();
    EXPECT_EQ(Take(), Classes{});
    // A room of level 8 built later gets its own; one of another level, or the same again, not.
    player_->room = Room(1);
    EventEffectsRoomCreated(Room(2));
    EXPECT_EQ(Take(), Classes{});
    Level(2, 8);
    EventEffectsRoomCreated(Room(2));
    EXPECT_EQ(Take(), Classes(3, 287));
    EventEffectsRoomCreated(Room(2));
    EXPECT_EQ(Take(), Classes{});
}

TEST_F(EventEffects, TheLightPulseFadesOutHoldsDarkAndFadesBack)
{
    std::uint8_t i = 0, r = 0, g = 0, b = 0;
    GetRoomAmbientLight(Room(0), &i, &r, &g, &b, false);
    // The colour must not be zero, or Override would report 0xEE for every frame of the pulse.
    ASSERT_TRUE(r | g | b) << "the sample's level 2 has a light";
    // The arguments are ramp-up, hold, ramp-down, level and force. Even a forced pulse does not
    // start with a ramp-up of 0.
    StartLightPulse(0, 10, 10, 2, true);
    EXPECT_FALSE(EventEffectsGetView().pulseActive) << "a ramp-up of 0 starts nothing";
    StartLightPulse(10, 20, 0, 2, false);
    // 10 + 20 + 25 = 55, with the default standing in for the missing ramp-down.
    EXPECT_EQ(EventEffectsGetView().pulseEnd, 55) << "a ramp-down of 0 is 25";
    StartLightPulse(5, 5, 5, 2, false);
    EXPECT_EQ(EventEffectsGetView().pulseEnd, 55) << "a second pulse is ignored";
    StartLightPulse(4, 6, 4, 2, true);
    EXPECT_EQ(EventEffectsGetView().pulseEnd, 14) << "unless forced";
    std::vector<int> seen;
    // Update n is stored at index n - 1. The pulse ends at frame 14 and is still active there, so
    // the 15th update clears it. The limit of 20 stops the loop if the pulse never ends.
    for (int f = 0; f < 20 && EventEffectsGetView().pulseActive; ++f)
    {
        EventEffectsUpdate();
        seen.push_back(Override(Room(0)));
    }
    ASSERT_EQ(seen.size(), 15u) << "cleared once the frame passes the end";
    EXPECT_EQ(seen[0], i);
    EXPECT_EQ(seen[1], i) << "the phase of the frame before";
    // The ramp takes 128 angle steps over its 4 frames, 32 a frame. The third update shows one
    // step rather than two because the light lags a frame behind.
    EXPECT_EQ(seen[2], static_cast<int>(i * TableCos(32)));
    // Indices 4 to 9 are six dark frames, the hold of 6. They read 0 and not 0xEE, since the event
    // light still applies while dark.
    for (int f = 4; f < 10; ++f)
        EXPECT_EQ(seen[f], 0) << f;
    EXPECT_EQ(seen[10], static_cast<int>(i * TableCos(96)));
    EXPECT_EQ(seen[11], 0);
    EXPECT_EQ(seen[13], static_cast<int>(i * TableCos(64)));
    EXPECT_EQ(seen[14], 0xEE) << "no event light after the pulse";
    // Leaving the pulse's level ends it.
    StartLightPulse(10, 10, 10, 2, false);
    EventEffectsUpdate();
    // The pulse belongs to level 2, and the player's new room is on level 5 by the time of the
    // next update.
    player_->room = Room(3);
    Level(3, 5);
    EventEffectsUpdate();
    EXPECT_FALSE(EventEffectsGetView().pulseActive);
}

TEST_F(EventEffects, TheEventLightsOfLevelsEightAndOneHundredSeven)
{
    Level(1, 8), Level(2, 107);
    EXPECT_EQ(Override(Room(1)), 0xEE) << "no state array yet: no event light, no fault";
    std::uint8_t array[38] = {0x5E};
    array[2] = 1; // byte 1
    EventEffectsSetStateArray(array, 38);
    EXPECT_EQ(EventEffectsGetState(1), 1);
    EXPECT_EQ(Override(Room(1)), 80);
    Notify(0);
    EventEffectsUpdate();
    // The division is in integers: 1 * 128 / 30 is 4, so the first of 30 frames dims the 80 only
    // slightly. The counter runs although the player's own room is on level 2.
    EXPECT_EQ(Override(Room(1)), static_cast<int>(80 * TableCos(1 * 128 / 30)));
    for (int f = 0; f < 29; ++f)
        EventEffectsUpdate();
    EXPECT_EQ(Override(Room(1)), 0xEE) << "done";

    EXPECT_EQ(Override(Room(2)), 0xEE);
    Notify(12);
    EXPECT_EQ(Override(Room(2)), 160);
    // Event 13 takes the light of 160 away at once, before any update; the 30 updates after it
    // only run the counter out, back to -1.
    Notify(13);
    EXPECT_EQ(Override(Room(2)), 0xEE) << "the counter runs";
    for (int f = 0; f < 30; ++f)
        EventEffectsUpdate();
    EXPECT_FALSE(EventEffectsGetView().level107Flag);
    EXPECT_EQ(EventEffectsGetView().level107Counter, -1);
    EXPECT_EQ(Override(Room(2)), 0xEE);
}

TEST_F(EventEffects, TheCountdownAndItsWatchedMonster)
{
    UChar text[256];
    StartCountdown(0);
    EXPECT_FALSE(EventEffectsCountdownText(text, 256)) << "0 seconds start nothing";
    StartCountdown(100);
    StartCountdown(5);
    ASSERT_TRUE(EventEffectsCountdownText(text, 256));
    // The end is 1000 + 100. Had the second call taken effect, it would be 1005.
    EXPECT_EQ(EventEffectsGetView().countdownEnd, 1100u) << "a running countdown is not restarted";
    CUnit* boss = Monster(243, 1, 50, 20, 0);
    EventEffectForBossDeath(boss);
    boss->mode = 1;
    EXPECT_FALSE(EventEffectsCountdownText(text, 256)) << "its monster lives and more than 70 seconds remain";
    // 1100 - 1031 leaves 69 seconds, just inside the limit of 70, so the text shows although the
    // monster lives.
    gNow = 1031;
    EXPECT_TRUE(EventEffectsCountdownText(text, 256));
    // The clock goes back so that 90 seconds remain, over the limit again. Only the monster's
    // death in mode 12 can now bring the text up.
    gNow = 1010;
    boss->mode = 12;
    EXPECT_TRUE(EventEffectsCountdownText(text, 256)) << "dead";
    gNow = 1100;
    EXPECT_FALSE(EventEffectsCountdownText(text, 256)) << "over";
    // Event 13 starts a countdown of 90 seconds, 1100 + 90 = 1190. It can do so only because the
    // earlier one has just run out.
    Notify(13);
    EXPECT_EQ(EventEffectsGetView().countdownEnd, 1190u);
    EXPECT_EQ(EventEffectsGetView().level107Counter, 0);
}

TEST_F(EventEffects, EventNineteenAndLevel131OncePerEntry)
{
    CUnit* target = Monster(10, 0, 20, 20, 1);
    player_->targetType = CUNIT_MONSTER, player_->targetId = target->id;
    Level(0, 131);
    // An update on level 131 before the event must not use up the entry: the player stays there,
    // and the missile still comes once event 19 has been seen.
    EventEffectsUpdate();
    EXPECT_EQ(Take(), Classes{}) << "no event yet";
    Notify(19);
    EventEffectsUpdate();
    EventEffectsUpdate();
    EXPECT_EQ(Take(), Classes{639});
    Level(0, 2);
    EventEffectsUpdate();
    // Level 132 counts like 131, and the event need not be sent again: the update on level 2 in
    // between is enough to allow a second missile.
    Level(0, 132);
    EventEffectsUpdate();
    EventEffectsUpdate();
    EXPECT_EQ(Take(), Classes{639}) << "again after leaving";
}

TEST_F(EventEffects, GameEventsGoToTheirPartsAndCode23LeavesTheGame)
{
    std::uint8_t m[15] = {0x50, 1};
    EventEffectsOnGameEvent(m, 15);
    // Bytes 3 and 4 carry the value with the low byte first, so 0x34, 0x12 reads as 0x1234.
    m[1] = 36, m[3] = 0x34, m[4] = 0x12;
    EventEffectsOnGameEvent(m, 15);
    EventEffectsOnGameEvent(m, 14); // short: ignored
    EXPECT_EQ(EventEffectsGetView().questLogEvents, 1u);
    EXPECT_EQ(EventEffectsGetView().questLog36, 1u);
    EXPECT_EQ(EventEffectsGetView().questLog36Value, 0x1234);
    SetGameQuitFlag(false); // an earlier test's game may have been left
    for (int code = 0; code < 256; ++code)
        if (code != 23)
        {
            m[1] = static_cast<std::uint8_t>(code);
            EventEffectsOnGameEvent(m, 15);
        }
    EXPECT_FALSE(GetGameQuitFlag());
    // Set to 1 beforehand so that the 0 expected below proves that code 23 clears it.
    SetQuitToDesktop(1);
    m[1] = 23;
    EventEffectsOnGameEvent(m, 15);
    EXPECT_TRUE(GetGameQuitFlag());
    EXPECT_TRUE(IsLeaveRequested());
    EXPECT_EQ(GetQuitToDesktop(), 0);
    // The quit flag and the leave request are not part of the fixture and TearDown does not touch
    // them, so they are reset here for the cases that follow.
    GameSessionReset();
}
} // namespace
