// Pets and hirelings: the pet lists with their limits and groups, a hireling's death, revive
// and dismissal, the hireling equip command, and conservation of gold and items over random
// sequences of those commands.
// The save image's names first: the fixtures have a helper named as its image type.
#include "server/char_image.h"
#include "server/players/player_units.h"

#include "town_fixture.h"

#include "model/hireling_offers.h"
#include "model/monster_class.h"
#include "model/players/player_data.h"
#include "model/units/unit_position.h"
#include "server/pets/pets.h"
#include "server/players/pets_equip.h"
#include "server/stat_messages.h"
#include "server/unit_anim_events.h"
#include "tables/general_tables.h"
#include "tables/hirelings.h"
#include "tables/seed.h"

#include <map>

namespace
{
constexpr std::int32_t kWolf = 6;
constexpr std::int32_t kBear = 8;
constexpr std::int32_t kSentinel = 5;

std::vector<std::uint8_t> Equip(std::uint16_t loc)
{
    return {0x61, static_cast<std::uint8_t>(loc & 0xFF), static_cast<std::uint8_t>(loc >> 8)};
}
std::vector<std::uint8_t> Revive(std::uint32_t npc)
{
    return {0x62, static_cast<std::uint8_t>(npc), static_cast<std::uint8_t>(npc >> 8),
            static_cast<std::uint8_t>(npc >> 16), static_cast<std::uint8_t>(npc >> 24)};
}
} // namespace

class PetsTest : public TownTest
{
  protected:
    void SetUp() override
    {
        TownTest::SetUp();
        if (HasFatalFailure())
            return;
        Game()->expansion = 1;
    }

    // A monster of the class bound to the player as its hireling, strong enough for any item.
    Unit* MakeHireling(Unit* player, std::uint32_t cls, std::int32_t level = 30, int x = 24)
    {
        Unit* m = SUnitCreateUnit(UNIT_MONSTER, cls, x, 20, Game(), RoomAt(x), SUNIT_CREATE_PLACE, 1, 0);
        EXPECT_NE(m, nullptr) << cls;
        if (!m)
            return nullptr;
        HirelingOffer offer{};
        offer.id = 3;
        offer.level = level;
        offer.life = 200;
        offer.strength = 250;
        offer.dexterity = 250;
        EXPECT_EQ(NpcHireBindHireling(Game(), player, m, &offer, 4242, 77, 0), 1);
        return m;
    }
    // A player of the test's client talking to the NPC.
    Unit* Customer(Unit* npc, std::int32_t gold, std::int32_t stash)
    {
        Unit* p = MakeOwner(20, 20, Client(1));
        UnitsGetTypeData(p)->client = Client(1);
        StatsSetUnitStat(p, 14, gold, 0);
        StatsSetUnitStat(p, 15, stash, 0);
        Talk(p, npc);
        return p;
    }
    Unit* Summon(Unit* player, std::int32_t type, std::int32_t limit, int x = 24, int y = 22)
    {
        Unit* m = MakeMonster(x, y);
        EXPECT_EQ(PlayerPetsAddSummonedPet(Game(), player, m, type, limit), 1);
        return m;
    }
    Unit* Item(const char* code, Unit* source)
    {
        Unit* item = MakeItem(code, source);
        if (item)
            ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 1);
        return item;
    }
    void ToCursor(Unit* player, Unit* item)
    {
        InventorySetCursorItem(player->inventory, item);
        ItemModePutOnCursor(Game(), player, item);
    }
    static Unit* Cursor(Unit* p) { return InventoryGetCursorItem(p->inventory); }
    static std::vector<std::vector<std::uint8_t>> Of(GameClient* c, std::uint8_t id)
    {
        std::vector<std::vector<std::uint8_t>> out;
        for (auto& m : Queued(c))
            if (m[0] == id)
                out.push_back(m);
        return out;
    }
    static std::uint32_t Le32(const std::vector<std::uint8_t>& m, int at)
    {
        return m[at] | m[at + 1] << 8 | m[at + 2] << 16 | std::uint32_t(m[at + 3]) << 24;
    }
    // The last transaction result sent to the client.
    static int LastResult(GameClient* c)
    {
        auto all = Of(c, SCMD_NPC_TRANSACTION);
        return all.empty() ? -1 : all.back()[2];
    }
};

