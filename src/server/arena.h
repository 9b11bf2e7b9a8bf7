// The game's arena record: the game option word, from which the server reads its
// game-wide switches, and the kill scores of the players.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct GameClient;
struct Unit;

// The bits a creator may set. ARENA_SCORES_CHANGED (0x400) is not among them, so a new arena
// starts with no score news.
inline constexpr std::uint32_t ARENA_OPTION_MASK = 0x3179C7;
inline constexpr std::uint32_t ARENA_FIXED_ACTS = 0x2;
inline constexpr std::uint32_t ARENA_RUNNING = 0x4;
inline constexpr std::uint32_t ARENA_CLASS_FROM_TEMPLATE = 0x100;
// Running state rather than an option: ArenaScore sets it and ArenaClearChanged takes it out.
inline constexpr std::uint32_t ARENA_SCORES_CHANGED = 0x400;
inline constexpr std::uint32_t ARENA_HARDCORE = 0x800;
inline constexpr std::uint32_t ARENA_NO_PARTY_SCREEN = 0x10000;
// Also the number of record slots; a further player goes unscored.
inline constexpr int ARENA_MAX_PLAYERS = 8;

// One player's score in this game. The unit pointer is the key and is not owned, so the record
// should be freed before the unit goes away.
struct ArenaPlayer
{
    Unit* player; // null: free slot
    std::uint32_t score;
    // Nonzero once ArenaScore has touched the score; ArenaClearPlayerChanged resets it.
    std::uint32_t changed;
};

struct GameArena
{
    std::uint32_t startLevel;
    // Picks the arena table row whose values ArenaScore adds.
    std::uint32_t arenaKind;
    std::uint32_t optionWord;
    std::uint8_t startByte;
    // The players' records live here rather than in the player data, found by unit.
    ArenaPlayer players[ARENA_MAX_PLAYERS];
};

// The numbers index the value array in ArenaScore, and ARENA_MONSTER_DEATH is the upper bound it
// checks. A new event needs changes in both places.
enum ArenaEvent
{
    ARENA_SUICIDE = 0,
    ARENA_PLAYER_KILL = 1,
    ARENA_PLAYER_KILL_PERCENT = 2,
    ARENA_MONSTER_KILL = 3,
    ARENA_PLAYER_DEATH = 4,
    ARENA_PLAYER_DEATH_PERCENT = 5,
    ARENA_MONSTER_DEATH = 6,
};

void ArenaCreate(SGAMEDATA* game, std::uint32_t optionWord, std::uint8_t startByte);
void ArenaFree(SGAMEDATA* game);
void ArenaCreatePlayerRecord(SGAMEDATA* game, Unit* player);
void ArenaFreePlayerRecord(SGAMEDATA* game, Unit* player);
ArenaPlayer* ArenaFindPlayer(SGAMEDATA* game, const Unit* player);
std::uint32_t ArenaGetFlags(SGAMEDATA* game);
int ArenaTestFlags(SGAMEDATA* game, std::uint32_t mask);
int ArenaHasFlag2(SGAMEDATA* game);
int ArenaHasFlag4(SGAMEDATA* game);
int ArenaHasFlag100(SGAMEDATA* game);
int ArenaHasFlag10000(SGAMEDATA* game);
std::uint32_t ArenaGetStartLevel(SGAMEDATA* game);
std::uint8_t ArenaGetStartByte(SGAMEDATA* game);
int ArenaQueryZero();
void ArenaScoreKill(SGAMEDATA* game, Unit* killer, Unit* victim);
void ArenaScore(SGAMEDATA* game, Unit* player, Unit* other, int event);
void ArenaClearPlayerChanged(SGAMEDATA* game, Unit* player);
void ArenaClearChanged(SGAMEDATA* game);
void ArenaUpdateClient(SGAMEDATA* game, GameClient* client);
void ArenaSendAllScores(SGAMEDATA* game, GameClient* client);
