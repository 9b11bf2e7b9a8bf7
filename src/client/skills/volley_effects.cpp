// Volleys of missiles, a swarm that circles the unit outside towns, missiles that fall from
// the sky onto the target point, and a state overlay at the start.
#include "client/looks/unit_overlay.h"
#include "client/missiles/missile_kit.h"
#include "client/skills/skill_charges.h"
#include "client/skills/skill_effects.h"
#include "client/skills/skill_fx_kit.h"
#include "client/skills/volley_effects.h"
#include "client/effects/unit_sounds.h"
#include "gamesound/sound_instances.h"
#include "gamesound/sound_tables.h"
#include "levels/dungeon.h"
#include "tables/overlay.h"
#include "tables/seed.h"
#include "tables/states.h"

using namespace skill_fx;

namespace
{
// Entry i of both tables together is one point of a rough circle of radius 7, 45 degrees apart:
// entry 1 is (5, 5), about 7.07 from the centre. The tables must keep the same order.
constexpr std::int32_t kOrbitX[8] = {7, 5, 0, -5, -7, -5, 0, 5};
constexpr std::int32_t kOrbitY[8] = {0, 5, 7, 5, 0, -5, -7, -5};
constexpr std::int32_t kOrbitRounds = 3;

const SkillsRecord* sRow(std::int32_t skill) { return skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr; }
bool sIsOverlay(std::int32_t overlay) { return overlay >= 0 && overlay < DataTblsGetOverlayCount(); }

// The value below n the seed's next step gives (a mask for a power of two); 0 for n below 1.
std::int32_t sDraw(Seed* seed, std::int32_t n)
{
    // The seed steps before n is checked, so a draw costs one step whatever n is and later draws
    // keep their place in the sequence.
    const std::uint32_t v = SeedStep(seed);
    if (n < 1)
        return 0;
    const auto un = static_cast<std::uint32_t>(n);
    // With v = 13, n = 8 gives 13 & 7 = 5 and n = 6 gives 13 % 6 = 1.
    return static_cast<std::int32_t>((un & (un - 1)) == 0 ? v & (un - 1) : v % un);
}

void sNoTurn(CUnit* m)
{
    if (MissileGetData(m))
        PathSetCanTurn(missile_kit::Path(m), 0);
}

// Start 45: the overlay of the state the unit is in, or the plain one.
int sStartStateOverlay(CUnit* unit, std::int32_t skill, std::int32_t)
{
    const SkillsRecord* row = sRow(skill);
    if (!row)
        return 0;
    const std::int32_t state = Field(row->wAurastate), a = Field(row->wCltoverlaya), b = Field(row->wCltoverlayb);
    // The state must lie inside the states table before the unit is asked about it. Overlay a must
    // exist even when b would be shown, so a row with only b starts nothing.
    if (state < 0 || state >= DataTblsGetStatesCount() || !sIsOverlay(a))
        return 0;
    const std::int32_t overlay = sIsOverlay(b) && CUnitHasState(unit, state) ? b : a;
    GfxAddUnitOverlay(unit, overlay, 2, 0, 0, 0, 0, 0);
    return 1;
}
} // namespace

// n missiles from the unit at the target, each on a seeded path; the first may go straight.
int ClientSkillsFireVolley(CUnit* unit, std::int32_t n, std::int32_t classId, std::int32_t skill,
                           std::int32_t level, std::int32_t animSpeed, bool firstAtTarget, bool noTurn)
{
    std::int32_t tx = 0, ty = 0;
    SkillsGetTargetPosition(unit, &tx, &ty);
    // A zero on either axis counts as no target.
    if (!unit || tx == 0 || ty == 0)
        return 0;
    n = Count(n);
    const BoundWatch bound;
    if (firstAtTarget && n > 0)
    {
        // The straight missile uses up one of the n even if its creation fails. The seeded ones
        // still begin at argument 0: n = 5 gives one straight missile and arguments 0 to 3.
        if (CUnit* m = SkillsCreateMissileAtTarget(unit, classId, skill, level))
        {
            if (noTurn)
                sNoTurn(m);
            missile_kit::SetAnimSpeed(m, animSpeed);
        }
        --n;
    }
    MissileCreateParams p;
    // A volley that may not turn also asks for a random direction; sNoTurn then locks the path of
    // each missile once it exists.
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_XY | (noTurn ? MISSILE_F_RANDOM_DIRECTION : 0);
    p.owner = unit;
    p.x = unit->x, p.y = unit->y;
    p.targetX = tx, p.targetY = ty;
    p.classId = classId, p.skill = skill, p.level = level;
    p.callback = ClientSkillsSeededPathCallback;
    for (std::int32_t i = 0; i < n && !bound.Full(); ++i)
    {
        p.callbackArgument = static_cast<std::uint32_t>(i);
        if (CUnit* m = CreateClientMissile(p))
        {
            missile_kit::SetAnimSpeed(m, animSpeed);
            if (noTurn)
                sNoTurn(m);
        }
    }
    // Reports success once there was a target, even if the bound or failed creations left no
    // missile.
    return 1;
}

