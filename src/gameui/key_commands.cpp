/*
 * Maps keys, mouse buttons and the wheel to game commands and runs them. kCommands fixes what each
 * command does, while the live table in sKeys says which key triggers it, with two slots per
 * command. Key messages search that table directly; mouse buttons and the wheel go through a small
 * cache that CmdTblRebuildMouseCache derives from it. SetKeyCommandMode decides which key handlers
 * sit on the window, and its mode also filters the commands the key handlers run. The public table
 * functions call sInit first, so the built-in keys are in place whichever is used first.
 */
#include "gameui/text/color_codes.h"
#include "gameui/key_commands.h"

#include <cctype>
#include <cstring>

#include "base/registry.h"
#include "client/core/senders.h"
#include "client/game/game_session.h"
#include "client/units/unit_store.h"
#include "gameui/control_panel_input.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_parts.h"
#include "lang/string_table.h"
#include "platform/byte_order.h"
#include "platform/fatal.h"
#include "platform/keyboard.h"
#include "proto/client_commands.h"
#include "ui/ui_screenshot.h"
#include "util/folders.h"

namespace
{
using Action = void (*)(std::uint32_t command);

// One command's fixed data; its place in kCommands is the command number. Either action may be
// null, and a key message then passes that command by.
struct CommandRow
{
    Action press;
    Action release;
    // Nonzero lets the command run from the keyboard in mode 2, where the others are held back.
    std::uint32_t restricted;
    std::uint16_t label;
    std::uint16_t slot1, slot0; // built-in default keys
};

constexpr std::uint32_t kPlayerModeWalk = 2, kPlayerModeRun = 3;

bool sQuitting() { return GetGameQuitFlag(); }
bool sGone() { return IsPlayerGone(); }
void sToggle(std::uint32_t panel) { SetPanelState(panel, PANEL_TOGGLE, 1); }

struct KeyCmdState
{
    // current is the live table. backup stays zeroed until CmdTblBackup fills it.
    KeyTable current{}, defaults{}, backup{};
    // The commands bound to the mouse codes, -1 for none.
    std::int32_t mouseCommand[3] = {-1, -1, -1};
    // Forward first, then back; -1 for none.
    std::int32_t wheelCommand[2] = {-1, -1};
    std::uint32_t mode = 0;
    // Which handler sets SetKeyCommandMode has put on the window, kept so that a set is not
    // registered twice.
    bool fullSet = false, releaseSet = false;
    // Backs the one-character names CmdTblGetKeyName returns; the next such name overwrites it.
    UChar nameBuffer[4] = {};
    // Wheel movement gathered so far that does not yet make a full notch.
    int wheel = 0;
    bool alwaysRun = false, runHeld = false, standStill = false;
    bool initialised = false;
};
KeyCmdState sKeys;

// Runs an optional hook of the UI parts; one that is not installed is passed over.
void sAct(void (*step)())
{
    if (step)
        step();
}

void aCharacter(std::uint32_t) { sToggle(PANEL_CHARACTER); }
void aInventory(std::uint32_t) { sToggle(PANEL_INVENTORY); }
void aParty(std::uint32_t)
{
    if (GetGameType() != GAME_SINGLE)
        sToggle(PANEL_PARTY);
}
void aMessageLog(std::uint32_t) { sToggle(PANEL_MESSAGE_LOG); }
void aQuestLog(std::uint32_t)
{
    if (!sQuitting() && !sGone())
        sToggle(PANEL_QUEST_LOG);
}
void aChat(std::uint32_t)
{
    if (!sQuitting())
        sToggle(PANEL_CHAT);
}
void aHelp(std::uint32_t)
{
    if (sQuitting() || sGone())
        return;
    sToggle(PANEL_HELP);
    DWORD seen = 0;
    // Records in the registry that the help has been seen, writing once: later uses find the value
    // set and leave it alone.
    if (!ZRegLoadValue("Morvex II", "Help Menu", 0, &seen) || !seen)
        ZRegSaveValue("Morvex II", "Help Menu", 0, 1);
}
void aAutomap(std::uint32_t)
{
    sToggle(PANEL_AUTOMAP);
    // Tested after the toggle, so this runs when the key has just closed the automap.
    if (!GetPanelStateFast(PANEL_AUTOMAP) && GameUiGetParts().automapUpdateLayout)
        GameUiGetParts().automapUpdateLayout(0);
}
void aAutomapLayout(std::uint32_t)
{
    if (GameUiGetParts().automapUpdateLayout)
        GameUiGetParts().automapUpdateLayout(1);
}
void aAutomapSetting(std::uint32_t command)
{
    if (GameUiGetParts().automapSetting)
        GameUiGetParts().automapSetting(static_cast<int>(command));
}
void aSkillTree(std::uint32_t) { sToggle(PANEL_SKILL_TREE); }
void aSkillChoice(std::uint32_t)
{
    sToggle(PANEL_SKILL_CHOICE);
    if (GameUiGetParts().skillChoiceSide)
        GameUiGetParts().skillChoiceSide(0);
}
// Hotkeys lie in two blocks of commands: 14 to 21 give indices 0 to 7, and 46 to 53 give 8 to 15.
// Command 47, for example, becomes 47 - 46 + 8 = 9.
void aHotkey(std::uint32_t command)
{
    if (sQuitting() || sGone())
        return;
    const int index = command <= 21 ? static_cast<int>(command) - 14 : static_cast<int>(command) - 46 + 8;
    if (index > 8 && !IsExpansionInstalled())
        return;
    if (GameUiGetParts().skillHotkey)
        GameUiGetParts().skillHotkey(index, GetPanelStateFast(PANEL_SKILL_CHOICE) != 0);
}
void aBelt(std::uint32_t)
{
    if (GameUiGetParts().beltEquipped && GameUiGetParts().beltEquipped())
        sToggle(PANEL_BELT);
}
// Commands 23 to 26 become belt slots 0 to 3.
void aBeltUse(std::uint32_t command) { BeltUseSlot(static_cast<int>(command) - 23); }
void aPlayerSound(std::uint32_t command)
{
    // Commands 27 to 33 send 25 to 31, and the separate command 55 continues the series with 32.
    const std::uint16_t sound = command == 55 ? 32 : static_cast<std::uint16_t>(command - 27 + 25);
    MsgSendFields(ProtoCmdWord{sound}, CCMD_PLAYER_SOUND);
}
void aRunDown(std::uint32_t)
{
    // Noted before the quit check, so KeyCmdRunKeyHeld reports the key even when the player cannot
    // start running.
    sKeys.runHeld = true;
    if (sQuitting() || sGone())
        return;
    CUnit* p = GetPlayerUnit();
    GameUiParts& parts = GameUiGetParts();
    // Without a stamina hook the player counts as having stamina.
    const bool stamina = !parts.playerStamina || parts.playerStamina() > 0;
    // Just a walking player is switched: the mode changes locally and the server is told. In any
    // other mode the key leaves no more than the held flag.
    if (p && p->mode == static_cast<std::int32_t>(kPlayerModeWalk) && stamina)
    {
        CUnitSetMode(p, kPlayerModeRun);
        MsgSendId(CCMD_START_RUNNING);
    }
}
// The counterpart of aRunDown: a running player drops back to walking unless always-run is on,
// which keeps the run going after the key is let go.
void aRunUp(std::uint32_t)
{
    sKeys.runHeld = false;
    CUnit* p = GetPlayerUnit();
    if (!sKeys.alwaysRun && p && p->mode == static_cast<std::int32_t>(kPlayerModeRun))
    {
        CUnitSetMode(p, kPlayerModeWalk);
        MsgSendId(CCMD_STOP_RUNNING);
    }
}
// Flips the flag without touching the player's present mode or telling the server; aRunUp reads it
// at the next release.
void aAlwaysRun(std::uint32_t) { sKeys.alwaysRun = !sKeys.alwaysRun; }
void aStandDown(std::uint32_t) { sKeys.standStill = true; }
void aStandUp(std::uint32_t) { sKeys.standStill = false; }
void aLabelsDown(std::uint32_t) { SetPanelState(PANEL_ITEM_LABELS, PANEL_OPEN, 1); }
void aLabelsUp(std::uint32_t)
{
    SetPanelState(PANEL_ITEM_LABELS, PANEL_CLOSE, 1);
    sAct(GameUiGetParts().clearHoverUnit);
}
void aClearScreen(std::uint32_t)
{
    // A nonzero result from the first call ends the command, so the automap reset and the second
    // pass happen on a press where that call returned 0.
    if (!IsInGame() || CloseAllPanels(0, 1))
        return;
    if (GameUiGetParts().automapUpdateLayout)
        GameUiGetParts().automapUpdateLayout(0);
    CloseAllPanels(1, 0);
}
void aSkillBack(std::uint32_t)
{
    if (GameUiGetParts().skillCycle)
        GameUiGetParts().skillCycle(-1);
}
void aSkillNext(std::uint32_t)
{
    if (GameUiGetParts().skillCycle)
        GameUiGetParts().skillCycle(1);
}
void aExpire(std::uint32_t) { sAct(GameUiGetParts().textExpireMessages); }
void aScreenshot(std::uint32_t) { VrWinScreenshot(); }
void aPortraits(std::uint32_t) { sAct(GameUiGetParts().portraitsCycle); }
void aSwap(std::uint32_t)
{
    // No weapon swap while the store, trade or stash panel is open.
    if (GetPanelStateFast(PANEL_STORE) || GetPanelStateFast(PANEL_TRADE) || GetPanelStateFast(PANEL_STASH))
        return;
    if (!IsExpansionInstalled())
        return;
    // The hook takes over the whole swap when it is installed; otherwise the command goes straight
    // to the server.
    if (GameUiGetParts().switchWeapons)
        GameUiGetParts().switchWeapons();
    else
        MsgSendId(CCMD_SWITCH_WEAPONS);
}
void aHirelingInv(std::uint32_t)
{
    GameUiParts& parts = GameUiGetParts();
    if (IsExpansionInstalled() && parts.hasHireling && parts.hasHireling())
        sToggle(PANEL_HIRELING_INV);
}
// Each press does the first thing that applies: nothing while an NPC menu window or scrolling text
// is up, then closing the NPC menu, closing the game menu, closing panels, and opening the game
// menu last.
void aGameMenu(std::uint32_t)
{
    GameUiParts& parts = GameUiGetParts();
    if ((parts.npcMenuWindowUp && parts.npcMenuWindowUp()) || (parts.textScrollOpen && parts.textScrollOpen()))
        return;
    // The key reaches us before the NPC menu's own dialog: one press closes that menu, and only it.
    if (GetPanelStateFast(PANEL_NPC_MENU))
    {
        SetPanelState(PANEL_NPC_MENU, PANEL_CLOSE, 0);
        return;
    }
    if (GetPanelStateFast(PANEL_GAME_MENU))
    {
        if (parts.gameMenuClose)
            parts.gameMenuClose(true);
        else
            SetPanelState(PANEL_GAME_MENU, PANEL_CLOSE, 0);
        return;
    }
    // A nonzero result means this press is used up; the menu opens when the call returns 0.
    if (!CloseAllPanels(0, 1))
    {
        if (parts.gameMenuOpen)
            parts.gameMenuOpen(0);
        else
            SetPanelState(PANEL_GAME_MENU, PANEL_OPEN, 0);
    }
}

constexpr std::uint16_t N = KEY_NONE;
// The order of the rows is part of their meaning: aHotkey, aBeltUse and aPlayerSound subtract
// fixed command numbers, and KeyTableToBytes writes the numbers out. A row inserted in the middle
// would shift every later command and misread tables already written.
const CommandRow kCommands[KEY_COMMAND_COUNT] = {
    {aCharacter, nullptr, 0, 3924, 'A', 'C'},
    {aInventory, nullptr, 0, 3925, 'I', 'B'},
    {aParty, nullptr, 0, 3926, 'P', N},
    {aMessageLog, nullptr, 0, 3927, 'M', N},
    {aQuestLog, nullptr, 0, 3928, 'Q', N},
    {aChat, nullptr, 1, 3929, 13, N},
    {aHelp, nullptr, 0, 3933, 'H', N},
    {aAutomap, nullptr, 0, 3930, 9, KEY_MOUSE_MIDDLE},
    {aAutomapLayout, nullptr, 0, 3931, 120, N},
    {aAutomapSetting, nullptr, 0, 3983, 121, N},
    {aAutomapSetting, nullptr, 0, 3985, 122, N},
    {aAutomapSetting, nullptr, 0, 3984, 123, N},
    {aSkillTree, nullptr, 0, 3934, 'T', N},
    {aSkillChoice, nullptr, 0, 10833, 'S', N},
    {aHotkey, nullptr, 0, 3936, 112, N},
    {aHotkey, nullptr, 0, 3937, 113, N},
    {aHotkey, nullptr, 0, 3938, 114, N},
    {aHotkey, nullptr, 0, 3939, 115, N},
    {aHotkey, nullptr, 0, 3940, 116, N},
    {aHotkey, nullptr, 0, 3941, 117, N},
    {aHotkey, nullptr, 0, 3942, 118, N},
    {aHotkey, nullptr, 0, 3943, 119, N},
    {aBelt, nullptr, 1, 3946, 192, N},
    {aBeltUse, nullptr, 0, 3947, '1', N},
    {aBeltUse, nullptr, 0, 3948, '2', N},
    {aBeltUse, nullptr, 0, 3949, '3', N},
    {aBeltUse, nullptr, 0, 3950, '4', N},
    {aPlayerSound, nullptr, 1, 3959, 96, N},
    {aPlayerSound, nullptr, 1, 3960, 97, N},
    {aPlayerSound, nullptr, 1, 3961, 98, N},
    {aPlayerSound, nullptr, 1, 3962, 99, N},
    {aPlayerSound, nullptr, 1, 3963, 100, N},
    {aPlayerSound, nullptr, 1, 3964, 101, N},
    {aPlayerSound, nullptr, 1, 3965, 102, N},
    {aRunDown, aRunUp, 0, 3966, 17, N},
    {aAlwaysRun, nullptr, 0, 3967, 'R', KEY_MOUSE_X2},
    {aStandDown, aStandUp, 0, 3968, 16, N},
    {aLabelsDown, aLabelsUp, 0, 3969, 18, KEY_MOUSE_X1},
    {aClearScreen, nullptr, 0, 3970, 32, N},
    {aSkillBack, nullptr, 0, 3944, KEY_WHEEL_FORWARD, N},
    {aSkillNext, nullptr, 0, 3945, KEY_WHEEL_BACK, N},
    {aExpire, nullptr, 1, 3981, 'N', N},
    {nullptr, aScreenshot, 1, 3971, 44, N},
    {aPortraits, nullptr, 0, 3982, 'Z', N},
    {aSwap, nullptr, 1, 22726, 'W', N},
    {aAutomapSetting, nullptr, 1, 22725, 'V', N},
    {aHotkey, nullptr, 0, 22717, N, N},
    {aHotkey, nullptr, 0, 22718, N, N},
    {aHotkey, nullptr, 0, 22719, N, N},
    {aHotkey, nullptr, 0, 22720, N, N},
    {aHotkey, nullptr, 0, 22721, N, N},
    {aHotkey, nullptr, 0, 22722, N, N},
    {aHotkey, nullptr, 0, 22723, N, N},
    {aHotkey, nullptr, 0, 22724, N, N},
    {aHirelingInv, nullptr, 0, 22727, 'O', N},
    {aPlayerSound, nullptr, 1, 11083, 103, N},
    {aGameMenu, nullptr, 0, 0, 27, N},
};

// Gives every command two neighbouring rows, slot 1 before slot 0: command 1 fills row 2 with 'I'
// and row 3 with 'B'. A slot without a default still gets its row, holding KEY_NONE, so a key can
// be bound there later.
KeyTable sBuildDefaults()
{
    KeyTable t{};
    for (std::uint32_t c = 0; c < KEY_COMMAND_COUNT; ++c)
    {
        t.rows[c * 2] = {c, kCommands[c].slot1, 1};
        t.rows[c * 2 + 1] = {c, kCommands[c].slot0, 0};
    }
    return t;
}
const KeyTable kBuiltIn = sBuildDefaults();

// Copies the built-in keys on first use.
void sInit()
{
    if (sKeys.initialised)
        return;
    // Must be set before the rebuild below, which calls sInit itself and would otherwise recurse
    // without end.
    sKeys.initialised = true;
    sKeys.defaults = sKeys.current = kBuiltIn;
    CmdTblRebuildMouseCache();
}

// Searches by command and slot instead of computing the row, because a table set from outside may
// hold its rows in another order. Null when no row matches.
KeyBinding* sFind(std::uint32_t command, std::uint32_t slot)
{
    sInit();
    for (KeyBinding& b : sKeys.current.rows)
        if (b.command == command && b.slot == slot)
            return &b;
    return nullptr;
}

// Down and up rows of the two handler sets; the handler reads the message itself.
void sSet(bool full, bool on)
{
    HWND w = PanelGetWindow();
    if (!w)
        return;
    const UINT down[] = {WM_KEYDOWN, WM_SYSKEYDOWN};
    const UINT up[] = {WM_KEYUP, WM_SYSKEYUP};
    // Key-down handlers belong to the full set, key-up handlers to both. With the release set
    // alone, no command starts from the keyboard, but a held one such as running can still end.
    if (full)
        for (UINT m : down)
            on ? ZMsgRegisterMessage(w, m, CmdTblOnKeyDown) : ZMsgUnregisterMessage(w, m, CmdTblOnKeyDown);
    for (UINT m : up)
        on ? ZMsgRegisterMessage(w, m, CmdTblOnKeyUp) : ZMsgUnregisterMessage(w, m, CmdTblOnKeyUp);
}
} // namespace