TEST_F(PetsTest, SummonLimitsTrimTheOldestAndGroupsExcludeEachOther)
{
    Unit* p = MakeOwner(20, 20, Client(1));
    Unit* first = Summon(p, kWolf, 3, 22);
    Unit* second = Summon(p, kWolf, 3, 24);
    Summon(p, kWolf, 3, 26);
    Unit* fourth = Summon(p, kWolf, 3, 28);
    // The fourth summon dismisses the oldest of three.
    EXPECT_EQ(PlayerPetsCountPets(p), 3);
    EXPECT_EQ(PlayerPetsGetPetType(p, first->unitId), 0);
    EXPECT_TRUE(first->flags & UNITFLAG_PET_DISMISSED);
    EXPECT_EQ(first->mode, 0u);
    EXPECT_EQ(PlayerPetsFindPet(Game(), p, kWolf, 1), second);
    EXPECT_EQ(PlayerPetsGetPetType(p, fourth->unitId), kWolf);

    // A lower limit trims the oldest; the hireling's list is never trimmed.
    PlayerPetsSetLimit(Game(), p, kWolf, 1);
    EXPECT_EQ(PlayerPetsCountPets(p), 1);
    EXPECT_EQ(PlayerPetsFindPet(Game(), p, kWolf, 1), fourth);
    Unit* hireling = MakeHireling(p, 271, 30, 30);
    PlayerPetsSetLimit(Game(), p, PET_TYPE_HIRELING, 0);
    EXPECT_EQ(PlayerPetsGetPetType(p, hireling->unitId), PET_TYPE_HIRELING);

    // A type sharing the wolves' group takes their place.
    PetTypeRecord* rows = DataTblsGetPetTypeRowsForSkills(nullptr);
    rows[kBear].wGroup = rows[kWolf].wGroup;
    Summon(p, kBear, 1, 32);
    EXPECT_EQ(PlayerPetsFindPet(Game(), p, kWolf, 1), nullptr);
    EXPECT_EQ(PlayerPetsGetPetType(p, fourth->unitId), 0);
    EXPECT_EQ(PlayerPetsCountPets(p), 2);

    // Type 0 is never a pet list.
    EXPECT_EQ(PlayerPetsAddSummonedPet(Game(), p, MakeMonster(34, 22), 0, 1), 0);
    // Every listing and removal reached the client.
    int added = 0, removed = 0;
    for (auto& m : Of(Client(1), SCMD_PET_INFO))
        (m[1] ? added : removed)++;
    EXPECT_EQ(added, 5);
    EXPECT_GE(removed, 4);
}

TEST_F(PetsTest, ADeadHirelingStaysListedAndItsReviveCostGrowsWithLevelToTheCap)
{
    struct Case
    {
        std::int32_t level;
        std::uint32_t cost;
    };
    const Case cases[] = {{1, 0}, {10, 750}, {40, 12000}, {81, 49200}, {82, 50000}, {99, 50000}};
    Unit* p = MakeOwner(20, 20, Client(1));
    for (const Case& c : cases)
    {
        Unit* h = MakeHireling(p, 271, c.level);
        Queued(Client(1)); // drained below by filtering the last message
        PlayerPetsOnPetDeath(Game(), p, h);
        auto values = Of(Client(1), SCMD_NPC_MERCHANT_VALUE);
        ASSERT_FALSE(values.empty());
        EXPECT_EQ(values.back()[1] | values.back()[2] << 8, 77) << c.level;
        EXPECT_EQ(Le32(values.back(), 3), c.cost) << c.level;
        EXPECT_EQ(PlayerPetsFindPet(Game(), p, PET_TYPE_HIRELING, 0), nullptr);
        EXPECT_EQ(PlayerPetsFindPet(Game(), p, PET_TYPE_HIRELING, 1), h);
        EXPECT_EQ(PlayerPetsOnPetInactive(Game(), p, h), 1);
    }
    // Each new hireling replaced the one before: the list holds one.
    EXPECT_EQ(PlayerPetsCountPets(p), 1);
}

