// The server's start and end and each game's: GameServerInit makes the server's own
// installs (run once the tables are loaded), GameCreateGame builds a game with every
// subsystem's part of it, GameCloseGame frees them in the reverse order.
#pragma once

#include <cstdint>

#include "server/game_table.h"

int GameServerInit();
int GameServerShutdown();
void GameSetFixedSeed(std::uint32_t value); // all ones: a seed drawn per game
// Every game's seed: fixed to value (any value, all ones too), or drawn per game.
void GameSetSeed(bool fixed, std::uint32_t value);
// A replay's game: the seed value and the seed record's two words the recorded game began with
// (GameSetSeed and GameSetFixedSeed end it).
void GameSetReplaySeed(std::uint32_t value, std::uint32_t low, std::uint32_t high);
// The seed value and the seed record's words the last game made began with; false before one.
bool GameGetStartSeed(std::uint32_t* value, std::uint32_t* low, std::uint32_t* high);
// Every game's difficulty (0-2) whatever its creator asks; any other value gives theirs.
void GameSetDifficulty(int difficulty);

void GameCreateGame(std::int32_t clientId, const char* name, std::uint8_t gameType, std::uint8_t charClass,
                    const char* charName, std::uint32_t optionWord, std::uint8_t startByte,
                    std::uint8_t difficulty, std::uint8_t localeByte);
void GameCloseGame(HSGAMEDATA handle);

// Parts of a game that later subsystems own (acts, monster and object regions, parties,
// stores, quests, timed events). Each hook is optional; without it the part is not built
// and the game simply has none of it.
struct GameContentHooks
{
    void (*create)(SGAMEDATA* game); // after the client record, before the number is registered
    void (*free)(SGAMEDATA* game);   // before the clients are freed
    void (*freeAct)(SGAMEDATA* game, int act);
};
void GameSetContentHooks(const GameContentHooks* hooks);
GameContentHooks GameGetContentHooks(); // so that a later part can wrap the ones set
