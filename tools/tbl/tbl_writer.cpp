// The string-table writer: keys go into the hash table by linear probing from their
// hash slot, and the longest probe run becomes the table's search bound.
#include "tbl_writer.h"

#include <algorithm>
#include <charconv>

#include "lang/string_table.h"
#include "line_reader.h"

namespace
{
// Low byte first. Bits above 16 are dropped, so the limits checked in TblBuild have to hold for
// the slots, indexes and lengths passed here.
void sPut16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
void sPut32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

// Undoes sEscape for one field. Bytes other than a backslash are copied as they stand, which keeps
// UTF-8 sequences whole. On false, out holds whatever was decoded before the bad escape.
bool sUnescape(std::string_view in, std::string* out, bool key)
{
    out->clear();
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        if (in[i] != '\\')
        {
            out->push_back(in[i]);
            continue;
        }
        // Steps onto the escaped character; a backslash that ends the field has none and is
        // refused.
        if (++i == in.size())
            return false;
        switch (in[i])
        {
        case 'n':
            out->push_back('\n');
            break;
        case 'r':
            out->push_back('\r');
            break;
        case 't':
            out->push_back('\t');
            break;
        case '\\':
            out->push_back('\\');
            break;
        case '#':
        case '@':
            // i is already past the backslash, so 1 means the escape opens the field: \#a gives
            // #a, while a\# is refused, as are both escapes in a text.
            if (!key || i != 1)
                return false;
            out->push_back(in[i]);
            break;
        default:
            return false;
        }
    }
    return true;
}

