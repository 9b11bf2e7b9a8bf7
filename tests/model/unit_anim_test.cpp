// Modes, animation speed and frame events over the sample animation data.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "model/units/unit_anim_rate.h"
#include "model/units/unit_modes.h"
#include "skill_fixture.h"
#include "tables/objects.h"

namespace
{
class UnitAnim : public SampleSkills
{
  protected:
    // A ranger in its unarmed attack (13 frames at 256, event 1 on frame 7), attack
    // rate stat 68 as given.
    Unit* ranger(std::int32_t attackRate)
    {
        Unit* unit = make(UNIT_PLAYER, 0);
        StatsSetUnitStat(unit, UNITS_STAT_ATTACK_RATE, attackRate, 0);
        return unit;
    }
    // The game frames (0-based) on which the advance reports the event, over n frames.
    static std::vector<int> eventFrames(Unit* unit, int n)
    {
        std::vector<int> frames;
        for (int i = 0; i < n; ++i)
        {
            UnitsAdvanceAnimation(unit);
            if (unit->frameEvent)
                frames.push_back(i);
        }
        return frames;
    }
};
} // namespace

TEST_F(UnitAnim, AttackPlaysFromItsStartFrameAndFiresItsEventAtEverySpeed)
{
    Unit* unit = ranger(100);
    ASSERT_EQ(UnitsSetAnimMode(unit, 7), 1);
    ASSERT_NE(unit->animData, nullptr);
    EXPECT_STREQ(unit->animData->szName, "RAA1HTH");
    EXPECT_EQ(unit->frameCount, 13 << 8);
    EXPECT_EQ(unit->framePos, 0x100) << "an unarmed class 0 starts on frame 1";
    EXPECT_EQ(unit->animSpeed, 256);
    // 0x100 + 6 x 256 lands on frame 7; the wrap (after 12 steps) goes back to frame 1.
    EXPECT_EQ(eventFrames(unit, 30), (std::vector<int>{5, 17, 29}));

    // Attack speed bonus 120 diminishes to 60: 160 % of 256 is 409 per frame.
    Unit* fast = ranger(100);
    StatsSetUnitStat(fast, 93, 120, 0);
    UnitsSetAnimMode(fast, 7);
    EXPECT_EQ(fast->animSpeed, 409);
    // 256 + 4 x 409 = 1892 passes frame 7; 256 + 8 x 409 = 3528 wraps to 456.
    EXPECT_EQ(eventFrames(fast, 8), (std::vector<int>{3}));
    EXPECT_EQ(fast->framePos, 456);

    // At half speed every step that starts or ends on frame 7 checks it.
    Unit* slow = ranger(50);
    UnitsSetAnimMode(slow, 7);
    EXPECT_EQ(slow->animSpeed, 128);
    EXPECT_EQ(eventFrames(slow, 14), (std::vector<int>{11, 12, 13}));
}

TEST_F(UnitAnim, StepChecksOnlyThePassedFramesAndWrapsToTheStartFrame)
{
    AnimDataRecord record{};
    record.dwFrames = 8;
    record.dwSpeed = 256;
    struct Case
    {
        std::int32_t pos, speed, count, eventFrame, start;
        std::uint8_t event;
        std::int32_t after;
    };
    const Case cases[] = {
        {0x300, 512, 0x800, 3, 0, 0, 0x500}, // a fast step skips its own old frame
        {0x300, 512, 0x800, 4, 0, 2, 0x500},  {0x300, 512, 0x800, 5, 0, 2, 0x500},
        {0x300, 128, 0x800, 3, 0, 2, 0x380},  // a slow step checks it
        {0x780, 0xC0, 0x800, 7, 1, 2, 0x140}, // the wrap checks frame 7, then 0 and 1
        {0x780, 0xC0, 0x800, 1, 1, 2, 0x140}, {0x780, 0xC0, 0x800, 2, 1, 0, 0x140},
    };
    for (const Case& c : cases)
    {
        Unit* unit = make(UNIT_PLAYER, c.start ? 0 : 2);
        unit->mode = 7; // unarmed: class 0 starts on frame 1, class 2 on frame 0
        record.nEvents[c.eventFrame] = 2;
        unit->animData = &record;
        unit->framePos = c.pos;
        unit->animSpeed = static_cast<std::int16_t>(c.speed);
        unit->frameCount = c.count;
        UnitsAdvanceAnimation(unit);
        EXPECT_EQ(unit->frameEvent, c.event) << c.pos << " " << c.speed << " frame " << c.eventFrame;
        EXPECT_EQ(unit->framePos, c.after);
        record.nEvents[c.eventFrame] = 0;
    }
}