TEST_F(PetsTest, ReviveChargesOnceAndOnlyForADeadHireling)
{
    Unit* npc = MakeNpc(150);
    Unit* p = Customer(npc, 0, 0);
    GameClient* c = Client(1);
    Unit* h = MakeHireling(p, 271, 20); // (20 x 20 / 2) x 15 = 3000

    // A living hireling is not revived and costs nothing.
    StatsSetUnitStat(p, 14, 10000, 0);
    EXPECT_EQ(Run(p, Revive(npc->unitId)), CCMD_DONE);
    EXPECT_EQ(LastResult(c), NPC_RESULT_REFUSED);
    EXPECT_EQ(Gold(p), 10000);

    PlayerPetsOnPetDeath(Game(), p, h);
    h->mode = 12;
    StatsSetUnitStat(h, 6, 0, 0);
    // Too little gold: refused, still dead.
    StatsSetUnitStat(p, 14, 2999, 0);
    Run(p, Revive(npc->unitId));
    EXPECT_EQ(LastResult(c), NPC_RESULT_NO_GOLD);
    EXPECT_EQ(Gold(p), 2999);
    EXPECT_EQ(PlayerPetsFindPet(Game(), p, PET_TYPE_HIRELING, 0), nullptr);
    // Another NPC, and a classic game, refuse too.
    StatsSetUnitStat(p, 14, 3000, 0);
    Unit* other = MakeNpc(148, 30);
    Talk(p, other);
    Run(p, Revive(other->unitId));
    EXPECT_EQ(LastResult(c), NPC_RESULT_REFUSED);
    Talk(p, npc);
    Game()->expansion = 0;
    EXPECT_EQ(Run(p, Revive(npc->unitId)), CCMD_REFUSED);
    Game()->expansion = 1;
    EXPECT_EQ(Gold(p), 3000);

    // Paid exactly once; alive, at full life, beside the player.
    StatsSetUnitStat(p, 15, 500, 0);
    Run(p, Revive(npc->unitId));
    EXPECT_EQ(LastResult(c), NPC_RESULT_HIRED);
    EXPECT_EQ(std::int64_t{Gold(p)} + Stash(p), 500);
    EXPECT_EQ(PlayerPetsFindPet(Game(), p, PET_TYPE_HIRELING, 0), h);
    EXPECT_EQ(h->mode, 1u);
    EXPECT_EQ(StatsGetUnitStat(h, 6, 0), StatsGetUnitStat(h, 7, 0));
    EXPECT_LE(std::abs(UnitsGetX(h) - UnitsGetX(p)), 5);
    auto values = Of(c, SCMD_NPC_MERCHANT_VALUE);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back()[1] | values.back()[2] << 8, 0xFFFF);
    EXPECT_EQ(Le32(values.back(), 3), 0u);
    // Once alive, a second revive takes nothing.
    Run(p, Revive(npc->unitId));
    EXPECT_EQ(LastResult(c), NPC_RESULT_REFUSED);
    EXPECT_EQ(std::int64_t{Gold(p)} + Stash(p), 500);
}

TEST_F(PetsTest, DismissingNeverEndsTheGame)
{
    Unit* p = MakeOwner(20, 20, Client(1));
    Unit* kept = Summon(p, kWolf, 2, 22);
    Unit* gone = Summon(p, kWolf, 2, 24);
    // A monster the pet code must not dismiss is logged and left alone.
    kept->flagsEx |= UNITFLAGEX_NO_DISMISS;
    PlayerPetsRemovePet(Game(), p, kept->unitId, 1);
    EXPECT_EQ(PlayerPetsGetPetType(p, kept->unitId), 0);
    EXPECT_EQ(kept->mode, 1u);
    // Others die as dismissed pets; an unknown id or a missing monster changes nothing.
    PlayerPetsRemovePet(Game(), p, gone->unitId, 1);
    EXPECT_TRUE(gone->flags & UNITFLAG_PET_DISMISSED);
    EXPECT_EQ(gone->mode, 0u);
    PlayerPetsRemovePet(Game(), p, 0xDEAD, 1);
    PlayerPetsDismissMonster(Game(), UNIT_NO_ID);
    EXPECT_EQ(PlayerPetsCountPets(p), 0);
    // The owner's death keeps the hireling listed, dead.
    Unit* h = MakeHireling(p, 271);
    Summon(p, kWolf, 2, 26);
    PlayerPetsOnOwnerDeath(Game(), p);
    EXPECT_EQ(PlayerPetsCountPets(p), 1);
    EXPECT_EQ(PlayerPetsFindPet(Game(), p, PET_TYPE_HIRELING, 1), h);
    EXPECT_EQ(h->mode, 0u);
}

TEST_F(PetsTest, HirelingsSuitTheirClassesItems)
{
    struct Case
    {
        std::uint32_t cls;
        const char* code;
        bool suits;
    };
    const Case cases[] = {
        {271, "cap", true},  {271, "qui", true},  {271, "sbw", true},  {271, "ssd", false}, {271, "buc", false},
        {338, "spr", true},  {338, "bar", true},  {338, "sbw", false}, {359, "buc", true},  {359, "ssd", true},
        {359, "2hs", true},  {560, "bax", false}, {359, "spr", false}, {560, "hax", true},  {560, "ba1", true},
        {560, "ssd", false}, {561, "ssd", true},  {561, "2hs", true},  {561, "ba1", true},  {561, "hax", false},
    };
    Unit* source = MakeMonster(30, 22);
    for (const Case& c : cases)
    {
        Unit* item = Item(c.code, source);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(HirelingItemSuits(c.cls, item), c.suits) << c.cls << " " << c.code;
        SUnitRemoveUnit(Game(), item);
    }
    // A shield goes to the first of its locations, for class 359 to the second.
    Unit* shield = Item("buc", source);
    std::int32_t first = 0, second = 0;
    ItemsGetTypeBodyLocs(shield, &first, &second);
    ASSERT_NE(first, second);
    EXPECT_EQ(HirelingItemBodyLoc(271, shield), first);
    EXPECT_EQ(HirelingItemBodyLoc(359, shield), second);
    SUnitRemoveUnit(Game(), shield);
}

