/*
 * Turns frames of palette indices into sprite files of two kinds, and makes such frames from a
 * text description and its images. SpriteParseDescription loads palettes and images and fills a
 * SpriteSource; SpriteBuild hands that to Dc6Build or DccBuild by its compressed flag. Both
 * builders check the shape first, and the later indexing relies on that check. Dc6Build stores
 * run-length rows, while DccBuild packs each direction into a bit stream of its own and uses the
 * row encoding only for its sizes. Finished files and sources are handed over only on success.
 */
#include "sprite_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "base/image_file.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/sprites/sprite_decode.h"
#include "line_reader.h"

// Writes the lowest bit first. put(5, 3) on an empty writer gives byte 0x05, and put(1, 1) after
// it makes that 0x0D. Bits of value above the given width are dropped without notice, so the
// caller has to choose a wide enough field. A width of 0 writes nothing.
void DccBitWriter::put(std::uint32_t value, unsigned bits)
{
    for (unsigned i = 0; i < bits; ++i, ++bits_)
    {
        // A count on a byte boundary means the last byte is full or there is none yet, so a zeroed
        // one is added before its first bit is set.
        if ((bits_ & 7) == 0)
            bytes_.push_back(0);
        if (value >> i & 1)
            bytes_.back() |= std::uint8_t(1u << (bits_ & 7));
    }
}

// Copies bit by bit because this writer may stand in the middle of a byte. Only the bits counted
// in other are taken, not the padding of its last byte.
void DccBitWriter::append(const DccBitWriter& other)
{
    for (std::uint64_t i = 0; i < other.bits_; ++i)
        put(other.bytes_[i >> 3] >> (i & 7) & 1, 1);
}

// Moves the count to the next multiple of 8, for example 13 to 16. The last byte was added when
// its first bit was written, so no byte is needed here and the skipped bits are zero.
void DccBitWriter::align() { bits_ = (bits_ + 7) & ~std::uint64_t{7}; }

namespace
{
// Lowest byte first, whatever the byte order of the host.
void sPut32(std::vector<std::uint8_t>* out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(std::uint8_t(v >> (8 * i)));
}

// Unlike Scene::Fail it accepts a null error, and then just returns false.
bool sFail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

// The builders index frames by direction * frames + frame and pixels by y * width + x without
// further checks, so both lengths must match exactly. Zero frames per direction with an empty list
// passes.
bool sCheckShape(const SpriteSource& s, std::uint32_t maxDirections, std::string* error)
{
    const std::uint32_t d = s.directions;
    // A power of two has a single bit set, so d & (d - 1) is 0: 8 & 7 gives 0, while 6 & 5 gives 4
    // and is refused.
    if (d == 0 || d > maxDirections || (d & (d - 1)))
        return sFail(error, "direction count must be a power of two up to " + std::to_string(maxDirections));
    // Widening to size_t before the multiplication keeps a large product from wrapping around to a
    // matching size.
    if (s.frames.size() != std::size_t{d} * s.framesPerDirection)
        return sFail(error, "frame list does not match directions x frames");
    for (const auto& f : s.frames)
        if (f.pixels.size() != std::size_t{f.width} * f.height)
            return sFail(error, "frame pixels do not match its size");
    return true;
}

// The buffer allows two bytes a pixel and two more a row, and is then cut to the length the
// encoder returns. A frame without width or height skips the encoder and gives no bytes.
std::vector<std::uint8_t> sRle(const SpriteFrameSource& f)
{
    std::vector<std::uint8_t> rows(std::size_t{f.height} * (f.width * 2 + 2) + 1);
    const std::uint32_t n = f.width && f.height ? CodecEncodeRleRows(f.pixels.data(), f.width, f.width, f.height,
                                                                     0, rows.data(), std::uint32_t(rows.size()))
                                                : 0;
    rows.resize(n);
    return rows;
}
} // namespace

