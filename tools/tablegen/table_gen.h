// Our text-table generator: expands a compact table source into the tab-separated
// text table the game's reader takes (util/text_table.h), so that the sample data can
// hold hundreds of rows at fixed ids without hundreds of authored lines.
//
// Source format, UTF-8, lines ending in LF (a CR before it is dropped):
//   # ...                 a comment; empty lines are skipped too
//   the first other line  the header: column names separated by TABs
//   CELL<TAB>CELL...      one data row; missing trailing cells are empty, extra cells an error
//   @pad N[<TAB>CELLS]    placeholder rows until the table holds N data rows; "{i}" in a
//                         template cell becomes the row's number
//   @at N                 the next data row must be row N
// Rows count from 0; a row whose first cell is exactly "Expansion" separates and is not counted.
// The output has the header and every row ended by CR LF, every row as wide as the header.
#pragma once

#include <string>
#include <string_view>

// False with "line N: reason" in error.
bool TableGenerate(std::string_view source, std::string* out, std::string* error);
