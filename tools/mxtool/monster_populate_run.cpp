// Generates an act in an in-process game and opens every room of one level in room order,
// as a player walking in would; prints each monster placed and a digest of those lines.
#include "monster_populate_run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/sha1.h"
#include "command.h"
#include "game_data_tables.h"
#include "levels/drlg/drlg.h"
#include "levels/dungeon.h"
#include "model/units/unit_position.h"
#include "monsters/monster_data.h"
#include "monsters/monster_region.h"
#include "server/act_rooms.h"
#include "server/game_table.h"
#include "server/room_population.h"
#include "tables/levels.h"
#include "tables/monsters/monsters.h"
#include "tool_game.h"

namespace
{
constexpr const char* kUsage =
    "usage: mxtool monster populate [--seed S] [--act A] [--level L] [--difficulty D] [--players N]\n"
    "                               [--expansion] [--data DATA]\n"
    "generates act A (1-5, default the level's; seed S, default 1) in an in-process game of\n"
    "difficulty D (0-2) with N players, opens every room of level L (default 2) in room order, and\n"
    "prints one line per monster placed, a summary and the digest of the monster lines.\n";
constexpr const char* kModes[16] = {"DT", "NU", "WL", "GH", "A1", "A2", "BL", "SC",
                                    "S1", "S2", "S3", "S4", "DD", "KB", "SQ", "RN"};

int sUsage() { return std::fprintf(stderr, "%s", kUsage), 2; }

// The code is packed into dwCode low byte first and ends at a zero or a space: 0x20316B73 reads
// 's', 'k', '1', space and gives "sk1". A null row or an empty code gives "-", so the printed line
// keeps its column.
std::string sCode(const MonStatsRecord* row)
{
    std::string code;
    for (int i = 0; row && i < 4; ++i)
    {
        const char c = static_cast<char>((row->dwCode >> (8 * i)) & 0xFF);
        if (c == 0 || c == ' ')
            break;
        code += c;
    }
    return code.empty() ? "-" : code;
}

// Tallies for the summary line. Minions and plain monsters have no field here; they show only in
// the total.
struct Counts
{
    int uniques = 0, champions = 0, superuniques = 0;
};

// Appends a line for each monster not yet in `printed` and adds it there, so a call after each
// room reports just what that room brought. The hash is walked whole every time.
void sPrintNew(SGAMEDATA* game, std::set<std::uint32_t>* printed, std::string* text, int* total, Counts* counts)
{
    std::vector<Unit*> fresh;
    for (Unit* bucket : game->unitHash[UNIT_MONSTER])
        for (Unit* u = bucket; u; u = u->nextInHash)
            if (!printed->count(u->unitId))
                fresh.push_back(u);
    // The order within the hash buckets is no order to print in; sorting by unit id keeps the
    // text, and so the digest, independent of it.
    std::sort(fresh.begin(), fresh.end(), [](Unit* a, Unit* b) { return a->unitId < b->unitId; });
    for (Unit* u : fresh)
    {
        printed->insert(u->unitId);
        MonsterServerData* data = MonsterGetData(u);
        const std::uint32_t flags = data ? data->typeFlags : 0;
        std::string kind;
        // The flags are tested in a fixed order and the first match names the monster, so one that
        // carries several is counted once: superunique before champion before unique before
        // minion.
        if (flags & MONTYPE_SUPERUNIQUE)
            kind = " superunique " + std::to_string(data->superUniqueIndex), ++counts->superuniques;
        else if (flags & MONTYPE_CHAMPION)
            kind = " champion", ++counts->champions;
        else if (flags & MONTYPE_UNIQUE)
            kind = " unique", ++counts->uniques;
        else if (flags & MONTYPE_MINION)
            kind = " minion";
        char line[160];
        std::snprintf(line, sizeof line, "monster %u %u %s at %d %d mode %s%s\n", u->unitId, u->classId,
                      sCode(data ? data->monStats : nullptr).c_str(), UnitsGetX(u), UnitsGetY(u),
                      u->mode < 16 ? kModes[u->mode] : "??", kind.c_str());
        *text += line;
        ++*total;
    }
}
} // namespace

