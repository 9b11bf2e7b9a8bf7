// The client's voice lines, music cues and the panels' side of skills, as far as the players
// and the message handlers call them: each records that it was asked. The unit states are
// client_states; their calls are counted here with the others.
#pragma once

#include <cstdint>

#include "client/units/client_states.h"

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
ClientEffectCounts& ClientEffectCountsForUpdate(); // the state code counts its calls here

void PlayUnitVoiceEvent(CUnit* unit, std::int32_t event);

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
