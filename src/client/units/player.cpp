// Server events and the client's own predictions both come here. The event byte is the
// server's to choose, so an event the table does not know leaves the player standing.
#include "client/units/player.h"

#include <cmath>
#include <cstdlib>

#include "model/stats/stat_ids.h"
#include "client/looks/light_map.h"
#include "client/act/view_state.h"
#include "client/units/unit_fx.h"
#include "client/units/client_effects.h"
#include "client/units/client_items.h"
#include "client/units/monster.h"
#include "client/units/player_anim.h"
#include "client/units/unit_data.h"
#include "client/units/unit_events.h"
#include "client/units/state_looks.h"
#include "client/units/unit_store.h"
#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_types.h"
#include "model/room_hooks.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "platform/byte_order.h"
#include "tables/composit.h"
#include "tables/general_tables.h"
#include "tables/items/item_stats.h"
#include "tables/skills.h"

namespace
{
// Indexed by mode. The first number picks the animation rule in sRunAnimRule (0 loops, 1 plays
// once, 2 plays and holds the last frame, 3 freezes). The second says in PlayerUpdate when the
// mode is over: 0 not by itself, 1 when the movement ends, 2 or more when the animation has run
// out. Mode 19, {3, 1, 0}, is frozen and lasts as long as its movement.
constexpr PlayerModeStep kSteps[20] = {
    {2, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 2, 0}, {0, 0, 1}, {0, 1, 2}, {1, 3, 2}, {1, 3, 0}, {1, 2, 2},
    {1, 3, 2}, {1, 3, 2}, {1, 3, 0}, {1, 2, 2}, {1, 3, 2}, {1, 3, 2}, {1, 3, 0}, {2, 0, 2}, {1, 3, 1}, {3, 1, 0},
};
// Used by PlayerModeToken when the table gives no name. Modes 4, 18 and 19 share "GH", so a token
// cannot be turned back into one mode.
constexpr const char* kTokens[20] = {"DT", "NU", "WL", "RN", "GH", "TN", "TW", "A1", "A2", "BL",
                                     "SC", "TH", "KK", "S1", "S2", "S3", "S4", "DD", "GH", "GH"};
constexpr int kDefaultWalk = 6, kDefaultRun = 9;
constexpr std::int32_t kBaseLight = 13;

bool sInTown = false;

// The modes in which PlayerUpdate steps the path every frame. Skill modes are left out because
// they move only when the skill in use carries flag 0x1.
bool sMoving(std::int32_t mode) { return mode == 2 || mode == 3 || mode == 6 || mode == 19; }
bool sSkillMode(std::int32_t mode)
{
    return mode == 7 || mode == 8 || mode == 10 || mode == 11 || mode == 12 || mode == 14 || mode == 15 ||
           mode == 16 || mode == 18;
}

// A unit without a room counts as outside town, so its events choose the field modes 1 and 2
// rather than 5 and 6.
bool sUnitInTown(const CUnit* unit) { return unit->room && DungeonIsTownRoom(unit->room); }

void sSetMode(CUnit* unit, std::int32_t mode)
{
    CUnitSetMode(unit, mode);
    UnitFxModeSound(unit, mode);
}

// The middle of a subtile in 16.16: subtile 10 gives 0x000A8000, which is 10.5. Shifting a
// position right by 16 gives the subtile back.
std::uint32_t sCentre(std::int32_t subtile) { return (static_cast<std::uint32_t>(subtile) << 16) | 0x8000u; }

void sCentrePath(CUnit* unit)
{
    if (CPlayerPath* p = CUnitGetPath(unit))
    {
        p->px = sCentre(unit->x);
        p->py = sCentre(unit->y);
    }
}

// Clears only the active flag. Target and route stay behind in the path, so readers must check
// active before using them.
void sStop(CUnit* unit)
{
    if (CPlayerPath* p = CUnitGetPath(unit))
        p->active = false;
}

// Other players stand in the server's map with their footprints, and the client's holds none of
// theirs (its monsters keep their own): for the search they are stamped in as the server has
// them, so that a path the server bends round a player bends on the client too. The subtiles
// they touch are put back as they were after it.
class PlayerStamps
{
  public:
    explicit PlayerStamps(CUnit* walker) : walker_(walker)
    {
        CUnitForEachMain(
            CUNIT_PLAYER, [](CUnit* u, void* c) { static_cast<PlayerStamps*>(c)->stamp(u); }, this);
    }
    ~PlayerStamps()
    {
        // Undone last to first, because the squares of two players standing close overlap: the
        // second one's saved masks already hold the first one's footprint. Going backwards, the
        // oldest mask, taken before any stamp, is written last.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
        {
            CollisnClearMaskAt(it->room, it->x, it->y, 0xFFFF);
            CollisnSetMaskAt(it->room, it->x, it->y, it->mask);
        }
    }
    // A copy would put the saved masks back a second time, so copying is ruled out.
    PlayerStamps(const PlayerStamps&) = delete;
    PlayerStamps& operator=(const PlayerStamps&) = delete;