TEST_F(UnitAnim, ModeChangesMarkTheUnitAndEndModeBoundLists)
{
    Unit* monster = make(UNIT_MONSTER, 0);
    monster->mode = 1;
    EXPECT_EQ(UnitsSetAnimMode(monster, 1), 0);
    EXPECT_EQ(monster->flags & UNITFLAG_MODE_CHANGED, 0u) << "a monster standing again is left alone";

    Unit* player = make(UNIT_PLAYER, 0);
    player->mode = 1;
    EXPECT_EQ(UnitsSetAnimMode(player, 1), 0);
    EXPECT_NE(player->flags & UNITFLAG_MODE_CHANGED, 0u) << "a player's mode is sent again";

    Unit* tile = make(UNIT_TILE, 0);
    EXPECT_EQ(UnitsSetAnimMode(tile, 2), 0);
    EXPECT_EQ(tile->mode, 0u);

    // Running adds the class's run bonus (walk 6, run 9: +50 %) until the next mode.
    EXPECT_EQ(UnitsSetAnimMode(player, 3), 1);
    EXPECT_EQ(StatsGetUnitStat(player, UNITS_STAT_RUN_BONUS, 0), 50);
    EXPECT_EQ(UnitsSetAnimMode(player, 1), 1);
    EXPECT_EQ(StatsGetUnitStat(player, UNITS_STAT_RUN_BONUS, 0), 0);
}

TEST_F(UnitAnim, ItemsDropInSeventeenFramesAndRestOnTheLast)
{
    Unit* item = make(UNIT_ITEM, 0);
    UnitsSetAnimMode(item, 5);
    EXPECT_EQ(item->animSpeed, 256);
    EXPECT_EQ(item->frameCount, 0x1100);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FALSE(UnitsIsAnimationDone(item)) << i;
        UnitsStepAnimFrame(item);
    }
    EXPECT_TRUE(UnitsIsAnimationDone(item));
    UnitsSetAnimMode(item, 3);
    EXPECT_EQ(item->animSpeed, 0);
    EXPECT_EQ(item->framePos, 0x1000);
}

TEST_F(UnitAnim, BonusRulesOfCastHitRecoveryAndBlock)
{
    struct Case
    {
        std::uint32_t mode;
        std::int32_t stat, value;
        std::int32_t speed;
    };
    // Cast 120 -> 60: 160 %; cast 10000 -> ~119 held at 175 %; hit recovery is not held;
    // block 50 % of a slow rate still moves.
    const Case cases[] = {
        {10, 105, 120, 160 * 256 / 100},
        {10, 105, 10000, 175 * 256 / 100},
        {4, 99, 10000, (50 + 120 * 10000 / 10120) * 256 / 100},
        {9, 102, 0, 50 * 256 / 100},
    };
    for (const Case& c : cases)
    {
        Unit* unit = make(UNIT_PLAYER, 0);
        StatsSetUnitStat(unit, c.stat, c.value, 0);
        UnitsSetAnimMode(unit, c.mode);
        EXPECT_EQ(unit->animSpeed, c.speed) << c.mode << " " << c.value;
    }
    // A block product below 100 still moves one step.
    char name[] = "RABLhth";
    auto* block = const_cast<AnimDataRecord*>(AnimDataFindRecord(name));
    ASSERT_NE(block, nullptr);
    block->dwSpeed = 1;
    Unit* unit = make(UNIT_PLAYER, 0);
    UnitsSetAnimMode(unit, 9);
    EXPECT_EQ(unit->animSpeed, 1);
}