// Writes each row field by field, little-endian: command at 0, key at 4, slot at 6. The layout
// therefore does not depend on the struct's padding or the machine. out must have room for
// KEY_BINDING_COUNT rows of KEY_BINDING_BYTES.
void KeyTableToBytes(const KeyTable& table, std::uint8_t* out)
{
    for (std::uint32_t i = 0; i < KEY_BINDING_COUNT; ++i)
    {
        std::uint8_t* r = out + i * KEY_BINDING_BYTES;
        WriteLe32(r, table.rows[i].command);
        WriteLe16(r + 4, table.rows[i].key);
        WriteLe32(r + 6, table.rows[i].slot);
    }
}

// Reads the same layout back and takes the values as they come; KeyTableIsConsistent is the
// separate test for repeated keys and missing commands.
void KeyTableFromBytes(const std::uint8_t* bytes, KeyTable* table)
{
    for (std::uint32_t i = 0; i < KEY_BINDING_COUNT; ++i)
    {
        const std::uint8_t* r = bytes + i * KEY_BINDING_BYTES;
        table->rows[i] = {ReadLe32(r), ReadLe16(r + 4), ReadLe32(r + 6)};
    }
}

const KeyTable& KeyTableBuiltInDefaults() { return kBuiltIn; }

// Holds when no key but KEY_NONE appears twice and every command has at least one row, bound or
// not. Rows with an unknown command number do not fail the test, though their keys still count as
// used. why is written on failure alone and may be null.
bool KeyTableIsConsistent(const KeyTable& table, const char** why)
{
    bool seen[KEY_COMMAND_COUNT] = {};
    for (std::uint32_t i = 0; i < KEY_BINDING_COUNT; ++i)
    {
        const KeyBinding& b = table.rows[i];
        if (b.command < KEY_COMMAND_COUNT)
            seen[b.command] = true;
        if (b.key == KEY_NONE)
            continue;
        // Looking at later rows is enough, since earlier ones have already been compared with this
        // one.
        for (std::uint32_t j = i + 1; j < KEY_BINDING_COUNT; ++j)
            if (table.rows[j].key == b.key)
            {
                if (why)
                    *why = "a key is bound twice";
                return false;
            }
    }
    for (bool s : seen)
        if (!s)
        {
            if (why)
                *why = "a command has no record";
            return false;
        }
    return true;
}