  private:
    struct Saved
    {
        DungeonRoom* room;
        std::int32_t x, y;
        std::uint16_t mask;
    };
    // Near enough to matter: inside the rooms the walker's own room knows. A dead player's
    // footprint blocks no walker.
    void stamp(CUnit* u)
    {
        const bool dead = u->mode == 0 || u->mode == 17;
        DungeonRoom* room =
            u == walker_ || dead || IsUnitInactive(u) ? nullptr : RoomFindForSubtile(walker_->room, u->x, u->y);
        if (!room || !DungeonGetRoomCollisionMap(room))
            return;
        // The 3 by 3 square round the player is saved before the footprint goes in. Each subtile
        // looks up its own room, since the square can reach over a room's edge; subtiles in no
        // room are left out.
        for (std::int32_t dy = -1; dy <= 1; ++dy)
            for (std::int32_t dx = -1; dx <= 1; ++dx)
                if (DungeonRoom* at = RoomFindForSubtile(room, u->x + dx, u->y + dy))
                    saved_.push_back(
                        {at, u->x + dx, u->y + dy, CollisnGetMaskAt(at, u->x + dx, u->y + dy, 0xFFFF)});
        // The collision code works on a model Unit, not a CUnit, so a temporary one with the
        // player's type and class stands in for it and lends its path just long enough to add the
        // footprint.
        Unit body{};
        body.unitType = UNIT_PLAYER;
        body.classId = u->classId;
        DynamicPath* path = PathAlloc(0, nullptr, u->x, u->y, &body, 1);
        PathSetRoom(path, room);
        PathAddUnitCollision(&body);
        PathFree(0, path);
    }
    CUnit* walker_;
    std::vector<Saved> saved_;
};

// A player's move follows the path the server computes for the same request, over the client's
// copy of the rooms' collision: a straight walk would cross what the server walks round or stops
// at, and the server would put the hero back. False when that path has no point.
bool sRoute(CUnit* unit, CPlayerPath& p, const CUnit* target)
{
    p.route.clear();
    p.nextPoint = 0;
    // A target beyond the rooms near the unit is one the client cannot route to: walk straight
    // and let the server's resync place the hero.
    const std::int32_t tx = target ? target->x : p.targetX, ty = target ? target->y : p.targetY;
    if (!unit->player || !unit->room || !RoomFindForSubtile(unit->room, tx, ty))
        return true;
    // Lives until the function returns, so the other players' footprints are in the map during
    // PathCompute and are taken out again on the way out.
    const PlayerStamps players(unit);
    Unit body{};
    body.unitType = UNIT_PLAYER;
    body.classId = unit->classId;
    DynamicPath* path = PathAlloc(0, nullptr, unit->x, unit->y, &body, 1);
    // The client's map holds no unit footprints, and this path must add none.
    PathSetFootprintMask(path, 0);
    PathSetRoom(path, unit->room);
    // The target is rebuilt as a temporary model unit. A static type only needs a position, which
    // lives on this stack; any other type gets a path of its own, which has to be freed below.
    Unit aim{};
    StaticPosition aimAt{};
    if (target)
    {
        aim.unitType = target->type;
        aim.classId = target->classId;
        aim.mode = static_cast<std::uint32_t>(target->mode);
        aimAt.x = static_cast<std::uint32_t>(target->x), aimAt.y = static_cast<std::uint32_t>(target->y);
        if (UnitsIsStaticType(aim.unitType))
            aim.position = &aimAt;
        else
            PathAlloc(0, nullptr, target->x, target->y, &aim, 1);
        PathSetTargetUnit(path, &aim);
    }
    else
        PathSetTarget(path, p.targetX, p.targetY);
    // A computed path starts count at 0 for PathGetPoints to fill in; a failed one leaves it at
    // -1, so nothing is copied and the route stays empty.
    std::int32_t count = PathCompute(path, &body, 0) > 0 ? 0 : -1;
    if (count == 0)
        for (const PathPoint* q = PathGetPoints(path, &count); q && count > 0; ++q, --count)
            p.route.emplace_back(q->x, q->y);
    // The path points at aim, so the link is cut before aim's own path is freed.
    PathSetTargetUnit(path, nullptr);
    if (target && !UnitsIsStaticType(aim.unitType))
        PathFree(0, UnitsGetPath(&aim));
    PathFree(0, path);
    return !p.route.empty();
}

// Turns a movement vector into one of 64 directions, with 0 along positive x and 16 along positive
// y. A vector of (0, -1) gives -16, which the mask wraps to 48. A zero vector has no angle and
// keeps the old facing.
void sFace(CPlayerPath& p, std::int64_t dx, std::int64_t dy)
{
    if (!dx && !dy)
        return;
    const double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
    p.newDirection = static_cast<std::uint8_t>(static_cast<int>(std::lround(a * 32.0 / 3.14159265358979)) & 63);
}

bool sAnimDone(const CPlayerData* d) { return d->animPos >= d->animLength; }

// The frames passed are those after the one shown, up to the new one; a wrap passes the
// mode's last frames and its first ones.
void sAdvanceAnim(CUnit* unit, CPlayerData* d, bool wrap)
{
    const std::int32_t old = d->animPos;
    // Positions count 256 to a frame. From 512 at speed 256 the new position is 768, and frames 3
    // to 3 are looked at. Below 256 a step may not leave its frame, so the range starts at the
    // shown one: 512 plus 128 looks at 2 to 2.
    const std::int32_t first = (old >> 8) + (d->animSpeed > 255 ? 1 : 0);
    d->animPos += d->animSpeed;
    if (wrap && d->animPos >= d->animLength)
    {
        // A mode without frames stays at its start rather than dividing by its length.
        d->animPos = d->animLength > 0 ? d->animPos % d->animLength : 0;
        const std::uint8_t late = PlayerAnimEvent(unit, first, (d->animLength >> 8) - 1);
        const std::uint8_t early = PlayerAnimEvent(unit, 0, d->animPos >> 8);
        d->frameEvent = early ? early : late;
        return;
    }
    d->frameEvent = PlayerAnimEvent(unit, first, d->animPos >> 8);
}

void sRunAnimRule(CUnit* unit, std::uint32_t rule)
{
    CPlayerData* d = unit->player;
    d->frameEvent = 0;
    switch (rule)
    {
    case 0:
        sAdvanceAnim(unit, d, true);
        break;
    // The position is left at or past the length, so sAnimDone stays true and PlayerUpdate can end
    // the mode on it.
    case 1:
        if (!sAnimDone(d))
            sAdvanceAnim(unit, d, false);
        break;
    case 2:
        // Goes back to the start of the last frame and stops: a length of 2048 holds at 1792,
        // which is frame 7. The modes with this rule, 0 and 17, do not end by themselves.
        if (sAnimDone(d))
            d->animPos = d->animLength - 256, d->animSpeed = 0;
        else
            sAdvanceAnim(unit, d, false);
        break;
    default:
        d->animPos = 256, d->animSpeed = 0;
        break;
    }
}

// Finishes a used skill before another event takes the unit.
void sFinishUsedSkill(CUnit* unit)
{
    CSkill* used = CSkillsGetUsedSkill(unit);
    if (!used)
        return;
    // A skill with flag 0x1 gets its do here for whichever unit holds it. Without the flag only
    // units other than the current player get it, and only while 0x40 is clear, since that bit
    // marks a do already run in this mode.
    if (used->flags & 0x1)
    {
        used->flags |= 0x2;
        UnitFxDoSkill(unit);
    }
    else if (unit != GetPlayerUnit() && !(unit->flags1 & 0x40))
        UnitFxDoSkill(unit);
    CSkillsSetUsedSkill(unit, nullptr);
}


// The callers work out ok by building the path, so the path is already in place when the mode
// changes. On failure the stand also resyncs the current player's position.
int sWalkOrStand(CUnit* unit, bool ok, std::int32_t mode, std::int32_t standMode)
{
    if (ok)
    {
        sSetMode(unit, mode);
        return 1;
    }
    PlayerStand(unit, standMode, 1);
    return 0;
}

int sSkillEvent(CUnit* unit, ModeEventParams& p, bool onUnit, std::int32_t standMode)
{
    // Must come before the request is built, because it may replace the skill and owner in p.
    PlayerCheckSkill(unit, p);
    const SkillStartRequest request = SkillStartRequestFromEvent(p);
    // The start chooses the mode and the skill in use.
    const int ok = onUnit ? UnitFxStartSkillAtUnit(unit, request) : UnitFxStartSkillAtPoint(unit, request);
    if (ok)
    {
        // If the start succeeded but left the unit in a mode that is no skill mode, mode 7 is
        // used, so that PlayerUpdate will run the skill.
        if (!sSkillMode(unit->mode))
            sSetMode(unit, 7);
        return 1;
    }
    PlayerStand(unit, standMode, 1);
    return 0;
}
} // namespace