TEST_F(UnitAnim, ObjectsRunWithinASixteenthOfTheirDelta)
{
    auto* row = const_cast<ObjectsRecord*>(DataTblsGetObjectRecord(0));
    ASSERT_NE(row, nullptr);
    row->nSync = 0;
    row->dwFrameCnt[1] = 10 << 8;
    row->nStart[1] = 2;
    std::int32_t low = 1 << 30, high = -1;
    for (std::uint32_t seed = 1; seed < 200; ++seed)
    {
        Unit* object = make(UNIT_OBJECT, 0, seed);
        SeedInitLow(&object->seed, seed);
        row->wFrameDelta[1] = 256;
        UnitsSetAnimMode(object, 1);
        low = std::min<std::int32_t>(low, object->animSpeed);
        high = std::max<std::int32_t>(high, object->animSpeed);
        EXPECT_EQ(object->framePos, 0x200);
        EXPECT_EQ(object->frameCount, 10 << 8);
        row->wFrameDelta[1] = 7;
        object->mode = 0;
        UnitsSetAnimMode(object, 1);
        EXPECT_EQ(object->animSpeed, 7);
    }
    EXPECT_EQ(low, 240);
    EXPECT_EQ(high, 271);
}

TEST_F(UnitAnim, BrokenRatesAndCountsStaySane)
{
    Unit* unit = make(UNIT_PLAYER, 0);
    // A bonus at or below -k would divide by zero or flip sign: the speed bottoms out.
    StatsSetUnitStat(unit, 105, -120, 0);
    UnitsSetAnimMode(unit, 10);
    EXPECT_EQ(unit->animSpeed, 0);
    StatsSetUnitStat(unit, 105, -5000, 0);
    EXPECT_LT(UnitsGetDiminishedStat(unit, 2), 0);

    // No frames: the advance neither loops nor reads an event.
    AnimDataRecord record{};
    record.nEvents[0] = 1;
    unit->animData = &record;
    unit->frameCount = 0;
    unit->animSpeed = 300;
    UnitsAdvanceAnimation(unit);
    EXPECT_EQ(unit->framePos, 0);
    EXPECT_EQ(unit->frameEvent, 0);
    // A start frame past a one-frame animation still ends the wrap.
    unit->mode = 7;
    unit->frameCount = 0x80;
    unit->framePos = 0;
    unit->animSpeed = 32767;
    UnitsAdvanceAnimation(unit);
    EXPECT_LT(unit->framePos, 0x80);
    // Frames outside the event bytes read as no event.
    for (std::int32_t frame : {-1, 144, 1 << 20})
        EXPECT_EQ(UnitsGetFrameEvent(unit, frame), 0) << frame;
}

TEST_F(UnitAnim, ASwordStartsTheAttackOnFrameTwoAndTheWrapReturnsThere)
{
    Unit* unit = ranger(100);
    Unit* sword = item("ssd", 90); // "1hs ": weapon class 2
    equip(unit, sword, 4);
    EXPECT_EQ(UnitsGetWeaponInUse(unit, 0), sword);
    UnitsSetAnimMode(unit, 7);
    EXPECT_EQ(unit->framePos, 0x200);
    EXPECT_EQ(UnitsGetAttackStartFrame(unit), 2);
    AnimDataRecord record{};
    record.dwFrames = 8;
    unit->animData = &record;
    unit->frameCount = 0x800;
    unit->framePos = 0x780;
    unit->animSpeed = 0xC0;
    for (std::int32_t frame : {7, 0, 1, 2})
    {
        record.nEvents[frame] = 3;
        UnitsAdvanceAnimation(unit);
        EXPECT_EQ(unit->frameEvent, 3) << frame;
        EXPECT_EQ(unit->framePos, 0x240);
        record.nEvents[frame] = 0;
        unit->framePos = 0x780;
    }
    record.nEvents[3] = 3;
    UnitsAdvanceAnimation(unit);
    EXPECT_EQ(unit->frameEvent, 0) << "frame 3 is not reached";
    // Without the weapon, a class 2 player starts on frame 0.
    Unit* other = make(UNIT_PLAYER, 2);
    UnitsSetAnimMode(other, 7);
    EXPECT_EQ(other->framePos, 0);
}

