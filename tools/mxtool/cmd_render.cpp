// mxtool render scene: a described scene drawn headless through the game's renderer.
// mxtool render level: a generated level's floor and wall pieces drawn the same way, whole.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/archive/archive.h"
#include "command.h"
#include "level_data.h"
#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_status.h"
#include "levels/dungeon.h"
#include "render_scene.h"
#include "tables/data_tbls.h"
#include "tables/levels.h"

namespace
{
// Draws either a scene description or a whole generated level into a PPM file, without a window.
// Both forms end in a ScenePicture that SceneWritePpm stores. The level form first opens the game
// data, reads the act's palette, creates the act and builds the level's rooms; sCollect then turns
// the rooms' tiles into pieces placed in the picture. That order matters, as each step uses what
// the one before it set up. The act has to live until the picture is done and is freed at the end.
constexpr const char* kUsage =
    "usage: mxtool render scene SCENE OUT.ppm\n"
    "       mxtool render level [--act A] [--seed N] [--level L] [--shrink K] DATA OUT.ppm\n"
    "The level form creates act A (1-5, default 1) from game seed N (default 1), builds every\n"
    "room of level L (default the act's town) and draws their floors and walls in the act's\n"
    "palette, the picture made K times smaller (default 4) than the level's pixels. It prints\n"
    "the picture's size and how many pieces it drew, and how many of them have no art or are\n"
    "the stand-in for a tile no file holds.\n";

int sUsage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// The scene's own folder is passed along with its text: "a/b.txt" gives "a", and a bare "b.txt"
// gives ".".
int sScene(const char* scenePath, const char* outPath)
{
    std::ifstream in(scenePath, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "mxtool render: %s: cannot open\n", scenePath);
        return 1;
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::string folder = scenePath;
    const auto slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    ScenePicture picture;
    std::string error;
    // The picture is written only if it was rendered, and error then holds the message of
    // whichever of the two failed.
    if (!SceneRender(text, folder, &picture, &error) || !SceneWritePpm(picture, outPath, &error))
    {
        std::fprintf(stderr, "mxtool render: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Base 0 lets strtol take hexadecimal and octal too: "0x10" is 16 and "010" is 8. *out is written
// even when the text is refused, so callers must look at the result first.
bool sNumber(const char* text, long* out)
{
    char* end = nullptr;
    *out = std::strtol(text, &end, 0);
    // Refuses an empty text and anything left over after the number, such as "12x".
    return *text && end && *end == 0;
}

// The act's colours as the game data holds them (pal.dat: 256 RGB triples).
bool sActPalette(long act, std::vector<std::uint8_t>* rgb)
{
    const std::string name = "DATA\\GLOBAL\\PALETTE\\ACT" + std::to_string(act) + "\\pal.dat";
    void* buffer = nullptr;
    DWORD size = 0;
    if (!ZFileLoadFile(name.c_str(), &buffer, &size, 0, nullptr))
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // 256 colours of 3 bytes make 768. A longer file is accepted and its first 768 bytes are used;
    // a shorter one leaves *rgb alone.
    const bool whole = size >= 768;
    if (whole)
        rgb->assign(bytes, bytes + 768);
    // The loaded buffer is released on both outcomes, after the colours were copied out.
    ZFileUnloadFile(buffer);
    return whole;
}

// What sCollect gathers from a level. The two counters cover floors and walls together, and one
// piece can add to both.
struct Pieces
{
    std::vector<ScenePiece> floors, walls;
    int withoutArt = 0, fallback = 0;
};

// Subtracting the origin moves the tiles' screen positions into the picture, whose top left corner
// is 0, 0. Rooms without tiles and entries without a tile add nothing, not even to the counters.
void sCollect(const DrlgLevel* level, int originX, int originY, Pieces* pieces)
{
    for (const DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
    {
        const RoomTiles* t = room->roomTiles;
        if (!t)
            continue;
        for (int list : {ROOM_TILES_FLOORS, ROOM_TILES_WALLS})
            for (std::uint32_t i = 0; i < t->used[list]; ++i)
            {
                const TileEntry& e = t->entries[list][i];
                if (!e.tile)
                    continue;
                // A tile without blocks is counted but still handed on as a piece, so it is part
                // of the printed floor and wall totals.
                pieces->withoutArt += e.tile->blockCount == 0;
                // The stand-in for a missing key is a tile of another orientation than asked for.
                pieces->fallback += e.tile->keyA != e.orientation;
                ScenePiece p{const_cast<TileRecord*>(e.tile), e.screenX - originX, e.screenY - originY};
                (list == ROOM_TILES_FLOORS ? pieces->floors : pieces->walls).push_back(p);
            }
    }
    // Back to front, as the walls overlap.
    std::stable_sort(pieces->walls.begin(), pieces->walls.end(),
                     [](const ScenePiece& a, const ScenePiece& b) { return a.y < b.y; });
}

// Returns 2 for a bad command line and 1 for a failed step. Until the act exists a failure can
// return at once; after that it must go through status, so that the act is freed.
int sLevel(int argc, char** argv)
{
    // A negative levelId means that no level was chosen; the act's town takes its place once the
    // data is open.
    long act = 1, seed = 1, levelId = -1, shrink = 4;
    const char* paths[2] = {};
    int pathCount = 0;
    for (int i = 2; i < argc; ++i)
    {
        // Picks the variable an option fills, so one piece of code below reads the number for all
        // four.
        long* target = std::strcmp(argv[i], "--act") == 0      ? &act
                       : std::strcmp(argv[i], "--seed") == 0   ? &seed
                       : std::strcmp(argv[i], "--level") == 0  ? &levelId
                       : std::strcmp(argv[i], "--shrink") == 0 ? &shrink
                                                               : nullptr;
        if (target)
        {
            if (++i >= argc || !sNumber(argv[i], target))
                return sUsage();
        }
        else if (argv[i][0] != '-' && pathCount < 2)
            paths[pathCount++] = argv[i];
        else
            return sUsage();
    }
    // The seed must fit 32 bits, as it is passed on as std::uint32_t.
    if (pathCount != 2 || act < 1 || act > DRLG_ACTS || seed < 0 || seed > 0xFFFFFFFFl || shrink < 1 ||
        shrink > 64)
        return sUsage();
    // The game's calls count acts from 0, while the command line and the palette's folder name
    // count from 1.
    const auto actIndex = std::uint8_t(act - 1);
    LevelData data;
    std::string error;
    if (!data.Open(paths[0], &error))
        return std::fprintf(stderr, "mxtool render: %s\n", error.c_str()), 1;
    std::vector<std::uint8_t> rgb;
    if (!sActPalette(act, &rgb))
        return std::fprintf(stderr, "mxtool render: no palette of act %ld in %s\n", act, paths[0]), 1;
    // Needed even when --level is given, because DungeonAllocAct takes the town's id as well.
    const std::int32_t town = DungeonGetTownLevelId(actIndex);
    if (levelId < 0)
        levelId = town;
    // The range is tested first, so the two lookups see only ids from 1 to below the count.
    if (levelId < 1 || levelId >= DataTblsGetLevelsCount() ||
        DrlgGetActFromLevelId(std::int32_t(levelId)) != actIndex ||
        !DataTblsGetLevelDefRecord(std::int32_t(levelId)))
        return std::fprintf(stderr, "mxtool render: level %ld is not a level of act %ld\n", levelId, act), 1;
    DungeonAct* dungeon =
        DungeonAllocAct(actIndex, std::uint32_t(seed), 0, nullptr, 0, 0, std::uint32_t(town), nullptr, nullptr);
    if (!dungeon)
        return std::fprintf(stderr, "mxtool render: %s\n", DungeonGetLastError()), 1;
    DrlgAct* drlg = DungeonGetActDrlg(dungeon);
    DrlgLevel* level = DrlgGetLevel(drlg, std::int32_t(levelId));
    // Creating the act may leave the level without rooms; it is set up here only in that case.
    if (!level->firstRoom)
        DrlgInitLevel(level);
    // A room that fails leaves its message in drlg->error, which stops the loop before the next
    // room is built.
    for (DrlgRoomRecord* room = level->firstRoom; room && !drlg->error[0]; room = room->nextInLevel)
        DrlgRoomEnsureBuilt(room);
    int status = 0;
    // The comma sets status to 1 after printing and lets control go on to DungeonFreeAct.
    if (drlg->error[0])
        status = (std::fprintf(stderr, "mxtool render: %s\n", drlg->error), 1);
    else
    {
        // The level's diamond with the far edge's row and column, which its rooms lay too, and
        // room above its far corner for the walls standing there.
        const DrlgRect& r = level->tileRect;
        constexpr int kAbove = 240;
        const int cellsX = r.width + 1, cellsY = r.height + 1;
        // The left edge comes from the cell with the smallest x - y, less one more step of 80. For
        // a level at 0, 0 of 8 by 8 tiles there are 9 cells each way, so originX is (0 - 8 - 1) *
        // 80 = -720 and originY is -240.
        const int originX = (r.x - (r.y + cellsY - 1) - 1) * 80;
        const int originY = (r.x + r.y) * 40 - kAbove;
        Pieces pieces;
        sCollect(level, originX, originY, &pieces);
        // With the same 9 by 9 cells the picture is 18 * 80 = 1440 wide and 18 * 40 + 240 = 960
        // high, before shrinking.
        const int width = (cellsX + cellsY) * 80, height = (cellsX + cellsY) * 40 + kAbove;
        ScenePicture picture;
        // The summary line is printed only once the file has been written, so its presence on
        // stdout means there is a picture.
        if (!SceneRenderPieces(pieces.floors, pieces.walls, width, height, int(shrink), rgb, &picture, &error) ||
            !SceneWritePpm(picture, paths[1], &error))
            status = (std::fprintf(stderr, "mxtool render: %s\n", error.c_str()), 1);
        else
            std::printf("level %ld tiles %d %d picture %d %d above %d shrink %ld floors %zu walls %zu "
                        "without-art %d fallback %d\n",
                        levelId, r.width, r.height, picture.width, picture.height, kAbove, shrink,
                        pieces.floors.size(), pieces.walls.size(), pieces.withoutArt, pieces.fallback);
    }
    // Pieces, which was filled from the act's rooms, belongs to the block above and is already
    // gone here.
    DungeonFreeAct(dungeon);
    return status;
}

// The scene form needs its exact argument count, while the level form is passed on as it is and
// sLevel checks the rest.
int sRender(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "scene") == 0)
        return sScene(argv[2], argv[3]);
    if (argc >= 2 && std::strcmp(argv[1], "level") == 0)
        return sLevel(argc, argv);
    return sUsage();
}
} // namespace

MX_COMMAND(
    render, "render",
    "render scene SCENE OUT.ppm | render level [--act A] [--seed N] [--level L] [--shrink K] DATA OUT.ppm   "
    "a described scene or a generated level drawn headless by the game's renderer",
    sRender);