// Lays the file out as six header words, a table of frame offsets, then the frames, each with
// eight words, its rows and the fill bytes.
bool Dc6Build(const SpriteSource& source, std::vector<std::uint8_t>* file, std::string* error)
{
    if (!sCheckShape(source, CEL_MAX_DIRECTIONS, error))
        return false;
    std::vector<std::uint8_t> out;
    sPut32(&out, CEL_VERSION);
    sPut32(&out, CEL_FLAG_REQUIRED);
    sPut32(&out, CEL_ENCODING_RLE);
    sPut32(&out, 0xEEEEEEEEu); // reserved; the game copies it and reads nothing from it
    sPut32(&out, source.directions);
    sPut32(&out, source.framesPerDirection);
    // The table comes before the frames, but each offset depends on the row lengths of the frames
    // before it. Its room is therefore reserved first and filled in as the frames are added.
    const std::size_t table = out.size();
    out.resize(table + 4 * source.frames.size());
    for (std::size_t i = 0; i < source.frames.size(); ++i)
    {
        const SpriteFrameSource& f = source.frames[i];
        // Counted from the start of the file. With two frames the table begins at byte 24 and the
        // first frame at 32.
        const std::uint32_t offset = std::uint32_t(out.size());
        for (int k = 0; k < 4; ++k)
            out[table + 4 * i + k] = std::uint8_t(offset >> (8 * k));
        const std::vector<std::uint8_t> rows = sRle(f);
        // Offsets may be negative and are stored in two's complement, so -1 becomes FFFFFFFF. The
        // last word is the length of the rows that follow, without the fill.
        for (std::uint32_t w : {0u, f.width, f.height, std::uint32_t(f.offsetX), std::uint32_t(f.offsetY), 0u, 0u,
                                std::uint32_t(rows.size())})
            sPut32(&out, w);
        out.insert(out.end(), rows.begin(), rows.end());
        out.insert(out.end(), CEL_FRAME_FILL, 0xEE);
    }
    *file = std::move(out);
    return true;
}

