// Fuzz target: the charged, scattered, ring, wall and shower effects over random skill rows (a
// sample row's client columns rewritten within their types: the start and do numbers of these
// effects, missiles, calcs from a set with huge ones and one growing with the level, state and
// stat), levels 0 to 65535, targets present or not, the held and trail states on or off and
// the hit events of return fire, stepped 64 frames. Nothing may stop the client and the live
// missiles stay within their bound.
#include <cstdint>
#include <cstdlib>

#include "client/looks/unit_overlay.h"
#include "client/skills/client_skills.h"
#include "client/skills/skill_unit_hooks.h"
#include "client/skills/wall_ring_effects.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "client_missile_world.h"
#include "tables/missiles.h"
#include "tables/overlay.h"
#include "tables/skills.h"

namespace
{
// Hands out the input in order and gives 0 once it is spent, so a short input still fills the
// whole row and finishes the step it has begun.
struct Reader
{
    const std::uint8_t* data;
    std::size_t size, at = 0;
    bool more() const { return at < size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
};
constexpr std::uint16_t kStarts[] = {5, 6, 7, 8, 9, 10, 15, 16, 17};
constexpr std::uint16_t kDos[] = {3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                  15, 23, 24, 25, 26, 27, 28, 29, 83, 84, 87, 96};
constexpr const char* kCalcs[] = {"0", "1", "2", "5", "16", "64", "-3", "ln12", "2500", "65535"};

// Spends one byte on a calc. Slot 0 holds -1 and the ten texts fill slots 1 to 10, so byte 8 or 19
// (both 8 modulo 11) picks "ln12", and byte 11 wraps to the -1.
std::int32_t sCalc(Reader& r)
{
    static std::int32_t compiled[sizeof kCalcs / sizeof *kCalcs + 1];
    // A static initialiser compiles the texts on the first call only; later inputs reuse the
    // results.
    static const bool ready = []
    {
        compiled[0] = -1;
        for (std::size_t i = 0; i < sizeof kCalcs / sizeof *kCalcs; ++i)
            DataTblsSkillCalcCompile(kCalcs[i], &compiled[i + 1], 0, 4, 0, 0);
        return true;
    }();
    (void)ready;
    return compiled[r.byte() % (sizeof compiled / sizeof *compiled)];
}

// An odd byte gives 0xFFFF. Otherwise bit 1 narrows the pick to 800 to 811 (bytes 2, 15 give 803),
// and without it the id may run up to three past the table's last row.
std::uint16_t sMissile(Reader& r)
{
    const std::uint8_t b = r.byte();
    if (b & 1)
        return 0xFFFF;
    return static_cast<std::uint16_t>(b & 2 ? 800 + r.byte() % 12 : r.word() % (DataTblsGetMissilesCount() + 4));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ClientMissileFuzzWorld* world = size >= 4 ? ClientMissileFuzzStart() : nullptr;
    if (!world)
        return 0;
    // The table's own row is edited in place, so client code that looks up skill 1 meets the
    // random columns.
    auto* row = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(1));
    if (!row)
        return 0;
    // Copied once, on the first input to get here and before any column is rewritten; later inputs
    // start from this same copy.
    static const SkillsRecord saved = *row;
    *row = saved;
    ClientSkillsReset();
    Reader r{data, size};
    for (auto& f : row->flags)
        f = r.byte();
    row->wCltmissilea = sMissile(r), row->wCltmissileb = sMissile(r), row->wCltmissilec = sMissile(r);
    row->wPrgoverlay = r.byte() & 1 ? 0xFFFF : r.word() % 64;
    row->wPrgsound = r.byte() & 1 ? 0xFFFF : r.word();
    row->wCltoverlaya = r.byte() & 1 ? 0xFFFF : r.word() % 64;
    // Half the time the state is 12, the same one each step switches on or off below.
    row->wAurastate = r.byte() & 1 ? 12 : r.word() % 300;
    row->wAurastat[0] = r.word() % 400;
    row->nSeqinput = r.byte();
    for (std::int32_t* c : {&row->nCalc[0], &row->nPrgcalc[0], &row->nPrgcalc[1], &row->nPrgcalc[2],
                            &row->nAurarangecalc, &row->nCltcalc[0], &row->nCltcalc[1], &row->nCltcalc[2]})
        *c = sCalc(r);
    row->nParam[1] = static_cast<std::int16_t>(r.word());
    row->nParam[3] = static_cast<std::int16_t>(r.word());
    CUnit* player = world->player;
    // The player needs skill 1 in its list before it can be made the used skill.
    CSkillsSetUsedSkill(player, CSkillsSetBaseLevel(player, 1, 1, 0));
    for (int step = 0; step < 64 && r.more(); ++step)
    {
        const std::uint8_t kind = r.byte();
        const std::int32_t level = r.word();
        // The monster may be gone, in which case the player stands in.
        CUnit* unit = r.byte() & 1 ? player : FindUnit(2, CUNIT_MONSTER);
        if (!unit)
            unit = player;
        const std::uint8_t aim = r.byte();
        // The low four bits choose between sensible and raw targets: aim 5 is the monster with id
        // 2, aim 10 a player with id 1, and aim 0 reads both type and id from the input, so they
        // may match no unit.
        unit->targetType = aim & 1 ? CUNIT_MONSTER : aim & 2 ? CUNIT_PLAYER : r.byte();
        unit->targetId = aim & 4 ? 2 : aim & 8 ? 1 : r.word();
        // Halving a signed byte gives -64 to 63, so points fall between -44 and 83, on both sides
        // of zero.
        unit->pointX = aim & 16 ? 0 : 20 + static_cast<std::int8_t>(r.byte()) / 2;
        unit->pointY = 20 + static_cast<std::int8_t>(r.byte()) / 2;
        CSkillsGetList(unit)->param = r.byte();
        if (r.byte() & 1)
            ClientSkillsSetStateStat(unit, row->wAurastate, row->wAurastat[0], r.byte() % 8);
        CUnitSetStateBit(unit, 12, r.byte() & 1);
        if (r.byte() & 1)
        {
            CUnitSetStateBit(unit, 13, true);
            ClientSkillsSetStateStat(unit, 13, 350, r.byte() & 1 ? 1 : r.word());
            ClientSkillsSetStateStat(unit, 13, 351, r.word());
            if (CPlayerPath* path = CUnitGetPath(unit))
                path->crossed = true;
        }
        switch (kind % 4)
        {
        case 0:
            if (ClientSkillFn fn = ClientSkillsGetStartFn(kStarts[r.byte() % (sizeof kStarts / sizeof *kStarts)]))
                fn(unit, 1, level);
            break;
        case 1:
            if (ClientSkillFn fn = ClientSkillsGetDoFn(kDos[r.byte() % (sizeof kDos / sizeof *kDos)]))
                fn(unit, 1, level);
            break;
        case 2:
        {
            // A missile of the row hits the unit: return fire answers it at its owner.
            MissileCreateParams p;
            p.flags = MISSILE_F_AT_XY;
            // The owner is the other one of the pair, and is null when the player is hit and the
            // monster is gone.
            p.owner = unit == player ? FindUnit(2, CUNIT_MONSTER) : player;
            // Unlike the row's missile columns, this class stays inside the table.
            p.classId = r.word() % DataTblsGetMissilesCount();
            p.x = unit->x + 1, p.y = unit->y;
            if (CUnit* m = CreateClientMissile(p))
                ClientSkillsReturnFire(r.byte() % 2, unit, m, 0, r.byte() & 1 ? 1 : r.word(), level);
            break;
        }
        default:
            ClientSkillsBeforeMove(unit);
            break;
        }
        // Frames advance on odd bytes only, so several effects can pile up before one update.
        if (r.byte() & 1)
            CUnitUpdateAll();
        // Checked after each step, so a breach stops at the step that caused it.
        if (ClientMissileCount() > CLIENT_MISSILE_MAX)
            std::abort();
    }
    for (CUnit* u : {player, FindUnit(2, CUNIT_MONSTER)})
        if (u)
        {
            ClientSkillsDropStateList(u, 12), ClientSkillsDropStateList(u, 13);
            // Reads the state from the rewritten row, so this cleanup has to come before the row
            // is restored.
            ClientSkillsDropStateList(u, row->wAurastate);
            CUnitSetStateBit(u, 12, false), CUnitSetStateBit(u, 13, false);
            u->targetType = 6, u->targetId = 0;
            for (std::int32_t o = 0; o < DataTblsGetOverlayCount(); ++o)
                GfxRemoveUnitOverlay(u, o);
        }
    CSkillsSetUsedSkill(player, nullptr);
    *row = saved;
    return 0;
}
