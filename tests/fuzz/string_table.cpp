// Reads arbitrary bytes as a string table, as stored and again with its CRC made
// right so the checks behind it are reached, then as a font map: nothing may read
// outside the bytes, crash or leak, and every lookup of a table that loads must answer.
#include <cstdint>
#include <cstring>
#include <vector>

#include "lang/font_map.h"
#include "lang/string_table.h"
#include "util/mem.h"

namespace
{
void sExercise(const std::uint8_t* data, std::size_t size)
{
    void* image = MEM_ALLOC(size ? size : 1, 0);
    if (!image)
        return;
    if (size)
        std::memcpy(image, data, size);
    StringTableFile table{};
    if (!StringTableLoadImage(&table, image, static_cast<std::uint32_t>(size)))
        return;
    for (std::uint32_t i = 0; i <= table.count && i < 2048; ++i)
    {
        const UChar* text = StringTableGetFromTable(&table, static_cast<std::uint16_t>(i));
        const char* key = StringTableGetKeyFromTable(&table, static_cast<std::uint16_t>(i));
        volatile std::size_t length = UnicodeLength(text) + std::strlen(key);
        (void)length;
        std::uint16_t index = 0;
        StringTableFindInTable(&table, key, &index, &text);
    }
    StringTableFindInTable(&table, "absent key", nullptr, nullptr);
    StringTableFreeFile(&table);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    sExercise(data, size);
    if (size >= STRING_TABLE_HEADER_SIZE)
    {
        std::vector<std::uint8_t> fixed(data, data + size);
        std::uint32_t start = 0, end = 0;
        for (int i = 3; i >= 0; --i)
        {
            start = start << 8 | fixed[STRING_TABLE_HEADER_DATA_START + i];
            end = end << 8 | fixed[STRING_TABLE_HEADER_FILE_END + i];
        }
        if (start <= end && end <= size)
        {
            const std::uint16_t crc = StringTableCrc16(fixed.data() + start, end - start);
            fixed[0] = static_cast<std::uint8_t>(crc);
            fixed[1] = static_cast<std::uint8_t>(crc >> 8);
            sExercise(fixed.data(), fixed.size());
        }
    }
    if (FontMapLoadImage(data, size))
        FontMapCountChars(reinterpret_cast<const char*>(data), static_cast<std::uint32_t>(size > 64 ? 64 : 0));
    FontMapUnload();
    return 0;
}
