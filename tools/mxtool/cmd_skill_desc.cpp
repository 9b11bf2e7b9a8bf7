// mxtool skill line: one description line of a type built for a skill of a character, with
// the values and texts given in place of the slot's, through the line builder itself.
#include "cmd_skill_desc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "command.h"
#include "game_bot.h"
#include "game_data_tables.h"
#include "gameui/skills/skill_desc.h"
#include "gameui/skills/skill_popup.h"
#include "gameui/skills/skill_tree.h"
#include "gameui/text/color_codes.h"
#include "lang/string_table.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "tables/data_tbls.h"
#include "tables/skills.h"

namespace
{

constexpr const char* kUsage =
    "usage: mxtool skill line [--data DATA] [--class CODE] [--clevel N] [--skill NAME] [--level L] [--charge V]\n"
    "                         [--colour 0|1] TYPE A B [TEXTA TEXTB]\n"
    "builds one description line of type TYPE with the values A and B in place of the slot's calcs and\n"
    "the string ids TEXTA and TEXTB (5382 when not given), for the skill NAME (default the class's first\n"
    "skill) at level L (default 1) of a character of class CODE (default the first class) and level N;\n"
    "prints \"append TEXT\" (the line break written as \\n, colour codes as \\cD) and \"result R\".\n";

constexpr const char* kDescribeUsage =
    "usage: mxtool skill describe [--data DATA] [--class CODE] [--clevel N] [--points P] [--level L]\n"
    "                             [--tree|--popup] SKILL\n"
    "prints the hover description the skill tree (default; the skill learnable while P points are free,\n"
    "locked otherwise) or the skill pop-up builds for SKILL (a skills row name) at base level L\n"
    "(default 0) of a character of class CODE and level N (default 1): \"line C TEXT\" from top to\n"
    "bottom, C the colour at the line's start, then \"lines N\" and \"note TEXT\" when a line set the\n"
    "screen's hover note.\n";

int sUsage() { return std::fprintf(stderr, "%s", kUsage), 2; }

// A player of the class and level with one skill at a base level and free skill points.
Unit* sMakePlayer(long cls, long clevel, std::int32_t skill, long level, long points)
{
    // The unit is put together by hand, with no server game behind it. The stat list has to be
    // there before the level and the points are written, and the skill list before a base level is
    // set.
    Unit* unit = UnitsAlloc(0, UNIT_PLAYER);
    unit->unitId = 1;
    unit->classId = static_cast<std::uint32_t>(cls);
    StatsAllocUnitStatsEx(unit, 0, nullptr, nullptr);
    StatsSetUnitStat(unit, kStatLevel, static_cast<std::int32_t>(clevel), 0);
    StatsSetUnitStat(unit, kStatSkillPoints, static_cast<std::int32_t>(points), 0);
    unit->skills = SkillsAllocList(0);
    // At level 0 or below no base level is set and the skill list stays as allocated. That is the
    // default of skill describe, which then shows a skill with no points in it.
    if (skill >= 0 && level > 0)
        SkillsSetBaseLevel(unit, skill, static_cast<std::int32_t>(level), 0);
    return unit;
}

// The position in the names read from the archive is the skill id. Case is ignored, the first
// match wins when a name repeats, and -1 means that none matched.
std::int32_t sSkillNamed(const MxGameTables& tables, const char* name)
{
    const std::vector<std::string> names = MxReadSkillNames(tables.archive);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (strcasecmp(names[i].c_str(), name) == 0)
            return static_cast<std::int32_t>(i);
    return -1;
}

// The text as one line: the line-break string as \n, a colour code as \cD.
std::string sShown(const UChar* text)
{
    // Both markers come from the string table, so the tables must be open before this runs. A
    // marker whose string is null gets length 0, which turns its replacement off.
    const UChar* brk = StringTableGet(SKILLDESC_LINE_END);
    const UChar* esc = StringTableGet(3994);
    const std::size_t nb = brk ? UnicodeLength(brk) : 0, ne = esc ? UnicodeLength(esc) : 0;
    std::string out;
    for (const UChar* p = text; *p;)
    {
        // The length test matters: comparing zero characters counts as equal, and p += 0 would
        // then repeat for ever.
        if (nb && UnicodeCompareN(p, brk, nb) == 0)
        {
            out += "\\n";
            p += nb;
            continue;
        }
        // A code is the escape string and one more character. When the text ends right after the
        // escape, p[ne] is 0 and the escape is written as plain characters, so p does not step
        // over the terminator.
        if (ne && UnicodeCompareN(p, esc, ne) == 0 && p[ne])
        {
            out += "\\c";
            out += static_cast<char>(p[ne] < 128 ? p[ne] : '?');
            p += ne + 1;
            continue;
        }
        char b[8];
        const int n = Utf8EncodeChar(b, *p++);
        out.append(b, static_cast<std::size_t>(n > 0 ? n : 0));
    }
    return out;
}

} // namespace