int MxMonsterPopulate(int argc, char** argv)
{
    // Act 0 stands for "not given", which the option itself cannot produce, as its range starts at
    // 1.
    long seed = 1, act = 0, level = 2, difficulty = 0, players = 1;
    bool expansion = false;
    std::string data; // the archives beside mxtool by default
    // The arguments start at the command's first word, so "monster" is 0, "populate" is 1 and the
    // options begin at 2.
    int i = 2;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i)
    {
        const std::string opt = argv[i];
        // The flag without a value is tested first; every other option needs a following argument.
        // In the chain below each number option consumes its value, and an unknown name falls
        // through to `true`, which ends in the usage text.
        if (opt == "--expansion")
            expansion = true;
        else if (i + 1 >= argc)
            return sUsage();
        else if (opt == "--data")
            data = argv[++i];
        else if (opt == "--seed"         ? !MxNumberArg(argv[++i], 0, 0x7FFFFFFF, &seed)
                 : opt == "--act"        ? !MxNumberArg(argv[++i], 1, 5, &act)
                 : opt == "--level"      ? !MxNumberArg(argv[++i], 1, 32767, &level)
                 : opt == "--difficulty" ? !MxNumberArg(argv[++i], 0, 2, &difficulty)
                 : opt == "--players"    ? !MxNumberArg(argv[++i], 1, 8, &players)
                                         : true)
            return sUsage();
    }
    if (argc != i)
        return sUsage();
    MxGameTables loaded;
    std::string error;
    if (!MxOpenGameTables(data.c_str(), false, &loaded, &error))
        return std::fprintf(stderr, "refused: the game data: %s\n", error.c_str()), 1;
    const auto levelId = static_cast<std::int32_t>(level);
    if (levelId >= DataTblsGetLevelsCount() || !DataTblsGetLevelRecord(levelId))
        return std::fprintf(stderr, "refused: level %d is outside the levels table\n", levelId), 1;
    // Acts count from 0 here and from 1 on the command line: `--act 2` agrees with a level whose
    // levelAct is 1.
    const std::int32_t levelAct = DrlgGetActFromLevelId(levelId);
    if (act && act - 1 != levelAct)
        return std::fprintf(stderr, "refused: level %d is not in act %ld\n", levelId, act), 1;

    static SGAMEDATA game{};
    // The record is static, so it is cleared by hand to start each call from an empty game.
    game = SGAMEDATA{};
    MxToolGameStart(&game, static_cast<int>(difficulty), expansion, static_cast<std::uint32_t>(seed),
                    static_cast<std::uint32_t>(players));
    // From here on the game is running, so a refusal sets status instead of returning; every path
    // must reach MxToolGameEnd.
    int status = 0;
    std::string text;
    int total = 0, rooms = 0;
    Counts counts;
    DungeonRoom* start = nullptr;
    std::int32_t x = 0, y = 0;
    if (levelAct < 0 || levelAct >= GAME_ACTS || !LevelEnsureAct(&game, static_cast<std::uint8_t>(levelAct)))
        status = (std::fprintf(stderr, "refused: act %d cannot be made\n", levelAct + 1), 1);
    else
        start = MxToolFindLevelStart(game.acts[levelAct], levelId, &x, &y);
    if (!status && !start)
        status = (std::fprintf(stderr, "refused: level %d has no room to open\n", levelId), 1);
    if (!status)
    {
        DungeonAct* dact = game.acts[levelAct];
        DrlgLevel* dlevel = DrlgGetLevel(DungeonGetActDrlg(dact), levelId);
        std::set<std::uint32_t> printed;
        sPrintNew(&game, &printed, &text, &total, &counts); // placed before any room opened: none expected
        // Monsters found before the first room stay in `printed` but leave the text and the
        // totals, so the digest covers only what opening the rooms placed.
        text.clear(), total = 0, counts = Counts{};
        for (DrlgRoomRecord* r = dlevel ? dlevel->firstRoom : nullptr; r; r = r->nextInLevel)
        {
            // The reference comes first and publicRoom is looked at after it; a room still without
            // one is skipped and not counted.
            DungeonAddRoomRefAt(dact, levelId, r->tileRect.x, r->tileRect.y, nullptr);
            if (!r->publicRoom)
                continue;
            GamePopulateRoom(&game, r->publicRoom);
            ++rooms;
            // Printing right after each room groups the lines by room; ids are sorted within a
            // room, not over the whole level.
            sPrintNew(&game, &printed, &text, &total, &counts);
        }
    }
    if (!status)
    {
        // Hashes exactly the monster lines as printed, newlines included and the summary left out.
        // With no monsters it is the digest of empty input.
        ZSha1Context context;
        ZSha1Init(&context);
        ZSha1Update(&context, reinterpret_cast<const std::uint8_t*>(text.data()),
                    static_cast<std::uint32_t>(text.size()));
        std::uint8_t digest[ZSHA1_DIGEST_SIZE];
        ZSha1Final(&context, digest);
        std::fputs(text.c_str(), stdout);
        std::printf("populated: %d monsters in %d rooms (%d uniques, %d champions, %d superuniques)\n", total,
                    rooms, counts.uniques, counts.champions, counts.superuniques);
        std::printf("digest ");
        for (std::uint8_t b : digest)
            std::printf("%02x", b);
        std::printf("\n");
    }
    MxToolGameEnd(&game);
    return status;
}
