// One game's frame with 8 players (server units made directly, each with a client in the
// game) and 300 units on the floor (objects with repeating timed events that mark them
// changed and queue unit news, items dropped and picked up), including every client's
// upkeep. Counters: median and 99th-percentile frame time in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <memory>
#include <vector>

#include "bench_frames.h"
#include "levels/drlg/drlg_types.h"
#include "model/units/unit.h"
#include "server/act_rooms.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/message_blocks.h"
#include "server/server_env.h"
#include "server/missiles/missile_create.h"
#include "server/missiles/missile_modes.h"
#include "server/game/server_frame.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_messages.h"
#include "support/server_rooms.h"
#include "util/mem.h"
#include "model/collision_map.h"
#include "model/players/player_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit_position.h"
#include "server/players/client_commands.h"
#include "server/player_modes.h"
#include "server/game/game_lifecycle.h"
#include "support/sample_tables.h"
#include "tables/missiles.h"

namespace
{
// Times whole frames of a game held inside the benchmark process, with a transport whose callbacks
// do nothing, so no network cost enters the figures. World builds the game, its rooms, clients and
// floor units in its constructor and takes them down in its destructor. Each benchmark changes the
// game a little, calls GameRunFrame, and hands its list of microsecond timings to a reporting
// helper. Transport, limits and unit type hooks are set through global calls, so the order of
// setup and teardown matters: player hooks go in before a World is built and come out after it is
// gone.
int sSend(int, std::int32_t, const std::uint8_t*, int length) { return length; }
void sNoHack(std::int32_t, const char*, int) {}
void sNoClose(std::int32_t) {}
void sNoData(std::int32_t, std::uint32_t) {}
std::uint32_t sNoGet(std::int32_t) { return 0; }

// The placement sums below take the rooms to lie side by side along x, so room r starts at x = r *
// 40 and y stays within 0 to 39.
constexpr int kRooms = 8;
constexpr int kRoomSize = 40;
constexpr int kPlayers = 8;
constexpr int kObjects = 150;
constexpr int kItems = 150;

// Keeps itself going by using p1 as a running count: each call books the next one 1 to 8 frames
// ahead with p1 + 1. With p1 = 5 it queues no skill event and returns 6 frames later with 6, which
// does queue one and returns after 7 more. The delay is at least one frame, so a call never books
// itself into the frame being run.
void sObjectTick(SGAMEDATA* game, Unit* unit, std::uint32_t, std::uint32_t p1, std::uint32_t)
{
    UnitsMarkUpdated(unit);
    if (p1 % 3 == 0)
        SUnitMsgQueueSkillEvent(unit, static_cast<std::uint16_t>(p1));
    EventAddUnitEventCallback(game, unit, 3, game->frameCount + 1 + p1 % 8, sObjectTick, p1 + 1, 0);
}

// Owns the table, the act and the rooms, while the game holds plain pointers to them. The
// destructor body runs before these members are destroyed, which is why it can detach the act from
// the game first.
struct World
{
    GameTable table;
    ServerTestRooms world;
    std::vector<DungeonRoom*> rooms;
    std::vector<Unit*> items;
    SGAMEDATA* game = nullptr;

    World()
    {
        // Static, so the address given to the server stays valid however long it is kept.
        static const ServerTransport transport{sSend, sNoHack, sNoClose, sNoData, sNoGet};
        ServerSetTransport(&transport);
        ServerLimits limits;
        // About 74 hours, far beyond any run: the clients here have no connection that sends
        // anything, and an idle drop would change the load halfway through.
        limits.idleTimeoutMs = 0xFFFFFFF;
        ServerSetLimits(limits);
        GameSetFixedSeed(1234);
        GameSetGameTable(&table, &table);
        GameServerInit();
        GameCreateGame(1, "Bench", GAME_TYPE_HOSTED_OWNER, 1, "Player1", 0x4, 0, 0, 0);
        // The game stays locked for the World's whole life, so the benchmarks may use this pointer
        // directly; the destructor unlocks it just before closing.
        game = GameLockGame(GameNumberToHandle(1));
        world.Make(kRooms, kRoomSize);
        for (auto& r : world.rooms)
            rooms.push_back(r.get());
        game->acts[0] = world.act.get();
        char name[16];
        for (int p = 0; p < kPlayers; ++p)
        {
            std::snprintf(name, sizeof name, "Player%d", p + 1);
            // Client 1 already exists because GameCreateGame brought it in as Player1, so it is
            // looked up; the other seven get ids 2 to 8.
            GameClient* c = p == 0
                                ? ClientsFindInGame(game, 1)
                                : ClientsNewClient(game, p + 1, static_cast<std::uint8_t>(p % 5), name, "", 0, 0);
            // The class p % 5 matches the one given to the client, and x is the middle of the
            // player's own room: player 3 stands at 3 * 40 + 20 = 140 in room 3.
            Unit* player = SUnitCreateUnit(UNIT_PLAYER, p % 5, (p % kRooms) * kRoomSize + 20, 20, game,
                                           rooms[p % kRooms], SUNIT_CREATE_PLACE, 1, 0);
            // No join sequence runs here, so the unit is tied to its client and the client marked
            // as in the game by hand.
            c->playerUnit = player;
            c->state = CLIENT_IN_GAME;
        }
        for (int i = 0; i < kObjects; ++i)
        {
            // Object 10 goes to room 2 at x = 80 + 1 + 1 = 82 and y = 1 + 70 % 38 = 33. The
            // offsets keep each object inside the room passed with it.
            Unit* u = SUnitCreateUnit(UNIT_OBJECT, 1, (i % kRooms) * kRoomSize + 1 + (i / kRooms) % 38,
                                      1 + (i * 7) % 38, game, rooms[i % kRooms], SUNIT_CREATE_PLACE, 0, 0);
            // First calls are spread over frames 1 to 8, so the objects do not all fire in one
            // frame.
            if (u) // an object needs its class's row
                EventAddUnitEventCallback(game, u, 3, 1 + i % 8, sObjectTick, static_cast<std::uint32_t>(i), 0);
        }
        for (int i = 0; i < kItems; ++i)
            items.push_back(Drop(i));
    }

