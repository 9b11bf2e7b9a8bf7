// NPC introductions and news marks; see npc_intro.h.
#include "server/town/npc_intro.h"

#include <cstring>

#include "model/units/unit.h"
#include "proto/command_fields.h"
#include "server/char_image.h"
#include "server/game_table.h"
#include "server/players/client_commands.h"
#include "tables/monsters/monsters.h"

namespace
{
// Records, per player and difficulty, which NPCs have been introduced and which have news, one bit
// for each row of this table. The records hang on a list in the game, are made on first use and
// live until PlrIntroFreeAll. Loading and saving copy the raw bits between them and the character
// image. A bit's number is the row's position here, so reordering the rows would change the
// meaning of saved marks.
constexpr std::int32_t kRows[PLR_INTRO_ROWS] = {-1,  147, 148, 150, 155, 154, 265, 175, 176, 177, 178, 202,
                                                200, 210, 201, 198, 199, 244, 245, 246, 251, 252, 253, 254,
                                                255, 256, 257, 264, 297, 511, 512, 513, 514, 515, 520};

// Class 202 is row 11, so its mark is in byte 1 under mask 1 << 3 = 8. The other bits of the byte
// are kept.
void sSet(std::uint8_t* bits, std::int32_t monsterClass, bool on)
{
    const std::int32_t n = PlrIntroGetBit(monsterClass);
    const std::uint8_t mask = static_cast<std::uint8_t>(1u << (n % 8));
    bits[n / 8] = on ? bits[n / 8] | mask : bits[n / 8] & ~mask;
}

int sTest(const std::uint8_t* bits, std::int32_t monsterClass)
{
    const std::int32_t n = PlrIntroGetBit(monsterClass);
    return (bits[n / 8] >> (n % 8)) & 1;
}
} // namespace

// A class that is not listed yields 0, the row of -1, so all unlisted classes share that one bit.
std::int32_t PlrIntroGetBit(std::int32_t monsterClass)
{
    for (std::int32_t i = 0; i < PLR_INTRO_ROWS; ++i)
        if (kRows[i] == monsterClass)
            return i;
    return 0;
}

PlrIntroRecord* PlrIntroCreate(SGAMEDATA*) { return new PlrIntroRecord{}; }
void PlrIntroFree(SGAMEDATA*, PlrIntroRecord* record) { delete record; }

// Returns null only for a missing game or player or a difficulty out of range; otherwise node and
// record are created when absent, so even a query can allocate.
PlrIntroRecord* PlrIntroGetRecord(SGAMEDATA* game, Unit* player, int difficulty)
{
    if (!game || !player || difficulty < 0 || difficulty >= PLR_INTRO_DIFFICULTIES)
        return nullptr;
    PlrIntroNode* node = game->npcIntros;
    while (node && node->playerId != player->unitId)
        node = node->next;
    if (!node)
    {
        // New nodes go to the front of the list, and their records start out null until a
        // difficulty is asked for.
        node = new PlrIntroNode{player->unitId, {}, game->npcIntros};
        game->npcIntros = node;
    }
    if (!node->records[difficulty])
        node->records[difficulty] = PlrIntroCreate(game);
    return node->records[difficulty];
}

void PlrIntroFreeAll(SGAMEDATA* game)
{
    if (!game)
        return;
    while (PlrIntroNode* node = game->npcIntros)
    {
        // The head is moved on before its node is deleted. Records never asked for are null, which
        // delete accepts.
        game->npcIntros = node->next;
        for (PlrIntroRecord* r : node->records)
            PlrIntroFree(game, r);
        delete node;
    }
}

void PlrIntroSetIntroduced(Unit* player, SGAMEDATA* game, std::int32_t monsterClass)
{
    // Without a game the 0 is just a filler: PlrIntroGetRecord returns null then and nothing is
    // set.
    if (PlrIntroRecord* r = PlrIntroGetRecord(game, player, game ? game->difficulty : 0))
        sSet(r->introduced, monsterClass, true);
}

int PlrIntroIsIntroduced(Unit* player, SGAMEDATA* game, std::int32_t monsterClass)
{
    PlrIntroRecord* r = PlrIntroGetRecord(game, player, game ? game->difficulty : 0);
    return r ? sTest(r->introduced, monsterClass) : 0;
}

void PlrIntroSetNews(PlrIntroRecord* record, std::int32_t monsterClass)
{
    if (record)
        sSet(record->news, monsterClass, true);
}

int PlrIntroHasNews(const PlrIntroRecord* record, std::int32_t monsterClass)
{
    return record ? sTest(record->news, monsterClass) : 0;
}

void PlrIntroClearNews(SGAMEDATA* game, Unit* player, std::int32_t monsterClass)
{
    if (PlrIntroRecord* r = PlrIntroGetRecord(game, player, game ? game->difficulty : 0))
        sSet(r->news, monsterClass, false);
}

// Unlike the mark functions above, these four copies do not test for null, and each buffer must
// hold PLR_INTRO_BYTES.
void PlrIntroReadIntroduced(const PlrIntroRecord* record, std::uint8_t* out)
{
    std::memcpy(out, record->introduced, PLR_INTRO_BYTES);
}
void PlrIntroReadNews(const PlrIntroRecord* record, std::uint8_t* out)
{
    std::memcpy(out, record->news, PLR_INTRO_BYTES);
}
void PlrIntroWriteIntroduced(PlrIntroRecord* record, const std::uint8_t* in)
{
    std::memcpy(record->introduced, in, PLR_INTRO_BYTES);
}
void PlrIntroWriteNews(PlrIntroRecord* record, const std::uint8_t* in)
{
    std::memcpy(record->news, in, PLR_INTRO_BYTES);
}

int CCmdNpcMenuChoice(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdWord m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    const std::int32_t monsterClass = m.value;
    // The class comes from the client and must lie below the monster table's count.
    if (monsterClass >= DataTblsGetMonStatsCount())
        return CCMD_OUT_OF_RANGE;
    PlrIntroClearNews(game, player, monsterClass);
    return CCMD_DONE;
}

void PlrIntroLoadImage(SGAMEDATA* game, Unit* player, const CharImage& image)
{
    // Bounded by both constants, so neither the game's records nor the image's arrays are overrun
    // if they differ.
    for (int d = 0; d < PLR_INTRO_DIFFICULTIES && d < CHAR_DIFFICULTIES; ++d)
        if (PlrIntroRecord* r = PlrIntroGetRecord(game, player, d))
        {
            PlrIntroWriteIntroduced(r, image.introduced[d]);
            PlrIntroWriteNews(r, image.news[d]);
        }
}

void PlrIntroSaveImage(SGAMEDATA* game, Unit* player, CharImage* out)
{
    for (int d = 0; d < PLR_INTRO_DIFFICULTIES && d < CHAR_DIFFICULTIES; ++d)
        if (PlrIntroRecord* r = PlrIntroGetRecord(game, player, d))
        {
            PlrIntroReadIntroduced(r, out->introduced[d]);
            PlrIntroReadNews(r, out->news[d]);
        }
}
