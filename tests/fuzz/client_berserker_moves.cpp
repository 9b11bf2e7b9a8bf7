// Fuzz target: the berserker's client skills over a sample row whose client columns are
// rewritten within their types (start 26-31, do 38-45, missiles a-c, InTown, the end's
// srvdofunc), levels 0-65535, targets that are missing, alive, dead or the unit itself, the
// server's 0xA5, deaths, removals and placings, stepped 64 frames. Nothing may stop the
// client, and no spot may stay held by a unit that is gone or dead.
#include <cstdint>
#include <cstdlib>

#include "client/looks/particle_motion.h"
#include "client/looks/unit_overlay.h"
#include "client/handlers/player_handlers.h"
#include "client/skills/client_skills.h"
#include "client/units/unit_data.h"
#include "client/units/unit_modes.h"
#include "client/units/unit_reservations.h"
#include "client/units/unit_store.h"
#include "client_missile_world.h"
#include "tables/skills.h"

namespace
{
constexpr std::int32_t kRow = 600;
constexpr std::uint16_t kEnds[4] = {0, 76, 77, 78};

struct Reader
{
    const std::uint8_t* data;
    std::size_t size, at = 0;
    bool more() const { return at < size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
};

void sCheckSpots()
{
    for (std::int32_t i = 0; i < CUnitReservationCount(); ++i)
    {
        const CUnitReservation* r = CUnitReservationAt(i);
        const CUnit* u = FindUnit(r->unitId, r->unitType);
        const bool dead = u && (u->mode == 0 || u->mode == (u->type == CUNIT_MONSTER ? 12 : 17));
        if (!u || dead)
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ClientMissileFuzzWorld* world = size >= 4 ? ClientMissileFuzzStart() : nullptr;
    auto* row = world ? const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(kRow)) : nullptr;
    if (!row)
        return 0;
    static const SkillsRecord saved = *row;
    *row = saved;
    ClientSkillsReset();
    Reader r{data, size};
    row->wCltstfunc = static_cast<std::uint16_t>(26 + r.byte() % 6);
    row->wCltdofunc = static_cast<std::uint16_t>(38 + r.byte() % 8);
    row->wCltmissilea = r.word(), row->wCltmissileb = r.word(), row->wCltmissilec = r.word();
    row->wSrvdofunc = kEnds[r.byte() % 4];
    const std::uint8_t inTown = static_cast<std::uint8_t>(1u << (SKILLS_FLAG_IN_TOWN % 8));
    row->flags[SKILLS_FLAG_IN_TOWN / 8] = r.byte() & 1 ? row->flags[SKILLS_FLAG_IN_TOWN / 8] | inTown
                                                       : row->flags[SKILLS_FLAG_IN_TOWN / 8] & ~inTown;
    CUnit* player = world->player;
    for (int step = 0; step < 64 && r.more(); ++step)
    {
        CUnit* monster = FindUnit(2, CUNIT_MONSTER);
        if (!monster)
        {
            monster = CUnitCreateMonsterUnit(2, 0, 30, 20, 1, false);
            if (monster)
                monster->room = world->rooms.rooms[0].get(), monster->flags1 |= CUNIT_F1_ATTACKABLE | 0x8;
        }
        CUnit* unit = r.byte() & 1 || !monster ? player : monster;
        const std::int32_t level = r.word();
        SkillStartRequest q;
        q.skill = kRow, q.level = level;
        const std::uint8_t kind = r.byte();
        switch (kind % 8)
        {
        case 0:
            q.a = static_cast<std::uint32_t>(unit->x + static_cast<std::int8_t>(r.byte()) / 4);
            q.b = static_cast<std::uint32_t>(unit->y + static_cast<std::int8_t>(r.byte()) / 4);
            SkillsStartSkillAtPoint(unit, q);
            break;
        case 1:
        {
            CUnit* target = r.byte() & 1 ? player : monster;
            // Through the client's own mode change, which gives back a dying unit's spots.
            if (target && (r.byte() & 1))
                CUnitSetMode(target, r.byte() & 1 ? 12 : 1);
            q.a = target ? target->type : 6, q.b = target ? target->id : 0;
            SkillsStartSkillAtUnit(unit, q);
            break;
        }
        case 2:
            ClientSkillsDoSkill(unit, kRow, level, 0);
            break;
        case 3:
        {
            std::uint8_t m[8] = {0xA5, static_cast<std::uint8_t>(unit->type)};
            m[2] = static_cast<std::uint8_t>(unit->id);
            m[6] = static_cast<std::uint8_t>(kRow), m[7] = static_cast<std::uint8_t>(kRow >> 8);
            SCmdSkillEvent(m, 8);
            break;
        }
        case 4:
            if (unit == monster)
                CUnitSetMode(monster, 12);
            break;
        case 5:
            if (unit == monster)
                RemoveUnit(2, CUNIT_MONSTER);
            break;
        case 6:
            ResyncUnitPosition(unit, 20 + r.byte() % 60, 5 + r.byte() % 30, 0, 0, 0);
            break;
        default:
            if (CSkill* used = CSkillsGetUsedSkill(unit))
                used->flags |= r.byte() & 0x3;
            break;
        }
        CUnitUpdateAll();
        sCheckSpots();
        if (ClientMissileCount() > CLIENT_MISSILE_MAX)
            std::abort();
    }
    // A monster that went is made again; the next input starts with both units standing.
    if (FindUnit(2, CUNIT_MONSTER))
        RemoveUnit(2, CUNIT_MONSTER);
    CSkillsSetUsedSkill(player, nullptr);
    CUnitReleaseSpots(player);
    // The world outlives the inputs: what a landing hung on the player goes with each one.
    GfxRemoveAllUnitOverlays(player);
    ParticleMotionFree(player);
    player->mode = 1;
    player->x = player->y = 20;
    player->room = world->rooms.rooms[0].get();
    *row = saved;
    return 0;
}
