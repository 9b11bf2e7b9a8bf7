/*
 * Expands a table source into tab-separated text in one pass, line by line. The first line that is
 * neither empty nor a comment fixes the column count, and later lines are directives or data rows
 * checked against it. Data rows and padding both go through one Generator, whose running row count
 * is what @at and @pad compare with. The caller's output is assigned only after the whole source
 * has passed, so a failure leaves it untouched.
 */
#include "table_gen.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "util/text_table.h"
#include "line_reader.h"

namespace
{
// Placeholder rows of one directive; a guard against a typo making millions.
constexpr long kMaxRows = 1000000;

// Keeps empty cells: "a<TAB><TAB>b" gives three and "a<TAB>" two. Even an empty line gives one
// cell, so the result is never empty. The views point into the line and live no longer than its
// text.
std::vector<std::string_view> sSplit(std::string_view line)
{
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    for (;;)
    {
        std::size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return cells;
        start = tab + 1;
    }
}

// The whole text must be a number once outer spaces are gone, as from_chars skips none itself;
// "12x", "-1", an empty text and an overflow all fail.
bool sNumber(std::string_view text, long* value)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return ec == std::errc() && end == text.data() + text.size() && *value >= 0;
}

std::string sReplaceIndex(std::string_view cell, long row)
{
    std::string out;
    const std::string number = std::to_string(row);
    for (std::size_t i = 0; i < cell.size();)
    {
        // Near the end substr just returns fewer characters, so a cut-off "{i" is copied as it is.
        // For row 7, "a{i}_{i}" becomes "a7_7".
        if (cell.substr(i, 3) == "{i}")
        {
            out += number;
            i += 3;
        }
        else
            out += cell[i++];
    }
    return out;
}

struct Generator
{
    std::size_t width = 0;
    long rows = 0;
    std::string out;

    // Pads short rows with empty cells up to width. Cells beyond width would be dropped silently,
    // so callers check the count first.
    void put(const std::vector<std::string>& cells)
    {
        for (std::size_t i = 0; i < width; ++i)
        {
            if (i)
                out += '\t';
            if (i < cells.size())
                out += cells[i];
        }
        out += "\r\n";
        // The empty test guards cells[0]: a bare @pad passes no cells, and its blank row still
        // counts.
        if (cells.empty() || cells[0] != TABLE_TEXT_SEPARATOR_ROW)
            ++rows;
    }
};
} // namespace

bool TableGenerate(std::string_view source, std::string* out, std::string* error)
{
    Generator gen;
    long expectAt = -1;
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
        if (line.find('\0') != std::string_view::npos || line.find('\r') != std::string_view::npos)
            return fail("a zero byte or a carriage return inside a line");
        if (line.empty() || line[0] == '#')
            continue;
        // Width 0 can only mean that no header was read, since a split gives at least one cell.
        if (gen.width == 0)
        {
            std::vector<std::string_view> header = sSplit(line);
            if (header.size() > static_cast<std::size_t>(TABLE_TEXT_MAX_COLUMNS))
                return fail("more than " + std::to_string(TABLE_TEXT_MAX_COLUMNS) + " columns");
            gen.width = header.size();
            gen.out.append(line);
            gen.out += "\r\n";
            continue;
        }
        if (line.substr(0, 4) == "@at ")
        {
            if (!sNumber(line.substr(4), &expectAt))
                return fail("@at wants a row number");
            if (expectAt != gen.rows)
                return fail("@at " + std::to_string(expectAt) + " but the next row is " +
                            std::to_string(gen.rows));
            continue;
        }
        if (line.substr(0, 4) == "@pad")
        {
            std::string_view rest = line.substr(4);
            std::size_t tab = rest.find('\t');
            long target = 0;
            // The leading space is tested first, so a tab found is at 1 or later and tab - 1
            // cannot wrap. For " 12<TAB>x" the tab is at 3 and the number is the two characters
            // from 1.
            if (rest.empty() || rest[0] != ' ' ||
                !sNumber(rest.substr(1, tab == std::string_view::npos ? tab : tab - 1), &target))
                return fail("@pad wants a row count");
            if (target < gen.rows)
                return fail("@pad " + std::to_string(target) + " but the table already holds " +
                            std::to_string(gen.rows) + " rows");
            if (target - gen.rows > kMaxRows)
                return fail("@pad of more than " + std::to_string(kMaxRows) + " rows");
            std::vector<std::string_view> cells;
            if (tab != std::string_view::npos)
                cells = sSplit(rest.substr(tab + 1));
            if (cells.size() > gen.width)
                return fail("the template has more cells than the header");
            // Separator rows do not raise gen.rows, so the loop below would never reach its
            // target.
            if (!cells.empty() && cells[0] == TABLE_TEXT_SEPARATOR_ROW)
                return fail("a template cannot be a separator row");
            // The index is the row count before the row is added: with 3 rows held, "@pad 5" and
            // "x{i}" add x3 and x4.
            while (gen.rows < target)
            {
                std::vector<std::string> row;
                for (std::string_view cell : cells)
                    row.push_back(sReplaceIndex(cell, gen.rows));
                gen.put(row);
            }
            continue;
        }
        if (line[0] == '@')
            return fail("unknown directive");
        std::vector<std::string_view> cells = sSplit(line);
        if (cells.size() > gen.width)
            return fail(std::to_string(cells.size()) + " cells but the header has " + std::to_string(gen.width));
        gen.put(std::vector<std::string>(cells.begin(), cells.end()));
    }
    if (gen.width == 0)
        return fail("no header");
    if (gen.rows == 0)
        return fail("no data row");
    *out = std::move(gen.out);
    return true;
}