int MxSkillLine(int argc, char** argv)
{
    const char* data = nullptr;
    const char* skillName = nullptr;
    long cls = 0, clevel = 1, level = 1, charge = 0, colour = 0;
    std::vector<long> rest;
    for (int i = 2; i < argc; ++i)
    {
        const std::string opt = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        // The double dash marks an option, so a negative value such as -5 goes on to the number
        // branch at the end. An option word in last place has no value and gets the usage.
        if (opt.rfind("--", 0) == 0 && !v)
            return sUsage();
        if (opt == "--data")
            data = argv[++i];
        else if (opt == "--class")
        {
            cls = MxCharClassOf(argv[++i]);
            if (cls < 0)
                return sUsage();
        }
        else if (opt == "--skill")
            skillName = argv[++i];
        else if (opt == "--clevel" || opt == "--level" || opt == "--charge" || opt == "--colour")
        {
            long value = 0;
            if (!MxNumberArg(argv[++i], opt == "--colour" ? 0 : -2147483647L, opt == "--colour" ? 1 : 2147483647L,
                             &value))
                return sUsage();
            (opt == "--clevel" ? clevel : opt == "--level" ? level : opt == "--charge" ? charge : colour) = value;
        }
        else
        {
            long value = 0;
            if (!MxNumberArg(argv[i], -2147483647L, 2147483647L, &value))
                return sUsage();
            rest.push_back(value);
        }
    }
    // Three numbers are TYPE A B, five add both text ids; four would leave one text without its
    // partner and are refused.
    if (rest.size() != 3 && rest.size() != 5)
        return sUsage();
    MxGameTables tables;
    std::string error;
    if (!MxOpenGameTables(data, true, &tables, &error))
        return std::fprintf(stderr, "mxtool skill line: %s\n", error.c_str()), 1;
    // A given name wins; without one the first entry of the class's skill list is taken. Both need
    // the open tables. A class with no skills, or an unknown name, leaves -1 and ends the run.
    std::int32_t skill = -1;
    if (skillName)
        skill = sSkillNamed(tables, skillName);
    else if (DataTblsGetClassSkillCount(static_cast<int>(cls)) > 0)
        skill = DataTblsGetClassSkillList(static_cast<int>(cls))[0];
    if (skill < 0)
        return std::fprintf(stderr, "mxtool skill line: no such skill\n"), 1;

    Unit* unit = sMakePlayer(cls, clevel, skill, level, 0);

    // An id that does not fit 16 bits becomes SKILLDESC_NO_TEXT rather than wrapping round: 65537
    // would otherwise turn into string 1.
    const auto id = [](long v) { return static_cast<std::uint16_t>(v < 0 || v > 0xFFFF ? SKILLDESC_NO_TEXT : v); };
    // The numbers were given as TYPE A B TEXTA TEXTB, but the slot takes the texts before the
    // values, hence the indexes 0, 3, 4, 1, 2. The size tests keep rest[3] and rest[4] from being
    // read when three numbers were given.
    const SkillDescSlot slot{static_cast<std::int32_t>(rest[0]),
                             rest.size() == 5 ? id(rest[3]) : SKILLDESC_NO_TEXT,
                             rest.size() == 5 ? id(rest[4]) : SKILLDESC_NO_TEXT,
                             static_cast<std::int32_t>(rest[1]), static_cast<std::int32_t>(rest[2])};
    UChar text[SKILLDESC_TEXT_SIZE] = {0};
    const int result =
        SkillDescBuildSlotLine(unit, text, DataTblsGetSkillsRecord(skill), skill, static_cast<std::int32_t>(level),
                               static_cast<std::int32_t>(charge), slot, static_cast<int>(colour));
    std::printf("append %s\nresult %d\n", sShown(text).c_str(), result);
    UnitsFree(unit);
    return 0;
}

