// The equipment check of the skill commands: a skill the player's hands or mana do not allow
// starts nothing, or the basic attack when its row falls back to it; a skill at a point the
// mana does not pay for tells the client it was refused. The hands must hold the weapon types
// the skill names, of the weapon set in use.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "proto/client_commands.h"
#include "model/items/inventory_fit.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "platform/byte_order.h"
#include "proto/server_messages.h"
#include "server/items/drop_classes.h"
#include "server/items/floor_items.h"
#include "server/items/item_create.h"
#include "server/move_messages.h"

namespace
{
// Each case reshapes one skill row, gives a new player that skill on the left hand, sends a
// left-skill command through Run and reads the outcome from the player's mode, its used skill and
// what the client is sent. The row behind row_ stays the same object for a whole test, so a case
// has to write every field it depends on: the next case starts from what the last one left. Holder
// binds the player to the client, and HeardCast borrows that client for a moment. Each case
// unbinds the client and removes its units before the next player is made.
constexpr std::int32_t kSkill = 319;
constexpr std::uint16_t kBow = 27;
// 0xFFFF in an item type slot of the row asks for nothing, which is how the cases without a
// requirement fill both hands.
constexpr std::uint16_t kNone = 0xFFFF, kShield = 2, kSword = 30, kSpear = 33, kMelee = 46;
// Locations 4 and 5 are the hands of the set in use and 11 is the right hand of the other set, so
// an item at 11 counts only after a weapon switch.
constexpr std::int32_t kRightHand = 4, kLeftHand = 5, kOtherRightHand = 11;

class SkillCommandEquipmentTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        // Level 2 in all three rooms keeps the player out of town, so the town rule cannot be what
        // stops a skill.
        for (int i = 0; i < 3; ++i)
            SetRoomLevel(i, 2);
        row_ = PlainRow(kSkill);
        // Without this flag the equipment check would turn down the row itself, whatever the hands
        // hold.
        SetFlag(row_, SKILLS_FLAG_IN_GAME, true);
    }
    // A worn item of the code; hand items of the set in use become the active weapon.
    Unit* Wear(Unit* owner, const char* code, std::int32_t loc)
    {
        Unit* item = ItemsCreateItemFromClass(owner, ItemsClassOfCode(code), Game(), ITEM_MODE_CURSOR,
                                              ITEM_QUALITY_NORMAL, 1, 1, 1, 0, 0, 0);
        EXPECT_NE(item, nullptr) << code;
        // A fatal assertion cannot be used in a function that returns a pointer, so the EXPECT
        // records the failure and this test leaves before the null item is used.
        if (!item)
            return nullptr;
        // The item is put on without an equip command. Its inventory slot, body location, owner
        // and mode are written one by one and must agree with each other.
        EXPECT_EQ(InventoryPlaceAtBodyLoc(owner->inventory, item, loc), 1) << code;
        ItemsSetBodyLoc(item, static_cast<std::uint32_t>(loc));
        ItemsSetOwnerId(item, owner->unitId);
        item->mode = ITEM_MODE_WORN;
        // Location 11 is left out: a weapon there belongs to the set not in use and must not
        // become the active weapon.
        if (loc == kRightHand || loc == kLeftHand)
            InventoryOnWeaponEquipped(owner->inventory, item);
        return item;
    }
    // A player of the players' side with the test skill on the left hand and the basic attack.
    Unit* Holder(GameClient* client, int x)
    {
        Unit* p = MakePlayer(x, 10, client);
        SUnitSetAlignment(p, 2, 0);
        StatsSetUnitStat(p, 0, 200, 0); // strength and dexterity for every weapon worn here
        StatsSetUnitStat(p, 2, 200, 0);
        // The list is allocated here, so each test releases it with SkillsFreeList before it
        // removes the player.
        p->skills = SkillsAllocList(p->pool);
        SkillsSetBaseLevel(p, kSkill, 1, 0);
        // The fallback cases expect skill 0 as the used skill, so the player has to hold it.
        EXPECT_NE(SkillsAddSkillRecord(p, 0), nullptr);
        StatsSetUnitStat(p, 9, 20 << 8, 0);
        // Mana is kept in 1/256 points. This is 20 mana, enough for a free skill and too little
        // for the cost of 50 in the mana cases.
        StatsSetUnitStat(p, SKILLS_STAT_MANA, 20 << 8, 0);
        SkillsSetLeftSkill(p, kSkill, 0xFFFFFFFF);
        return p;
    }
    // The skill id the other players' clients hear the player cast at a point; -1 when they
    // hear no cast. The client stands in for one that does not own the player.
    std::int32_t HeardCast(Unit* p, GameClient* client)
    {
        // Older messages are dropped first, so a cast found below comes from the mode message sent
        // here.
        SCmdFreeBlocks(client);
        client->playerUnit = nullptr;
        PlrMsgSendModeMessage(Game(), p, client);
        client->playerUnit = p;
        std::int32_t heard = -1;
        for (const auto& msg : Queued(client))
            if (msg[0] == SCMD_UNIT_CAST_AT_XY && msg.size() >= 10)
                heard = static_cast<std::int32_t>(ReadLe32(msg.data() + 6));
        SCmdFreeBlocks(client);
        return heard;
    }
    SkillsRecord* row_ = nullptr;
};

