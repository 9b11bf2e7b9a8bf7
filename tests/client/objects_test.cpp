// Objects on the client against the sample's objects table: a door opens and closes through
// its animations, a chest's one-shot animation ends open without a message, shrines show
// their overlays until used and sound when used, and events that break the rules change
// nothing.
#include "client_items_fixture.h"

#include <set>
#include <utility>
#include <vector>

#include "client/units/object.h"
#include "client/units/unit_modes.h"
#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "platform/clock.h"
#include "tables/objects.h"

namespace
{
// The first class of the table that passes the test; -1 when none.
template <typename Test>
std::int32_t FindClass(Test test)
{
    for (std::int32_t c = 0; c < 800; ++c)
        if (const ObjectsRecord* row = DataTblsGetObjectRecord(c); row && test(*row))
            return c;
    return -1;
}

void Event(CUnit* object, int event, std::uint32_t w0, std::uint32_t w1)
{
    ModeEventParams p;
    p.word[0] = w0;
    p.word[1] = w1;
    DispatchUnitModeEvent(event, object, p, 1);
}

// A row changed for one test and put back after it: the sample's rows have no closing
// animation and no one-shot chest.
class RowPatch
{
  public:
    explicit RowPatch(std::int32_t c) : row_(const_cast<ObjectsRecord*>(DataTblsGetObjectRecord(c))), saved_(*row_)
    {
    }
    ~RowPatch() { *row_ = saved_; }
    ObjectsRecord* operator->() { return row_; }

  private:
    ObjectsRecord* row_;
    ObjectsRecord saved_;
};

int FramesUntil(CUnit* object, std::int32_t mode, int limit = 400)
{
    for (int i = 1; i <= limit; ++i)
    {
        ObjectUpdateFrame(object);
        if (object->mode == mode)
            return i;
    }
    return -1;
}
} // namespace

TEST_F(ClientItems, ADoorOpensAndClosesThroughItsAnimationsAndRefusesBadModes)
{
    const std::int32_t door = FindClass([](const ObjectsRecord& r) { return r.nIsDoor && r.dwFrameCnt[1] > 256; });
    ASSERT_GE(door, 0) << "the sample has a door with an opening animation";
    RowPatch row(door);
    row->dwFrameCnt[3] = row->dwFrameCnt[1];
    for (int m : {1, 3})
        row->nCycleAnim[m] = 0, row->wFrameDelta[m] = 256;
    CObjectResetCounts();
    CUnit* d = CUnitCreateEx(70, static_cast<std::uint32_t>(door), 0, 0, CUNIT_OBJECT, 0, 0, 0);
    ASSERT_NE(d, nullptr);
    Event(d, OBJECT_EVENT_MODE, 1, 2); // the server opens it
    EXPECT_EQ(d->mode, 1) << "it plays its opening first";
    EXPECT_FALSE(d->flags1 & CUNIT_F1_SELECTABLE);
    EXPECT_GT(FramesUntil(d, 2), 0);
    EXPECT_EQ(CObjectGetCounts().settles, 1u);
    Event(d, OBJECT_EVENT_MODE, 1, 0); // and closes it
    EXPECT_EQ(d->mode, 3);
    EXPECT_GT(FramesUntil(d, 0), 0);
    EXPECT_EQ(CObjectGetCounts().settles, 2u);

    // A mode of 8 or more, and event kinds other than 3 and 21: refused, the door as it was.
    const std::uint32_t refused = CObjectGetCounts().refused;
    Event(d, OBJECT_EVENT_MODE, 1, 8);
    Event(d, OBJECT_EVENT_MODE, 1, 255);
    for (int kind : {0, 4, 20, 22, 255})
        Event(d, kind, 1, 2);
    EXPECT_EQ(CObjectGetCounts().refused - refused, 7u);
    EXPECT_EQ(d->mode, 0);
}

