// Our resource-image writer and its source format, for mxtool and the sample data. The game reads
// the image with platform/resources.h; string list L item i is string L * 100 + i.
//
// Source format, UTF-8, one statement a line:
//   language N    the language of what follows (1033 when none is given)
//   list L        the string list the items below belong to (1 to 655)
//   I TEXT        item I (1 to 99) of the current list; \n and \\ stand for a line feed and a backslash
//   # ...         a comment; empty lines are skipped too
// Texts are written as UTF-16 units; a character beyond U+FFFF is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ResString
{
    std::uint16_t language;
    std::uint32_t id; // list * 100 + item
    std::u16string text;
};

// False with "line N: reason" in error.
bool ResParseSource(std::string_view source, std::vector<ResString>* out, std::string* error);
// The image: the empty first entry, then one string block per language and block number.
std::vector<std::uint8_t> ResBuildImage(const std::vector<ResString>& strings);
// The listing of an image, one resource a line by type, name and language, a string block's
// strings below it. False when the image is damaged (what came before is listed).
bool ResListImage(const std::vector<std::uint8_t>& image, std::string* out);
