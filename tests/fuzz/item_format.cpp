// The item name formatter over any format and arguments: the input's 16-bit text is cut at its
// zero characters into the format and up to eleven arguments, and its first byte sets the
// output's size. Nothing is written past the output and the output is always terminated.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gameui/items/item_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t capacity = data[0] * 4u + 1;
    std::vector<UChar> text;
    for (std::size_t i = 1; i + 1 < size; i += 2)
        text.push_back(static_cast<UChar>(data[i] | (data[i + 1] << 8)));
    text.push_back(0);
    std::vector<const UChar*> parts{text.data()};
    for (std::size_t i = 0; i + 1 < text.size() && parts.size() < 12; ++i)
        if (text[i] == 0)
            parts.push_back(&text[i + 1]);
    std::vector<UChar> out(capacity + 8, 0xAAAA);
    InvFormatString(out.data(), capacity, parts[0], parts.data() + 1, parts.size() - 1);
    bool terminated = false;
    for (std::size_t i = 0; i < capacity; ++i)
        terminated = terminated || out[i] == 0;
    for (std::size_t i = capacity; i < out.size(); ++i)
        if (out[i] != 0xAAAA)
            __builtin_trap();
    if (!terminated)
        __builtin_trap();
    InvSkipGrammarTag(parts.back());
    std::vector<UChar> form(text.begin(), text.end());
    InvSelectGrammarForm(form.data(), parts.size() > 1 ? parts[1] : parts[0]);
    return 0;
}
