/*
 * Walks outward over a shared grid of direction codes, where each code says which neighbouring
 * position comes next, to look for a free spot. FieldLoad reads the file, FieldReadFile has
 * FieldCheckImage prove it sound and then swaps it into the one static state. A cursor holds only
 * a centre, so many cursors can use the same grid. FieldFindFreeSpot steps with FieldNextPosition
 * and asks the installed collision test about each position; it needs that test set, and a loaded
 * field to get beyond its starting position.
 */
#include "tables/expanding_field.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/fatal.h"
#include "platform/win32/kernel_object.h"
#include "util/log_thread.h"
#include "util/mem.h"
#include "util/vrhell_file.h"

namespace
{
struct FieldState
{
    // Null means that no field is loaded.
    std::uint8_t* grid; // rows x 256 codes, MemAlloc'd
    std::int32_t rows;
    std::int32_t columns;
    // The grid cell that a cursor's centre falls on, half the size rounded down: 256 columns give
    // 128, and 11 rows give row 5.
    std::int32_t centerColumn;
    std::int32_t centerRow;
    FieldCollisionTest collisionTest;
};
FieldState sFieldState;

std::int32_t sReadI32(const std::uint8_t* at)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                                     static_cast<std::uint32_t>(at[2]) << 16 |
                                     static_cast<std::uint32_t>(at[3]) << 24);
}

// The grid index of a position, or -1 off the grid.
std::int64_t sIndex(const FieldCursor* cursor, std::int32_t x, std::int32_t y)
{
    // Widened to 64 bits so that far-apart coordinates cannot overflow. With the centre at (100,
    // 50) and 11 rows, position (101, 50) is column 129, row 5, index 5 * 256 + 129 = 1409.
    const std::int64_t column = std::int64_t{x} - cursor->centerX + sFieldState.centerColumn;
    const std::int64_t row = std::int64_t{y} - cursor->centerY + sFieldState.centerRow;
    if (column < 0 || column >= sFieldState.columns || row < 0 || row >= sFieldState.rows)
        return -1;
    return row * FIELD_COLUMNS + column;
}
} // namespace

// The checks build on each other, so their order matters: codes must be in range before they index
// the step tables, and steps must stay on the grid before walks are followed. error may be null;
// otherwise it receives a string literal, which needs no freeing.
bool FieldCheckImage(const std::uint8_t* image, std::size_t size, const char** error)
{
    auto refuse = [error](const char* reason)
    {
        if (error)
            *error = reason;
        return false;
    };
    if (!image || size < FIELD_HEADER_SIZE)
        return refuse("shorter than its header");
    const std::int32_t rows = sReadI32(image + 2);
    const std::int32_t columns = sReadI32(image + 6);
    if (columns != FIELD_COLUMNS)
        return refuse("rows are not 256 codes wide");
    // The row count is known to be positive before it is widened to unsigned. Three rows need
    // exactly 768 codes after the header.
    if (rows <= 0 || static_cast<std::uint64_t>(rows) * FIELD_COLUMNS != size - FIELD_HEADER_SIZE)
        return refuse("the file does not hold its rows");
    const std::uint8_t* codes = image + FIELD_HEADER_SIZE;
    const std::size_t count = size - FIELD_HEADER_SIZE;
    for (std::size_t i = 0; i < count; ++i)
        if (codes[i] > FIELD_CODE_END)
            return refuse("a direction code above 8");
    // Every step stays on the grid; a step is then a fixed offset in the codes.
    std::int64_t offset[FIELD_CODE_END + 1];
    // A step of +1 in x and -1 in y becomes 1 - 256 = -255.
    for (int c = 0; c <= FIELD_CODE_END; ++c)
        offset[c] = std::int64_t{FIELD_STEP_Y[c]} * FIELD_COLUMNS + FIELD_STEP_X[c];
    // Column and row are tested apart, because the flat index alone would let a step right from
    // column 255 slip into the next row.
    for (std::size_t at = 0; at < count; ++at)
    {
        const std::int64_t column = static_cast<std::int64_t>(at % FIELD_COLUMNS) + FIELD_STEP_X[codes[at]];
        const std::int64_t row = static_cast<std::int64_t>(at / FIELD_COLUMNS) + FIELD_STEP_Y[codes[at]];
        if (column < 0 || column >= FIELD_COLUMNS || row < 0 || row >= rows)
            return refuse("a walk leaves the grid");
    }
    // Every walk must end: follow each unvisited position, marking the path, until it
    // meets an end code or a position already known to end; meeting its own path is a loop.
    // The path is then walked again to mark it as ending.
    enum : std::uint8_t
    {
        UNKNOWN,
        ON_PATH,
        ENDS
    };
    // Each position is put on a path once and marked as ending once, so the work grows with the
    // size of the grid and not with the length of all walks added up.
    std::vector<std::uint8_t> mark(count, UNKNOWN);
    for (std::size_t start = 0; start < count; ++start)
    {
        std::size_t at = start;
        while (mark[at] == UNKNOWN && codes[at] != FIELD_CODE_END)
        {
            mark[at] = ON_PATH;
            at = static_cast<std::size_t>(static_cast<std::int64_t>(at) + offset[codes[at]]);
        }
        // Must come before the mark below, which would overwrite the sign of a loop.
        if (mark[at] == ON_PATH)
            return refuse("a walk never ends");
        mark[at] = ENDS;
        // For a walk A, B, C with the end code at C, C is already marked, so this marks A and B
        // and stops at C.
        for (std::size_t on = start; mark[on] == ON_PATH;
             on = static_cast<std::size_t>(static_cast<std::int64_t>(on) + offset[codes[on]]))
            mark[on] = ENDS;
    }
    return true;
}