const KeyTable& CmdTblCurrent()
{
    sInit();
    return sKeys.current;
}
const KeyTable& CmdTblDefaults()
{
    sInit();
    return sKeys.defaults;
}
// Copies the table in and refreshes the mouse cache, which would otherwise still run the old
// commands. The rebuild may clear a wheel key in the copy, so the live table can differ from the
// one passed.
void CmdTblSetCurrent(const KeyTable& table)
{
    sInit();
    sKeys.current = table;
    CmdTblRebuildMouseCache();
}
void CmdTblSetDefaults(const KeyTable& table)
{
    sInit();
    sKeys.defaults = table;
}
void CmdTblBackup()
{
    sInit();
    sKeys.backup = sKeys.current;
    CmdTblRebuildMouseCache();
}
// Needs an earlier CmdTblBackup: before that the backup is a zeroed table, and restoring it would
// lose the bindings.
void CmdTblRestoreBackup()
{
    sInit();
    sKeys.current = sKeys.backup;
    CmdTblRebuildMouseCache();
}

// Derives the mouse and wheel commands from the live table, starting from none so that removed
// bindings disappear. If two rows share a code the later one wins here, whereas the key handlers
// take the first.
void CmdTblRebuildMouseCache()
{
    sInit();
    for (std::int32_t& c : sKeys.mouseCommand)
        c = -1;
    sKeys.wheelCommand[0] = sKeys.wheelCommand[1] = -1;
    for (KeyBinding& b : sKeys.current.rows)
    {
        if (b.command >= KEY_COMMAND_COUNT || b.key < KEY_MOUSE_MIDDLE || b.key > KEY_WHEEL_BACK)
            continue;
        const CommandRow& c = kCommands[b.command];
        // A wheel turn has no release, so a command that must be let go, such as running, would
        // stay on; its wheel binding is cleared from the table itself. Mouse buttons do have a
        // release and may carry any command.
        if (b.key <= KEY_MOUSE_X2)
            sKeys.mouseCommand[b.key - KEY_MOUSE_MIDDLE] = static_cast<std::int32_t>(b.command);
        else if (c.release)
            b.key = KEY_NONE;
        else
            sKeys.wheelCommand[b.key - KEY_WHEEL_FORWARD] = static_cast<std::int32_t>(b.command);
    }
}

