// The client's voice lines, music cues and the client side of unit states, as far as the
// players and the message handlers call them: each records that it was asked; the states'
// server stats and client events go to the skill code (client/skills).
#pragma once

#include <cstdint>

struct CUnit;

struct ClientEffectCounts
{
    std::uint32_t voice = 0;
    std::int32_t lastVoice = -1;
    std::uint32_t stateSet = 0, stateEffects = 0, stateRemoveFunc = 0, stateEnd = 0, stateStats = 0;
    std::int32_t lastStateStat = -1, lastStateStatValue = 0, lastStateStatParam = 0;
    std::uint32_t panelRefresh = 0;
    std::uint32_t weaponSwitch = 0;
    std::int32_t hotkeySlot = -1, hotkeySkill = 0, hotkeySide = 0;
    std::uint32_t overlays = 0;
    std::int32_t lastOverlay = -1, lastOverlayFrames = 0;
};
const ClientEffectCounts& ClientGetEffectCounts();
void ClientResetEffectCounts();

void PlayUnitVoiceEvent(CUnit* unit, std::int32_t event);

// The client unit states: the bit is kept; the effects wait for the states' own code.
void ClientSetUnitState(CUnit* unit, std::int32_t state);
void ClientEndUnitState(CUnit* unit, std::int32_t state);
void ClientApplyStateEffects(CUnit* unit, std::int32_t state);
void ClientRunStateRemoveFunc(CUnit* unit, std::int32_t state);
void ClientSetStateStat(CUnit* unit, std::int32_t state, std::int32_t stat, std::int32_t value,
                        std::int32_t param);
// A unit overlay for that many frames (lasting below 1): kept as asked until overlays are drawn.
void CUnitAddTimedOverlay(CUnit* unit, std::int32_t overlay, std::int32_t frames);

// The panels' side of the skill messages.
void ClientRefreshSkillPanel();
void ClientSwitchWeaponSets();
void ClientSetSkillHotkey(std::int32_t slot, std::int32_t skill, std::int32_t side);
// Where the server's hotkeys go besides the counts (the skill choice pop-up's slots).
void ClientSetSkillHotkeySink(void (*sink)(std::int32_t slot, std::int32_t skill, std::int32_t side));

// The skill-use refusal of a unit (0 allows; 8 for the local player inside its skill delay);
// tests may install their own rule.
using SkillRefusalFn = int (*)(CUnit* unit, std::int32_t skill);
int GetSkillUseRefusal(CUnit* unit, std::int32_t skill);
void ClientSetSkillRefusalRule(SkillRefusalFn fn);
