#include "client/units/client_effects.h"

#include "client/game/game_session.h"
#include "client/units/unit_data.h"
#include "client/units/unit_sounds.h"

namespace
{
ClientEffectCounts sCounts;
SkillRefusalFn sRefusal = nullptr;
} // namespace

const ClientEffectCounts& ClientGetEffectCounts() { return sCounts; }
void ClientResetEffectCounts() { sCounts = ClientEffectCounts{}; }

int SkillsStartSkillAtPoint(CUnit*, std::int32_t, std::int32_t, std::int32_t)
{
    ++sCounts.skillAtPoint;
    return 1;
}
int SkillsStartSkillAtUnit(CUnit*, std::int32_t, std::uint32_t, std::uint32_t)
{
    ++sCounts.skillAtUnit;
    return 1;
}
void SkillsStartUnitSkill(CUnit*) { ++sCounts.unitSkill; }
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
}
void ClientApplyStateEffects(CUnit*, std::int32_t) { ++sCounts.stateEffects; }
void ClientRunStateRemoveFunc(CUnit*, std::int32_t) { ++sCounts.stateRemoveFunc; }
void ClientSetStateStat(CUnit*, std::int32_t, std::int32_t stat, std::int32_t value, std::int32_t param)
{
    ++sCounts.stateStats;
    sCounts.lastStateStat = stat;
    sCounts.lastStateStatValue = value;
    sCounts.lastStateStatParam = param;
}
void ClientSkillEffect(CUnit*) { ++sCounts.skillEffects; }

void ClientRefreshSkillPanel() { ++sCounts.panelRefresh; }
void ClientSwitchWeaponSets() { ++sCounts.weaponSwitch; }
void ClientSetSkillHotkey(std::int32_t slot, std::int32_t skill, std::int32_t side)
{
    sCounts.hotkeySlot = slot;
    sCounts.hotkeySkill = skill;
    sCounts.hotkeySide = side;
}

int GetSkillUseRefusal(CUnit* unit, std::int32_t skill) { return sRefusal ? sRefusal(unit, skill) : 0; }
void ClientSetSkillRefusalRule(SkillRefusalFn fn) { sRefusal = fn; }

void CUnitAddTimedOverlay(CUnit* unit, std::int32_t overlay, std::int32_t frames)
{
    if (!unit)
        return;
    ++sCounts.overlays;
    sCounts.lastOverlay = overlay;
    sCounts.lastOverlayFrames = frames;
}
