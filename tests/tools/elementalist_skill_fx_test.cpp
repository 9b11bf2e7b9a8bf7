// mxtool skill fx over the elementalist's skills: each gives the same lines and digest in two
// fresh processes, the flying ones make their own client missiles, and the table check holds
// the class's client columns to filled entries and missiles with art.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "tables/skills.h"

namespace
{
struct Skill
{
    const char* name;
    const char* missile; // the trace line the cast must hold, or null
};
constexpr Skill kSkills[] = {
    {"ArcTouch", nullptr},
    {"FlameBolt", " missile 809 "},
    {"ElementalFocus", nullptr},
    {"FlameSpirit", nullptr},
    {"FrostSpear", " missile 810 "},
    {"FireStream", " missile 800 "},
    {"SparkBurst", " missile 801 "},
    {"FlameRing", " missile 802 "},
    {"FireWall", " missile 803 "},
    {"IceShard", " missile 807 "},
    {"FrostPoint", " missile 805 "},
    {"StaticOrb", " missile 806 "},
    {"FrostArmor", nullptr},
    {"ThunderArmor", nullptr},
    {"MissileReturn", nullptr},
    {"ManaShield", nullptr},
    {"LifeShare", nullptr},
    {"RemoteGrasp", nullptr},
    {"Empower", nullptr},
    {"Teleport", nullptr},
    {"SummonThree", nullptr},
};

TEST(ElementalistSkillFx, EverySkillGivesTheSameDigestInAFreshProcessAndFliesItsOwnMissile)
{
    TempDir dir;
    for (const Skill& s : kSkills)
    {
        const std::string args = std::string("skill fx --class ele --target monster 0 5 2 ") + s.name;
        const ToolRun first = RunMxtool(dir, args);
        ASSERT_EQ(first.status, 0) << args << first.err;
        ASSERT_NE(first.out.rfind("digest "), std::string::npos) << args;
        EXPECT_EQ(RunMxtool(dir, args).out, first.out) << args;
        if (s.missile)
            EXPECT_NE(first.out.find(s.missile), std::string::npos) << args << first.out;
    }
    // The ring is the whole circle of 64 of the class's own missile.
    const ToolRun ring = RunMxtool(dir, "skill fx --class ele --target monster 0 5 2 FlameRing");
    std::size_t rings = 0;
    for (std::size_t at = ring.out.find(" missile 802 "); at != std::string::npos;
         at = ring.out.find(" missile 802 ", at + 1))
        ++rings;
    EXPECT_EQ(rings, 64u);
}

TEST(ElementalistSkillFx, TheTableCheckFindsTheClassesClientColumnsFilled)
{
    TempDir dir;
    const ToolRun run = RunMxtool(dir, "table check '" + ToolBinDir() + "/Morvex II Game Data'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("skills row"), std::string::npos) << run.err;
}
} // namespace

// A compiled skills row naming an empty client entry is refused, a class's or a classless one.
TEST(ElementalistSkillFx, TheTableCheckRefusesTheClassesRowsNamingAnEmptyEntry)
{
    namespace fs = std::filesystem;
    TempDir dir;
    const fs::path global = fs::path(ToolBinDir()).parent_path() / "sample" / "game_data" / "data" / "global";
    fs::create_directories(dir.path() / "bin");
    for (const fs::directory_entry& entry : fs::directory_iterator(global / "excel"))
        if (entry.path().extension() == ".bin")
            fs::copy_file(entry.path(), dir.path() / "bin" / entry.path().filename());
    for (const char* name : {"AnimData.vr", "expfield.vr"})
        fs::copy_file(global / name, dir.path() / "bin" / name);
    const fs::path skills = dir.path() / "bin" / "skills.bin";
    std::string bytes = SlurpFile(skills.string());
    constexpr std::size_t kHead = 4, kFlameBolt = 345, kPlainAttack = 0;
    ASSERT_GE(bytes.size(), kHead + (kFlameBolt + 1) * sizeof(SkillsRecord));
    auto put = [&](std::size_t row, std::size_t offset, std::uint16_t v)
    {
        bytes[kHead + row * sizeof(SkillsRecord) + offset] = static_cast<char>(v & 0xFF);
        bytes[kHead + row * sizeof(SkillsRecord) + offset + 1] = static_cast<char>(v >> 8);
    };
    put(kFlameBolt, offsetof(SkillsRecord, wCltdofunc), 99);
    put(kPlainAttack, offsetof(SkillsRecord, wCltstfunc), 60);
    std::ofstream(skills, std::ios::binary | std::ios::trunc) << bytes;
    const ToolRun run = RunMxtool(dir, "table check " + dir.file("bin"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "mxtool table: skills row 0 names client start function 60\n"
                       "mxtool table: skills row 345 names client do function 99\n"
                       "mxtool table: client skills: 2 refused\n");
}
