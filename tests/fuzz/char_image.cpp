// Fuzz target: any bytes as a character image, read as a game of each kind would read it.
// The first byte picks the game's kind and whether to reseal; the rest is the image, copied
// to a buffer of exactly its size so any read past it is caught. An accepted image writes
// again and reads back, and becomes a player unit whose image is taken again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "server/game_table.h"
#include "server/items/item_units.h"
#include "server/char_image.h"
#include "server/players/player_units.h"
#include "server/server_units.h"
#include "support/sample_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!SampleTablesBesideProgram())
        std::abort();
    if (size < 1 || size > CHAR_IMAGE_LIMIT + 64)
        return 0;
    CharReadRules rules;
    rules.expansionGame = data[0] & 1;
    rules.hardcoreGame = data[0] & 2;
    rules.difficulty = std::uint8_t((data[0] >> 2) % 3);
    std::vector<std::uint8_t> image(data + 1, data + size);
    // With bit 4 the size and checksum are made right, so mutations reach past the header.
    if ((data[0] & 0x10) && image.size() >= 16 && ReadLe32(image.data() + 4) > 91)
    {
        WriteLe32(image.data() + 8, std::uint32_t(image.size()));
        WriteLe32(image.data() + 12, CharImageChecksum(image.data(), std::uint32_t(image.size())));
    }
    CharImage read;
    std::string why;
    if (CharImageRead(image.data(), std::uint32_t(image.size()), rules, &read, &why) != 0)
        return 0;
    static SGAMEDATA* game = []
    {
        PlayerInstallUnitHooks();
        ItemsInstallUnitHooks(); // a new character's kit is made through item creation
        return new SGAMEDATA{};
    }();
    if (Unit* player = PlayerCreateFromImage(game, nullptr, read))
    {
        CharImage taken;
        PlayerTakeImage(game, nullptr, player, &taken);
        SUnitRemoveUnit(game, player);
    }
    std::uint32_t code = 0;
    const std::vector<std::uint8_t> again = CharImageWriteVector(read, 0, &code);
    if (again.empty())
        return 0; // old item records, or an image the limit cannot take again
    CharImage back;
    rules.clientName = nullptr;
    // Older layouts check the status by their own rules; today's images must read again.
    if (CharImageRead(again.data(), std::uint32_t(again.size()), rules, &back, &why) != 0 && read.version >= 92)
        std::abort();
    return 0;
}
