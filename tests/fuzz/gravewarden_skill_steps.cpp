// Fuzz target: the gravecaller's and the warden's start and do functions (start 18-25, do
// 30-37 and 86) over a sample row whose client columns are rewritten within their types, levels
// 0-65535, targets that are living, dead, charged or missing and scratch values the server's
// messages could leave, stepped 64 frames with the movement step's trail and the charge's loop.
// Nothing may stop the client and the live missiles stay within their bound.
#include <cstdint>
#include <cstdlib>

#include "client/skills/client_skills.h"
#include "client/skills/skill_unit_hooks.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "client_missile_world.h"
#include "tables/skills.h"

namespace
{
// The input is read front to back as a script. It first rewrites columns of skill row 1; then each
// step picks the player or the monster, sets its used skill, target, states and level, and calls
// one start or do function on it. Optional charge, movement and update calls follow on the same
// world, so a step meets what earlier ones left. Reads past the end give 0, so a step cut short
// still finishes.
struct Reader
{
    const std::uint8_t* data;
    std::size_t size, at = 0;
    bool more() const { return at < size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
    std::int32_t dword()
    {
        // Read in a statement of its own, so the low half is taken before the high half.
        const std::uint32_t v = word();
        return static_cast<std::int32_t>(v | static_cast<std::uint32_t>(word()) << 16);
    }
};
constexpr int kStarts[] = {18, 19, 20, 21, 22, 23, 24, 25};
constexpr int kDos[] = {30, 31, 32, 33, 34, 35, 36, 37, 86};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ClientMissileFuzzWorld* world = size >= 4 ? ClientMissileFuzzStart() : nullptr;
    auto* row = world ? const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(1)) : nullptr;
    if (!row)
        return 0;
    // Copied once, on the first input to get this far, and written back before and after each run,
    // so edits to the row do not build up between inputs.
    static const SkillsRecord saved = *row;
    *row = saved;
    ClientSkillsReset();
    Reader r{data, size};
    row->wCltmissilea = r.byte() & 1 ? r.word() : 0xFFFF;
    row->wCltmissileb = r.byte() & 1 ? r.word() : 0xFFFF;
    row->wCltmissilec = r.byte() & 1 ? r.word() : 0xFFFF;
    row->wTgtsound = r.word();
    row->wDosoundA = r.word();
    row->nParam[0] = r.dword();
    row->wSrvdofunc = r.byte() & 1 ? 67 : r.word();
    row->nSeqnum = r.byte();
    for (auto& f : row->flags)
        f = r.byte();
    CUnit* player = world->player;
    CUnit* monster = FindUnit(2, CUNIT_MONSTER);
    for (int step = 0; step < 64 && r.more(); ++step)
    {
        CUnit* unit = r.byte() & 1 || !monster ? player : monster;
        CSkill* rec = CSkillsSetBaseLevel(unit, 1, 1, 0);
        if (!CSkillsGetUsedSkill(unit))
            CSkillsSetUsedSkill(unit, rec);
        // The extra byte is taken only when a skill is in use, so the meaning of later bytes
        // depends on the unit's state.
        if (CSkill* used = CSkillsGetUsedSkill(unit); used && r.byte() & 1)
        {
            used->flags = r.word();
            used->targetId = r.dword(), used->targetType = r.dword(), used->secondId = r.dword();
        }
        const std::uint8_t aim = r.byte();
        // An odd aim gives type 1, 3, 5 or 7 (11 gives 3); an even one gives 6.
        unit->targetType = aim & 1 ? aim % 8 : 6;
        unit->targetId = r.byte() % 4;
        // The signed byte is halved to -64 to 63, so the coordinate runs from -44 to 83.
        unit->pointX = 20 + static_cast<std::int8_t>(r.byte()) / 2;
        unit->pointY = 20 + static_cast<std::int8_t>(r.byte()) / 2;
        if (monster && r.byte() & 1)
            monster->mode = r.byte() & 1 ? 12 : 1;
        if (monster)
            CUnitSetStateBit(monster, 54, r.byte() & 1);
        CUnitSetStateBit(unit, 22, r.byte() & 1);
        const std::int32_t level = r.byte() & 1 ? r.byte() : r.word();
        const std::uint8_t what = r.byte();
        // Bit 0 picks the table and the other bits the place in it: 17 is odd and 8 % 8 is 0, so
        // start 18 runs; 16 is even and 8 % 9 is 8, so do 86 runs.
        if (what & 1)
            ClientSkillsGetStartFn(kStarts[(what >> 1) % 8])(unit, 1, level);
        else
            ClientSkillsGetDoFn(kDos[(what >> 1) % 9])(unit, 1, level);
        if (r.byte() & 1)
            ClientSkillsEndCharge(unit, 1);
        if (CPlayerPath* path = CUnitGetPath(unit); path && r.byte() & 1)
            CUnitMoveStep(unit);
        if (r.byte() & 1)
            CUnitUpdateAll();
        if (ClientMissileCount() > CLIENT_MISSILE_MAX)
            std::abort();
    }
    CSkillsSetUsedSkill(player, nullptr);
    if (monster)
        CSkillsSetUsedSkill(monster, nullptr);
    *row = saved;
    return 0;
}