// One missile of the swarm at a seeded orbit point, moving along the orbit at a seeded height.
CUnit* ClientSkillsCreateOrbitMissile(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = sRow(skill);
    Seed* seed = ClientSkillsUnitSeed(unit);
    if (!row || !seed)
        return nullptr;
    // The seed is used in a fixed order: the orbit point, then the choice of missile if b is set,
    // then the height. Changing the order changes every later draw of this unit.
    const std::uint32_t r = SeedStep(seed) & 7;
    const std::int32_t a = Field(row->wCltmissilea), b = Field(row->wCltmissileb), c = Field(row->wCltmissilec);
    if (a < 0)
        return nullptr;
    std::int32_t missile = a;
    if (b >= 0)
    {
        const std::uint32_t v = SeedStep(seed);
        // With c set, a remainder of 0 picks b, 1 picks c and 2 picks a, so v = 7 gives c. Without
        // c an odd v keeps a and an even one picks b.
        if (c >= 0)
            missile = v % 3 == 1 ? c : v % 3 == 0 ? b : a;
        else
            missile = (v & 1) ? a : b;
    }
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_OFFSET;
    p.owner = unit;
    p.x = unit->x + kOrbitX[r], p.y = unit->y + kOrbitY[r];
    // The target is an offset, the orbit point turned by a quarter circle, so the missile leaves
    // along the tangent: from (7, 0) it heads for (0, -7), from (5, 5) for (5, -5).
    p.targetX = kOrbitY[r], p.targetY = -kOrbitX[r];
    p.classId = missile, p.level = level;
    CUnit* m = CreateClientMissile(p);
    if (!m)
        return nullptr;
    // The height is drawn only for a missile that was made, so a failed creation uses one seed
    // step fewer.
    SetMissileOffset(m, 0, 0, sDraw(seed, Calc(row->nCltcalc[1], skill, level)));
    // The two values receive the unit's position at creation, the centre the orbit point was
    // measured from.
    ClientMissileSetValue40(m, static_cast<std::uint32_t>(unit->x));
    ClientMissileSetValue44(m, static_cast<std::uint32_t>(unit->y));
    return m;
}

