// Class stats and levels against the sample tables' own text: the expected values are read
// from the table sources here, not through the compiled tables the code uses.
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "char_fixture.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/combat/class_stats.h"
#include "server/players/player_units.h"
#include "server/server_units.h"

namespace
{
using Row = std::map<std::string, std::string>;

// The rows of a sample table source: comment lines skipped, the first line names columns.
std::vector<Row> ReadSampleTable(const std::string& name)
{
    // Without MX_SOURCE_DIR the path is taken from the working directory. A file that cannot be
    // opened yields no rows rather than an error, so the size assertions in SetUp are what catch a
    // wrong folder.
    const char* source = std::getenv("MX_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/data/sample/tables/" + name);
    std::vector<std::string> header;
    std::vector<Row> rows;
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cells;
        std::stringstream split(line);
        // getline reports no cell after a trailing tab, so "a<tab>b<tab>" splits into two cells
        // and not three. The fill below makes up for that.
        for (std::string cell; std::getline(split, cell, '\t');)
            cells.push_back(cell);
        if (header.empty())
        {
            header = cells;
            continue;
        }
        Row row;
        // The header decides the columns: a short line gets empty text for the missing ones, and
        // cells beyond the header are dropped.
        for (std::size_t i = 0; i < header.size(); ++i)
            row[header[i]] = i < cells.size() ? cells[i] : "";
        rows.push_back(row);
    }
    return rows;
}

// Throws when the column is missing or its text does not start with a number, so a renamed column
// fails the test instead of reading as zero.
std::int64_t Num(const Row& row, const char* column) { return std::stoll(row.at(column)); }

// Checks are made by comparing a unit's base stats with rows of charstats.tab and experience.tab.
// The row index is the class number in the first table and the level in the second, so the order
// of lines in both files matters.
class ClassStats : public CharTables
{
  protected:
    void SetUp() override
    {
        CharTables::SetUp();
        PlayerInstallUnitHooks();
        game_.gameType = GAME_TYPE_SINGLE;
        classes_ = ReadSampleTable("charstats.tab");
        experience_ = ReadSampleTable("experience.tab");
        ASSERT_EQ(classes_.size(), 7u);
        // Level 99 is checked against the start of level 100, which is row 100, so at least 101
        // rows are needed.
        ASSERT_GE(experience_.size(), 101u);
    }
    void TearDown() override
    {
        // Units are removed while the player hooks and the tables are still in place; clearing
        // either first would change what removal runs with.
        SUnitRemoveAllUnits(&game_);
        SUnitSetTypeHooks(UNIT_PLAYER, nullptr);
        CharTables::TearDown();
    }
    Unit* NewPlayer(int charClass, std::uint32_t act = 0)
    {
        // The unit is made at 0, 0 without a room, since these tests read stats and need no
        // position.
        Unit* u = SUnitCreateUnit(UNIT_PLAYER, std::uint32_t(charClass), 0, 0, &game_, nullptr, 0, 1, 0);
        PlayerInitClassStats(&game_, u, act);
        return u;
    }
    // The experience at which a level begins, from the table text (one column per class).
    std::uint32_t LevelStart(int charClass, int level) const
    {
        // The experience table names its columns by class, so the class name from charstats.tab is
        // the key into it.
        const std::string column = classes_[std::size_t(charClass)].at("class");
        return std::uint32_t(std::stoull(experience_[std::size_t(level)].at(column)));
    }
    static std::int32_t Stat(Unit* u, std::int32_t stat) { return StatsGetUnitBaseStat(u, stat, 0); }

    SGAMEDATA game_{};
    std::vector<Row> classes_;
    std::vector<Row> experience_;
};

