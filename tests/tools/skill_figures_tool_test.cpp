// mxtool skill figures and skill describe over the built sample archive. The figures of each
// class's starting skills with its starting kit are checked against what the rules give from
// the sample's own tables (read here from their sources), not against the figure code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
using Row = std::map<std::string, std::string>;

// The rows of a sample table's source by a column (the first when none is named).
std::map<std::string, Row> sTable(const std::string& name, const std::string& key = "")
{
    const char* source = std::getenv("MX_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/data/sample/tables/" + name);
    std::map<std::string, Row> rows;
    std::vector<std::string> header;
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] == '#' || line[0] == '@')
            continue;
        std::vector<std::string> cells;
        std::stringstream s(line);
        for (std::string c; std::getline(s, c, '\t');)
            cells.push_back(c);
        if (header.empty())
        {
            header = cells;
            continue;
        }
        Row row;
        for (std::size_t i = 0; i < header.size() && i < cells.size(); ++i)
            row[header[i]] = cells[i];
        rows.emplace(key.empty() ? (cells.empty() ? "" : cells[0]) : row[key], row);
    }
    return rows;
}
int sNum(const Row& r, const char* column)
{
    const auto it = r.find(column);
    return it == r.end() || it->second.empty() ? 0 : std::atoi(it->second.c_str());
}

std::string sLine(const std::string& out, const std::string& prefix)
{
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            return line;
    return "";
}

// A plain weapon's damage for a plain character is the weapon's own (two-handed columns for a
// two-handed weapon), as the sample's weapons carry no strength or dexterity bonus; the attack
// rating is 5 x dexterity - 35 + the class's to-hit factor, raised by the skill's to-hit percent.
TEST(SkillFiguresTool, StartingSkillsWithTheStartingKitFollowTheRules)
{
    const auto classes = sTable("charstats.tab");
    const auto weapons = sTable("weapons.tab", "code");
    const auto skills = sTable("skills.tab");
    const auto descs = sTable("skilldesc.tab");
    const std::pair<const char*, const char*> kClasses[] = {
        {"Ranger", "rng"},    {"Elementalist", "ele"}, {"Gravecaller", "grv"}, {"Warden", "wrd"},
        {"Berserker", "brs"}, {"Shapeshifter", "shp"}, {"Shadowblade", "shd"}};
    TempDir dir;
    int checked = 0;
    for (const auto& [name, code] : kClasses)
    {
        ASSERT_TRUE(classes.count(name)) << name;
        const Row& c = classes.at(name);
        const auto w = weapons.find(c.at("item1"));
        ASSERT_NE(w, weapons.end()) << name;
        const bool two = sNum(w->second, "2handed") != 0;
        const int min = sNum(w->second, two ? "2handmindam" : "mindam"),
                  max = sNum(w->second, two ? "2handmaxdam" : "maxdam");
        const int rating = 5 * sNum(c, "dex") - 35 + sNum(c, "ToHitFactor");
        for (const std::string skill : {std::string("Attack"), c.at("StartSkill")})
        {
            const Row& row = skills.at(skill);
            const Row& desc = descs.at(row.at("skilldesc"));
            // Only the plain weapon figure with the plain attack figure is worked out here.
            if (sNum(desc, "descdam") != 7 || sNum(desc, "descatt") != 1 || sNum(row, "SrcDam") != 128)
                continue;
            const ToolRun run = RunMxtool(dir, std::string("skill figures --class ") + code + " " + skill);
            ASSERT_EQ(run.status, 0) << name << " " << skill << run.err;
            const std::string range =
                min == max ? std::to_string(min) : std::to_string(min) + "-" + std::to_string(max);
            EXPECT_EQ(sLine(run.out, "damage "), "damage Damage|" + range + " colour 0") << name << " " << skill;
            const int attack = rating + sNum(row, "ToHit") * rating / 100;
            const std::string a = sLine(run.out, "attack ");
            EXPECT_EQ(a.substr(a.find('|') + 1), std::to_string(attack) + " colour 0")
                << name << " " << skill << a;
            ++checked;
        }
    }
    EXPECT_GE(checked, 10) << "Attack for every class and most classes' first skill";
}

TEST(SkillFiguresTool, ItemsAndLevelsReachTheFigureAndBadArgumentsAreRefused)
{
    TempDir dir;
    // The berserker's kit fills both hands, so another hand axe fits nowhere.
    const ToolRun worn = RunMxtool(dir, "skill figures --class brs --clevel 5 Attack");
    ASSERT_EQ(worn.status, 0) << worn.err;
    EXPECT_EQ(sLine(worn.out, "name "), "name ATTACK");
    const ToolRun full = RunMxtool(dir, "skill figures --class brs --item hax Attack");
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("fits nowhere"), std::string::npos) << full.err;
    EXPECT_EQ(RunMxtool(dir, "skill figures --class brs --item nosuchitem Attack").status, 1);
    EXPECT_EQ(RunMxtool(dir, "skill figures --class brs NoSuchSkill").status, 1);
    EXPECT_EQ(RunMxtool(dir, "skill figures --class xyz Attack").status, 2);
    EXPECT_EQ(RunMxtool(dir, "skill figures Attack 0").status, 2);
}

TEST(SkillDescribeTool, TheTreeShowsLockedAndLearnableSkillsAndThePopupItsLevel)
{
    TempDir dir;
    // Locked (no point free, no level): the first level's lines in colour 1 under the name.
    const ToolRun locked = RunMxtool(dir, "skill describe --class ele --points 0 ArcTouch");
    ASSERT_EQ(locked.status, 0) << locked.err;
    EXPECT_NE(locked.out.find("line 2 Arc Touch\n"), std::string::npos) << locked.out;
    EXPECT_NE(locked.out.find("line 1 First Level\n"), std::string::npos) << locked.out;
    EXPECT_NE(locked.out.find("line 1 Mana Cost:"), std::string::npos) << locked.out;
    // Learnable at level 1 with a point: the next level above the current, in colour 0.
    const ToolRun open = RunMxtool(dir, "skill describe --class ele --points 1 --level 1 ArcTouch");
    ASSERT_EQ(open.status, 0) << open.err;
    const std::size_t current = open.out.find("line 0 Current Skill Level: 1\n");
    const std::size_t next = open.out.find("line 0 Next Level\n");
    ASSERT_NE(current, std::string::npos) << open.out;
    ASSERT_NE(next, std::string::npos) << open.out;
    EXPECT_LT(current, next) << "the font draws the text's first line lowest";
    EXPECT_EQ(sLine(open.out, "lines "), "lines 10") << open.out;
    const ToolRun popup = RunMxtool(dir, "skill describe --popup --class ele --level 2 ArcTouch");
    EXPECT_NE(popup.out.find("line 0 Current Skill Level: 2\n"), std::string::npos) << popup.out;
    EXPECT_EQ(popup.out.find("Next Level"), std::string::npos) << popup.out;
    EXPECT_EQ(RunMxtool(dir, "skill describe --class ele NoSuchSkill").status, 1);
    EXPECT_EQ(RunMxtool(dir, "skill describe --level 300 ArcTouch").status, 2);
    EXPECT_EQ(RunMxtool(dir, "skill describe").status, 2);
}
} // namespace
