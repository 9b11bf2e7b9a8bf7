// The plain attack's mode by the weapon the server put in the hero's hands: the client's copy of
// the items, made by the server's own item code and messages, gives the weapon class and the
// hand weapon the start reads.
#include "client_items_fixture.h"
#include "sample_sounds.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "client/looks/unit_gfx_info.h"
#include "client/missiles/client_missile.h"
#include "client/skills/client_skills.h"
#include "client/units/client_looks.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/effects/unit_sounds.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "server/items/equip.h"
#include "model/skills/skill_list.h"
#include "model/units/unit.h"
#include "skills/skills_framework.h"
#include "tables/composit.h"
#include "tables/items/items.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"
#include "tables/skills.h"

namespace
{
class ClientSkillStartWeapons : public ClientItems
{
  protected:
    void SetUp() override
    {
        ClientItems::SetUp();
        if (HasFatalFailure())
            return;
        CItemsInstallUnitLooks();
        row_ = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(0));
        ASSERT_NE(row_, nullptr);
        saved_ = *row_;
        // Only the mode is asked here: no sight line, no start function to refuse a bare bow.
        row_->nLineofsight = 0, row_->wCltstfunc = 0;
        looks_ =
            const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(DataTblsGetMonStatsRecord(0)->wMonStatsEx));
        ASSERT_NE(looks_, nullptr);
        savedHeight_ = looks_->nHeight;
        // Strong and quick enough for every weapon here, so each is usable in the hands.
        StatsSetUnitStat(owner_, kStatStrength, 200, 0);
        StatsSetUnitStat(owner_, kStatDexterity, 200, 0);
        // The server's hero uses its plain attack, as its start of the skill reads it.
        if (!owner_->skills)
            owner_->skills = SkillsAllocList(owner_->pool);
        SkillsSetBaseLevel(owner_, 0, 1, 0);
        UnitsSetUsedSkill(owner_, SkillsGetSkillById(owner_, 0));
        target_ = CUnitCreateMonsterUnit(500, 0, 4, 0, 1, false);
        ASSERT_NE(target_, nullptr);
    }
    void TearDown() override
    {
        if (row_)
            *row_ = saved_;
        if (looks_)
            looks_->nHeight = savedHeight_;
        GfxSetUnitLooks(GfxUnitLooks{});
        ClientItems::TearDown();
    }
    // The kit worn where the server's rules put it (the weapon first, then its ammunition in the
    // other hand), and the client told of each move, or (asJoined) of the whole kit at once as
    // a join tells it; whatever was worn before is dropped.
    void Wear(std::vector<const char*> kit, bool asJoined = false)
    {
        int reason = 0;
        for (std::int32_t loc : {4, 5})
            if (Unit* worn = InventoryGetItemAtBodyLoc(owner_->inventory, loc))
            {
                ASSERT_EQ(ItemModeUnequipToCursor(game_, owner_, loc, 0, &reason), 1);
                Deliver();
                ASSERT_TRUE(DropCursor(worn));
            }
        for (const char* code : kit)
        {
            Unit* item = OnCursor(code);
            ASSERT_NE(item, nullptr) << code;
            ASSERT_TRUE(ItemModeEquipItem(game_, owner_, item->unitId, 4, 1, &reason) == 1 ||
                        ItemModeEquipItem(game_, owner_, item->unitId, 5, 1, &reason) == 1)
                << code << " reason " << reason;
            if (!asJoined)
                Deliver();
        }
        if (asJoined)
        {
            InvModeResetChangedItems(game_, owner_);
            SCmdFreeBlocks(client_);
            PlayerSendItemsToClient(owner_, client_);
            Deliver();
        }
    }
    std::int32_t StartOn(CUnit* target)
    {
        player_->targetType = 6, player_->targetId = 0;
        if (target)
            player_->targetType = target->type, player_->targetId = target->id;
        player_->pointX = 4, player_->pointY = 1;
        CSkillsSetUsedSkill(player_, nullptr);
        EXPECT_EQ(ClientSkillsStartSkill(player_, 0, -1, 1), 1);
        return player_->mode;
    }

    SkillsRecord* row_ = nullptr;
    SkillsRecord saved_{};
    MonStats2Record* looks_ = nullptr;
    std::uint8_t savedHeight_ = 0;
    CUnit* target_ = nullptr;
};
} // namespace