namespace
{
// Returns the position in kDccFieldBits of the first width that can hold maxValue, not the width
// itself. For 200 a width of 4 is passed over (limit 16) and one of 8 is enough (limit 256). Width
// 0 fits only 0. The 64-bit shift keeps the limit of a wide field from overflowing.
unsigned sUnsignedCode(std::uint64_t maxValue)
{
    for (unsigned c = 0; c < 16; ++c)
        if (kDccFieldBits[c] == 32 || maxValue < (std::uint64_t{1} << kDccFieldBits[c]))
            return c;
    return 15;
}

// The same search for two's complement fields: b bits hold -2^(b-1) to 2^(b-1) - 1, so 4 bits do
// for -8 to 7 but not for -9. Width 0 is taken only when both ends are 0.
unsigned sSignedCode(std::int64_t minValue, std::int64_t maxValue)
{
    for (unsigned c = 0; c < 16; ++c)
    {
        const unsigned b = kDccFieldBits[c];
        if (b == 32 ||
            (b > 0 && minValue >= -(std::int64_t{1} << (b - 1)) && maxValue < (std::int64_t{1} << (b - 1))) ||
            (b == 0 && minValue == 0 && maxValue == 0))
            return c;
    }
    return 15;
}

// A run of rows or columns from start up to, but not including, start + size.
struct Span
{
    std::uint32_t start, size;
};

// The same cutting as the decoder's: grid-aligned spans, a last one-pixel span joined to the one before.
std::vector<Span> sSpans(std::uint32_t first, std::uint32_t length)
{
    // First 3 and length 6 give the cuts 3-4, 4-8 and 8-9. The last is one pixel, so it joins the
    // one before and the result is {3, 1}, {4, 5}. A span is thus 1 to 5 long; a single pixel at
    // the front stays alone. Length 0 gives no spans.
    std::vector<Span> spans;
    for (std::uint32_t pos = first; pos < first + length;)
    {
        const std::uint32_t next = std::min((pos / 4 + 1) * 4, first + length);
        spans.push_back({pos, next - pos});
        pos = next;
    }
    if (spans.size() >= 2 && spans.back().size == 1)
    {
        spans.pop_back();
        ++spans.back().size;
    }
    return spans;
}

// Writes a difference in 4-bit steps, where 15 means that more follows: 20 becomes 15, 5 and 15
// becomes 15, 0. A first step of 0 is the end mark of a stack, so real values must differ from the
// one before.
void sPutCode(DccBitWriter* codes, std::uint32_t difference)
{
    while (difference >= 15)
    {
        codes->put(15, 4);
        difference -= 15;
    }
    codes->put(difference, 4);
}

// Works in three stages: measure all frames of the direction, turn their cells into three separate
// bit streams, then write the header, the frame fields and the streams to out. The streams are
// kept apart because the header holds the mask stream's size and the colours in use.
bool sDccDirection(const SpriteSource& source, std::uint32_t d, DccBitWriter* out, std::string* error)
{
    const std::uint32_t count = source.framesPerDirection;
    const SpriteFrameSource* frames = &source.frames[std::size_t{d} * count];
    std::int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
    std::uint32_t maxW = 0, maxH = 0;
    // Starting from 0 costs nothing, since a signed field wide enough for the offsets includes 0
    // anyway.
    std::int64_t minOx = 0, maxOx = 0, minOy = 0, maxOy = 0;
    std::uint64_t maxCoded = 0, decodedSize = 0;
    std::vector<std::vector<std::uint8_t>> rle(count);
    bool colourUsed[256] = {};
    for (std::uint32_t f = 0; f < count; ++f)
    {
        const SpriteFrameSource& fr = frames[f];
        // offsetY is the edge below the last row: a frame of height 10 at offsetY 0 covers rows
        // -10 to -1.
        const std::int64_t top = std::int64_t{fr.offsetY} - fr.height;
        minX = std::min<std::int64_t>(minX, fr.offsetX);
        maxX = std::max<std::int64_t>(maxX, std::int64_t{fr.offsetX} + fr.width);
        minY = std::min(minY, top);
        maxY = std::max(maxY, top + fr.height);
        maxW = std::max(maxW, fr.width);
        maxH = std::max(maxH, fr.height);
        minOx = std::min<std::int64_t>(minOx, fr.offsetX);
        maxOx = std::max<std::int64_t>(maxOx, fr.offsetX);
        minOy = std::min<std::int64_t>(minOy, fr.offsetY);
        maxOy = std::max<std::int64_t>(maxOy, fr.offsetY);
        // The rows are encoded here just for their length, which goes into the frame fields and
        // the decoded size; the bytes themselves are not written to this format.
        rle[f] = sRle(fr);
        maxCoded = std::max<std::uint64_t>(maxCoded, rle[f].size());
        // Counts what the frame takes once decoded: header, rows and fill, the same parts Dc6Build
        // writes for it.
        decodedSize += CEL_FRAME_HEADER_SIZE + rle[f].size() + CEL_FRAME_FILL;
        for (std::uint8_t p : fr.pixels)
            colourUsed[p] = true;
    }
    // Without frames the extremes still hold their starting values, and subtracting those would
    // overflow.
    if (count == 0)
        minX = maxX = minY = maxY = 0;
    const std::int64_t boxW = maxX - minX, boxH = maxY - minY;
    // Rounded up to whole cells of 4 pixels, so a box 9 wide has 3 cells across.
    const std::int64_t cellsW = (boxW + 3) / 4, cellsH = (boxH + 3) / 4;
    if (count > DCC_MAX_FRAMES || boxW * boxH > DCC_MAX_BITMAP || cellsW * cellsH > DCC_MAX_CELLS)
        return sFail(error, "direction " + std::to_string(d) + " is too large for the compressed format");
    // Pixels are coded by their place among the colours in use. If a direction uses 0, 7 and 9,
    // then 7 becomes 1 and 9 becomes 2. Place 0 goes to the lowest colour used, which need not be
    // colour 0.
    std::uint8_t listIndex[256] = {};
    std::uint32_t colours = 0;
    for (int c = 0; c < 256; ++c)
        if (colourUsed[c])
            listIndex[c] = std::uint8_t(colours++);

    DccBitWriter masks, codes, pixels;
    // One flag per cell of the direction's box, kept across its frames: it tells whether an
    // earlier frame has already touched that cell.
    std::vector<bool> seen(std::size_t(cellsW * cellsH), false);
    std::uint64_t entries = 0;
    for (std::uint32_t f = 0; f < count; ++f)
    {
        const SpriteFrameSource& fr = frames[f];
        if (!fr.width || !fr.height)
            continue;
        // The frame's place inside the box, 0 or more because minX and minY are the smallest over
        // all frames.
        const std::uint32_t bx = std::uint32_t(fr.offsetX - minX);
        const std::uint32_t by = std::uint32_t(std::int64_t{fr.offsetY} - fr.height - minY);
        for (const Span& row : sSpans(by, fr.height))
            for (const Span& col : sSpans(bx, fr.width))
            {
                // A span counts for the cell its start lies in, so one from 4 to 9 belongs to cell
                // 1. Spans of one frame start in different cells, so a flag found set comes from
                // an earlier frame.
                const std::size_t g = std::size_t(row.start / 4) * std::size_t(cellsW) + col.start / 4;
                // The first frame to touch a cell writes no mask. Later ones write all four bits,
                // because the writer sends the values anew each time instead of reusing those of
                // the earlier frame.
                if (seen[g])
                    masks.put(0xF, 4);
                seen[g] = true;
                ++entries;
                bool has[256] = {};
                for (std::uint32_t y = row.start; y < row.start + row.size; ++y)
                    for (std::uint32_t x = col.start; x < col.start + col.size; ++x)
                        has[listIndex[fr.pixels[std::size_t{y - by} * fr.width + (x - bx)]]] = true;
                std::vector<std::uint32_t> nonzero;
                for (std::uint32_t i = 1; i < 256; ++i)
                    if (has[i])
                        nonzero.push_back(i);
                // Value 0 counts as a colour although it is not coded: 0 with three others fits, 0
                // with four others is refused.
                if (nonzero.size() + (has[0] ? 1 : 0) > 4)
                    return sFail(error, "frame " + std::to_string(f) + " of direction " + std::to_string(d) +
                                            ": more than four colours in the cell at " +
                                            std::to_string(col.start - bx) + "," + std::to_string(row.start - by));
                // Ascending values from 0; a repeated value ends a stack of fewer than four.
                std::uint32_t last = 0;
                // Values 3 and 20 give the differences 3 and 17, written as 3, 15, 2, and the 0
                // after the loop ends the stack. Four values fill the stack, so no end mark
                // follows them.
                for (std::uint32_t v : nonzero)
                {
                    sPutCode(&codes, v - last);
                    last = v;
                }
                if (nonzero.size() < 4)
                    codes.put(0, 4);
                // The decoder's stack: the largest value first, zeros after the last.
                std::uint32_t stack[4] = {0, 0, 0, 0};
                for (std::size_t i = 0; i < nonzero.size(); ++i)
                    stack[i] = nonzero[nonzero.size() - 1 - i];
                // The width depends on how many stack values differ. {0, 0, 0, 0} needs no bits,
                // {5, 0, 0, 0} one and {20, 3, 0, 0} two. A cell filled with just value 5
                // therefore still costs one bit a pixel.
                const unsigned bits = stack[1] == stack[0] ? 0 : stack[2] == stack[1] ? 1 : 2;
                // The whole cell has value 0, which the empty stack already says.
                if (!bits)
                    continue;
                for (std::uint32_t y = row.start; y < row.start + row.size; ++y)
                    for (std::uint32_t x = col.start; x < col.start + col.size; ++x)
                    {
                        const std::uint32_t v = listIndex[fr.pixels[std::size_t{y - by} * fr.width + (x - bx)]];
                        unsigned index = 0;
                        // The search ends because each value of the cell is in the stack: the
                        // nonzero ones were put there, and when 0 occurs there are at most three
                        // others, so the last place is 0.
                        while (stack[index] != v)
                            ++index;
                        pixels.put(index, bits);
                    }
            }
    }
    // The mask count is written in a field of DCC_STREAM_SIZE_BITS bits, and put would silently
    // cut off a larger one.
    if (entries > DCC_MAX_ENTRIES || masks.bitCount() >= (1u << DCC_STREAM_SIZE_BITS))
        return sFail(error, "direction " + std::to_string(d) + " has too many cells for the compressed format");
    if (decodedSize > 0xFFFFFFFFu)
        return sFail(error, "direction " + std::to_string(d) + " decodes too large");

    // One width code for each frame field, in the order the loop below writes them; the two must
    // stay in step. Places 0 and 5 are fields written as 0, so they get code 0.
    const unsigned widthCodes[DCC_FRAME_FIELDS] = {
        0, sUnsignedCode(maxW),    sUnsignedCode(maxH), sSignedCode(minOx, maxOx), sSignedCode(minOy, maxOy),
        0, sUnsignedCode(maxCoded)};
    out->put(std::uint32_t(decodedSize), 32);
    out->put(0, 2); // neither the equal-cell nor the raw streams
    for (unsigned c : widthCodes)
        out->put(c, 4);
    // All frame fields come before the streams, and frames without pixels are listed as well,
    // although they add nothing to the streams.
    for (std::uint32_t f = 0; f < count; ++f)
    {
        const SpriteFrameSource& fr = frames[f];
        out->put(0, kDccFieldBits[widthCodes[0]]);
        out->put(fr.width, kDccFieldBits[widthCodes[1]]);
        out->put(fr.height, kDccFieldBits[widthCodes[2]]);
        out->putSigned(fr.offsetX, kDccFieldBits[widthCodes[3]]);
        out->putSigned(fr.offsetY, kDccFieldBits[widthCodes[4]]);
        out->put(0, kDccFieldBits[widthCodes[5]]);
        out->put(std::uint32_t(rle[f].size()), kDccFieldBits[widthCodes[6]]);
        out->put(0, 1); // rows from the bottom up, as the cache wants them
    }
    out->put(std::uint32_t(masks.bitCount()), DCC_STREAM_SIZE_BITS);
    // A map of the 256 colours, one bit each: colour 37 is bit 5 of word 1. It is from this set
    // that the places in listIndex follow, so both must come from the same colourUsed.
    for (int word = 0; word < 8; ++word)
    {
        std::uint32_t bits = 0;
        for (int b = 0; b < 32; ++b)
            if (colourUsed[word * 32 + b])
                bits |= 1u << b;
        out->put(bits, 32);
    }
    // Masks, then codes, then pixels, joined without padding between them. The streams were filled
    // in cell order, so each is read forward.
    out->append(masks);
    out->append(codes);
    out->append(pixels);
    // Ends the direction on a whole byte, so DccBuild can join directions as bytes and give each a
    // byte offset.
    out->align();
    return true;
}
} // namespace

