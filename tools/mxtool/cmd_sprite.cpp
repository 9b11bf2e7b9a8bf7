// mxtool sprite build|list|render: our sprite files from a description and indexed
// images (tools/sprite/sprite_writer.h), their directions and frames, and one frame
// decoded through the game's own readers and drawn to a PPM.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/sprites/sprite_decode.h"
#include "gfx/sprites/sprite_draw_rle.h"
#include "sprite_writer.h"
#include "util/mem.h"

namespace
{
// sLoad narrows the byte count to a DWORD and the drawing code takes signed LONG sizes; a file
// held to the largest signed 32-bit value fits both.
constexpr std::size_t kMaxFileSize = 0x7FFFFFFF;

// Returns the exit status 1, so a caller can report and leave in one statement.
int sFail(const std::string& what)
{
    std::fprintf(stderr, "mxtool sprite: %s\n", what.c_str());
    return 1;
}

// Replaces the contents of bytes. An empty file still succeeds here, so a caller that needs data
// tests for that itself, as sLoad does.
bool sSlurp(const char* path, std::vector<BYTE>* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bytes->size() <= kMaxFileSize;
}

// A sprite file read by the game's readers: its frames, whichever the format.
struct LoadedSprite
{
    bool compressed = false;
    DWORD directions = 0;
    DWORD framesPerDirection = 0;
    // Must stay unchanged after loading: cel.image points into this buffer.
    std::vector<BYTE> image;
    CelFile cel{};
    // Set only for compressed sprites; the frames are read out of this buffer, so it lives as long
    // as they do.
    BYTE* decoded = nullptr;
    std::vector<CelFrame> frames; // direction-major
    // Parallel to frames. Offsets count from the start of the decoded buffer for a compressed
    // sprite, and are the file's own table entries for a plain one.
    std::vector<DWORD> frameOffsets;

    // Each format fills only one of the two resources, and a load that failed early neither, hence
    // the separate tests.
    ~LoadedSprite()
    {
        if (cel.frames)
            CelCmpFreeCelFile(&cel);
        if (decoded)
            POOL_FREE(0, decoded);
    }
};

// Fills s from either format, chosen by the first byte. On failure error is set and s may be half
// filled; its destructor releases whatever was taken.
bool sLoad(const char* path, LoadedSprite* s, std::string* error)
{
    if (!sSlurp(path, &s->image) || s->image.empty())
        return *error = std::string(path) + ": cannot read", false;
    const DWORD size = DWORD(s->image.size());
    if (s->image[0] == DCC_SIGNATURE)
    {
        CelDataHeader header{};
        if (!CodecParseDccHeader(s->image.data(), size, size, &header))
            return *error = std::string(path) + ": not a readable compressed sprite", false;
        s->compressed = true;
        s->directions = header.directionCount;
        s->framesPerDirection = header.framesPerDirection;
        DWORD offsets[CEL_DATA_MAX_DIRECTIONS + 1] = {};
        DWORD total = 0;
        // The decoder is handed the data from the first direction onwards, with the size cut by
        // the same amount. A header without directions has no first offset to read.
        const DWORD base = header.directionCount ? header.directionOffset[0] : 0;
        CodecLockInit();
        s->decoded = header.directionCount ? CodecDecodeDcc(s->image.data() + base, 0, size - base, &header,
                                                            offsets, 0, header.directionCount, &total, path)
                                           : nullptr;
        CodecLockRelease();
        // A null buffer is an error only when there were directions to decode; a sprite with none
        // loads with no frames.
        if (header.directionCount && !s->decoded)
            return *error = std::string(path) + ": compressed data refused: " + CodecLastRefusal(), false;
        for (DWORD d = 0; d < header.directionCount; ++d)
        {
            DWORD at = offsets[d];
            for (DWORD f = 0; f < header.framesPerDirection; ++f)
            {
                CelFrame frame{};
                // Recorded before the read, because CelReadFrame moves at on to the next frame of
                // the direction.
                s->frameOffsets.push_back(at);
                if (!CelReadFrame(s->decoded, total, at, &frame, &at))
                    return *error = std::string(path) + ": decoded frame unreadable", false;
                s->frames.push_back(frame);
            }
        }
        return true;
    }
    s->cel.image = s->image.data();
    s->cel.size = size;
    if (!CelCmpInitCelFile(&s->cel, nullptr, __FILE__, __LINE__, -1))
        return *error = std::string(path) + ": not a readable cel file", false;
    s->directions = s->cel.directionCount;
    s->framesPerDirection = s->cel.framesPerDirection;
    // One flat index covers all directions: with 10 frames per direction, i = 13 is direction 1,
    // frame 3.
    for (DWORD i = 0; i < s->directions * s->framesPerDirection; ++i)
    {
        s->frames.push_back(s->cel.frames[i]);
        // The offset table follows the header with four bytes per frame, so frame 3 has its entry
        // 12 bytes into the table.
        s->frameOffsets.push_back(CelReadWord(s->image.data() + CEL_HEADER_SIZE + 4 * i));
    }
    return true;
}

int sBuild(int argc, char** argv)
{
    if (argc != 4)
        return sFail("usage: mxtool sprite build SOURCE OUT");
    std::vector<BYTE> text;
    if (!sSlurp(argv[2], &text))
        return sFail(std::string(argv[2]) + ": cannot read");
    std::string folder = argv[2];
    const std::size_t slash = folder.find_last_of('/');
    // A source of art/fx/a.txt gives art/fx, and a bare a.txt gives the current folder.
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    SpriteSource source;
    std::string error;
    std::vector<std::uint8_t> file;
    if (!SpriteParseDescription(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), folder,
                                &source, &error))
        return sFail(std::string(argv[2]) + ": " + error);
    if (!SpriteBuild(source, &file, &error))
        return sFail(std::string(argv[2]) + ": " + error);
    // Opened only once the sprite is built, so a faulty description leaves an existing output file
    // as it was.
    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out)
        return sFail(std::string(argv[3]) + ": cannot create");
    const bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose comes first in the test so that the file is closed even after a short write; it also
    // reports data that failed to flush.
    if (std::fclose(out) != 0 || !ok)
        return sFail(std::string(argv[3]) + ": write failed");
    return 0;
}