TEST_F(UnitAnim, ADualWielderAlternatesHandsBySkill)
{
    Unit* unit = make(UNIT_PLAYER, 4); // a dual-wield class
    Unit* first = item("ssd", 91);
    Unit* second = item("scm", 92);
    equip(unit, first, 4);
    equip(unit, second, 5);
    ASSERT_EQ(InventoryGetActiveWeapon(unit->inventory), first);
    EXPECT_EQ(UnitsGetWeaponInUse(unit, 1), first) << "no skill in use: the hand weapon";
    Skill* swing = SkillsAddSkillRecord(unit, 5); // weapsel 3: alternating
    SkillsListSetInUse(unit->skills, swing);
    struct Case
    {
        std::int32_t frame;
        int alternate;
        bool server;
        Unit* weapon;
    };
    const Case cases[] = {
        {0, 1, true, first}, {1, 0, false, second}, {1, 1, true, second},
        {2, 1, true, first}, {5, 1, false, first},  {6, 1, false, second},
    };
    for (const Case& c : cases)
    {
        unit->seqPos = c.frame << 8;
        unit->flagsEx = c.server ? std::uint32_t{UNITFLAGEX_SERVER} : 0u;
        EXPECT_EQ(UnitsGetWeaponInUse(unit, c.alternate), c.weapon) << c.frame << " " << c.alternate;
    }
    Skill* throwLeft = SkillsAddSkillRecord(unit, 4); // weapsel 2: the right hand unless 0x2000
    SkillsListSetInUse(unit->skills, throwLeft);
    EXPECT_EQ(UnitsGetWeaponInUse(unit, 0), first);
    throwLeft->flags = 0x2000;
    EXPECT_EQ(UnitsGetWeaponInUse(unit, 0), second);
    SkillsListSetInUse(unit->skills, SkillsAddSkillRecord(unit, 2)); // weapsel 1: the left hand
    EXPECT_EQ(UnitsGetWeaponInUse(unit, 0), second);
    ItemsSetFlag(second, ITEMFLAG_BROKEN, 1);
    EXPECT_EQ(UnitsGetWeaponInUse(unit, 0), first) << "an unusable choice falls back";
}

TEST_F(UnitAnim, ASkillSequencePlaysItsRowsToTheEnd)
{
    const std::int32_t shot = skill("PowerShot");
    const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(shot))->nSeqnum = 1;
    const AnimSeqRecord* sequence = AnimSeqGetPlayerRecord(1, 0);
    ASSERT_NE(sequence, nullptr);
    Unit* unit = ranger(100);
    SkillsListSetInUse(unit->skills, SkillsAddSkillRecord(unit, shot));
    UnitsSetAnimMode(unit, 18);
    ASSERT_EQ(unit->seqFrames, sequence->pFrames);
    EXPECT_EQ(unit->seqLength, static_cast<std::int32_t>(sequence->dwFrames << 8));
    EXPECT_EQ(unit->frameCount, static_cast<std::int32_t>(sequence->dwFrames2 << 8));
    EXPECT_EQ(UnitsGetShownMode(unit), sequence->pFrames[0].nMode);
    std::vector<int> events, expected;
    for (std::uint32_t row = 1; row < sequence->dwFrames; ++row)
    {
        EXPECT_FALSE(UnitsIsAnimationDone(unit)) << row;
        UnitsAdvanceAnimation(unit);
        events.push_back(unit->frameEvent);
        expected.push_back(sequence->pFrames[row].nEvent);
        EXPECT_EQ(unit->framePos, sequence->pFrames[row].nFrame << 8);
        EXPECT_EQ(UnitsGetShownMode(unit), sequence->pFrames[row].nMode);
        EXPECT_EQ(UnitsGetFrameEvent(unit, static_cast<std::int32_t>(row)), sequence->pFrames[row].nEvent);
    }
    EXPECT_EQ(events, expected);
    UnitsAdvanceAnimation(unit);
    EXPECT_TRUE(UnitsIsAnimationDone(unit));
    UnitsSetAnimMode(unit, 1);
    EXPECT_EQ(unit->seqFrames, nullptr);
    EXPECT_EQ(UnitsGetShownMode(unit), 1u);
}
