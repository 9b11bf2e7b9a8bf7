// Fuzz target: the monsters' start and do functions on a sample row rewritten at random (the
// client missile columns, calcs, params and flags within their types), at levels 0 to 65535,
// on a monster and the player with random targets, record words and modes, stepped 64 frames.
// Nothing may stop the client and the live missiles stay within their bound.
#include <cstdint>
#include <cstdlib>

#include "client/skills/client_skills.h"
#include "client/skills/monster_skill_kit.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "client_missile_world.h"
#include "tables/missiles.h"
#include "tables/skills.h"

namespace
{
struct Reader
{
    // Borrowed from the fuzzer and never freed here; `at` only moves forward and never passes
    // `size`.
    const std::uint8_t* data;
    std::size_t size, at = 0;
    bool more() const { return at < size; }
    // Past the end this yields 0, so a step that starts on the last input byte still finishes with
    // defined values.
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
};
// The numbers of these functions in the start and do tables.
constexpr int kStarts[] = {32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 46, 47, 48, 49, 50, 51, 52};
// The modulus where this table is indexed is its entry count, 39 (20 for the start table); a
// number added here is never picked until that modulus grows too.
constexpr int kDos[] = {46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65,
                        66, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 88, 89, 93, 94, 95};
const char* const kCalcs[] = {"0", "1", "3", "5", "lvl", "lvl*lvl", "65535", "0-4", "lvl*400", "2+lvl/2"};

// The top bit gives 0xFFFF, bit 6 a whole random word, anything else a small id from 0 to 3: 0x85
// gives 0xFFFF, 0x06 gives 2.
std::uint16_t sMissile(Reader& r)
{
    const std::uint8_t b = r.byte();
    if (b & 0x80)
        return 0xFFFF;
    return static_cast<std::uint16_t>(b & 0x40 ? r.word() : b % 4);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ClientMissileFuzzWorld* world = size >= 4 ? ClientMissileFuzzStart() : nullptr;
    auto* row = world ? const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(1)) : nullptr;
    if (!row)
        return 0;
    // Copied once, before any field is changed, and written back at both ends of a run, so one
    // input's row never leaks into the next.
    static const SkillsRecord saved = *row;
    static std::int32_t calcs[sizeof kCalcs / sizeof kCalcs[0]];
    // Compiled on the first run only; the row's calc fields below are then filled with these
    // stored results, not with text.
    static const bool compiled = []
    {
        for (std::size_t i = 0; i < sizeof kCalcs / sizeof kCalcs[0]; ++i)
            DataTblsSkillCalcCompile(kCalcs[i], &calcs[i], 0, 4, 0, 0);
        return true;
    }();
    (void)compiled;
    *row = saved;
    ClientSkillsReset();
    Reader r{data, size};
    for (std::uint16_t* m : {&row->wCltmissilea, &row->wCltmissileb, &row->wCltmissilec, &row->wCltmissiled})
        *m = sMissile(r);
    for (auto& c : row->nCalc)
        c = calcs[r.byte() % 10];
    for (auto& c : row->nCltcalc)
        c = calcs[r.byte() % 10];
    row->nAurarangecalc = calcs[r.byte() % 10];
    for (auto& p : row->nParam)
        p = static_cast<std::int16_t>(r.word());
    for (auto& f : row->flags)
        f = r.byte();
    row->nMonanim = r.byte() % 16;
    CUnit* player = world->player;
    CUnit* monster = FindUnit(2, CUNIT_MONSTER);
    for (int step = 0; step < 64 && r.more(); ++step)
    {
        // An odd byte picks the player, who also stands in when the monster is not found.
        CUnit* unit = r.byte() & 1 || !monster ? player : monster;
        const std::int32_t level = r.byte() & 1 ? r.byte() : r.word();
        // The skill is added only where it is lacking, then looked up again because `used` is
        // written through below.
        if (!CSkillsGetSkill(unit, 1))
            CSkillsSetBaseLevel(unit, 1, 1, 0);
        CSkill* used = CSkillsGetSkill(unit, 1);
        CSkillsSetUsedSkill(unit, used);
        // Each low bit switches on one independent change: 1 the unit's target, 2 the skill's
        // record words, 4 its flags, 8 the mode, 16 a state. So 0x05 changes target and flags
        // only.
        const std::uint8_t aim = r.byte();
        if (aim & 1)
            unit->targetType = r.byte() % 8, unit->targetId = r.byte() % 4;
        else
            unit->targetType = 6, unit->targetId = 0;
        // The signed byte divided by 4 gives -32 to 31, so points run from -12 to 51 and may be
        // negative.
        unit->pointX = 20 + static_cast<std::int8_t>(r.byte()) / 4;
        unit->pointY = 20 + static_cast<std::int8_t>(r.byte()) / 4;
        if (aim & 2)
            used->targetId = static_cast<std::int16_t>(r.word()), used->targetType = r.byte(),
            used->secondId = r.byte();
        if (aim & 4)
            used->flags = r.byte() & 0x3;
        if (aim & 8)
            unit->mode = r.byte() % 20;
        unit->animPos = (r.byte() % 48) << 8;
        // Only states 12 and 22 are set here, the same two the cleanup clears; a new one must be
        // added in both places.
        if (aim & 16)
            CUnitSetStateBit(unit, r.byte() & 1 ? 12 : 22, true);
        const std::uint8_t kind = r.byte();
        const ClientSkillFn fn =
            kind & 1 ? ClientSkillsGetStartFn(kStarts[r.byte() % 20]) : ClientSkillsGetDoFn(kDos[r.byte() % 39]);
        if (fn)
            fn(unit, 1, level);
        if (kind & 2)
            ClientSkillsCreateTrailMissile(unit);
        // Updating on odd bytes only lets several steps pile up missiles before the units next
        // advance.
        if (r.byte() & 1)
            CUnitUpdateAll();
        if (ClientMissileCount() > CLIENT_MISSILE_MAX)
            std::abort();
    }
    for (CUnit* u : {player, monster})
        if (u)
        {
            // Undo what the steps left on both units, so that the next input does not inherit it.
            CSkillsSetUsedSkill(u, nullptr);
            ClientSkillsReleaseSpawnPoint(u);
            for (int s : {12, 22})
                CUnitSetStateBit(u, s, false);
            u->mode = 1;
        }
    *row = saved;
    return 0;
}