TEST_F(PetsTest, EquipCommandMovesTheSameItemsBothWays)
{
    Unit* p = MakeOwner(20, 20, Client(1));
    Unit* h = MakeHireling(p, 359);
    Unit* shield = Item("buc", p);
    const std::uint32_t shieldId = shield->unitId;
    ToCursor(p, shield);
    EXPECT_EQ(Run(p, Equip(0)), CCMD_DONE);
    // The shield itself is on the hireling at its type's second location.
    std::int32_t first = 0, second = 0;
    ItemsGetTypeBodyLocs(shield, &first, &second);
    EXPECT_EQ(Cursor(p), nullptr);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(h->inventory, second), shield);
    EXPECT_EQ(shield->unitId, shieldId);
    EXPECT_EQ(shield->mode, ITEM_MODE_WORN);

    // A helm on, then another: the first comes back to the cursor.
    Unit* cap = Item("cap", p);
    ToCursor(p, cap);
    Run(p, Equip(0));
    Unit* skull = Item("cap", p);
    ToCursor(p, skull);
    Run(p, Equip(0));
    EXPECT_EQ(Cursor(p), cap);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(h->inventory, HirelingItemBodyLoc(359, skull)), skull);

    // Refusals: an item the class cannot use sounds 85 and stays; an unidentified one stays.
    Unit* bow = Item("sbw", p);
    ToCursor(p, bow);
    Run(p, Equip(0));
    EXPECT_EQ(Cursor(p), bow);
    bool refusedSound = false;
    for (auto& m : Of(Client(1), SCMD_UNIT_PLAY_SOUND))
        refusedSound |= Le32(m, 2) == h->unitId && (m[6] | m[7] << 8) == HIRELING_SOUND_REFUSED;
    EXPECT_TRUE(refusedSound);
    ToCursor(p, cap);
    ItemsSetFlag(cap, ITEMFLAG_IDENTIFIED, 0);
    Run(p, Equip(0));
    EXPECT_EQ(Cursor(p), cap);
    ItemModeDestroyCursorItem(Game(), p, cap);
    SUnitRemoveUnit(Game(), bow);

    // Taking off: location 0 nothing, 11 refused, an empty location 2, a worn one to the cursor.
    EXPECT_EQ(Run(p, Equip(0)), CCMD_DONE);
    EXPECT_EQ(Run(p, Equip(11)), CCMD_REFUSED);
    EXPECT_EQ(Run(p, Equip(static_cast<std::uint16_t>(first == second ? 1 : first))), CCMD_OUT_OF_RANGE);
    EXPECT_EQ(Run(p, Equip(static_cast<std::uint16_t>(second))), CCMD_DONE);
    EXPECT_EQ(Cursor(p), shield);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(h->inventory, second), nullptr);

    // A classic game, and a dead hireling, take nothing.
    ItemModeDestroyCursorItem(Game(), p, shield);
    Game()->expansion = 0;
    EXPECT_EQ(Run(p, Equip(static_cast<std::uint16_t>(HirelingItemBodyLoc(359, skull)))), CCMD_REFUSED);
    Game()->expansion = 1;
    PlayerPetsOnPetDeath(Game(), p, h);
    EXPECT_EQ(Run(p, Equip(static_cast<std::uint16_t>(HirelingItemBodyLoc(359, skull)))), CCMD_DONE);
    EXPECT_EQ(Cursor(p), nullptr);
}

TEST_F(PetsTest, PetsFollowTheirOwnerAndRangePetsStayWithinForty)
{
    Unit* p = MakeOwner(20, 20, Client(1));
    Unit* h = MakeHireling(p, 271, 30, 22);
    // Sentinels die when left 41 subtiles behind; 40 is still in range.
    Unit* near = Summon(p, kSentinel, 3, 30, 20);
    Unit* far = Summon(p, kSentinel, 3, 29, 20);
    ASSERT_EQ(PlayerPetsTeleport(Game(), p, nullptr, 70, 20, 1, 0), 1);
    EXPECT_EQ(PlayerPetsGetPetType(p, near->unitId), kSentinel);
    EXPECT_EQ(PlayerPetsGetPetType(p, far->unitId), 0);
    // The hireling warps into the owner's room, beside it.
    EXPECT_EQ(UnitsGetRoom(h), UnitsGetRoom(p));
    EXPECT_LE(std::abs(UnitsGetX(h) - 70), 5);
    // A dead hireling stays where it fell.
    PlayerPetsOnPetDeath(Game(), p, h);
    ASSERT_EQ(PlayerPetsTeleport(Game(), p, nullptr, 50, 20, 1, 0), 1);
    EXPECT_GT(UnitsGetX(h), 60);
}

