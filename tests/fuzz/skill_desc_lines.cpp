// Fuzz target: the skill description lines over random slots, line types, values, levels and
// charges of the sample's skills, for a player with random stats, appended to a text that may
// already be nearly full. The text must stay within its size and terminated.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gameui/skills/skill_desc.h"
#include "lang/string_table.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "support/sample_tables.h"
#include "tables/skills.h"
#include "ui/ui_archive.h"

namespace
{
struct Reader
{
    // Past the end each read gives 0 and leaves the position alone, so a line begun on the last
    // bytes still gets all its arguments.
    const std::uint8_t* data;
    std::size_t size, at = 0;
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
    std::int32_t dword()
    {
        // The low half is read in its own statement, which fixes its order before the high half.
        const std::uint32_t v = word();
        return static_cast<std::int32_t>(v | static_cast<std::uint32_t>(word()) << 16);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!SampleTablesBesideProgram())
        std::abort();
    // Loaded once per process. The result is ignored, so the target also runs without the strings.
    static const bool strings = VrWinArchiveOpenGameData() && StringTableLoad(0, "ENG", 1) == 1;
    (void)strings;
    const std::int32_t count = DataTblsGetSkillsCount();
    // A positive count is needed for the modulo that picks the skill.
    if (size < 4 || count <= 0)
        return 0;
    Reader r{data, size};
    Unit* unit = UnitsAlloc(0, UNIT_PLAYER);
    unit->unitId = 1;
    unit->classId = r.byte() % 7;
    StatsAllocUnitStatsEx(unit, 0, nullptr, nullptr);
    unit->skills = SkillsAllocList(0);
    for (int i = r.byte() % 8; i > 0; --i)
        StatsSetUnitStat(unit, r.word() % 360, r.dword(), 0);
    const std::int32_t skill = r.word() % count;
    const std::int32_t level = r.byte() & 1 ? r.dword() : r.byte();
    // Only the learned level is brought into 0 to 255: -5 becomes 0 and 300 becomes 44. The line
    // builders below still get the raw level.
    SkillsSetBaseLevel(unit, skill, std::max(level, 0) % 256, 0);
    SkillDescSetGame(SkillDescGame{static_cast<std::uint32_t>(r.byte()), (r.byte() & 1) != 0, r.byte() % 3});
    // The extra last element is a guard: it lies just past the size the builders may use and must
    // keep its 0xAAAA.
    std::vector<UChar> text(SKILLDESC_TEXT_SIZE + 1, 0xAAAA);
    // A prefilled text leaves room for 0 to 63 more characters before the terminator. A byte of 70
    // gives 70 % 64 = 6, so six fit and the seventh must be cut.
    const std::size_t filled = r.byte() & 1 ? SKILLDESC_TEXT_SIZE - 1 - r.byte() % 64 : 0;
    for (std::size_t i = 0; i < filled; ++i)
        text[i] = 'x';
    text[filled] = 0;
    // The text is not reset between lines, so it fills up as the input goes on. Each pass reads at
    // least one byte, so the loop ends.
    while (r.at < r.size)
    {
        const int charge = r.byte() & 1 ? r.dword() : 0;
        if (r.byte() & 1)
            SkillDescBuildLine(unit, text.data(), DataTblsGetSkillsRecord(skill), skill, level, charge,
                               r.byte() % 18, r.byte() % 2);
        else
        {
            const SkillDescSlot slot{r.byte() % 80, r.word(), r.word(), r.dword(), r.dword()};
            SkillDescBuildSlotLine(unit, text.data(), DataTblsGetSkillsRecord(skill), skill, level, charge, slot,
                                   r.byte() % 2);
        }
        // The guard is tested first; a length below the size then shows that a terminator lies
        // within the text.
        if (text[SKILLDESC_TEXT_SIZE] != 0xAAAA || UnicodeLength(text.data()) >= SKILLDESC_TEXT_SIZE)
            __builtin_trap();
    }
    UnitsFree(unit);
    return 0;
}