bool DccBuild(const SpriteSource& source, std::vector<std::uint8_t>* file, std::string* error)
{
    if (!sCheckShape(source, DCC_MAX_DIRECTIONS, error))
        return false;
    // Every direction is built before the file is begun, because the offset table in front needs
    // their sizes.
    std::vector<DccBitWriter> directions(source.directions);
    for (std::uint32_t d = 0; d < source.directions; ++d)
        if (!sDccDirection(source, d, &directions[d], error))
            return false;
    std::vector<std::uint8_t> out{DCC_SIGNATURE, 6, std::uint8_t(source.directions)};
    sPut32(&out, source.framesPerDirection);
    sPut32(&out, 1); // tag
    sPut32(&out, 0);
    // Offsets count from the start of the file. The three bytes and three words written above make
    // 15 bytes, which DCC_HEADER_SIZE has to match, and each direction adds a 4-byte table entry.
    std::uint64_t offset = DCC_HEADER_SIZE + 4 * source.directions;
    for (const auto& d : directions)
    {
        sPut32(&out, std::uint32_t(offset));
        offset += d.bytes().size();
    }
    // Checked after the table is written: an offset cut to 32 bits in it does no harm, since the
    // file is then not handed over.
    if (offset > 0xFFFFFFFFu)
        return sFail(error, "file too large");
    for (const auto& d : directions)
        out.insert(out.end(), d.bytes().begin(), d.bytes().end());
    *file = std::move(out);
    return true;
}