TEST_F(SkillCommandEquipmentTest, ASkillTheHandsOrManaDoNotAllowStartsNothingOrTheBasicAttack)
{
    struct Case
    {
        const char* what;
        bool needsBow;
        std::int16_t mana;
        bool fallsBack;
        bool onUnit;
        std::int32_t started; // the used skill after the command; -1: no mode started
        // Set for the mana refusal at a point alone. The same refusal on a unit is silent, and so
        // is a fallback to the basic attack.
        bool refusedNotice;
    };
    // No case has both obstacles: the bow cases cost nothing and the mana cases ask for no weapon,
    // so each result has one cause.
    const Case cases[] = {
        {"usable", false, 0, false, false, kSkill, false},
        {"no bow, no fallback", true, 0, false, false, -1, false},
        {"no bow, the basic attack instead", true, 0, true, false, 0, false},
        {"no mana at a point", false, 50, false, false, -1, true},
        {"no mana on a unit", false, 50, false, true, -1, false},
        {"no mana, the basic attack instead", false, 50, true, true, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        row_->wItypea[0] = c.needsBow ? kBow : 0xFFFF;
        row_->nMana = c.mana;
        // The shift turns whole points into the unit of the mana stat: 50 << 8 = 12800 against the
        // 20 << 8 = 5120 the player has.
        row_->nManashift = 8;
        SetFlag(row_, SKILLS_FLAG_ATTACK_NO_MANA, c.fallsBack);
        GameClient* client = Client(1);
        Unit* p = Holder(client, 50);
        Unit* m = Spawn(0, 51, 10);
        ASSERT_NE(m, nullptr);
        // Whatever the set-up queued is dropped, so a notice found later belongs to the command.
        SCmdFreeBlocks(client);
        const std::uint32_t before = p->mode;
        // The command reports done even when the hands or the mana stop the skill. Only the mode
        // and the used skill show whether anything started.
        ASSERT_EQ(Run(p, c.onUnit ? Target(CCMD_LEFT_SKILL_ON_UNIT, m->unitType, m->unitId)
                                  : Point(CCMD_LEFT_SKILL_AT_XY, 53, 10)),
                  CCMD_DONE);
        Skill* used = UnitsGetUsedSkill(p);
        if (c.started < 0)
        {
            EXPECT_EQ(p->mode, before);
            EXPECT_EQ(used, nullptr);
        }
        else
        {
            EXPECT_NE(p->mode, before);
            ASSERT_NE(used, nullptr);
            EXPECT_EQ(SkillsGetSkillId(used), c.started);
        }
        bool notice = false;
        for (const auto& msg : Queued(client))
            notice = notice || msg[0] == SCMD_PLAYER_EVENT;
        EXPECT_EQ(notice, c.refusedNotice);
        SCmdFreeBlocks(client);
        // The client lets go of the player before the unit is removed, so it keeps no pointer to a
        // unit that is gone.
        client->playerUnit = nullptr;
        SUnitRemoveUnit(Game(), m);
        SkillsFreeList(p);
        SUnitRemoveUnit(Game(), p);
    }
}
} // namespace

