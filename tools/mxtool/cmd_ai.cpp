// mxtool ai sweep: monsters of every chosen AI row (and of every special state) thinking in a
// game of act 1 around a player who keeps moving, with the rule that no living monster is left
// without something that runs it again checked after every frame.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "base/archive/archive.h"
#include "command.h"
#include "game_data_tables.h"
#include "game_wiring.h"
#include "tool_game.h"
#include "host_path.h"
#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/object_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "monsters/ai/ai_invariant.h"
#include "monsters/ai/ai_table.h"
#include "monsters/monster_data.h"
#include "monsters/monster_modes.h"
#include "platform/path.h"
#include "server/act_rooms.h"
#include "server/game_table.h"
#include "server/game_tasks.h"
#include "server/game/idle_rooms.h"
#include "server/game/game_lifecycle.h"
#include "server/objects/object_region.h"
#include "server/game/server_frame.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/town/store_stock.h"
#include "server/unit_anim_events.h"
#include "server/pets/pets.h"
#include "tables/data_tbls.h"
#include "tables/master_load.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "util/library.h"

namespace fs = std::filesystem;

namespace
{
// The numbers in this text are typed by hand and mirror kPerClass, kLevels, kPlayerMoveFrames,
// SweepRun::frames and kGameClasses. A change to one of those needs the same change here.
constexpr const char* kUsage =
    "usage: mxtool ai sweep [--seed S] [--frames N] [--rows LIST] [--difficulty D] [--game C] DATA\n"
    "places 6 monsters of every enabled class of each AI row of LIST (numbers and ranges, 2,3,7-9;\n"
    "default 0-147) on a field level (3) and a cave level (8) of act 1 around a player who moves\n"
    "every 100 frames, enters each special AI state 1-17 once on monsters of a switch-AI class,\n"
    "and runs N frames (default 500) of the game, checking after each that no living monster is\n"
    "left frozen. The rows run in games of at most C classes (default 48), one after another,\n"
    "the special states in the first; one report. Exit 0 when every row has a class whose\n"
    "monsters found room and nothing froze.\n";
// Each entry gets a Field and a player of its own in every game, in this order.
constexpr std::int32_t kLevels[] = {3, 8};
// Counted per level: with two levels a class gets up to 12 monsters, fewer where no free spot
// turns up.
constexpr int kPerClass = 6;
constexpr int kPlayerMoveFrames = 100;
constexpr std::uint32_t kBlocked = 0x1C09;
// The two fields hold about this many classes' monsters; more rows run in further games.
constexpr long kGameClasses = 48;

// Exit code 2 marks a wrong command line, apart from the 1 of a refused or failed sweep.
int sUsage() { return std::fprintf(stderr, "%s", kUsage), 2; }

// Appends the rows in the order the list first names them and drops repeats within it: "7-9,3,8"
// gives 7, 8, 9, 3. On false, rows may already hold the parts before the bad one.
bool sRows(const std::string& list, std::vector<int>* rows)
{
    std::set<int> seen;
    std::size_t at = 0;
    // After a trailing comma, at equals the size. substr still accepts that position and yields an
    // empty part, which goes to MxNumberArg like the others.
    while (at <= list.size())
    {
        const std::size_t comma = list.find(',', at);
        const std::string part = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        const std::size_t dash = part.find('-');
        long a = 0, b = 0;
        // The conditional splits here into two whole tests: without a dash only a is read, with
        // one both ends must parse, since || binds tighter than the conditional operator.
        if (dash == std::string::npos ? !MxNumberArg(part.c_str(), 0, AI_TABLE_ROWS - 1, &a)
                                      : !MxNumberArg(part.substr(0, dash).c_str(), 0, AI_TABLE_ROWS - 1, &a) ||
                                            !MxNumberArg(part.substr(dash + 1).c_str(), 0, AI_TABLE_ROWS - 1, &b))
            return false;
        if (dash == std::string::npos)
            b = a;
        // A backward range such as 9-7 refuses the whole list.
        if (b < a)
            return false;
        for (long r = a; r <= b; ++r)
            if (seen.insert(static_cast<int>(r)).second)
                rows->push_back(static_cast<int>(r));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return !rows->empty();
}

// The rooms of a level around its start, each with the free subtiles a unit may stand on.
struct Field
{
    // Not empty once sSweepGame has stored the field, because the start room goes in when no near
    // room qualifies. sFreeSpot takes a remainder by the size and relies on that.
    std::vector<DungeonRoom*> rooms;
    DungeonRoom* start = nullptr;
    std::int32_t x = 0, y = 0;
};

// Draws random points until one is free, up to 400 times. False means only that no draw hit a free
// spot, not that the field is full, and the outputs are then left untouched.
bool sFreeSpot(std::mt19937& rng, const Field& f, DungeonRoom** room, std::int32_t* x, std::int32_t* y)
{
    for (int attempt = 0; attempt < 400; ++attempt)
    {
        DungeonRoom* r = f.rooms[rng() % f.rooms.size()];
        const DrlgRect& s = r->subtileRect;
        // The draws below take a remainder by width - 2 and height - 2, so a side of 2 would
        // divide by zero and a smaller one would wrap to a huge unsigned number.
        if (s.width <= 2 || s.height <= 2)
            continue;
        // Keeps one subtile off each edge: with s.x 100 and width 40 the remainder is 0 to 37, so
        // px runs from 101 to 138 and never lands on 100 or 139.
        const std::int32_t px =
            s.x + 1 + static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(s.width - 2));
        const std::int32_t py =
            s.y + 1 + static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(s.height - 2));
        if (CollisnGetMaskForSize(r, px, py, 2, kBlocked) == 0)
        {
            *room = r;
            *x = px;
            *y = py;
            return true;
        }
    }
    return false;
}

