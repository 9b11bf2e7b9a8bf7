// The test client's way through a level: the act rebuilt from the seed the server sent, as a
// client rebuilds the world it draws, the level's rooms joined into one walk grid from their collision maps, a
// shortest path to a warp and the straight legs the client walks it by. The bot (see
// cmd_game_bot.cpp) feeds it the server's messages and runs its verbs through BotNavStep.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bot_nav_path.h"

// One warp of a level: its id (the class of its tile unit), where its unit stands and the
// level it leads to.
struct BotNavWarp
{
    int warpId = 0;
    BotNavPoint at;
    int toLevel = 0;
};

// What the bot tells the navigation of itself each step, and what it may ask of the bot.
struct BotNavContext
{
    int frame = 0;
    bool havePosition = false;
    int x = 0, y = 0;
    int level = 0;                    // the level the bot stands on, 0 while unknown
    int frameScale = 1;               // frames of the bot's clock to one 40 ms frame
    std::vector<BotNavUnit> monsters; // they stand in the way as the server has them
    void* owner = nullptr;            // handed back to the calls below
    void (*run)(void* owner, int x, int y) = nullptr;
    void (*useWarp)(void* owner, std::uint32_t unitId) = nullptr;
    void (*line)(void* owner, const std::string& text) = nullptr;
    // A chat line to the game, and the next line heard from a name (false when none waits).
    void (*say)(void* owner, const std::string& text) = nullptr;
    bool (*takeHeard)(void* owner, const std::string& name, std::string* text) = nullptr;
};

// A room's digests as the host's test commands give them (the first bytes in hexadecimal) and
// its tiles-only map, row by row.
struct BotNavRoomDigest
{
    std::string tiles, map;
    int subX = 0, subY = 0, subW = 0, subH = 0;
    std::vector<std::uint16_t> masks;
};
struct DungeonRoom;

enum class BotNavResult
{
    Waiting,
    Done,
    Failed,
};

// Every server message the bot reads passes here first (the act's seed, warp units in view).
void BotNavSeeMessage(const std::uint8_t* m, int length);
// The verbs: towarp LEVEL [FRAMES], takewarp [FRAMES], cross [FRAMES], walkto X Y [FRAMES] (to
// within 2 subtiles of the point, or of the open point beside it), and digests [FRAMES]:
// every room of the level the host has built compared with the one rebuilt here (the host
// runs with --test-commands); a difference names the room and its first differing subtile.
// The skills table's names by skill id, from the sample data beside the program; empty when
// the data is missing.
const std::vector<std::string>& BotNavSkillNames();
// The sample data's tables loaded (once, as the verbs load them); false when they are missing.
bool BotNavLoadTables();

// A unit a level's presets place (the townsfolk, a shrine spot's shrine): its class as the
// presets name it and where it starts.
struct BotNavSpot
{
    int cls = 0;
    BotNavPoint at;
};
// The preset units of a type (1 monsters, 2 objects) of a level, the centres of its rooms, and
// the legs of a walk on it from one point to within reach of another around the monsters
// given (empty when there is no way); a level that is refused (or whose act is not known yet)
// has none.
std::vector<BotNavSpot> BotNavPresetSpots(int levelId, int unitType);
std::vector<BotNavPoint> BotNavRoomCentres(int levelId);
std::vector<BotNavPoint> BotNavLegsTo(int levelId, BotNavPoint from, BotNavPoint to, int reach,
                                      const std::vector<BotNavUnit>& monsters);
// The footprint pattern a monster of the class stands with on the server (0 for a class the
// tables lack); see BotNavShutUnit.
int BotNavMonsterPattern(int cls);

bool BotNavIsVerb(const std::string& verb);
bool BotNavCheckArgs(const std::string& verb, const std::vector<std::string>& args);
BotNavResult BotNavStep(const std::string& verb, const std::vector<std::string>& args, const BotNavContext& c);
// Frees the rebuilt act and the tables it needed.
void BotNavClose();
