// Server data reaches here already measured; what it names may still be missing (an act, a
// unit, a room), and then the message is ignored and noted once per id, never fatal.
#include "client/handlers/game_handlers.h"

#include <algorithm>
#include <bitset>
#include <initializer_list>
#include <string>

#include "client/act/ui_entries.h"
#include "client/looks/cof_cache.h"
#include "client/act/game_act.h"
#include "client/act/game_clock.h"
#include "client/act/session_flags.h"
#include "client/act/roster.h"
#include "client/handlers/player_handlers.h"
#include "client/units/client_effects.h"
#include "client/missiles/client_missile.h"
#include "client/units/missile.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_modes.h"
#include "client/units/unit_reservations.h"
#include "client/units/unit_store.h"
#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "levels/environment.h"
#include "model/stats/stat_ids.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "proto/game_flow_fields.h"
#include "proto/move_fields.h"
#include "proto/skill_fields.h"
#include "proto/stat_fields.h"
#include "proto/stream_messages.h"
#include "tables/overlay.h"
#include "util/log_thread.h"
#include "world/act_view.h"

namespace
{
constexpr std::uint32_t kPlacementGraceMs = 3000;

constexpr std::uint32_t kPetKind = 7;
constexpr std::int32_t kEventCastOnUnit = 22, kEventCastAtXY = 21;
constexpr std::uint32_t kNoSkillOwner = 0xFFFFFFFFu;

std::bitset<256> sLogged;
std::uint32_t sIgnored = 0;
std::int32_t sLastCofReload = -1;

void sIgnore(std::uint8_t id, const char* why)
{
    ++sIgnored;
    if (sLogged.test(id))
        return;
    sLogged.set(id);
    LogMessage("server message 0x%02x ignored: %s", id, why);
}

// The message's form says what its words are: a point, or a target unit.
enum Form
{
    kAtPoint,
    kAtUnit,
    kBytes, // two bytes of the event's own
};

// at: the word of the point's x or the target's type.
void sModeEvent(CUnit* unit, int event, Form form, std::initializer_list<std::uint32_t> words, int at = 0)
{
    ModeEventParams p;
    int i = 0;
    for (std::uint32_t w : words)
        p.word[i++] = w;
    if (form == kAtPoint)
        unit->pointX = static_cast<std::int32_t>(p.word[at]),
        unit->pointY = static_cast<std::int32_t>(p.word[at + 1]);
    else if (form == kAtUnit)
        unit->targetType = p.word[at], unit->targetId = p.word[at + 1];
    DispatchUnitModeEvent(event, unit, p, 1);
}
} // namespace

std::uint32_t ClientIgnoredMessages() { return sIgnored; }
void ClientResetIgnoredMessages()
{
    sIgnored = 0;
    sLogged.reset();
}

void SCmdGameFlags(const std::uint8_t* m, int length)
{
    ProtoGameFlags f;
    if (!ProtoDecode(m, length, f))
        return sIgnore(m[0], "too short");
    SetGameDifficulty(f.difficulty);
    GameOptionsSet(f.options);
    SetExpansion(f.expansion != 0);
    SetGameLadderFlag(f.ladder);
    ClientUiStart();
}

void SCmdLoadAct(const std::uint8_t* m, int length)
{
    ProtoLoadAct f;
    if (!ProtoDecode(m, length, f))
        return sIgnore(m[0], "too short");
    ClientUiLoadingAct(f.act);
    ClientUiShowLoadingProgress();
    if (!LoadAct(f.act, f.initSeed, f.objectSeed, f.levelValue))
        sIgnore(m[0], "the act cannot be built");
}

void SCmdLoadComplete(const std::uint8_t* m, int)
{
    if (!GetPlayerRoom())
        return sIgnore(m[0], "the player unit is in no room");
    SetInGame(true);
    SetGameLeaving(false);
    ClientUiEndLoadingScreen();
}

void SCmdUnloadGame(const std::uint8_t*, int)
{
    // The act itself stays until the next load or the game's end, which let go of its units
    // before it goes: a recording's last state is still the one its replay reaches.
    SetInGame(false);
    SetGameLeaving(true);
    // The act changes: the screen shows again, without its bar.
    ClientUiShowLoadingProgress();
}