// Counts for one row or one special state. frozen holds unit ids, so a monster found frozen in
// many frames counts once.
struct Tally
{
    int classes = 0;
    int placed = 0;
    std::uint64_t thinks = 0, actions = 0;
    std::set<std::uint32_t> frozen;
};

struct SweepRun
{
    long seed = 1, frames = 500, difficulty = 0;
    // The offset keeps special state 3 (key 1003) apart from row 3. It holds as long as the AI
    // table has no more than 1000 rows.
    std::map<int, Tally> tallies; // row -> tally, or 1000 + special state
};

// One game holding the classes of the rows (and, when asked, the special states), run for the
// frames; its counts go into the run's tallies. 0, or 1 with the reason printed.
int sSweepGame(SweepRun* run, const std::vector<int>& rows, bool specials)
{
    const auto game = std::make_unique<SGAMEDATA>();
    MxToolGameStart(game.get(), static_cast<int>(run->difficulty), true, static_cast<std::uint32_t>(run->seed), 1);
    // The placed monsters are the whole population, and their rooms stay active.
    ServerFrameHooks frameHooks = GameGetFrameHooks();
    // Only these two hooks are cleared. The others in the copy stay as GameGetFrameHooks returned
    // them.
    frameHooks.populateRoom = nullptr;
    frameHooks.storeRoomUnits = nullptr;
    GameSetFrameHooks(&frameHooks);
    std::mt19937 rng(static_cast<std::uint32_t>(run->seed));

    // The first failure sets this and the later stages test it, so control still falls through to
    // MxToolGameEnd. An early return would skip that.
    int status = 0;
    std::vector<Field> fields;
    if (!LevelEnsureAct(game.get(), 0))
        status = (std::fprintf(stderr, "refused: act 1 cannot be made\n"), 1);
    for (std::int32_t level : kLevels)
    {
        if (status)
            break;
        Field f;
        f.start = MxToolFindLevelStart(game->acts[0], level, &f.x, &f.y, 2);
        if (!f.start)
        {
            status = (std::fprintf(stderr, "refused: level %d has no room to stand in\n", level), 1);
            break;
        }
        DungeonRoom** near = nullptr;
        std::uint32_t count = 0;
        DungeonGetNearRooms(f.start, &near, &count);
        // Null entries, rooms without a collision map and rooms of another level are left out, so
        // that monsters are placed on the level asked for and sFreeSpot has a map to test.
        for (std::uint32_t n = 0; n < count; ++n)
            if (near[n] && DungeonGetRoomCollisionMap(near[n]) && DungeonGetLevelIdOfRoom(near[n]) == level)
                f.rooms.push_back(near[n]);
        if (f.rooms.empty())
            f.rooms.push_back(f.start);
        fields.push_back(f);
    }

    // players[p] belongs to fields[p]. The moves in the frame loop use that pairing to keep each
    // player on its own level.
    std::vector<Unit*> players;
    // Frozen ids are looked up here, so a monster this function did not place itself is not
    // charged to a row.
    std::map<std::uint32_t, int> slotOf; // monster id -> row, or 1000 + special state
    std::map<int, Tally>& tallies = run->tallies;
    // Returns null when no spot was found or the unit was not created. The callers then leave that
    // monster out of the counts and carry on.
    auto place = [&](std::uint32_t cls, const Field& f) -> Unit*
    {
        DungeonRoom* room = nullptr;
        std::int32_t x = 0, y = 0;
        if (!sFreeSpot(rng, f, &room, &x, &y))
            return nullptr;
        Unit* m =
            SUnitCreateUnit(UNIT_MONSTER, cls, x, y, game.get(), room, SUNIT_CREATE_PLACE, MONMODE_NEUTRAL, 0);
        if (m)
            MonsterStartSpawnMode(game.get(), m, x, y);
        return m;
    };
    if (!status)
    {
        for (const Field& f : fields)
        {
            Unit* p = SUnitCreateUnit(UNIT_PLAYER, 0, f.x, f.y, game.get(), f.start, SUNIT_CREATE_PLACE, 1, 0);
            if (!p)
            {
                status = (std::fprintf(stderr, "refused: no player could stand at the level's start\n"), 1);
                break;
            }
            // It stands among them for the whole run.
            StatsSetUnitStat(p, kStatMaxLife, 1 << 30, 0);
            StatsSetUnitStat(p, kStatLife, 1 << 30, 0);
            players.push_back(p);
        }
    }
    std::int32_t switchClass = -1;
    for (std::int32_t cls = 0; !status && cls < DataTblsGetMonStatsCount(); ++cls)
    {
        const MonStatsRecord* row = DataTblsGetMonStatsRecord(cls);
        if (!row || !(row->dwFlags & MONSTATS_FLAG_ENABLED))
            continue;
        // Chosen before the row filter below, so the special states can run even when this class's
        // own row was not asked for. If no enabled class qualifies it stays -1 and the states are
        // skipped.
        if (switchClass < 0 && UnitsIsSwitchAiMonsterClass(cls))
            switchClass = cls;
        // An AI number beyond the table counts as row 0. sGroups uses the same rule, and the two
        // must agree or its game sizes would be wrong.
        const int ai = row->wAI < AI_TABLE_ROWS ? row->wAI : 0;
        if (std::find(rows.begin(), rows.end(), ai) == rows.end())
            continue;
        // Counted before placing, so a row whose classes found no room shows classes above 0 with
        // placed 0.
        ++tallies[ai].classes;
        for (const Field& f : fields)
            for (int k = 0; k < kPerClass; ++k)
                if (Unit* m = place(static_cast<std::uint32_t>(cls), f))
                    slotOf[m->unitId] = ai, ++tallies[ai].placed;
    }
    // One monster for each state, spread over the fields by remainder: with two fields, odd states
    // go to the second and even ones to the first.
    if (!status && specials && switchClass >= 0)
        for (std::uint32_t state = 1; state < AI_SPECIAL_ROWS; ++state)
        {
            Unit* m = place(static_cast<std::uint32_t>(switchClass), fields[state % fields.size()]);
            if (!m)
                continue;
            AiSetSpecialState(game.get(), m, AiGeneralGetRecord(m), state);
            slotOf[m->unitId] = 1000 + static_cast<int>(state);
            Tally& t = tallies[1000 + static_cast<int>(state)];
            // Set rather than added to, since all the states use the one switchClass.
            t.classes = 1;
            ++t.placed;
        }

    // Taken after placing and before the first frame. Only the difference from here is credited,
    // so neither earlier games nor the placing itself count.
    const AiStats before = AiGetStats();
    std::vector<std::uint32_t> frozen;
    for (long frame = 0; !status && frame < run->frames; ++frame)
    {
        GameRunFrame(game.get());
        frozen.clear();
        // Checked after every frame and not just at the end, so a monster that froze and was later
        // woken is still reported.
        AiCountFrozenMonsters(game.get(), &frozen);
        for (std::uint32_t id : frozen)
            if (auto it = slotOf.find(id); it != slotOf.end())
                tallies[it->second].frozen.insert(id);
        // Frames count from 0, so the moves follow frames 99, 199 and so on, and a run of under
        // 100 frames has none. A player for whom no spot is found stays where it is until the next
        // turn.
        if (frame % kPlayerMoveFrames == kPlayerMoveFrames - 1)
            for (std::size_t p = 0; p < players.size(); ++p)
            {
                DungeonRoom* room = nullptr;
                std::int32_t x = 0, y = 0;
                if (sFreeSpot(rng, fields[p], &room, &x, &y))
                    PlayerPetsTeleport(game.get(), players[p], room, x, y, 0, 0);
            }
    }
    if (!status)
    {
        const AiStats& after = AiGetStats();
        // Added, not assigned, because the tallies outlive this game.
        for (int r : rows)
        {
            tallies[r].thinks += after.rowThinks[r] - before.rowThinks[r];
            tallies[r].actions += after.rowActions[r] - before.rowActions[r];
        }
        if (specials)
            for (std::uint32_t state = 1; state < AI_SPECIAL_ROWS; ++state)
                tallies[1000 + static_cast<int>(state)].thinks +=
                    after.specialThinks[state] - before.specialThinks[state];
    }
    MxToolGameEnd(game.get());
    return status;
}

