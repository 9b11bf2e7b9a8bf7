// The colour-code calls, the item label and the unit labels over any 16-bit text: the input as text of its pairs
// of bytes, cut by its first byte into a capacity; the first byte also picks the unit's kind and flags.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gameui/text/color_codes.h"
#include "gameui/hover_label.h"
#include "gameui/items/item_label.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t capacity = data[0] * 8u;
    std::vector<UChar> text((size - 1) / 2 + 1, 0);
    for (std::size_t i = 0; i + 1 < size - 1; i += 2)
        text[i / 2] = static_cast<UChar>(data[1 + i] | (data[2 + i] << 8));
    text.back() = 0;
    std::vector<UChar> copy = text;
    StripColorCodes(copy.data());
    UnicodeToUpper1252(copy.data());
    std::vector<UChar> room(capacity + 1, 0);
    for (std::size_t i = 0; i < room.size() - 1 && text[i]; ++i)
        room[i] = text[i];
    ColorizeText(room.data(), room.size(), data[0] % 13);
    if (room.back() != 0)
        __builtin_trap();
    ItemLabelInput item{};
    item.quality = data[0] % 12;
    item.itemType = data[0] & 1 ? 4 : 10;
    item.goldAmount = static_cast<std::int32_t>(size * 7919);
    item.name = text.data();
    std::vector<UChar> label(capacity + 1, 0xAAAA);
    ItemLabelText(item, label.data(), label.size());
    bool terminated = false;
    for (UChar c : label)
        terminated = terminated || c == 0;
    if (!terminated)
        __builtin_trap();
    // Every name and line of a unit's label comes from a host or a table.
    HoverSubject unit;
    unit.type = data[0] % 6;
    unit.mode = data[0] & 8 ? 12 : (data[0] & 16 ? 17 : 1);
    unit.classId = data[0] & 32 ? 417 : 10;
    unit.name = unit.nameStr = unit.desc = unit.specialLine = unit.owner = unit.destination = unit.warpText =
        text.data();
    unit.killable = unit.hasNameStr = true;
    unit.monsterFlags = data[0] & 0x18;
    unit.subClass = data[0] & 4 ? 4 : 64;
    unit.levelName = text.data();
    unit.gameType = 2;
    unit.rosterLife = static_cast<std::int32_t>(size * 104729);
    unit.life = static_cast<std::int32_t>(size * 15485863);
    unit.maxLife = data[0] & 2 ? 0 : -7;
    for (std::int32_t& stat : unit.immunity)
        stat = data[0] & 64 ? 100 : 0;
    unit.item = item;
    HoverLabel shown;
    HoverLabelBuild(unit, data[0] % 4, (data[0] & 128) != 0, &shown);
    if (UnicodeLength(shown.text) >= HOVER_TEXT_MAX || shown.life < 0 || shown.life > 128)
        __builtin_trap();
    for (const UChar* line : shown.line)
        if (UnicodeLength(line) >= HOVER_LINE_MAX)
            __builtin_trap();
    return 0;
}
