// The light of the world around the player: a 48 x 48 grid of cells, one per subtile, rebuilt
// each game frame from the rooms' ambient light and the units' light sources, with the
// shadows walls cast. The draw passes sample it at tile corners and units.
#pragma once

#include <cstdint>

struct CUnit;
struct DungeonRoom;

struct LightSource;

enum LightKind : std::uint32_t
{
    LIGHT_MOVING = 0, // shadows recomputed every frame in mode 2
    LIGHT_PLAIN = 1,
    LIGHT_CACHED = 2, // shadows computed once, until the radius changes or a room reaches it
};

// Radius in subtiles (at most 18); null for a radius below 1 or no unit.
LightSource* CreateLight(CUnit* unit, std::uint32_t kind, std::int32_t radius, std::uint8_t intensity,
                         std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// Grows or shrinks by one subtile a rebuild towards the radius.
void SetLightRadius(LightSource* light, std::int32_t radius);
void ResetLightRadius(LightSource* light, std::int32_t radius);
std::int32_t GetLightRadius(const LightSource* light); // in subtiles
void SetLightColour(LightSource* light, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// Shrinks to nothing and then removes itself; kind-2 lights do not fade (false, nothing done).
bool FadeOutLight(LightSource* light);
void RemoveLight(LightSource* light);
void FreeAllLights();
CUnit* LightGetOwner(const LightSource* light);
int LightCount();

// The light's place and current radius in 1/8 subtiles (tests and the overlay).
struct LightInfo
{
    std::int32_t x, y, radius, target;
    bool fading;
    bool cached; // a kind-2 light's shadows are computed and kept
};
LightInfo LightGetInfo(const LightSource* light);

// Fills the reciprocal table; the client's act gets the new-room test when it loads.
void LightMapInit();
void LightMapClear();
void LightMapBuild();
// Packed intensity, red, green, blue (lowest byte first) at a map point in 1/8 subtiles; the
// nearest edge cell outside the grid.
std::uint32_t LightMapSample(std::int32_t x, std::int32_t y);
// The cell of a subtile in the same packing.
std::uint32_t LightMapCellAt(std::int32_t subtileX, std::int32_t subtileY);
void GetRoomAmbientLight(const DungeonRoom* room, std::uint8_t* intensity, std::uint8_t* red, std::uint8_t* green,
                         std::uint8_t* blue, bool useOverride);
// Every sample returns this until the next build (tests).
void LightMapSetAmbient(std::uint8_t intensity, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// Kind-2 lights whose owner's neighbourhood this room now reaches recompute their shadows.
void LightMapOnNewRoom(DungeonRoom* room);
// A room (null: every room of the act) is about to be freed: no search starts from it and no
// kept shadow reads it.
void LightMapForgetRoom(const DungeonRoom* room);

// 0 plain lights with little monster and no missile light, 1 plain lights, 2 shadows; by the
// frame rate with 2,000 ms between changes.
int LightMapGetQualityMode();
void LightMapSetQualityFlags(int frontFlag, int optionFlag);
// The frames a second the mode follows (0: the measured rate; the fixed clock pins 25).
void LightMapSetFrameRateOverride(std::uint32_t fps);
void LightMapResetQualityMode();

// Where the grid reads the world from: the dungeon by default; tests give a plain layout.
struct LightRoomInfo
{
    std::int32_t x, y, width, height; // subtiles
    std::uint8_t intensity, red, green, blue;
};
struct LightWorld
{
    // The player's subtile; false without a player or its room.
    bool (*player)(std::int32_t* x, std::int32_t* y);
    // The player's room, then its other near rooms, in order; returns how many (at most cap).
    int (*rooms)(LightRoomInfo* out, int cap);
    // A subtile that blocks light (outside every room too).
    bool (*blocks)(std::int32_t x, std::int32_t y);
};
void LightMapSetWorld(const LightWorld* world); // null: the dungeon