// The rows in order, cut into games of at most `most` classes (a row of more goes alone).
std::vector<std::vector<int>> sGroups(const std::vector<int>& rows, long most)
{
    std::map<int, int> classesOf;
    for (std::int32_t cls = 0; cls < DataTblsGetMonStatsCount(); ++cls)
        if (const MonStatsRecord* row = DataTblsGetMonStatsRecord(cls);
            row && (row->dwFlags & MONSTATS_FLAG_ENABLED))
            ++classesOf[row->wAI < AI_TABLE_ROWS ? row->wAI : 0];
    // Starts with one empty group so that back() is valid from the first row on.
    std::vector<std::vector<int>> groups(1);
    long held = 0;
    for (int r : rows)
    {
        const int n = classesOf[r];
        // With most at 48 and rows of 30, 10 and 20 classes, the first two share a game (40) and
        // the third opens another, as 60 is too many. The test for an empty group keeps an
        // oversized first row from leaving an empty game before it.
        if (!groups.back().empty() && held + n > most)
            groups.emplace_back(), held = 0;
        groups.back().push_back(r);
        held += n;
    }
    return groups;
}

// Reads the options, runs the groups one after another and prints one report. A game that is
// refused ends the sweep with its status before anything is reported.
int sSweep(int argc, char** argv)
{
    SweepRun run;
    long most = kGameClasses;
    std::vector<int> rows;
    // Options start after the word sweep in argv[1]. The loop ends at the first argument without
    // two leading dashes, which must be DATA and the last one.
    int i = 2;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i)
    {
        const std::string opt = argv[i];
        if (i + 1 >= argc)
            return sUsage();
        const char* v = argv[++i];
        // Each test is true when the value is bad, and an unknown option falls to the final true,
        // so both end in the usage text.
        if (opt == "--seed"         ? !MxNumberArg(v, 0, 0x7FFFFFFF, &run.seed)
            : opt == "--frames"     ? !MxNumberArg(v, 1, 1000000, &run.frames)
            : opt == "--difficulty" ? !MxNumberArg(v, 0, 2, &run.difficulty)
            : opt == "--game"       ? !MxNumberArg(v, 1, 1000, &most)
            : opt == "--rows"       ? !sRows(v, &rows)
                                    : true)
            return sUsage();
    }
    if (argc - i != 1)
        return sUsage();
    if (rows.empty())
        for (int r = 0; r < AI_TABLE_ROWS; ++r)
            rows.push_back(r);
    MxGameTables loaded;
    std::string error;
    if (!MxOpenGameTables(argv[i], false, &loaded, &error))
        return std::fprintf(stderr, "refused: the game data: %s\n", error.c_str()), 1;

    const std::vector<std::vector<int>> groups = sGroups(rows, most);
    int status = 0;
    // Only the first game gets the special states, so each is entered once in the whole sweep.
    for (std::size_t g = 0; !status && g < groups.size(); ++g)
        status = sSweepGame(&run, groups[g], g == 0);
    if (status)
        return status;

    int classCount = 0, frozenCount = 0, missing = 0;
    std::uint64_t thinks = 0;
    for (int r : rows)
    {
        // A row that no enabled class uses has an empty tally here, and it counts as missing
        // below.
        const Tally& t = run.tallies[r];
        std::printf("row %d classes %d thinks %llu actions %llu frozen %zu placed %d\n", r, t.classes,
                    static_cast<unsigned long long>(t.thinks), static_cast<unsigned long long>(t.actions),
                    t.frozen.size(), t.placed);
        classCount += t.classes;
        frozenCount += static_cast<int>(t.frozen.size());
        thinks += t.thinks;
        // A class that found no spot was not tried.
        missing += t.classes == 0 || t.placed == 0;
    }
    for (std::uint32_t state = 1; state < AI_SPECIAL_ROWS; ++state)
    {
        // A state that got no monster prints classes 0 but does not add to missing. Special states
        // can fail the sweep only by freezing.
        const Tally& t = run.tallies[1000 + static_cast<int>(state)];
        std::printf("special %u classes %d thinks %llu frozen %zu\n", state, t.classes,
                    static_cast<unsigned long long>(t.thinks), t.frozen.size());
        frozenCount += static_cast<int>(t.frozen.size());
        thinks += t.thinks;
    }
    std::printf("ai sweep: %zu rows, %d classes, %zu games, %llu thinks, %d frozen\n", rows.size(), classCount,
                groups.size(), static_cast<unsigned long long>(thinks), frozenCount);
    // One chosen row without a placed monster, or one frozen monster, is enough for exit code 1.
    return missing || frozenCount ? 1 : 0;
}

int sRun(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "sweep") == 0)
        return sSweep(argc, argv);
    return sUsage();
}
} // namespace

MX_COMMAND(ai, "ai", "ai sweep [--seed S] [--frames N] [--rows LIST] [--difficulty D] [--game C] DATA", sRun);
