#include "client/units/client_effects.h"

#include "client/game/game_session.h"
#include "client/skills/client_skills.h"
#include "client/units/unit_data.h"
#include "client/units/unit_sounds.h"
#include "client/units/unit_store.h"
#include "tables/states.h"

namespace
{
ClientEffectCounts sCounts;
SkillRefusalFn sRefusal = nullptr;
} // namespace

const ClientEffectCounts& ClientGetEffectCounts() { return sCounts; }
void ClientResetEffectCounts() { sCounts = ClientEffectCounts{}; }

void PlayUnitVoiceEvent(CUnit* unit, std::int32_t event)
{
    ++sCounts.voice;
    sCounts.lastVoice = event;
    UnitSndPlayVoiceEvent(unit, event, GetGameFrameCount());
}

void ClientSetUnitState(CUnit* unit, std::int32_t state)
{
    ++sCounts.stateSet;
    CUnitSetStateBit(unit, state, true);
}
void ClientEndUnitState(CUnit* unit, std::int32_t state)
{
    ++sCounts.stateEnd;
    CUnitSetStateBit(unit, state, false);
    ClientSkillsDropStateList(unit, state);
}
void ClientApplyStateEffects(CUnit* unit, std::int32_t state)
{
    ++sCounts.stateEffects;
    const StatesRecord* row = state >= 0 ? DataTblsGetStatesRecord(state) : nullptr;
    if (row && row->wCltEvent != 0xFFFF)
        ClientSkillsAddStateEvent(unit, row->wCltEvent, 0, 0, row->wCltEventFunc, 1,
                                  static_cast<std::uint32_t>(state));
}
void ClientRunStateRemoveFunc(CUnit*, std::int32_t) { ++sCounts.stateRemoveFunc; }
void ClientSetStateStat(CUnit* unit, std::int32_t state, std::int32_t stat, std::int32_t value, std::int32_t param)
{
    ClientSkillsSetStateStat(unit, state, stat, value);
    ++sCounts.stateStats;
    sCounts.lastStateStat = stat;
    sCounts.lastStateStatValue = value;
    sCounts.lastStateStatParam = param;
}

void ClientRefreshSkillPanel() { ++sCounts.panelRefresh; }
void ClientSwitchWeaponSets() { ++sCounts.weaponSwitch; }
static void (*sHotkeySink)(std::int32_t, std::int32_t, std::int32_t) = nullptr;

void ClientSetSkillHotkey(std::int32_t slot, std::int32_t skill, std::int32_t side)
{
    sCounts.hotkeySlot = slot;
    sCounts.hotkeySkill = skill;
    sCounts.hotkeySide = side;
    if (sHotkeySink)
        sHotkeySink(slot, skill, side);
}
void ClientSetSkillHotkeySink(void (*sink)(std::int32_t slot, std::int32_t skill, std::int32_t side))
{
    sHotkeySink = sink;
}

int GetSkillUseRefusal(CUnit* unit, std::int32_t skill)
{
    if (unit && unit == GetPlayerUnit() && ClientSkillsFrame() < GetSkillReadyFrame())
        return 8;
    return sRefusal ? sRefusal(unit, skill) : 0;
}
void ClientSetSkillRefusalRule(SkillRefusalFn fn) { sRefusal = fn; }

void CUnitAddTimedOverlay(CUnit* unit, std::int32_t overlay, std::int32_t frames)
{
    if (!unit)
        return;
    ++sCounts.overlays;
    sCounts.lastOverlay = overlay;
    sCounts.lastOverlayFrames = frames;
}
