// mxtool skill figures and skill describe over the built sample archive. The figures of each
// class's starting skills with its starting kit are checked against what the rules give from
// the sample's own tables (read here from their sources), not against the figure code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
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
        for (const std::string& skill : {std::string("Attack"), c.at("StartSkill")})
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

namespace
{
// Every line type, damage figure and attack figure the description code knows is named by a
// sample row, so a player meets each of them somewhere.
TEST(SkillDescribeTool, TheSampleRowsNameEveryLineTypeAndFigureKind)
{
    std::set<int> lineTypes, damage, attack;
    for (const auto& [name, row] : sTable("skilldesc.tab"))
    {
        for (const auto& [column, value] : row)
            if (!value.empty() && (column.rfind("descline", 0) == 0 || column.rfind("dsc2line", 0) == 0 ||
                                   column.rfind("dsc3line", 0) == 0))
                lineTypes.insert(std::atoi(value.c_str()));
        damage.insert(sNum(row, "descdam"));
        attack.insert(sNum(row, "descatt"));
    }
    for (int t = 1; t <= 75; ++t)
        EXPECT_TRUE(lineTypes.count(t)) << "line type " << t;
    for (int d = 1; d <= 24; ++d)
        EXPECT_TRUE(damage.count(d)) << "damage figure " << d;
    for (int a = 1; a <= 5; ++a)
        EXPECT_TRUE(attack.count(a)) << "attack figure " << a;
}

// The hover of the skill tree shows each line type as the sample row sets it up. Types whose
// figures the sample's skills leave at zero (8, 10, 11, 24, 26, 41, 49, 50) draw nothing and
// are covered with fixtures in the line builder's own tests.
TEST(SkillDescribeTool, EachSampleLineTypeShowsItsTextInTheTreeHover)
{
    struct Case
    {
        const char* cls;
        const char* skill;
        std::vector<std::pair<int, std::string>> lines; // type, a line the hover holds
    };
    const std::vector<Case> cases = {
        {"rng",
         "EmberArrow",
         {{22, "Each hit: Fire Damage: 0-1 points"},
          {23, "Duration: 2.4 seconds"},
          {27, "Each hit: Fire Damage: 375-750 points"}}},
        {"ele", "FrostSpear", {{14, "Total length: 2.4 seconds"}, {59, "Cold Damage: 3-6"}, {9, "Damage: +20"}}},
        {"ele", "FireWall", {{30, "Duration: 1.6 seconds"}, {29, "40 yards"}}},
        {"ele", "StaticOrb", {{28, "Radius: 16.6 yards"}}},
        {"rng", "CallHawk", {{13, "Life: 19"}, {34, "Damage: 1-3"}}},
        {"grv", "RaiseThrall", {{45, "50 servants"}, {45, " at most at once"}}},
        {"brs",
         "WarCry",
         {{12, "Duration: 10 seconds"},
          {16, "Duration: 2-3 seconds"},
          {31, "Duration: 12 seconds"},
          {57, "Duration: +3 seconds"},
          {19, "Radius: 2.6 yards"},
          {37, "Radius: 1 yard"},
          {35, "Damage: 3-9"}}},
        {"brs",
         "IronSkin",
         {{2, "Defense: +15%"},
          {3, "Defense: 10%"},
          {4, "Life: +20"},
          {5, "Defense: 30"},
          {6, "+5 yards"},
          {7, "6 yards"},
          {20, "Attack Bonus: +25% "},
          {21, "Life Stolen: 8% "}}},
        {"wrd",
         "Resolve",
         {{15, "Effect: Knocks enemies back"},
          {17, "Radius: 2-4 points"},
          {18, "Slows the enemies it hits"},
          {25, "Knocks enemies back"},
          {32, "Each hit: Mana Stolen: +6%"},
          {33, "Each hit: Slows the enemies it hits"},
          {36, "1 hit"}}},
        {"wrd",
         "BulwarkAura",
         {{38, "Damage: 5-9 points"},
          {40, "Good against Undead"},
          {46, "Good against Demon"},
          {42, "Velocity: +3.5 yards"},
          {43, "Damage: 1.0-2.5"},
          {44, "Damage: 1.07-2.50"},
          {47, "Mana Stolen: 5-10"}}},
        {"shd", "Evasion", {{51, "Chance to strike twice: 30%"}, {52, "Damage: +2-6 points"}}},
        {"shp",
         "WildHeart",
         {{58, "Each hit: Damage: +2-4"},
          {62, "Each hit: Damage: 3-7"},
          {60, "Attack Speed: +0.4%"},
          {61, "Attack Speed: 0.83%"},
          {63, "Bonus: +12% Attack Rating"},
          {67, "Bonus: +7 Attack Speed"},
          {64, "Life Stolen: +2-5 hits"}}},
        {"ele",
         "Empower",
         {{65, "Effect: Slows the enemies it hits"},
          {66, "Hits 3 times"},
          {68, "2 hits at most at once"},
          {69, "Knockback: Distance 3"},
          {70, "Each hit: Life: +5"},
          {71, "Attack Speed: Hits 4 times"},
          {72, "+2-4 bolts"},
          {73, "3-5 hits"},
          {74, "Hits 6 times"},
          {75, "Splits into 3 bolts over 2 yards"}}},
        {"ele", "ArcTouch", {{1, "Mana Cost: 3"}, {48, "Lightning Damage: 1-12"}}},
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        const ToolRun run = RunMxtool(dir, std::string("skill describe --class ") + c.cls +
                                               " --clevel 30 --points 1 --level 1 " + c.skill);
        ASSERT_EQ(run.status, 0) << c.skill << run.err;
        std::set<std::string> shown;
        std::istringstream in(run.out);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("line ", 0) == 0 && line.size() > 7)
                shown.insert(line.substr(7));
        for (const auto& [type, text] : c.lines)
            EXPECT_TRUE(shown.count(text)) << c.skill << " type " << type << ": \"" << text << "\"\n" << run.out;
        // A label's separator and blank come once, and every row's texts are there.
        for (const std::string& line : shown)
            for (const char* bad : {": :", ":-", "- ", "  ", "(missing text)"})
                EXPECT_EQ(line.find(bad), std::string::npos) << c.skill << ": \"" << line << "\"";
    }
    // Types 53 to 56 set the screen's hover note instead: the last slot drawn names its text.
    const ToolRun note = RunMxtool(dir, "skill describe --class shd --points 1 Evasion");
    EXPECT_EQ(sLine(note.out, "note "), "note Skill note\\nSlows the enemies it hits") << note.out;
}

