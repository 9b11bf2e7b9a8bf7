// The act palettes: a pal.dat / pal.pl2 pair read from the archives, kept for the whole
// process, handed to the renderer with the 72-slot table of its tables, nearest-colour
// queries and the timed re-application after a resolution change.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/win32_types.h"

// The pal.pl2 layout: offsets from the file's start.
inline constexpr std::size_t PL2_PALETTE_OFFSET = 0;
inline constexpr std::size_t PL2_PALETTE_SIZE = 1024;
inline constexpr std::size_t PL2_SHIFT_BLOCK_OFFSET = 1024; // 49 tables of 256
inline constexpr std::size_t PL2_SHIFT_BLOCK_SIZE = 12544;
inline constexpr std::size_t PL2_SHIFT_TABLES = 49;
inline constexpr std::size_t PL2_BIG_TABLES_OFFSET = 13568; // 3 tables of 65,536
inline constexpr std::size_t PL2_TABLE65_OFFSET = 210176;
inline constexpr std::size_t PL2_TABLE66_OFFSET = 275712;
inline constexpr std::size_t PL2_SHIFT_ROWS_OFFSET = 341248; // 128 tables of 256
inline constexpr std::size_t PL2_SHIFT_ROWS = 128;
inline constexpr std::size_t PL2_TABLE67_OFFSET = 374016;
inline constexpr std::size_t PL2_TABLE68_OFFSET = 439552; // 256 bytes
inline constexpr std::size_t PL2_TABLE69_OFFSET = 439808; // the renderer reads 768 bytes here
inline constexpr std::size_t PL2_TABLE69_READ = 768;
inline constexpr std::size_t PL2_SMALL_TABLES_OFFSET = 439847; // 13 tables of 256
inline constexpr std::size_t PL2_SMALL_TABLES = 13;
inline constexpr std::size_t PL2_FILE_SIZE = 443175;
inline constexpr std::size_t PL2_TABLE = 256;
inline constexpr std::size_t PL2_BIG_TABLE = 65536;
static_assert(PL2_SMALL_TABLES_OFFSET + PL2_SMALL_TABLES * PL2_TABLE == PL2_FILE_SIZE);
static_assert(PL2_TABLE69_OFFSET + PL2_TABLE69_READ <= PL2_FILE_SIZE);
static_assert(PL2_SHIFT_ROWS_OFFSET + PL2_SHIFT_ROWS * PL2_TABLE == PL2_TABLE67_OFFSET);

inline constexpr int PALETTE_TABLE_SLOTS = 72;
inline constexpr int PALETTE_SLOT_BRIGHT = 70;
inline constexpr int PALETTE_SLOT_RED = 71;
inline constexpr std::uint8_t PALETTE_ENTRY_FLAGS = 5;
inline constexpr DWORD PALETTE_FADE_STEP_MS = 2000;
inline constexpr int PALETTE_FADE_STEPS = 2;
inline constexpr int PALETTE_ACT_COUNT = 5;

// Why a pal.pl2 image is refused, null when it is accepted (the loader's own checks).
const char* VrWinPaletteCheckPl2(const std::uint8_t* data, std::size_t size);

// 1 when the pair was loaded and handed to the renderer; 0 (logged, the palette in force
// kept) when the pl2 file is missing or short.
int VrWinPaletteLoad(const char* datPath, const char* pl2Path);
int VrWinPaletteLoadAct(int act);
int VrWinPaletteLoadFiles(const char* datPath, const char* pl2Path);
// The same from an image in memory (tools, tests, fuzzing).
int VrWinPaletteLoadImage(const std::uint8_t* pl2, std::size_t size, const char* name);

int VrWinPaletteFindNearest(int r, int g, int b);
const std::uint8_t* VrWinPaletteGetShiftRow(int n);
void VrWinPaletteCopyShiftTable(std::uint8_t* destination);
// The current palette (256 x 4 bytes) and one table slot's bytes, null before a load.
const std::uint8_t* VrWinPaletteGet();
const std::uint8_t* VrWinPaletteGetSlot(int slot);
// The act folder (1-5) the last act load used, 0 before one.
int VrWinPaletteGetLoadedAct();

void VrWinPaletteSetFade(int on);
void VrWinPaletteStepFade();

// The composites' text colours are refreshed after a file load; the layered drawing installs it.
void VrWinPaletteSetTextColourHook(void (*hook)());
// Forgets the loaded palette (tests).
void VrWinPaletteReset();