std::string sEscape(std::string_view in, bool key)
{
    std::string out;
    // The parser looks for # and @ at the start of a line alone, so one backslash before the key's
    // first character is enough. With an empty key the line starts with the tab.
    if (key && !in.empty() && (in[0] == '#' || in[0] == '@'))
        out.push_back('\\');
    for (char c : in)
    {
        switch (c)
        {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

// The longest probe run of the keyed entries in a table of the given size.
std::uint32_t sMaxProbes(std::span<const TblEntry> entries, std::uint32_t slots)
{
    // A dry run of the first pass in TblBuild: same order, same start slot, same step. The two
    // must stay alike, or the size is picked for runs the table does not have. There must be at
    // least as many slots as keyed entries, or the search for a free one would not end.
    std::vector<bool> taken(slots, false);
    std::uint32_t longest = 0;
    for (const TblEntry& e : entries)
    {
        if (e.key.empty())
            continue;
        // The first slot looked at counts as a probe: a key hashing to slot 6 of 7, with 6 and 0
        // taken, lands in slot 1 after 3 probes.
        std::uint32_t slot = StringTableKeyHash(e.key.c_str()) % slots, probes = 1;
        while (taken[slot])
        {
            slot = slot + 1 == slots ? 0 : slot + 1;
            ++probes;
        }
        taken[slot] = true;
        longest = std::max(longest, probes);
    }
    return longest;
}

// A key that is missing costs a search of the whole bound, and the key hash clusters keys
// that differ only in their last characters, so of a few sizes between one and a half and
// four times the count the one with the shortest longest run is taken.
std::uint32_t sPickSlots(std::span<const TblEntry> entries)
{
    constexpr int kCandidates = 24;
    const std::size_t count = entries.size();
    // The + 1 gives an empty list one slot, which keeps the modulo in sMaxProbes valid. From 43690
    // strings up, low and high both meet the cap and no other size is tried.
    const std::uint32_t low =
        static_cast<std::uint32_t>(std::min<std::size_t>(count + count / 2 + 1, TBL_MAX_SLOTS));
    const std::uint32_t high = static_cast<std::uint32_t>(std::min<std::size_t>(4 * count + 1, TBL_MAX_SLOTS));
    std::uint32_t best = low, bestProbes = sMaxProbes(entries, low);
    for (int i = 1; i <= kCandidates && high > low; ++i)
    {
        // Spreads the candidates evenly up to high itself. For 100 strings low is 151 and high
        // 401, so i = 1 tries 151 + 250 / 24 = 161 and i = 24 tries 401.
        const std::uint32_t slots = low + static_cast<std::uint32_t>(std::uint64_t(high - low) * i / kCandidates);
        const std::uint32_t probes = sMaxProbes(entries, slots);
        // Sizes do not shrink as i grows, so a strict comparison keeps the smallest table among
        // equals.
        if (probes < bestProbes)
        {
            best = slots;
            bestProbes = probes;
        }
    }
    return best;
}

// Returns false so that callers can report and leave in one statement. error may be null; TblBuild
// has no source line and passes 0.
bool sFail(std::string* error, std::size_t line, const char* reason)
{
    if (error)
        *error = "line " + std::to_string(line) + ": " + reason;
    return false;
}
} // namespace

bool TblParseSource(std::string_view source, std::vector<TblEntry>* out, std::string* error)
{
    out->clear();
    std::size_t lineNumber = 0;
    LineReader lines(source);
    for (std::string_view line; lines.next(&line);)
    {
        // Counted before comments and empty lines are skipped, so messages number every line read.
        ++lineNumber;
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '@')
        {
            std::size_t next = 0;
            // The number has to use up the rest of the line: @12x, @-1 and a value too large for
            // size_t are all refused.
            auto [p, ec] = std::from_chars(line.data() + 1, line.data() + line.size(), next);
            if (ec != std::errc() || p != line.data() + line.size() || line.size() == 1)
                return sFail(error, lineNumber, "@ needs a string index");
            // An index equal to the present size is allowed and changes nothing; with a smaller
            // one the resize below would drop entries already read.
            if (next < out->size())
                return sFail(error, lineNumber, "@ goes back to an index already given");
            if (next > TBL_MAX_STRINGS)
                return sFail(error, lineNumber, "string index beyond 65535 strings");
            // With 3 entries read, @5 adds the empty entries 3 and 4, and the next key line
            // becomes entry 5.
            out->resize(next);
            continue;
        }
        // The first tab splits the line; a raw tab after it stays in the text.
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            return sFail(error, lineNumber, "no tab between key and text");
        TblEntry entry;
        if (!sUnescape(line.substr(0, tab), &entry.key, true) ||
            !sUnescape(line.substr(tab + 1), &entry.text, false))
            return sFail(error, lineNumber, "unknown escape");
        // Measured after unescaping, so \n counts as one byte.
        if (entry.text.size() > TBL_MAX_TEXT_BYTES)
            return sFail(error, lineNumber, "text of 65536 bytes or more");
        if (out->size() >= TBL_MAX_STRINGS)
            return sFail(error, lineNumber, "more than 65535 strings");
        out->push_back(std::move(entry));
    }
    return true;
}

std::string TblFormatSource(std::span<const TblEntry> entries)
{
    std::string out;
    // Set while the entries just before i are empty. If it is still set after the loop, @ with the
    // last index and a line holding a lone tab make the parser push that last entry, which
    // restores the full count.
    bool gap = false;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const TblEntry& e = entries[i];
        if (e.key.empty() && e.text.empty())
        {
            gap = true;
            continue;
        }
        if (gap)
            out += "@" + std::to_string(i) + "\n";
        gap = false;
        out += sEscape(e.key, true) + "\t" + sEscape(e.text, false) + "\n";
    }
    // Trailing empty entries still count towards the table's size.
    if (gap)
        out += "@" + std::to_string(entries.size() - 1) + "\n\t\n";
    return out;
}