void SCmdLeaveGameDone(const std::uint8_t*, int)
{
    const int type = GetGameType();
    if ((type == GAME_JOIN_OPEN || type == GAME_JOIN_TCP) && !IsLeaveRequested())
        GameEndWithReason(8);
    else if ((type == GAME_REALM_CREATE || type == GAME_REALM_JOIN) && IsInGame())
        GameEndWithReason(7);
    SetGameQuitFlag(true);
}

void SCmdAddRoom(const std::uint8_t* m, int length)
{
    ProtoRoom f;
    if (!ProtoDecode(m, length, f))
        return sIgnore(m[0], "too short");
    if (!ClientGetAct())
        return sIgnore(m[0], "no act is loaded");
    if (!ClientActHoldsLevel(f.levelId))
        return sIgnore(m[0], "a level of no loaded act");
    WorldActivateRoom(ClientGetAct(), {f.levelId, f.tileX, f.tileY}, GetPlayerRoom());
}

void SCmdRemoveRoom(const std::uint8_t* m, int length)
{
    ProtoRoom f;
    if (!ProtoDecode(m, length, f))
        return sIgnore(m[0], "too short");
    if (!ClientGetAct())
        return sIgnore(m[0], "no act is loaded");
    if (!ClientActHoldsLevel(f.levelId))
        return sIgnore(m[0], "a level of no loaded act");
    WorldReleaseRoom(ClientGetAct(), {f.levelId, f.tileX, f.tileY}, GetPlayerRoom());
    // A travel releases the rooms the player left before the server places it anew: the
    // player keeps no pointer into a room that went.
    if (CUnit* p = GetPlayerUnit(); p && p->room)
        if (DungeonRoom* now = DungeonFindRoomInAct(ClientGetAct(), p->x, p->y); now != p->room)
            p->room = now, p->levelId = now ? DungeonGetLevelIdOfRoom(now) : 0;
}

void SCmdAddTileUnit(const std::uint8_t* m, int length)
{
    ProtoAddTileUnit f;
    if (!ProtoDecode(m, length, f))
        return sIgnore(m[0], "too short");
    CUnitCreate(f.unitId, f.classByte, f.x, f.y, f.unitType, 0);
}

void SCmdRemoveUnit(const std::uint8_t* m, int length)
{
    ProtoUnitRef f;
    if (!ProtoDecode(m, length, f))
        return sIgnore(m[0], "too short");
    // The player's own summoned pet outlives what the server forgets of it.
    const CUnit* player = GetPlayerUnit();
    if (f.unitType == CUNIT_MONSTER && player && RosterPetsFindPet(player->id, kPetKind, true) == f.unitId)
        return;
    RemoveUnit(f.unitId, f.unitType);
}

void SCmdPlayerAssigned(const std::uint8_t* m, int length)
{
    ProtoUnitRef f;
    CUnit* unit = ProtoDecode(m, length, f) ? FindUnit(f.unitId, f.unitType) : nullptr;
    if (!unit || unit->type != CUNIT_PLAYER)
        return sIgnore(m[0], "it names no player unit");
    SetPlayerUnit(unit);
}

void SCmdAddObject(const std::uint8_t* m, int length)
{
    ProtoAddObject f;
    if (!ProtoDecode(m, length, f))
        return sIgnore(m[0], "too short");
    CUnitCreateEx(f.objectId, f.objectClass, f.x, f.y, f.unitType, 0, f.mode, f.interaction);
}

void SCmdAddPlayer(const std::uint8_t* m, int length)
{
    ProtoAddPlayer f;
    if (!ProtoDecode(m, length, f))
        return sIgnore(m[0], "too short");
    // A class the client has no voices or figures for is refused here, not later.
    if (f.charClass > CPLAYER_CLASS_MAX)
        return sIgnore(m[0], "a player class above 6");
    const std::string name(f.name.View());
    CUnitCreateSimple(f.playerId, f.charClass, f.x, f.y, name.c_str());
}

void SCmdUnitSetPosition(const std::uint8_t* m, int length)
{
    ProtoUnitSetPosition f;
    CUnit* unit = ProtoDecode(m, length, f) ? FindUnit(f.unitId, f.unitType) : nullptr;
    if (!unit)
        return;
    // The server's place wins over a spot the unit's own move holds.
    CUnitReleaseSpots(unit);
    CUnitPlaceUnit(unit, f.x, f.y, f.flag);
    if (unit == GetPlayerUnit())
        ExtendNoDataTimeout(kPlacementGraceMs);
}

