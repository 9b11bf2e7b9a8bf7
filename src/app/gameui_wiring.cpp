#include "app/gameui_wiring.h"

#include <cstdlib>
#include <string>

#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/control_panel.h"
#include "gameui/gameui_install.h"
#include "gameui/key_commands.h"
#include "gameui/panel_manager.h"
#include "lang/unicode_text.h"
#include "shell/play/play.h"

namespace
{
constexpr std::int64_t kFramesDefault = 100;

// The control panel's numbers from the client's player unit (life, mana and stamina in 8.8).
bool sPlayerStats(CtrlPanelStats* out)
{
    const CUnit* p = GetPlayerUnit();
    if (!p)
        return false;
    out->life = CStatsGetUnitStat(p, 6), out->maxLife = CStatsGetUnitStat(p, 7);
    out->mana = CStatsGetUnitStat(p, 8), out->maxMana = CStatsGetUnitStat(p, 9);
    out->stamina = CStatsGetUnitStat(p, 10), out->maxStamina = CStatsGetUnitStat(p, 11);
    out->level = CStatsGetUnitStat(p, 12);
    out->experience = static_cast<std::uint32_t>(CStatsGetUnitStat(p, 13));
    out->playerClass = static_cast<std::int32_t>(p->classId);
    out->lifeSecond = CUnitHasState(p, 100) ? CStatsGetUnitStat(p, 74) : -1;
    out->manaSecond = CUnitHasState(p, 106) ? CStatsGetUnitStat(p, 26) : -1;
    out->dead = p->mode == 17;
    out->poisoned = CUnitHasState(p, 2);
    return true;
}
constexpr std::int64_t kFramesMax = 1000000;

void sPanelChanged(std::uint32_t id, std::uint32_t open)
{
    if (PlayIsActive())
        PlayPrint((std::string("panel ") + PanelName(id) + (open ? " open" : " closed")).c_str());
}

// panel NAME [FRAMES], nopanel NAME [FRAMES]
bool sPanelParse(PlayStep* step, std::string* reason)
{
    if (step->words.empty() || step->words.size() > 2 || PanelFromName(step->words[0].c_str()) < 0)
    {
        *reason = "NAME is a panel id 0 to 37 or a panel's name (control, inventory, character, ...)";
        return false;
    }
    step->value[0] = PanelFromName(step->words[0].c_str());
    step->value[1] = kFramesDefault;
    if (step->words.size() == 2)
    {
        char* end = nullptr;
        const long long n = std::strtoll(step->words[1].c_str(), &end, 10);
        if (*end || n < 1 || n > kFramesMax)
        {
            *reason = "FRAMES must be a number from 1 to " + std::to_string(kFramesMax);
            return false;
        }
        step->value[1] = n;
    }
    return true;
}
PlayStepResult sWaitPanel(PlayStep* step, std::string* reason, bool open)
{
    const std::uint32_t id = static_cast<std::uint32_t>(step->value[0]);
    if ((GetPanelStateFast(id) != 0) == open)
        return PLAY_STEP_DONE;
    if (step->frame + 1 >= static_cast<std::uint64_t>(step->value[1]))
    {
        *reason = std::string("the panel ") + PanelName(id) + " is still " + (open ? "closed" : "open") +
                  " after " + std::to_string(step->value[1]) + " frames";
        return PLAY_STEP_FAILED;
    }
    return PLAY_STEP_AGAIN;
}
PlayStepResult sPanelPump(PlayStep* step, std::string* reason) { return sWaitPanel(step, reason, true); }
PlayStepResult sNoPanelPump(PlayStep* step, std::string* reason) { return sWaitPanel(step, reason, false); }

bool sNoWords(PlayStep* step, std::string* reason)
{
    if (step->words.empty())
        return true;
    *reason = "takes nothing";
    return false;
}

PlayStepResult sGlobesPump(PlayStep*, std::string*)
{
    CtrlPanelStats s;
    CtrlPanelGetStats(&s);
    auto whole = [](std::int32_t v) { return std::to_string(v >> 8); };
    PlayPrint(("globes " + whole(CtrlPanelSmoothStat(6)) + " " + whole(s.maxLife) + " " +
               whole(CtrlPanelSmoothStat(8)) + " " + whole(s.maxMana) + " " + whole(CtrlPanelSmoothStat(10)) +
               " " + whole(s.maxStamina))
                  .c_str());
    return PLAY_STEP_DONE;
}

std::string sKeyName(std::uint32_t command, std::uint32_t slot)
{
    char utf8[64] = {};
    if (const UChar* name = CmdTblGetKeyName(command, slot))
        UnicodeToUtf8(utf8, name, sizeof utf8);
    return utf8[0] ? utf8 : "-";
}

PlayStepResult sBeltPump(PlayStep*, std::string*)
{
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        const std::uint32_t command = 23 + i;
        const std::uint32_t slot = CmdTblIsBound(command, 1) ? 1 : 0;
        // The belt items join with the inventory; until then a filled mark is all there is.
        PlayPrint(("belt " + std::to_string(i) + " " + (BeltSlotFilled(static_cast<int>(i)) ? "item" : "-") + " " +
                   (CmdTblIsBound(command, slot) ? sKeyName(command, slot) : "-"))
                      .c_str());
    }
    return PLAY_STEP_DONE;
}

PlayStepResult sKeysPump(PlayStep*, std::string*)
{
    for (const KeyBinding& b : CmdTblCurrent().rows)
        PlayPrint(("key " + std::to_string(b.command) + " " + std::to_string(b.slot) + " " +
                   std::to_string(b.key) + " " +
                   (b.key == KEY_NONE ? std::string("-") : sKeyName(b.command, b.slot)))
                      .c_str());
    return PLAY_STEP_DONE;
}

const PlayVerb kPanel{"panel", "panel NAME [FRAMES]", sPanelParse, sPanelPump};
const PlayVerb kNoPanel{"nopanel", "nopanel NAME [FRAMES]", sPanelParse, sNoPanelPump};
const PlayVerb kGlobes{"globes", "globes", sNoWords, sGlobesPump};
const PlayVerb kBelt{"belt", "belt", sNoWords, sBeltPump};
const PlayVerb kKeys{"keys", "keys", sNoWords, sKeysPump};
} // namespace

void AppInstallGameUi()
{
    GameUiInstall();
    CtrlPanelSetStatSource(sPlayerStats);
    PanelSetChangeSink(sPanelChanged);
    AppRegisterGameUiVerbs();
}

void AppRegisterGameUiVerbs()
{
    for (const PlayVerb* verb : {&kPanel, &kNoPanel, &kGlobes, &kBelt, &kKeys})
        PlayRegisterVerb(verb);
}