// A mode outside 0 to 19 gets the row of mode 1, which loops and does not end.
const PlayerModeStep& PlayerModeStepRow(std::int32_t mode) { return kSteps[mode >= 0 && mode < 20 ? mode : 1]; }
const char* PlayerModeToken(std::int32_t mode)
{
    // The loaded plrmode table names the mode; the built-in names stand in without it.
    static char token[5];
    if (const NameTokenRecord* row = mode >= 0 ? DataTblsGetPlayerTokenRecord(mode, 1) : nullptr)
    {
        int n = 0;
        for (int i = 0; i < 4; ++i)
        {
            // The token is packed low byte first and padded with spaces: 0x20204C57 reads as "WL".
            // A token with nothing but padding falls through to the built-in names.
            const char c = static_cast<char>(row->dwToken >> (8 * i));
            if (c != ' ' && c != 0)
                token[n++] = c;
        }
        token[n] = 0;
        if (n)
            return token;
    }
    return mode >= 0 && mode < 20 ? kTokens[mode] : "??";
}
bool ClientIsInTown() { return sInTown; }

// Table speeds are sixteenths of a subtile a frame, hence the factor 4096, a sixteenth of 65536.
// The default 6 gives 24576, or 0.375 subtile a frame. A missing row or a zero speed takes the
// default.
std::int32_t PlayerWalkVelocity(const CUnit* unit)
{
    const CharStatsRecord* cls = DataTblsGetCharStatsRecord(static_cast<std::int32_t>(unit->classId));
    const int walk = cls && cls->nWalkVelocity ? cls->nWalkVelocity : kDefaultWalk;
    return walk * 4096;
}
std::int32_t PlayerRunVelocity(const CUnit* unit)
{
    const CharStatsRecord* cls = DataTblsGetCharStatsRecord(static_cast<std::int32_t>(unit->classId));
    const int run = cls && cls->nRunVelocity ? cls->nRunVelocity : kDefaultRun;
    return run * 4096;
}

