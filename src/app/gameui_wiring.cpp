/*
 * Connects the game's panels to the client's player unit and gives play scripts verbs to wait for
 * those panels and read them back as text. Installing sets the sources the panels ask for numbers
 * and a sink that prints each panel change while a script runs. A verb is a pair of functions: the
 * parse step checks the words and leaves numbers in the step's values, and the pump returns
 * "again" until it can print its records or fail. No verb here keeps state of its own between
 * pumps; the step's values and frame count carry it all.
 */
#include "app/gameui_wiring.h"
#include "app/item_panels_play.h"
#include "app/skill_panels_play.h"
#include "app/quest_log_play.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/client_play.h"
#include "app/town_play.h"
#include "app/party_play.h"
#include "app/frame_stats_play.h"
#include "client/game/game_mouse.h"
#include "client/game/select.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/widgets/dialog_box.h"
#include "gameui/widgets/list_box.h"
#include "gameui/text/message_lines.h"
#include "gameui/text/message_log.h"
#include "gameui/text/color_codes.h"
#include "gameui/control_panel.h"
#include "gameui/char_panel.h"
#include "gameui/menus/game_menu.h"
#include "gameui/gameui_install.h"
#include "gameui/key_commands.h"
#include "gameui/panel_manager.h"
#include "lang/unicode_text.h"
#include "model/stats/stat_ids.h"
#include "platform/win32/win32_user.h"
#include "ui/ui_font.h"
#include "gameui/ui_frame.h"
#include "shell/play/play.h"

