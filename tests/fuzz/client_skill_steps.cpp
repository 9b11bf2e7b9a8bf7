// Fuzz target: the client's skill start and do over random skill ids, levels, owners and
// function numbers (a sample row's start, do, progressive and item columns rewritten), the
// progressive and item events, and the five skill messages of the server with random fields,
// against the sample tables, a player and a monster; then frames. Nothing may stop the client
// and the live missiles stay within their bound.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "client/handlers/player_handlers.h"
#include "client/skills/client_skills.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "client_missile_world.h"
#include "tables/skills.h"

namespace
{
struct Reader
{
    const std::uint8_t* data;
    std::size_t size, at = 0;
    bool more() const { return at < size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
    std::int32_t dword()
    {
        const std::uint32_t v = word();
        return static_cast<std::int32_t>(v | static_cast<std::uint32_t>(word()) << 16);
    }
};
constexpr int kMessageLength[5] = {8, 16, 17, 24, 8};
using Handler = void (*)(const std::uint8_t*, int);
constexpr Handler kHandlers[5] = {SCmdSkillEffect, SCmdSkillCastOnUnit, SCmdSkillCastAtXY, SCmdSkillMissileEffect,
                                  SCmdSkillEvent};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ClientMissileFuzzWorld* world = size >= 4 ? ClientMissileFuzzStart() : nullptr;
    if (!world)
        return 0;
    auto* row = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(1));
    if (!row)
        return 0;
    static const SkillsRecord saved = *row;
    *row = saved;
    ClientSkillsReset();
    Reader r{data, size};
    row->wCltstfunc = r.word() % 80;
    row->wCltdofunc = r.word() % 140;
    for (auto& f : row->wCltprgfunc)
        f = r.word() % 140;
    row->wItemCltEffect = r.word() % 140;
    row->wCltmissile = r.byte() & 1 ? r.word() : 0xFFFF;
    for (auto& f : row->flags)
        f = r.byte();
    row->nLineofsight = r.byte() % 8;
    row->wAurastate = r.word();
    row->wAurastat[0] = r.word();
    CUnit* player = world->player;
    for (int step = 0; step < 64 && r.more(); ++step)
    {
        const std::uint8_t kind = r.byte();
        const std::int32_t skill = r.byte() & 1 ? 1 : r.word();
        const std::int32_t level = r.byte() & 1 ? r.byte() : r.dword();
        CUnit* unit = r.byte() & 1 ? player : FindUnit(2, CUNIT_MONSTER);
        if (!unit)
            unit = player;
        unit->pointX = 20 + static_cast<std::int8_t>(r.byte()) / 4;
        unit->pointY = 20 + static_cast<std::int8_t>(r.byte()) / 4;
        switch (kind % 7)
        {
        case 0:
            ClientSkillsStartSkill(unit, skill, r.byte() & 1 ? -1 : r.dword(), level);
            break;
        case 1:
            ClientSkillsDoSkill(unit, skill, level, r.word());
            break;
        case 2:
            ClientSkillsDoEventSkillOnUnit(unit, skill, level, FindUnit(r.byte() % 3, r.byte() % 8), r.word());
            break;
        case 3:
            ClientSkillsDoChargedProgressEvent(unit, nullptr, skill, level, r.dword(), r.dword(), r.byte());
            break;
        case 4:
            ClientSkillsDoProgressEvent(unit, nullptr, skill, level, r.dword(), r.dword(), r.byte());
            break;
        default:
        {
            const int which = r.byte() % 5;
            std::vector<std::uint8_t> m(static_cast<std::size_t>(kMessageLength[which]));
            for (auto& b : m)
                b = r.byte();
            // Small unit ids and types, so the messages find the units.
            if (r.byte() & 1)
                m[1] &= 1, m[2] &= 3, m[3] = m[4] = m[5] = 0;
            kHandlers[which](m.data(), static_cast<int>(m.size()));
            break;
        }
        }
        if (r.byte() & 1)
            CUnitUpdateAll();
        if (ClientMissileCount() > CLIENT_MISSILE_MAX)
            std::abort();
    }
    CSkillsSetUsedSkill(player, nullptr);
    *row = saved;
    return 0;
}