int sList(int argc, char** argv)
{
    if (argc != 3)
        return sFail("usage: mxtool sprite list FILE");
    LoadedSprite s;
    std::string error;
    if (!sLoad(argv[2], &s, &error))
        return sFail(error);
    std::printf("%s: %u directions, %u frames per direction\n", s.compressed ? "dcc" : "dc6", s.directions,
                s.framesPerDirection);
    // The division below is sound because the loop body runs only if there are frames, which means
    // framesPerDirection is not zero.
    for (DWORD i = 0; i < s.frames.size(); ++i)
    {
        const CelFrame& f = s.frames[i];
        std::printf("direction %u frame %u: %ux%u offset %d,%d at %u, %u bytes of rows\n",
                    i / s.framesPerDirection, i % s.framesPerDirection, f.width, f.height, f.offsetX, f.offsetY,
                    s.frameOffsets[i], f.dataLength);
    }
    return 0;
}

int sRender(int argc, char** argv)
{
    if (argc != 6 && argc != 8)
        return sFail("usage: mxtool sprite render FILE DIR FRAME OUT.ppm [--palette FILE]");
    LoadedSprite s;
    std::string error;
    if (!sLoad(argv[2], &s, &error))
        return sFail(error);
    char* end = nullptr;
    const unsigned long dir = std::strtoul(argv[3], &end, 10);
    // Evaluated before the second strtoul reuses end. Text such as "2x" leaves end on the x, and
    // an empty argument is caught by its first character.
    const bool dirOk = *argv[3] && !*end;
    const unsigned long frame = std::strtoul(argv[4], &end, 10);
    // strtoul turns "-1" into a huge unsigned value, which the range tests refuse.
    if (!dirOk || !*argv[4] || *end || dir >= s.directions || frame >= s.framesPerDirection)
        return sFail("direction or frame out of range");
    // Without a palette of the caller's, index i shows as grey i.
    std::vector<std::uint8_t> palette(256 * 3);
    for (int i = 0; i < 256; ++i)
        palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = std::uint8_t(i);
    if (argc == 8)
    {
        if (std::strcmp(argv[6], "--palette") != 0)
            return sFail("unknown option " + std::string(argv[6]));
        if (!SpriteReadPalette(argv[7], &palette, &error))
            return sFail(error);
        // Pads a short palette with black, so that index 255, at bytes 765 to 767, can be looked
        // up.
        palette.resize(256 * 3, 0);
    }
    const CelFrame& f = s.frames[dir * s.framesPerDirection + frame];
    // Pixels the frame leaves undrawn keep index 0 and take that palette colour.
    std::vector<BYTE> pixels(std::size_t{f.width} * f.height, 0);
    if (f.width && f.height)
    {
        DrawRequest request{};
        request.frameOut = &f;
        // The negated offsets cancel the frame's own, so the picture fills the buffer exactly. A
        // frame stored bottom-up is anchored at its last row: height 20 and offsetY 5 give 14,
        // where a top-down one gives -5.
        const LONG y = (f.orientation & CEL_ORIENT_TOP_DOWN) ? -f.offsetY : LONG(f.height) - 1 - f.offsetY;
        CelCmpDrawFrame(&request, -f.offsetX, y, 0, 0, pixels.data(), LONG(f.height), LONG(f.width), nullptr,
                        nullptr, nullptr);
    }
    std::FILE* out = std::fopen(argv[5], "wb");
    if (!out)
        return sFail(std::string(argv[5]) + ": cannot create");
    std::fprintf(out, "P6\n%u %u\n255\n", f.width, f.height);
    bool ok = true;
    // Once a write fails, ok stays false and the remaining writes are skipped.
    for (BYTE p : pixels)
        ok = ok && std::fwrite(&palette[p * 3], 1, 3, out) == 3;
    if (std::fclose(out) != 0 || !ok)
        return sFail(std::string(argv[5]) + ": write failed");
    return 0;
}

// argv[1] picks the subcommand, so operands start at argv[2]. An unknown or absent one exits with
// 2, while failures inside a subcommand exit with 1.
int sSprite(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "build") == 0)
        return sBuild(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "list") == 0)
        return sList(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "render") == 0)
        return sRender(argc, argv);
    std::fprintf(stderr, "usage: mxtool sprite build SOURCE OUT | list FILE | render FILE DIR FRAME OUT.ppm "
                         "[--palette FILE]\n");
    return 2;
}
} // namespace

MX_COMMAND(sprite, "sprite",
           "sprite build SOURCE OUT | list FILE | render FILE DIR FRAME OUT.ppm   our sprite files (.dc6, .dcc)",
           sSprite);