TEST_F(ClientItems, AChestsOneShotAnimationEndsOpen)
{
    const std::int32_t chest = FindClass([](const ObjectsRecord& r) { return !r.nIsDoor && !(r.nSubClass & 1); });
    ASSERT_GE(chest, 0);
    RowPatch patch(chest);
    patch->dwFrameCnt[1] = 8 * 256;
    patch->nCycleAnim[1] = 0;
    patch->wFrameDelta[1] = 256;
    patch->nStart[2] = 0;
    CUnit* c = CUnitCreateEx(71, static_cast<std::uint32_t>(chest), 0, 0, CUNIT_OBJECT, 0, 0, 0);
    ASSERT_NE(c, nullptr);
    Event(c, OBJECT_EVENT_MODE, 0, 1);
    EXPECT_EQ(c->mode, 1);
    const ObjectsRecord* row = DataTblsGetObjectRecord(chest);
    EXPECT_GT(FramesUntil(c, 2), 0) << "no message brings mode 2";
    EXPECT_EQ(c->animPos, row->nStart[2] * 256);
    EXPECT_EQ(c->objectMode, 2);
    for (int i = 0; i < 50; ++i)
        ObjectUpdateFrame(c);
    EXPECT_EQ(c->mode, 2) << "once open it stays open";
}

TEST_F(ClientItems, AShrineShowsItsOverlaysUntilUsedAndSoundsWhenUsed)
{
    const std::int32_t shrine = FindClass([](const ObjectsRecord& r) { return (r.nSubClass & 1) != 0; });
    ASSERT_GE(shrine, 0);
    std::int32_t code8 = -1;
    for (std::int32_t i = 0; i < 64 && code8 < 0; ++i)
        if (const ShrinesRecord* s = DataTblsGetShrineRecord(i); s && s->nCode == 8)
            code8 = i;
    ASSERT_GE(code8, 0) << "the sample's shrines have a code-8 row";
    CUnit* s = CUnitCreateEx(72, static_cast<std::uint32_t>(shrine), 0, 0, CUNIT_OBJECT, 0, 0,
                             static_cast<std::uint8_t>(code8));
    ASSERT_NE(s, nullptr);
    std::int32_t a = 0, b = 0;
    ASSERT_TRUE(ObjectShrineOverlays(s, &a, &b));
    EXPECT_EQ(a, 62);
    EXPECT_EQ(b, 57);
    CObjectResetCounts();
    Event(s, OBJECT_EVENT_OPERATE, player_->id, 0);
    EXPECT_EQ(CObjectGetCounts().lastSound, 2675);
    Event(s, OBJECT_EVENT_MODE, 0, 2); // used
    EXPECT_FALSE(ObjectShrineOverlays(s, &a, &b));

    // A shrine byte naming no row: no visuals, and its use is refused.
    CUnit* bad = CUnitCreateEx(73, static_cast<std::uint32_t>(shrine), 0, 0, CUNIT_OBJECT, 0, 0, 250);
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(ObjectShrineOverlays(bad, &a, &b));
    Event(bad, OBJECT_EVENT_OPERATE, player_->id, 0);
    EXPECT_EQ(CObjectGetCounts().refused, 1u);
}

// A torch-like object with "EnvEffect" is dark by day and lit in periods 1 to 3; a row without
// the column and a period past 3 change nothing.
TEST_F(ClientItems, DayAndNightObjectsFollowTheDayPeriod)
{
    const std::int32_t cls = FindClass([](const ObjectsRecord& r) { return !r.nIsDoor && !(r.nSubClass & 1); });
    ASSERT_GE(cls, 0);
    RowPatch patch(cls);
    patch->nEnvEffect = 1;
    patch->nLit[0] = 0, patch->nLit[1] = 6;
    patch->nSelectable[0] = 0, patch->nSelectable[1] = 1;
    CUnit* torch = CUnitCreateEx(81, static_cast<std::uint32_t>(cls), 0, 0, CUNIT_OBJECT, 0, 0, 0);
    ASSERT_NE(torch, nullptr);
    torch->mode = 0;
    const struct
    {
        std::uint32_t period;
        int result;
        std::int32_t mode, light;
    } steps[] = {{1, 1, 1, 6}, {3, 1, 1, 6}, {0, 1, 0, 0}, {0, 0, 0, 0}, {2, 1, 1, 6}, {4, 0, 1, 6}};
    for (const auto& s : steps)
    {
        EXPECT_EQ(ObjectUpdateEnvLight(torch, s.period), s.result) << s.period;
        EXPECT_EQ(torch->mode, s.mode) << s.period;
        EXPECT_EQ(ObjectGetLightRadius(torch), s.light) << s.period;
        EXPECT_EQ((torch->flags1 & CUNIT_F1_SELECTABLE) != 0, s.mode == 1) << s.period;
    }
    patch->nEnvEffect = 0;
    torch->mode = 0;
    EXPECT_EQ(ObjectUpdateEnvLight(torch, 1), 0);
    EXPECT_EQ(torch->mode, 0);
}

