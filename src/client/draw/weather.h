// The weather over the screen: rain or snow in a four-state cycle (clear, rising, full,
// falling) with random lengths per level, splashes of rain and bubbles of mud on the floor,
// wind, and lightning in pairs with thunder. Everything lives in fixed pools; the cycle and
// the drops advance once a game frame and draw every frame. Random values are steps of the
// player's seed. Without a player unit the weather holds still and draws nothing.
#pragma once

#include <cstdint>

inline constexpr int WEATHER_DROPS = 256, WEATHER_SPLASHES = 512, WEATHER_BUBBLES = 128;

void ParticleCreatePools();
void ParticleDestroyPools();
void ParticleInitWeather(std::int32_t levelId);
void ParticleFreeWeatherCels();
void ParticleResetEnvironment(int decide);
void ParticleDecideLevelWeather(int decide);
void ParticleSetSnowMode(bool snow, bool force);
void ParticleRandomizeWind();
void ParticleSetWeatherState(std::int32_t state);
// Once a game frame; the view origin gives the scroll since the last frame.
void ParticleUpdateWeather();
void ParticleSetViewOrigin(std::int32_t x, std::int32_t y);
void ParticleDrawSplashes();
void ParticleDrawWeather();
void ParticleAddSplash(std::int32_t sx, std::int32_t sy, std::int32_t x16, std::int32_t y16);
void ParticleAddBubble(std::int32_t sx, std::int32_t sy, std::int32_t x16, std::int32_t y16);
void ParticleEnableLightning(bool thunder);
// Holds the drop target at n (0 to 256) until the cycle sets it again (benchmarks).
void ParticleSetDropTarget(std::int32_t n);
bool ParticleLevelHasRain();
bool ParticleLevelHasMud();
float ParticleGetRainIntensity();

struct WeatherDrop
{
    std::uint16_t used;
    std::int32_t x, y, endY, length, step, phase;
    std::uint32_t landed, linger;
    std::uint8_t colour, alpha;
};
struct WeatherSplash
{
    std::uint16_t used;
    std::int32_t x, y;
    std::uint32_t cel, frame, delay;
};
struct WeatherInfo
{
    bool snow, bigFlakes, forcedFull;
    std::int32_t state, timer, length;
    std::int32_t target, maximum;
    float intensity;
    std::int32_t wind, windTarget, windTimer, windBase, windRange;
    bool lightning;
    std::int32_t flash, phase, lightningDelay;
    bool thunder;
    int drops, splashes, bubbles;
};
WeatherInfo ParticleGetWeatherInfo();
const WeatherDrop* ParticleGetDrops();        // WEATHER_DROPS records
const WeatherSplash* ParticleGetSplashes();   // WEATHER_SPLASHES
const WeatherSplash* ParticleGetBubbles();    // WEATHER_BUBBLES
std::int32_t ParticleGetStateBase(int state); // the duration tables
std::int32_t ParticleGetStateRange(int state);

// What the weather reads of the world and draws with; null entries keep the defaults (the
// renderer's screen, the client's act and frame count, the graphics front's lines, fills and
// light flag).
struct WeatherWorld
{
    void (*screenSize)(int* width, int* height);
    std::uint32_t (*timeOfDay)(); // 0 to 3
    int (*nearestColour)(int r, int g, int b);
    int (*celFrames)(int cel); // frames of Rain1-4 (0-3) and bubble1-4 (4-7); 0: not loaded
    void (*drawCel)(int cel, int frame, int x, int y);
    void (*drawLine)(int x1, int y1, int x2, int y2, int colour, int alpha);
    void (*fillWorld)(int x1, int y1, int x2, int y2);
    bool (*dropsDrawn)(); // the reduced-lighting flag clear
    int (*panelMode)();   // 0 none, 1 left panel open, 2 right panel open
    int (*framesPerSecond)();
    void (*thunder)(std::int32_t delay, std::int32_t dx, std::int32_t dy);
    std::uint32_t (*frame)();                // the game's update count
    bool (*levelRain)(std::int32_t levelId); // the levels table's Rain and Mud columns
    bool (*levelMud)(std::int32_t levelId);
    bool (*perspective)(); // the world drawn in perspective; null: flat, as the client draws it
};
void ParticleSetWeatherWorld(const WeatherWorld& world);
const WeatherWorld& ParticleGetWeatherWorld();