// Every check comes before out is touched, so a refused call leaves it as it was.
bool TblBuild(std::span<const TblEntry> entries, std::uint32_t slots, std::vector<std::uint8_t>* out,
              std::string* error)
{
    const std::size_t count = entries.size();
    if (count > TBL_MAX_STRINGS)
        return sFail(error, 0, "more than 65535 strings");
    if (slots == 0)
        slots = sPickSlots(entries);
    if (slots < count || slots > TBL_MAX_SLOTS)
        return sFail(error, 0, "hash slots fewer than the strings or beyond 65536");

    // Summed in 64 bits, so the 4 GiB check below sees the true size before offsets are narrowed
    // to 32 bits.
    const std::uint64_t textsStart =
        STRING_TABLE_HEADER_SIZE + 2ull * count + std::uint64_t(slots) * STRING_TABLE_SLOT_SIZE;
    std::uint64_t total = textsStart;
    for (const TblEntry& e : entries)
    {
        if (e.text.size() > TBL_MAX_TEXT_BYTES)
            return sFail(error, 0, "text of 65536 bytes or more");
        // Keys and texts are stored NUL-terminated and the key is hashed through c_str(), so an
        // inner NUL would cut them short.
        if (e.key.find('\0') != std::string::npos || e.text.find('\0') != std::string::npos)
            return sFail(error, 0, "a key or text holds a NUL");
        total += e.key.size() + 1 + e.text.size() + 1;
    }
    if (total > 0xFFFFFFFFull)
        return sFail(error, 0, "table larger than 4 GiB");

    std::vector<std::uint8_t>& b = *out;
    // The zero fill also supplies the NUL after each key and text and leaves the used mark of free
    // slots at 0.
    b.assign(total, 0);
    std::vector<bool> taken(slots, false);
    std::uint32_t maxProbes = 0;
    std::uint32_t at = static_cast<std::uint32_t>(textsStart);
    std::uint32_t freeCursor = 0;
    // Keyed strings first, so their probe runs stay short; strings without a key are never
    // searched for (an empty key is answered before any search), so they take whatever slots
    // are left and do not lengthen the search bound.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            const TblEntry& e = entries[i];
            if (e.key.empty() != (pass == 1))
                continue;
            const std::uint32_t hash = StringTableKeyHash(e.key.c_str());
            std::uint32_t slot;
            if (pass == 0)
            {
                slot = hash % slots;
                std::uint32_t probes = 1;
                while (taken[slot])
                {
                    slot = slot + 1 == slots ? 0 : slot + 1;
                    ++probes;
                }
                if (probes > maxProbes)
                    maxProbes = probes;
            }
            else
            {
                // The cursor is not reset between strings, since every slot below it is taken. It
                // cannot run off the end because slots is at least count.
                while (taken[freeCursor])
                    ++freeCursor;
                slot = freeCursor;
            }
            taken[slot] = true;
            sPut16(&b[STRING_TABLE_HEADER_SIZE + 2 * i], slot);
            std::uint8_t* s =
                &b[STRING_TABLE_HEADER_SIZE + 2 * count + std::size_t(slot) * STRING_TABLE_SLOT_SIZE];
            s[STRING_TABLE_SLOT_USED] = 1;
            sPut16(s + STRING_TABLE_SLOT_INDEX, static_cast<std::uint32_t>(i));
            sPut32(s + STRING_TABLE_SLOT_HASH, hash);
            // The key and its text lie one after the other: with at = 100, key "ab" and text
            // "xyz", the key is at 100, the text at 103 and the next key at 107.
            sPut32(s + STRING_TABLE_SLOT_KEY, at);
            std::copy(e.key.begin(), e.key.end(), b.begin() + at);
            at += static_cast<std::uint32_t>(e.key.size() + 1);
            sPut32(s + STRING_TABLE_SLOT_STRING, at);
            sPut16(s + STRING_TABLE_SLOT_LENGTH, static_cast<std::uint32_t>(e.text.size()));
            std::copy(e.text.begin(), e.text.end(), b.begin() + at);
            at += static_cast<std::uint32_t>(e.text.size() + 1);
        }
    }
    sPut16(&b[STRING_TABLE_HEADER_COUNT], static_cast<std::uint32_t>(count));
    sPut32(&b[STRING_TABLE_HEADER_SLOTS], slots);
    // The CRC covers everything after the header: index, hash table and texts.
    sPut32(&b[STRING_TABLE_HEADER_DATA_START], STRING_TABLE_HEADER_SIZE);
    sPut32(&b[STRING_TABLE_HEADER_MAX_PROBES], maxProbes);
    sPut32(&b[STRING_TABLE_HEADER_FILE_END], static_cast<std::uint32_t>(total));
    // Has to follow the loop above, which fills the bytes it covers.
    sPut16(&b[STRING_TABLE_HEADER_CRC],
           StringTableCrc16(b.data() + STRING_TABLE_HEADER_SIZE, total - STRING_TABLE_HEADER_SIZE));
    return true;
}