void SCmdUnitPositionList(const std::uint8_t* m, int length)
{
    // No more entries than the message holds, whatever its count says.
    const int count = ProtoReadPositionCount(m, length);
    if (count <= 0)
        return sIgnore(m[0], "an empty position list");
    for (int i = 0; i < count; ++i)
    {
        const ProtoPositionEntry e = ProtoReadPositionEntry(m, i);
        if (CUnit* unit = FindUnit(e.unitId, e.unitType))
            ResyncUnitPosition(unit, e.x, e.y, 0, 0, 0);
    }
}

void SCmdUnitLife(const std::uint8_t* m, int length)
{
    ProtoUnitLife f;
    CUnit* unit = ProtoDecode(m, length, f) ? FindUnit(f.unitId, f.unitType) : nullptr;
    if (unit && unit->type == CUNIT_PLAYER)
        RosterSetLife(unit->id, f.life128 * 100u / 128u);
    if (!unit || unit == GetPlayerUnit())
        return;
    // The life itself lives in the unit's stats, which arrive with the monsters' issue.
}

void HeldUnitModeBytes(CUnit* unit, const std::uint8_t* m, int length)
{
    if (ProtoUnitModeBytes f; ProtoDecode(m, length, f))
        sModeEvent(unit, f.event, kBytes, {f.first, f.second});
}

void HeldUnitModeToXY(CUnit* unit, const std::uint8_t* m, int length)
{
    ProtoUnitModeToXY f;
    if (!ProtoDecode(m, length, f))
        return;
    const std::uint32_t id = unit->id, type = unit->type;
    sModeEvent(unit, f.event, kAtPoint, {f.x, f.y, f.third});
    // The event may have ended the unit: the roster is told by id.
    if (type == CUNIT_PLAYER)
        RosterSetLife(id, f.life);
}

void HeldUnitModeToUnit(CUnit* unit, const std::uint8_t* m, int length)
{
    if (ProtoUnitModeToUnit f; ProtoDecode(m, length, f))
        sModeEvent(unit, f.event, kAtUnit, {f.targetType, f.targetId});
}

void HeldUnitModeToXYResync(CUnit* unit, const std::uint8_t* m, int length)
{
    ProtoUnitModeToXYResync f;
    if (!ProtoDecode(m, length, f))
        return;
    ResyncUnitPosition(unit, f.curX, f.curY, 0, 0, 0);
    sModeEvent(unit, f.event, kAtPoint, {f.x, f.y, f.third});
}

void HeldUnitModeToUnitResync(CUnit* unit, const std::uint8_t* m, int length)
{
    ProtoUnitModeToUnitResync f;
    if (!ProtoDecode(m, length, f))
        return;
    ResyncUnitPosition(unit, f.curX, f.curY, 0, 0, 0);
    sModeEvent(unit, f.event, kAtUnit, {f.targetType, f.targetId});
}

void HeldMonsterModeToXY(CUnit* unit, const std::uint8_t* m, int length)
{
    if (ProtoMonsterModeToXY f; ProtoDecode(m, length, f))
        sModeEvent(unit, f.event, kAtPoint, {f.x, f.y, f.parameter, 2, 0, 4, f.second});
}

void HeldMonsterModeToUnit(CUnit* unit, const std::uint8_t* m, int length)
{
    if (ProtoMonsterModeToUnit f; ProtoDecode(m, length, f))
        sModeEvent(unit, f.event, kAtUnit, {f.targetType, f.targetId, f.parameter, 2, 0, 4});
}

void HeldMonsterModeResync(CUnit* unit, const std::uint8_t* m, int length)
{
    // The resync forms are the plain ones with the unit's place after them.
    if (m[0] == SCMD_MONSTER_MODE_TO_XY_RESYNC)
    {
        if (ProtoMonsterModeToXYResync f; ProtoDecode(m, length, f))
            ResyncUnitPosition(unit, f.curX, f.curY, 0, 0, 0), HeldMonsterModeToXY(unit, m, length);
    }
    else if (ProtoMonsterModeToUnitResync f; ProtoDecode(m, length, f))
        ResyncUnitPosition(unit, f.curX, f.curY, 0, 0, 0), HeldMonsterModeToUnit(unit, m, length);
}

