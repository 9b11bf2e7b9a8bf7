/*
 * Moves units along a 3-D offset one frame at a time and derives the screen offsets they are drawn
 * at. Records sit in one map keyed by unit address: a setter has no effect before
 * ParticleMotionCreate, and without ParticleMotionFree a later unit at the same address would find
 * the old motion. ParticleMotionUpdate integrates first, then applies one rule: bouncing goes
 * before following, and following before the stop point. Once MOTION_FINISHED is set, updates
 * leave the record alone until ParticleMotionSetFlag8 or a new create clears it.
 */
#include "client/looks/particle_motion.h"

#include <memory>
#include <unordered_map>

#include "client/act/state_outlets.h"
#include "client/missiles/client_missile.h"
#include "client/units/unit_store.h"
#include "levels/dungeon.h"

namespace
{
constexpr int kRawShift = 11;
constexpr std::int32_t kDefaultArcGravity = -4096;
constexpr std::int32_t kMonsterDeath = 0, kMonsterDead = 12;
constexpr std::int32_t kFollowComponent = 14;

// The map holds pointers so that a record keeps its address while other units come and go; a
// pointer from GfxGetMotionRecord stays good until that unit is freed.
std::unordered_map<const CUnit*, std::unique_ptr<ParticleMotion>>& sRecords()
{
    static std::unordered_map<const CUnit*, std::unique_ptr<ParticleMotion>> m;
    return m;
}

// Whole values must stay below 1,048,576 in size with the raw shift, or the product leaves 32
// bits.
void sSet3(std::int32_t* v, std::int32_t x, std::int32_t y, std::int32_t z, int shift)
{
    v[0] = x * (1 << shift), v[1] = y * (1 << shift), v[2] = z * (1 << shift);
}

// Follows the linked unit; false when this frame's update ends here.
bool sFollow(CUnit* unit, ParticleMotion* m)
{
    CUnit* linked = unit->type == CUNIT_MISSILE ? FindLinkedUnit(unit) : nullptr;
    if (!linked)
        return false;
    // Only monsters are followed: a missile linked to anything else stays where it is.
    if (linked->type != CUNIT_MONSTER || linked->mode == kMonsterDeath || linked->mode == kMonsterDead)
        return false;
    const ParticleMotion* lm = GfxGetMotionRecord(linked);
    // The linked monster's component 14 (its special layer) places the follower on its body.
    std::int32_t ox = 0, oy = 0;
    StateLayerFrameOffset(linked, kFollowComponent, &ox, &oy);
    m->screenX = ox + (lm ? lm->screenX : 0);
    m->screenHeight = oy + 10 + (lm ? lm->screenHeight : 0);
    std::int32_t x = m->screenX, y = m->screenY;
    DungeonScreenToSubtile(&x, &y);
    m->offset[0] = x, m->offset[1] = y;
    // Screen height grows downward and z upward, hence the sign: a height of 20 gives raw -40960,
    // which reads back as z -20.
    m->offset[2] = -m->screenHeight * 2048;
    return true;
}
} // namespace

ParticleMotion* GfxGetMotionRecord(const CUnit* unit)
{
    auto it = sRecords().find(unit);
    return it == sRecords().end() ? nullptr : it->second.get();
}

// Creating again zeroes the existing record in place, so motion, flags and stop point all start
// over.
void ParticleMotionCreate(CUnit* unit)
{
    if (!unit)
        return;
    auto& slot = sRecords()[unit];
    if (!slot)
        slot = std::make_unique<ParticleMotion>();
    *slot = ParticleMotion{};
}
void ParticleMotionFree(CUnit* unit) { sRecords().erase(unit); }
int ParticleMotionCount() { return static_cast<int>(sRecords().size()); }

// The shifted getters round down, not towards zero: raw -1 reads as -1, raw 2047 as 0.
#define MOTION_GET(name, expr)                                                                                    \
    std::int32_t name(const CUnit* unit)                                                                          \
    {                                                                                                             \
        const ParticleMotion* m = GfxGetMotionRecord(unit);                                                       \
        return m ? (expr) : 0;                                                                                    \
    }