// Takes over the block and frees it on success and on refusal alike. The old field is unloaded
// only after the new image passes, so a refused file leaves the current one in use.
int FieldReadFile(void* block, std::uint32_t size)
{
    const char* error = nullptr;
    if (!FieldCheckImage(static_cast<const std::uint8_t*>(block), size, &error))
    {
        LogMessage("expanding field refused: %s", error);
        if (block)
            MEM_FREE(block);
        // Set after the log line and the free, so that neither can change it.
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    FieldUnload();
    const auto* image = static_cast<const std::uint8_t*>(block);
    const std::uint32_t codes = size - FIELD_HEADER_SIZE;
    sFieldState.grid = static_cast<std::uint8_t*>(MEM_ALLOC(codes, 0));
    std::memcpy(sFieldState.grid, image + FIELD_HEADER_SIZE, codes);
    sFieldState.rows = sReadI32(image + 2);
    sFieldState.columns = sReadI32(image + 6);
    sFieldState.centerColumn = sFieldState.columns >> 1;
    sFieldState.centerRow = sFieldState.rows >> 1;
    // The header is read from the block up to here, so the free has to come last.
    MEM_FREE(block);
    return 1;
}

int FieldLoad(HZARCHIVE archive)
{
    char path[64];
    std::snprintf(path, sizeof path, FIELD_FILE_FORMAT, FIELD_FOLDER);
    std::uint32_t size = 0;
    void* block = VrHellLoadFile(archive, path, &size);
    if (!block)
    {
        LogMessage("expanding field refused: %s cannot be loaded", path);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return FieldReadFile(block, size);
}

void FieldUnload()
{
    if (sFieldState.grid)
        MEM_FREE(sFieldState.grid);
    // The collision test belongs to the caller's setup and not to the file, so it outlives the
    // reset; otherwise each reload would drop it.
    const FieldCollisionTest test = sFieldState.collisionTest;
    sFieldState = {};
    sFieldState.collisionTest = test;
}

std::int32_t FieldGetRows() { return sFieldState.rows; }

// The new cursor is centred on (0, 0) until FieldSetCenter is called. Release it with FieldFree,
// which leaves the grid alone.
FieldCursor* FieldAlloc()
{
    auto* cursor = static_cast<FieldCursor*>(MEM_ALLOC(sizeof(FieldCursor), 0));
    *cursor = {};
    return cursor;
}

void FieldFree(FieldCursor* cursor)
{
    MX_CHECK(cursor != nullptr);
    MEM_FREE(cursor);
}

void FieldSetCenter(FieldCursor* cursor, std::int32_t x, std::int32_t y)
{
    MX_CHECK(cursor != nullptr);
    cursor->centerX = x;
    cursor->centerY = y;
}

// Moves *x and *y one step and says whether the walk goes on. A false result can follow a move,
// when the new position holds the end code; with no field, or from a position off the grid, it
// comes back with both values unchanged.
bool FieldNextPosition(const FieldCursor* cursor, std::int32_t* x, std::int32_t* y)
{
    MX_CHECK(cursor != nullptr);
    if (!sFieldState.grid)
        return false;
    const std::int64_t at = sIndex(cursor, *x, *y);
    if (at < 0)
        return false;
    const std::uint8_t code = sFieldState.grid[at];
    *x += FIELD_STEP_X[code];
    *y += FIELD_STEP_Y[code];
    // The loaded field keeps every step on the grid.
    const std::int64_t next = sIndex(cursor, *x, *y);
    return next >= 0 && sFieldState.grid[next] != FIELD_CODE_END;
}

void FieldSetCollisionTest(FieldCollisionTest test) { sFieldState.collisionTest = test; }

// x and y are this function's own copies, so the walk does not change the caller's values.
bool FieldFindFreeSpot(const FieldCursor* cursor, void* room, std::int32_t x, std::int32_t y, std::uint32_t mask)
{
    if (!room || !sFieldState.collisionTest)
        return false;
    // The starting position is tried first, so it is tested even when no field is loaded.
    if (sFieldState.collisionTest(room, x, y, mask))
        return true;
    // The loop is finite because FieldCheckImage refused any grid with a walk that never ends. A
    // position reached with the end code stops it untested.
    while (FieldNextPosition(cursor, &x, &y))
        if (sFieldState.collisionTest(room, x, y, mask))
            return true;
    return false;
}