    // The destructor does not free these maps, so a caller has to free them itself while the rooms
    // still exist.
    void AllocRoomMaps()
    {
        for (DungeonRoom* r : rooms)
            CollisnAllocRoomMap(0, r);
    }

    // Any i from 0 up is valid, since the remainders keep the spot within the chosen room.
    // Drop(13) lands in room 5 at x = 200 + 2 + 3 = 205 and y = 2 + 35 = 37.
    Unit* Drop(int i)
    {
        return SUnitCreateUnit(UNIT_ITEM, 1, (i % kRooms) * kRoomSize + 2 + (i * 3) % 36, 2 + (i * 11) % 36, game,
                               rooms[i % kRooms], SUNIT_CREATE_PLACE, 3, 0);
    }

    // The order matters: clients leave their rooms while their units still exist, then the units
    // go, then the clients' pointers to them are cleared. The act is detached before the game
    // closes because this object owns it, and the transport is withdrawn last so that closing and
    // shutdown still have one.
    ~World()
    {
        for (GameClient* c = game->clientList; c; c = c->nextInGame)
            ClientsChangeRooms(game, c, nullptr);
        SUnitRemoveAllUnits(game);
        LevelFreeRoomUnitRefs(game);
        for (GameClient* c = game->clientList; c; c = c->nextInGame)
            c->playerUnit = nullptr;
        game->acts[0] = nullptr;
        GameUnlockGame(game);
        GameCloseGame(GameNumberToHandle(1));
        GameServerShutdown();
        ServerSetTransport(nullptr);
    }
};

// Players with their data and stats, for the benchmarks that need them.
const SUnitTypeHooks& sPlayerHooks()
{
    // Static because callers pass its address on and it has to outlast the World. The first hook
    // gives a new player its data and stat list; the third frees the player data.
    static const SUnitTypeHooks hooks{[](SGAMEDATA*, Unit* u)
                                      {
        UnitsAllocPlayerData(u);
        StatsAllocUnitStatsEx(u, 0, nullptr, nullptr);
        return 1;
                                      },
                                      nullptr, [](SGAMEDATA*, Unit* u) { UnitsFreePlayerData(0, u); }, nullptr,
                                      nullptr};
    return hooks;
}

} // namespace