// Each damage and attack figure a sample row names reaches the character panel's block.
TEST(SkillFiguresTool, EverySampleFigureKindShowsOrHidesItsFigure)
{
    struct Case
    {
        const char* cls;
        const char* skill;
        int damage, attack;
        const char* line; // the damage line, or "" where the kind draws none for this character
    };
    const Case cases[] = {
        {"rng", "PowerShot2", 1, 3, "damage Damage|2-8 colour 0"},
        {"rng", "EmberArrow2", 2, 4, "damage Damage|0-1 colour 0"},
        {"rng", "PowerShot3", 3, 5, "damage Damage|0-1 colour 0"},
        {"rng", "EmberArrow3", 4, 0, ""},
        {"rng", "PowerShot4", 6, 1, "damage Damage|2-8 colour 0"},
        {"rng", "EmberArrow4", 8, 0, "damage Damage|75-175 colour 1"},
        {"rng", "PowerShot5", 9, 1, "damage Damage|2-8 colour 0"},
        {"rng", "EmberArrow5", 10, 0, ""},
        {"ele", "ArcTouch2", 11, 0, "damage Damage|2-10 colour 9"},
        {"ele", "FlameBolt2", 12, 0, "damage Damage|4-8 colour 1"},
        {"ele", "FrostSpear2", 13, 0, "damage Damage|0-1 colour 3"},
        {"ele", "ArcTouch3", 14, 0, "damage Damage|0-1 colour 0"},
        {"ele", "FlameBolt3", 15, 0, ""},
        {"ele", "FrostSpear3", 16, 0, ""},
        {"ele", "ArcTouch4", 17, 0, "damage Damage|2-10 colour 0|1-12 colour 9"},
        {"ele", "FlameBolt4", 18, 0, "damage Damage|4-8 colour 0"},
        {"ele", "FrostSpear4", 20, 0, "damage Damage|5-10 colour 0"},
        {"ele", "ArcTouch5", 21, 0, ""},
        {"ele", "FlameBolt5", 22, 0, "damage Damage|4-8 colour 1"},
        {"ele", "FrostSpear5", 23, 0, "damage Damage|2-10 colour 0|5-10 colour 3"},
        {"grv", "WitheringTouch2", 24, 0, "damage Damage|150-300 colour 2"},
    };
    const auto desc = sTable("skilldesc.tab");
    const auto skills = sTable("skills.tab");
    TempDir dir;
    for (const Case& c : cases)
    {
        const Row& row = desc.at(skills.at(c.skill).at("skilldesc"));
        ASSERT_EQ(sNum(row, "descdam"), c.damage) << c.skill;
        if (c.attack)
            ASSERT_EQ(sNum(row, "descatt"), c.attack) << c.skill;
        const ToolRun run =
            RunMxtool(dir, std::string("skill figures --class ") + c.cls + " --clevel 30 " + c.skill);
        ASSERT_EQ(run.status, 0) << c.skill << run.err;
        EXPECT_EQ(sLine(run.out, "damage "), c.line) << c.skill << "\n" << run.out;
        if (c.attack == 3 || c.attack == 5)
            EXPECT_EQ(sLine(run.out, "attack "), "attack Attack Rating|109 colour 0") << c.skill << run.out;
    }
}
} // namespace