TEST_F(ClassStats, EveryClassAtEveryLevelFromOneTo99)
{
    for (int c = 0; c < 7; ++c)
    {
        const Row& row = classes_[std::size_t(c)];
        for (int level = 1; level <= 99; ++level)
        {
            // A new unit for each level makes the result that of a single raise from level 1.
            // Raising in steps is compared separately.
            Unit* u = NewPlayer(c);
            PlayerRaiseToLevel(&game_, u, level);
            const std::int32_t gained = level - 1;
            SCOPED_TRACE(row.at("class") + " level " + std::to_string(level));
            EXPECT_EQ(Stat(u, 12), level);
            // Level 1 is expected to hold zero experience whatever its row says. The stat is
            // signed, so it is cast back to compare thresholds above 2147483647 correctly.
            EXPECT_EQ(std::uint32_t(Stat(u, 13)), level == 1 ? 0u : LevelStart(c, level));
            EXPECT_EQ(std::uint32_t(Stat(u, 30)), LevelStart(c, level + 1));
            EXPECT_EQ(Stat(u, 0), Num(row, "str"));
            EXPECT_EQ(Stat(u, 1), Num(row, "int"));
            EXPECT_EQ(Stat(u, 2), Num(row, "dex"));
            EXPECT_EQ(Stat(u, 3), Num(row, "vit"));
            // Life is kept in 256ths of a point and the per-level gain is given in quarter points,
            // hence 64. With vit 20, hpadd 50 and LifePerLevel 8, level 3 gives 70 * 256 + 8 * 64
            // * 2 = 18944, which is 74 points.
            const std::int64_t life =
                (Num(row, "vit") + Num(row, "hpadd")) * 256 + Num(row, "LifePerLevel") * 64 * gained;
            const std::int64_t mana = Num(row, "int") * 256 + Num(row, "ManaPerLevel") * 64 * gained;
            const std::int64_t stamina = Num(row, "stamina") * 256 + Num(row, "StaminaPerLevel") * 64 * gained;
            EXPECT_EQ(Stat(u, 7), life);
            EXPECT_EQ(Stat(u, 6), life);
            EXPECT_EQ(Stat(u, 9), mana);
            EXPECT_EQ(Stat(u, 8), mana);
            EXPECT_EQ(Stat(u, 11), stamina);
            EXPECT_EQ(Stat(u, 10), stamina);
            EXPECT_EQ(Stat(u, 4), Num(row, "StatPerLevel") * gained);
            EXPECT_EQ(Stat(u, 5), gained);
            for (std::int32_t s : {67, 68, 69})
                EXPECT_EQ(Stat(u, s), 100);
            // Removed at once, or 7 * 99 = 693 units would pile up in the game.
            SUnitRemoveUnit(&game_, u);
        }
    }
}

TEST_F(ClassStats, ExperienceLevelsUpOneAtATimeAsAtOnce)
{
    Unit* steps = NewPlayer(3);
    Unit* jump = NewPlayer(3);
    for (int level = 2; level <= 40; ++level)
    {
        StatsSetUnitStat(steps, 13, std::int32_t(LevelStart(3, level)), 0);
        PlayerUpdateLevel(&game_, steps);
        ASSERT_EQ(Stat(steps, 12), level);
    }
    // Just below a threshold is still the level before.
    StatsSetUnitStat(jump, 13, std::int32_t(LevelStart(3, 40) - 1), 0);
    // One update takes this unit from level 1 straight to 39, and the next adds the last level.
    // The sums must match the 39 single steps of the other unit.
    PlayerUpdateLevel(&game_, jump);
    EXPECT_EQ(Stat(jump, 12), 39);
    StatsSetUnitStat(jump, 13, std::int32_t(LevelStart(3, 40)), 0);
    PlayerUpdateLevel(&game_, jump);
    for (std::int32_t s : {4, 5, 6, 7, 8, 9, 10, 11, 12, 30})
        EXPECT_EQ(Stat(jump, s), Stat(steps, s)) << "stat " << s;
    // Less experience lowers the level and its threshold only.
    const std::int32_t life = Stat(jump, 7), points = Stat(jump, 4);
    StatsSetUnitStat(jump, 13, std::int32_t(LevelStart(3, 10)), 0);
    PlayerUpdateLevel(&game_, jump);
    EXPECT_EQ(Stat(jump, 12), 10);
    EXPECT_EQ(std::uint32_t(Stat(jump, 30)), LevelStart(3, 11));
    EXPECT_EQ(Stat(jump, 7), life);
    EXPECT_EQ(Stat(jump, 4), points);
}

TEST_F(ClassStats, ADeadPlayerGainingALevelStaysDeadButIsRefilled)
{
    Unit* u = NewPlayer(0);
    // Zero current life is what makes the unit dead here; its mode is not touched. Mana and
    // stamina are emptied too, so a refill is visible.
    StatsSetUnitStat(u, 6, 0, 0);
    StatsSetUnitStat(u, 8, 0, 0);
    StatsSetUnitStat(u, 10, 0, 0);
    PlayerRaiseToLevel(&game_, u, 5);
    EXPECT_EQ(Stat(u, 6), 0);
    EXPECT_EQ(Stat(u, 8), Stat(u, 9));
    EXPECT_EQ(Stat(u, 10), Stat(u, 11));
    // The maximum must be above zero, or the zero life checked above would prove nothing.
    EXPECT_GT(Stat(u, 7), Stat(u, 6));
}

