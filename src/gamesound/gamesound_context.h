// What only the client knows, handed to the sound code through one record of
// functions that the composition root installs. Every entry may be null: the
// sound code then takes "none" (no player, not in a game, no rain, ...).
#pragma once

#include <cstdint>

// The client's unit records: this library only hands them back through the context.
struct CUnit;
struct Seed;

struct GameSoundContext
{
    CUnit* (*playerUnit)();                                  // the local player (the listener)
    int (*unitScreenPos)(const CUnit* unit, int* x, int* y); // isometric screen point; 0 when none
    int (*isUnitInactive)(const CUnit* unit);
    void (*unitAddInstance)(CUnit* unit, std::uint32_t number);
    void (*unitRemoveInstance)(CUnit* unit, std::uint32_t number);
    int (*isInGame)();         // after the server's load-complete message
    int (*gameType)();         // 0 and 1 are single player
    int (*isPausePanelOpen)(); // the game menu or the key configuration
    int (*isLevelRaining)();
    float (*rainIntensity)();                                 // 0.0-1.0
    std::int32_t (*playerLevelId)();                          // 0 without a player or a room
    std::uint32_t (*dayPeriod)();                             // 0-5 of the player's act
    std::uint32_t (*gameFrameCount)();                        // in-game update passes
    int (*isLineBlocked)(const CUnit* from, const CUnit* to); // collision mask 2
    void (*levelEntered)();                                   // the player's remark on entering an area
    void (*resetUnitSounds)();                                // the unit sounds' per-game state
    // The environment row of a level; null reads the levels table.
    std::int32_t (*levelSoundEnv)(std::int32_t levelId);
    // The random numbers the sounds draw from the listener; null: the sound state's own.
    Seed* (*unitSeed)(CUnit* unit);
};

// Copies the record; null installs the empty one.
void GameSoundSetContext(const GameSoundContext* context);
const GameSoundContext& GameSoundGetContext();

// The context's answers with the defaults for a missing entry.
CUnit* GsPlayerUnit();
Seed* GsUnitSeed(CUnit* unit); // null without one
bool GsUnitScreenPos(const CUnit* unit, int* x, int* y);
bool GsIsUnitInactive(const CUnit* unit);
void GsUnitAddInstance(CUnit* unit, std::uint32_t number);
void GsUnitRemoveInstance(CUnit* unit, std::uint32_t number);
bool GsIsInGame();
int GsGameType();
bool GsIsPausePanelOpen();
bool GsIsLevelRaining();
float GsRainIntensity();
std::int32_t GsPlayerLevelId();
std::uint32_t GsDayPeriod();
std::uint32_t GsGameFrameCount();
bool GsIsLineBlocked(const CUnit* from, const CUnit* to);
void GsLevelEntered();
void GsResetUnitSounds();