// Mouse and wheel codes pass first, then single keys are refused or accepted by the switch, then
// come ranges, digits and letters. A key matched nowhere is refused: Escape (27) by its case, 223
// by falling through to the end.
bool CmdTblIsKeyBindable(std::uint32_t key)
{
    if (key >= KEY_MOUSE_MIDDLE && key <= KEY_WHEEL_BACK)
        return true;
    switch (key)
    {
    case 1:
    case 2:
    case 3:
    case 4:
    case 21:
    case 23:
    case 24:
    case 25:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 37:
    case 38:
    case 39:
    case 40:
    case 41:
    case 43:
    case 91:
    case 92:
    case 93:
    case 144:
        return false;
    case 8:
    case 9:
    case 12:
    case 13:
    case 42:
    case 145:
        return true;
    default:
        break;
    }
    if ((key >= 16 && key <= 20) || (key >= 32 && key <= 36) || (key >= 44 && key <= 47) ||
        (key >= 96 && key <= 135) || (key >= 186 && key <= 192) || (key >= 219 && key <= 222))
        return true;
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z');
}

// Moves a key to a command's slot, taking it from whichever row held it. The checks all come
// before the first change, so a refused key leaves the table as it was. errorId may be null; it
// gets 0 or the string id of the reason.
bool CmdTblBindKey(std::uint32_t command, std::uint32_t slot, std::uint32_t key, std::uint16_t* errorId)
{
    sInit();
    if (errorId)
        *errorId = 0;
    // Command 56, the game menu, cannot be rebound and is turned down without a reason id.
    if (command > 55)
        return false;
    auto refuse = [&](std::uint16_t id)
    {
        if (errorId)
            *errorId = id;
        return false;
    };
    if (!CmdTblIsKeyBindable(key))
        return refuse(KEY_REFUSED_ID);
    if ((key == KEY_WHEEL_FORWARD || key == KEY_WHEEL_BACK) && kCommands[command].release)
        return refuse(KEY_WHEEL_HELD_ID);
    // Windows sends no key-down message for Print Screen (44), so a command that acts on the press
    // would not run from it. The screenshot command acts on the release for this reason.
    if (key == 44 && kCommands[command].press)
        return refuse(KEY_REFUSED_ID);
    KeyBinding* previous = nullptr;
    for (KeyBinding& b : sKeys.current.rows)
        if (b.key == key)
        {
            previous = &b;
            b.key = KEY_NONE;
            // Stopping at the first match relies on a key standing in one row at most, the rule
            // KeyTableIsConsistent tests.
            break;
        }
    if (KeyBinding* target = sFind(command, slot))
    {
        target->key = static_cast<std::uint16_t>(key);
        return true;
    }
    // The command has no row for this slot, so the key goes back to its former owner.
    if (previous)
        previous->key = static_cast<std::uint16_t>(key);
    return false;
}

