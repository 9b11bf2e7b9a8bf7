// Our component-file writer and its text description; the dump writes the same description,
// so a built file dumps back to what built it.
//
// Description format: one statement a line, '#' starts a comment.
//   directions D          1 to 64
//   frames F              1 to 255
//   rate N                1/256 frames per drawn frame (256 by default)
//   box LEFT RIGHT TOP BOTTOM
//   layer COMPONENT [shadow] [select] [mode N] [wclass TOKEN]
//                         COMPONENT is HD TR LG RA LA RH LH SH S1-S8 or 0-15; "mode N" makes
//                         the layer transparent with draw mode N
//   framedata B...        the F frame bytes (zeros by default)
//   order COMPONENT...    the layer order of every direction and frame (the layers as declared
//                         by default)
//   order at DIR FRAME COMPONENT...   the order of one direction and frame
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

bool CofBuild(std::string_view description, std::vector<std::uint8_t>* file, std::string* error);
// The description of a checked file; false with the reason the file is refused.
bool CofDescribe(const std::uint8_t* bytes, std::size_t size, std::string* text, std::string* error);
const char* CofComponentToken(int component);

// A common component file: each named file as a 24-byte record header (chain and pointer words
// 0, flags 0, the data size, the lower-case base name of at most 7 characters) and its bytes.
// False with the reason when a name does not fit or a file is refused.
struct CofBundleFile
{
    std::string path;
    std::vector<std::uint8_t> bytes;
};
bool CofBundle(const std::vector<CofBundleFile>& files, std::vector<std::uint8_t>* out, std::string* error);
