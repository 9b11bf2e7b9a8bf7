// Seeded damage to the item lists of played characters: every damaged image whose header and
// fixed sections are whole must load, losing at most what the damage touched. The counts of
// variants refused, loaded with items lost and loaded whole are printed; MX_SWEEP_VARIANTS
// makes a longer sweep.
#include "char_fixture.h"

#include <cstdio>
#include <cstdlib>

#include "model/items/inventory.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/items/item_units.h"
#include "server/players/char_save.h"
#include "server/server_units.h"
#include "tables/seed.h"

namespace
{
// Holds one game and one client as plain members. Images are put straight into the client's save
// data and loaded from there, with no connection involved.
class CharDamageSweep : public CharTables
{
  protected:
    void SetUp() override
    {
        CharTables::SetUp();
        CharPlayersInstall();
        ItemsInstallUnitHooks();
        game_.gameType = GAME_TYPE_HOSTED;
        game_.expansion = 1;
        std::snprintf(client_.charName, sizeof client_.charName, "Aldric");
    }
    void TearDown() override
    {
        // The units go first, while the player and item hooks are still installed to release what
        // belongs to them.
        SUnitRemoveAllUnits(&game_);
        ClientsFreeSaveData(&client_);
        ClientsSetPlayerLoader(nullptr);
        ClientsSetImageCrcHook(nullptr);
        SUnitSetTypeHooks(UNIT_PLAYER, nullptr);
        SUnitSetTypeHooks(UNIT_ITEM, nullptr);
        CharTables::TearDown();
    }
    // The top-level items of every player unit in the game (player and corpse).
    std::size_t ItemsInGame()
    {
        std::size_t n = 0;
        for (Unit* head : game_.unitHash[UNIT_PLAYER])
            for (Unit* u = head; u; u = u->nextInHash)
                if (u->inventory)
                {
                    // The cursor item is counted apart from the inventory's list. The sum is what
                    // the sweep compares, so a miscount here would look like lost items.
                    n += InventoryGetCursorItem(u->inventory) ? 1 : 0;
                    for (Unit* i = InventoryGetFirstItem(u->inventory); i; i = InventoryGetNextItem(i))
                        ++n;
                }
        return n;
    }
    SGAMEDATA game_{};
    GameClient client_{};
};

// Where the item lists begin: the player list's tag after the skill section.
std::size_t ItemListsAt(const std::vector<std::uint8_t>& image, std::size_t skills)
{
    // The two tag letters may also turn up by chance, so a match needs the skill section's own tag
    // right before it. With 30 skills and a match at 800, 'i' and 'f' stand at 768 and 769 and the
    // skill bytes fill 770 to 799.
    for (std::size_t at = CHAR_HEADER_BYTES + CHAR_QUEST_BYTES + CHAR_WAYPOINT_BYTES + CHAR_INTRO_BYTES;
         at + 4 < image.size(); ++at)
        if (image[at] == 'J' && image[at + 1] == 'M' && at >= skills + 2 && image[at - skills - 2] == 'i' &&
            image[at - skills - 1] == 'f')
            return at;
    // 0 can stand for not found because the search starts behind the header.
    return 0;
}

TEST_F(CharDamageSweep, DamagedItemListsCostItemsNeverTheCharacter)
{
    const char* env = std::getenv("MX_SWEEP_VARIANTS");
    // Unset, zero, negative or non-numeric text all fall back to 300, as atoi gives 0 for text
    // without a number.
    const int variants = env && std::atoi(env) > 0 ? std::atoi(env) : 300;
    Seed seed;
    // The seed is fixed, so a variant number in a failure message names the same damage on the
    // next run.
    SeedInitLow(&seed, 55);
    int refused = 0, lost = 0, whole = 0;
    std::vector<std::vector<std::uint8_t>> images;
    std::vector<std::size_t> starts, counts;
    for (int c = 0; c < CHAR_CLASSES; ++c)
    {
        const CharImage played = rich(c, true);
        images.push_back(CharImageWriteVector(played, 5, nullptr));
        starts.push_back(ItemListsAt(images.back(), std::size_t(CharClassSkillCount(c))));
        ASSERT_GT(starts.back(), 0u) << c;
        // The player's and the corpse's top-level items, as a whole load makes them.
        client_.recordFlags = 0;
        ClientsReplaceSaveData(&client_, images.back().data(), std::uint32_t(images.back().size()));
        client_.recordFlags |= CLIENT_FLAG_SAVE_COMPLETE;
        Unit* player = nullptr;
        ASSERT_EQ(CharLoadPlayer(&game_, &client_, &player), 0u);
        counts.push_back(ItemsInGame());
        // Emptied before the next class is loaded, or its count would include these items.
        SUnitRemoveAllUnits(&game_);
    }
    std::string firstRefusal;
    for (int v = 0; v < variants; ++v)
    {
        const std::size_t c = std::size_t(v) % images.size();
        // A copy, so damage does not pile up from one variant to the next.
        std::vector<std::uint8_t> image = images[c];
        // Changes fall between the first list's tag and the end of the image; everything before it
        // stays whole. The tags and counts inside the lists can be hit too.
        const std::size_t span = image.size() - starts[c];
        const int changes = 1 + int(SeedStep(&seed) % 3);
        for (int k = 0; k < changes; ++k)
        {
            const std::size_t at = starts[c] + SeedStep(&seed) % span;
            // One flipped bit, one random byte, or a byte copied from elsewhere in the lists. The
            // last two can hit upon the value already there, so a variant may end up unchanged and
            // load whole.
            switch (SeedStep(&seed) % 3)
            {
            case 0:
                image[at] ^= std::uint8_t(1u << (SeedStep(&seed) % 8));
                break;
            case 1:
                image[at] = std::uint8_t(SeedStep(&seed));
                break;
            default:
                image[at] = image[starts[c] + SeedStep(&seed) % span];
                break;
            }
        }
        // Sealed again after the damage, so that the loader reads the damaged lists instead of
        // stopping at the seal.
        CharReseal(image);
        ClientsReplaceSaveData(&client_, image.data(), std::uint32_t(image.size()));
        client_.recordFlags |= CLIENT_FLAG_SAVE_COMPLETE;
        Unit* player = nullptr;
        const std::uint32_t code = CharLoadPlayer(&game_, &client_, &player);
        // Any code but 0 is a refusal. A loaded character is judged by its number of items alone:
        // one whose items changed but kept their number counts as whole.
        if (code != 0)
        {
            ++refused;
            if (firstRefusal.empty())
                firstRefusal = "variant " + std::to_string(v) + " code " + std::to_string(code);
        }
        else if (ItemsInGame() < counts[c])
            ++lost;
        else
            ++whole;
        SUnitRemoveAllUnits(&game_);
        ClientsFreeSaveData(&client_);
    }
    // Printed before the check, so the counts appear for a failing sweep as well. Only refusals
    // fail the test; dropped items are just reported.
    std::printf("damaged variants: %d; character refused: %d; loaded with items dropped: %d; loaded whole: %d\n",
                variants, refused, lost, whole);
    EXPECT_EQ(refused, 0) << firstRefusal;
}
} // namespace