// Empties the key but keeps the row, which sFind needs for a later bind.
void CmdTblUnbindKey(std::uint32_t command, std::uint32_t slot)
{
    sInit();
    for (KeyBinding& b : sKeys.current.rows)
        if (b.command == command && b.slot == slot)
            b.key = KEY_NONE;
}

bool CmdTblIsBound(std::uint32_t command, std::uint32_t slot)
{
    const KeyBinding* b = sFind(command, slot);
    return b && b->key != KEY_NONE;
}

// KEY_NONE stands both for an empty slot and for a slot without a row.
std::uint16_t CmdTblGetBoundKey(std::uint32_t command, std::uint32_t slot)
{
    const KeyBinding* b = sFind(command, slot);
    return b ? b->key : KEY_NONE;
}

// Gives the string id of a key's full name, or 0 when it has none here. Digits and letters fall
// through to 0, and CmdTblGetKeyName then shows the key code itself as the character.
std::uint16_t KeyNameStringId(std::uint32_t key)
{
    switch (key)
    {
    case KEY_NONE:
        return 3762;
    case 1:
        return 3763;
    case 2:
        return 3764;
    case 3:
        return 3765;
    case 4:
    case 256:
        return 3766;
    case 257:
        return 3767;
    case 258:
        return 3768;
    case 259:
        return 3769;
    case 260:
        return 3770;
    case 8:
        return 3790;
    case 9:
        return 3791;
    case 12:
        return 3792;
    case 13:
        return 3793;
    case 16:
        return 3794;
    case 17:
        return 3795;
    case 18:
        return 3915;
    case 19:
        return 3797;
    case 20:
        return 3798;
    case 21:
        return 3771;
    case 23:
        return 3772;
    case 24:
        return 3773;
    case 25:
        return 3774;
    case 42:
        return 3804;
    case 43:
        return 3785;
    case 44:
        return 3805;
    case 45:
    case 47:
        return 3808;
    case 46:
        return 3807;
    case 91:
        return 3786;
    case 92:
        return 3787;
    case 93:
        return 3788;
    case 144:
        return 3789;
    case 145:
        return 3849;
    case 223:
        return 3917;
    default:
        break;
    }
    if (key >= 27 && key <= 31)
        return static_cast<std::uint16_t>(3775 + key - 27);
    if (key >= 32 && key <= 36)
        return static_cast<std::uint16_t>(3799 + key - 32);
    if (key >= 37 && key <= 41)
        return static_cast<std::uint16_t>(3780 + key - 37);
    // Names in a range have consecutive ids: F1 (112) gives 3809 + 112 - 96 = 3825.
    if (key >= 96 && key <= 135)
        return static_cast<std::uint16_t>(3809 + key - 96);
    if (key >= 186 && key <= 192)
        return static_cast<std::uint16_t>(3850 + key - 186);
    if (key >= 219 && key <= 222)
        return static_cast<std::uint16_t>(3857 + key - 219);
    return 0;
}

