// Walking a Win32 resource image: each entry is data size, header size, type,
// name (a 0xFFFF word and a number, or UTF-16 text), padding, then fixed
// words; the data starts at the header size rounded to 4 bytes.
#include "platform/resources.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/locale.h"
#include "platform/module.h"

namespace
{
// Looks up resources in a Win32 resource image held in memory and turns string blocks into plain
// strings. The finders convert the wanted type and name into Key values, then sFind goes through
// the image with sWalk until sMatches accepts an entry. sWalk checks the entries' bounds, and
// enumeration runs on it too, so lookup and listing agree on what a well-formed image is. String
// loading finds the block that holds the id, and sBlockString picks one string out of it. The
// results point into the image itself, so it must outlive them.
struct Key
{
    bool isNumber;
    WORD number;
    const char* text;
};

// Win32 passes a number in the pointer's own bits, so the value is tested before the pointer is
// read. A pointer value of 7 gives number 7, "#123" gives number 123 and "MENU" stays text, which
// is kept by pointer and not copied.
Key sKey(const char* v)
{
    auto raw = reinterpret_cast<std::uintptr_t>(v);
    if (raw < 0x10000)
        return {true, static_cast<WORD>(raw), nullptr};
    if (v[0] == '#')
        return {true, static_cast<WORD>(std::strtoul(v + 1, nullptr, 10)), nullptr};
    return {false, 0, v};
}

DWORD sRead32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
WORD sRead16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// Reads a type or a name at `at`; false when it runs past `end`.
bool sReadId(const BYTE* base, DWORD* at, DWORD end, Key* out, const BYTE** text, DWORD* textUnits)
{
    if (*at + 2 > end)
        return false;
    if (sRead16(base + *at) == 0xFFFF)
    {
        if (*at + 4 > end)
            return false;
        *out = {true, sRead16(base + *at + 2), nullptr};
        *at += 4;
        return true;
    }
    *text = base + *at;
    *textUnits = 0;
    // The zero unit that ends the text is passed over but not counted: "AB" takes 6 bytes and
    // gives textUnits 2. Text with no zero before `end` fails.
    while (true)
    {
        if (*at + 2 > end)
            return false;
        WORD unit = sRead16(base + *at);
        *at += 2;
        if (!unit)
            break;
        ++*textUnits;
    }
    *out = {false, 0, nullptr};
    return true;
}

bool sMatches(const Key& want, const Key& have, const BYTE* text, DWORD units)
{
    // A number never matches a text. This return also keeps the null `text` of a number key away
    // from strlen below.
    if (want.isNumber || have.isNumber)
        return want.isNumber && have.isNumber && want.number == have.number;
    std::size_t n = std::strlen(want.text);
    if (n != units)
        return false;
    for (DWORD i = 0; i < units; ++i)
        if (std::tolower(static_cast<unsigned char>(want.text[i])) != std::tolower(text[2 * i]))
            return false;
    return true;
}

// Walks every entry; `visit` returns true to stop. False when the image ends inside an entry.
template <typename Visit>
bool sWalk(const BYTE* image, DWORD size, Visit visit)
{
    DWORD at = 0;
    while (at + 8 <= size)
    {
        DWORD dataSize = sRead32(image + at), headerSize = sRead32(image + at + 4);
        // Compared by subtraction because at + headerSize could wrap for a huge header size; the
        // loop condition keeps `at` below size, so the difference cannot.
        if (headerSize < 16 || headerSize > size - at)
            return false;
        DWORD headerEnd = at + headerSize, p = at + 8;
        Key t, n;
        const BYTE* tText = nullptr;
        const BYTE* nText = nullptr;
        DWORD tUnits = 0, nUnits = 0;
        if (!sReadId(image, &p, headerEnd, &t, &tText, &tUnits) ||
            !sReadId(image, &p, headerEnd, &n, &nText, &nUnits))
            return false;
        p = (p + 3) & ~3u;
        if (p + 16 > headerEnd)
            return false;
        WORD lang = sRead16(image + p + 6);
        // For an entry at 0 with a 32-byte header and 5 bytes of data, the data fills 32 to 36 and
        // the next entry starts at 40.
        DWORD dataStart = (at + headerSize + 3) & ~3u;
        if (dataStart > size || dataSize > size - dataStart)
            return false;
        if (visit(t, tText, tUnits, n, nText, nUnits, EmuResource{image + dataStart, dataSize, lang}))
            return true;
        DWORD next = (dataStart + dataSize + 3) & ~3u;
        // The rounding can wrap near the top of 32 bits. An entry that does not lead forward would
        // keep the walk going for ever, so it counts as damage.
        if (next <= at)
            return false;
        at = next;
    }
    return at >= size; // the last entry's padding may be missing
}

bool sFind(const BYTE* image, DWORD size, const Key& type, const Key& name, WORD language, EmuResource* found)
{
    bool hit = false;
    sWalk(image, size,
          [&](const Key& t, const BYTE* tText, DWORD tUnits, const Key& n, const BYTE* nText, DWORD nUnits,
              const EmuResource& r)
          {
        if (!sMatches(type, t, tText, tUnits) || !sMatches(name, n, nText, nUnits) ||
            (language != RESOURCE_LANGUAGE_ANY && language != r.language))
            return false;
        *found = r;
        hit = true;
        return true;
    });
    // The walk's own result is no use here, as it is also true after a full pass without a match.
    // A match ahead of a damaged entry still counts.
    return hit;
}

// A UTF-16 name as bytes (its low bytes), cut to fit and terminated.
void sNarrow(const BYTE* text, DWORD units, char* out, std::size_t size)
{
    std::size_t n = 0;
    // n + 1 leaves room for the terminator. A unit with a non-zero high byte has no one-byte form
    // and becomes '?'.
    for (; text && n + 1 < size && n < units; ++n)
        out[n] = text[2 * n + 1] ? '?' : static_cast<char>(text[2 * n]);
    out[n] = '\0';
}

// String `index` (0 to 15) of a string block; -1 when the block ends first.
int sBlockString(const EmuResource& block, UINT index, char* buffer, int size)
{
    DWORD at = 0;
    for (UINT skip = index; skip > 0; --skip)
    {
        if (at + 2 > block.size)
            return -1;
        // Empty strings still hold a length word, so they count as steps. In a block of the words
        // 0, 2, 'H', 'i', index 1 skips 2 bytes, reads length 2 at offset 2 and takes the text
        // from offset 4.
        at += 2 + 2u * sRead16(block.data + at);
    }
    if (at + 2 > block.size)
        return -1;
    DWORD length = sRead16(block.data + at);
    at += 2;
    // A length that claims more than the block holds is cut to the whole units left.
    if (length > (block.size - at) / 2)
        length = (block.size - at) / 2;
    int n = 0;
    for (; n < size - 1 && static_cast<DWORD>(n) < length; ++n)
        buffer[n] = static_cast<char>(block.data[at + 2 * n]);
    buffer[n] = '\0';
    return n;
}
} // namespace

