// Animated tiles: a key whose tiles carry the animated flag holds one tile per frame
// (its rarity word is the frame number). Each frame gets an entry at the same place, all
// hidden but the current one, advanced by the client every update.
#pragma once

#include <cstdint>

#include "levels/drlg/drlg_types.h"

inline constexpr std::uint32_t DRLG_ANIM_DEFAULT_SPEED = 80;
inline constexpr std::uint32_t DRLG_ANIM_FRAME = 256;

void DrlgAnimCountFrames(DrlgRoomRecord* room, const DrlgGrid* wallGrid, const DrlgGrid* orientGrid,
                         std::uint32_t defaultOrientation, int skipLastColumn, int skipLastRow);
// Grids: one per layer (index = layer), count given; false refuses the room (a frame
// number without its tile, or more entries than counted).
bool DrlgAnimCreate(DrlgRoomRecord* room, std::uint32_t speed, const DrlgGrid* const* wallGrids,
                    const DrlgGrid* const* floorGrids, const DrlgGrid* const* shadowGrids, int layers);
bool DrlgAnimCreateList(DrlgRoomRecord* room, std::uint32_t speed, int list, const DrlgGrid* const* grids,
                        int layers);
void DrlgAnimateRoomTiles(DrlgRoomRecord* room);
void DrlgSyncRoomAnimations(DrlgRoomRecord* fromRoom, DrlgRoomRecord* toRoom);
