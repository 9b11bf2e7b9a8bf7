// mxtool monster stats: sets up one monster of a class as a hosted game would (difficulty,
// players, edition, a generated room of a level, a seed) and prints what it was given.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "base/archive/archive.h"
#include "command.h"
#include "game_data_tables.h"
#include "game_wiring.h"
#include "model/stats/stat_ids.h"
#include "monster_populate_run.h"
#include "tool_game.h"
#include "host_path.h"
#include "lang/string_table.h"
#include "lang/unicode_text.h"
#include "levels/drlg/drlg.h"
#include "levels/dungeon.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_list.h"
#include "monsters/monster_combat.h"
#include "monsters/monster_data.h"
#include "monsters/monster_modes.h"
#include "platform/path.h"
#include "server/act_rooms.h"
#include "server/game_table.h"
#include "server/game_tasks.h"
#include "server/game/idle_rooms.h"
#include "server/objects/object_region.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/town/store_stock.h"
#include "server/game/game_lifecycle.h"
#include "tables/data_tbls.h"
#include "tables/levels.h"
#include "tables/master_load.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"
#include "util/library.h"

namespace fs = std::filesystem;

namespace
{
// Creates a single monster with the server's unit code in a temporary game and prints the stats it
// ended up with. sStats parses the options, loads the tables, checks the class and the level
// against them, starts the game, finds a place to stand and makes the unit, which sPrint then
// reads. The order matters: the range checks need loaded tables, and once the game has started
// every outcome must pass through MxToolGameEnd. The populate subcommand is handed to
// MxMonsterPopulate.
constexpr const char* kUsage =
    "usage: mxtool monster stats [--data DATA] [--difficulty D] [--players N] [--expansion] [--level L]\n"
    "                            [--seed S] CLASS\n"
    "sets up one monster of the class (its monstats row) in a hosted game of difficulty D (0-2,\n"
    "default 0) with N players (1-64, default 1), classic unless --expansion, in a generated room of\n"
    "level L (default: the first level whose monster lists name the class, else 2), seed S (default\n"
    "1), and prints its level, life, defence, experience, resistances, attack stats by mode, skills\n"
    "and graphic components. DATA defaults to the game data beside mxtool.\n";

// The comma prints the text and then yields 2; refusals in sStats give 1.
int sUsage() { return std::fprintf(stderr, "%s", kUsage), 2; }

// A negative entry ends the list early, so in 5, 9, -1, 12 the class 9 is found and 12 is not.
bool sListsName(const std::int16_t* list, std::int32_t cls)
{
    for (int i = 0; i < LEVELS_MONSTERS && list[i] >= 0; ++i)
        if (list[i] == cls)
            return true;
    return false;
}

// Takes the lowest level id that names the class in one of its three lists, whatever difficulty
// was asked for; ids without a row are skipped.
std::int32_t sLevelOfClass(std::int32_t cls)
{
    for (std::int32_t id = 1; id < DataTblsGetLevelsCount(); ++id)
        if (const LevelsRecord* row = DataTblsGetLevelRecord(id))
            if (sListsName(row->wMon, cls) || sListsName(row->wNMon, cls) || sListsName(row->wUMon, cls))
                return id;
    return 2;
}

// The general stats are printed before the mode loop, because that loop changes the unit's attack
// stats as it goes.
void sPrint(Unit* m, std::int32_t cls)
{
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(cls);
    const auto s = [m](std::int32_t stat) { return StatsGetUnitStat(m, stat, 0); };
    char code[5] = {};
    // The code holds four characters, lowest byte first: 0x20636261 unpacks to "abc" and a space.
    // The fifth byte of the buffer stays 0 as the terminator.
    for (int i = 0; i < 4; ++i)
        code[i] = static_cast<char>(row->dwCode >> (8 * i));
    // Cuts spaces and zeros from the end only, stopping at the first other character.
    for (int i = 3; i >= 0 && (code[i] == ' ' || code[i] == 0); --i)
        code[i] = 0;
    char name[128] = "-";
    // The name stays "-" when no string table is loaded or the text is missing or empty; the table
    // is asked only once it is known to be loaded.
    if (const UChar* text = StringTableIsLoaded() ? StringTableGet(row->wNameStr) : nullptr; text && text[0])
        UnicodeToUtf8(name, text, sizeof name);
    // Keeps the name a single word, so the line can still be split at spaces.
    for (char* c = name; *c; ++c)
        if (*c == ' ')
            *c = '_';
    std::printf("class %d %s code %s ai %u level %d\n", cls, name, code, row->wAI, s(kStatLevel));
    std::printf("life %d %d\n", s(kStatLife), s(kStatMaxLife));
    std::printf("defence %d experience %d regen %d\n", s(kStatDefense), s(kStatExperience), s(kStatLifeRegen));
    std::printf("resist %d %d %d %d %d %d block %d\n", s(kStatResistPhysical), s(kStatResistMagic),
                s(kStatResistFire), s(kStatResistLightning), s(kStatResistCold), s(kStatResistPoison),
                s(kStatBlock));
    // Indexed by mode number, so entries must keep their places: 4 is A1, 7 is SC and 11 is S4.
    static constexpr const char* kModeNames[16] = {"DT", "NU", "WL", "GH", "A1", "A2", "BL", "SC",
                                                   "S1", "S2", "S3", "S4", "DD", "KB", "SQ", "RN"};
    // Each row pairs the ids of a minimum and a maximum stat; the ids have gaps, so they are
    // written out.
    static constexpr struct
    {
        const char* name;
        std::int32_t min, max;
    } kElements[] = {{"fire", 48, 49}, {"light", 50, 51},  {"magic", 52, 53},
                     {"cold", 54, 55}, {"poison", 57, 58}, {"stamina", 60, 61},
                     {"mana", 62, 63}, {"life", 64, 65},   {"elem", 316, 317}};
    // Without a looks row the pointer is null and no mode line is printed.
    const MonStats2Record* looks =
        row->wMonStatsEx != MONSTERS_NO_ROW ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
    for (std::uint32_t mode : {4u, 5u, 7u, 8u, 9u, 10u, 11u})
    {
        // Each mode is one bit of the flags, so mode 7 tests 0x80.
        if (!looks || !(looks->dwModeFlags & (1u << mode)))
            continue;
        // Must come before the reads below, which take this mode's values from the unit; each pass
        // replaces what the last one set.
        MonsterSetAttackStats(m, mode);
        std::printf("mode %s damage %d-%d rating %d", kModeNames[mode], s(kStatMinDamage), s(kStatMaxDamage),
                    s(kStatAttackRating));
        // A pair is shown if either end is nonzero, so 0-5 is printed and 0-0 is not.
        for (const auto& e : kElements)
            if (s(e.min) || s(e.max))
                std::printf(" %s %d-%d", e.name, s(e.min), s(e.max));
        std::printf("\n");
    }
    std::printf("skills");
    // A skill without a table row is listed as -1.
    for (Skill* skill = UnitsGetFirstSkill(m); skill; skill = skill->next)
        std::printf(" %d:%d", skill->row ? skill->row->wSkill : -1, skill->baseLevel);
    std::printf("\ncomponents");
    if (MonsterServerData* data = MonsterGetData(m))
        for (std::uint8_t c : data->base.components)
            std::printf(" %u", c);
    std::printf("\n");
}

int sStats(int argc, char** argv)
{
    const char* data = nullptr;
    long difficulty = 0, players = 1, level = -1, seed = 1;
    bool expansion = false;
    int i = 2;
    // Options end at the first word without two dashes, so one placed after CLASS gives the usage
    // text. "-5" counts as a class and is refused later by the range check.
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i)
    {
        const std::string opt = argv[i];
        // Tested first because it takes no value; every option after it needs a following word. In
        // the chain below true means failure, so an unknown option ends like a bad number.
        if (opt == "--expansion")
            expansion = true;
        else if (i + 1 >= argc)
            return sUsage();
        else if (opt == "--data")
            data = argv[++i];
        else if (opt == "--difficulty" ? !MxNumberArg(argv[++i], 0, 2, &difficulty)
                 : opt == "--players"  ? !MxNumberArg(argv[++i], 1, 64, &players)
                 : opt == "--level"    ? !MxNumberArg(argv[++i], 1, 32767, &level)
                 : opt == "--seed"     ? !MxNumberArg(argv[++i], 0, 0x7FFFFFFF, &seed)
                                       : true)
            return sUsage();
    }
    // A number is a class; one outside the table is refused in one line below.
    char* end = nullptr;
    // Only the form is checked and the value is dropped: "12x" leaves end on the x and gives the
    // usage text. The range has to wait for the tables.
    if (argc - i != 1 || (std::strtoll(argv[i], &end, 10), !*argv[i] || *end))
        return sUsage();
    // Lives until sStats returns, so the tables outlast the game that uses them.
    MxGameTables loaded;
    std::string error;
    if (!MxOpenGameTables(data, true, &loaded, &error))
        return std::fprintf(stderr, "refused: the game data: %s\n", error.c_str()), 1;
    long cls = 0;
    // The highest class is the row count less one, known only after loading.
    if (!MxNumberArg(argv[i], 0, DataTblsGetMonStatsCount() - 1, &cls))
        return std::fprintf(stderr, "refused: class %s is outside the monster table (%d rows)\n", argv[i],
                            DataTblsGetMonStatsCount()),
               1;
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(cls));
    if (!row || !(row->dwFlags & MONSTATS_FLAG_ENABLED))
        return std::fprintf(stderr, "refused: class %ld is not enabled\n", cls), 1;
    // level is still -1 when the option was not given, since --level itself accepts 1 and up.
    const std::int32_t levelId =
        level > 0 ? static_cast<std::int32_t>(level) : sLevelOfClass(static_cast<std::int32_t>(cls));
    // Covers a level given by hand, which was checked only against 32767, and the fallback level 2
    // alike.
    if (levelId >= DataTblsGetLevelsCount())
        return std::fprintf(stderr, "refused: level %d is outside the levels table\n", levelId), 1;

    // Static storage starts zeroed and keeps the structure off the stack.
    static SGAMEDATA game{};
    MxToolGameStart(&game, static_cast<int>(difficulty), expansion, static_cast<std::uint32_t>(seed),
                    static_cast<std::uint32_t>(players));
    const auto act = static_cast<std::uint8_t>(DrlgGetActFromLevelId(levelId));
    int status = 0;
    DungeonRoom* room = nullptr;
    std::int32_t x = 0, y = 0;
    // The act number is bounded before it indexes acts, and the act is created before its entry is
    // read. If either step fails, room stays null.
    if (act < GAME_ACTS && LevelEnsureAct(&game, act))
        room = MxToolFindLevelStart(game.acts[act], levelId, &x, &y);
    Unit* m = room ? SUnitCreateUnit(UNIT_MONSTER, static_cast<std::uint32_t>(cls), x, y, &game, room,
                                     SUNIT_CREATE_PLACE, MONMODE_NEUTRAL, 0)
                   : nullptr;
    // The room is tested first, because a missing room also leaves m null and would otherwise be
    // reported as a class that made no monster.
    if (!room)
        status = (std::fprintf(stderr, "refused: level %d has no room to stand in\n", levelId), 1);
    else if (!m)
        status = (std::fprintf(stderr, "refused: class %ld made no monster\n", cls), 1);
    else
    {
        // Runs before the printing, so the output shows the monster after its spawn mode has
        // started.
        MonsterStartSpawnMode(&game, m, x, y);
        sPrint(m, static_cast<std::int32_t>(cls));
    }
    // Reached by all three outcomes, which is why the branches store a status and do not return.
    MxToolGameEnd(&game);
    return status;
}

// The count is tested before argv[1] is read, so a bare "monster" gives the usage text.
int sRun(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "stats") == 0)
        return sStats(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "populate") == 0)
        return MxMonsterPopulate(argc, argv);
    return sUsage();
}
} // namespace

MX_COMMAND(
    monster, "monster",
    "monster stats [--data DATA] [--difficulty D] [--players N] [--expansion] [--level L] [--seed S] CLASS; "
    "monster populate [--seed S] [--act A] [--level L] [--difficulty D] [--players N] [--expansion] [--data DATA]",
    sRun);
