/*
 * Counts what callers ask of voices, overlays, hotkeys and the skill panel, and decides whether a
 * skill use is refused. The requests land in one shared sCounts, which other code can also change
 * through ClientEffectCountsForUpdate. Voice events and hotkeys are passed on as well, to the
 * subtitle entry and the hotkey sink when those are set. GetSkillUseRefusal asks the equipment
 * rule first and the local player's skill delay second.
 */
#include "client/units/client_effects.h"

#include "client/act/ui_entries.h"
#include "client/act/game_clock.h"
#include "client/units/unit_fx.h"
#include "client/units/client_items.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "model/skills/skill_usable.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
ClientEffectCounts sCounts;
SkillRefusalFn sRefusal = nullptr;
} // namespace

const ClientEffectCounts& ClientGetEffectCounts() { return sCounts; }
void ClientResetEffectCounts() { sCounts = ClientEffectCounts{}; }
ClientEffectCounts& ClientEffectCountsForUpdate() { return sCounts; }

void PlayUnitVoiceEvent(CUnit* unit, std::int32_t event)
{
    ++sCounts.voice;
    sCounts.lastVoice = event;
    const std::int32_t sound = UnitFxVoiceEvent(unit, event, GetGameFrameCount());
    // A sound of 0 or below gives no subtitle.
    if (auto f = ClientGetUiEntries().speechSubtitle; f && sound > 0)
        f(unit, sound);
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

namespace
{
// The weapon types a skill names are judged on the client's copy of the hands, as the server
// judges its own.
int sEquipmentRefusal(CUnit* unit, std::int32_t skill)
{
    // An installed rule replaces the hands check for whatever unit is passed, null included; the
    // delay check in GetSkillUseRefusal still follows when it returns 0.
    if (sRefusal)
        return sRefusal(unit, skill);
    if (unit && unit->type == CUNIT_PLAYER &&
        !SkillsHandsHoldItemTypes(CItemsInventory(unit, false), DataTblsGetSkillsRecord(skill)))
        return SKILL_BAD_HANDS;
    return 0;
}
} // namespace

// An equipment refusal comes before the running delay.
int GetSkillUseRefusal(CUnit* unit, std::int32_t skill)
{
    if (const int code = sEquipmentRefusal(unit, skill))
        return code;
    // With a ready frame of 120, frame 119 gives 8 and frame 120 gives 0; other units skip the
    // delay.
    if (unit && unit == GetPlayerUnit() && UnitFxSkillFrame() < UnitFxSkillReadyFrame())
        return 8;
    return 0;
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
