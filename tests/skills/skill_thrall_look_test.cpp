// A raised thrall's look names only variants its class has, and the sample draws each of them:
// for every raiser's level, the components the look writes resolve to a code and a file.
#include <gtest/gtest.h>

#include <filesystem>

#include "skill_fixture.h"
#include "model/monster_class.h"
#include "skills/skills_gravecaller.h"
#include "support/sample_tables.h"
#include "tables/master_load.h"
#include "tables/monsters/monster_looks.h"

namespace
{
// The order is fixed: the index is the component's slot in the unit's parts and also its bit in
// dwComponentFlags. Each name must have two characters, as the test reads both to build the folder
// name.
constexpr const char* kLayers[MON_COMPONENT_SLOTS] = {"HD", "TR", "LG", "RA", "LA", "RH", "LH", "SH",
                                                      "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"};

// Unpacks a code of up to four characters, lowest byte first, stopping at a zero byte and dropping
// the padding spaces. For example 0x20414243 gives "CBA", and a token of 0 gives an empty string,
// which the test treats as a variant without a code.
std::string sCode(std::uint32_t token)
{
    std::string s;
    for (int i = 0; i < 4 && (token >> (8 * i)) & 0xFF; ++i)
        if (const char c = static_cast<char>((token >> (8 * i)) & 0xFF); c != ' ')
            s += c;
    return s;
}

class SkillThrallLookTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        for (int i = 0; i < 3; ++i)
            SetRoomLevel(i, 2);
    }
};
} // namespace

TEST_F(SkillThrallLookTest, EveryLevelsLookNamesAVariantTheSampleDraws)
{
    const std::int32_t skill = 700; // a gravecaller row; its Param1 is the shield's chance
    // A chance of 100 keeps the shield from depending on a roll, so the number of parts can be
    // checked exactly.
    SkillRow(skill)->nParam[0] = 100;
    const std::filesystem::path monsters =
        std::filesystem::path(SampleDataFolderOfTests()) / "data/global/monsters";
    for (std::uint32_t cls : {std::uint32_t{SKILLS_THRALL_CLASS}, std::uint32_t{SKILLS_THRALL_ARCHER_CLASS}})
        for (std::int32_t level = 0; level <= 10; ++level)
        {
            SCOPED_TRACE(testing::Message() << "class " << cls << " level " << level);
            Unit* p = Caster(50, 10, skill, 3);
            // The level under test is varied only here, as stat 351 of a list in the skeleton-look
            // state. The skill level passed to the look function stays at 3 in every pass.
            StatList* looks = StatsAllocList(p->pool, 0, 0, p->unitType, p->unitId);
            StatsSetState(looks, SKILLS_STATE_SKELETON_LOOK);
            StatsSetStatInList(looks, 351, level, 0);
            StatsAddListToUnit(p, looks, 1);
            Unit* s = Spawn(cls, 55, 10);
            ASSERT_TRUE(s);
            SkillsSetSkeletonLook(p, s, skill, 3);
            const MonStats2Record* row = DataTblsGetMonStats2Record(DataTblsGetMonStatsRecord(cls)->wMonStatsEx);
            const MonStatsRecord* stats = DataTblsGetMonStatsRecord(cls);
            const std::string token = sCode(stats->dwCode);
            // Read after the look has been set, since these are the variants it wrote, one byte
            // per slot.
            const std::uint8_t* parts = MonsterGetData(s)->base.components;
            int shown = 0;
            for (int c = 0; c < MON_COMPONENT_SLOTS; ++c)
            {
                // Slots that the class does not have are skipped, whatever their variant byte
                // holds; slot 3, for instance, needs bit 0x8.
                if (!(row->dwComponentFlags & (1u << c)))
                    continue;
                const std::string code = sCode(MonstersGetComponentToken(s, c, parts[c]));
                // Stops the test here, because a path built from an empty code would only report a
                // misleading missing file.
                ASSERT_FALSE(code.empty()) << kLayers[c] << " variant " << int{parts[c]};
                // Folders are lower case and the token in the file name is upper case, which
                // matters on a case-sensitive file system. A token "sk" with layer "HD" and code
                // "LIT" gives sk/hd/SKHDLITNUHTH.dcc.
                std::string upper = token;
                for (char& ch : upper)
                    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                std::string folder = token;
                for (char& ch : folder)
                    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                std::string layer = kLayers[c];
                const std::string lower = {static_cast<char>(std::tolower(layer[0])),
                                           static_cast<char>(std::tolower(layer[1]))};
                EXPECT_TRUE(
                    std::filesystem::exists(monsters / folder / lower / (upper + layer + code + "NUHTH.dcc")))
                    << upper + layer + code;
                ++shown;
            }
            EXPECT_EQ(shown, 7) << "a weapon or shield, or two shoulder pieces, beside the body";
            // Keeps thralls from piling up on the same point over the 22 passes.
            SUnitRemoveUnit(Game(), s);
        }
}