TEST_F(PetsTest, GoldAndItemsAreConservedOverRandomHirelingCommands)
{
    Unit* npc = MakeNpc(150);
    Unit* p = Customer(npc, 20000, 5000);
    StatsSetUnitStat(p, 12, 30, 0);
    QuestRecordSetFlag(UnitsGetTypeData(p)->quests[Game()->difficulty], 2, 0);
    NpcStoreOpen(Game(), p, npc, 1, 0);
    NpcStoreEntry* entry = NpcStoreGetEntry(Game(), npc);
    const char* codes[] = {"cap", "qui", "sbw", "lea", "sbw", "cap"};
    std::set<std::uint32_t> items;
    for (const char* code : codes)
    {
        Unit* item = Item(code, p);
        ASSERT_NE(item, nullptr);
        Give(p, item);
        items.insert(item->unitId);
    }
    // Where every item is: the player's inventory and cursor, or a monster's inventory.
    auto holders = [&]()
    {
        std::map<std::uint32_t, int> held;
        auto count = [&](Unit* unit)
        {
            if (!unit->inventory)
                return;
            for (Unit* i = InventoryGetFirstItem(unit->inventory); i; i = InventoryGetNextItem(i))
                ++held[i->unitId];
            if (Unit* c = InventoryGetCursorItem(unit->inventory))
                ++held[c->unitId];
        };
        count(p);
        for (Unit* head : Game()->unitHash[UNIT_MONSTER])
            for (Unit* u = head; u; u = u->nextInHash)
                count(u);
        return held;
    };
    Seed seed{};
    SeedSet(&seed, 99, 666);
    int paid = 0, onHireling = 0;
    for (int step = 0; step < 300; ++step)
    {
        const std::int64_t before = std::int64_t{Gold(p)} + Stash(p);
        Unit* hireling = PlayerPetsFindPet(Game(), p, PET_TYPE_HIRELING, 1);
        std::int64_t price = -1;
        const std::int32_t kind = SeedRandom(&seed, 6);
        switch (kind)
        {
        case 0: // hire a name of the range, on offer or not, or one past it
        {
            NpcHireRefreshOffers(Game(), 150, entry);
            std::int32_t first = 0, last = 0, cls = 0;
            const std::int32_t count = NpcHireGetNameRange(Game(), 150, &first, &last, &cls);
            const std::int32_t i = SeedRandom(&seed, count + 1);
            HirelingOffer rolled{};
            if (i < count)
            {
                const NpcHireOffer& o = entry->hireOffers[i];
                if (o.offered && !o.hired &&
                    MonstersRollHireling(1, p, o.seed, MonstersGetHirelingAct(1, cls, o.nameId),
                                         Game()->difficulty, &rolled))
                    price = rolled.cost;
            }
            NpcHireRequest(Game(), p, npc->unitId, static_cast<std::uint32_t>(first + i));
            break;
        }
        case 1:
            price = hireling && SUnitIsDead(hireling) ? MonstersGetStat12Cost(hireling) : -1;
            NpcReviveHireling(Game(), p, npc->unitId);
            break;
        case 2:
            if (hireling && !SUnitIsDead(hireling))
            {
                hireling->mode = 12;
                PlayerPetsOnPetDeath(Game(), p, hireling);
            }
            break;
        case 3:
            if (hireling && SeedRandom(&seed, 4) == 0)
                PlayerPetsRemovePet(Game(), p, hireling->unitId, 1);
            break;
        case 4: // equip whatever the cursor holds, after picking an item up
            if (!Cursor(p))
                if (Unit* i = InventoryGetFirstItem(p->inventory); i && SeedRandom(&seed, 2))
                    ItemModeTakeToCursor(Game(), p, i->unitId, nullptr, 1, 0, p->inventory, 0);
            Run(p, Equip(static_cast<std::uint16_t>(SeedRandom(&seed, 12))));
            break;
        default:
            Run(p, Equip(static_cast<std::uint16_t>(SeedRandom(&seed, 12))));
            break;
        }
        const std::int64_t after = std::int64_t{Gold(p)} + Stash(p);
        const int result = LastResult(UnitsGetTypeData(p)->client);
        if (after != before)
        {
            EXPECT_EQ(before - after, price) << "step " << step << " kind " << kind;
            EXPECT_EQ(result, NPC_RESULT_HIRED) << "step " << step;
            ++paid;
        }
        const auto held = holders();
        for (std::uint32_t id : items)
        {
            const auto it = held.find(id);
            ASSERT_TRUE(it != held.end() && it->second == 1) << "item " << id << " at step " << step;
        }
        EXPECT_EQ(held.size(), items.size()) << "step " << step;
        for (std::uint32_t id : items)
            if (Unit* i = SUnitFindUnit(Game(), UNIT_ITEM, id); i && i->mode == ITEM_MODE_WORN)
                ++onHireling;
    }
    // The sequence did hire, revive and dress hirelings.
    EXPECT_GT(paid, 3);
    EXPECT_GT(onHireling, 0);
}