// Classes that share a voice record share its memory of the last line: the second of them does
// not repeat the first's line while another can be drawn; kind 2 is the farewell.
TEST_F(ClientItems, NpcVoicesShareOneRecordAndItsLastLine)
{
    NpcVoicesReset();
    CUnit* a = CUnitCreateMonsterUnit(91, 146, 0, 0, 1, false);
    CUnit* b = CUnitCreateMonsterUnit(92, 244, 0, 0, 1, false);
    CUnit* stranger = CUnitCreateMonsterUnit(93, 3, 0, 0, 1, false);
    ASSERT_TRUE(a && b && stranger);
    EXPECT_EQ(NpcChooseVoiceSound(stranger, 0, 1, 0), 0) << "no record";
    EXPECT_EQ(NpcChooseVoiceSound(a, 2, 1, 0), 3644) << "the farewell";
    std::int32_t last = NpcChooseVoiceSound(a, 0, 1, 1);
    for (int i = 0; i < 40; ++i)
    {
        const std::int32_t next = NpcChooseVoiceSound(i % 2 ? a : b, 0, 1 + i % 4, 2 + i);
        EXPECT_NE(next, last) << "the shared record's last line is not said again";
        const std::set<std::int32_t> lines = {3644, 3647, 3649, 3650, 3651};
        EXPECT_TRUE(lines.count(next)) << next;
        last = next;
    }
}

// A door's footprint in its room's collision map: there while closed and while it opens, gone
// once open, back as it starts to close; other open modes come and go the same way.
TEST_F(ClientItems, ADoorsFootprintFollowsItsOpeningAndClosing)
{
    const std::int32_t door = FindClass([](const ObjectsRecord& r) { return r.nIsDoor && r.dwFrameCnt[1] > 256; });
    ASSERT_GE(door, 0);
    RowPatch row(door);
    row->dwFrameCnt[3] = row->dwFrameCnt[1];
    for (int m : {1, 3})
        row->nCycleAnim[m] = 0, row->wFrameDelta[m] = 256;
    for (int m = 0; m < 8; ++m)
        row->nHasCollision[m] = m == 0 || m == 1 || m == 3;
    row->dwSizeX = row->dwSizeY = 2;
    CUnit* d = CUnitCreateEx(72, static_cast<std::uint32_t>(door), 0, 0, CUNIT_OBJECT, 0, 0, 0);
    ASSERT_NE(d, nullptr);
    // The fixture's rooms carry no collision map of their own.
    struct MapGuard
    {
        DungeonRoom* room;
        ~MapGuard() { CollisnFreeRoomMap(0, room); }
    } map{rooms_[0]};
    CollisnAllocRoomMap(0, rooms_[0]);
    DungeonRoomCoords c{};
    DungeonGetRoomCoords(rooms_[0], &c);
    const std::int32_t x = c.subtileX + c.subtileWidth / 2, y = c.subtileY + c.subtileHeight / 2;
    d->room = rooms_[0], d->x = x, d->y = y; // the fixture's room, as the act would place it
    const std::uint32_t mask = row->nBlocksVis ? 0x0806 : row->nBlockMissile ? 0x0804 : 0x0400;
    auto blocked = [&] { return (CollisnGetMaskAt(rooms_[0], x, y, 0xFFFF) & mask) == mask; };
    ASSERT_FALSE(blocked()) << std::hex << CollisnGetMaskAt(rooms_[0], x, y, 0xFFFF);
    ObjectPlaceCollision(d);
    EXPECT_TRUE(blocked()) << "closed";
    Event(d, OBJECT_EVENT_MODE, 1, 2);
    EXPECT_TRUE(blocked()) << "still opening";
    ASSERT_GT(FramesUntil(d, 2), 0);
    EXPECT_FALSE(blocked()) << "open";
    Event(d, OBJECT_EVENT_MODE, 1, 0);
    EXPECT_TRUE(blocked()) << "closing";
    ASSERT_GT(FramesUntil(d, 0), 0);
    EXPECT_TRUE(blocked()) << "closed again";
    Event(d, OBJECT_EVENT_MODE, 1, 4);
    EXPECT_FALSE(blocked()) << "another open mode";
    Event(d, OBJECT_EVENT_MODE, 1, 5);
    EXPECT_FALSE(blocked());
    Event(d, OBJECT_EVENT_MODE, 1, 0);
    EXPECT_TRUE(blocked()) << "shut at once from an open mode";
    Event(d, OBJECT_EVENT_MODE, 1, 9);
    EXPECT_TRUE(blocked()) << "a refused mode leaves it";
    ObjectReleaseCollision(d);
    EXPECT_FALSE(blocked());
}

