// The enable and disable state of the menus while a modal dialog runs: the
// first menu's items are disabled and the Edit menu follows the dialog's
// focused text. The menus are records of ours (there is no menu bar here);
// whoever draws menus reads their enable bits.
#pragma once

#include <cstdint>

#include "platform/win32/win32_types.h"

inline constexpr int MENU_MAX_ITEMS = 32;

struct EmuMenu
{
    std::int16_t id;
    int itemCount;
    std::uint32_t enabled; // bit 0: the menu itself; bit i: item i
};

// The focused text item of a dialog, as the Edit menu sees it.
struct DialogTextFocus
{
    bool (*hasFocus)(void* dialog);
    bool (*selectionEmpty)(void* dialog);
    bool (*textEmpty)(void* dialog);
    void (*cut)(void* dialog);
    void (*copy)(void* dialog);
    void (*paste)(void* dialog);
    void (*clear)(void* dialog);
    void (*selectAll)(void* dialog);
    int (*focusedItem)(void* dialog);
};

struct DialogMenuState
{
    EmuMenu* firstMenu;
    int firstMenuItemsToDisable; // at most 14 are handled
    EmuMenu* editMenu;
    std::int16_t cutItem, copyItem, pasteItem, clearItem, selectAllItem;
    std::uint16_t flags; // bits 0-13 the first menu's saved bits, 14 clipboard has text, 15 Edit menu enabled
    std::uint32_t editSaved;
    void* ownerWindow;
};

inline constexpr std::uint16_t DIALOG_CLIPBOARD_HAS_TEXT = 1u << 14;
inline constexpr std::uint16_t DIALOG_EDIT_MENU_ENABLED = 1u << 15;

void MacUpdateMenus(void* dialog, void* owner, DialogMenuState* state, const DialogTextFocus* focus);
void MacEnableMenus(void* dialog, DialogMenuState* state);
void MacUpdateEditMenu(void* dialog, DialogMenuState* state, const DialogTextFocus* focus, bool checkClipboard);
// A menu choice: (menu id << 16) | item. The item out is the focused item after an Edit command, else 0.
void MacDoEditMenuCommand(void* dialog, DialogMenuState* state, const DialogTextFocus* focus, std::int32_t choice,
                          int* item);
