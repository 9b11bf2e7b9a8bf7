// The font map, read field by field with every count checked against the bytes present.
#include "lang/font_map.h"

#include <cstdio>
#include <cstring>

#include "util/mem.h"
#include "util/vrhell_file.h"

namespace
{
// At most one map is loaded at a time, and this state owns its four blocks. All fields zero means
// no map: the counts are 0 and the pointer getters return null, so a caller that walks the pairs
// by their count never touches the null array.
struct FontMapState
{
    bool loaded;
    char* name;
    std::uint32_t rangeCount;
    FontMapRange* ranges;
    std::uint32_t pairCount;
    FontMapPair* pairs;
    std::uint16_t* values;
};
FontMapState sFontMapState{};

// Skips null blocks, which lets FontMapUnload clear a state that was never filled or only partly
// allocated.
void sFree(void* block)
{
    if (block)
        MEM_FREE(block);
}
} // namespace

void FontMapUnload()
{
    FontMapState& s = sFontMapState;
    sFree(s.name);
    sFree(s.ranges);
    sFree(s.pairs);
    sFree(s.values);
    s = FontMapState{};
}

int FontMapLoadImage(const std::uint8_t* bytes, std::size_t size)
{
    // The earlier map goes before the new bytes are checked, so after any failure below no map is
    // left.
    FontMapUnload();
    if (!bytes || size < FONT_MAP_NAME_START || std::memcmp(bytes, FONT_MAP_MAGIC, 5) != 0)
        return 0;
    // The search stops at the end of the data or of the name field, whichever comes first. With 20
    // bytes it covers offsets 6 to 19. The size check above keeps the subtraction from wrapping.
    const std::size_t end = size < FONT_MAP_NAME_END ? size : FONT_MAP_NAME_END;
    const void* close = std::memchr(bytes + FONT_MAP_NAME_START, FONT_MAP_NAME_CLOSE, end - FONT_MAP_NAME_START);
    if (!close)
        return 0;
    const std::size_t k =
        static_cast<std::size_t>(static_cast<const std::uint8_t*>(close) - bytes) - FONT_MAP_NAME_START;
    // After the 0x1A: 4 unread bytes, the pair count, the range count, then the arrays.
    const std::size_t countsAt = k + 11;
    if (countsAt + 3 > size)
        return 0;
    const std::uint32_t pairCount = std::uint32_t(bytes[countsAt]) | std::uint32_t(bytes[countsAt + 1]) << 8;
    const std::uint32_t rangeCount = bytes[countsAt + 2];
    // With a 5-character name, 2 ranges and 3 pairs, the 0x1A is at 11, the counts start at 16,
    // the ranges at 19, the pairs at 23 and the values at 35, and the data must reach 41 bytes.
    const std::size_t rangesAt = k + 14;
    const std::size_t pairsAt = rangesAt + 2 * std::size_t(rangeCount);
    const std::size_t valuesAt = pairsAt + 4 * std::size_t(pairCount);
    if (valuesAt + 2 * std::size_t(pairCount) > size)
        return 0;

    FontMapState& s = sFontMapState;
    s.name = static_cast<char*>(MEM_ALLOC(k + 1, 0));
    // An empty array still gets room for one element, so a null pointer below can only mean a
    // failed allocation.
    s.ranges = static_cast<FontMapRange*>(MEM_ALLOC(sizeof(FontMapRange) * (rangeCount ? rangeCount : 1), 0));
    s.pairs = static_cast<FontMapPair*>(MEM_ALLOC(sizeof(FontMapPair) * (pairCount ? pairCount : 1), 0));
    s.values = static_cast<std::uint16_t*>(MEM_ALLOC(sizeof(std::uint16_t) * (pairCount ? pairCount : 1), 0));
    if (!s.name || !s.ranges || !s.pairs || !s.values)
    {
        FontMapUnload();
        return 0;
    }
    std::memcpy(s.name, bytes + FONT_MAP_NAME_START, k);
    s.name[k] = '\0';
    for (std::uint32_t i = 0; i < rangeCount; ++i)
        s.ranges[i] = FontMapRange{bytes[rangesAt + 2 * i], bytes[rangesAt + 2 * i + 1]};
    for (std::uint32_t i = 0; i < pairCount; ++i)
    {
        const std::uint8_t* entry = bytes + pairsAt + 4 * i;
        // Each 4-byte entry gives only its bytes 0 and 2, widened to 16 bits; bytes 1 and 3 are
        // not looked at.
        s.pairs[i] = FontMapPair{entry[0], entry[2]};
        const std::uint8_t* value = bytes + valuesAt + 2 * i;
        s.values[i] = static_cast<std::uint16_t>(value[0] | value[1] << 8);
    }
    s.rangeCount = rangeCount;
    s.pairCount = pairCount;
    s.loaded = true;
    return 1;
}

int FontMapLoad(const char* path)
{
    std::uint32_t size = 0;
    void* image = VrHellLoadFile(nullptr, path, &size);
    if (!image)
    {
        FontMapUnload();
        return 0;
    }
    int ok = FontMapLoadImage(static_cast<const std::uint8_t*>(image), size);
    // FontMapLoadImage copies all it keeps, so the file image can go whether or not it was
    // accepted.
    MEM_FREE(image);
    return ok;
}

int FontMapIsLoaded() { return sFontMapState.loaded ? 1 : 0; }

int FontMapIsSingleByte(std::uint8_t byte)
{
    const FontMapState& s = sFontMapState;
    if (byte < FONT_MAP_CONTROL_LIMIT)
        return 0;
    // With no ranges to consult, every byte from 32 up is a character of its own.
    if (!s.loaded || s.rangeCount == 0)
        return 1;
    for (std::uint32_t i = 0; i < s.rangeCount; ++i)
        if (byte >= s.ranges[i].low && byte <= s.ranges[i].high)
            return 1;
    return 0;
}

std::uint32_t FontMapCountChars(const char* text, std::uint32_t limit)
{
    if (!text)
        return 0;
    if (!sFontMapState.loaded)
        return static_cast<std::uint32_t>(strnlen(text, limit));
    std::uint32_t count = 0;
    // If 0x81 is in no range but the letters are, the bytes A, 0x81, 0x40, B count as 3. With a
    // limit of 2 the result is 2: the lead byte is counted, then the loop ends because its second
    // byte lies past the limit.
    for (std::uint32_t i = 0; i < limit && text[i];)
    {
        ++count;
        if (FontMapIsSingleByte(static_cast<std::uint8_t>(text[i])))
            ++i;
        else if (i + 1 < limit && text[i + 1]) // a lead byte never steps over the text's end
            i += 2;
        else
            break;
    }
    return count;
}

const char* FontMapGetName() { return sFontMapState.name; }
std::uint32_t FontMapGetPairCount() { return sFontMapState.pairCount; }
const FontMapPair* FontMapGetPairs() { return sFontMapState.pairs; }
const std::uint16_t* FontMapGetValues() { return sFontMapState.values; }
