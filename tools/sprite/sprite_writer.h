// Our writers of the two sprite formats the game reads (plain ".dc6" and compressed
// ".dcc", see gfx/cel_file.h and gfx/sprite_decode.h), from indexed frames, and the
// small description format that names a sprite's frames in source images.
//
// Description format: one statement a line; '#' starts a comment, blank lines are skipped.
//   format dc6|dcc
//   directions N          1, 2, 4, 8, 16, 32 or 64 (at most 32 for dcc)
//   frames N              frames per direction
//   palette FILE          optional: maps the colours of PPM sources to indexes (a PCX's
//                         palette, or a PPM's pixels in order as entries 0, 1, ...)
//   frame DIR FRAME IMAGE OFFX OFFY [X Y W H]
// DIR is the index of the direction in the file. IMAGE is an 8-bit PCX (its indexes are
// used as they are) or a PPM (P3 or P6) whose colours must all be in the palette; the
// frame is the whole image or its rectangle X Y W H. Index 0 is transparent. OFFX and
// OFFY place the frame as the game does: the left column at x + OFFX and the bottom row
// at y + OFFY. Frames not named are empty. Paths are relative to the description.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SpriteFrameSource
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    std::vector<std::uint8_t> pixels; // rows from the top, width x height indexes
};

struct SpriteSource
{
    bool compressed = false;
    std::uint32_t directions = 1;
    std::uint32_t framesPerDirection = 1;
    std::vector<SpriteFrameSource> frames; // direction-major
};

// False with the reason in error.
bool Dc6Build(const SpriteSource& source, std::vector<std::uint8_t>* file, std::string* error);
// Refuses frames the format cannot hold exactly: a cell of about 4x4 pixels with more than
// four colours, a direction whose streams outgrow their 20-bit sizes or the decoder's buffers.
bool DccBuild(const SpriteSource& source, std::vector<std::uint8_t>* file, std::string* error);
bool SpriteBuild(const SpriteSource& source, std::vector<std::uint8_t>* file, std::string* error);

// Reads a description; images are read relative to baseFolder.
bool SpriteParseDescription(std::string_view text, const std::string& baseFolder, SpriteSource* source,
                            std::string* error);

// An image of palette indexes: an 8-bit PCX, or a PPM mapped through the palette (256 RGB
// entries; may be empty for PCX sources). The palette loader accepts a PCX or a PPM.
bool SpriteReadIndexedImage(const std::string& path, const std::vector<std::uint8_t>& paletteRgb,
                            std::uint32_t* width, std::uint32_t* height, std::vector<std::uint8_t>* pixels,
                            std::string* error);
bool SpriteReadPalette(const std::string& path, std::vector<std::uint8_t>* paletteRgb, std::string* error);

// Fields of any width up to 32 bits, least significant bit first, as the compressed format packs them.
class DccBitWriter
{
  public:
    void put(std::uint32_t value, unsigned bits);
    void putSigned(std::int32_t value, unsigned bits) { put(static_cast<std::uint32_t>(value), bits); }
    void append(const DccBitWriter& other);
    void align();
    std::uint64_t bitCount() const { return bits_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t bits_ = 0;
};
