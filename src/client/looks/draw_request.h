// How each unit sprite is named and placed: the token tables that spell sprite names, the draw
// request of one layer of a unit, the direction a unit is drawn in, the layer records' flags,
// and the draw mode and palette equipped items give a layer.
#pragma once

#include <cstdint>

#include "gfx/sprites/cel_file.h"
#include "gfx/sprites/cof_file.h"

struct CUnit;

inline constexpr std::int32_t GFX_COMPONENT_RIGHT_HAND = 5;
inline constexpr std::int32_t GFX_COMPONENT_LEFT_HAND = 6;
inline constexpr std::int32_t GFX_COMPONENT_SHIELD = 7;
inline constexpr std::uint32_t GFX_ITEM_FLAG_ETHEREAL_LOOK = 0x400000; // drawn see-through
inline constexpr BYTE GFX_REQUEST_CURRENT_PLAYER = 0x08;

// Filled from the name and token tables; false when one of them lacks a row.
bool GfxInitTokenTables();
std::uint32_t GfxComponentToken(std::int32_t component); // 0 outside 0-15 or before the tables
std::uint32_t GfxModeToken(std::uint32_t unitType, std::int32_t mode);
std::uint32_t GfxArmorTierToken(std::int32_t tier);
std::uint32_t GfxGetUnitTypeToken(std::uint32_t unitType, std::uint32_t classId);

// One layer (component) of a unit in a mode (-1: shown) at a direction and frame; itemRow gets
// the item row whose code is the layer's variant token (-1 none). False: nothing to draw.
bool GfxBuildUnitDrawRequest(DrawRequest* request, CUnit* unit, DWORD direction, DWORD frame,
                             std::int32_t* itemRow, std::int32_t component, std::int32_t mode);

// An item's graphic files and the one it is drawn from: the ground graphic (mode 3) or the
// inventory graphic (4), a set item's or unique item's own file before the base item's.
struct GfxItemFiles
{
    const char* baseFlippy = nullptr;
    const char* baseInv = nullptr;
    const char* baseUniqueInv = nullptr;
    const char* baseSetInv = nullptr;
    const char* ownFlippy = nullptr; // the unique or set row's
    const char* ownInv = nullptr;
};
inline constexpr std::int32_t GFX_ITEM_QUALITY_SET = 5;
inline constexpr std::int32_t GFX_ITEM_QUALITY_UNIQUE = 7;
// The file name and the request flag it sets (1 unique file, 16 set file, else 0).
const char* GfxChooseItemFile(const GfxItemFiles& f, std::int32_t quality, DWORD mode, bool ownGraphics,
                              BYTE* flags);
DWORD GfxItemDrawMode(std::int32_t itemMode); // 4 inventory graphic, 3 ground graphic

// The directions a unit is drawn with and its file direction. A direction of 64 or more gives one
// direction. With adjust, a direction is snapped to the count when the file holds more.
struct GfxDirection
{
    DWORD direction;
    DWORD fileDirection;
    DWORD count;
};
GfxDirection GfxResolveDirection(CUnit* unit, std::int32_t mode, DWORD direction, DWORD fileDirections,
                                 bool adjust);
// Without the graphics archive every player is drawn with 8 directions.
void GfxSetGraphicsArchiveMissing(bool missing);
// A monster class's sprites of a mode are in the cache (its 8-direction modes draw with 4 until).
void GfxSetMonsterClassModeLoaded(std::uint32_t monClass, std::int32_t mode, bool loaded);
bool GfxIsMonsterClassModeLoaded(std::uint32_t monClass, std::int32_t mode);
void GfxClearMonsterClassLoads();

std::uint8_t CofGetLayerShadow(const CofFile* cof, std::int32_t component);
std::uint8_t CofGetLayerSelectable(const CofFile* cof, std::int32_t component);
std::uint8_t CofGetLayerTransparent(const CofFile* cof, std::int32_t component);
std::uint8_t CofGetLayerDrawMode(const CofFile* cof, std::int32_t component);

bool GfxIsLayeredUnit(const CUnit* unit);
bool GfxCheckUnitComponent(const CUnit* unit, std::int32_t component);
// The draw mode the unit's stats or the layer's item give (true when one applies).
bool GfxGetLayerItemDrawMode(CUnit* unit, std::int32_t component, int* drawMode, std::int32_t itemRow);
// The palette (colour map index) of a layer: a player's item colours, else the default.
std::int32_t GfxGetLayerPalette(CUnit* unit, std::int32_t component, std::int32_t defaultPalette);