// The client functions on the manual tick clock: a blink's rests and shows, a random idle
// seeded from the unit's own draws, a far object of the client's own going, a function the
// table cannot have refused.
TEST_F(ClientItems, ObjectClientFunctionsRunOnTheTickClock)
{
    struct ClockGuard
    {
        ClockGuard() { ClockSetManual(1000); }
        ~ClockGuard() { ClockSetReal(); }
    } clock;
    const std::int32_t cls = FindClass([](const ObjectsRecord& r) { return !r.nIsDoor && !(r.nSubClass & 1); });
    ASSERT_GE(cls, 0);
    RowPatch row(cls);
    for (int m = 0; m < 8; ++m)
        row->dwFrameCnt[m] = 256, row->nCycleAnim[m] = 0; // no animation of its own to step

    row->nClientFn = 7;
    CUnit* lamp = CUnitCreateEx(73, static_cast<std::uint32_t>(cls), 0, 0, CUNIT_OBJECT, 0, 0, 0);
    ASSERT_NE(lamp, nullptr);
    ObjectUpdateFrame(lamp);
    EXPECT_EQ(lamp->mode, 1) << "the first tick past the timer shows it";
    ClockAdvance(9000);
    ObjectUpdateFrame(lamp);
    EXPECT_EQ(lamp->mode, 1) << "shown for 10 s";
    ClockAdvance(1001);
    ObjectUpdateFrame(lamp);
    EXPECT_EQ(lamp->mode, 0);
    const std::uint32_t rest = lamp->lastInteraction - GetTickCount();
    EXPECT_GE(rest, 4500u);
    EXPECT_LT(rest, 7500u);
    ClockAdvance(rest);
    ObjectUpdateFrame(lamp);
    EXPECT_EQ(lamp->mode, 0) << "not before the rest has passed";
    ClockAdvance(1);
    ObjectUpdateFrame(lamp);
    EXPECT_EQ(lamp->mode, 1);

    // Random idle: seeded once below 64, mode 1 when the count's low six bits are 0, back to 0
    // once the idle animation has ended (mode 2).
    row->nClientFn = 2;
    CUnit* idle = CreateLocalUnit(static_cast<std::uint32_t>(cls), 0, 0, CUNIT_OBJECT, 0);
    ASSERT_NE(idle, nullptr);
    ObjectUpdateFrame(idle);
    EXPECT_EQ(idle->flags2, 1u);
    int calls = 1;
    while (idle->mode != 1 && calls < 70)
        ObjectUpdateFrame(idle), ++calls;
    EXPECT_EQ(idle->mode, 1);
    EXPECT_LE(calls, 65);
    idle->mode = 2; // its animation has ended
    ObjectUpdateFrame(idle);
    EXPECT_EQ(idle->mode, 0);
    CUnit* expansion = CreateLocalUnit(static_cast<std::uint32_t>(cls), 0, 0, CUNIT_OBJECT, 0);
    ASSERT_NE(expansion, nullptr);
    expansion->flags2 = CUNIT_F2_EXPANSION;
    ObjectUpdateFrame(expansion);
    EXPECT_EQ(expansion->mode, 1) << "never seeded: its count starts at 0";

    // Far from the player, the client's own object goes after a second; a server's stays.
    row->nClientFn = 9;
    player_->x = player_->y = 100;
    CUnit* far = CreateLocalUnit(static_cast<std::uint32_t>(cls), 0, 0, CUNIT_OBJECT, 0);
    ASSERT_NE(far, nullptr);
    const std::uint32_t farId = far->id;
    ObjectUpdateFrame(far);
    ClockAdvance(1000);
    ObjectUpdateFrame(far);
    EXPECT_NE(FindClientUnit(farId, CUNIT_OBJECT), nullptr) << "not before 1001 ms";
    ClockAdvance(1);
    ObjectUpdateFrame(far);
    EXPECT_EQ(FindClientUnit(farId, CUNIT_OBJECT), nullptr);
    for (int i = 0; i < 3; ++i, ClockAdvance(2000))
        ObjectUpdateFrame(lamp);
    EXPECT_NE(FindUnit(73, CUNIT_OBJECT), nullptr);

    row->nClientFn = 19;
    const std::uint32_t refused = CObjectGetCounts().refused;
    EXPECT_EQ(ObjectRunClientFn(lamp), 0);
    EXPECT_EQ(CObjectGetCounts().refused, refused + 1);
}

