/*
 * Turns a text listing of animation records into a binary image. AnimBuild splits each line into
 * fields, checks them, packs them into a fixed-size record and files it in a bucket chosen from
 * its name. The buckets are then written in order, each as a count followed by its records, and
 * the result must pass AnimDataCheckImage. The caller's image is replaced only on success; a
 * failure leaves it alone and sets the error text.
 */
#include "anim_writer.h"

#include <array>
#include <charconv>
#include <cstring>
#include <set>

#include "tables/anim/anim_data.h"
#include "line_reader.h"

namespace
{
// Shifting puts the low byte first on any host: 0x0102 is appended as 02 01 00 00.
void sPutU32(std::vector<std::uint8_t>* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The whole text must be decimal digits: "12x" stops early and fails the pointer test. Parsing
// into 64 bits lets 4294967296 be compared with the limit instead of wrapping to 0.
bool sNumber(std::string_view text, std::uint64_t max, std::uint32_t* value)
{
    std::uint64_t v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || v > max)
        return false;
    *value = static_cast<std::uint32_t>(v);
    return true;
}

// The fields are views into the line's own text, so they are valid only as long as it is. None is
// ever empty.
std::vector<std::string_view> sFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size())
    {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        if (end > at)
            fields.push_back(line.substr(at, end - at));
        at = end;
    }
    return fields;
}
} // namespace

bool AnimBuild(std::string_view source, std::vector<std::uint8_t>* image, std::string* error)
{
    std::array<std::vector<AnimDataRecord>, ANIM_DATA_BUCKETS> buckets;
    std::set<std::string> names;
    std::size_t lineNumber = 0;
    auto fail = [&](const std::string& reason)
    {
        *error = "line " + std::to_string(lineNumber) + ": " + reason;
        return false;
    };
    LineReader lines(source);
    for (std::string_view line; lines.next(&line);)
    {
        // Blank and comment lines count too, so that error messages give the line's place in the
        // source.
        ++lineNumber;
        const std::vector<std::string_view> fields = sFields(line);
        if (fields.empty() || fields[0][0] == '#')
            continue;
        if (fields.size() < 3)
            return fail("a record is NAME FRAMES SPEED [FRAME=EVENT ...]");
        std::string name(fields[0]);
        if (name.size() > ANIM_DATA_NAME_SIZE)
            return fail("names have at most 8 characters");
        // Upper-casing comes before the duplicate test and the bucket choice, so "abc" and "ABC"
        // are the same name.
        for (char& c : name)
        {
            if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E)
                return fail("names are printable characters");
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        }
        if (!names.insert(name).second)
            return fail("the name " + name + " is given twice");
        // Zeroing pads short names and leaves 0 in frames without an event, which is why event 0
        // is refused below.
        AnimDataRecord record{};
        std::memcpy(record.szName, name.data(), name.size());
        if (!sNumber(fields[1], UINT32_MAX, &record.dwFrames) || record.dwFrames == 0)
            return fail("the frame count is a number from 1");
        if (!sNumber(fields[2], UINT32_MAX, &record.dwSpeed))
            return fail("the speed is a number");
        // The reader wants every name to end within 9 bytes: the byte after a full name is
        // the low byte of the frame count.
        if (name.size() == ANIM_DATA_NAME_SIZE && (record.dwFrames & 0xFF) != 0)
            return fail("a name of 8 characters needs a frame count that is a multiple of 256");
        for (std::size_t i = 3; i < fields.size(); ++i)
        {
            const std::size_t equals = fields[i].find('=');
            std::uint32_t frame = 0, event = 0;
            if (equals == std::string_view::npos || !sNumber(fields[i].substr(0, equals), UINT32_MAX, &frame) ||
                !sNumber(fields[i].substr(equals + 1), 255, &event) || event == 0)
                return fail("events are FRAME=EVENT with an event from 1 to 255");
            // The second limit keeps the write inside nEvents: with 200 frames, only 0 to 143 can
            // carry an event.
            if (frame >= record.dwFrames || frame >= ANIM_DATA_EVENT_FRAMES)
                return fail("an event frame is below both the frame count and 144");
            record.nEvents[frame] = static_cast<std::uint8_t>(event);
        }
        // The bucket comes from the terminated string, since a full name leaves no terminator in
        // the record.
        buckets[AnimDataBucketOf(name.c_str())].push_back(record);
    }
    std::vector<std::uint8_t> out;
    // An empty bucket still writes its count of 0.
    for (const auto& bucket : buckets)
    {
        sPutU32(&out, static_cast<std::uint32_t>(bucket.size()));
        for (const AnimDataRecord& record : bucket)
        {
            out.insert(out.end(), record.szName, record.szName + ANIM_DATA_NAME_SIZE);
            sPutU32(&out, record.dwFrames);
            sPutU32(&out, record.dwSpeed);
            out.insert(out.end(), record.nEvents, record.nEvents + ANIM_DATA_EVENT_FRAMES);
        }
    }
    const char* reason = nullptr;
    if (!AnimDataCheckImage(out.data(), out.size(), &reason))
    {
        *error = reason;
        return false;
    }
    *image = std::move(out);
    return true;
}