namespace
{
// The frames a waiting verb gets when the script names none; `globes` takes no number and has this
// as its fixed limit.
constexpr std::int64_t kFramesDefault = 100;

// The control panel's numbers from the client's player unit (life, mana and stamina in 8.8).
bool sPlayerStats(CtrlPanelStats* out)
{
    const CUnit* p = GetPlayerUnit();
    // Without a player unit the record is left as it was, so a caller must look at the result
    // before it reads a field.
    if (!p)
        return false;
    out->life = CStatsGetUnitStat(p, kStatLife), out->maxLife = CStatsGetUnitStat(p, kStatMaxLife);
    out->mana = CStatsGetUnitStat(p, kStatMana), out->maxMana = CStatsGetUnitStat(p, kStatMaxMana);
    out->stamina = CStatsGetUnitStat(p, kStatStamina), out->maxStamina = CStatsGetUnitStat(p, kStatMaxStamina);
    out->level = CStatsGetUnitStat(p, kStatLevel);
    out->experience = static_cast<std::uint32_t>(CStatsGetUnitStat(p, kStatExperience));
    out->playerClass = static_cast<std::int32_t>(p->classId);
    // -1 means that the unit lacks the state, which keeps it apart from a regeneration stat that
    // is really 0. The mana line below follows the same rule.
    out->lifeSecond = CUnitHasState(p, 100) ? CStatsGetUnitStat(p, kStatLifeRegen) : -1;
    out->manaSecond = CUnitHasState(p, 106) ? CStatsGetUnitStat(p, kStatManaRegen) : -1;
    out->dead = p->mode == 17;
    out->poisoned = CUnitHasState(p, 2);
    return true;
}
constexpr std::int64_t kFramesMax = 1000000;

// The sink AppInstallGameUi hands to the panel manager. It stays silent unless a script is
// running, so ordinary play prints nothing; any nonzero `open` counts as open.
void sPanelChanged(std::uint32_t id, std::uint32_t open)
{
    if (PlayIsActive())
        PlayPrint((std::string("panel ") + PanelName(id) + (open ? " open" : " closed")).c_str());
}

// panel NAME [FRAMES], nopanel NAME [FRAMES]
bool sPanelParse(PlayStep* step, std::string* reason)
{
    // A negative result from PanelFromName marks an unknown name. Refusing it here is what lets
    // sWaitPanel cast value[0] to an unsigned id.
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
        // `*end` refuses trailing characters such as "10x". An empty word converts to 0 and fails
        // the lower bound, and a number too long for the type saturates and fails the upper one.
        if (*end || n < 1 || n > kFramesMax)
        {
            *reason = "FRAMES must be a number from 1 to " + std::to_string(kFramesMax);
            return false;
        }
        step->value[1] = n;
    }
    return true;
}
// Shared by `panel` and `nopanel`, which differ only in the state they wait for. The state is
// tested before the limit, so a panel already as wanted ends the step on its first pump, and one
// that changes on the last allowed frame still succeeds.
PlayStepResult sWaitPanel(PlayStep* step, std::string* reason, bool open)
{
    const std::uint32_t id = static_cast<std::uint32_t>(step->value[0]);
    if ((GetPanelStateFast(id) != 0) == open)
        return PLAY_STEP_DONE;
    // Frames count from 0, hence the + 1: with FRAMES 100 the last look is at frame 99, and with
    // FRAMES 1 there is a single look.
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

// The globes draw nothing until the player's unit is in: read them once it is.
PlayStepResult sGlobesPump(PlayStep* step, std::string* reason)
{
    CtrlPanelStats s;
    // The order matters: maxLife is read only once the call has filled the record. A maximum of 0
    // or less is treated as a player not yet in, and waited out like a missing one.
    if (!CtrlPanelGetStats(&s) || s.maxLife <= 0)
    {
        if (step->frame + 1 < static_cast<std::uint64_t>(kFramesDefault))
            return PLAY_STEP_AGAIN;
        *reason = "no player's globes after " + std::to_string(kFramesDefault) + " frames";
        return PLAY_STEP_FAILED;
    }
    // Drops the fraction of an 8.8 number: 12927 is 50 * 256 + 127 and prints as 50.
    auto whole = [](std::int32_t v) { return std::to_string(v >> 8); };
    // The current values come from CtrlPanelSmoothStat, not from the life, mana and stamina just
    // read into `s`; only the maxima are taken from there. Each pair is printed as current, then
    // maximum.
    PlayPrint(("globes " + whole(CtrlPanelSmoothStat(6)) + " " + whole(s.maxLife) + " " +
               whole(CtrlPanelSmoothStat(8)) + " " + whole(s.maxMana) + " " + whole(CtrlPanelSmoothStat(10)) +
               " " + whole(s.maxStamina))
                  .c_str());
    return PLAY_STEP_DONE;
}

// Gives "-" both for a missing name and for an empty one, so a printed record always has something
// in the key's place.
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
        // Binding 1 is preferred and binding 0 is the fallback. The fallback may be unbound too,
        // which is why the print below asks again and shows "-" then.
        const std::uint32_t slot = CmdTblIsBound(command, 1) ? 1 : 0;
        // An item's code where the belt's source names one; a filled mark otherwise.
        BeltItemView item{};
        std::string shown = BeltSlotFilled(static_cast<int>(i)) ? "item" : "-";
        // The code may fill all four characters with no terminator, so its length is capped at 4
        // rather than taken from a terminator. An item without a code still shows as "item", and
        // this answer replaces the one from BeltSlotFilled.
        if (CtrlPanelGetBeltItem(static_cast<int>(i), &item))
            shown = item.code && item.code[0] ? std::string(item.code, strnlen(item.code, 4)) : "item";
        PlayPrint(("belt " + std::to_string(i) + " " + shown + " " +
                   (CmdTblIsBound(command, slot) ? sKeyName(command, slot) : "-"))
                      .c_str());
    }
    return PLAY_STEP_DONE;
}

PlayStepResult sKeysPump(PlayStep*, std::string*)
{
    // Unbound rows are printed too, with their key number and "-" for the name, so the output has
    // one record for each row of the table, in the table's order.
    for (const KeyBinding& b : CmdTblCurrent().rows)
        PlayPrint(("key " + std::to_string(b.command) + " " + std::to_string(b.slot) + " " +
                   std::to_string(b.key) + " " +
                   (b.key == KEY_NONE ? std::string("-") : sKeyName(b.command, b.slot)))
                      .c_str());
    return PLAY_STEP_DONE;
}

