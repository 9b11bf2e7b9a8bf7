// The test client's dealings with the town and the things of the field: buying, selling and
// repairs at the NPCs' stores, and the shrines. The bot (see cmd_game_bot.cpp) feeds it the
// server's messages and runs its verbs through BotTownStep with what it knows of the world.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bot_nav_path.h"

struct BotTownUnit
{
    std::uint32_t id = 0, cls = 0;
    int x = 0, y = 0;
    bool foe = false; // a living monster that is no one's pet and no NPC
};

struct BotTownItem
{
    std::uint32_t id = 0;
    std::string code;
    std::uint8_t mode = 0, page = 0;
};

struct BotTownContext
{
    int frame = 0;
    int frameScale = 1; // frames of the bot's clock to one 40 ms frame
    bool havePosition = false;
    int x = 0, y = 0;
    int level = 0; // the level the player stands on, 0 while unknown
    std::uint32_t ownId = 0;
    std::vector<BotTownUnit> monsters, objects; // in sight
    std::vector<BotNavUnit> standing;           // the monsters a walk goes around
    std::vector<BotTownItem> held;              // the player's own items
    void* owner = nullptr;
    void (*send)(void* owner, const std::vector<std::uint8_t>& m) = nullptr;
    void (*line)(void* owner, const std::string& text) = nullptr;
    void (*say)(void* owner, const std::string& text) = nullptr; // a chat line to the game
};

enum class BotTownResult
{
    Waiting,
    Done,
    Failed,
};

// Every server message the bot reads passes here: store stock, store results, item stats
// (a change of durability or quantity is printed), shrines' answers.
void BotTownSeeMessage(const std::uint8_t* m, int length);

// The verbs: buy CODE [fill] [FRAMES] (fill tops up a stack the player holds as far as its gold
// goes), sell CODE [FRAMES] (worn items too), repair [FRAMES] (everything, at the first NPC
// that repairs), shrine [FRAMES] (operates the nearest shrine, prints its effect),
// hosttest NAME [ARGS] (the host's test command NAME, for a host started with --test-commands).
// An NPC the store verbs need that is not in sight is looked for where the level's presets
// put the townsfolk; a shrine not in sight at the level's shrine spots, then room by room. A
// foe that stands in the way of such a walk is fought.
bool BotTownIsVerb(const std::string& verb);
bool BotTownCheckArgs(const std::string& verb, const std::vector<std::string>& args);
BotTownResult BotTownStep(const std::string& verb, const std::vector<std::string>& args, const BotTownContext& c);
