// Player units built from played characters: every section of the image reaches the unit
// or stays beside it, the items land where their records say, and the next save writes
// the same character again.
#include "server/items/item_units.h"
#include <algorithm>
#include <set>

#include "char_fixture.h"
#include "model/inventory.h"
#include "model/inventory_fit.h"
#include "model/player_data.h"
#include "model/skill_list.h"
#include "model/stat_chains.h"
#include "server/client_join_leave.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/players/char_save.h"
#include "server/players/player_units.h"
#include "server/server_units.h"

namespace
{
class PlayerUnits : public CharTables
{
  protected:
    void SetUp() override
    {
        CharTables::SetUp();
        CharPlayersInstall();
        ItemsInstallUnitHooks(); // a new character's kit is made through item creation
        game_.gameType = GAME_TYPE_HOSTED;
        game_.expansion = 1;
        std::snprintf(client_.charName, sizeof client_.charName, "Aldric");
    }
    void TearDown() override
    {
        SUnitRemoveAllUnits(&game_);
        ClientsFreeSaveData(&client_);
        ClientsSetPlayerLoader(nullptr);
        ClientsSetPlayerSaver(nullptr);
        ClientsSetImageCrcHook(nullptr);
        SUnitSetTypeHooks(UNIT_PLAYER, nullptr);
        SUnitSetTypeHooks(UNIT_ITEM, nullptr);
        CharTables::TearDown();
    }
    // The uploaded image read into a player unit: 0 and the unit, or the code.
    std::uint32_t Load(const std::vector<std::uint8_t>& image, Unit** out)
    {
        ClientsReplaceSaveData(&client_, image.data(), std::uint32_t(image.size()));
        client_.recordFlags |= CLIENT_FLAG_SAVE_COMPLETE;
        return CharLoadPlayer(&game_, &client_, out);
    }
    // The player saved into the client record, as a hosted game saves it.
    std::vector<std::uint8_t> Save(Unit* player)
    {
        client_.playerUnit = player;
        EXPECT_EQ(ClientsSavePlayer(&game_, &client_, 1), 1);
        client_.playerUnit = nullptr;
        return {client_.saveBuffer, client_.saveBuffer + client_.saveSize};
    }
    static std::vector<std::vector<std::uint8_t>> Sorted(const std::vector<CharItem>& items)
    {
        std::vector<std::vector<std::uint8_t>> out;
        for (const CharItem& i : items)
            out.push_back(i.bytes);
        std::sort(out.begin(), out.end());
        return out;
    }

    SGAMEDATA game_{};
    GameClient client_{};
};

TEST_F(PlayerUnits, APlayedCharacterOfEveryClassLoadsAndSavesTheSameCharacter)
{
    for (int c = 0; c < CHAR_CLASSES; ++c)
    {
        SCOPED_TRACE(c);
        const CharImage played = rich(c, true);
        const std::vector<std::uint8_t> image = CharImageWriteVector(played, 5, nullptr);
        Unit* player = nullptr;
        ASSERT_EQ(Load(image, &player), 0u);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->classId, std::uint32_t(c));
        EXPECT_EQ(StatsGetUnitBaseStat(player, 13, 0), 123456);
        EXPECT_EQ(client_.flagWord, std::uint16_t(played.status));
        // Each item where its record says: the grid, the hands, a finger, the belt, the cursor.
        Inventory* inv = player->inventory;
        Unit* weapon = InventoryGetItemAtBodyLoc(inv, 4);
        ASSERT_NE(weapon, nullptr);
        ASSERT_NE(weapon->inventory, nullptr);
        EXPECT_EQ(InventoryGetSocketedCount(weapon->inventory), 1);
        // The gem acts on its weapon as an inserted one does: a chipped amethyst gives two or
        // three strength to weapons.
        EXPECT_EQ(StatsGetOwnerUnitOfList(InventoryGetFirstItem(weapon->inventory), nullptr), weapon);
        EXPECT_GE(StatsGetUnitStat(weapon, 0, 0), 2);
        EXPECT_LE(StatsGetUnitStat(weapon, 0, 0), 3);
        EXPECT_NE(InventoryGetItemAtBodyLoc(inv, 6), nullptr);
        EXPECT_NE(InventoryGetBeltItem(inv, 3), nullptr);
        EXPECT_NE(InventoryGetCursorItem(inv), nullptr);
        std::int32_t x = -1, y = -1;
        EXPECT_NE(InventoryGetItemAtCell(inv, 2, 1, &x, &y, UnitsGetInventoryRecordIndex(player, 0, 0), 0),
                  nullptr);
        EXPECT_TRUE(InventoryCheck(inv));

        const std::vector<std::uint8_t> saved = Save(player);
        CharReadRules rules;
        rules.clientName = "Aldric";
        rules.expansionGame = true;
        CharImage back;
        std::string why;
        ASSERT_EQ(CharImageRead(saved.data(), std::uint32_t(saved.size()), rules, &back, &why), 0u) << why;
        EXPECT_EQ(back.stats.size(), played.stats.size());
        for (std::size_t i = 0; i < std::min(back.stats.size(), played.stats.size()); ++i)
            EXPECT_TRUE(back.stats[i].stat == played.stats[i].stat && back.stats[i].value == played.stats[i].value)
                << "stat " << played.stats[i].stat;
        EXPECT_EQ(back.skills, played.skills);
        EXPECT_EQ(0, std::memcmp(back.quests, played.quests, sizeof back.quests));
        EXPECT_EQ(0, std::memcmp(back.waypoints, played.waypoints, sizeof back.waypoints));
        EXPECT_EQ(0, std::memcmp(back.introduced, played.introduced, sizeof back.introduced));
        EXPECT_EQ(Sorted(back.items), Sorted(played.items));
        EXPECT_EQ(Sorted(back.corpseItems), Sorted(played.corpseItems));
        EXPECT_EQ(Sorted(back.hirelingItems), Sorted(played.hirelingItems));
        EXPECT_EQ(back.hasGolemItem, played.hasGolemItem);
        EXPECT_EQ(back.mapSeed, played.mapSeed);
        EXPECT_EQ(back.level, played.level);
        // Loaded and saved again, the save does not drift.
        SUnitRemoveUnit(&game_, player);
        ASSERT_EQ(Load(saved, &player), 0u);
        const std::vector<std::uint8_t> again = Save(player);
        EXPECT_EQ(CharImageCrc(again.data(), std::uint32_t(again.size())),
                  CharImageCrc(saved.data(), std::uint32_t(saved.size())));
        SUnitRemoveUnit(&game_, player);
        ClientsFreeSaveData(&client_);
    }
}