MOTION_GET(ParticleMotionGetOffsetX, m->screenX)
MOTION_GET(ParticleMotionGetOffsetY, m->screenY)
MOTION_GET(ParticleMotionGetScreenY, m->screenHeight)
MOTION_GET(ParticleMotionGetX, m->offset[0] >> kRawShift)
MOTION_GET(ParticleMotionGetY, m->offset[1] >> kRawShift)
MOTION_GET(ParticleMotionGetZ, m->offset[2] >> kRawShift)
MOTION_GET(ParticleMotionGetRawZ, m->offset[2])
MOTION_GET(ParticleMotionGetBounceCount, m->bounces)
#undef MOTION_GET

void ParticleMotionSetOffset(CUnit* unit, std::int32_t x, std::int32_t y, std::int32_t z)
{
    if (ParticleMotion* m = GfxGetMotionRecord(unit))
        sSet3(m->offset, x, y, z, kRawShift);
}
// With whole set, 3 is stored as 6144; without it, 3 is taken as raw units per frame.
void ParticleMotionSetVelocity(CUnit* unit, std::int32_t x, std::int32_t y, std::int32_t z, bool whole)
{
    if (ParticleMotion* m = GfxGetMotionRecord(unit))
        sSet3(m->velocity, x, y, z, whole ? kRawShift : 0);
}
void ParticleMotionSetAcceleration(CUnit* unit, std::int32_t x, std::int32_t y, std::int32_t z, bool whole)
{
    if (ParticleMotion* m = GfxGetMotionRecord(unit))
        sSet3(m->acceleration, x, y, z, whole ? kRawShift : 0);
}
void ParticleMotionSetStop(CUnit* unit, std::int32_t x, std::int32_t y, std::int32_t z, bool)
{
    // The stop stays in whole units because the update compares it with offsets already shifted
    // down.
    if (ParticleMotion* m = GfxGetMotionRecord(unit))
        sSet3(m->stop, x, y, z, 0);
}
// Damping is the percentage of vertical speed kept at each contact.
void ParticleMotionStartBounce(CUnit* unit, std::int32_t bounces, std::int32_t damping)
{
    if (ParticleMotion* m = GfxGetMotionRecord(unit))
        m->flags |= MOTION_BOUNCING, m->bounces = bounces, m->damping = damping;
}
void ParticleMotionClearTimed(CUnit* unit)
{
    if (ParticleMotion* m = GfxGetMotionRecord(unit))
        m->flags &= ~MOTION_TIMED;
}
// Clears the sideways offset and velocity, so a sideways speed has to be set after this call,
// while a gravity of the caller's own has to be set before it.
void ParticleMotionStartArc(CUnit* unit, std::int32_t height, std::int32_t frames)
{
    ParticleMotion* m = GfxGetMotionRecord(unit);
    if (!m)
        return;
    m->flags |= MOTION_TIMED;
    // At least one frame, since the start speed is divided by this count.
    const std::int32_t n = frames > 1 ? frames : 1;
    m->frames = n;
    m->offset[0] = m->offset[1] = m->velocity[0] = m->velocity[1] = 0;
    m->offset[2] = height * (1 << kRawShift);
    if (m->acceleration[2] == 0)
        m->acceleration[2] = kDefaultArcGravity;
    // Solves height * 2048 + v * n + a * n * n / 2 = 0 for v. Height 0, 10 frames and the default
    // gravity give 20480, ten whole units per frame, and z is back at 0 on the eleventh update.
    // The product needs 64 bits: at the default gravity it outgrows 32 from 725 frames on.
    const std::int64_t a = m->acceleration[2];
    m->velocity[2] = static_cast<std::int32_t>((std::int64_t(height) * -2048 - (a * n * n) / 2) / n);
}
void ParticleMotionSetFollowLinked(CUnit* unit, bool on)
{
    if (ParticleMotion* m = GfxGetMotionRecord(unit))
        m->flags = on ? m->flags | MOTION_FOLLOW : m->flags & ~MOTION_FOLLOW;
}
void ParticleMotionFinish(CUnit* unit)
{
    if (ParticleMotion* m = GfxGetMotionRecord(unit))
        m->flags |= MOTION_FINISHED;
}
void ParticleMotionSetFlag8(CUnit* unit)
{
    if (ParticleMotion* m = GfxGetMotionRecord(unit))
        m->flags = (m->flags | MOTION_KEEP_ACTIVE) & ~MOTION_FINISHED;
}
// MOTION_KEEP_ACTIVE outweighs MOTION_FINISHED here, yet a finished record still no longer moves.
bool ParticleMotionIsActive(const CUnit* unit)
{
    const ParticleMotion* m = GfxGetMotionRecord(unit);
    return !m || !(m->flags & MOTION_FINISHED) || (m->flags & MOTION_KEEP_ACTIVE);
}
void ParticleMotionSetStopAbove(CUnit* unit, bool on)
{
    if (ParticleMotion* m = GfxGetMotionRecord(unit))
        m->flags = on ? m->flags | MOTION_STOP_ABOVE : m->flags & ~MOTION_STOP_ABOVE;
}