bool SpriteBuild(const SpriteSource& source, std::vector<std::uint8_t>* file, std::string* error)
{
    return source.compressed ? DccBuild(source, file, error) : Dc6Build(source, file, error);
}

namespace
{
// An empty file counts as read and gives no bytes; the image readers then refuse it.
bool sSlurp(const std::string& path, std::vector<std::uint8_t>* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// A PPM's header token: numbers and the magic, with '#' comments skipped.
bool sPpmToken(const std::vector<std::uint8_t>& b, std::size_t* pos, std::string* token)
{
    token->clear();
    // Blanks and comments may follow one another in any mix, so the loop runs until some other
    // character or the end.
    while (*pos < b.size())
    {
        const char c = char(b[*pos]);
        if (c == '#')
            while (*pos < b.size() && b[*pos] != '\n')
                ++*pos;
        else if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            ++*pos;
        else
            break;
    }
    // strchr also finds the closing zero of its list, so a zero byte ends a token too. pos is left
    // on the character that ended it, which the P6 reader counts on.
    while (*pos < b.size() && !std::strchr(" \t\r\n#", char(b[*pos])))
        *token += char(b[(*pos)++]);
    return !token->empty();
}

// The whole text must be a plain decimal number: a sign, a blank, 12x or a value too large for 64
// bits is refused. On failure value keeps what it had.
bool sNumber(const std::string& text, std::uint64_t max, std::uint32_t* value)
{
    std::uint64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || v > max)
        return false;
    *value = std::uint32_t(v);
    return true;
}

// Takes the text form P3 and the binary form P6, with a channel maximum of exactly 255. The header
// tokens are read alike for both; only the pixels differ.
bool sReadPpm(const std::vector<std::uint8_t>& b, std::uint32_t* width, std::uint32_t* height,
              std::vector<std::uint8_t>* rgb, std::string* error)
{
    std::size_t pos = 0;
    std::string magic, tw, th, tm;
    std::uint32_t maxval = 0;
    if (!sPpmToken(b, &pos, &magic) || (magic != "P3" && magic != "P6") || !sPpmToken(b, &pos, &tw) ||
        !sPpmToken(b, &pos, &th) || !sPpmToken(b, &pos, &tm) || !sNumber(tw, 65535, width) ||
        !sNumber(th, 65535, height) || !sNumber(tm, 255, &maxval) || maxval != 255)
        return sFail(error, "not a PPM image with 8-bit channels");
    const std::size_t n = std::size_t{*width} * *height * 3;
    rgb->resize(n);
    if (magic == "P6")
    {
        // Exactly one byte is skipped, because the first pixel byte may itself have the value of a
        // blank.
        ++pos; // the one blank after the header
        // The first test matters when the file ends with its header: pos is then past the end and
        // the unsigned subtraction would wrap around.
        if (b.size() < pos || b.size() - pos < n)
            return sFail(error, "PPM pixels end early");
        std::memcpy(rgb->data(), b.data() + pos, n);
        return true;
    }
    std::string t;
    // Channels are tokens as well in P3, so comments may stand between the pixels.
    for (std::size_t i = 0; i < n; ++i)
    {
        std::uint32_t v = 0;
        if (!sPpmToken(b, &pos, &t) || !sNumber(t, 255, &v))
            return sFail(error, "PPM pixels end early or are not numbers");
        (*rgb)[i] = std::uint8_t(v);
    }
    return true;
}

// Goes by the first two bytes, low byte first, and not by the file name.
bool sIsPcx(const std::vector<std::uint8_t>& b) { return b.size() >= 2 && (b[0] | b[1] << 8) == ZBMP_PCX_MAGIC; }

// Decodes twice: the first call, without buffers, gives the size and depth, and the second fills
// the buffers made from them. paletteRgb may be null when only the pixels are wanted.
bool sReadPcx(const std::vector<std::uint8_t>& b, std::uint32_t* width, std::uint32_t* height,
              std::vector<std::uint8_t>* pixels, std::vector<std::uint8_t>* paletteRgb, std::string* error)
{
    DWORD w = 0, h = 0, bits = 0;
    if (b.size() > 0x7FFFFFFF ||
        !ZBmpDecodeImage(ZBMP_KIND_PCX, b.data(), DWORD(b.size()), nullptr, nullptr, 0, &w, &h, &bits) ||
        bits != 8)
        return sFail(error, "not an 8-bit PCX image");
    std::vector<BYTE> palette(ZBMP_PALETTE_BYTES);
    pixels->resize(std::size_t{w} * h);
    if (!ZBmpDecodeImage(ZBMP_KIND_PCX, b.data(), DWORD(b.size()), palette.data(), pixels->data(),
                         DWORD(pixels->size()), &w, &h, &bits))
        return sFail(error, "not an 8-bit PCX image");
    *width = w;
    *height = h;
    if (paletteRgb)
    {
        paletteRgb->clear();
        // The decoded palette has four bytes a colour; the fourth is left out.
        for (int i = 0; i < 256; ++i)
            paletteRgb->insert(paletteRgb->end(), {palette[i * 4], palette[i * 4 + 1], palette[i * 4 + 2]});
    }
    return true;
}
} // namespace

