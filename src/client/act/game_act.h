// The act the client builds from the server's load message (its own copy of the server's
// levels and rooms, made from the same seed), the rooms the server tells it of, and the
// game's flags from the server (difficulty, expansion, ladder).
#pragma once

#include <cstdint>

struct DungeonAct;

DungeonAct* ClientGetAct();
// Frees the previous act and builds the new one; false (and no act) when the level code
// refuses it. An act above 4 is refused before anything is freed: the old act stays.
bool LoadAct(std::uint32_t act, std::uint32_t actSeed, std::uint32_t extraSeed, std::uint32_t startLevel);
// Every unit standing in the act goes first (the player stays, in no room).
void FreeClientAct();
// A level of the loaded act that the levels table knows: the only levels a room may name.
bool ClientActHoldsLevel(std::int32_t levelId);
std::uint32_t ClientGetActSeed();
std::uint32_t ClientGetStartLevel();

// The server's game flags. A difficulty above 2 is refused: the game keeps 0.
void SetGameDifficulty(std::uint32_t difficulty);
std::uint32_t GetGameDifficulty();
void SetExpansion(bool on);
bool ClientIsExpansionGame();
void SetGameLadderFlag(std::uint32_t ladder);
std::uint32_t GetGameLadderFlag();
void ClientResetGameFlags();
// The game's option word from the server's game flags: bit 1 orders the roster by value, bit 3
// sends the second option value with a game's creation; bit 0 is cleared while "on".
void GameOptionsSet(std::uint32_t word);
std::uint32_t GameOptionsGet();
bool GameOptionsTestBit1();
bool GameOptionsTestBit8();
void GameOptionsSetBit0(bool on);
// The second option value, from a launch setting.
void GameOptionsSetValue(std::uint32_t value);
std::uint32_t GameOptionsGetValue();
