// Our writer of expanding-field files ("expfield.vr", read by tables/expanding_field.h)
// from a small text source, for mxtool, the tests and the sample data.
//
// Source format, one directive a line; '#' starts a comment line, empty lines are skipped:
//   rows H     the grid's height (it is always 256 codes wide); the centre is column 128, row H/2
//   inward     every position steps straight or diagonally towards the centre, which ends the walk
//   grid       followed by H lines of exactly 256 codes, the digits 0 to 8
// The file written must pass the game's own check: every walk stays inside and ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// False with "line N: reason" (or the check's reason) in error.
bool FieldBuild(std::string_view source, std::vector<std::uint8_t>* image, std::string* error);