// hover [TYPE [CLASS]]: with a type, the cursor goes onto the unit of that type (and class)
// nearest the player first; then the hovered unit (type, class, id) and its label, without
// colour codes. value[1] the class, -1 any.
bool sHoverParse(PlayStep* step, std::string* reason)
{
    step->value[1] = -1;
    // The class is stored and its word removed first, because the shared parser called below is
    // meant to see only the type.
    if (step->words.size() == 2)
    {
        if (!PlayReadNumber(step->words[1], 0, 0xFFFF, &step->value[1]))
            return *reason = "CLASS must be a number from 0 to 65535", false;
        step->words.pop_back();
    }
    return AppParsePlayUnitType(step, reason, -1);
}
PlayStepResult sHoverPump(PlayStep* step, std::string*)
{
    // With a type, frame 0 only moves the cursor, frames 1 and 2 wait for the game to update the
    // unit under it, and frame 3 reports. Without a type the report comes at once, on frame 0.
    if (step->value[0] >= 0 && step->frame == 0)
    {
        struct Nearest
        {
            const CUnit* player;
            CUnit* best;
            std::int64_t distance, cls;
        } n{GetPlayerUnit(), nullptr, 0, step->value[1]};
        SelectUpdateViewOffset();
        CUnitForEachMain(
            static_cast<std::uint32_t>(step->value[0]),
            [](CUnit* u, void* c)
            {
            auto* n = static_cast<Nearest*>(c);
            std::int32_t x = 0, y = 0;
            SelectUnitScreenPoint(u, &x, &y);
            // Leaves out the player itself, units off the screen or behind the control panel, and
            // other classes when one was asked for. The margin of 80 at the top leaves room for
            // the cursor's upward shift: a unit at y 80 is pointed at no higher than y 50.
            if (u == n->player || !n->player || x < 0 || y < 80 || x >= UiGetScreenWidth() ||
                y >= UiGetControlPanelTop() || (n->cls >= 0 && u->classId != n->cls))
                return;
            // Widened before subtracting, since a squared distance soon outgrows 32 bits: a
            // difference of 50000 gives 2500000000. On a tie the unit visited first is kept.
            const std::int64_t dx = std::int64_t{u->x} - n->player->x, dy = std::int64_t{u->y} - n->player->y;
            if (!n->best || dx * dx + dy * dy < n->distance)
                n->best = u, n->distance = dx * dx + dy * dy;
            },
            &n);
        if (n.best)
        {
            std::int32_t x = 0, y = 0;
            // The screen point is at the unit's foot, so the cursor goes above it: 30 pixels for
            // types up to CUNIT_MONSTER, 8 for the rest. At y 200 a monster is pointed at on y 170
            // and an object on y 192.
            SelectUnitScreenPoint(n.best, &x, &y);
            // As the window's mouse message would bring it.
            GameOnButton(WM_MOUSEMOVE, x, y - (n.best->type <= CUNIT_MONSTER ? 30 : 8), false);
        }
        // Also reached when no unit fitted. The cursor then stays where it was, and the later
        // report tells whatever lies under it instead of failing.
        return PLAY_STEP_AGAIN;
    }
    if (step->value[0] >= 0 && step->frame < 3)
        return PLAY_STEP_AGAIN;
    CUnit* u = SelectGetHoverUnit();
    // The label is copied because the colour codes are stripped in place; the hover text itself
    // must stay as it is for drawing.
    UChar text[600] = {};
    UnicodeCopy(text, VrWinFontGetHoverText(), 600);
    StripColorCodes(text);
    char utf8[1200] = {};
    UnicodeToUtf8(utf8, text, sizeof utf8);
    // A label of two lines (a waypoint's name over its level's) stays one record: " / " parts them.
    std::string label;
    for (const char* c = utf8; *c; ++c)
        label += *c == '\n' ? std::string(" / ") : std::string(1, *c);
    PlayPrint(u ? ("hover " + std::string(CUnitTypeName(u->type)) + " " + std::to_string(u->classId) + " " +
                   std::to_string(u->id) + " " + label)
                      .c_str()
                : "hover none");
    return PLAY_STEP_DONE;
}

// Without its colour codes.
std::string sMessageUtf8(const UChar* text)
{
    // The stripping rewrites its buffer, so it works on a copy and the caller's text keeps its
    // codes.
    UChar plain[COLOR_TEXT_MAX + 1];
    UnicodeCopy(plain, text, COLOR_TEXT_MAX + 1);
    StripColorCodes(plain);
    char out[2048];
    UnicodeToUtf8(out, plain, sizeof out);
    return out;
}