TEST_F(PetsTest, RestoredAndGrantedHirelingsAreBoundWithoutPay)
{
    Game()->expansion = 0;
    Unit* npc = MakeNpc(150);
    Unit* p = Customer(npc, 1000, 0);
    std::int32_t first = 0, last = 0, cls = 0;
    ASSERT_GT(NpcHireGetNameRange(Game(), 150, &first, &last, &cls), 0);

    // A classic character keeps only a hireling of its own act; a name outside the row
    // becomes the row's first.
    Client(1)->act = 1;
    EXPECT_EQ(NpcRestoreHireling(Game(), p, static_cast<std::uint16_t>(first), 5, 0xFFFF, -1, 0), nullptr);
    Client(1)->act = 0;
    Unit* h = NpcRestoreHireling(Game(), p, static_cast<std::uint16_t>(last + 1), 5, 0xFFFF, -1, 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->classId, static_cast<std::uint32_t>(cls));
    const std::uint32_t* data = PlayerPetsFindPetNode(p, h->unitId);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[PETDATA_SEED], 5u);
    EXPECT_EQ(data[PETDATA_NAME], static_cast<std::uint32_t>(first));
    // Restored dead, it waits to be revived.
    EXPECT_EQ(PlayerPetsFindPet(Game(), p, PET_TYPE_HIRELING, 0), nullptr);
    EXPECT_EQ(PlayerPetsFindPet(Game(), p, PET_TYPE_HIRELING, 1), h);

    // A quest's grant: the first name on offer, free, announced as event 2.
    NpcHireMakeOffers(Game(), 150, NpcStoreGetEntry(Game(), npc));
    NpcGrantHireling(Game(), p, 150);
    Unit* granted = PlayerPetsFindPet(Game(), p, PET_TYPE_HIRELING, 0);
    ASSERT_NE(granted, nullptr);
    EXPECT_NE(granted, h);
    EXPECT_EQ(Gold(p), 1000);
    auto events = Of(Client(1), SCMD_GAME_EVENT);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0][1], 2);
    EXPECT_EQ(static_cast<std::uint32_t>(events[0][3] | events[0][4] << 8),
              PlayerPetsFindPetNode(p, granted->unitId)[PETDATA_NAME]);
    // With a living hireling a classic player gets no second one.
    NpcGrantHireling(Game(), p, 150);
    EXPECT_EQ(PlayerPetsFindPet(Game(), p, PET_TYPE_HIRELING, 0), granted);
    EXPECT_EQ(Of(Client(1), SCMD_GAME_EVENT).size(), 1u);
}

TEST_F(PetsTest, PetAndTradeMessagesHaveTheTransportsLengths)
{
    GameClient* c = Client(1);
    SCmdSendPetInfo(c, 1, 7, 271, 0x01020304, 0x0A0B0C0D);
    SCmdSendAddPet(c, 7, 359, 5, 6, 0xAABBCCDD, 42);
    SCmdSendNpcMerchantValue(c, 0xFFFF, 0);
    SCmdSendTradeRequest(c, "AVeryLongCharacterName", 99);
    // Queued() also checks that the transport measures each message as sent.
    auto all = Queued(c);
    ASSERT_GE(all.size(), 4u);
    all.erase(all.begin(), all.end() - 4);
    const std::vector<std::uint8_t> pet = {0x7A, 1, 7, 0x0F, 0x01, 4, 3, 2, 1, 0x0D, 0x0C, 0x0B, 0x0A};
    EXPECT_EQ(all[0], pet);
    EXPECT_EQ(all[1].size(), 20u);
    EXPECT_EQ(all[1][2] | all[1][3] << 8, 359);
    EXPECT_EQ(Le32(all[1], 12), 0xAABBCCDDu);
    EXPECT_EQ(Le32(all[1], 16), 42u);
    EXPECT_EQ(all[2], (std::vector<std::uint8_t>{0x9B, 0xFF, 0xFF, 0, 0, 0, 0}));
    ASSERT_EQ(all[3].size(), 21u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(all[3].data() + 1)), "AVeryLongCharac");
    EXPECT_EQ(all[3][16], 0);
    EXPECT_EQ(Le32(all[3], 17), 99u);
}