void ParticleMotionUpdate(CUnit* unit)
{
    ParticleMotion* m = GfxGetMotionRecord(unit);
    if (!m || (m->flags & MOTION_FINISHED))
        return;
    for (int i = 0; i < 3; ++i)
    {
        // The offset takes the old velocity before acceleration changes it; the arc's start speed
        // counts on this order.
        m->offset[i] += m->velocity[i];
        m->velocity[i] += m->acceleration[i];
    }
    if (m->flags & MOTION_TIMED)
    {
        // The count is tested before it drops, so 10 frames end on the eleventh update. The rules
        // below still run on that update.
        if (m->frames == 0)
        {
            m->flags |= MOTION_FINISHED;
            m->offset[0] = m->offset[1] = 0;
        }
        else
            --m->frames;
    }
    const std::int32_t z = m->offset[2] >> kRawShift;
    bool following = false;
    if (m->flags & MOTION_BOUNCING)
    {
        if (z <= m->stop[2])
        {
            // A fall of -10000 with damping 60 turns into a rise of 6000. The offset is then put
            // back on the stop height so the next frame starts from the surface.
            m->velocity[2] = -static_cast<std::int32_t>(std::int64_t(m->velocity[2]) * m->damping / 100);
            m->offset[2] = m->stop[2] * (1 << kRawShift);
            // With 2 bounces, the first two contacts use them up and the third finishes the
            // motion.
            if (m->bounces > 0)
                --m->bounces;
            else
                m->flags |= MOTION_FINISHED;
        }
    }
    else if (m->flags & MOTION_FOLLOW)
    {
        // Leaving here keeps the screen fields of the last frame.
        if (!sFollow(unit, m))
            return;
        following = true;
    }
    else
    {
        const std::int32_t p[3] = {m->offset[0] >> kRawShift, m->offset[1] >> kRawShift, z};
        bool stop = true;
        // All three axes must have passed the stop in the same frame. A fresh record has offset
        // and stop at 0, so it finishes on its first update if nothing moves it.
        for (int i = 0; i < 3; ++i)
            stop = stop && ((m->flags & MOTION_STOP_ABOVE) ? p[i] >= m->stop[i] : p[i] <= m->stop[i]);
        if (stop)
        {
            sSet3(m->offset, m->stop[0], m->stop[1], m->stop[2], kRawShift);
            m->flags |= MOTION_FINISHED;
        }
    }
    // sFollow has already written the screen fields from the linked monster; the conversion below
    // would overwrite them.
    if (following)
        return;
    std::int32_t sx = m->offset[0] >> kRawShift, sy = m->offset[1] >> kRawShift;
    DungeonSubtileToMapPos(&sx, &sy);
    m->screenX = sx, m->screenY = sy;
    m->screenHeight = -(m->offset[2] >> kRawShift);
}
