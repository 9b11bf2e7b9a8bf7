// The charge's afterimages: up to two copies of the running unit a frame behind each other,
// spaced along its run on screen and drawn in painter's order around the unit itself.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "client/act/state_outlets.h"
#include "client/skills/client_skills.h"
#include "client/skills/skill_unit_hooks.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"

namespace
{
constexpr std::int64_t kSpacing = 15;

// The path's step this frame on screen, in 1/65536 pixels; zero when it stands.
void sScreenStep(const CPlayerPath& p, std::int64_t* sx, std::int64_t* sy)
{
    *sx = *sy = 0;
    if (!p.active)
        return;
    const std::int64_t dx = (std::int64_t{p.targetX} << 16 | 0x8000) - p.px;
    const std::int64_t dy = (std::int64_t{p.targetY} << 16 | 0x8000) - p.py;
    const double dist = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    if (dist < 1)
        return;
    const double mx = dx * (p.velocity / dist), my = dy * (p.velocity / dist);
    *sx = static_cast<std::int64_t>((mx - my) * 16), *sy = static_cast<std::int64_t>((mx + my) * 8);
}
} // namespace

void ClientSkillsDrawAfterimages(CUnit* unit, std::uint32_t arg, int front)
{
    const CSkill* rec = unit ? CSkillsGetUsedSkill(unit) : nullptr;
    const CPlayerPath* path = rec ? CUnitGetPath(unit) : nullptr;
    if (!path)
        return;
    std::int64_t sx = 0, sy = 0;
    sScreenStep(*path, &sx, &sy);
    // Moving down the screen the copies lie above the unit and go before it; moving up, after.
    if (front ? sy < 0 : sy >= 0)
        return;
    const std::int64_t ax = std::llabs(sx), ay = std::llabs(sy);
    const std::int64_t length = 2 * std::max(ax, ay) + std::min(ax, ay);
    const std::int64_t q = length > 1 ? length / 2 : 1;
    const std::int64_t ox = kSpacing * sx / q, oy = kSpacing * sy / q;
    const std::int32_t count = std::min(rec->secondId, 2);
    if (count < 1)
        return;
    std::int32_t* pos = unit->player ? &unit->player->animPos : &unit->animPos;
    const CMonsterData* md = unit->player ? nullptr : CMonsterGetData(unit);
    // The frame before the first is the mode's last.
    const std::int32_t frames = std::max((unit->player ? unit->player->animLength
                                          : md         ? md->animLength
                                                       : 256) >>
                                             8,
                                         1);
    const std::int32_t saved = *pos;
    const std::int64_t x = (std::int64_t{unit->x} - unit->y) * 16, y = (std::int64_t{unit->x} + unit->y) * 8;
    for (std::int32_t k = 1; k <= count; ++k)
    {
        const std::int32_t frame = *pos >> 8;
        *pos = (frame > 0 ? frame - 1 : frames - 1) << 8 | (*pos & 0xFF);
        const std::int64_t back = front ? count - k + 1 : k;
        StateDrawUnit(unit, arg, static_cast<std::int32_t>(x - back * ox),
                      static_cast<std::int32_t>(y - back * oy), true, false);
        ClientSkillsTraceLine("afterimage %u at %lld %lld step %lld %lld", unit->id,
                              static_cast<long long>(-back * ox), static_cast<long long>(-back * oy),
                              static_cast<long long>(sx), static_cast<long long>(sy));
    }
    *pos = saved;
}