TEST_F(PlayerUnits, ItemsThatContradictEachOtherRefuseTheCharacterAndLeaveNothing)
{
    CharImage played = rich(2, true);
    // A second cap in the first one's cells, and a second cursor item.
    for (const CharItem& twice : {played.items[0], played.items[4]})
    {
        CharImage c = played;
        c.items.push_back(twice);
        Unit* player = reinterpret_cast<Unit*>(1);
        EXPECT_EQ(Load(CharImageWriteVector(c, 5, nullptr), &player), 14u);
        EXPECT_EQ(player, nullptr);
        for (Unit* head : game_.unitHash[UNIT_PLAYER])
            EXPECT_EQ(head, nullptr);
        for (Unit* head : game_.unitHash[UNIT_ITEM])
            EXPECT_EQ(head, nullptr);
    }
}

TEST_F(PlayerUnits, ATwoWeaponClassAlternatesHandsWhereItsSkillSaysSo)
{
    auto armed = [&](int charClass)
    {
        CharImage c = rich(charClass, true);
        c.items = {record(item("axe", 1, 0, 0, 4)), record(item("axe", 1, 0, 0, 5))};
        c.stats.push_back({0, 0, 200}); // strong enough for any axe
        std::sort(c.stats.begin(), c.stats.end(), [](auto& a, auto& b) { return a.stat < b.stat; });
        c.stats.erase(
            std::unique(c.stats.begin(), c.stats.end(), [](auto& a, auto& b) { return a.stat == b.stat; }),
            c.stats.end());
        Unit* player = nullptr;
        EXPECT_EQ(Load(CharImageWriteVector(c, 5, nullptr), &player), 0u);
        return player;
    };
    Unit* berserker = armed(4);
    ASSERT_NE(berserker, nullptr);
    Unit* right = InventoryGetItemAtBodyLoc(berserker->inventory, 4);
    Unit* left = InventoryGetItemAtBodyLoc(berserker->inventory, 5);
    ASSERT_TRUE(right && left);
    EXPECT_EQ(PlayerGetAttackWeapon(berserker), right) << "no skill in use: the first hand";

    Skill* alternate = SkillsAddSkillRecord(berserker, 5); // the sample's weapsel 3 skill
    ASSERT_NE(alternate, nullptr);
    SkillsListSetInUse(berserker->skills, alternate);
    std::set<Unit*> hands;
    for (std::int32_t frame = 0; frame < 4; ++frame)
    {
        berserker->seqPos = frame << 8;
        Unit* weapon = PlayerGetAttackWeapon(berserker);
        hands.insert(weapon);
        berserker->seqPos = (frame + 1) << 8;
        EXPECT_NE(PlayerGetAttackWeapon(berserker), weapon) << "the next frame strikes with the other hand";
    }
    EXPECT_EQ(hands, (std::set<Unit*>{right, left}));
    SkillsListSetInUse(berserker->skills, SkillsAddSkillRecord(berserker, 4)); // weapsel 2
    EXPECT_EQ(PlayerGetAttackWeapon(berserker), right);
    SUnitRemoveUnit(&game_, berserker);
    ClientsFreeSaveData(&client_);
    // A class that fights with one weapon strikes with the hand weapon whatever the skill.
    Unit* ranger = armed(0);
    ASSERT_NE(ranger, nullptr);
    SkillsListSetInUse(ranger->skills, SkillsAddSkillRecord(ranger, 5));
    ranger->seqPos = 1 << 8;
    EXPECT_EQ(PlayerGetAttackWeapon(ranger), InventoryGetItemAtBodyLoc(ranger->inventory, 4));
}

TEST_F(PlayerUnits, BusyPlayers)
{
    Unit* player = nullptr;
    ASSERT_EQ(Load(CharImageWriteVector(CharNewCharacter("Aldric", 0, true), 0, nullptr), &player), 0u);
    EXPECT_EQ(PlayerIsBusy(player), 0);
    EXPECT_EQ(PlayerIsBusy(nullptr), 0);
    UnitsGetTypeData(player)->busy = 1;
    EXPECT_EQ(PlayerIsBusy(player), 1);
    PlayerClearBusy(player);
    EXPECT_EQ(PlayerIsBusy(player), 0);
    SUnitSetOperateRequest(player, UNIT_MONSTER, 7);
    EXPECT_EQ(PlayerIsBusy(player), 1) << "an open interaction";
    SUnitClearOperateRequest(player);
    PlayerSetPortalObjectId(player, 44);
    EXPECT_EQ(PlayerGetPortalObjectId(player), 44u);
}
} // namespace
