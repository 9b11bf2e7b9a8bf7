// Fuzz target: the ranger's and the volley effects' start and do functions over a sample row
// whose client columns take random values of their types (missiles, calcs, sounds, overlays,
// states, params), levels 0 to 65535, and targets that are there, gone, dead, of another type
// or a point; the skill record's words random too; 64 frames stepped after. Nothing may stop
// the client, and the live missiles stay within their bound.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "client/looks/unit_overlay.h"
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
};
constexpr int kStarts[] = {11, 12, 13, 14, 53, 45};
constexpr int kDos[] = {16, 17, 18, 19, 20, 21, 22, 67, 68, 69, 90, 91, 92};
constexpr std::int32_t kSkill = 1;

// A calc among a fixed few (none, constants small and huge, negative, level formulas): compiled
// once, so that long runs do not grow the calc code.
std::int32_t sCalc(Reader& r)
{
    static const std::vector<std::int32_t> calcs = []
    {
        std::vector<std::int32_t> out{-1};
        for (const char* text : {"0", "1", "2", "3", "7", "64", "65535", "-5", "lvl", "lvl*lvl", "lvl*300"})
        {
            std::int32_t calc = -1;
            DataTblsSkillCalcCompile(text, &calc, 0, 4, 0, 0);
            out.push_back(calc);
        }
        return out;
    }();
    return calcs[r.byte() % calcs.size()];
}
std::uint16_t sMaybe(Reader& r, std::uint16_t bound) { return r.byte() & 1 ? r.word() % bound : 0xFFFF; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ClientMissileFuzzWorld* world = size >= 4 ? ClientMissileFuzzStart() : nullptr;
    if (!world)
        return 0;
    auto* row = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(kSkill));
    if (!row)
        return 0;
    static const SkillsRecord saved = *row;
    *row = saved;
    ClientSkillsReset();
    Reader r{data, size};
    for (std::uint16_t* m : {&row->wCltmissilea, &row->wCltmissileb, &row->wCltmissilec})
        *m = sMaybe(r, 1000);
    for (std::uint16_t* s : {&row->wDosoundA, &row->wDosoundB, &row->wPrgsound})
        *s = sMaybe(r, 5000);
    row->wCltoverlaya = sMaybe(r, 400), row->wCltoverlayb = sMaybe(r, 400);
    row->wAurastate = sMaybe(r, 300);
    row->nAurarangecalc = sCalc(r);
    for (std::int32_t& c : row->nCalc)
        c = sCalc(r);
    for (std::int32_t& c : row->nCltcalc)
        c = sCalc(r);
    for (std::int32_t& p : row->nParam)
        p = static_cast<std::int16_t>(r.word());
    CUnit* player = world->player;
    CUnit* monster = FindUnit(2, CUNIT_MONSTER);
    CSkillsSetBaseLevel(player, kSkill, 1, 0);
    CSkill* used = CSkillsGetSkillByIdAndOwner(player, kSkill, -1);
    CSkillsSetUsedSkill(player, used);
    for (int step = 0; step < 16 && r.more(); ++step)
    {
        const std::uint8_t kind = r.byte();
        const std::int32_t level = r.word();
        switch (r.byte() % 6)
        {
        case 5: // a host's point anywhere in 32 bits
            player->targetType = 6, player->targetId = 0;
            player->pointX = static_cast<std::int32_t>(r.word() | static_cast<std::uint32_t>(r.word()) << 16);
            player->pointY = static_cast<std::int32_t>(r.word() | static_cast<std::uint32_t>(r.word()) << 16);
            break;
        case 0:
            player->targetType = CUNIT_MONSTER, player->targetId = 2;
            break;
        case 1:
            player->targetType = r.byte() % 8, player->targetId = r.byte();
            break;
        case 2:
            player->targetType = 6, player->targetId = 0;
            break;
        default:
            player->targetType = 6, player->targetId = 0;
            player->pointX = 20 + static_cast<std::int8_t>(r.byte()) / 2;
            player->pointY = 20 + static_cast<std::int8_t>(r.byte()) / 2;
            break;
        }
        if (monster)
            monster->mode = r.byte() & 1 ? 12 : 1;
        if (used && r.byte() & 1)
        {
            used->targetId = static_cast<std::int16_t>(r.word());
            used->targetType = r.byte() % 9 - 1;
            used->secondId = static_cast<std::int16_t>(r.word());
        }
        const ClientSkillFn fn = kind & 1 ? ClientSkillsGetStartFn(kStarts[(kind >> 1) % std::size(kStarts)])
                                          : ClientSkillsGetDoFn(kDos[(kind >> 1) % std::size(kDos)]);
        if (fn)
            fn(r.byte() & 3 ? player : (monster ? monster : player), kSkill, level);
        if (ClientMissileCount() > CLIENT_MISSILE_MAX)
            std::abort();
    }
    for (int frame = 0; frame < 64; ++frame)
    {
        CUnitUpdateAll();
        if (ClientMissileCount() > CLIENT_MISSILE_MAX)
            std::abort();
    }
    // The world lives on from input to input: it keeps no overlays.
    GfxRemoveAllUnitOverlays(player);
    if (monster)
        monster->mode = 1, GfxRemoveAllUnitOverlays(monster);
    CSkillsSetUsedSkill(player, nullptr);
    *row = saved;
    return 0;
}
