// Server data reaches here already measured; what it names may still be missing (an act, a
// unit, a room), and then the message is ignored and noted once per id, never fatal.
#include "client/handlers/game_handlers.h"

#include <algorithm>
#include <bitset>
#include <initializer_list>

#include "client/core/ui_entries.h"
#include "client/draw/cof_cache.h"
#include "client/game/game_act.h"
#include "client/game/game_session.h"
#include "client/game/roster.h"
#include "client/handlers/player_handlers.h"
#include "client/units/client_effects.h"
#include "client/missiles/client_missile.h"
#include "client/units/missile.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_modes.h"
#include "client/units/unit_store.h"
#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "levels/environment.h"
#include "model/stats/stat_ids.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "tables/overlay.h"
#include "util/log_thread.h"

namespace
{
constexpr std::uint32_t kPlacementGraceMs = 3000;
constexpr int kPositionEntry = 9;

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

CUnit* sUnitAt1(const std::uint8_t* m) { return FindUnit(ReadLe32(m + 2), m[1]); }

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

void SCmdGameFlags(const std::uint8_t* m, int)
{
    SetGameDifficulty(m[1]);
    GameOptionsSet(ReadLe32(m + 2));
    SetExpansion(m[6] != 0);
    SetGameLadderFlag(m[7]);
    ClientUiStart();
}

void SCmdLoadAct(const std::uint8_t* m, int)
{
    ClientUiLoadingAct(m[1]);
    ClientUiShowLoadingProgress();
    if (!LoadAct(m[1], ReadLe32(m + 2), ReadLe32(m + 8), ReadLe16(m + 6)))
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
    SetInGame(false);
    SetGameLeaving(true);
    // The act changes: the screen shows again, without its bar.
    ClientUiShowLoadingProgress();
}

void SCmdLeaveGameDone(const std::uint8_t*, int)
{
    const int type = GetGameType();
    if ((type == GAME_JOIN_OPEN || type == GAME_JOIN_TCP) && !IsLeaveRequested())
        SetGameExitState(8);
    else if ((type == GAME_REALM_CREATE || type == GAME_REALM_JOIN) && IsInGame())
        SetGameExitState(7);
    SetGameQuitFlag(true);
}

void SCmdAddRoom(const std::uint8_t* m, int)
{
    if (!ClientGetAct())
        return sIgnore(m[0], "no act is loaded");
    DungeonAddRoomRefAt(ClientGetAct(), m[5], ReadLe16(m + 1), ReadLe16(m + 3), GetPlayerRoom());
}

void SCmdRemoveRoom(const std::uint8_t* m, int)
{
    if (!ClientGetAct())
        return sIgnore(m[0], "no act is loaded");
    DungeonReleaseRoomRefAt(ClientGetAct(), m[5], ReadLe16(m + 1), ReadLe16(m + 3), GetPlayerRoom());
    // A travel releases the rooms the player left before the server places it anew: the
    // player keeps no pointer into a room that went.
    if (CUnit* p = GetPlayerUnit(); p && p->room)
        if (DungeonRoom* now = DungeonFindRoomInAct(ClientGetAct(), p->x, p->y); now != p->room)
            p->room = now, p->levelId = now ? DungeonGetLevelIdOfRoom(now) : 0;
}

void SCmdAddTileUnit(const std::uint8_t* m, int)
{
    CUnitCreate(ReadLe32(m + 2), m[6], ReadLe16(m + 7), ReadLe16(m + 9), m[1], 0);
}

void SCmdRemoveUnit(const std::uint8_t* m, int)
{
    const std::uint32_t id = ReadLe32(m + 2);
    // The player's own summoned pet outlives what the server forgets of it.
    const CUnit* player = GetPlayerUnit();
    if (m[1] == CUNIT_MONSTER && player && RosterPetsFindPet(player->id, kPetKind, true) == id)
        return;
    RemoveUnit(id, m[1]);
}

void SCmdPlayerAssigned(const std::uint8_t* m, int)
{
    CUnit* unit = sUnitAt1(m);
    if (!unit || unit->type != CUNIT_PLAYER)
        return sIgnore(m[0], "it names no player unit");
    SetPlayerUnit(unit);
}

void SCmdAddObject(const std::uint8_t* m, int)
{
    CUnitCreateEx(ReadLe32(m + 2), ReadLe16(m + 6), ReadLe16(m + 8), ReadLe16(m + 10), m[1], 0, m[12], m[13]);
}

void SCmdAddPlayer(const std::uint8_t* m, int)
{
    // A class the client has no voices or figures for is refused here, not later.
    if (m[5] > CPLAYER_CLASS_MAX)
        return sIgnore(m[0], "a player class above 6");
    char name[17] = {};
    for (int i = 0; i < 16 && m[6 + i]; ++i)
        name[i] = static_cast<char>(m[6 + i]);
    CUnitCreateSimple(ReadLe32(m + 1), m[5], ReadLe16(m + 22), ReadLe16(m + 24), name);
}

void SCmdUnitSetPosition(const std::uint8_t* m, int)
{
    CUnit* unit = sUnitAt1(m);
    if (!unit)
        return;
    CUnitPlaceUnit(unit, ReadLe16(m + 6), ReadLe16(m + 8), m[10]);
    if (unit == GetPlayerUnit())
        ExtendNoDataTimeout(kPlacementGraceMs);
}

void SCmdUnitPositionList(const std::uint8_t* m, int length)
{
    if (length < 4 || m[3] == 0)
        return sIgnore(m[0], "an empty position list");
    // No more entries than the message holds, whatever its count says.
    const int count = std::min<int>(m[3], (length - 4) / kPositionEntry);
    for (int i = 0; i < count; ++i)
    {
        const std::uint8_t* e = m + 4 + i * kPositionEntry;
        if (CUnit* unit = FindUnit(ReadLe32(e + 1), e[0]))
            ResyncUnitPosition(unit, ReadLe16(e + 5), ReadLe16(e + 7), 0, 0, 0);
    }
}

void SCmdUnitLife(const std::uint8_t* m, int)
{
    CUnit* unit = sUnitAt1(m);
    if (unit && unit->type == CUNIT_PLAYER)
        RosterSetLife(unit->id, m[6] * 100u / 128u);
    if (!unit || unit == GetPlayerUnit())
        return;
    // The life itself lives in the unit's stats, which arrive with the monsters' issue.
}

void HeldUnitModeBytes(CUnit* unit, const std::uint8_t* m, int) { sModeEvent(unit, m[6], kBytes, {m[7], m[8]}); }

void HeldUnitModeToXY(CUnit* unit, const std::uint8_t* m, int)
{
    const std::uint32_t id = unit->id, type = unit->type;
    sModeEvent(unit, m[6], kAtPoint, {ReadLe16(m + 7), ReadLe16(m + 9), m[11]});
    // The event may have ended the unit: the roster is told by id.
    if (type == CUNIT_PLAYER)
        RosterSetLife(id, m[12]);
}

void HeldUnitModeToUnit(CUnit* unit, const std::uint8_t* m, int)
{
    sModeEvent(unit, m[6], kAtUnit, {m[7], ReadLe32(m + 8)});
}

void HeldUnitModeToXYResync(CUnit* unit, const std::uint8_t* m, int)
{
    ResyncUnitPosition(unit, ReadLe16(m + 12), ReadLe16(m + 14), 0, 0, 0);
    sModeEvent(unit, m[6], kAtPoint, {ReadLe16(m + 7), ReadLe16(m + 9), m[11]});
}

void HeldUnitModeToUnitResync(CUnit* unit, const std::uint8_t* m, int)
{
    ResyncUnitPosition(unit, ReadLe16(m + 12), ReadLe16(m + 14), 0, 0, 0);
    sModeEvent(unit, m[6], kAtUnit, {m[7], ReadLe32(m + 8)});
}

void HeldMonsterModeToXY(CUnit* unit, const std::uint8_t* m, int)
{
    sModeEvent(unit, m[5], kAtPoint, {ReadLe16(m + 6), ReadLe16(m + 8), m[10], 2, 0, 4, m[11]});
}

void HeldMonsterModeToUnit(CUnit* unit, const std::uint8_t* m, int)
{
    sModeEvent(unit, m[5], kAtUnit, {m[6], ReadLe32(m + 7), m[11], 2, 0, 4});
}

void HeldMonsterModeResync(CUnit* unit, const std::uint8_t* m, int length)
{
    ResyncUnitPosition(unit, ReadLe16(m + 12), ReadLe16(m + 14), 0, 0, 0);
    if (m[0] == 0x6B)
        HeldMonsterModeToXY(unit, m, length);
    else
        HeldMonsterModeToUnit(unit, m, length);
}

std::int32_t ClientLastCommonCofReload() { return sLastCofReload; }

void SCmdUnitOverlay(const std::uint8_t* m, int)
{
    CUnit* unit = sUnitAt1(m);
    const std::uint16_t overlay = ReadLe16(m + 6);
    if (unit && overlay < DataTblsGetOverlayCount())
        CUnitAddTimedOverlay(unit, overlay, 0);
}

void SCmdEnvTime(const std::uint8_t* m, int)
{
    DungeonAct* act = ClientGetAct();
    CUnit* player = GetPlayerUnit();
    DungeonRoom* room = GetPlayerRoom();
    if (!act || !act->env || !player || !room || player->act != act->actIndex)
        return;
    const std::uint32_t period = ReadLe32(m + 1);
    const auto time = static_cast<std::int32_t>(ReadLe32(m + 5));
    // The day table has its periods; a period past it or a time before 0 is no time of day.
    if (period >= ENV_PERIODS || time < 0)
        return sIgnore(m[0], "a day period or time outside the day");
    EnvSetTime(act, room, period, time, m[9]);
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

void SCmdAddMissile(const std::uint8_t* m, int)
{
    MissileCreateParams p;
    p.flags = MISSILE_F_FROM_SERVER | MISSILE_F_AT_XY;
    p.source = GetPlayerUnit();
    p.classId = ReadLe16(m + 5);
    p.x = static_cast<std::int32_t>(ReadLe32(m + 7));
    p.y = static_cast<std::int32_t>(ReadLe32(m + 11));
    p.level = m[30];
    const std::uint32_t tx = ReadLe32(m + 15), ty = ReadLe32(m + 19);
    if (tx && ty)
    {
        p.flags |= MISSILE_F_TARGET_XY;
        p.targetX = static_cast<std::int32_t>(tx), p.targetY = static_cast<std::int32_t>(ty);
    }
    CUnit* missile = CreateClientMissile(p);
    if (!missile)
        return;
    UnitsSetOwnerTypeAndId(missile, m[25], ReadLe32(m + 26));
    if (m[31])
        CStatsSetUnitStat(missile, kStatPierceCount, m[31]);
    ClientMissileSetCurrentFrame(missile, ReadLe16(m + 23));
    MissileRandomStartPhase(missile);
}

void HeldUnitModePath(CUnit* unit, const std::uint8_t* m, int length)
{
    // The local player walks its own path; the message holds one point at least.
    if (unit == GetPlayerUnit() || length < 12)
        return;
    sModeEvent(unit, m[7], kAtPoint, {m[6] / 2u, ReadLe16(m + 8), ReadLe16(m + 10)}, 1);
}

void HeldUnitCastOnUnit(CUnit* unit, const std::uint8_t* m, int)
{
    sModeEvent(unit, kEventCastOnUnit, kAtUnit, {ReadLe16(m + 6), kNoSkillOwner, m[9], ReadLe32(m + 10), m[8]}, 2);
}

void HeldUnitCastAtXY(CUnit* unit, const std::uint8_t* m, int)
{
    sModeEvent(unit, kEventCastAtXY, kAtPoint,
               {ReadLe32(m + 6), kNoSkillOwner, ReadLe16(m + 11), ReadLe16(m + 13), m[10]}, 2);
}
