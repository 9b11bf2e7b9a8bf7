/*
 * Holds a single packed light for the whole world: LightMapBuild takes it from the player's room,
 * and LightMapSample returns it for every point.
 */
#include "client/draw/light_map.h"

#include "client/units/unit_store.h"
#include "levels/dungeon.h"

namespace
{
std::uint32_t sAmbient = 0xFFFFFFFFu;
}

void LightMapSetAmbient(std::uint8_t intensity, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    // Intensity sits in the lowest byte: 128 with full colours packs to 0xFFFFFF80.
    sAmbient = std::uint32_t{intensity} | std::uint32_t{red} << 8 | std::uint32_t{green} << 16 |
               std::uint32_t{blue} << 24;
}

void LightMapBuild()
{
    const DungeonRoom* room = GetPlayerRoom();
    if (!room)
    {
        LightMapSetAmbient(255, 255, 255, 255);
        return;
    }
    std::uint8_t i = 255, r = 255, g = 255, b = 255;
    DungeonGetRoomLevelLight(room, &i, &r, &g, &b);
    LightMapSetAmbient(i, r, g, b);
}

std::uint32_t LightMapSample(std::int32_t, std::int32_t) { return sAmbient; }