// Gives the id of a shorter name where there is one; 0 sends CmdTblGetKeyText to the full name.
std::uint16_t KeyShortNameStringId(std::uint32_t key)
{
    switch (key)
    {
    case 8:
        return 3884;
    case 16:
        return 3887;
    case 17:
        return 3888;
    case 18:
        return 3918;
    case 27:
        return 3870;
    case 33:
        return 3892;
    case 34:
        return 3893;
    case 44:
        return 3895;
    case 45:
        return 3898;
    case 46:
        return 3897;
    case 108:
        return 3912;
    case 109:
        return 3911;
    case 111:
        return 3913;
    case 144:
        return 3883;
    case 145:
        return 3914;
    case 223:
        return 3920;
    default:
        break;
    }
    // The run of consecutive ids ends at 107 (3910). Keys 108 and 109 have theirs in reverse
    // order, 3912 and 3911, so they are cases of the switch.
    if (key >= 96 && key <= 107)
        return static_cast<std::uint16_t>(3899 + key - 96);
    if (key >= 256 && key <= 260)
        return static_cast<std::uint16_t>(3861 + key - 256);
    return 0;
}

// Use or copy the result before asking for another key: one-character names share a single buffer.
// An unbound slot gives the text for KEY_NONE.
const UChar* CmdTblGetKeyName(std::uint32_t command, std::uint32_t slot)
{
    const std::uint16_t key = CmdTblGetBoundKey(command, slot);
    if (const std::uint16_t id = KeyNameStringId(key))
        return UiString(id);
    sKeys.nameBuffer[0] = static_cast<UChar>(key & 0xFF);
    sKeys.nameBuffer[1] = 0;
    return sKeys.nameBuffer;
}