// Functions 8 and 12 preload only out of mode 0; 17 spawns at the object while a spawn is
// asked for and the last group has gone. Without hooks they do nothing.
TEST_F(ClientItems, QuestObjectFunctionsCallTheirHooksOnTheirConditions)
{
    const std::int32_t cls = FindClass([](const ObjectsRecord& r) { return !r.nIsDoor && !(r.nSubClass & 1); });
    ASSERT_GE(cls, 0);
    RowPatch row(cls);
    static int preloads211, preloads537;
    static bool requested, alive;
    static std::vector<std::pair<int, int>> spawns;
    preloads211 = preloads537 = 0, requested = alive = false, spawns.clear();
    const CObjectQuestHooks hooks = {[] { ++preloads211; }, [] { ++preloads537; }, [] { return requested; },
                                     [] { return alive; },
                                     [](int x, int y)
                                     {
        spawns.emplace_back(x, y);
        return 2;
                                     }};
    CUnit* o = CUnitCreateEx(74, static_cast<std::uint32_t>(cls), 31, 47, CUNIT_OBJECT, 0, 0, 0);
    ASSERT_NE(o, nullptr);
    for (const CObjectQuestHooks* h : {static_cast<const CObjectQuestHooks*>(nullptr), &hooks})
    {
        ObjectSetQuestHooks(h);
        for (int fn : {8, 12})
        {
            row->nClientFn = static_cast<std::uint8_t>(fn);
            o->mode = 0;
            EXPECT_EQ(ObjectRunClientFn(o), 1);
            o->mode = 1;
            EXPECT_EQ(ObjectRunClientFn(o), 1);
        }
        row->nClientFn = 17;
        for (auto [req, live] : {std::pair{false, false}, {true, true}, {true, false}})
        {
            requested = req, alive = live;
            EXPECT_EQ(ObjectRunClientFn(o), 1);
        }
    }
    EXPECT_EQ(preloads211, 1) << "mode 1 only, once hooked";
    EXPECT_EQ(preloads537, 1);
    EXPECT_EQ(spawns, (std::vector<std::pair<int, int>>{{31, 47}})) << "asked, no group left";
    ObjectSetQuestHooks(nullptr);
}
