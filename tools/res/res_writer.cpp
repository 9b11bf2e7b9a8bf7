/*
 * Builds compiled resource images holding string tables from a text source, and lists what such an
 * image contains. ResParseSource turns list and item numbers into string ids, list * 100 + item,
 * and widens the text to UTF-16. ResBuildImage gathers those ids into blocks of sixteen, one entry
 * per block and language. ResListImage goes the other way: it walks an image through sListEntry,
 * which works the ids back out of block number and slot.
 */
#include "res_writer.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "line_reader.h"
#include "platform/resources.h"

namespace
{
constexpr std::uint32_t kMaxList = 655; // 655 * 100 + 99 still names a 16-bit block
// Two decimal digits at most, so that list * 100 + item splits back into one list and one item.
constexpr std::uint32_t kMaxItem = 99;

// Takes plain decimal digits from 1 to max; zero, signs and blanks are refused. On failure out
// keeps its old value.
bool sNumber(std::string_view text, std::uint32_t max, std::uint32_t* out)
{
    // Six digits stay below 1000000, so the sum below cannot overflow.
    if (text.empty() || text.size() > 6)
        return false;
    std::uint32_t v = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (v == 0 || v > max)
        return false;
    *out = v;
    return true;
}

// UTF-8 to UTF-16 units; false on a bad sequence or a character past the basic plane.
bool sWiden(std::string_view in, std::u16string* out, std::string* why)
{
    // The lead byte gives the length n and the top bits of the character. Units are appended as
    // they are decoded, so a failure leaves the part before it in out.
    for (std::size_t i = 0; i < in.size();)
    {
        const auto b = static_cast<unsigned char>(in[i]);
        std::uint32_t cp;
        std::size_t n;
        if (b < 0x80)
            cp = b, n = 1;
        else if ((b & 0xE0) == 0xC0)
            cp = b & 0x1F, n = 2;
        else if ((b & 0xF0) == 0xE0)
            cp = b & 0x0F, n = 3;
        else
        {
            *why = b >= 0xF0 && b < 0xF8 ? "a character beyond U+FFFF" : "bad UTF-8";
            return false;
        }
        // Tested before the following bytes are read, so a sequence cut off at the end is not read
        // past.
        if (i + n > in.size())
        {
            *why = "bad UTF-8";
            return false;
        }
        // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        for (std::size_t k = 1; k < n; ++k)
        {
            const auto c = static_cast<unsigned char>(in[i + k]);
            if ((c & 0xC0) != 0x80)
            {
                *why = "bad UTF-8";
                return false;
            }
            cp = cp << 6 | (c & 0x3F);
        }
        // Refuses characters spelled longer than needed, such as C0 80 for zero, and surrogate
        // halves, which are not characters by themselves.
        if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (cp >= 0xD800 && cp <= 0xDFFF))
        {
            *why = "bad UTF-8";
            return false;
        }
        out->push_back(static_cast<char16_t>(cp));
        i += n;
    }
    return true;
}

void sPut16(std::vector<std::uint8_t>& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first, so 0x12345678 comes out as 78 56 34 12.
void sPut32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    sPut16(b, v & 0xFFFF);
    sPut16(b, v >> 16);
}

// One entry with a numeric type and name.
void sEntry(std::vector<std::uint8_t>& image, unsigned type, unsigned name, unsigned language, unsigned flags,
            const std::vector<std::uint8_t>& data)
{
    // The size of the data alone, without header or padding.
    sPut32(image, static_cast<std::uint32_t>(data.size()));
    // The header size: the fields from the data size through the characteristics add up to 32
    // bytes.
    sPut32(image, 32);
    // 0xFFFF marks the next word as a number; without it the field would be read as text.
    sPut16(image, 0xFFFF);
    sPut16(image, type);
    sPut16(image, 0xFFFF);
    sPut16(image, name);
    sPut32(image, 0); // data version
    sPut16(image, flags);
    sPut16(image, language);
    sPut32(image, 0); // version
    sPut32(image, 0); // characteristics
    image.insert(image.end(), data.begin(), data.end());
    // The next entry must start on a four-byte boundary: 34 bytes of data after the header make
    // 66, padded to 68.
    while (image.size() % 4)
        image.push_back(0);
}

// Null for a type without a name here; the listing then prints the number as "#N".
const char* sTypeName(unsigned type)
{
    switch (type)
    {
    case 2:
        return "BITMAP";
    case 4:
        return "MENU";
    case 5:
        return "DIALOG";
    case 6:
        return "STRING";
    case 10:
        return "RCDATA";
    default:
        return nullptr;
    }
}

// Carries the output string through the enumerator's untyped context pointer.
struct Listing
{
    std::string* out;
};

