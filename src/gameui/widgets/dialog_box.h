// Dialog boxes: one small modal menu at a time over the game screen, a box or a background
// picture with up to ten text entries and any number of widgets. While a dialog is open it
// owns the keyboard and the mouse through its own input table.
#pragma once

#include <cstdint>
#include <vector>

#include "base/window_message.h"
#include "lang/unicode_text.h"

class UIWidget;
struct CelFile;

inline constexpr int DIALOG_ENTRIES_MAX = 10;
inline constexpr std::size_t DIALOG_TEXT_SIZE = 120; // 119 characters and the terminator
inline constexpr std::uint32_t DIALOG_INPUT_DELAY_MS = 80;
inline constexpr std::uint32_t DIALOG_DRAWS_BEFORE_KEYS = 5;

struct DialogEntry
{
    UChar text[DIALOG_TEXT_SIZE] = {};
    int height = 0, xOffset = 0, textWidth = 0, spare = 0;
    int font = 0, colour = 0;
    int (*action)() = nullptr;
    bool selectable = false;
};

struct Dialog
{
    std::uint32_t openTick = 0;
    CelFile* picture = nullptr;
    bool ownsPicture = false;
    bool clickPending = false, anchorAbove = false, swallowChars = false, keepOnClearKey = false,
         chatKeyPlain = false, autoLayout = false;
    int anchorX = 0, anchorY = 0, x = 0, y = 0, width = 0, height = 0;
    int selected = -1, hovered = -1;
    int selectableCount = 0, entryCount = 0;
    std::uint32_t drawCount = 0;
    int highlightStyle = 2;
    void (*cancel)() = nullptr;
    int (*outside)() = nullptr;
    DialogEntry entries[DIALOG_ENTRIES_MAX];
    std::vector<UIWidget*> widgets; // newest first; not owned
};

Dialog* DialogOpen(int x, int y, void (*cancel)(), int (*outside)(), bool swallowChars, bool anchorAbove,
                   bool autoLayout, int width, int height, bool keepOnClearKey, bool chatKeyPlain);
Dialog* DialogOpenWithArt(int x, int y, void (*cancel)(), int (*outside)(), int pictureIndex, bool swallowChars);
void DialogCloseTop();
void DialogAddEntry(Dialog* dialog, const UChar* text, int height, int spare, int colour, int font,
                    int (*action)(), bool selectable);
void DialogSetHighlightStyle(Dialog* dialog, int style);
void DialogSelectEntry(Dialog* dialog, int index);
int DialogGetSelected(const Dialog* dialog);
int DialogGetOpenCount();
Dialog* DialogGetTop();
void DialogAttachWidget(Dialog* dialog, UIWidget* widget);
void DialogDraw(Dialog* dialog);
void DialogInit();
void DialogShutdown();

// The entry under a point, -1 for none.
int DialogHitTest(const Dialog* dialog, int x, int y);
// Where a click lands on an entry as the dialog is laid out; false for no such entry.
bool DialogEntryCentre(const Dialog* dialog, int entry, int* x, int* y);
void DialogMoveSelection(Dialog* dialog, int step);