// A PCX gives its 256 colours. A PPM gives one colour per pixel in reading order, so a 16 x 1
// picture is a palette of 16 colours; pixels after the 256th are dropped.
bool SpriteReadPalette(const std::string& path, std::vector<std::uint8_t>* paletteRgb, std::string* error)
{
    std::vector<std::uint8_t> b;
    if (!sSlurp(path, &b))
        return sFail(error, path + ": cannot open");
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    // When the read succeeds, || stops there and the result is true; otherwise sFail puts the path
    // in front of the reason and returns false.
    if (sIsPcx(b))
        return sReadPcx(b, &w, &h, &pixels, paletteRgb, error) || sFail(error, path + ": " + *error);
    if (!sReadPpm(b, &w, &h, paletteRgb, error))
        return sFail(error, path + ": " + *error);
    if (paletteRgb->size() > 256 * 3)
        paletteRgb->resize(256 * 3);
    return true;
}

// A PCX keeps its own indices and paletteRgb is not looked at. A PPM has its colours looked up in
// paletteRgb, so the palette has to be read first.
bool SpriteReadIndexedImage(const std::string& path, const std::vector<std::uint8_t>& paletteRgb,
                            std::uint32_t* width, std::uint32_t* height, std::vector<std::uint8_t>* pixels,
                            std::string* error)
{
    std::vector<std::uint8_t> b;
    if (!sSlurp(path, &b))
        return sFail(error, path + ": cannot open");
    if (sIsPcx(b))
        return sReadPcx(b, width, height, pixels, nullptr, error) || sFail(error, path + ": " + *error);
    std::vector<std::uint8_t> rgb;
    if (!sReadPpm(b, width, height, &rgb, error))
        return sFail(error, path + ": " + *error);
    std::map<std::uint32_t, std::uint8_t> index;
    // Runs from the last colour to the first, so the lowest index wins when a colour occurs twice:
    // black at 0 and 255 becomes 0.
    for (std::size_t i = paletteRgb.size() / 3; i-- > 0;)
        index[std::uint32_t(paletteRgb[i * 3]) << 16 | paletteRgb[i * 3 + 1] << 8 | paletteRgb[i * 3 + 2]] =
            std::uint8_t(i);
    pixels->resize(std::size_t{*width} * *height);
    for (std::size_t i = 0; i < pixels->size(); ++i)
    {
        // Only an exact match counts; no nearest colour is chosen. With an empty palette the first
        // pixel is already refused.
        const auto it = index.find(std::uint32_t(rgb[i * 3]) << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2]);
        if (it == index.end())
            return sFail(error, path + ": pixel " + std::to_string(i % *width) + "," + std::to_string(i / *width) +
                                    " has a colour not in the palette");
        (*pixels)[i] = it->second;
    }
    return true;
}