TEST_F(PetsTest, ALeavingPlayerTakesItsHirelingAndItsEquipmentAlong)
{
    GameClient* joiner = ClientsNewClient(Game(), 2, 2, "Berit", "acct", 0, 0);
    ASSERT_NE(joiner, nullptr);
    Unit* p = MakeOwner(20, 20, joiner);
    Unit* h = MakeHireling(p, 271);
    Unit* cap = Item("cap", p);
    ToCursor(p, cap);
    ASSERT_EQ(Run(p, Equip(0)), CCMD_DONE);
    ASSERT_EQ(InventoryGetItemAtBodyLoc(h->inventory, HirelingItemBodyLoc(271, cap)), cap);
    const std::uint32_t hirelingId = h->unitId, capId = cap->unitId;
    Unit* stays = MakeOwner(30, 20, Client(1));
    MakeHireling(stays, 271, 30, 32);
    ClientsRemoveClient(Game(), 2, 0);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_MONSTER, hirelingId), nullptr);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, capId), nullptr);
    // The other player's hireling is untouched, and the remaining client heard of the removal.
    EXPECT_NE(PlayerPetsFindPet(Game(), stays, PET_TYPE_HIRELING, 0), nullptr);
    bool told = false;
    for (auto& m : Of(Client(1), SCMD_PET_INFO))
        told |= m[1] == 0 && Le32(m, 9) == hirelingId;
    EXPECT_TRUE(told);
}

