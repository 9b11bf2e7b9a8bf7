// Player units built from played characters: every section of the image reaches the unit
// or stays beside it, the items land where their records say, and the next save writes
// the same character again.
#include "server/items/item_units.h"
#include <algorithm>
#include <set>

#include "char_fixture.h"
#include "model/items/inventory.h"
#include "model/items/equipment_rules.h"
#include "model/items/inventory_fit.h"
#include "model/players/player_data.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "server/client_join_leave.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/players/char_save.h"
#include "server/players/player_units.h"
#include "server/server_units.h"
#include "server/trade/player_death.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "util/excel_index.h"

#include <fstream>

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
        game_.initSeed = 0x5EED1234;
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
    TempDir dir_;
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
        // The corpse came back as a unit of the game and is written from it, where it lay.
        EXPECT_TRUE(back.hasCorpse);
        EXPECT_EQ(Sorted(back.corpseItems), Sorted(played.corpseItems));
        EXPECT_EQ(back.corpseX, played.corpseX);
        // The hireling waits for the player's placement; unplaced, its saved bytes stay.
        EXPECT_EQ(Sorted(back.hirelingItems), Sorted(played.hirelingItems));
        EXPECT_EQ(back.hireling.seed, played.hireling.seed);
        EXPECT_EQ(back.hasGolemItem, played.hasGolemItem);
        EXPECT_EQ(back.mapSeed, game_.initSeed);
        EXPECT_EQ(back.level, played.level);
        EXPECT_EQ(back.saveFlags, played.saveFlags) << "the weapon-set switch";
        // The act the character was in (the second, 0x82) comes back and is written again.
        EXPECT_EQ(client_.act, 2);
        EXPECT_EQ(back.progress[0], 0x82);
        // The skill in the right hand is the one saved; the left hand holds none of its own.
        EXPECT_EQ(CharHotkeySkill(back.activeSkills[1]), classSkill(c, 0));
        // What is worn shows in the appearance, not the bytes the image came with.
        std::uint8_t tokens[16], colours[16];
        std::memset(tokens, 0xFF, sizeof tokens);
        std::memset(colours, 0xFF, sizeof colours);
        InventoryBuildComponentTokens(player, tokens, colours);
        EXPECT_EQ(0, std::memcmp(back.appearance, tokens, 16));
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

// The 32-bit item code inside a record, at whatever bit it starts, replaced by another.
bool ReplaceCode(std::vector<std::uint8_t>* bytes, const char* from, const char* to)
{
    const std::uint32_t want = ExcelMakeCode(from), put = ExcelMakeCode(to);
    const std::size_t bits = bytes->size() * 8;
    auto bit = [&](std::size_t i) { return ((*bytes)[i / 8] >> (i % 8)) & 1u; };
    for (std::size_t at = 0; at + 32 <= bits; ++at)
    {
        std::uint32_t v = 0;
        for (int k = 0; k < 32; ++k)
            v |= bit(at + std::size_t(k)) << k;
        if (v != want)
            continue;
        for (int k = 0; k < 32; ++k)
        {
            const std::size_t i = at + std::size_t(k);
            (*bytes)[i / 8] = std::uint8_t(((*bytes)[i / 8] & ~(1u << (i % 8))) | (((put >> k) & 1u) << (i % 8)));
        }
        return true;
    }
    return false;
}