TEST_F(ClassStats, ACharacterOfALaterActStartsAtItsLevel)
{
    for (std::uint32_t act = 0; act < 6; ++act)
    {
        Unit* u = NewPlayer(2, act);
        // Acts 0 to 5 share five start levels: 5 is cut to 4, so the last two acts start alike.
        const int level = kPlayerStartLevels[std::min<std::uint32_t>(act, 4)];
        EXPECT_EQ(Stat(u, 12), level) << act;
        EXPECT_EQ(std::uint32_t(Stat(u, 13)), level == 1 ? 0u : LevelStart(2, level)) << act;
        EXPECT_EQ(Stat(u, 5), level - 1) << act;
    }
}

TEST_F(ClassStats, PointsAreSpentOnAttributesAndGivenBack)
{
    const Row& row = classes_[4];
    Unit* u = NewPlayer(4);
    EXPECT_EQ(PlayerSpendStatPoint(u, 0), 0) << "no points yet";
    PlayerRaiseToLevel(&game_, u, 3);
    const std::int32_t points = Stat(u, 4);
    // The loop below spends one point on each of four attributes, so two levels' worth must cover
    // at least 4.
    ASSERT_GE(points, 4);
    const std::int32_t life = Stat(u, 7), mana = Stat(u, 9), stamina = Stat(u, 11);
    // Attributes run from 0 to 3. The refused call must cost nothing, which the later points - 4
    // confirms.
    EXPECT_EQ(PlayerSpendStatPoint(u, 4), 0) << "no such attribute";
    for (std::uint32_t attribute = 0; attribute < 4; ++attribute)
        EXPECT_EQ(PlayerSpendStatPoint(u, attribute), 1);
    EXPECT_EQ(Stat(u, 4), points - 4);
    EXPECT_EQ(Stat(u, 0), Num(row, "str") + 1);
    EXPECT_EQ(Stat(u, 1), Num(row, "int") + 1);
    EXPECT_EQ(Stat(u, 2), Num(row, "dex") + 1);
    EXPECT_EQ(Stat(u, 3), Num(row, "vit") + 1);
    // Vitality also raises life and stamina, and the second attribute raises mana, again in
    // quarter points. Current values were full before and are expected to rise with the maxima.
    EXPECT_EQ(Stat(u, 7), life + Num(row, "LifePerVitality") * 64);
    EXPECT_EQ(Stat(u, 6), Stat(u, 7));
    EXPECT_EQ(Stat(u, 9), mana + Num(row, "ManaPerMagic") * 64);
    EXPECT_EQ(Stat(u, 8), Stat(u, 9));
    EXPECT_EQ(Stat(u, 11), stamina + Num(row, "StaminaPerVitality") * 64);

    // Giving back: the points return, the maxima fall and the current values follow them.
    PlayerResetStatPoints(&game_, u);
    EXPECT_EQ(Stat(u, 4), points);
    EXPECT_EQ(Stat(u, 0), Num(row, "str"));
    EXPECT_EQ(Stat(u, 3), Num(row, "vit"));
    EXPECT_EQ(Stat(u, 7), life);
    EXPECT_EQ(Stat(u, 6), life);
    EXPECT_EQ(Stat(u, 9), mana);
    EXPECT_EQ(Stat(u, 8), mana);
    EXPECT_EQ(Stat(u, 11), stamina);
    // A character that never spent a point keeps everything.
    PlayerResetStatPoints(&game_, u);
    // A second reset finds nothing spent, so it must not hand out the four points again.
    EXPECT_EQ(Stat(u, 4), points);
    EXPECT_EQ(Stat(u, 7), life);
}

TEST_F(ClassStats, PlayerCountAndTheMinimumSetting)
{
    NewPlayer(0);
    EXPECT_EQ(PlayerGetPlayerCount(&game_), 1u);
    // With one player present the result is the larger of the real count and the minimum: 8 here.
    PlayerSetMinPlayerCount(8);
    EXPECT_EQ(PlayerGetPlayerCount(&game_), 8u);
    PlayerSetMinPlayerCount(9);
    EXPECT_EQ(PlayerGetPlayerCount(&game_), 8u) << "9 is ignored";
    // The minimum is still 8 at this point, so a count of 1 shows that this game type does not use
    // it.
    game_.gameType = GAME_TYPE_OTHER;
    EXPECT_EQ(PlayerGetPlayerCount(&game_), 1u);
    // The minimum is set without naming a game, so it would outlast this test if it were not put
    // back.
    PlayerSetMinPlayerCount(0);
}
} // namespace