TEST_F(PetsTest, APlacedPlayersSavedHirelingNodesStandUpBesideIt)
{
    Game()->expansion = 0;
    Unit* p = MakeOwner(20, 20, Client(1));
    UnitsGetTypeData(p)->client = Client(1);
    // Kind 0 is a hireling {seed, name}; a node without a name is only dropped, and other
    // kinds (corpses) stay.
    InventoryAddUnitNode(p->inventory, 0, 0, NPC_HIRE_NODE_KIND);
    InventoryAddUnitNode(p->inventory, 31337, 5, NPC_HIRE_NODE_KIND);
    InventoryAddUnitNode(p->inventory, 4444, 0, 1);
    NpcHireRestoreFromNodes(Game(), p);
    int nodes = 0;
    for (InventoryUnitNode* n = InventoryGetFirstUnitNode(p->inventory); n; n = InventoryUnitNodeNext(n))
    {
        ++nodes;
        EXPECT_EQ(InventoryUnitNodeGetKind(n), 1u);
    }
    EXPECT_EQ(nodes, 1);
    Unit* h = PlayerPetsFindPet(Game(), p, PET_TYPE_HIRELING, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(PlayerPetsFindPetNode(p, h->unitId)[PETDATA_SEED], 31337u);
    EXPECT_EQ(PlayerPetsCountPets(p), 1);
}

// A hireling goes into the save from the game (its pet node, its monster's experience, its
// equipment) and comes back from it beside its placed owner, as the same hireling.
TEST_F(PetsTest, AHirelingAndItsEquipmentComeBackThroughASave)
{
    Unit* p = MakeOwner(20, 20, Client(1));
    UnitsGetTypeData(p)->client = Client(1);
    UnitsSetPlayerName(p, "Aldric");
    // A hireling of row 3 under a name of the row (a name outside it comes back as the first).
    const std::int32_t rowId = 3;
    const HirelingRecord* row = DataTblsGetHirelingRecord(1, rowId, 1);
    ASSERT_NE(row, nullptr);
    Unit* h = SUnitCreateUnit(UNIT_MONSTER, 271, 24, 20, Game(), RoomAt(24), SUNIT_CREATE_PLACE, 1, 0);
    ASSERT_NE(h, nullptr);
    HirelingOffer offer{};
    offer.id = rowId;
    offer.level = 30;
    offer.life = 200;
    offer.strength = offer.dexterity = 250;
    ASSERT_EQ(NpcHireBindHireling(Game(), p, h, &offer, 4242, std::uint16_t(row->wNameLast), 0), 1);
    StatsSetUnitStat(h, 13, 54321, 0);
    Unit* cap = Item("cap", p);
    ToCursor(p, cap);
    ASSERT_EQ(Run(p, Equip(0)), CCMD_DONE);
    const std::uint32_t capLoc = HirelingItemBodyLoc(271, cap);
    ASSERT_EQ(InventoryGetItemAtBodyLoc(h->inventory, capLoc), cap);

    struct CharImage saved;
    PlayerTakeImage(Game(), Client(1), p, &saved);
    EXPECT_EQ(saved.hireling.seed, 4242u);
    EXPECT_EQ(saved.hireling.id, std::uint32_t(rowId));
    EXPECT_EQ(saved.hireling.nameOffset, row->wNameLast - row->wNameFirst);
    EXPECT_EQ(saved.hireling.experience, 54321u);
    ASSERT_EQ(saved.hirelingItems.size(), 1u);
    EXPECT_EQ(saved.hirelingItems[0].code, ExcelMakeCode("cap"));
    // Through the bytes of a save file, as a hosted game reads it.
    saved.status |= CHAR_STATUS_EXPANSION; // the made player has no loaded image to keep it
    std::uint32_t code = 0;
    const std::vector<std::uint8_t> bytes = CharImageWriteVector(saved, 5, &code);
    ASSERT_FALSE(bytes.empty()) << code;
    CharReadRules rules;
    rules.expansionGame = true;
    struct CharImage image;
    std::string why;
    ASSERT_EQ(CharImageRead(bytes.data(), std::uint32_t(bytes.size()), rules, &image, &why), 0u) << why;

    // The loaded character has no hireling until it stands in the world.
    Unit* back = PlayerCreateFromImage(Game(), Client(1), image, nullptr);
    ASSERT_NE(back, nullptr);
    PlayerPetsAllocLists(Game(), back); // the game's player set-up does, the fixture's does not
    EXPECT_EQ(PlayerPetsFindPet(Game(), back, PET_TYPE_HIRELING, 0), nullptr);
    SUnitPlaceInRoom(back, 30, 20, Game(), RoomAt(30), 0);
    PlayerRestoreCompanions(Game(), back);
    NpcRestoreSavedHireling(Game(), back);
    Unit* again = PlayerPetsFindPet(Game(), back, PET_TYPE_HIRELING, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, h);
    EXPECT_EQ(PlayerPetsFindPetNode(back, again->unitId)[PETDATA_SEED], 4242u);
    EXPECT_EQ(StatsGetUnitBaseStat(again, 13, 0), 54321);
    ASSERT_NE(again->inventory, nullptr);
    Unit* worn = InventoryGetItemAtBodyLoc(again->inventory, capLoc);
    ASSERT_NE(worn, nullptr);
    EXPECT_NE(worn, cap);
    EXPECT_EQ(ItemsGetBaseRecord(worn)->dwCode, ExcelMakeCode("cap"));

    // Saved again, the same hireling and the same item bytes.
    struct CharImage second;
    PlayerTakeImage(Game(), Client(1), back, &second);
    EXPECT_EQ(second.hireling.seed, saved.hireling.seed);
    EXPECT_EQ(second.hireling.nameOffset, saved.hireling.nameOffset);
    EXPECT_EQ(second.hireling.id, saved.hireling.id);
    EXPECT_EQ(second.hireling.flags, saved.hireling.flags);
    EXPECT_EQ(second.hireling.experience, saved.hireling.experience);
    ASSERT_EQ(second.hirelingItems.size(), 1u);
    EXPECT_EQ(second.hirelingItems[0].bytes, saved.hirelingItems[0].bytes);
}

// A hireling that leaves hands the items it wears back to its player: into the grid, or onto
// the floor beside the player when the player holds an item on the cursor.
TEST_F(PetsTest, ALeavingHirelingsItemsGoBackToItsPlayer)
{
    for (const bool holding : {false, true})
    {
        SCOPED_TRACE(holding ? "cursor held" : "cursor free");
        Unit* p = MakeOwner(20, 20, Client(1));
        Unit* h = MakeHireling(p, 359);
        std::vector<Unit*> worn;
        for (const char* code : {"buc", "cap"})
        {
            Unit* item = Item(code, p);
            ToCursor(p, item);
            ASSERT_EQ(Run(p, Equip(0)), CCMD_DONE);
            ASSERT_EQ(Cursor(p), nullptr);
            worn.push_back(item);
        }
        Unit* held = holding ? Item("cap", p) : nullptr;
        if (held)
            ToCursor(p, held);
        EXPECT_EQ(HirelingReturnItems(Game(), p, h), 2);
        EXPECT_EQ(Cursor(p), held);
        for (Unit* item : worn)
        {
            EXPECT_FALSE(InventoryContainsItem(h->inventory, item));
            if (holding)
            {
                EXPECT_EQ(item->mode, ITEM_MODE_FLOOR);
                EXPECT_LE(std::abs(UnitsGetX(item) - UnitsGetX(p)) + std::abs(UnitsGetY(item) - UnitsGetY(p)), 8);
            }
            else
            {
                EXPECT_EQ(item->mode, ITEM_MODE_STORED);
                EXPECT_TRUE(InventoryContainsItem(p->inventory, item));
            }
        }
        // The unit goes with nothing of the player's.
        const std::uint32_t ids[] = {worn[0]->unitId, worn[1]->unitId};
        PlayerPetsRemovePet(Game(), p, h->unitId, 0);
        SUnitRemoveUnit(Game(), h);
        for (std::uint32_t id : ids)
            EXPECT_NE(SUnitFindUnit(Game(), UNIT_ITEM, id), nullptr);
        if (held)
            ItemModeDestroyCursorItem(Game(), p, held);
    }
}
