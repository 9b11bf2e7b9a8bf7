// The formatter for texts taken from the string tables. Those texts are data anyone can edit,
// so the arguments travel with their kinds and their count: a conversion with no argument
// left, or with an argument of another kind, prints nothing, and the output is always
// bounded and terminated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "lang/unicode_text.h"

struct TextArg
{
    enum Kind : std::uint8_t
    {
        Int,
        Uint,
        Text,
    };
    Kind kind;
    std::int64_t number;
    const UChar* text;

    TextArg(int v) : kind(Int), number(v), text(nullptr) {}
    TextArg(long v) : kind(Int), number(v), text(nullptr) {}
    TextArg(unsigned v) : kind(Uint), number(v), text(nullptr) {}
    TextArg(unsigned long v) : kind(Uint), number(static_cast<std::int64_t>(v)), text(nullptr) {}
    TextArg(const UChar* t) : kind(Text), number(0), text(t) {}
    TextArg(UChar* t) : kind(Text), number(0), text(t) {}
};

// %d and %u take a number (either kind; %u shows it unsigned), %s a 16-bit text, %% is a
// percent sign and takes nothing. An unknown conversion is copied as it stands. size counts
// characters of the destination, terminator included; returns the destination.
UChar* UnicodeFormatTyped(UChar* destination, std::size_t size, const UChar* format, const TextArg* args,
                          std::size_t count);
inline UChar* UnicodeFormatTyped(UChar* destination, std::size_t size, const UChar* format,
                                 std::initializer_list<TextArg> args)
{
    return UnicodeFormatTyped(destination, size, format, args.begin(), args.size());
}
