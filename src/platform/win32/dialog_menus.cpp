// Menu enable state around modal dialogs.
#include "platform/win32/dialog_menus.h"

#include <initializer_list>

#include "platform/clipboard.h"

namespace
{
// Takes the menus' enable bits away while a modal dialog runs and gives them back afterwards.
// MacUpdateMenus saves the bits in the DialogMenuState and then calls MacUpdateEditMenu, which
// sets the Edit items from the focused text and can be called again as that text changes.
// MacDoEditMenuCommand carries out an Edit choice through the dialog's focus hooks, and
// MacEnableMenus ORs the saved bits back. A second MacUpdateMenus before MacEnableMenus would save
// bits already cleared.
constexpr int kFirstMenuHandled = 14;

bool sItemOn(const EmuMenu* m, int item) { return m && (m->enabled >> item) & 1u; }
void sSet(EmuMenu* m, int item, bool on)
{
    // The mask has 32 bits; shifting by a number outside 0-31 would be undefined.
    if (!m || item < 0 || item >= MENU_MAX_ITEMS)
        return;
    if (on)
        m->enabled |= 1u << item;
    else
        m->enabled &= ~(1u << item);
}

// No record or no hasFocus hook counts as no focus. The other hooks, except focusedItem, are then
// called unchecked, so they must be set.
bool sFocused(void* dialog, const DialogTextFocus* f) { return f && f->hasFocus && f->hasFocus(dialog); }
} // namespace

void MacUpdateMenus(void* dialog, void* owner, DialogMenuState* state, const DialogTextFocus* focus)
{
    if (!state)
        return;
    state->ownerWindow = owner;
    if (EmuMenu* first = state->firstMenu)
    {
        // Bits 0-13 of the first menu are saved; its items are disabled, the menu itself stays.
        state->flags = static_cast<std::uint16_t>((state->flags & 0xC000u) | (first->enabled & 0x3FFFu));
        int n =
            state->firstMenuItemsToDisable < first->itemCount ? state->firstMenuItemsToDisable : first->itemCount;
        if (n > kFirstMenuHandled)
            n = kFirstMenuHandled;
        for (int i = 1; i <= n; ++i)
            sSet(first, i, false);
    }
    if (EmuMenu* edit = state->editMenu)
    {
        state->editSaved = edit->enabled;
        edit->enabled = 0;
        // Bit 0 was just cleared, so the flag must follow, or MacUpdateEditMenu would think the
        // menu on and never set the bit.
        state->flags = static_cast<std::uint16_t>(state->flags & ~DIALOG_EDIT_MENU_ENABLED);
    }
    MacUpdateEditMenu(dialog, state, focus, true);
}

void MacEnableMenus(void*, DialogMenuState* state)
{
    if (!state)
        return;
    // The mask keeps the clipboard and Edit menu flags out of the menu's bits.
    if (state->firstMenu)
        state->firstMenu->enabled |= state->flags & 0x3FFFu;
    if (state->editMenu)
        state->editMenu->enabled |= state->editSaved;
}

void MacUpdateEditMenu(void* dialog, DialogMenuState* state, const DialogTextFocus* focus, bool checkClipboard)
{
    if (!state || !state->editMenu)
        return;
    EmuMenu* edit = state->editMenu;
    // Without the check, the answer kept in flags from the last one is used again.
    if (checkClipboard)
    {
        if (GetClipboardTextSize() > 0)
            state->flags |= DIALOG_CLIPBOARD_HAS_TEXT;
        else
            state->flags = static_cast<std::uint16_t>(state->flags & ~DIALOG_CLIPBOARD_HAS_TEXT);
    }
    bool any = false;
    if (sFocused(dialog, focus))
    {
        bool selection = !focus->selectionEmpty(dialog);
        bool text = !focus->textEmpty(dialog);
        bool clip = (state->flags & DIALOG_CLIPBOARD_HAS_TEXT) != 0;
        sSet(edit, state->cutItem, selection);
        sSet(edit, state->copyItem, selection);
        sSet(edit, state->clearItem, selection);
        sSet(edit, state->pasteItem, clip);
        sSet(edit, state->selectAllItem, text);
        // One usable item keeps the menu on: unselected text with an empty clipboard still allows
        // Select All.
        any = selection || clip || text;
    }
    else
    {
        for (std::int16_t item :
             {state->cutItem, state->copyItem, state->clearItem, state->pasteItem, state->selectAllItem})
            sSet(edit, item, false);
    }
    bool menuOn = (state->flags & DIALOG_EDIT_MENU_ENABLED) != 0;
    if (any && !menuOn)
    {
        sSet(edit, 0, true);
        state->flags |= DIALOG_EDIT_MENU_ENABLED;
    }
    else if (!any && menuOn)
    {
        sSet(edit, 0, false);
        state->flags = static_cast<std::uint16_t>(state->flags & ~DIALOG_EDIT_MENU_ENABLED);
    }
}

void MacDoEditMenuCommand(void* dialog, DialogMenuState* state, const DialogTextFocus* focus, std::int32_t choice,
                          int* item)
{
    // Cleared first, so an early return reports no item.
    if (item)
        *item = 0;
    // With menu id 3, choice 0x00030002 is item 2.
    if (!state || !state->editMenu || (choice >> 16) != state->editMenu->id)
        return; // a choice from the first menu, or any other, does nothing here
    int chosen = choice & 0xFFFF;
    if (!sFocused(dialog, focus) || !sItemOn(state->editMenu, chosen))
        return;
    if (chosen == state->cutItem)
        focus->cut(dialog);
    else if (chosen == state->copyItem)
        focus->copy(dialog);
    else if (chosen == state->pasteItem)
        focus->paste(dialog);
    else if (chosen == state->clearItem)
        focus->clear(dialog);
    else if (chosen == state->selectAllItem)
        focus->selectAll(dialog);
    else
        return;
    if (item)
        *item = focus->focusedItem ? focus->focusedItem(dialog) : 0;
}
