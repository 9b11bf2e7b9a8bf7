// The line a player says on entering a level of a speech group: once for the whole group, only
// when the quest log agrees, not within 63 frames of its last voice line.
#include <gtest/gtest.h>

#include "client/effects/unit_sounds.h"
#include "client/units/unit_store.h"

namespace
{
std::uint32_t sFrame = 1000;
bool sQuestSays = true;

TEST(LevelSpeech, OnceAGroupWhenTheQuestLogAgreesAndNotRightAfterAVoiceLine)
{
    UnitSndReset();
    UnitSndSetFrameSource([] { return sFrame; });
    UnitSndSetQuestConditionSource([](std::int32_t) { return sQuestSays; });
    CUnit p;
    p.type = CUNIT_PLAYER;
    struct Step
    {
        std::int32_t level;
        bool questSays;
        std::int32_t said;
        const char* why;
    } steps[] = {
        {2, true, 47, "the first level of its group"},
        {3, true, 0, "the group has spoken"},
        {1, true, 0, "a level of no group"},
        {2, true, 0, "back again"},
        {17, false, 0, "the quest log says no"},
        {1, true, 0, ""},
        {17, true, 0, "the group was marked all the same"},
        {110, true, 76, "another group"},
    };
    for (const Step& s : steps)
    {
        p.levelId = s.level;
        sQuestSays = s.questSays;
        EXPECT_EQ(UnitSndLevelEntrySpeech(&p), s.said) << s.level << ": " << s.why;
        EXPECT_EQ(UnitSndLevelEntrySpeech(&p), 0) << "the same level again the next frame";
    }
    // A voice line just now holds the speech back, and the group is spent.
    UnitSndPlayVoiceEvent(&p, 19, sFrame - 10);
    p.levelId = 8;
    EXPECT_EQ(UnitSndLevelEntrySpeech(&p), 0);
    p.levelId = 1, UnitSndLevelEntrySpeech(&p);
    sFrame += 100, p.levelId = 8;
    EXPECT_EQ(UnitSndLevelEntrySpeech(&p), 0) << "spoken for once it was searched";
    p.levelId = 1, UnitSndLevelEntrySpeech(&p);
    p.levelId = 74;
    EXPECT_EQ(UnitSndLevelEntrySpeech(&p), 55) << "63 frames and more after the last line";
    UnitSndSetQuestConditionSource(nullptr);
    UnitSndSetFrameSource(nullptr);
    UnitSndReset();
}
} // namespace