// One bad item costs that item: the character loads with every other item where it was,
// the load names the item it left out, and `mxtool char check` agrees.
TEST_F(PlayerUnits, OneBadItemCostsOneItemAndTheCharacterLoads)
{
    const CharImage played = rich(2, true);
    struct Case
    {
        const char* what;
        CharImage image;
        std::string dropped; // the start of the drop's name
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, const CharItem& bad, std::size_t at, const std::string& dropped)
    {
        CharImage c = played;
        c.items.insert(c.items.begin() + std::ptrdiff_t(at), bad);
        cases.push_back({what, c, dropped});
    };
    add("outside the grid", record(item("cap", 0, 9, 3)), 5, "items item 5 (cap)");
    add("two in one cell", played.items[0], 5, "items item 5 (cap)");
    add("a second cursor item", played.items[4], 5, "items item 5 (amu)");
    add("a socket filler with no socket before it", record(item("gcv", 6)), 0, "items item 0 (gcv)");
    add("a socket filler after an item without sockets", record(item("gcv", 6)), 1, "items item 1 (gcv)");
    for (std::uint32_t mode : {3u, 5u, 7u})
        add("an item in a mode no player holds", record(item("rin", mode)), 2, "items item 2 (rin)");
    CharItem unknown = record(item("hp1", 2, 1));
    ASSERT_TRUE(ReplaceCode(&unknown.bytes, "hp1", "zq9"));
    add("a compact item of an unknown code", unknown, 3, "items item 3");
    {
        CharImage c = played;
        c.corpseItems.push_back(c.corpseItems[0]);
        cases.push_back({"two corpse items in one body location", c, "corpse item 2 (hax)"});
    }

    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        const std::vector<std::uint8_t> image = CharImageWriteVector(k.image, 5, nullptr);
        ASSERT_FALSE(image.empty());
        ClientsReplaceSaveData(&client_, image.data(), std::uint32_t(image.size()));
        client_.recordFlags |= CLIENT_FLAG_SAVE_COMPLETE;
        Unit* player = nullptr;
        std::vector<CharDrop> drops;
        std::string why;
        ASSERT_EQ(CharLoadPlayerReport(&game_, &client_, &player, &drops, &why), 0u) << why;
        ASSERT_NE(player, nullptr);
        ASSERT_EQ(drops.size(), 1u) << (drops.empty() ? "" : drops[1].what);
        EXPECT_EQ(drops[0].what.rfind(k.dropped, 0), 0u) << drops[0].what << ": " << drops[0].why;
        EXPECT_FALSE(drops[0].why.empty());
        // Everything else is there: the saved lists hold exactly the good items.
        const std::vector<std::uint8_t> saved = Save(player);
        CharReadRules rules;
        rules.expansionGame = true;
        CharImage back;
        ASSERT_EQ(CharImageRead(saved.data(), std::uint32_t(saved.size()), rules, &back, &why), 0u) << why;
        EXPECT_EQ(Sorted(back.items), Sorted(played.items));
        EXPECT_EQ(Sorted(back.corpseItems), Sorted(played.corpseItems));
        EXPECT_TRUE(back.drops.empty());
        SUnitRemoveAllUnits(&game_);

        // The tool loads it the same way and names the same item.
        const std::string file = dir_.file("Aldric.vrs");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        const std::string out = dir_.file("check.txt");
        EXPECT_EQ(RunShell(MxtoolPath() + " char check " + file + " >" + out + " 2>&1"), 0) << SlurpFile(out);
        const std::string text = SlurpFile(out);
        EXPECT_NE(text.find("dropped: " + drops[0].what + ": " + drops[0].why), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    }
}

