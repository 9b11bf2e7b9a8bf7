// An item's shown name: the base name, the affix, set, unique or rare name by its quality,
// personalised with an owner's name, put together from string-table formats with numbered
// arguments and grammar tags. Every part may come from another player's host, so every copy
// is bounded by its buffer and the output's size, and an odd quality or row shows a plainer
// name rather than stopping the program. A two-line name has its first line lowest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "lang/unicode_text.h"

struct Unit;

inline constexpr std::size_t INV_FORMAT_SLOTS = 10;
inline constexpr std::size_t INV_FORMAT_SLOT_SIZE = 200;
inline constexpr std::size_t INV_FORMAT_WORK_SIZE = 400;

// Writes the format with "%0" to "%9" replaced by the arguments, in order; a grammar header
// before ':' names the adjective ("a" and its digit) and the noun ("n" and its digit) whose
// tags select the adjective's form. size counts characters of the output, terminator included.
UChar* InvFormatString(UChar* output, std::size_t size, const UChar* format, const UChar* const* args,
                       std::size_t count);
inline UChar* InvFormatString(UChar* output, std::size_t size, const UChar* format,
                              std::initializer_list<const UChar*> args)
{
    return InvFormatString(output, size, format, args.begin(), args.size());
}
// The text after its four-character tag ("[xx]"), or the whole text.
const UChar* InvSkipGrammarTag(const UChar* text);
// Keeps in place the form behind the tag, up to the next '['; without the tag the text stays.
void InvSelectGrammarForm(UChar* text, const UChar* tag);
// Replaces the first '%' followed by the index's digit; false when there is none or it would
// not fit in size characters.
bool InvReplaceArgument(UChar* text, std::size_t size, int index, const UChar* argument);

// The item's name into output (size characters with the terminator); nothing for a null item
// or one without a base row.
void InvGetItemName(Unit* item, UChar* output, std::size_t size);
// For a personalised item: the owner's possessive joined to name; false (nothing written)
// otherwise.
bool InvPersonalizeItemName(Unit* item, UChar* output, std::size_t size, const UChar* name);