namespace
{
// The sample's string texts by id: the base table, the patch's from 10000, the expansion's from
// 20000 ("@N" sets the next id of a file).
std::map<int, std::string> sStrings()
{
    const char* source = std::getenv("MX_SOURCE_DIR");
    std::map<int, std::string> texts;
    const std::pair<const char*, int> files[] = {
        {"string.txt", 0}, {"patchstring.txt", 10000}, {"expansionstring.txt", 20000}};
    for (const auto& [file, base] : files)
    {
        std::ifstream in(std::string(source ? source : ".") + "/data/sample/strings/eng/" + file);
        int next = 0;
        for (std::string line; std::getline(in, line);)
        {
            if (line.empty() || line[0] == '#')
                continue;
            if (line[0] == '@')
                next = std::atoi(line.c_str() + 1);
            else if (const std::size_t tab = line.find('\t'); tab != std::string::npos)
                texts[base + next++] = line.substr(tab + 1);
        }
    }
    return texts;
}
} // namespace

// Each class's tree as the sample lays it out: every skill with a tree page has a grid cell of
// its own, a points cost, and needs nothing it cannot have first (a skill of its own class
// with no higher level); its pop-up row is one of the four. Each tab's label names the kind of
// the skill the tab starts with.
TEST(SkillTreeSample, EachClassTreeHasItsCellsRequirementsAndTabLabels)
{
    const auto skills = sTable("skills.tab");
    const auto descs = sTable("skilldesc.tab");
    const auto texts = sStrings();
    const char* kClasses[] = {"rng", "ele", "grv", "wrd", "brs", "shp", "shd"};
    for (const char* cls : kClasses)
    {
        std::map<std::tuple<int, int, int>, std::string> cells;
        int placed = 0;
        for (const auto& [name, row] : skills)
        {
            if (row.count("charclass") == 0 || row.at("charclass") != cls)
                continue;
            const auto d = descs.find(row.count("skilldesc") ? row.at("skilldesc") : "");
            if (d == descs.end() || sNum(d->second, "skillpage") == 0)
                continue;
            const int page = sNum(d->second, "skillpage"), r = sNum(d->second, "skillrow"),
                      c = sNum(d->second, "skillcolumn");
            EXPECT_TRUE(page <= 3 && r >= 1 && r <= 6 && c >= 1 && c <= 3) << name;
            const auto [at, alone] = cells.emplace(std::make_tuple(page, r, c), name);
            EXPECT_TRUE(alone) << name << " shares its cell with " << at->second;
            EXPECT_NE(sNum(row, "skpoints"), 0) << name;
            const int listRow = sNum(d->second, "ListRow");
            EXPECT_TRUE(listRow >= 0 && listRow <= 3) << name;
            if (const auto need = row.count("reqskill1") ? row.at("reqskill1") : ""; !need.empty())
            {
                const auto n = skills.find(need);
                ASSERT_NE(n, skills.end()) << name << " needs " << need;
                EXPECT_EQ(n->second.at("charclass"), cls) << name << " needs " << need;
                EXPECT_LE(sNum(n->second, "reqlevel"), sNum(row, "reqlevel")) << name << " needs " << need;
            }
            ++placed;
        }
        EXPECT_GE(placed, 5) << cls;
        EXPECT_LE(placed, 54) << cls << ": three tabs of six rows and three columns";
    }

    // The label lines of tabs 1, 2 and 3 as the tree draws them, and a skill each tab holds.
    struct Tab
    {
        const char* cls;
        int tab;
        std::vector<int> ids;
        const char* label;
        const char* skill;
    };
    const Tab tabs[] = {
        {"rng", 1, {4236, 4237, 4230}, "Bow and Sling Skills", "PowerShot"},
        {"rng", 2, {4234, 4235, 4230}, "Guile and Craft Skills", "KeenEye"},
        {"rng", 3, {4232, 4233, 4230}, "Spear and Javelin Skills", "ThunderJab"},
        {"ele", 1, {4251, 4231}, "Fire and Storm Spells", "FlameBolt"},
        {"ele", 2, {4250, 4231}, "Arcane Spells", "Teleport"},
        {"ele", 3, {4249, 4231}, "Frost Spells", "FrostSpear"},
        {"grv", 1, {4245}, "Bone Spells", "BoneSpike"},
        {"grv", 2, {4243, 4244, 4231}, "Raising the Dead Spells", "RaiseThrall"},
        {"grv", 3, {4242, 4231}, "Corpse Spells", "CorpseNova"},
        {"wrd", 1, {4241, 4230}, "Holy Arms Skills", "ShieldBash"},
        {"wrd", 2, {4240, 4239}, "Ward Auras", "Resolve"},
        {"wrd", 3, {4238, 4239}, "Battle Auras", "BulwarkAura"},
        {"brs", 1, {4247, 4230}, "Combat Skills", "Cleave"},
        {"brs", 2, {4247, 4248}, "Combat Masteries", "IronSkin"},
        {"brs", 3, {4246}, "Battle Cries", "WarCry"},
        {"shp", 1, {22509}, "Thorn and Claw", "ThornBurst"},
        {"shp", 2, {22510, 22511}, "Beast Spirits", "SpiritBear"},
        {"shp", 3, {22512}, "Wild Forms", "FeralRend"},
        {"shd", 1, {22513}, "Blade Forms", "TwinStrike"},
        {"shd", 2, {22514, 22515}, "Shadow Guile", "ShadowClone"},
        {"shd", 3, {22516, 22517}, "Snares and Strikes", "BladeTrap"},
    };
    for (const Tab& t : tabs)
    {
        std::string label;
        for (int id : t.ids)
            label += (label.empty() ? "" : " ") + (texts.count(id) ? texts.at(id) : "?");
        EXPECT_EQ(label, t.label) << t.cls << " tab " << t.tab;
        const auto s = skills.find(t.skill);
        ASSERT_NE(s, skills.end()) << t.skill;
        EXPECT_EQ(s->second.at("charclass"), t.cls) << t.skill;
        const auto d = descs.find(s->second.at("skilldesc"));
        ASSERT_NE(d, descs.end()) << t.skill;
        EXPECT_EQ(sNum(d->second, "skillpage"), t.tab) << t.skill;
    }
}
