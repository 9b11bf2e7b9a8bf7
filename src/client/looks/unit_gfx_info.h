// The graphics record of each unit the client draws: which component file each mode is drawn
// from (bound once per mode and weapon class, shared through the banks), the two palette words
// the unit colouring keeps, and the sweep that loads the sprites of the units near the player
// ahead of their first draw.
#pragma once

#include <cstdint>

#include "client/looks/cof_cache.h"

struct CUnit;
struct AnimDataRecord;

inline constexpr int GFX_MODE_FLAGS = 20;
inline constexpr int GFX_PLAYER_MODES = 20;
inline constexpr int GFX_MONSTER_MODES = 16;
inline constexpr int GFX_OBJECT_MODES = 8;
inline constexpr std::int32_t GFX_MONSTER_MODE_DEAD = 12;
inline constexpr std::int32_t GFX_MONSTER_MODE_SHOWN = 14; // stands for the shown mode
inline constexpr std::int32_t GFX_PLAYER_MODE_DEATH = 0;
inline constexpr std::int32_t GFX_PLAYER_MODE_DEAD = 17;

struct GfxModeEntry
{
    std::int32_t mode;
    std::uint32_t weaponClass; // four characters, blank-padded
    CofEntry* cof;
    GfxModeEntry* next;
};

struct UnitGfxInfo
{
    std::uint8_t modeLoaded[GFX_MODE_FLAGS][2];
    GfxModeEntry* modes;
    std::int32_t paletteIndex;
    std::int32_t basePaletteIndex;
    std::uint8_t flash; // draws left of the hit-flash silhouette
};

UnitGfxInfo* GfxCreateUnitGfx();
// Frees the unit's record and its mode entries (the bank files stay).
void GfxFreeUnitGfx(CUnit* unit);
// The unit's record, made on first use; null for no unit.
UnitGfxInfo* GetUnitGfxInfo(CUnit* unit);

void GfxSetModeLoaded(CUnit* unit, std::int32_t mode, std::uint8_t flag);
std::uint8_t GfxIsModeLoaded(const CUnit* unit, std::int32_t mode); // 0 without a record
void GfxSetAllComponentBytes(CUnit* unit, std::uint8_t flag);
// An equipment change: every mode of the unit's type binds again. False for a unit type without
// component files (nothing done) or a component above 15.
bool GfxResetUnitComponents(CUnit* unit, std::int32_t component);
void GfxClearUnitModeEntries(CUnit* unit);
void GfxTrimPlayerModeEntries(CUnit* unit); // keeps death and dead
GfxModeEntry* GfxFindModeEntry(CUnit* unit, std::uint32_t weaponClass, std::int32_t mode);
const CofFile* GfxGetModeCof(CUnit* unit, std::int32_t mode);
std::int32_t GfxCountModeEntries(const CUnit* unit);

// The weapon class a unit is drawn with in a mode (-1: its shown mode). Players without a known
// kit draw bare-handed; monsters by their class's base weapon, "hth " in death and dead unless
// the class dies composite; objects always "hth ".
std::uint32_t GfxGetUnitWeaponClass(CUnit* unit, std::int32_t mode);
// The component file's path of a unit in a mode (-1: shown) and the weapon class chosen.
bool GfxGetUnitCofPath(CUnit* unit, std::int32_t mode, char* path, std::size_t size, std::uint32_t* weaponClass);
// The animation data of the unit's component file in a mode (-1: shown); null when the table
// has no record of that name or none is loaded.
const AnimDataRecord* GfxGetUnitAnimData(CUnit* unit, std::int32_t mode);
// Binds the mode's component file (-1: the shown mode) by the rules of the unit's type and gives
// its entry, or null: the unit is then not drawn in that mode. Monsters in their dead mode keep
// only that file.
GfxModeEntry* GfxLoadModeCof(CUnit* unit, std::uint32_t weaponClass, std::int32_t mode);
// The entry of the unit's shown mode with its weapon class, bound when missing; null: none.
GfxModeEntry* GfxUnitModeEntry(CUnit* unit);
// Whether a screen point lies within the unit's component-file box at (x, y) widened by 16.
bool GfxIsPointNearUnit(CUnit* unit, std::int32_t x, std::int32_t y, std::int32_t px, std::int32_t py);
bool GfxRefreshUnitComponents(CUnit* unit);
std::int32_t GfxShownMode(const CUnit* unit);

// What the client knows of a unit's looks beyond the unit store: the weapon class of its kit, its
// equipped items and a monster's component variants. Installed by whoever learns them; a null
// entry is taken as "not known": bare hands, no items, variant 0.
struct GfxUnitItem
{
    std::uint32_t code = 0;          // graphics code, four characters
    std::uint32_t alternateCode = 0; // a crossbow's other picture, 0 none
    std::uint32_t itemFlags = 0;
    std::int32_t itemType = 0;
    std::int32_t colourTransform = -1; // -1 none
    bool usable = true;
};
struct GfxUnitLooks
{
    std::uint32_t (*weaponClass)(CUnit* unit, std::int32_t mode);
    bool (*item)(CUnit* unit, std::int32_t component, GfxUnitItem* out);
    bool (*armorTiers)(CUnit* unit, std::uint8_t tiers[6]); // rArm lArm torso legs rspad lspad
    std::uint8_t (*monsterVariant)(CUnit* unit, std::int32_t component);
};
void GfxSetUnitLooks(const GfxUnitLooks& looks);
const GfxUnitLooks& GfxGetUnitLooks();

// The sprite preloads of the units near the player: a sweep at most every 600 ms during play,
// stopped once 30 loads wait; behind the loading screen every room, never stopped.
inline constexpr std::uint32_t GFX_PRELOAD_SPACING_MS = 600;
inline constexpr std::uint32_t GFX_PRELOAD_MAX_PENDING = 30;
struct GfxPreloadStats
{
    std::uint32_t sweeps = 0, units = 0, requests = 0;
    bool stoppedForPending = false;
};
// One sweep when due at tick now (the ticks compared by difference); false when not yet due.
bool GfxPreloadNearbyUnits(bool async, std::uint32_t now);
void GfxPreloadAllNearbyUnits();
// The first frames of every mode of a monster class (the server's preload of a class); false for a
// class without a look. A mode whose file is missing is left out.
bool GfxPreloadMonsterCof(std::uint32_t monClass, bool async);
// A monster the server makes: its class's shown mode loads again.
void GfxReloadMonsterMode(CUnit* unit);
// How many loads wait (the sprite cache's count by default; tests give their own).
void GfxSetPendingLoadCounter(std::uint32_t (*counter)());
const GfxPreloadStats& GfxGetPreloadStats();
void GfxResetPreload();