// Does nothing for a unit that already has its player data, so a repeated call neither leaks it
// nor resets the unit. PlayerFree releases what is allocated here.
void PlayerInit(CUnit* unit, DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    if (!unit || unit->player)
        return;
    auto* d = new CPlayerData;
    unit->player = d;
    d->path.px = sCentre(x);
    d->path.py = sCentre(y);
    d->path.velocity = PlayerWalkVelocity(unit);
    // The basic attack every player has; the server's skill messages add the rest.
    CSkillsSetBaseLevel(unit, 0, 0, 0);
    CSkillsSetLeftSkill(unit, 0, -1);
    CSkillsSetRightSkill(unit, 0, -1);
    CStatsSetChangeCallback(unit, PlayerStatChanged);
    for (std::int32_t stat : {kStatAttackRate, kStatVelocityPercent, kStatOtherRate})
        CStatsSetUnitStat(unit, stat, 100);
    sInTown = room && DungeonIsTownRoom(room);
    // Sets the mode directly rather than through sSetMode, so an arriving player makes no mode
    // sound.
    CUnitSetMode(unit, 5);
    unit->flags1 = (unit->flags1 & ~0x20u) | 0x2u | 0x4u | 0x8u;
    d->hasLight = true;
    d->lightRadius = kBaseLight;
    d->otherLight = GetPlayerUnit() && GetPlayerUnit() != unit;
    d->light = CreateLight(unit, LIGHT_MOVING, kBaseLight, 255, 255, 255, 255);
    CritterPlayerAdd(unit);
    if (GetPlayerUnit() != unit)
    {
        // Another player faces where its seed says at once.
        const std::uint64_t s = std::uint64_t{unit->initSeed} * 0x6AC690C5u;
        unit->initSeed = static_cast<std::uint32_t>(s);
        d->path.direction = d->path.newDirection = static_cast<std::uint8_t>(unit->initSeed & 63);
    }
}

// The light is removed before the player data, which holds the only pointer to it used here.
// Clearing unit->player makes a second call harmless and makes CUnitGetPath stop handing out the
// path.
void PlayerFree(CUnit* unit)
{
    if (!unit || !unit->player)
        return;
    CritterPlayerRemove(unit);
    RemoveLight(unit->player->light);
    delete unit->player;
    unit->player = nullptr;
    CSkillsFree(unit);
    CStatsFree(unit);
}

void PlayerSetLightRadius(CUnit* unit, std::int32_t value)
{
    if (unit && unit->player && unit->player->hasLight)
    {
        // The stat is added to the base of 13 and floored at 0: a value of 3 gives 16, and -20
        // gives 0.
        unit->player->lightRadius = value + kBaseLight > 0 ? value + kBaseLight : 0;
        ResetLightRadius(unit->player->light, unit->player->lightRadius);
    }
}

void PlayerSetLightColor(CUnit* unit, std::uint32_t value)
{
    if (!unit || !unit->player || !unit->player->hasLight)
        return;
    CPlayerData* d = unit->player;
    // Zero means no tint and gives white. Other values are packed as red, green, blue from the
    // high byte down: 0xFF8000 gives 255, 128, 0.
    if (value == 0)
        d->lightRed = d->lightGreen = d->lightBlue = 255;
    else
    {
        d->lightRed = static_cast<std::uint8_t>(value >> 16);
        d->lightGreen = static_cast<std::uint8_t>(value >> 8);
        d->lightBlue = static_cast<std::uint8_t>(value);
    }
    SetLightColour(d->light, d->lightRed, d->lightGreen, d->lightBlue);
}