// A bow or a crossbow always plays the first attack, even against a tall monster; a melee weapon
// plays the second against a tall one and the first against a short one.
TEST_F(ClientSkillStartWeapons, ABowOrCrossbowAlwaysPlaysTheFirstAttack)
{
    struct Case
    {
        std::vector<const char*> kit;
        std::uint32_t weaponClass;
        std::int32_t height0, height1, height2; // 0: by the seed
    } cases[] = {
        {{"sbw", "aqv"}, CompositCode("bow "), 7, 7, 7},
        {{"lxb", "cqv"}, CompositCode("xbw "), 7, 7, 7},
        {{"lsd"}, CompositCode("1hs "), 0, 7, 8},
    };
    for (const Case& c : cases)
    {
        // As joined: a bow's usable mark, which its quiver gives, reaches the client with it.
        Wear(c.kit, true);
        ASSERT_EQ(GfxGetUnitWeaponClass(player_, -1), c.weaponClass) << c.kit[0];
        ASSERT_NE(ClientSkillsGetWeaponInUse(player_), nullptr) << c.kit[0];
        const std::int32_t byHeight[3] = {c.height0, c.height1, c.height2};
        for (std::uint8_t h = 0; h < 3; ++h)
        {
            looks_->nHeight = h;
            if (byHeight[h])
            {
                EXPECT_EQ(StartOn(target_), byHeight[h]) << c.kit[0] << " height " << int(h);
                continue;
            }
            // By bit 5 of the unit's seed stepped once; both modes come up in a few swings.
            std::set<std::int32_t> seen;
            for (int swing = 0; swing < 16; ++swing)
            {
                Seed next = *ClientSkillsUnitSeed(player_);
                const std::int32_t expected = (SeedStep(&next) & 0x20) ? 7 : 8;
                EXPECT_EQ(StartOn(swing % 2 ? target_ : nullptr), expected) << c.kit[0] << " swing " << swing;
                seen.insert(player_->mode);
            }
            EXPECT_EQ(seen, (std::set<std::int32_t>{7, 8})) << c.kit[0];
        }
    }
}

// The plain attack's start function asks for ammunition as the server's start does, on the same
// kit: a bow without its quiver is no usable weapon, yet it may not shoot.
TEST_F(ClientSkillStartWeapons, TheAmmunitionCheckAgreesWithTheServers)
{
    struct Case
    {
        std::vector<const char*> kit;
        int starts;
    } cases[] = {
        {{}, 1},      {{"lsd"}, 1}, {{"sbw", "aqv"}, 1}, {{"sbw"}, 0}, {{"lxb", "cqv"}, 1},
        {{"lxb"}, 0}, {{"jav"}, 1}, // a javelin jabs
        {{"gpl"}, 0},               // a throwing potion is thrown, never swung
    };
    for (const Case& c : cases)
    {
        Wear(c.kit);
        const std::string kit = c.kit.empty() ? "bare hands" : c.kit[0];
        EXPECT_EQ(ClientSkillsGetStartFn(1)(player_, 0, 1), c.starts) << kit;
        // The server's start swings whatever is no missile weapon; only the client's refuses a potion.
        if (kit != "gpl")
        {
            EXPECT_EQ(c.starts, SkillsStartAttack(game_, owner_, 0, 1)) << "the server's start, " << kit;
        }
    }
    // A quiver emptied on the server and told to a client joining anew: both refuse the shot.
    Wear({"sbw", "aqv"}, true);
    Unit* quiver = InventoryGetItemAtBodyLoc(owner_->inventory, 5);
    ASSERT_NE(quiver, nullptr);
    StatsSetUnitStat(quiver, kStatQuantity, 0, 0);
    CUnitFreeAllUnits();
    player_ = CUnitCreateSimple(owner_->unitId, owner_->classId, 0, 0, "Alma");
    SetPlayerUnit(player_);
    SCmdFreeBlocks(client_);
    PlayerSendItemsToClient(owner_, client_);
    Deliver();
    ASSERT_NE(ClientSkillsGetWeaponInUse(player_), nullptr);
    EXPECT_EQ(ClientSkillsGetStartFn(1)(player_, 0, 1), 0) << "an empty quiver";
    EXPECT_EQ(SkillsStartAttack(game_, owner_, 0, 1), 0) << "the server's start, an empty quiver";
}

