// Colour variants of monsters: each class's eight transforms, thirty random transforms shared
// by every class and the green-blood map, loaded for one game. A transform is a 256-entry
// colour map the unit's graphics pass through.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CUnit;

void PalShiftLoadTables();
void PalShiftFreeTables();
// Loads the class's file once; nothing for a class outside the table or before the tables.
void PalShiftLoadMonster(std::uint32_t classId);
bool PalShiftIsClassLoaded(std::uint32_t classId);
// The transform of a monster class at a base palette index, or null: 2-7 the class's own
// (green blood with the colour setting for blood kind 2), 0 and 1 only for classes 363 and
// 364, 8-37 the random transforms; anything else none.
const std::uint8_t* PalShiftTransformFor(std::uint32_t classId, std::int32_t paletteIndex);
const std::uint8_t* PalShiftGetTransform(const CUnit* unit, std::int32_t paletteIndex);
// 9 to 38, from the unit's class and the offset; 9 without a unit.
std::int32_t PalShiftRandomTransform(const CUnit* unit, std::uint32_t offset);
const std::uint8_t* GetGreenBloodMap();
void PalShiftSetColourSetting(int setting);
int PalShiftGetColourSetting();

// The file name of a class's transforms (its code's first two characters, a space ending it).
std::string PalShiftClassFileName(std::uint32_t classId);
// Where the files come from: the archives by default. A file shorter than its size is
// refused as missing.
using PalShiftFileSource = bool (*)(const char* path, std::vector<std::uint8_t>* bytes);
void PalShiftSetFileSource(PalShiftFileSource source);
