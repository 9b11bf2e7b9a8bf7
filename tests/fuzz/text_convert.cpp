// Text from outside (chat, names, command lines) through the converters and
// the tokenizer. The input is an exact-size copy with no terminator, so a read
// past a bounded range shows up under AddressSanitizer; valid UTF-8 must
// come back unchanged from a round trip.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/strings.h"
#include "base/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    auto count = static_cast<std::uint32_t>(size);
    std::vector<char> bytes(data, data + size);

    std::vector<std::uint16_t> units(size + 1);
    std::uint32_t written = 0, read = 0;
    int result = ZStrUtf8ToUtf16(units.data(), count + 1, bytes.data(), count, &written, &read);
    if (written > count + 1 || read > count)
        std::abort();

    // Terminated copy: a full conversion must survive the way back.
    std::vector<char> text(data, data + size);
    text.push_back(0);
    result = ZStrUtf8ToUtf16(units.data(), count + 1, text.data(), ZSTR_NO_LIMIT, &written, &read);
    if (result == 0)
    {
        std::vector<char> back(size * 2 + 1);
        std::uint32_t backWritten = 0, backRead = 0;
        if (ZStrUtf16ToUtf8(back.data(), static_cast<std::uint32_t>(back.size()), units.data(), ZSTR_NO_LIMIT,
                            &backWritten, &backRead) != 0 ||
            std::strcmp(back.data(), text.data()) != 0)
            std::abort();
    }

    // The bytes read as 16-bit units, bounded, into a small buffer.
    std::vector<std::uint16_t> raw(size / 2);
    if (!raw.empty())
        std::memcpy(raw.data(), data, raw.size() * 2);
    char small[7];
    written = read = 0;
    ZStrUtf16ToUtf8(small, sizeof small, raw.data(), static_cast<std::uint32_t>(raw.size()), &written, &read);
    if (written > sizeof small || read > raw.size())
        std::abort();
    std::vector<std::uint16_t> ansi(size);
    ZStrAnsiToUtf16(ansi.data(), bytes.data(), count);

    // Tokens, with and without quoting, into a buffer shorter than most tokens.
    for (const char* separators : {" \t\"", ",; "})
    {
        const char* p = text.data();
        char token[5];
        for (int guard = 0; *p && guard <= static_cast<int>(size); ++guard)
        {
            int quoted = 0;
            ZStrTokenize(&p, token, sizeof token, separators, &quoted);
            if (std::strlen(token) >= sizeof token)
                std::abort();
        }
        if (*p)
            std::abort(); // every call must make progress
    }

    char joined[9] = "ab";
    ZStrAppend(joined, text.data(), sizeof joined);
    ZStrCopy(joined, text.data(), sizeof joined);
    ZStrHashPath(text.data());
    return 0;
}