bool EmuFindResourceInImage(const BYTE* image, DWORD imageSize, const char* type, const char* name, WORD language,
                            EmuResource* found)
{
    if (!image || !type || !name || !found)
        return false;
    Key t = sKey(type), n = sKey(name);
    if (language != 0)
        return sFind(image, imageSize, t, n, language, found);
    // Each call is a walk of its own, so an entry in the user's language wins even when one in
    // another language comes earlier in the image.
    return sFind(image, imageSize, t, n, GetUserDefaultLangID(), found) ||
           sFind(image, imageSize, t, n, LANGID_ENGLISH_US, found) ||
           sFind(image, imageSize, t, n, RESOURCE_LANGUAGE_ANY, found);
}

bool FindResourceLang(HMODULE module, const char* type, const char* name, WORD language, EmuResource* found)
{
    auto* image = static_cast<const EmuResourceImage*>(GetModuleDataResource(module));
    return image && EmuFindResourceInImage(image->bytes, image->size, type, name, language, found);
}

int LoadString(HMODULE module, UINT id, char* buffer, int size)
{
    if (!buffer || size < 1)
        return 0;
    buffer[0] = '\0';
    EmuResource block;
    auto type = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(RESOURCE_TYPE_STRING));
    // Strings lie in blocks of 16, with the blocks numbered from 1: id 35 is in block 35 / 16 + 1
    // = 3, at index 35 % 16 = 3.
    auto name = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(id / 16 + 1));
    if (!FindResourceLang(module, type, name, 0, &block))
        return 0;
    const int n = sBlockString(block, id % 16, buffer, size);
    return n < 0 ? 0 : n;
}

int EmuLoadStringFromImage(const BYTE* image, DWORD imageSize, UINT id, char* buffer, int size)
{
    if (!buffer || size < 1)
        return 0;
    buffer[0] = '\0';
    EmuResource block;
    auto type = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(RESOURCE_TYPE_STRING));
    auto name = reinterpret_cast<const char*>(static_cast<std::uintptr_t>((id / 16 + 1) & 0xFFFF));
    // Block numbers are 16-bit, and sKey would take a larger value for a pointer to text, so such
    // an id is refused before the lookup.
    if (id / 16 + 1 > 0xFFFF || !EmuFindResourceInImage(image, imageSize, type, name, 0, &block))
        return 0;
    const int n = sBlockString(block, id % 16, buffer, size);
    return n < 0 ? 0 : n;
}

bool EmuEnumResourcesInImage(const BYTE* image, DWORD imageSize, EmuResourceVisitor visit, void* context)
{
    if (!image || !visit)
        return false;
    return sWalk(image, imageSize,
                 [&](const Key& t, const BYTE* tText, DWORD tUnits, const Key& n, const BYTE* nText, DWORD nUnits,
                     const EmuResource& r)
                 {
        EmuResourceEntry e{};
        e.typeIsNumber = t.isNumber;
        e.typeNumber = t.number;
        e.nameIsNumber = n.isNumber;
        e.nameNumber = n.number;
        if (!t.isNumber)
            sNarrow(tText, tUnits, e.typeText, sizeof e.typeText);
        if (!n.isNumber)
            sNarrow(nText, nUnits, e.nameText, sizeof e.nameText);
        e.resource = r;
        visit(e, context);
        // The visitor cannot stop the walk, so the result tells only whether the image is intact.
        // The entry is a local of this call: a visitor must copy what it wants to keep.
        return false;
    });
}

int EmuStringBlockString(const EmuResource& block, UINT index, char* buffer, int size)
{
    if (!buffer || size < 1 || index > 15)
        return -1;
    buffer[0] = '\0';
    return sBlockString(block, index, buffer, size);
}