void sListEntry(const EmuResourceEntry& e, void* context)
{
    std::string& out = *static_cast<Listing*>(context)->out;
    // The empty first entry of an image is no resource.
    if (e.typeIsNumber && e.typeNumber == 0 && e.nameIsNumber && e.nameNumber == 0 && e.resource.size == 0)
        return;
    char line[256];
    std::string type, name;
    if (e.typeIsNumber)
        type = sTypeName(e.typeNumber) ? sTypeName(e.typeNumber) : "#" + std::to_string(e.typeNumber);
    else
        type = e.typeText;
    name = e.nameIsNumber ? "#" + std::to_string(e.nameNumber) : std::string(e.nameText);
    std::snprintf(line, sizeof line, "%s %s language %u, %u bytes\n", type.c_str(), name.c_str(),
                  static_cast<unsigned>(e.resource.language), static_cast<unsigned>(e.resource.size));
    out += line;
    // Only numbered string blocks have ids to work out. Block 0 is left out because the
    // subtraction below would wrap.
    if (!e.typeIsNumber || e.typeNumber != RESOURCE_TYPE_STRING || !e.nameIsNumber || e.nameNumber == 0)
        return;
    for (UINT i = 0; i < 16; ++i)
    {
        char text[1024];
        const int n = EmuStringBlockString(e.resource, i, text, sizeof text);
        if (n <= 0)
            continue;
        // Undoes the numbering of ResBuildImage: block 7, slot 5 is 6 * 16 + 5 = 101, which is
        // list 1 item 1.
        const unsigned id = (e.nameNumber - 1u) * 16u + i;
        std::snprintf(line, sizeof line, "  %u (list %u item %u) ", id, id / 100, id % 100);
        out += line;
        out += text;
        out += '\n';
    }
}
} // namespace

bool ResParseSource(std::string_view source, std::vector<ResString>* out, std::string* error)
{
    LineReader lines(source);
    std::string_view line;
    // Both carry over from line to line until changed; list 0 means that none has been named yet.
    std::uint32_t language = 1033, list = 0;
    int number = 0;
    auto fail = [&](const std::string& why)
    {
        *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    // Maps language and id to the line that first used them. The same id in another language is no
    // duplicate.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> seen;
    while (lines.next(&line))
    {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t blank = line.find(' ');
        // Only the first blank separates, so further blanks belong to the text. An item number
        // alone gives an empty text.
        const std::string_view word = line.substr(0, blank);
        const std::string_view rest =
            blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
        if (word == "language")
        {
            if (!sNumber(rest, 0xFFFF, &language))
                return fail("a language is a number from 1 to 65535");
            continue;
        }
        if (word == "list")
        {
            if (!sNumber(rest, kMaxList, &list))
                return fail("a list is a number from 1 to " + std::to_string(kMaxList));
            continue;
        }
        std::uint32_t item = 0;
        if (!sNumber(word, kMaxItem, &item))
            return fail("expected language, list or an item number from 1 to 99");
        if (list == 0)
            return fail("an item before any list");
        std::string text;
        for (std::size_t i = 0; i < rest.size(); ++i)
        {
            // A backslash at the very end of the line has nothing to escape and stays as it is.
            if (rest[i] != '\\' || i + 1 == rest.size())
            {
                text += rest[i];
                continue;
            }
            const char next = rest[++i];
            if (next == 'n')
                text += '\n';
            else if (next == '\\')
                text += '\\';
            else
                return fail(std::string("unknown escape \\") + next);
        }
        // List 12 item 7 becomes id 1207.
        ResString s{static_cast<std::uint16_t>(language), list * 100 + item, {}};
        std::string why;
        if (!sWiden(text, &s.text, &why))
            return fail(why);
        // The block stores each length in 16 bits.
        if (s.text.size() > 0xFFFF)
            return fail("a text longer than 65535 units");
        // A failed emplace leaves the earlier entry in place, so the message can name the first
        // line.
        if (!seen.emplace(std::make_pair(language, s.id), number).second)
            return fail("list " + std::to_string(list) + " item " + std::to_string(item) +
                        " again (first on line " + std::to_string(seen[{language, s.id}]) + ")");
        out->push_back(std::move(s));
    }
    return true;
}

std::vector<std::uint8_t> ResBuildImage(const std::vector<ResString>& strings)
{
    std::vector<std::uint8_t> image;
    // The image opens with an empty 32-byte entry, which sListEntry passes over.
    sEntry(image, 0, 0, 0, 0, {});
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<const ResString*>> blocks; // (block, language)
    // Id 1207 goes to block 1207 / 16 + 1 = 76, slot 7. The map orders the entries by block, then
    // language, whatever the source order. The pointers refer into strings, which must stay
    // unchanged meanwhile.
    for (const ResString& s : strings)
        blocks[{s.id / 16 + 1, s.language}].push_back(&s);
    for (const auto& [key, members] : blocks)
    {
        std::vector<std::uint8_t> data;
        // A block has sixteen slots found by position alone, so an unused one must still be
        // written, as a zero length.
        for (unsigned i = 0; i < 16; ++i)
        {
            const auto hit =
                std::find_if(members.begin(), members.end(), [&](const ResString* s) { return s->id % 16 == i; });
            const std::u16string empty;
            const std::u16string& text = hit == members.end() ? empty : (*hit)->text;
            // The length counts UTF-16 units and no terminator follows: "Hi" is 02 00 48 00 69 00.
            sPut16(data, static_cast<unsigned>(text.size()));
            for (char16_t c : text)
                sPut16(data, c);
        }
        sEntry(image, RESOURCE_TYPE_STRING, key.first, key.second, 0x1030, data);
    }
    return image;
}

// Appends to out without clearing it; the result is the enumerator's own.
bool ResListImage(const std::vector<std::uint8_t>& image, std::string* out)
{
    Listing listing{out};
    return EmuEnumResourcesInImage(image.data(), static_cast<DWORD>(image.size()), sListEntry, &listing);
}