static void BM_ServerFrame8Players300Units(benchmark::State& state)
{
    // Objects are made from their class's row.
    if (!BenchSampleTablesOrSkip(state))
        return;
    World world;
    SGAMEDATA* game = world.game;
    std::vector<double> us;
    int turn = 0;
    for (auto _ : state)
    {
        // The clock starts before the item swap, so removing and creating a unit count as part of
        // the frame.
        const auto t0 = std::chrono::steady_clock::now();
        // A player picks one item up and another drops one: the floor keeps changing.
        const int i = turn++ % kItems;
        SUnitRemoveUnit(game, world.items[i]);
        // The slot is refilled at once, but turn has already moved on, so the new item lies
        // elsewhere: slot 10 first goes from Drop(10) in room 2 to Drop(21) in room 5.
        world.items[i] = world.Drop(i + turn);
        GameRunFrame(game);
        for (GameClient* c = game->clientList; c; c = c->nextInGame)
            GameClientUpkeep(game, c);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    BenchReportFrames(state, us);
}
// A fixed count gives the percentile the same number of samples each run; 5000 frames put about 50
// above the 99th.
BENCHMARK(BM_ServerFrame8Players300Units)->Iterations(5000)->Unit(benchmark::kMicrosecond);

// The same game with its 8 players walking back and forth across their rooms, each sent
// a walk command as soon as it stands: paths, steps and the player events every frame.
static void BM_ServerFrame8PlayersWalking(benchmark::State& state)
{
    if (!BenchSampleTablesOrSkip(state))
        return;
    // Set before the World exists, because its constructor creates the players that need the data
    // and stats.
    SUnitSetTypeHooks(UNIT_PLAYER, &sPlayerHooks());
    {
        World world;
        SGAMEDATA* game = world.game;
        world.AllocRoomMaps();
        std::vector<Unit*> players;
        for (GameClient* c = game->clientList; c; c = c->nextInGame)
        {
            StatsSetUnitStat(c->playerUnit, 67, 100, 0);
            players.push_back(c->playerUnit);
        }
        std::vector<double> us;
        std::uint64_t walks = 0;
        for (auto _ : state)
        {
            const auto t0 = std::chrono::steady_clock::now();
            for (Unit* p : players)
                if (p->mode == PLRMODE_STAND)
                {
                    // Integer division finds the room's west edge, and the player is sent to the
                    // far side. At x = 95 the edge is 80 and the offset 15, so the target is 115;
                    // from there the offset is 35 and the next target is 85.
                    const std::int32_t base = UnitsGetX(p) / kRoomSize * kRoomSize;
                    const std::int32_t x = UnitsGetX(p) - base < kRoomSize / 2 ? base + 35 : base + 5;
                    // Coordinates go low byte first: x = 315 becomes 0x3B, 0x01. The y is 20, the
                    // row the players start on.
                    const std::uint8_t walk[5] = {0x01, static_cast<std::uint8_t>(x),
                                                  static_cast<std::uint8_t>(x >> 8), 20, 0};
                    walks += PlrMsgRunCommand(game, p, walk, 5) == 0;
                }
            GameRunFrame(game);
            for (GameClient* c = game->clientList; c; c = c->nextInGame)
                GameClientUpkeep(game, c);
            us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
        BenchReportFrames(state, us);
        // A count near zero would show that the frames held hardly any walking, whatever their
        // times say.
        state.counters["walks"] = static_cast<double>(walks);
        // The maps go before the rooms; units leaving a room without one touch no map.
        for (DungeonRoom* r : world.rooms)
            CollisnFreeRoomMap(0, r);
    }
    // Cleared after the inner scope has destroyed the World, so its players are removed while the
    // hook that frees their data is still set.
    SUnitSetTypeHooks(UNIT_PLAYER, nullptr);
}
BENCHMARK(BM_ServerFrame8PlayersWalking)->Iterations(5000)->Unit(benchmark::kMicrosecond);

// Missiles in flight: 300 bolts from the players crossing their rooms, refilled outside the
// timing as they end, then one frame of the game. The same frame without missiles is timed
// in the same run as the reference. Counters: median frame time and its ratio to that.
namespace
{
// Spreads starts around the owner and alternates direction by i. For an owner at x = 20, bolt 7
// starts at (12, 15) and aims at (42, 15), past the room's east edge.
Unit* sFireBolt(SGAMEDATA* game, Unit* owner, std::int32_t classId, int i)
{
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT;
    p.owner = p.source = owner;
    p.classId = classId;
    p.sourceX = UnitsGetX(owner) - 15 + i % 30;
    p.sourceY = 2 + (i * 7) % 36;
    p.targetX = p.sourceX + (i % 2 ? 30 : -30);
    p.targetY = p.sourceY + (i % 3) - 1;
    return MissilesCreateMissile(game, &p);
}

// A missile row by its name in the staged text of the table (compiled rows keep no names).
std::int32_t sMissileRow(const char* name)
{
    char self[4096];
    // readlink adds no terminator, so one byte is held back for the zero written below.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return -1;
    self[n] = 0;
    std::ifstream in(std::filesystem::path(self).parent_path().parent_path() / "sample" / "game_data" / "data" /
                     "global" / "excel" / "missiles.txt");
    std::string line;
    // Skips the header, so row 0 is the first data line. Each later line counts as one row, which
    // has to match the order of the compiled table.
    std::getline(in, line);
    for (std::int32_t row = 0; std::getline(in, line); ++row)
        if (line.substr(0, line.find('\t')) == name)
            return row;
    return -1;
}
} // namespace

static void BM_ServerFrame300Missiles(benchmark::State& state)
{
    if (!BenchSampleTablesOrSkip(state))
        return;
    SUnitSetTypeHooks(UNIT_PLAYER, &sPlayerHooks());
    {
        World world;
        SGAMEDATA* game = world.game;
        world.AllocRoomMaps();
        std::vector<Unit*> players;
        for (GameClient* c = game->clientList; c; c = c->nextInGame)
            players.push_back(c->playerUnit);
        const std::int32_t bolt = sMissileRow("mbolt");
        // Reference and measured frames share this code, so the missiles are what sets them apart.
        auto frame = [&]
        {
            const auto t0 = std::chrono::steady_clock::now();
            GameRunFrame(game);
            for (GameClient* c = game->clientList; c; c = c->nextInGame)
                GameClientUpkeep(game, c);
            return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        };
        std::vector<double> reference;
        // Taken before the first bolt is fired, with the same objects, items and clients already
        // in place.
        for (int i = 0; i < 500; ++i)
            reference.push_back(frame());
        if (bolt < 0)
        {
            state.SkipWithError("no mbolt row in the sample tables");
            return;
        }
        std::vector<double> us;
        int next = 0;
        double live = 0;
        for (auto _ : state)
        {
            // Tops the game up to 300 before the clock starts. The counter next carries on between
            // frames, so owners and starting points keep rotating, and a failed creation ends the
            // loop instead of repeating forever.
            for (; game->missileCount < 300; ++next)
                if (!sFireBolt(game, players[next % players.size()], bolt, next))
                    break;
            live += game->missileCount;
            us.push_back(frame());
        }
        // The average number in flight at the start of a frame, which shows whether the refill
        // really held 300.
        state.counters["missiles"] = us.empty() ? 0 : live / static_cast<double>(us.size());
        BenchReportRatio(state, us, reference);
        SUnitRemoveAllUnits(game);
        for (DungeonRoom* r : world.rooms)
            CollisnFreeRoomMap(0, r);
    }
    SUnitSetTypeHooks(UNIT_PLAYER, nullptr);
}
BENCHMARK(BM_ServerFrame300Missiles)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// The worst nova: a ring of 64 directions at step 1 bursting from one missile's end, then
// the frame that moves all 64. Reference: one plain bolt created and ended in the same way.
static void BM_MissileNovaOneFrame(benchmark::State& state)
{
    if (!BenchSampleTablesOrSkip(state))
        return;
    World world;
    SGAMEDATA* game = world.game;
    world.AllocRoomMaps();
    Unit* owner = game->clientList->playerUnit;
    auto* nova = const_cast<MissilesRecord*>(DataTblsGetMissilesRecord(sMissileRow("mhit5")));
    // The row is edited in the loaded table itself, so this copy is put back at the end for
    // whatever reads it later in the process.
    const MissilesRecord saved = *nova;
    nova->nSrvHitParam[0] = 1;
    nova->wHitSubMissile[0] = static_cast<std::uint16_t>(sMissileRow("mbolt"));
    // Creates one missile, ends it by calling the hit handler directly with no target, and runs
    // one frame, all within the timing. The time is taken before the cleanup, which leaves no
    // missiles for the next burst.
    auto burst = [&](std::int32_t classId)
    {
        const auto t0 = std::chrono::steady_clock::now();
        MissileCreateParams p{};
        p.flags = MISSILE_CREATE_AT_POINT;
        p.owner = p.source = owner;
        p.classId = classId;
        p.sourceX = p.targetX = UnitsGetX(owner) + 5;
        p.sourceY = p.targetY = 20;
        if (Unit* m = MissilesCreateMissile(game, &p))
            if (MissModeMissileHit(game, m, nullptr, 1) == MISSILE_REMOVE)
                SUnitRemoveUnit(game, m);
        GameRunFrame(game);
        const double t = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        // Searches again from the first bucket after each removal, because removing a unit changes
        // the chains; it stops once every bucket is empty.
        while (Unit* head = [&]() -> Unit*
               {
            for (Unit* h : game->unitHash[UNIT_MISSILE])
                if (h)
                    return h;
            return nullptr;
        }())
            SUnitRemoveUnit(game, head);
        return t;
    };
    std::vector<double> reference;
    for (int i = 0; i < 200; ++i)
        reference.push_back(burst(sMissileRow("mbolt")));
    std::vector<double> us;
    // The row lookup reads a file, but as an argument it finishes before burst starts its clock.
    for (auto _ : state)
        us.push_back(burst(sMissileRow("mhit5")));
    BenchReportRatio(state, us, reference);
    *nova = saved;
    for (DungeonRoom* r : world.rooms)
        CollisnFreeRoomMap(0, r);
}
BENCHMARK(BM_MissileNovaOneFrame)->Iterations(2000)->Unit(benchmark::kMicrosecond);
