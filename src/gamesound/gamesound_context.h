// What only the client knows, handed to the sound code through one record of
// functions that the composition root installs. Every entry may be null: the
// sound code then takes "none" (no player, not in a game, no rain, ...).
#pragma once

#include <cstdint>

struct Unit;

struct GameSoundContext
{
    Unit* (*playerUnit)();                                  // the local player (the listener)
    int (*unitScreenPos)(const Unit* unit, int* x, int* y); // isometric screen point; 0 when none
    int (*isUnitInactive)(const Unit* unit);
    void (*unitAddInstance)(Unit* unit, std::uint32_t number);
    void (*unitRemoveInstance)(Unit* unit, std::uint32_t number);
    int (*isInGame)();         // after the server's load-complete message
    int (*gameType)();         // 0 and 1 are single player
    int (*isPausePanelOpen)(); // the game menu or the key configuration
    int (*isLevelRaining)();
    float (*rainIntensity)();                               // 0.0-1.0
    std::int32_t (*playerLevelId)();                        // 0 without a player or a room
    std::uint32_t (*dayPeriod)();                           // 0-5 of the player's act
    std::uint32_t (*gameFrameCount)();                      // in-game update passes
    int (*isLineBlocked)(const Unit* from, const Unit* to); // collision mask 2
    void (*levelEntered)();                                 // the player's remark on entering an area
    void (*resetUnitSounds)();                              // the unit sounds' per-game state
    // The environment row of a level; null reads the levels table.
    std::int32_t (*levelSoundEnv)(std::int32_t levelId);
};

// Copies the record; null installs the empty one.
void GameSoundSetContext(const GameSoundContext* context);
const GameSoundContext& GameSoundGetContext();

// The context's answers with the defaults for a missing entry.
Unit* GsPlayerUnit();
bool GsUnitScreenPos(const Unit* unit, int* x, int* y);
bool GsIsUnitInactive(const Unit* unit);
void GsUnitAddInstance(Unit* unit, std::uint32_t number);
void GsUnitRemoveInstance(Unit* unit, std::uint32_t number);
bool GsIsInGame();
int GsGameType();
bool GsIsPausePanelOpen();
bool GsIsLevelRaining();
float GsRainIntensity();
std::int32_t GsPlayerLevelId();
std::uint32_t GsDayPeriod();
std::uint32_t GsGameFrameCount();
bool GsIsLineBlocked(const Unit* from, const Unit* to);
void GsLevelEntered();
void GsResetUnitSounds();