void PlayerStatChanged(CUnit* unit, CUnit* changer, std::uint32_t key, std::int32_t, std::int32_t value)
{
    if (!unit || unit->type != CUNIT_PLAYER)
        return;
    // The key carries the stat in its upper 16 bits and its layer in the lower 16. For the skill
    // stats below the layer names the skill.
    const std::int32_t stat = static_cast<std::int32_t>(key >> 16),
                       layer = static_cast<std::int32_t>(key & 0xFFFF);
    switch (stat)
    {
    case 89:
        PlayerSetLightRadius(unit, value);
        break;
    case 90:
        PlayerSetLightColor(unit, static_cast<std::uint32_t>(value));
        break;
    case 97:
    case 107:
        if (value == 0)
        {
            const CSkill* s = CSkillsGetSkillByIdAndOwner(unit, layer, -1);
            // Only a skill with no base level of its own goes away with the bonus; one the player
            // has learned stays.
            if (s && s->baseLevel <= 0)
                CSkillsRemoveSkill(unit, layer);
        }
        else if (!CSkillsGetSkillByIdAndOwner(unit, layer, -1))
        {
            // An owned skill is added for any class, a class-only one just when the skill's class
            // is the player's. The entry gets base level 0, so the branch above can remove it once
            // the stat drops to 0.
            const SkillsRecord* row = stat == kStatClassOnlySkill ? DataTblsGetSkillsRecord(layer) : nullptr;
            if (stat == kStatOwnedSkill || (row && row->nCharclass == unit->classId))
                CSkillsSetBaseLevel(unit, layer, 0, 0);
        }
        break;
    case 204:
        if (changer)
        {
            // The layer is skill << bits | level, bits from the stat table (6 before it loads).
            const std::int32_t loaded = DataTblsGetStatParamBits();
            const std::int32_t bits = loaded > 0 && loaded < 16 ? loaded : 6;
            // With 6 bits, layer 2435 splits into skill 38 and level 3, since 38 * 64 + 3 = 2435.
            // The changer's id becomes the skill's owner, which is why nothing happens without a
            // changer.
            const std::int32_t skill = layer >> bits, level = layer & ((1 << bits) - 1);
            const std::int32_t charges = CStatsGetUnitStat(changer, kStatCharged, layer) & 0xFF;
            CSkillsAddOwnedSkill(unit, static_cast<std::int32_t>(changer->id), skill, level, charges,
                                 charges == 0);
        }
        break;
    default:
        break;
    }
}

// Players and monsters keep the same path type, which lets CUnitMoveStep serve both. The pointer
// leads into the unit's own data and is dead once that data is freed.
CPlayerPath* CUnitGetPath(CUnit* unit)
{
    if (!unit)
        return nullptr;
    if (unit->player)
        return &unit->player->path;
    CMonsterData* m = unit->type == CUNIT_MONSTER ? unit->monster : nullptr;
    return m ? &m->path : nullptr;
}

bool CUnitPathToPoint(CUnit* unit, std::int32_t x, std::int32_t y)
{
    CPlayerPath* path = CUnitGetPath(unit);
    // A refusal leaves the path as it was. The unit's own subtile counts as no movement, and
    // coordinates of 0 or less as no point.
    if (!path || (x == unit->x && y == unit->y) || x <= 0 || y <= 0)
        return false;
    if (!CUnitFindRoomForUnit(x, y) && unit->room)
        return false;
    CPlayerPath& p = *path;
    p.targetX = x, p.targetY = y;
    p.toUnit = false;
    p.stepLimit = 0;
    // Without a route the unit goes straight for the target. sWalkToPoint and sWalkToUnit fill one
    // in afterwards through sRoute; skill moves and the knock-back leave it empty.
    p.route.clear();
    p.active = true;
    return true;
}

bool CUnitPathToUnit(CUnit* unit, std::uint32_t type, std::uint32_t id)
{
    CUnit* target = FindUnit(id, type);
    CPlayerPath* path = CUnitGetPath(unit);
    // Standing next to the target is no refusal here: the first CUnitMoveStep sees it and ends the
    // move.
    if (!path || !target || target == unit)
        return false;
    CPlayerPath& p = *path;
    p.targetX = target->x, p.targetY = target->y;
    p.toUnit = true;
    p.targetUnitType = type, p.targetUnitId = id;
    p.stepLimit = 0;
    p.route.clear();
    p.active = true;
    return true;
}

namespace
{
// Walks and runs go the way the server's path for them goes; skill moves keep their own movement.
bool sWalkToPoint(CUnit* unit, std::int32_t x, std::int32_t y)
{
    if (!CUnitPathToPoint(unit, x, y))
        return false;
    CPlayerPath& p = *CUnitGetPath(unit);
    p.active = sRoute(unit, p, nullptr);
    return p.active;
}

bool sWalkToUnit(CUnit* unit, std::uint32_t type, std::uint32_t id)
{
    if (!CUnitPathToUnit(unit, type, id))
        return false;
    CPlayerPath& p = *CUnitGetPath(unit);
    p.active = sRoute(unit, p, FindUnit(id, type));
    return p.active;
}
} // namespace

