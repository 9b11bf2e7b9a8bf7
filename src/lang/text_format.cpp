/*
 * Expands a format into a bounded 16-bit buffer in one pass, taking the arguments from left to
 * right. Each character goes through Out::put, and a false answer from it ends the walk, so a
 * literal or text that is too long is cut with its terminator in place. Numbers are first built in
 * a small local buffer and measured.
 */
#include "lang/text_format.h"

#include <cinttypes>
#include <cstdio>

namespace
{
// The caller must give a size of at least 1 and set d[0] to 0, since put writes a terminator only
// after a character it accepts.
struct Out
{
    UChar* d;
    std::size_t size, at;
    // False once full: the rest of the format is dropped.
    bool put(UChar c)
    {
        if (at + 1 >= size)
            return false;
        d[at++] = c;
        d[at] = 0;
        return true;
    }
};
} // namespace

UChar* UnicodeFormatTyped(UChar* d, std::size_t size, const UChar* format, const TextArg* args, std::size_t count)
{
    if (!d || size == 0)
        return d;
    d[0] = 0;
    if (!format)
        return d;
    Out out{d, size, 0};
    std::size_t next = 0;
    for (const UChar* p = format; *p; ++p)
    {
        if (*p != '%')
        {
            if (!out.put(*p))
                break;
            continue;
        }
        const UChar c = p[1];
        if (c == 0)
        {
            out.put('%');
            break;
        }
        ++p;
        if (c == '%')
        {
            if (!out.put('%'))
                break;
            continue;
        }
        if (c != 'd' && c != 'u' && c != 's')
        {
            if (!out.put('%') || !out.put(c))
                break;
            continue;
        }
        if (next >= count)
            continue;
        // Used up before its kind is checked, so later conversions keep their places: "%d %s" with
        // two texts prints a space and the second text.
        const TextArg& a = args[next++];
        if (c == 's')
        {
            if (a.kind != TextArg::Text || !a.text)
                continue;
            bool full = false;
            for (const UChar* s = a.text; *s && !full; ++s)
                full = !out.put(*s);
            if (full)
                break;
            continue;
        }
        if (a.kind == TextArg::Text)
            continue;
        char number[24];
        if (c == 'u')
            std::snprintf(number, sizeof number, "%" PRIu32, static_cast<std::uint32_t>(a.number));
        else if (a.kind == TextArg::Uint)
            std::snprintf(number, sizeof number, "%" PRIu32, static_cast<std::uint32_t>(a.number));
        else
            std::snprintf(number, sizeof number, "%" PRId32, static_cast<std::int32_t>(a.number));
        // A number is shown whole or not at all: a cut one would read as another.
        std::size_t length = 0;
        while (number[length])
            ++length;
        // The 1 is the terminator: with size 5 and at 2, "12" fits but "123" ends the output.
        if (out.at + length + 1 > out.size)
            break;
        for (const char* s = number; *s; ++s)
            out.put(static_cast<UChar>(*s));
    }
    return d;
}