const UChar* CmdTblGetKeyText(std::uint32_t command, std::uint32_t slot)
{
    const std::uint16_t key = CmdTblGetBoundKey(command, slot);
    if (const std::uint16_t id = key == KEY_NONE ? 0 : KeyShortNameStringId(key))
        return UiString(id);
    return CmdTblGetKeyName(command, slot);
}

// 0 means no label, which holds for the game menu command as well as for a number out of range.
std::uint16_t KeyCommandLabelId(std::uint32_t command)
{
    return command < KEY_COMMAND_COUNT ? kCommands[command].label : 0;
}
bool KeyCommandHasPress(std::uint32_t command) { return command < KEY_COMMAND_COUNT && kCommands[command].press; }
bool KeyCommandHasRelease(std::uint32_t command)
{
    return command < KEY_COMMAND_COUNT && kCommands[command].release;
}
bool KeyCommandIsRestricted(std::uint32_t command)
{
    return command < KEY_COMMAND_COUNT && kCommands[command].restricted;
}

// Modes 1 and 2 need the full handler set; any other mode takes it off and, with keepReleases,
// leaves key-up handling in place so that keys held at the switch can still be let go.
void SetKeyCommandMode(std::uint32_t mode, std::uint32_t keepReleases)
{
    sInit();
    sKeys.mode = mode;
    if (mode == 1 || mode == 2)
    {
        // Going between modes 1 and 2 changes no handlers; the new mode value alone alters what
        // they let through.
        if (sKeys.fullSet)
            return;
        sKeys.fullSet = true;
        // The full set brings its own key-up handlers, so the release-only ones come off before it
        // goes on.
        if (keepReleases && sKeys.releaseSet)
        {
            sKeys.releaseSet = false;
            sSet(false, false);
        }
        sSet(true, true);
        return;
    }
    if (sKeys.fullSet)
    {
        sKeys.fullSet = false;
        sSet(true, false);
    }
    // Has to follow the removal above, which also unregisters CmdTblOnKeyUp and would take these
    // handlers with it.
    if (keepReleases && !sKeys.releaseSet)
    {
        sKeys.releaseSet = true;
        sSet(false, true);
    }
}

