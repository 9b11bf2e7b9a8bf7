// The item cube: its own grid page holds the items a recipe of the cube table turns into
// up to three new ones. A transmutation is all or nothing: every output is made and known
// to fit before any input is destroyed, so a recipe that cannot finish changes nothing.
#pragma once

#include <cstdint>
#include "proto/client_commands.h"

struct SGAMEDATA;
struct Unit;
struct Inventory;
struct CubeMainRecord;

inline constexpr std::uint8_t CUBE_PAGE = 3;
inline constexpr int CUBE_TRACKED_ITEMS = 47;
inline constexpr std::uint32_t CUBE_SOUND_DONE = 4;
inline constexpr std::uint32_t CUBE_SOUND_REFUSED = 19;
inline constexpr std::uint32_t CUBE_SOUND_PORTAL_REFUSED = 20;

// One per output: the input item it works on, the class it makes (-1 none) and the input's level.
struct CubeMatchResult
{
    Unit* item;
    std::int32_t itemClass;
    std::int32_t itemLevel;
};

// Special outputs 1-3: non-zero when something was made.
using CubeSpecialOutputFn = int (*)(SGAMEDATA* game, Unit* player);
extern const CubeSpecialOutputFn CubeSpecialOutputTable[3];

// The local day used by the dated recipes, replaceable for tests (null: the clock's).
struct CubeLocalDay
{
    int dayOfMonth; // 1-31
    int dayOfWeek;  // 0 (Sunday) to 6
};
void CubeSetClock(CubeLocalDay (*clock)());

// Runs the first recipe that matches the player's cube: 1 when it made its outputs.
int PlrTradeTransmute(SGAMEDATA* game, Unit* player);
// 1 when the input is satisfied; marks the items it used.
int PlrTradeMatchCubeInput(SGAMEDATA* game, Inventory* inventory, const CubeMainRecord* recipe, int input,
                           CubeMatchResult* results, std::uint8_t* used);
// 1 when the outputs were made and the cube's items replaced by them; 0 leaves all untouched.
int PlrTradeMakeCubeOutputs(SGAMEDATA* game, Unit* player, const CubeMainRecord* recipe, CubeMatchResult* results,
                            int destroyInputs);
// A random spawnable class of the item type up to the level; 0 when none.
std::int32_t PlrTradePickRandomItemClass(SGAMEDATA* game, std::int32_t level, std::int32_t itemType);

// Puts the cursor item into the cube's grid: 1 once the placement was attempted.
int ItemModePutIntoCube(SGAMEDATA* game, Unit* player, std::uint32_t itemId, std::uint32_t boxId, int* outReason);
int CCmdItemCmd2A(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
