/*
 * Keeps the one installed record of client functions and answers the sound code's questions
 * through it. Each wrapper tests its own entry before calling it, so a partly filled record works
 * and a missing entry yields a fixed default. The record is held by value, so the caller's own may
 * go away after the install.
 */
#include "gamesound/gamesound_context.h"

namespace
{
GameSoundContext sContext{};
}

void GameSoundSetContext(const GameSoundContext* context) { sContext = context ? *context : GameSoundContext{}; }
const GameSoundContext& GameSoundGetContext() { return sContext; }

CUnit* GsPlayerUnit() { return sContext.playerUnit ? sContext.playerUnit() : nullptr; }
Seed* GsUnitSeed(CUnit* unit) { return unit && sContext.unitSeed ? sContext.unitSeed(unit) : nullptr; }
// Both outputs are set to 0 first, so a caller that goes on after a false result still reads
// defined numbers.
bool GsUnitScreenPos(const CUnit* unit, int* x, int* y)
{
    *x = 0;
    *y = 0;
    return unit && sContext.unitScreenPos && sContext.unitScreenPos(unit, x, y) != 0;
}
// A null unit counts as inactive, while a missing entry leaves a real unit active.
bool GsIsUnitInactive(const CUnit* unit)
{
    return !unit || (sContext.isUnitInactive && sContext.isUnitInactive(unit));
}
void GsUnitAddInstance(CUnit* unit, std::uint32_t number)
{
    if (sContext.unitAddInstance)
        sContext.unitAddInstance(unit, number);
}
void GsUnitRemoveInstance(CUnit* unit, std::uint32_t number)
{
    if (sContext.unitRemoveInstance)
        sContext.unitRemoveInstance(unit, number);
}
bool GsIsInGame() { return sContext.isInGame && sContext.isInGame(); }
int GsGameType() { return sContext.gameType ? sContext.gameType() : 0; }
bool GsIsPausePanelOpen() { return sContext.isPausePanelOpen && sContext.isPausePanelOpen(); }
bool GsIsLevelRaining() { return sContext.isLevelRaining && sContext.isLevelRaining(); }
float GsRainIntensity() { return sContext.rainIntensity ? sContext.rainIntensity() : 0.0f; }
std::int32_t GsPlayerLevelId() { return sContext.playerLevelId ? sContext.playerLevelId() : 0; }
// The default 1 is a day period for the ambience, which takes 1 to 3 as day.
std::uint32_t GsDayPeriod() { return sContext.dayPeriod ? sContext.dayPeriod() : 1; }
std::uint32_t GsGameFrameCount() { return sContext.gameFrameCount ? sContext.gameFrameCount() : 0; }
bool GsIsLineBlocked(const CUnit* from, const CUnit* to)
{
    return sContext.isLineBlocked && sContext.isLineBlocked(from, to);
}
void GsLevelEntered()
{
    if (sContext.levelEntered)
        sContext.levelEntered();
}
void GsResetUnitSounds()
{
    if (sContext.resetUnitSounds)
        sContext.resetUnitSounds();
}
