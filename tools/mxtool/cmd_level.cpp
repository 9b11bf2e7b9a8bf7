// mxtool level gen [--seed N] [--act A] [--level L] [--order O] [--rebuild] DATA: creates an
// act from the game data as the server does and prints a canonical dump of its levels and
// rooms, ending with the SHA-1 of the dump, so that two runs (or two builds) can be compared
// by one line; each room line carries a digest of its tiles and collision map, which must
// not depend on the order the rooms were built in.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/sha1.h"
#include "command.h"
#include "level_data.h"
#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_generators.h"
#include "levels/drlg/drlg_status.h"
#include "levels/dungeon.h"
#include "levels/tiles/room_tiles.h"
#include "server/act_rooms.h"
#include "world/room_digest.h"
#include "tables/seed.h"
#include "tables/data_tbls.h"
#include "tables/levels.h"

namespace
{
// Creates one act through the dungeon code, builds the rooms of its levels in a chosen order and
// describes the result as text. sGen parses the options, opens the data, allocates the act and
// hands it to sGenerate, which initialises, builds, optionally rebuilds and then dumps each level
// in turn. The text gathers in a Dump and is printed with its digest only if everything succeeded,
// so a refusal shows just its reason. Building reports failure through the act's shared error
// text, which is tested between steps.
constexpr const char* kUsage =
    "usage: mxtool level gen [--seed N] [--act A] [--level L] [--order O] [--rebuild] DATA\n"
    "DATA is a game data archive, or a folder laid out as the program folder (DATA\\GLOBAL\\...).\n"
    "Creates act A (1-5, counted from 1; default 1) from game seed N (default 1) and generates\n"
    "every level of the act (or level L only), then prints one line for the act, one per level\n"
    "and one per room, and a last line \"digest <sha1 of the lines before>\". A refused\n"
    "generation prints its reason and exits 1.\n"
    "O is the order the rooms of a level are built in: list (the level's room list, the\n"
    "default), rings (as the server does around a player standing in each room in turn),\n"
    "reverse, or shuffle:SEED. --rebuild frees every room once built and builds them again in\n"
    "the reverse order. Each room line ends with \"tiles T map M\": digests of its tile entries\n"
    "and of the collision map they give.\n";

// Affects building only: the dump follows the level's own room list, so runs with different orders
// can be compared line by line.
enum class BuildOrder
{
    List,
    Rings,
    Reverse,
    Shuffle,
};

struct GenOptions
{
    // Negative means no filter; the tests ask for 0 or more.
    long onlyLevel = -1;
    BuildOrder order = BuildOrder::List;
    std::uint32_t shuffleSeed = 0;
    bool rebuild = false;
};

// Exit status 2 marks a bad command line, while a refused generation gives 1.
int sUsage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

struct Dump
{
    std::string text;
    // The attribute counts the hidden this pointer as argument 1, so the format is 2 and the
    // values start at 3. At most 511 characters of a line are kept.
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char buffer[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        text += buffer;
        text += '\n';
    }
};

// Base 0 accepts other notations: "0x10" is 16 and "010" is 8. The output is written even when the
// text is refused, so callers must drop it on false.
bool sNumber(const char* text, long* out)
{
    char* end = nullptr;
    *out = std::strtol(text, &end, 0);
    // The first test refuses an empty text, for which end would already stand on the terminator.
    return *text && end && *end == 0;
}

// Writes one line in two calls, the counts first and the digests after; a room without tile data
// shows zero walls, floors and shadows.
void sDumpRoom(Dump& dump, const DrlgRoomRecord* room)
{
    const RoomTiles* t = room->roomTiles;
    std::uint32_t warps = 0;
    for (const WarpLink* w = room->warpLinks; w; w = w->next)
        ++warps;
    std::uint32_t units = 0;
    for (const PresetUnit* u = room->presetUnits; u; u = u->next)
        ++units;
    dump.line("room %d %d %d %d kind %u preset - status %u flags %08x walls %u floors %u shadows %u warps %u "
              "near %u "
              "units %u",
              room->tileRect.x, room->tileRect.y, room->tileRect.width, room->tileRect.height, room->kind,
              room->status, room->flags, t ? t->used[ROOM_TILES_WALLS] : 0, t ? t->used[ROOM_TILES_FLOORS] : 0,
              t ? t->used[ROOM_TILES_SHADOWS] : 0, warps, room->nearCount, units);
    RoomDigest digest;
    // Both stay "-" when the room has no public room or no digest can be made of it.
    char tiles[17] = "-", map[17] = "-";
    if (room->publicRoom && RoomDigestOf(room->publicRoom, &digest))
    {
        RoomDigestHex(digest.tiles, tiles);
        RoomDigestHex(digest.map, map);
    }
    // Takes off the newline the call above added, so the digests continue the same line. No other
    // dump.line may come between the two.
    dump.text.pop_back();
    dump.line(" tiles %s map %s", tiles, map);
}

void sDumpLevel(Dump& dump, const DrlgLevel* level)
{
    // A missing generator and one without a generate function are told apart in the note that ends
    // the level's line.
    const DrlgLevelGenerator* generator = DrlgGetLevelGenerator(level->drlgType);
    std::string note;
    if (!generator)
        note = " generator none";
    else if (!generator->generate)
        note = std::string(" generator ") + generator->name + " pending (built by a later unit)";
    else
        note = std::string(" generator ") + generator->name;
    dump.line("level %d type %d drlg %d rect %d %d %d %d rooms %u seed %08x:%08x special %u entries %u%s",
              level->levelId, level->levelType, level->drlgType, level->tileRect.x, level->tileRect.y,
              level->tileRect.width, level->tileRect.height, level->roomCount, level->seed.low, level->seed.high,
              level->specialCount, level->entryCount, note.c_str());
    // Walks the level's list and not the build order; otherwise the digest would change with
    // --order.
    for (const DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
        sDumpRoom(dump, room);
}

// Copies the room pointers into a vector, which sGenerate uses again for freeing and rebuilding.
// Rings keeps list order here, as its difference lies in how sBuildRooms visits each room.
std::vector<DrlgRoomRecord*> sRoomsInOrder(DrlgLevel* level, const GenOptions& options)
{
    std::vector<DrlgRoomRecord*> rooms;
    for (DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
        rooms.push_back(room);
    if (options.order == BuildOrder::Reverse)
        std::reverse(rooms.begin(), rooms.end());
    else if (options.order == BuildOrder::Shuffle)
    {
        Seed seed;
        // Mixing in the level id gives each level its own sequence that is still repeatable: seed
        // 5 starts level 1 from 4 and level 3 from 6.
        SeedInitLow(&seed, options.shuffleSeed ^ std::uint32_t(level->levelId));
        // Shuffles from the back, relying on SeedRandom to give an index below i. With three
        // rooms, rooms[2] swaps with one of 0-2, then rooms[1] with one of 0-1; a list of one or
        // none stays as it is.
        for (std::size_t i = rooms.size(); i > 1; --i)
            std::swap(rooms[i - 1], rooms[std::size_t(SeedRandom(&seed, std::int32_t(i)))]);
    }
    return rooms;
}

// Builds the rooms: one by one, or through the status rings of a player standing in each
// room in turn (a server act keeps what it built when the player moves on).
void sBuildRooms(DrlgAct* drlg, const std::vector<DrlgRoomRecord*>& rooms, BuildOrder order)
{
    for (DrlgRoomRecord* room : rooms)
    {
        // Stops at the first failure and returns without a status; the caller must look at the
        // error text itself.
        if (drlg->error[0])
            return;
        if (order == BuildOrder::Rings)
        {
            // The reference is given back at once, so one room's visit ends before the next
            // begins.
            DrlgRoomAddStatusRef(room, 0);
            DrlgRoomReleaseStatusRef(room, 0);
        }
        else
            DrlgRoomEnsureBuilt(room);
    }
}

// Returns 0, or 1 after printing the reason. On 1 the dump may already hold some levels, and sGen
// discards it.
int sGenerate(DungeonAct* act, const GenOptions& options, Dump& dump)
{
    const long onlyLevel = options.onlyLevel;
    DrlgAct* drlg = DungeonGetActDrlg(act);
    const DungeonEnv* env = act->env;
    // May be null, in which case the three tile keys are printed as -1.
    const TileRecord* tile = act->actTile.tile;
    // The act is printed counted from 0, so --act 1 gives "act 0".
    dump.line("act %u seed %u actSeed %u random %u %u actBit %u tile %d %d %d env %u %u %d %d %u %u %u",
              act->actIndex, act->seed, drlg->actSeed, drlg->randomLevelId1, drlg->randomLevelId2, drlg->actBit,
              tile ? int(tile->keyA) : -1, tile ? int(tile->keyB) : -1, tile ? int(tile->keyC) : -1, env->period,
              env->phase, env->time, env->intensity, env->red, env->green, env->blue);
    const std::int32_t count = DataTblsGetLevelsCount();
    for (std::int32_t id = 1; id < count; ++id)
    {
        // Skips ids outside the filter, levels of other acts and ids without a definition record.
        if ((onlyLevel >= 0 && id != onlyLevel) || DrlgGetActFromLevelId(id) != act->actIndex ||
            !DataTblsGetLevelDefRecord(id))
            continue;
        DrlgLevel* level = DrlgGetLevel(drlg, id);
        // A level that already has rooms is not initialised a second time.
        if (!level->firstRoom)
            DrlgInitLevel(level);
        // Must follow the initialisation, since the list is empty before it.
        std::vector<DrlgRoomRecord*> rooms = sRoomsInOrder(level, options);
        sBuildRooms(drlg, rooms, options.order);
        if (options.rebuild && !drlg->error[0])
        {
            // All rooms are freed before the first is built again, so the second pass cannot mix
            // with rooms left from the first.
            for (DrlgRoomRecord* room : rooms)
                RoomTilesFreeRoom(room, 0);
            // Reverses whatever order the first pass used; after --order reverse the second pass
            // runs in list order.
            std::reverse(rooms.begin(), rooms.end());
            // List here means one by one in the vector's order, so the second pass is direct even
            // after rings.
            sBuildRooms(drlg, rooms, BuildOrder::List);
        }
        // A ring may have left a room of the list unbuilt (none does today); build the rest.
        for (DrlgRoomRecord* room = level->firstRoom; room && !drlg->error[0]; room = room->nextInLevel)
            DrlgRoomEnsureBuilt(room);
        // Tested before the dump, so a level that failed part way is not described. The comma
        // prints the reason and then yields 1.
        if (drlg->error[0])
            return std::printf("refused: %s\n", drlg->error), 1;
        sDumpLevel(dump, level);
    }
    // The loop passes silently over a level of another act or beyond the table, so that case is
    // refused here. The count is tested first, and the act is printed counted from 1, as --act
    // takes it.
    if (onlyLevel >= 0 && (onlyLevel >= count || DrlgGetActFromLevelId(std::int32_t(onlyLevel)) != act->actIndex))
        return std::printf("refused: level %ld is not a level of act %u\n", onlyLevel, act->actIndex + 1u), 1;
    return 0;
}

bool sParseOrder(const char* text, GenOptions* options)
{
    const std::string t = text;
    if (t == "list" || t == "rings" || t == "reverse")
    {
        options->order = t == "list" ? BuildOrder::List : t == "rings" ? BuildOrder::Rings : BuildOrder::Reverse;
        return true;
    }
    long seed = 0;
    // The seed starts after the 8 characters of "shuffle:" and must fit 32 bits; the options
    // change only once it has passed.
    if (t.rfind("shuffle:", 0) != 0 || !sNumber(text + 8, &seed) || seed < 0 || seed > 0xFFFFFFFFl)
        return false;
    options->order = BuildOrder::Shuffle;
    options->shuffleSeed = std::uint32_t(seed);
    return true;
}

int sGen(int argc, char** argv)
{
    long seed = 1, act = 1;
    GenOptions options;
    const char* data = nullptr;
    for (int i = 2; i < argc; ++i)
    {
        // Points at the variable a numeric option fills, or null for any other word, so the three
        // options share one value check.
        long* target = std::strcmp(argv[i], "--seed") == 0    ? &seed
                       : std::strcmp(argv[i], "--act") == 0   ? &act
                       : std::strcmp(argv[i], "--level") == 0 ? &options.onlyLevel
                                                              : nullptr;
        if (target)
        {
            // Steps onto the value before testing, so an option at the end of the line gives the
            // usage text.
            if (++i >= argc || !sNumber(argv[i], target))
                return sUsage();
        }
        else if (std::strcmp(argv[i], "--order") == 0)
        {
            if (++i >= argc || !sParseOrder(argv[i], &options))
                return sUsage();
        }
        else if (std::strcmp(argv[i], "--rebuild") == 0)
            options.rebuild = true;
        else if (!data && argv[i][0] != '-')
            data = argv[i];
        else
            return sUsage();
    }
    if (!data || act < 1 || act > DRLG_ACTS || seed < 0 || seed > 0xFFFFFFFFl)
        return sUsage();
    // The dungeon code counts acts from 0. The index is taken here because the DungeonAct pointer
    // below hides the number under the same name.
    const long actIndex = act - 1;
    // Rooms get their collision maps as the server's do, for the room digests.
    LevelInstallRoomHooks();
    // Opened before the act is made and alive until sGen returns, so the data outlasts the act,
    // which is freed inside the block below.
    LevelData levelData;
    std::string error;
    if (!levelData.Open(data, &error))
        return std::printf("refused: %s\n", error.c_str()), 1;
    int status = 0;
    Dump dump;
    if (DungeonAct* act =
            DungeonAllocAct(std::uint8_t(actIndex), std::uint32_t(seed), 0, nullptr, 0, 0,
                            std::uint32_t(DungeonGetTownLevelId(std::int32_t(actIndex))), nullptr, nullptr))
    {
        status = sGenerate(act, options, dump);
        // Freed on failure too, as sGenerate returns a status and leaves the act to its caller.
        DungeonFreeAct(act);
    }
    else
        status = (std::printf("refused: %s\n", DungeonGetLastError()), 1);
    if (status == 0)
    {
        ZSha1Context context;
        ZSha1Init(&context);
        // Hashes exactly the bytes printed before the digest line, the last newline included.
        ZSha1Update(&context, reinterpret_cast<const std::uint8_t*>(dump.text.data()),
                    static_cast<std::uint32_t>(dump.text.size()));
        std::uint8_t digest[ZSHA1_DIGEST_SIZE];
        ZSha1Final(&context, digest);
        std::fputs(dump.text.c_str(), stdout);
        std::printf("digest ");
        for (std::uint8_t b : digest)
            std::printf("%02x", b);
        std::printf("\n");
    }
    return status;
}

int sRun(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "gen") == 0)
        return sGen(argc, argv);
    return sUsage();
}
} // namespace

MX_COMMAND(
    level, "level",
    "level gen [--seed N] [--act 1-5] [--level L] [--order list|rings|reverse|shuffle:SEED] [--rebuild] DATA",
    sRun);