bool CUnitMoveStep(CUnit* unit)
{
    CPlayerPath* path = CUnitGetPath(unit);
    if (!path || !path->active)
        return true;
    UnitFxMoveEffects(unit);
    CPlayerPath& p = *path;
    if (p.toUnit)
    {
        // The target is looked up by id each frame, since it can move or vanish in between. Losing
        // it ends the move, as does coming within one subtile of it on both axes.
        const CUnit* t = FindUnit(p.targetUnitId, p.targetUnitType);
        if (!t)
        {
            p.active = false;
            return true;
        }
        p.targetX = t->x, p.targetY = t->y;
        if (std::abs(t->x - unit->x) <= 1 && std::abs(t->y - unit->y) <= 1)
        {
            p.active = false;
            return true;
        }
    }
    // Along a route the aim is its next point, and its last point ends the move.
    const bool routed = p.nextPoint < p.route.size();
    const std::int32_t aimX = routed ? p.route[p.nextPoint].first : p.targetX;
    const std::int32_t aimY = routed ? p.route[p.nextPoint].second : p.targetY;
    const std::int64_t dx = std::int64_t{sCentre(aimX)} - p.px, dy = std::int64_t{sCentre(aimY)} - p.py;
    const double dist = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    sFace(p, dx, dy);
    bool ended = false;
    std::uint32_t nx = 0, ny = 0;
    // When the aim is no farther than one step the unit lands exactly on its centre instead of
    // overshooting.
    if (dist <= p.velocity)
    {
        nx = sCentre(aimX), ny = sCentre(aimY);
        // A route ends at its last point, even when it leads to a unit. A straight walk ends at
        // its target point, but a straight chase of a unit goes on until the nearness check above
        // stops it.
        ended = routed ? ++p.nextPoint == p.route.size() : !p.toUnit;
    }
    else
    {
        // Both axes are scaled by velocity over distance, so diagonal moves are no faster. With 3
        // and 4 subtiles to go and a velocity of 0.375, the step is 0.225 by 0.3.
        nx = static_cast<std::uint32_t>(p.px + static_cast<std::int64_t>(dx * p.velocity / dist));
        ny = static_cast<std::uint32_t>(p.py + static_cast<std::int64_t>(dy * p.velocity / dist));
    }
    const auto sx = static_cast<std::int32_t>(nx >> 16), sy = static_cast<std::int32_t>(ny >> 16);
    // The unit is placed again only when it enters another subtile; smaller steps change just px
    // and py.
    if (sx != unit->x || sy != unit->y)
    {
        CUnitPlaceUnit(unit, sx, sy, 0);
        p.crossed = unit->x == sx && unit->y == sy;
        if (unit->x != sx || unit->y != sy)
        {
            // A point in no room stops the walk where it stands.
            sCentrePath(unit);
            p.active = false;
            return true;
        }
        // The limit counts subtiles entered, not frames, so it holds at any velocity.
        if (p.stepLimit > 0 && --p.stepLimit == 0)
            ended = true;
    }
    p.px = nx, p.py = ny;
    if (ended)
        p.active = false;
    return ended;
}

void PlayerStand(CUnit* unit, std::int32_t mode, int flag)
{
    sSetMode(unit, mode);
    sStop(unit);
    // Only the current player is resynced, and only when asked. A position of 0, 0 counts as not
    // placed yet.
    if (flag && unit == GetPlayerUnit() && (unit->x || unit->y))
        ResyncUnitPosition(unit, unit->x, unit->y, 0, 0, 0);
}

void PlayerDeathCleanup(CUnit* unit)
{
    unit->flags1 |= CUNIT_F1_INACTIVE;
    unit->flags1 &= ~0x4u;
    // State 7 keeps flag 0x2 on the dead unit; flag 0x4 goes in either case.
    if (!CUnitHasState(unit, 7))
        unit->flags1 &= ~0x2u;
    sStop(unit);
    CStatsSetUnitStat(unit, kStatLife, 0);
}

bool PlayerCanUseSkill(CUnit* unit, std::int32_t* skill, int* code)
{
    if (code)
        *code = 0;
    // The use rules are asked only for the current player; for every other unit the skill is
    // accepted as it is.
    if (unit != GetPlayerUnit())
        return true;
    if (!skill || *skill < 0)
        return false;
    int c = GetSkillUseRefusal(unit, *skill);
    const SkillsRecord* row = DataTblsGetSkillsRecord(*skill);
    // Refusals 1, 2 and 4 of a skill with this flag fall back to skill 0, if the unit has it, and
    // the rule is asked again. The caller's skill is changed even if skill 0 is then refused too,
    // so look at the return value first.
    if ((c == 1 || c == 2 || c == 4) && row && DataTblsSkillHasFlag(row, SKILLS_FLAG_ATTACK_NO_MANA) &&
        CSkillsGetSkill(unit, 0))
    {
        *skill = 0;
        c = GetSkillUseRefusal(unit, 0);
    }
    if (code)
        *code = c;
    if (c == 0 || c == 5)
        return true;
    if (c >= 1 && c <= 4)
        PlayUnitVoiceEvent(unit, c == 1 ? 21 : 19);
    // 6 to 8 refuse silently; a code the rule should never give refuses the same way.
    return false;
}

void PlayerCheckSkill(CUnit* unit, ModeEventParams& p)
{
    const auto id = static_cast<std::int32_t>(p.word[0]);
    if (!CSkillsGetSkillByIdAndOwner(unit, id, static_cast<std::int32_t>(p.word[1])))
        return;
    std::int32_t skill = id;
    if (PlayerCanUseSkill(unit, &skill, nullptr) && skill != id)
    {
        // An owner of all ones is -1, the player itself, because the fallback attack does not come
        // from an item. The other words, and so the target, are kept.
        p.word[0] = static_cast<std::uint32_t>(skill);
        p.word[1] = 0xFFFFFFFFu;
    }
}