std::int32_t ClientLastCommonCofReload() { return sLastCofReload; }

void SCmdUnitOverlay(const std::uint8_t* m, int length)
{
    ProtoUnitWord f;
    CUnit* unit = ProtoDecode(m, length, f) ? FindUnit(f.unitId, f.unitType) : nullptr;
    if (unit && f.word < DataTblsGetOverlayCount())
        CUnitAddTimedOverlay(unit, f.word, 0);
}

void SCmdEnvTime(const std::uint8_t* m, int length)
{
    DungeonAct* act = ClientGetAct();
    CUnit* player = GetPlayerUnit();
    DungeonRoom* room = GetPlayerRoom();
    if (!act || !act->env || !player || !room || player->act != act->actIndex)
        return;
    ProtoEnvTime f;
    if (!ProtoDecode(m, length, f))
        return sIgnore(m[0], "too short");
    const std::uint32_t period = f.period;
    const auto time = static_cast<std::int32_t>(f.elapsed);
    // The day table has its periods; a period past it or a time before 0 is no time of day.
    if (period >= ENV_PERIODS || time < 0)
        return sIgnore(m[0], "a day period or time outside the day");
    EnvSetTime(act, room, period, time, f.alternate);
    CUnitUpdateObjectsForLevel();
    RequestUnitRefresh(player);
}

void SCmdReloadActGfx(const std::uint8_t*, int)
{
    const CUnit* player = GetPlayerUnit();
    if (!player || !GetPlayerRoom())
        return;
    sLastCofReload = player->act;
    GfxLoadCommonCofs(player->act);
}

void SCmdAddMissile(const std::uint8_t* m, int length)
{
    ProtoAddMissile f;
    if (!ProtoDecode(m, length, f))
        return;
    // In a loaded act a missile starts in a room the client holds: its path and collisions read
    // that room.
    if (f.x > 0x7FFFFFFFu || f.y > 0x7FFFFFFFu ||
        (ClientGetAct() && !CUnitFindRoomForUnit(static_cast<std::int32_t>(f.x), static_cast<std::int32_t>(f.y))))
        return sIgnore(m[0], "a missile at a point in no room");
    MissileCreateParams p;
    p.flags = MISSILE_F_FROM_SERVER | MISSILE_F_AT_XY;
    p.source = GetPlayerUnit();
    p.classId = f.missileClass;
    p.x = static_cast<std::int32_t>(f.x);
    p.y = static_cast<std::int32_t>(f.y);
    p.level = f.level;
    const std::uint32_t tx = f.targetX, ty = f.targetY;
    if (tx && ty)
    {
        p.flags |= MISSILE_F_TARGET_XY;
        p.targetX = static_cast<std::int32_t>(tx), p.targetY = static_cast<std::int32_t>(ty);
    }
    CUnit* missile = CreateClientMissile(p);
    if (!missile)
        return;
    UnitsSetOwnerTypeAndId(missile, f.ownerType, f.ownerId);
    if (f.pierces)
        CStatsSetUnitStat(missile, kStatPierceCount, f.pierces);
    ClientMissileSetCurrentFrame(missile, f.frame);
    MissileRandomStartPhase(missile);
}

void HeldUnitModePath(CUnit* unit, const std::uint8_t* m, int length)
{
    // The local player walks its own path; the message holds one point at least.
    if (unit == GetPlayerUnit() || length < 12)
        return;
    sModeEvent(unit, m[7], kAtPoint, {m[6] / 2u, ReadLe16(m + 8), ReadLe16(m + 10)}, 1);
}

void HeldUnitCastOnUnit(CUnit* unit, const std::uint8_t* m, int length)
{
    if (ProtoCastOnUnit f; ProtoDecode(m, length, f))
        sModeEvent(unit, kEventCastOnUnit, kAtUnit, {f.skill, kNoSkillOwner, f.targetType, f.targetId, f.level},
                   2);
}

void HeldUnitCastAtXY(CUnit* unit, const std::uint8_t* m, int length)
{
    if (ProtoCastAtXY f; ProtoDecode(m, length, f))
        sModeEvent(unit, kEventCastAtXY, kAtPoint, {f.skill, kNoSkillOwner, f.x, f.y, f.level}, 2);
}