namespace
{
TEST_F(SkillCommandEquipmentTest, TheHandsMustHoldTheWeaponTypesTheSkillNames)
{
    Game()->expansion = 1; // the second weapon set
    struct Case
    {
        const char* what;
        std::uint16_t handType, otherHandType;
        const char* right;
        const char* left;
        const char* otherSet; // the second set's right hand
        bool switchFirst;
        bool fallsBack;
        std::int32_t started; // -1: no mode started
    };
    // In the two last cases the axe is worn at 4 and the sword at 11. The skill asks for type 30
    // and meets the axe, so nothing starts; after the switch the same two items start skill 319.
    const Case cases[] = {
        {"no requirement, empty hands", kNone, kNone, nullptr, nullptr, nullptr, false, false, kSkill},
        {"no requirement, any weapon", kNone, kNone, "hax", nullptr, nullptr, false, false, kSkill},
        {"a sword skill with a sword", kSword, kNone, "ssd", nullptr, nullptr, false, false, kSkill},
        {"a sword skill with an axe", kSword, kNone, "hax", nullptr, nullptr, false, false, -1},
        {"a sword skill with an axe, the basic attack instead", kSword, kNone, "hax", nullptr, nullptr, false,
         true, 0},
        {"a sword skill with empty hands", kSword, kNone, nullptr, nullptr, nullptr, false, false, -1},
        {"a sword skill with empty hands, the basic attack instead", kSword, kNone, nullptr, nullptr, nullptr,
         false, true, 0},
        {"a melee skill strikes bare-handed", kMelee, kNone, nullptr, nullptr, nullptr, false, false, kSkill},
        {"a spear skill with a two-handed spear", kSpear, kNone, "spr", nullptr, nullptr, false, false, kSkill},
        {"a shield in the other hand, a two-hander", kMelee, kShield, "spr", nullptr, nullptr, false, false, -1},
        {"a shield in the other hand, sword and shield", kMelee, kShield, "ssd", "buc", nullptr, false, false,
         kSkill},
        {"the sword on the second set does not count", kSword, kNone, "hax", nullptr, "ssd", false, false, -1},
        {"the sword after switching to its set", kSword, kNone, "hax", nullptr, "ssd", true, false, kSkill},
    };
    GameClient* client = Client(1);
    ASSERT_NE(client, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        row_->wItypea[0] = c.handType;
        row_->wItypeb[0] = c.otherHandType;
        SetFlag(row_, SKILLS_FLAG_ATTACK_NO_MANA, c.fallsBack);
        Unit* p = Holder(client, 50);
        std::vector<Unit*> items;
        const std::pair<const char*, std::int32_t> worn[] = {
            {c.right, kRightHand}, {c.left, kLeftHand}, {c.otherSet, kOtherRightHand}};
        // A null code stands for an empty hand and creates no item.
        for (const auto& [code, loc] : worn)
        {
            if (code)
                items.push_back(Wear(p, code, loc));
        }
        if (c.switchFirst)
        {
            // The switch comes after both weapons are on, because the set in use when the skill
            // command arrives decides.
            ASSERT_EQ(Run(p, {CCMD_SWITCH_WEAPONS}), CCMD_DONE);
        }
        SCmdFreeBlocks(client);
        const std::uint32_t before = p->mode;
        ASSERT_EQ(Run(p, Point(CCMD_LEFT_SKILL_AT_XY, 53, 10)), CCMD_DONE);
        Skill* used = UnitsGetUsedSkill(p);
        if (c.started < 0)
        {
            EXPECT_EQ(p->mode, before);
            EXPECT_EQ(used, nullptr);
            EXPECT_EQ(HeardCast(p, client), -1);
        }
        else
        {
            ASSERT_NE(used, nullptr);
            EXPECT_EQ(SkillsGetSkillId(used), c.started);
            EXPECT_EQ(p->mode, SkillsGetSkillModeOfUnit(p, used)) << "the mode is the started skill's";
            EXPECT_EQ(HeardCast(p, client), c.started);
        }
        for (const auto& msg : Queued(client))
            EXPECT_NE(msg[0], SCMD_PLAYER_EVENT) << "a hands refusal sends no notice";
        SCmdFreeBlocks(client);
        // The worn items are units of their own, removed while their owner still exists.
        for (Unit* item : items)
            ItemsRemoveItem(Game(), item);
        client->playerUnit = nullptr;
        SkillsFreeList(p);
        SUnitRemoveUnit(Game(), p);
    }
}
} // namespace