int PlayerHandleModeEvent(int e, CUnit* unit, const ModeEventParams& params, int fromServer)
{
    if (!unit || !unit->player)
        return 1;
    ModeEventParams p = params;
    // Event 19 keeps the current mode, so the skill in use may run on; every other event finishes
    // it first.
    if (e != 19)
        sFinishUsedSkill(unit);
    // While mode 19 runs, the client's own predictions are dropped. A server event cuts the
    // movement short at the centre of the unit's subtile.
    if (unit->mode == 19)
    {
        if (!fromServer)
            return 1;
        sCentrePath(unit);
    }
    CPlayerPath& path = unit->player->path;
    // Undoes the path type 11 that event 20 sets. As this runs before the switch, a second event
    // 20 saves the real type again and not 11.
    path.type = path.savedType;
    const bool town = sUnitInTown(unit);
    const std::int32_t stand = town ? 5 : 1, walk = town ? 6 : 2;
    // The same two words are a point for some events and a unit's type and id for others; the
    // cases for units use p.word directly.
    const auto x = static_cast<std::int32_t>(p.word[0]), y = static_cast<std::int32_t>(p.word[1]);
    switch (e)
    {
    case 0:
        path.velocity = PlayerWalkVelocity(unit);
        return sWalkOrStand(unit, sWalkToUnit(unit, p.word[0], p.word[1]), walk, stand);
    case 1:
        path.velocity = PlayerWalkVelocity(unit);
        return sWalkOrStand(unit, sWalkToPoint(unit, x, y), walk, stand);
    case 2:
        unit->targetType = p.word[0], unit->targetId = p.word[1];
        unit->lastInteraction = p.word[1];
        return 1;
    case 6:
        unit->player->hitClass = static_cast<std::int32_t>(p.word[2]);
        sSetMode(unit, 4);
        sStop(unit);
        ResyncUnitPosition(unit, x, y, 1, 0, 0);
        return 1;
    case 7:
    {
        // Read before the flags and mode change below, so that the resync learns how the unit was
        // when the event came.
        const bool wasInactive = IsUnitInactive(unit);
        unit->flags1 |= 0x4u | 0x2u;
        PlayerStand(unit, stand, 0);
        // 0, 0 stands for no position. PlayerUpdate sends empty parameters when a mode runs out,
        // and the unit then stays where it is.
        if (x || y)
            CUnitResyncOrWalk(unit, x, y, wasInactive);
        return 1;
    }
    case 8:
        unit->player->hitClass = static_cast<std::int32_t>(p.word[2]);
        if (SelectGetHoverUnit() == unit)
            SelectClearHoverUnit();
        ResyncUnitPosition(unit, x, y, 0, 0, 0);
        sSetMode(unit, 0);
        PlayerDeathCleanup(unit);
        // Drops any queued action, so that the dead player does not go on to carry it out.
        unit->player->action = CPendingAction{};
        return 1;
    case 9:
        sSetMode(unit, 17);
        PlayerDeathCleanup(unit);
        return 1;
    case 18:
        unit->player->hitClass = static_cast<std::int32_t>(p.word[2]);
        sSetMode(unit, 9);
        sStop(unit);
        ResyncUnitPosition(unit, x, y, 1, 0, 0);
        return 1;
    case 19:
        unit->player->hitClass = static_cast<std::int32_t>(p.word[2]);
        ResyncUnitPosition(unit, x, y, 1, 0, 0);
        // The knock-back's hit is heard though the mode stays (a disguise has no player voice).
        if (CUnitGetStateLooks(unit, nullptr) == CUNIT_LOOKS_OWN)
            UnitFxModeSound(unit, 19);
        return 1;
    case 20:
        unit->player->hitClass = static_cast<std::int32_t>(p.word[2]);
        sCentrePath(unit);
        path.savedType = path.type;
        path.type = 11;
        if (CUnitPathToPoint(unit, x, y))
            path.stepLimit = 5;
        sSetMode(unit, 19);
        return 1;
    case 21:
        return sSkillEvent(unit, p, false, stand);
    case 22:
        return sSkillEvent(unit, p, true, stand);
    case 23:
        path.velocity = PlayerRunVelocity(unit);
        return sWalkOrStand(unit, sWalkToPoint(unit, x, y), 3, stand);
    case 24:
        path.velocity = PlayerRunVelocity(unit);
        return sWalkOrStand(unit, sWalkToUnit(unit, p.word[0], p.word[1]), 3, stand);
    case 25:
        sSetMode(unit, 13);
        sStop(unit);
        ResyncUnitPosition(unit, x, y, 0, 0, 0);
        return 1;
    default:
        // Not an event a player takes: it stands, as the table's own fallback does.
        PlayerStand(unit, stand, 0);
        return 1;
    }
}