namespace
{
// Do 67 to 69: calc1 charged missiles.
int sVolley(CUnit* unit, std::int32_t skill, std::int32_t level, std::int32_t speed, bool first, bool noTurn)
{
    const SkillsRecord* row = sRow(skill);
    const std::int32_t missile = ClientSkillsGetChargedMissile(unit, skill);
    const std::int32_t n = row ? Calc(row->nCalc[0], skill, level) : 0;
    if (!IsMissile(missile) || n < 1)
        return 0;
    // Set only after the missile and the count pass. A volley that then finds no target returns 0
    // with the flag already set.
    unit->flags1 |= CUNIT_F1_DO_DONE;
    return ClientSkillsFireVolley(unit, n, missile, skill, level, speed, first, noTurn);
}
int sDoVolleyAimed(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    return sVolley(unit, skill, level, 512, true, false);
}
int sDoVolleySlow(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    return sVolley(unit, skill, level, 256, false, true);
}
int sDoVolleyFast(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    return sVolley(unit, skill, level, 512, false, true);
}

// The instance of a sound of id's group that plays at the unit; 0 none.
std::uint32_t sPlayingInGroup(CUnit* unit, std::int32_t id)
{
    // Comparing groups instead of ids also finds another sound of the same group that is already
    // playing for the unit.
    const std::int32_t group = GetSoundGroupId(id);
    for (SoundInstance* s = SoundInstanceListHead(); s; s = s->next)
    {
        // A stopped or finished instance may still be in the list; skipping it lets the caller
        // start a new sound.
        if (!s->inUse || s->stop || s->state == SOUND_FINISHED || GetSoundGroupId(s->soundId) != group)
            continue;
        for (std::int32_t i = 0; i < s->unitCount && i < SOUND_INSTANCE_MAX_UNITS; ++i)
            if (s->units[i] == unit)
                return s->number;
    }
    return 0;
}

// Do 90: the swarm circles the unit while it is out of town, its sound with it.
int sDoOrbitSwarm(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = sRow(skill);
    if (!row)
        return 0;
    // A unit without a room is treated as in town, so it gets neither swarm nor sound.
    const bool inTown = !unit->room || DungeonIsTownRoom(unit->room);
    // The sound is settled before the town return below, because that is the path on which a
    // playing sound has to be stopped. Looking for a playing instance first keeps repeated calls
    // from stacking copies.
    if (const std::int32_t sound = Field(row->wPrgsound); sound > 0)
    {
        const std::uint32_t playing = sPlayingInGroup(unit, sound);
        if (inTown && playing)
            UnitStopSound(playing, unit, 1);
        else if (!inTown && !playing)
            UnitSndPlay(sound, unit, 0);
    }
    if (inTown)
        return 0;
    const std::int32_t n = Count(Calc(row->nCltcalc[0], skill, level));
    const BoundWatch bound;
    // A count of 4 makes up to 12 missiles, each with its own draws from the seed.
    for (std::int32_t i = 0; i < kOrbitRounds * n && !bound.Full(); ++i)
        ClientSkillsCreateOrbitMissile(unit, skill, level);
    return 1;
}

// Do 91: two standing missiles on the target point; the second keeps the server's parameter.
int sDoStandingPair(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = sRow(skill);
    std::int32_t tx = 0, ty = 0;
    SkillsGetTargetPosition(unit, &tx, &ty);
    if (!row || tx == 0 || ty == 0)
        return 0;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY;
    p.x = tx, p.y = ty;
    p.owner = unit, p.skill = skill, p.level = level;
    // The two missiles are independent: a row with only one of them still places that one, and the
    // do returns 1 even with neither.
    if (const std::int32_t a = Field(row->wCltmissilea); IsMissile(a))
    {
        p.classId = a;
        CreateClientMissile(p);
    }
    if (const std::int32_t b = Field(row->wCltmissileb); IsMissile(b))
    {
        p.classId = b;
        if (CUnit* m = CreateClientMissile(p))
            ClientMissileSetValue40(m, static_cast<std::uint32_t>(ClientSkillsGetParam(unit)));
    }
    return 1;
}

// Do 92: missiles that come down onto the target point in cltcalc1 frames.
int sDoFalling(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = sRow(skill);
    if (!row)
        return 0;
    const std::int32_t range = Calc(row->nAurarangecalc, skill, level);
    // Kept in 64 bits so that the products and negations below cannot overflow before they are
    // narrowed.
    const std::int64_t a = Calc(row->nCltcalc[0], skill, level), b = Calc(row->nCltcalc[1], skill, level),
                       c = Calc(row->nCltcalc[2], skill, level);
    std::int32_t tx = 0, ty = 0;
    SkillsGetTargetPosition(unit, &tx, &ty);
    if (range < 1 || a < 1 || b < 1 || c < 1 || tx == 0 || ty == 0)
        return 0;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY;
    p.x = tx, p.y = ty;
    p.owner = unit, p.skill = skill, p.level = level;
    for (const std::uint16_t classId : {row->wCltmissilea, row->wCltmissileb})
    {
        if (Field(classId) < 0)
            continue;
        p.classId = classId;
        if (CUnit* m = CreateClientMissile(p))
        {
            // Offset and height are the speeds times the a frames of the fall, so both reach 0
            // together at the target. With a = 10, b = 20 and c = 5 the missile starts 50 aside
            // and 200 up, then loses 5 and 20 a frame.
            SetMissileOffset(m, missile_kit::Clamp32(c * a), 0, missile_kit::Clamp32(a * b));
            SetMissileVelocity(m, static_cast<std::int32_t>(-c), 0, static_cast<std::int32_t>(-b));
        }
    }
    return 1;
}
} // namespace

// The arrays passed in must hold at least 46 start and 93 do entries. A group filled later
// replaces an entry with the same number.
void ClientSkillsFillVolleyEffects(ClientSkillFnSlots start, ClientSkillFnSlots dos)
{
    start[45] = sStartStateOverlay;
    dos[67] = sDoVolleyAimed;
    dos[68] = sDoVolleySlow;
    dos[69] = sDoVolleyFast;
    dos[90] = sDoOrbitSwarm;
    dos[91] = sDoStandingPair;
    dos[92] = sDoFalling;
}