// Every line the message lists show, then the history's size.
PlayStepResult sMessages(PlayStep*, std::string*)
{
    // Takes a count and an accessor so that the top and bottom lists share one loop. A message
    // broken into several lines gives one record for each line, all with the message's colour.
    auto list = [](const char* name, int count, const MessageRecord* (*at)(int))
    {
        for (int i = 0; i < count; ++i)
        {
            const MessageRecord* r = at(i);
            for (int j = 0; j < r->lineCount; ++j)
            {
                const std::string line = "message " + std::string(name) + " " + std::to_string(r->colour) + " " +
                                         sMessageUtf8(r->lines[j].get());
                PlayPrint(line.c_str());
            }
        }
    };
    list("top", TextTopCount(), TextTopAt);
    list("bottom", TextBottomCount(), TextBottomAt);
    PlayPrint(("history " + std::to_string(TextHistoryCount())).c_str());
    return PLAY_STEP_DONE;
}
const PlayVerb kMessages{"messages", "messages", sNoWords, sMessages};

// ---- dialog [FRAMES]: waits for a dialog box, then its entries ("*" before the selected one)
// and, for the message log, its list's rows.
bool sDialogParse(PlayStep* step, std::string* reason)
{
    step->value[0] = kFramesDefault;
    if (step->words.empty())
        return true;
    char* end = nullptr;
    const long long n = std::strtoll(step->words[0].c_str(), &end, 10);
    // The first word is converted before the word count is checked, but nothing is stored until
    // both pass, so a refused step keeps the default.
    if (step->words.size() > 1 || *end || n < 1 || n > kFramesMax)
    {
        *reason = "FRAMES must be a number from 1 to " + std::to_string(kFramesMax);
        return false;
    }
    step->value[0] = n;
    return true;
}
PlayStepResult sDialogPump(PlayStep* step, std::string* reason)
{
    // The box is looked for before the limit is tested, so one that opens on the last allowed
    // frame is still reported.
    const Dialog* d = DialogGetTop();
    if (!d)
    {
        if (step->frame + 1 >= static_cast<std::uint64_t>(step->value[0]))
        {
            *reason = "no dialog box opened in " + std::to_string(step->value[0]) + " frames";
            return PLAY_STEP_FAILED;
        }
        return PLAY_STEP_AGAIN;
    }
    PlayPrint(("dialog box " + std::to_string(d->x) + " " + std::to_string(d->y) + " " + std::to_string(d->width) +
               " " + std::to_string(d->height))
                  .c_str());
    // The mark is joined to the index: with entry 2 selected, the record begins "dialog entry *2".
    for (int i = 0; i < d->entryCount; ++i)
        PlayPrint(("dialog entry " + std::string(i == d->selected ? "*" : "") + std::to_string(i) + " " +
                   sMessageUtf8(d->entries[i].text))
                      .c_str());
    // Skipped when there is no log list. Empty lines print nothing, so one row may give no record
    // or up to LIST_ROW_LINES, all under the same row number.
    if (ListBoxWrapper* list = TextGetLogList())
        for (int i = 0; i < list->GetRowCount(); ++i)
            for (int j = 0; j < LIST_ROW_LINES; ++j)
                if (const UChar* line = list->Implementation()->Line(i, j); line && line[0])
                    PlayPrint(("dialog row " + std::to_string(i) + " " + sMessageUtf8(line)).c_str());
    return PLAY_STEP_DONE;
}
const PlayVerb kDialog{"dialog", "dialog [FRAMES]", sDialogParse, sDialogPump};