// One frame: effects, movement, animation, the skill's do, then the end of the mode. The animation
// is stepped before the action frame is tested, and the end is tested last so that it sees both
// results.
void PlayerUpdate(CUnit* unit)
{
    CPlayerData* d = unit ? unit->player : nullptr;
    if (!d)
        return;
    UnitFxActiveStates(unit);
    UnitFxBeforeMove(unit);
    // Kept for the whole frame, because the movement or the skill's do can change unit->mode. The
    // animation rule and the end test belong to the mode the frame began with.
    const std::int32_t mode = unit->mode;
    bool ended = false;
    if (sMoving(mode))
        ended = CUnitMoveStep(unit);
    if (sSkillMode(mode))
    {
        CSkill* used = CSkillsGetUsedSkill(unit);
        // A skill with flag 0x1 does its work where its movement ends, not at an action frame.
        if (used && (used->flags & 0x1) && CUnitMoveStep(unit))
        {
            used->flags |= 0x2;
            UnitFxDoSkill(unit);
        }
    }
    const PlayerModeStep& row = PlayerModeStepRow(mode);
    sRunAnimRule(unit, row.anim);
    // The do in the frame the animation passes its action frame, as the server's frame event
    // comes: looking at the previous step's event would land a frame after the server's.
    if (sSkillMode(mode) && unit->mode == mode)
    {
        CSkill* used = CSkillsGetUsedSkill(unit);
        // Any event from 1 to 3 counts as the action frame. Flag 0x40 keeps the do from running
        // twice in one mode and is cleared when the mode is over.
        if (used && !(used->flags & 0x1) && !(unit->flags1 & 0x40) && d->frameEvent >= 1 && d->frameEvent <= 3)
        {
            unit->flags1 |= 0x40;
            UnitFxDoSkill(unit);
        }
    }
    UnitFxFootsteps(unit);
    bool over = false;
    if (row.end == 1)
        over = ended;
    else if (row.end >= 2)
        over = sAnimDone(d);
    if (over)
    {
        unit->flags1 &= ~0x40u;
        if (mode != 19)
        {
            // A waiting command is marked as due and takes over from here; only without one does
            // the unit go back to standing.
            if (d->action.command)
                d->action.pending = 1;
            else
                PlayerHandleModeEvent(7, unit, ModeEventParams{}, 1);
        }
        else
        {
            // A finished knock-back goes on as event 6 at the place reached, which puts the unit
            // in mode 4. It is passed as a server event, since in mode 19 a prediction would be
            // ignored.
            sCentrePath(unit);
            d->path.type = d->path.savedType;
            ModeEventParams p;
            p.word[0] = static_cast<std::uint32_t>(unit->x), p.word[1] = static_cast<std::uint32_t>(unit->y);
            PlayerHandleModeEvent(6, unit, p, 1);
        }
    }
    if (unit == GetPlayerUnit())
        sInTown = sUnitInTown(unit);
    d->path.direction = d->path.newDirection;
    // Running on no stamina falls back to walking towards the same target, predicted.
    if (unit == GetPlayerUnit() && unit->mode == 3 && CStatsGetUnitStat(unit, kStatStamina) == 0 && d->path.active)
    {
        ModeEventParams p;
        if (d->path.toUnit)
        {
            p.word[0] = d->path.targetUnitType, p.word[1] = d->path.targetUnitId;
            PlayerHandleModeEvent(0, unit, p, 0);
        }
        else
        {
            p.word[0] = static_cast<std::uint32_t>(d->path.targetX);
            p.word[1] = static_cast<std::uint32_t>(d->path.targetY);
            PlayerHandleModeEvent(1, unit, p, 0);
        }
    }
}

void PlayerPlaceOther(CUnit* unit, std::int32_t x, std::int32_t y)
{
    if (!unit)
        return;
    const std::int32_t mode = unit->mode;
    CPlayerData* d = unit->player;
    const bool moving = d && d->path.active && (mode == 2 || mode == 3 || mode == 6);
    // A copy taken before the unit is placed, so the move can be started again towards the same
    // target whatever happens to the live path.
    CPlayerPath keep = d ? d->path : CPlayerPath{};
    CUnitPlaceUnit(unit, x, y, 0);
    if (d)
        sCentrePath(unit);
    if (!moving)
        return;
    ModeEventParams p;
    if (keep.toUnit)
        p.word[0] = keep.targetUnitType, p.word[1] = keep.targetUnitId;
    else
        p.word[0] = static_cast<std::uint32_t>(keep.targetX), p.word[1] = static_cast<std::uint32_t>(keep.targetY);
    // Running resumes with 24 or 23 and walking with 0 or 1, the first of each pair being for a
    // unit target. The route is then searched from the corrected place.
    const int event = mode == 3 ? (keep.toUnit ? 24 : 23) : (keep.toUnit ? 0 : 1);
    PlayerHandleModeEvent(event, unit, p, 0);
}

void PlayerHandleLinkUnits(const std::uint8_t* m, int length)
{
    // The message needs 10 bytes: a flag at byte 1 that must not be zero, the player's id at 2 to
    // 5 and the linked unit's at 6 to 9, both little-endian.
    if (length < 10 || !m[1])
        return;
    CUnit* player = FindUnit(ReadLe32(m + 2), CUNIT_PLAYER);
    if (!player)
        return;
    // An inactive player is already down, so its death mode and sound are not started again.
    if (!IsUnitInactive(player))
        sSetMode(player, 0);
    // What it wore lies with the corpse now.
    CItemsDropWornItems(player);
    if (player != GetPlayerUnit())
        return;
    // The linked unit takes the player's place; a place it cannot take is skipped.
    CUnit* other = FindUnit(ReadLe32(m + 6), CUNIT_PLAYER);
    if (!other || other == player)
        return;
    CUnitPlaceUnit(other, player->x, player->y, 0);
    if (other->player)
    {
        sCentrePath(other);
        other->player->path.direction = player->player ? player->player->path.direction : 0;
    }
}
