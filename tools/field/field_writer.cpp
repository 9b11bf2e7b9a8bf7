/*
 * Turns the text description of a direction grid into the bytes of a field file. FieldBuild reads
 * the source line by line: a height sizes the code array, then either sTowards computes each code
 * or the grid lines supply them. The codes are then put behind a small header and checked by
 * FieldCheckImage. The caller's image is replaced only once that check passes.
 */
#include "field_writer.h"

#include <algorithm>
#include <charconv>

#include "tables/expanding_field.h"
#include "line_reader.h"

namespace
{
// A bound on the grid so that a typo cannot ask for gigabytes.
constexpr long kMaxRows = 4096;

// Writes low byte first, whatever the host's order, and needs no alignment, which offsets 2 and 6
// lack. The four bytes must already exist in out.
void sPutI32(std::vector<std::uint8_t>* out, std::size_t at, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        (*out)[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Takes the sign of the distance on each axis and looks up the code with that step. From column
// 130, row 10 towards 128, 50 the step is -1, 1.
std::uint8_t sTowards(std::int32_t column, std::int32_t row, std::int32_t centerColumn, std::int32_t centerRow)
{
    const int dx = column < centerColumn ? 1 : column > centerColumn ? -1 : 0;
    const int dy = row < centerRow ? 1 : row > centerRow ? -1 : 0;
    for (std::uint8_t code = 0; code < FIELD_CODE_END; ++code)
        if (FIELD_STEP_X[code] == dx && FIELD_STEP_Y[code] == dy)
            return code;
    return FIELD_CODE_END; // the centre
}
} // namespace

bool FieldBuild(std::string_view source, std::vector<std::uint8_t>* image, std::string* error)
{
    long rows = 0;
    long gridRow = -1; // the next grid line's row while reading a grid
    bool filled = false;
    std::vector<std::uint8_t> codes;
    std::size_t lineNumber = 0;
    auto fail = [&](const std::string& reason)
    {
        *error = "line " + std::to_string(lineNumber) + ": " + reason;
        return false;
    };
    LineReader lines(source);
    for (std::string_view line; lines.next(&line);)
    {
        ++lineNumber;
        if (line.empty() || line[0] == '#')
            continue;
        // Comes before the directives so that a row of digits is not taken for one. After the last
        // row gridRow equals rows, and further lines are read as directives again.
        if (gridRow >= 0 && gridRow < rows)
        {
            if (line.size() != static_cast<std::size_t>(FIELD_COLUMNS))
                return fail("a grid line holds 256 codes");
            for (std::size_t column = 0; column < line.size(); ++column)
            {
                if (line[column] < '0' || line[column] > '8')
                    return fail("codes are the digits 0 to 8");
                codes[static_cast<std::size_t>(gridRow) * FIELD_COLUMNS + column] =
                    static_cast<std::uint8_t>(line[column] - '0');
            }
            ++gridRow;
            continue;
        }
        if (line.substr(0, 5) == "rows ")
        {
            std::string_view number = line.substr(5);
            // ptr must reach the end, so trailing characters such as in "12x" are refused.
            auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), rows);
            if (filled || ec != std::errc() || ptr != number.data() + number.size() || rows <= 0 ||
                rows > kMaxRows)
                return fail("rows wants a height from 1 to 4096, before the codes");
            codes.assign(static_cast<std::size_t>(rows) * FIELD_COLUMNS, FIELD_CODE_END);
            continue;
        }
        if (rows == 0)
            return fail("rows comes first");
        if (filled)
            return fail("the codes are already given");
        if (line == "inward")
        {
            // Rounds down: 5 rows put the centre on row 2.
            const auto centerRow = static_cast<std::int32_t>(rows >> 1);
            for (std::int32_t row = 0; row < rows; ++row)
                for (std::int32_t column = 0; column < FIELD_COLUMNS; ++column)
                    codes[static_cast<std::size_t>(row) * FIELD_COLUMNS + column] =
                        sTowards(column, row, FIELD_COLUMNS >> 1, centerRow);
            filled = true;
            continue;
        }
        if (line == "grid")
        {
            gridRow = 0;
            // Set before any row is read; a grid that stops early is caught by the count after the
            // loop.
            filled = true;
            continue;
        }
        return fail("unknown directive");
    }
    if (!filled)
        return fail("no codes given");
    if (gridRow >= 0 && gridRow < rows)
        return fail("the grid has " + std::to_string(gridRow) + " of its " + std::to_string(rows) + " lines");
    // Height goes at byte 2 and width at byte 6; the first two bytes stay zero.
    std::vector<std::uint8_t> out(FIELD_HEADER_SIZE + codes.size(), 0);
    sPutI32(&out, 2, static_cast<std::int32_t>(rows));
    sPutI32(&out, 6, FIELD_COLUMNS);
    std::copy(codes.begin(), codes.end(), out.begin() + FIELD_HEADER_SIZE);
    const char* reason = nullptr;
    if (!FieldCheckImage(out.data(), out.size(), &reason))
    {
        *error = reason;
        return false;
    }
    *image = std::move(out);
    return true;
}