// A property whose stat id lies beyond the stat table: the item it is on is dropped, and
// the items before and after it load.
TEST_F(PlayerUnits, AStatIdBeyondTheTableCostsItsItem)
{
    Unit* ring = item("rin", 0, 5, 0);
    CharItem plain;
    ASSERT_TRUE(CharItemFromUnit(ring, &plain));
    // The item's own property list, as the stream reads it into.
    StatList* own = StatsAllocList(ring->pool, STATLIST_ITEM_PROPERTIES, 0, UNIT_ITEM, ring->unitId);
    ASSERT_NE(own, nullptr);
    StatsAddListToUnit(ring, own, 1);
    ASSERT_EQ(StatsSetStatInList(own, 0, 5, 0), 1); // strength: its id is nine zero bits
    CharItem bad;
    ASSERT_TRUE(CharItemFromUnit(ring, &bad));
    // The property starts where the plain record had its list's end mark.
    std::size_t at = 0;
    auto bit = [](const std::vector<std::uint8_t>& b, std::size_t i) { return (b[i / 8] >> (i % 8)) & 1u; };
    while (at < plain.bytes.size() * 8 && bit(plain.bytes, at) == bit(bad.bytes, at))
        ++at;
    ASSERT_LT(at + 9, bad.bytes.size() * 8);
    const auto rows = std::uint32_t(DataTblsGetItemStatCostCount());
    ASSERT_LT(rows, 511u);
    for (int k = 0; k < 9; ++k)
    {
        const std::size_t i = at + std::size_t(k);
        bad.bytes[i / 8] = std::uint8_t((bad.bytes[i / 8] & ~(1u << (i % 8))) | (((rows >> k) & 1u) << (i % 8)));
    }

    const CharImage played = rich(4, true);
    for (std::size_t place : {played.items.size(), std::size_t(2)})
    {
        SCOPED_TRACE(place);
        CharImage c = played;
        c.items.insert(c.items.begin() + std::ptrdiff_t(place), bad);
        const std::vector<std::uint8_t> image = CharImageWriteVector(c, 5, nullptr);
        ClientsReplaceSaveData(&client_, image.data(), std::uint32_t(image.size()));
        client_.recordFlags |= CLIENT_FLAG_SAVE_COMPLETE;
        Unit* player = nullptr;
        std::vector<CharDrop> drops;
        std::string why;
        ASSERT_EQ(CharLoadPlayerReport(&game_, &client_, &player, &drops, &why), 0u) << why;
        ASSERT_EQ(drops.size(), 1u);
        EXPECT_EQ(drops[0].what, "items item " + std::to_string(place) + " (rin)") << drops[0].why;
        const std::vector<std::uint8_t> saved = Save(player);
        CharReadRules rules;
        rules.expansionGame = true;
        CharImage back;
        ASSERT_EQ(CharImageRead(saved.data(), std::uint32_t(saved.size()), rules, &back, &why), 0u) << why;
        EXPECT_EQ(Sorted(back.items), Sorted(played.items));
        EXPECT_EQ(Sorted(back.corpseItems), Sorted(played.corpseItems));
        EXPECT_EQ(Sorted(back.hirelingItems), Sorted(played.hirelingItems));
        SUnitRemoveAllUnits(&game_);
    }
}

// Gold beyond what the level may carry, or beyond the stash's limit, is not kept.
TEST_F(PlayerUnits, GoldLimitsApplyOnLoad)
{
    struct Case
    {
        std::int32_t level, carried, stash, carriedAfter, stashAfter;
    };
    for (const Case k :
         {Case{1, 20000, 3000000, 0, 0}, Case{1, 10000, 2500000, 10000, 2500000}, Case{3, 30000, -5, 30000, 0}})
    {
        CharImage c = rich(0, true);
        std::erase_if(c.stats, [](const CharStat& s) { return s.stat == 12 || s.stat == 14 || s.stat == 15; });
        c.stats.push_back({12, 0, k.level});
        c.stats.push_back({14, 0, k.carried});
        c.stats.push_back({15, 0, k.stash});
        std::sort(c.stats.begin(), c.stats.end(),
                  [](const CharStat& a, const CharStat& b) { return a.stat < b.stat; });
        Unit* player = nullptr;
        ASSERT_EQ(Load(CharImageWriteVector(c, 5, nullptr), &player), 0u);
        EXPECT_EQ(StatsGetUnitBaseStat(player, 14, 0), k.carriedAfter) << k.carried;
        EXPECT_EQ(StatsGetUnitBaseStat(player, 15, 0), k.stashAfter) << k.stash;
        SUnitRemoveAllUnits(&game_);
    }
}