// menu: the page, then one line a visible entry with its kind, value or count and marks.
PlayStepResult sMenuPump(PlayStep*, std::string*)
{
    // The page is printed even while the menu is shut; " closed" tells a script that the entries
    // below are not on the screen.
    PlayPrint(("menu page " + std::to_string(GameMenuCurrentPage()) +
               (GetPanelStateFast(PANEL_GAME_MENU) ? "" : " closed"))
                  .c_str());
    for (int i = 0; i < GameMenuVisibleCount(); ++i)
    {
        const GameMenuEntry* e = GameMenuVisibleEntry(i);
        // In the order of the entry kinds, which start at -1: kind -1 reads "title" and 0 reads
        // "action". The clamp below keeps an unexpected kind inside the table, so 5 would read
        // "slider". A new kind needs its word here and a wider clamp.
        static const char* const kKinds[] = {"title", "action", "choice", "slider"};
        std::string line = "menu entry " + std::to_string(i) + " " + (e->name[0] ? e->name : "-") + " " +
                           kKinds[std::clamp(e->kind + 1, 0, 3)];
        if (e->kind == MENU_CHOICE || e->kind == MENU_SLIDER)
            line += " " + std::to_string(e->value) + "/" + std::to_string(e->count);
        if (!GameMenuEntryEnabled(e))
            line += " disabled";
        if (i == GameMenuSelected())
            line += " *";
        PlayPrint(line.c_str());
    }
    return PLAY_STEP_DONE;
}

const PlayVerb kMenu{"menu", "menu", sNoWords, sMenuPump};

// charpanel: the name, the class and each row of the character panel's value table.
PlayStepResult sCharPanelPump(PlayStep*, std::string* reason)
{
    CharPanelInput in{};
    // Fails at once rather than waiting for the player as `globes` does, so a script must have the
    // player in the game first.
    if (!CharPanelReadInput(&in))
    {
        *reason = "there is no player unit";
        return PLAY_STEP_FAILED;
    }
    // The name and class are not rows of the value table. They end in a colour of 0 so that their
    // records have the same shape as the rows that follow.
    PlayPrint((std::string("charpanel name ") + (in.name[0] ? in.name : "-") + " 0").c_str());
    PlayPrint(("charpanel class " + std::to_string(in.playerClass) + " 0").c_str());
    CharPanelValue values[CHARPANEL_VALUE_ROWS];
    CharPanelComputeValues(in, values);
    for (const CharPanelValue& v : values)
    {
        char utf8[80] = {};
        UnicodeToUtf8(utf8, v.text, sizeof utf8);
        PlayPrint((std::string("charpanel ") + v.field + " " + utf8 + " " + std::to_string(v.colour)).c_str());
    }
    return PLAY_STEP_DONE;
}
const PlayVerb kCharPanel{"charpanel", "charpanel", sNoWords, sCharPanelPump};
const PlayVerb kHover{"hover", "hover [TYPE [CLASS]]", sHoverParse, sHoverPump};
const PlayVerb kPanel{"panel", "panel NAME [FRAMES]", sPanelParse, sPanelPump};
const PlayVerb kNoPanel{"nopanel", "nopanel NAME [FRAMES]", sPanelParse, sNoPanelPump};
const PlayVerb kGlobes{"globes", "globes", sNoWords, sGlobesPump};
const PlayVerb kBelt{"belt", "belt", sNoWords, sBeltPump};
const PlayVerb kKeys{"keys", "keys", sNoWords, sKeysPump};
} // namespace

// Registers the play verbs as well, so a caller that has run this need not call
// AppRegisterGameUiVerbs again.
void AppInstallGameUi()
{
    GameUiInstall();
    CtrlPanelSetStatSource(sPlayerStats);
    UiSetDeathCountSource(
        []
        {
        // The player is looked up at each call, not held, because the unit may be missing or
        // replaced; without one the answer is 0.
        const CUnit* player = GetPlayerUnit();
        return player ? CStatsGetUnitStat(player, kStatGoldLost) : 0;
    });
    PanelSetChangeSink(sPanelChanged);
    AppRegisterGameUiVerbs();
}

// A verb defined above can be used in a script only once it is in this list. The verbs are passed
// by address, which holds for the whole run because they are constants at namespace scope. The
// fight and sound verbs are not registered here; they have functions of their own.
void AppRegisterGameUiVerbs()
{
    for (const PlayVerb* verb :
         {&kPanel, &kNoPanel, &kGlobes, &kBelt, &kKeys, &kHover, &kMessages, &kDialog, &kMenu, &kCharPanel})
        PlayRegisterVerb(verb);
    AppRegisterItemPanelVerbs();
    AppRegisterTownPlayVerbs();
    AppRegisterSkillPanelVerbs();
    AppRegisterQuestLogVerbs();
    AppRegisterPartyPlayVerbs();
    AppRegisterFrameStatsPlayVerbs();
}