int MxSkillDescribe(int argc, char** argv)
{
    const char* data = nullptr;
    const char* skillName = nullptr;
    long cls = 0, clevel = 1, points = 0, level = 0;
    bool popup = false;
    for (int i = 2; i < argc; ++i)
    {
        const std::string opt = argv[i];
        if (opt == "--tree" || opt == "--popup")
        {
            popup = opt == "--popup";
            continue;
        }
        if (opt.rfind("--", 0) != 0)
        {
            if (skillName)
                return std::fprintf(stderr, "%s", kDescribeUsage), 2;
            skillName = argv[i];
            continue;
        }
        if (i + 1 >= argc)
            return std::fprintf(stderr, "%s", kDescribeUsage), 2;
        const char* v = argv[++i];
        // Points to the number an option sets, or stays null. --data and --class are tested first
        // and ignore it; any other option that leaves it null is unknown and gets the usage.
        long* target = opt == "--clevel"   ? &clevel
                       : opt == "--points" ? &points
                       : opt == "--level"  ? &level
                                           : nullptr;
        if (opt == "--data")
            data = v;
        else if (opt == "--class")
        {
            if ((cls = MxCharClassOf(v)) < 0)
                return std::fprintf(stderr, "%s", kDescribeUsage), 2;
        }
        else if (!target ||
                 !MxNumberArg(v, opt == "--clevel" ? 1 : 0, opt == "--points" ? 2147483647L : 255, target))
            return std::fprintf(stderr, "%s", kDescribeUsage), 2;
    }
    if (!skillName)
        return std::fprintf(stderr, "%s", kDescribeUsage), 2;
    MxGameTables tables;
    std::string error;
    if (!MxOpenGameTables(data, true, &tables, &error))
        return std::fprintf(stderr, "mxtool skill describe: %s\n", error.c_str()), 1;
    const std::int32_t skill = sSkillNamed(tables, skillName);
    if (skill < 0)
        return std::fprintf(stderr, "mxtool skill describe: no skill %s\n", skillName), 1;
    Unit* unit = sMakePlayer(cls, clevel, skill, level, points);
    UChar text[SKILLDESC_TEXT_SIZE] = {0};
    int colour = 0;
    // The note is state kept outside the text buffer. Clearing it first means that a note found at
    // the end was set by this build.
    SkillDescClearHoverNote();
    if (popup)
        colour = SpellSelBuildHover(unit, static_cast<int>(cls), skill, SkillTreeShownLevel(unit, skill), 0, 0, 0,
                                    text);
    else
    {
        // The points go both into the player's stat and into this call; the skill is locked when
        // it is not learnable with that many. A locked description starts in colour 1, an open one
        // in 0, while the pop-up builder returns its starting colour itself.
        const bool locked = !SkillTreeIsLearnable(unit, skill, static_cast<std::int32_t>(points));
        SkillTreeBuildHover(unit, skill, SkillTreeShownLevel(unit, skill), locked, text);
        colour = locked ? 1 : 0;
    }
    UnitsFree(unit);
    // The font draws a text's first line at the bottom: the lines are printed in reverse, each
    // with the colour the text carries into it.
    std::vector<std::pair<int, std::string>> lines;
    std::string line;
    // The colour at the start of the line being collected. With starting colour 0, the text A, a
    // line break, the code for colour 1 and B gives (0, A) and (1, B), printed as B, then A.
    int lineColour = colour;
    const UChar esc = ColorEscape();
    for (const UChar* p = text;; ++p)
    {
        if (!*p || *p == '\n')
        {
            lines.emplace_back(lineColour, line);
            line.clear();
            lineColour = colour;
            if (!*p)
                break;
            continue;
        }
        if (*p == esc && p[1] == 'c' && p[2])
        {
            // The digit character becomes its number, so '3' gives 3. It changes the recorded line
            // colour while the line has no characters yet; a later code shows up in the colour of
            // the next line.
            colour = p[2] - '0';
            if (line.empty())
                lineColour = colour;
            // Two steps here and the loop's own ++p pass the escape, the c and the digit.
            p += 2;
            continue;
        }
        char b[8];
        const int n = Utf8EncodeChar(b, *p);
        line.append(b, static_cast<std::size_t>(n > 0 ? n : 0));
    }
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        std::printf("line %d %s\n", it->first, it->second.c_str());
    std::printf("lines %zu\n", lines.size());
    // The note some lines set goes to the screen's hover text, not into the description.
    if (const UChar* note = SkillDescGetHoverNote(); note && *note)
        std::printf("note %s\n", sShown(note).c_str());
    return 0;
}