// The worn items of a loaded character count as the items put on in play: the weapon's damage and
// the ring's stats reach the player, and an item in the grid gives nothing.
TEST_F(PlayerUnits, WornItemsOfALoadedCharacterAddTheirStats)
{
    Unit* player = nullptr;
    ASSERT_EQ(Load(CharImageWriteVector(rich(0, true), 5, nullptr), &player), 0u);
    Unit* weapon = InventoryGetItemAtBodyLoc(player->inventory, 4);
    ASSERT_NE(weapon, nullptr);
    int enabled = 0;
    EXPECT_EQ(StatsGetOwnerUnitOfList(weapon, &enabled), player);
    EXPECT_EQ(enabled, 1);
    ASSERT_GT(StatsGetUnitStat(weapon, 22, 0), 0);
    EXPECT_EQ(StatsGetUnitStat(player, 21, 0), StatsGetUnitStat(weapon, 21, 0));
    EXPECT_EQ(StatsGetUnitStat(player, 22, 0), StatsGetUnitStat(weapon, 22, 0));
    for (Unit* item = InventoryGetFirstItem(player->inventory); item; item = InventoryGetNextItem(item))
        if (item->mode == ITEM_MODE_STORED)
            EXPECT_EQ(StatsGetOwnerUnitOfList(item, nullptr), nullptr) << item->unitId;
}

// A character that started new in an expansion game saves with the expansion's sections.
TEST_F(PlayerUnits, ANewExpansionCharacterSavesItsHirelingAndGolemSections)
{
    Unit* player = nullptr;
    ASSERT_EQ(Load(CharImageWriteVector(CharNewCharacter("Aldric", 3, true), 0, nullptr), &player), 0u);
    const std::vector<std::uint8_t> saved = Save(player);
    ASSERT_GE(saved.size(), 5u);
    // The image ends in the hireling tag and the golem section with its flag clear.
    EXPECT_EQ(std::string(saved.end() - 5, saved.end()), std::string("jfkf\0", 5));
}

// A corpse that was taken back, or never was, is not written again.
TEST_F(PlayerUnits, TheCorpseIsWrittenFromTheGame)
{
    Unit* player = nullptr;
    ASSERT_EQ(Load(CharImageWriteVector(rich(1, true), 5, nullptr), &player), 0u);
    ASSERT_EQ(PlayerCountCorpses(&game_, player), 1);
    // Its items are units of the game, held by the corpse.
    Unit* corpse = nullptr;
    for (InventoryUnitNode* n = InventoryGetFirstUnitNode(player->inventory); n; n = InventoryUnitNodeNext(n))
        corpse = SUnitFindUnit(&game_, UNIT_PLAYER, InventoryUnitNodeGetId(n));
    ASSERT_NE(corpse, nullptr);
    EXPECT_NE(InventoryGetItemAtBodyLoc(corpse->inventory, 4), nullptr);
    // Gone (taken back, say): the next save holds no corpse.
    InventoryRemoveUnitNode(player->inventory, corpse->unitId, 1);
    SUnitRemoveUnit(&game_, corpse);
    client_.playerUnit = player;
    ASSERT_EQ(ClientsSavePlayer(&game_, &client_, 0), 1);
    CharReadRules rules;
    rules.expansionGame = true;
    CharImage back;
    std::string why;
    ASSERT_EQ(CharImageRead(client_.saveBuffer, client_.saveSize, rules, &back, &why), 0u) << why;
    EXPECT_FALSE(back.hasCorpse);
    client_.playerUnit = nullptr;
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

// A loaded player and its corpse roll from seeds of their own: an unseeded player drew 0 on
// every roll (its weapon wore at every hit, every block chance held).
TEST_F(PlayerUnits, ALoadedPlayerAndItsCorpseRollFromTheirOwnSeeds)
{
    Unit* player = nullptr;
    ASSERT_EQ(Load(CharImageWriteVector(rich(1, true), 5, nullptr), &player), 0u);
    Unit* corpse = nullptr;
    for (InventoryUnitNode* n = InventoryGetFirstUnitNode(player->inventory); n; n = InventoryUnitNodeNext(n))
        corpse = SUnitFindUnit(&game_, UNIT_PLAYER, InventoryUnitNodeGetId(n));
    ASSERT_NE(corpse, nullptr);
    for (Unit* u : {player, corpse})
    {
        std::set<std::uint32_t> rolls;
        for (int i = 0; i < 20; ++i)
            rolls.insert(SeedStep(&u->seed) % 100);
        EXPECT_GT(rolls.size(), 5u) << (u == player ? "the player" : "its corpse");
    }
}
