// The expanding field: a fixed walk over the positions around a centre, stored as a
// grid of direction codes ("DATA\GLOBAL\expfield.vr"). From any position the code
// there says where the walk goes next; code 8 ends it. Rows are 256 codes wide.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"

inline constexpr const char* FIELD_FILE_FORMAT = "%s\\expfield.vr";
inline constexpr const char* FIELD_FOLDER = "DATA\\GLOBAL";
inline constexpr std::uint32_t FIELD_HEADER_SIZE = 10; // 2 unread bytes, rows, columns
inline constexpr std::int32_t FIELD_COLUMNS = 256;
inline constexpr std::uint8_t FIELD_CODE_END = 8;

struct FieldCursor
{
    std::int32_t centerX;
    std::int32_t centerY;
};
static_assert(sizeof(FieldCursor) == 8);

// The step of each direction code 0-8 (x to the right, y downward).
inline constexpr std::int32_t FIELD_STEP_X[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
inline constexpr std::int32_t FIELD_STEP_Y[9] = {-1, -1, 0, 1, 1, 1, 0, -1, 0};

// 1 when the file loads and is a sound field; 0 otherwise (logged, nothing kept).
int FieldLoad(HZARCHIVE archive);
// Takes the MemAlloc'd file block in every case. A field is refused unless it holds exactly
// 10 + rows x 256 codes, every code is 0 to 8 and every walk stays inside the grid and
// reaches a code 8, so that stepping can neither leave the grid nor run forever.
int FieldReadFile(void* block, std::uint32_t size);
// The same check over a file image, for the tools; error gets the reason when given.
bool FieldCheckImage(const std::uint8_t* image, std::size_t size, const char** error);
void FieldUnload();
std::int32_t FieldGetRows();

FieldCursor* FieldAlloc();
void FieldFree(FieldCursor* cursor);
void FieldSetCenter(FieldCursor* cursor, std::int32_t x, std::int32_t y);
// Moves (x, y) one step along the walk; true while the walk goes on. A position off the
// grid (or no field loaded) does not move and ends the walk.
bool FieldNextPosition(const FieldCursor* cursor, std::int32_t* x, std::int32_t* y);

// The collision bits of a point that are in the mask (the room's or its neighbours').
using FieldCollisionTest = std::uint32_t (*)(void* room, std::int32_t x, std::int32_t y, std::uint32_t mask);
// The collision lookup the search uses; the level code installs it.
void FieldSetCollisionTest(FieldCollisionTest test);
// True when the collision test reports any mask bit at (x, y) or at a later position of the
// walk from there; false when none does or the room is null. x and y are not changed.
bool FieldFindFreeSpot(const FieldCursor* cursor, void* room, std::int32_t x, std::int32_t y, std::uint32_t mask);