std::uint32_t GetKeyCommandMode() { return sKeys.mode; }

void CmdTblDisable()
{
    SetKeyCommandMode(0, 0);
    // The release-only set goes too: nothing of the commands stays on the window.
    if (sKeys.releaseSet)
    {
        sKeys.releaseSet = false;
        sSet(false, false);
    }
}

void CmdTblOnKeyDown(ZMsgParams* params)
{
    sInit();
    // Bit 30 is set when the key was already down, so auto-repeat is dropped and a held key
    // toggles its panel once.
    if (params->lParam & (1 << 30))
        return;
    const KeyBinding* found = nullptr;
    // A row whose command has no press action does not match, so its key stays unhandled here and
    // waits for the release.
    for (const KeyBinding& b : sKeys.current.rows)
        if (b.key == params->wParam && b.command < KEY_COMMAND_COUNT && kCommands[b.command].press)
        {
            found = &b;
            break;
        }
    if (!found)
        return;
    // Alt+F4 is left unhandled so that Windows can treat it as a request to close the window,
    // though F4 alone is a hotkey by default.
    if (params->wParam == 115 && (GetKeyState(18) & 0x8000))
        return;
    // Returns before the message is marked handled, so in mode 2 a held-back key still reaches
    // other handlers, such as a text field.
    if (sKeys.mode == 2 && !kCommands[found->command].restricted)
        return;
    const std::uint32_t command = found->command;
    params->handled = 1;
    params->result = 0;
    ZMsgBreakHandlerChain(params);
    kCommands[command].press(command);
}

// Mirrors the key-down handler for release actions. It does not require that the press was seen,
// so a release action has to cope with coming alone, as aRunUp does by checking the player's mode.
void CmdTblOnKeyUp(ZMsgParams* params)
{
    sInit();
    const KeyBinding* found = nullptr;
    for (const KeyBinding& b : sKeys.current.rows)
        if (b.key == params->wParam && b.command < KEY_COMMAND_COUNT && kCommands[b.command].release)
        {
            found = &b;
            break;
        }
    if (!found)
        return;
    if (sKeys.mode == 2 && !kCommands[found->command].restricted)
        return;
    const std::uint32_t command = found->command;
    params->handled = 1;
    params->result = 0;
    ZMsgBreakHandlerChain(params);
    kCommands[command].release(command);
}

// The caller passes the button's key code; codes outside the three buttons, and buttons without a
// command, are ignored. The mode is not consulted here, unlike for keys.
void CmdTblMouseButton(std::uint32_t code, bool pressed)
{
    sInit();
    if (code < KEY_MOUSE_MIDDLE || code > KEY_MOUSE_X2)
        return;
    const std::int32_t command = sKeys.mouseCommand[code - KEY_MOUSE_MIDDLE];
    if (command < 0)
        return;
    const CommandRow& row = kCommands[command];
    if (Action a = pressed ? row.press : row.release)
        a(static_cast<std::uint32_t>(command));
}

// Runs the command once per call however many notches are passed; the sign alone picks the
// direction.
void CmdTblOnWheel(int notches)
{
    sInit();
    if (!notches)
        return;
    const std::int32_t command = sKeys.wheelCommand[notches > 0 ? 0 : 1];
    if (command >= 0 && kCommands[command].press)
        kCommands[command].press(static_cast<std::uint32_t>(command));
}

// Adds up small movements until they make a notch of 120. Three deltas of 50 reach 150, give one
// notch and drop the remaining 30; opposite movements cancel out before that.
void CmdTblAccumulateWheel(int delta)
{
    sKeys.wheel += delta;
    if (sKeys.wheel >= 120 || sKeys.wheel <= -120)
    {
        const int notches = sKeys.wheel / 120;
        sKeys.wheel = 0;
        CmdTblOnWheel(notches);
    }
}

bool KeyCmdAlwaysRun() { return sKeys.alwaysRun; }
void KeyCmdSetAlwaysRun(bool on) { sKeys.alwaysRun = on; }
bool KeyCmdRunKeyHeld() { return sKeys.runHeld; }
bool KeyCmdStandStill() { return sKeys.standStill; }

// Takes the handlers off the window and clears the held states, since the key releases that would
// end them no longer arrive. The bindings and the always-run setting are kept.
void KeyCmdReset()
{
    CmdTblDisable();
    sKeys.wheel = 0;
    sKeys.runHeld = sKeys.standStill = false;
}
