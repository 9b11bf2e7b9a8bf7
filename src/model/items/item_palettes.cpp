// The item transform files, read whole through the archive unit into one record.
#include "model/items/item_palettes.h"

#include <cstring>
#include <string>

#include "util/log_thread.h"
#include "util/mem.h"
#include "util/vrhell_file.h"

namespace
{
// Keeps the colour remaps in one static record that is filled by ItemPalettesLoadAll, read through
// ItemPalettesGetTransform and zeroed by ItemPalettesFreeAll. A slot is handed out only once its
// loaded flag is set. The pointers lead into the record itself, so callers must not free them, and
// after ItemPalettesFreeAll they read zeros.
constexpr const char* kNames[ITEM_PALETTE_SLOTS] = {nullptr,     "grey",    "grey2",    "gold",        "brown",
                                                    "greybrown", "invgrey", "invgrey2", "invgreybrown"};

struct ItemPaletteState
{
    std::uint8_t transforms[ITEM_PALETTE_SLOTS][ITEM_PALETTE_SLOT_CAPACITY][ITEM_PALETTE_SIZE];
    bool loaded[ITEM_PALETTE_SLOTS];
};
ItemPaletteState sPalettes{};
} // namespace

const char* ItemPalettesGetName(int slot)
{
    return slot >= 1 && slot < ITEM_PALETTE_SLOTS ? kNames[slot] : nullptr;
}

bool ItemPalettesLoadAll(HZARCHIVE archive)
{
    bool ok = true;
    for (int slot = 1; slot < ITEM_PALETTE_SLOTS; ++slot)
    {
        const std::string path = std::string(ITEM_PALETTE_FOLDER) + kNames[slot] + ".dat";
        std::uint32_t size = 0;
        void* data = VrHellLoadFile(archive, path.c_str(), &size);
        // The size is checked before the copy, which reads a fixed 5376 bytes. Bytes beyond that
        // in a longer file are ignored, and the slot's places from 21 up stay zero.
        if (!data || size < ITEM_PALETTE_FILE_SIZE)
        {
            LogMessage("item palette \"%s\" is missing or shorter than %zu bytes", path.c_str(),
                       ITEM_PALETTE_FILE_SIZE);
            if (data)
                MEM_FREE(data);
            ok = false;
            continue;
        }
        std::memcpy(sPalettes.transforms[slot], data, ITEM_PALETTE_FILE_SIZE);
        sPalettes.loaded[slot] = true;
        MEM_FREE(data);
    }
    return ok;
}

void ItemPalettesFreeAll() { std::memset(&sPalettes, 0, sizeof(sPalettes)); }

const std::uint8_t* ItemPalettesGetTransform(std::int32_t transform, std::int32_t variant)
{
    // The range test must come first, since transform indexes the loaded flags below.
    if (transform < 0 || transform >= ITEM_PALETTE_SLOTS || variant < 0 || variant >= ITEM_PALETTE_VARIANTS)
        return nullptr;
    // The gold and brown files are loaded but never handed out.
    if (transform == 0 || transform == 3 || transform == 4 || !sPalettes.loaded[transform])
        return nullptr;
    return sPalettes.transforms[transform][variant];
}

std::uint8_t ItemPalettesFindNearestColor(const std::uint8_t* palette, std::int32_t count, std::uint8_t c0,
                                          std::uint8_t c1, std::uint8_t c2)
{
    if (!palette || count <= 0)
        return 0;
    std::int32_t best = 0;
    std::int64_t bestDistance = INT64_MAX;
    for (std::int32_t i = 0; i < count; ++i)
    {
        // The fourth byte of an entry takes no part in the distance.
        const std::uint8_t* e = palette + static_cast<std::size_t>(i) * 4;
        const std::int64_t d0 = e[0] - c0, d1 = e[1] - c1, d2 = e[2] - c2;
        const std::int64_t distance = d0 * d0 + d1 * d1 + d2 * d2;
        // Strictly less, so the first of equal entries wins: for colour (5, 5, 5), entries (0, 0,
        // 0) and (10, 10, 10) both lie at 75 and index 0 is kept.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
    }
    // The index is cut to a byte, so count should not exceed 256.
    return static_cast<std::uint8_t>(best);
}

void VrCmpEmptyHook() {}
