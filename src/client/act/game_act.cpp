// The client's act: built by the level code as the server's is, from the seed and start
// level the load message carries, so the rooms the server names exist here too.
#include "client/act/game_act.h"

#include "client/act/ui_entries.h"
#include "client/looks/light_map.h"
#include "client/act/world_events.h"
#include "client/act/game_clock.h"
#include "client/units/unit_store.h"
#include "levels/drlg/drlg.h"
#include "levels/dungeon.h"
#include "platform/clock.h"
#include "tables/levels.h"
#include "util/log_thread.h"
#include "world/act_view.h"

namespace
{
constexpr std::uint32_t kActs = 5;
constexpr std::uint32_t kLoadGraceMs = 10000;

struct ActState
{
    DungeonAct* act = nullptr;
    std::uint32_t seed = 0, extra = 0, startLevel = 0;
    std::uint32_t difficulty = 0, ladder = 0;
    bool expansion = false;
    std::uint32_t options = 0, optionValue = 0;
} sAct;

void sOnNewRoom(DungeonRoom* room)
{
    LightMapOnNewRoom(room);
    WorldEventRoomCreated(room);
}

void sOnRoomGone(DungeonRoom* room)
{
    CUnitOnRoomGone(room);
    LightMapForgetRoom(room);
}
} // namespace

DungeonAct* ClientGetAct() { return sAct.act; }

bool LoadAct(std::uint32_t act, std::uint32_t actSeed, std::uint32_t extraSeed, std::uint32_t startLevel)
{
    // Refused before anything goes: the act the client holds stays as it was.
    if (act >= kActs)
    {
        LogMessage("the server asked for act %u, which does not exist", act);
        return false;
    }
    FreeClientAct();
    // The automap learns which map this is before the builder hands it rooms and towns.
    ClientUiAutomapActLoad(actSeed, extraSeed);
    const ClientUiEntries& ui = ClientGetUiEntries();
    WorldActSpec spec;
    spec.act = act, spec.seed = actSeed, spec.client = true;
    spec.difficulty = static_cast<std::uint8_t>(sAct.difficulty), spec.startLevel = startLevel;
    spec.roomRevealed = ui.automapRoomRevealed, spec.town = ui.automapTown;
    // Cached shadows reaching into a room that arrives later are computed again.
    spec.newRoom = sOnNewRoom;
    spec.roomGone = sOnRoomGone;
    const char* why = "";
    sAct.act = WorldMakeAct(spec, &why);
    if (!sAct.act)
    {
        LogMessage("the client cannot build act %u: %s", act + 1, why);
        return false;
    }
    sAct.seed = actSeed;
    sAct.extra = extraSeed;
    sAct.startLevel = startLevel;
    // The time spent loading is not time the frame clock has to catch up on.
    ExtendNoDataTimeout(kLoadGraceMs);
    return true;
}

void FreeClientAct()
{
    if (!sAct.act)
        return;
    // Nothing the client keeps may point into the act once it goes.
    CUnitReleaseActUnits();
    LightMapForgetRoom(nullptr);
    DungeonFreeAct(sAct.act);
    sAct.act = nullptr;
}

bool ClientActHoldsLevel(std::int32_t levelId)
{
    return sAct.act && levelId > 0 && DataTblsGetLevelDefRecord(levelId) &&
           DrlgGetActFromLevelId(levelId) == DungeonGetActNo(sAct.act);
}

std::uint32_t ClientGetActSeed() { return sAct.seed; }
std::uint32_t ClientGetStartLevel() { return sAct.startLevel; }

void SetGameDifficulty(std::uint32_t difficulty)
{
    if (difficulty > 2)
    {
        LogMessage("the server's difficulty %u is refused; the game keeps difficulty 0", difficulty);
        difficulty = 0;
    }
    sAct.difficulty = difficulty;
}
std::uint32_t GetGameDifficulty() { return sAct.difficulty; }
void SetExpansion(bool on) { sAct.expansion = on; }
bool ClientIsExpansionGame() { return sAct.expansion; }
void SetGameLadderFlag(std::uint32_t ladder) { sAct.ladder = ladder; }
std::uint32_t GetGameLadderFlag()
{
    const int type = GetGameType();
    return type == GAME_REALM_CREATE || type == GAME_REALM_JOIN ? sAct.ladder : 1;
}
void ClientResetGameFlags()
{
    sAct.difficulty = sAct.ladder = 0;
    sAct.expansion = false;
    sAct.options = 0;
}

void GameOptionsSet(std::uint32_t word) { sAct.options = word; }
std::uint32_t GameOptionsGet() { return sAct.options; }
bool GameOptionsTestBit1() { return (sAct.options & 2) != 0; }
bool GameOptionsTestBit8() { return (sAct.options & 8) != 0; }
void GameOptionsSetBit0(bool on) { sAct.options = on ? sAct.options & ~1u : sAct.options | 1u; }
void GameOptionsSetValue(std::uint32_t value) { sAct.optionValue = value; }
std::uint32_t GameOptionsGetValue() { return sAct.optionValue; }