// Reads the statements into a local source, which is handed over only when every line was
// accepted. The first frame statement fixes the shape, so directions and frames must come before
// it; after it they are refused as unknown statements.
bool SpriteParseDescription(std::string_view text, const std::string& baseFolder, SpriteSource* source,
                            std::string* error)
{
    SpriteSource s;
    bool shaped = false;
    std::vector<std::uint8_t> palette;
    int lineNo = 0;
    auto fail = [&](const std::string& why)
    { return sFail(error, "line " + std::to_string(lineNo) + ": " + why); };
    auto path = [&](const std::string& name)
    { return name.empty() || name[0] == '/' || baseFolder.empty() ? name : baseFolder + "/" + name; };
    LineReader lines(text);
    for (std::string_view view; lines.next(&view);)
    {
        ++lineNo;
        const std::string line(view);
        std::vector<std::string> words;
        for (std::size_t i = 0; i < line.size();)
        {
            while (i < line.size() && std::strchr(" \t\r", line[i]))
                ++i;
            // A '#' starts a comment only where a word would begin; inside a word, as in a#b, it
            // belongs to the word.
            if (i >= line.size() || line[i] == '#')
                break;
            std::size_t j = i;
            while (j < line.size() && !std::strchr(" \t\r", line[j]))
                ++j;
            words.push_back(line.substr(i, j - i));
            i = j;
        }
        if (words.empty())
            continue;
        const std::string& key = words[0];
        std::uint32_t n = 0;
        // May stand before or after the frames, as it changes only which builder is used; the last
        // one counts.
        if (key == "format" && words.size() == 2 && (words[1] == "dc6" || words[1] == "dcc"))
            s.compressed = words[1] == "dcc";
        else if ((key == "directions" || key == "frames") && words.size() == 2 && !shaped)
        {
            if (!sNumber(words[1], 4096, &n))
                return fail("bad number " + words[1]);
            (key == "directions" ? s.directions : s.framesPerDirection) = n;
        }
        else if (key == "palette" && words.size() == 2)
        {
            // Holds for the frame lines that follow. Frames read earlier have already been turned
            // into indices and do not change.
            if (!SpriteReadPalette(path(words[1]), &palette, error))
                return fail(*error);
        }
        else if (key == "frame" && (words.size() == 6 || words.size() == 10))
        {
            if (!shaped)
            {
                // Each count may be up to 4096, so their product needs its own limit: 4096
                // directions of 4 frames make 16384 and are refused. The product is taken in 64
                // bits.
                if (std::uint64_t{s.directions} * s.framesPerDirection > 16383)
                    return fail("too many frames");
                s.frames.assign(std::size_t{s.directions} * s.framesPerDirection, {});
                shaped = true;
            }
            std::uint32_t dir = 0, frame = 0;
            std::int32_t ox = 0, oy = 0;
            // Accepts a leading minus, which sNumber does not, and wants the whole word used up as
            // well.
            auto signedNumber = [](const std::string& t, std::int32_t* v)
            {
                auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), *v);
                return ec == std::errc() && p == t.data() + t.size();
            };
            if (!sNumber(words[1], s.directions - 1, &dir) || !sNumber(words[2], s.framesPerDirection - 1, &frame))
                return fail("direction or frame out of range");
            if (!signedNumber(words[4], &ox) || !signedNumber(words[5], &oy))
                return fail("bad offset");
            std::uint32_t w = 0, h = 0;
            std::vector<std::uint8_t> pixels;
            if (!SpriteReadIndexedImage(path(words[3]), palette, &w, &h, &pixels, error))
                return fail(*error);
            SpriteFrameSource f;
            f.offsetX = ox;
            f.offsetY = oy;
            if (words.size() == 10)
            {
                std::uint32_t x = 0, y = 0, rw = 0, rh = 0;
                // x and y are read first and cannot exceed w and h, so the limits w - x and h - y
                // never go below 0. In an image 64 wide, x 60 leaves a width of at most 4.
                if (!sNumber(words[6], w, &x) || !sNumber(words[7], h, &y) || !sNumber(words[8], w - x, &rw) ||
                    !sNumber(words[9], h - y, &rh))
                    return fail("rectangle outside the image");
                f.width = rw;
                f.height = rh;
                // Copies the rectangle row by row, so the frame's pixels lie without gaps as width
                // * height, the size sCheckShape asks for.
                for (std::uint32_t r = 0; r < rh; ++r)
                    f.pixels.insert(f.pixels.end(), pixels.begin() + std::ptrdiff_t{(y + r) * w + x},
                                    pixels.begin() + std::ptrdiff_t{(y + r) * w + x + rw});
            }
            else
            {
                f.width = w;
                f.height = h;
                f.pixels = std::move(pixels);
            }
            // Frames lie direction after direction: with 8 frames each, frame 3 of direction 2 is
            // at 19. A second statement for the same frame replaces the first.
            s.frames[std::size_t{dir} * s.framesPerDirection + frame] = std::move(f);
        }
        else
            return fail("unknown statement: " + line);
    }
    // Without a frame statement the list still gets its full length of empty frames, so the count
    // matches directions times frames for the builders.
    if (!shaped)
        s.frames.assign(std::size_t{s.directions} * s.framesPerDirection, {});
    *source = std::move(s);
    return true;
}