// A throw makes the weapon's own missile at level 1 whatever the skill's level: a javelin flies,
// a throwing potion is lobbed; a weapon naming row 0, no missile, throws nothing.
TEST_F(ClientSkillStartWeapons, AThrowMakesTheWeaponsOwnMissileAtLevelOne)
{
    static std::vector<CUnit*> made;
    ClientMissileSetCreatedSink([](CUnit* m) { made.push_back(m); });
    // The sample's weapons name no missile of their own: the thrown ones get one here.
    struct Case
    {
        std::vector<const char*> kit;
        std::int32_t missile;
    } cases[] = {{{"jav"}, 27}, {{"gpl"}, 41}, {{"sbw", "aqv"}, 0}};
    player_->x = 20, player_->y = 20, player_->room = rooms_[0];
    for (const Case& c : cases)
    {
        Wear(c.kit, true);
        Unit* weapon = ClientSkillsGetWeaponInUse(player_);
        ASSERT_NE(weapon, nullptr) << c.kit[0];
        auto* base = const_cast<ItemsRecord*>(ItemsGetBaseRecord(weapon));
        const auto saved = base->nMissileType;
        base->nMissileType = static_cast<decltype(base->nMissileType)>(c.missile);
        player_->targetType = 6, player_->targetId = 0, player_->pointX = 28, player_->pointY = 24;
        made.clear();
        EXPECT_EQ(ClientSkillsGetDoFn(2)(player_, 2, 7), 1) << c.kit[0];
        base->nMissileType = saved;
        ASSERT_EQ(made.size(), c.missile ? 1u : 0u) << c.kit[0];
        if (!c.missile)
            continue;
        EXPECT_EQ(static_cast<std::int32_t>(made[0]->classId), c.missile) << c.kit[0];
        EXPECT_EQ(ClientMissileGetLevel(made[0]), 1) << c.kit[0];
    }
    ClientMissileSetCreatedSink(nullptr);
}

// The swing's sound waits for the blow by the hit class of the weapon in the hand, bare hands
// being class 1, as the server reckons it: a staff's swing comes later than a sword's.
TEST_F(ClientSkillStartWeapons, TheSwingSoundWaitsByTheHitClassOfTheWeaponInHand)
{
    *row_ = saved_;
    row_->nLineofsight = 0;
    // The start's sound waiting for the mode, as a row asking for it has it.
    const std::int32_t swing = row_->wDosound;
    ASSERT_GT(swing, 0);
    row_->wStsound = static_cast<std::uint16_t>(swing);
    row_->flags[SKILLS_FLAG_ST_SOUND_DELAY / 8] |=
        static_cast<std::uint8_t>(1u << (SKILLS_FLAG_ST_SOUND_DELAY % 8));
    struct Case
    {
        std::vector<const char*> kit;
        std::uint32_t delay;
    } cases[] = {{{}, 3}, {{"lsd"}, 3}, {{"sst"}, 5}};
    for (const Case& c : cases)
    {
        Wear(c.kit, true);
        UnitSoundRequest taken[64];
        UnitSndTakeRequests(taken, 64);
        StartOn(nullptr);
        const int n = UnitSndTakeRequests(taken, 64);
        const auto at = std::find_if(taken, taken + n, [&](const UnitSoundRequest& r) { return r.id == swing; });
        ASSERT_NE(at, taken + n) << (c.kit.empty() ? "bare hands" : c.kit[0]);
        EXPECT_EQ(at->delay, c.delay) << (c.kit.empty() ? "bare hands" : c.kit[0]);
    }
}

// A dual wielder's plain attack alternates with skill 5 while both hands hold usable weapons;
// a weapon and a shield, or one weapon, keep skill 0.
TEST_F(ClientSkillStartWeapons, ADualWielderAlternatesItsTwoHandsAttacks)
{
    struct Case
    {
        const char* right;
        const char* left;
        std::vector<std::int32_t> skills;
    } cases[] = {{"dgr", "dgr", {5, 0, 5, 0}}, {"dgr", "buc", {0, 0, 0, 0}}, {"dgr", nullptr, {0, 0, 0, 0}}};
    for (const Case& c : cases)
    {
        // Put straight into the hands on the server (its rules give both hands to one class
        // only), and the client told as a join tells it.
        for (std::int32_t loc : {4, 5})
            if (Unit* worn = InventoryGetItemAtBodyLoc(owner_->inventory, loc))
                SUnitRemoveUnit(game_, worn);
        std::int32_t loc = 4;
        for (const char* code : {c.right, c.left})
        {
            if (!code)
                continue;
            Unit* item = Make(code, 10, ITEM_QUALITY_NORMAL);
            ASSERT_NE(item, nullptr) << code;
            ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 1);
            ASSERT_EQ(InventoryPlaceItem(owner_->inventory, item, loc, 0, INVENTORY_BODY_GRID, 0), 1) << code;
            ItemsSetBodyLoc(item, static_cast<std::uint32_t>(loc));
            ItemsSetOwnerId(item, owner_->unitId);
            item->mode = ITEM_MODE_WORN;
            ++loc;
        }
        CUnitFreeAllUnits();
        player_ = CUnitCreateSimple(owner_->unitId, owner_->classId, 0, 0, "Alma");
        SetPlayerUnit(player_);
        SCmdFreeBlocks(client_);
        PlayerSendItemsToClient(owner_, client_);
        Deliver();
        CSkillsSetBaseLevel(player_, 0, 1, 0);
        std::vector<std::int32_t> got;
        for (int swing = 0; swing < 4; ++swing)
        {
            SkillStartRequest request;
            request.skill = 0;
            ClientSkillsChooseDualWieldAttack(player_, &request);
            got.push_back(request.skill);
            if (request.skill == 5)
            {
                ASSERT_NE(CSkillsGetUsedSkill(player_), nullptr);
                EXPECT_EQ(CSkillsGetUsedSkill(player_)->id, 5) << "the off hand's record is in use";
            }
        }
        EXPECT_EQ(got, c.skills) << c.right << " " << (c.left ? c.left : "-");
    }
}

// What a player hears of a plain attack with the sample's own sound table: one swing, in the
// update the blow lands, for every class bare-handed and with each kind of weapon. The attack
// mode's swing by hit class is asked for at its fixed delay (6 or 8 frames) from the mode's
// start, which misses most of the sample's blows (updates 1 to 12 by class and weapon class),
// so its rows stay silent there: the plain attack sounds its swing as its do sound instead.
TEST_F(ClientSkillStartWeapons, OneAudibleSwingInTheUpdateOfTheBlow)
{
    *row_ = saved_;
    row_->nLineofsight = 0;
    const SampleSoundTable sounds;
    const auto audible = SampleSoundTable::Audible;
    const std::vector<std::vector<const char*>> kits = {
        {},      {"ssd"}, {"hax"}, {"lsd"}, {"mac"}, {"wnd"},        {"dgr"},        {"spr"},
        {"sst"}, {"lax"}, {"mau"}, {"ktr"}, {"tax"}, {"sbw", "aqv"}, {"lxb", "cqv"},
    };
    for (const auto& kit : kits)
    {
        Wear(kit, true);
        for (std::uint32_t cls = 0; cls < 7; ++cls)
        {
            const std::string what =
                std::string(kit.empty() ? "bare hands" : kit[0]) + " class " + std::to_string(cls);
            player_->classId = cls;
            player_->flags1 &= ~0x40u;
            CSkillsSetUsedSkill(player_, nullptr);
            UnitSoundRequest taken[64];
            UnitSndTakeRequests(taken, 64);
            ModeEventParams p;
            p.word[0] = 0, p.word[1] = 0xFFFFFFFFu;
            p.word[2] = 4, p.word[3] = 1, p.word[4] = 1;
            ASSERT_EQ(PlayerHandleModeEvent(21, player_, p, 0), 1) << what;
            std::vector<int> heard; // the update each audible sound starts in
            const std::int32_t modeSwing = UnitSndGetModeEntry(ClientSkillsGetHitClass(player_));
            int modeSwings = 0, blow = 0;
            for (int n = 0; n <= 40 && !blow; ++n)
            {
                if (n)
                    PlayerUpdate(player_);
                if (n && (player_->flags1 & 0x40))
                    blow = n;
                const int got = UnitSndTakeRequests(taken, 64);
                for (int i = 0; i < got; ++i)
                {
                    modeSwings += taken[i].id == modeSwing;
                    if (audible(taken[i].id))
                        heard.push_back(n + static_cast<int>(taken[i].delay));
                }
            }
            ASSERT_GT(blow, 0) << what;
            EXPECT_EQ(heard, std::vector<int>{blow}) << what;
            EXPECT_EQ(modeSwings, modeSwing > 0 ? 1 : 0) << what << ": the mode's own swing is asked for";
            PlayerStand(player_, 1, 0);
        }
    }
}
