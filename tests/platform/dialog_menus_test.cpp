// Menu enable state around a modal dialog with a text item.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/dialog_menus.h"

namespace
{
// Stands in for a modal dialog with one text item. The menu code gets it as an untyped pointer and
// reaches it through kFocus, so each field is either an answer a test sets or, in lastCommand, a
// record of which callback ran.
struct FakeDialog
{
    bool focused = true;
    std::string text;
    int selStart = 0, selEnd = 0;
    std::string lastCommand;
};

FakeDialog* D(void* d) { return static_cast<FakeDialog*>(d); }
const DialogTextFocus kFocus = {
    [](void* d) { return D(d)->focused; },
    [](void* d) { return D(d)->selStart == D(d)->selEnd; },
    [](void* d) { return D(d)->text.empty(); },
    [](void* d) { D(d)->lastCommand = "cut"; },
    [](void* d) { D(d)->lastCommand = "copy"; },
    [](void* d) { D(d)->lastCommand = "paste"; },
    [](void* d) { D(d)->lastCommand = "clear"; },
    [](void* d) { D(d)->lastCommand = "selectAll"; },
    [](void*) { return 4; },
};
} // namespace

TEST(DialogMenus, EditMenuFollowsTheFocusedText)
{
    // Bit 0 of the enable mask is the menu itself and bit n is item n, so 0x3F is a menu with five
    // items, everything on.
    EmuMenu first{128, 5, 0x3F}, edit{129, 8, 0x1FF};
    DialogMenuState state{&first, 5, &edit, 3, 4, 5, 6, 8, 0, 0, nullptr};
    FakeDialog dialog;
    MacUpdateMenus(&dialog, nullptr, &state, &kFocus);
    EXPECT_EQ(first.enabled, 0x01u); // items 1-5 off, the menu itself on
    // Empty text and no selection: cut, copy, clear, select all are off.
    for (int item : {3, 4, 6, 8})
        EXPECT_FALSE((edit.enabled >> item) & 1) << item;
    dialog.text = "a";
    MacUpdateEditMenu(&dialog, &state, &kFocus, false);
    EXPECT_TRUE((edit.enabled >> 8) & 1); // select all
    EXPECT_TRUE(edit.enabled & 1);        // the Edit menu came on
    // Text without a selection is enough for Select All but not for Cut.
    EXPECT_FALSE((edit.enabled >> 3) & 1);
    dialog.selEnd = 1;
    MacUpdateEditMenu(&dialog, &state, &kFocus, false);
    EXPECT_TRUE((edit.enabled >> 3) & 1);
    int item = -1;
    MacDoEditMenuCommand(&dialog, &state, &kFocus, (129 << 16) | 3, &item);
    EXPECT_EQ(dialog.lastCommand, "cut");
    // The command went to the dialog, so item receives the number the last kFocus callback
    // returns.
    EXPECT_EQ(item, 4);
    MacDoEditMenuCommand(&dialog, &state, &kFocus, (128 << 16) | 2, &item);
    // Menu 128 is not the Edit menu, so no dialog item is reported.
    EXPECT_EQ(item, 0);
    dialog.focused = false;
    MacUpdateEditMenu(&dialog, &state, &kFocus, false);
    EXPECT_FALSE(edit.enabled & 1);
    MacEnableMenus(&dialog, &state);
    EXPECT_EQ(first.enabled, 0x3Fu);
    EXPECT_EQ(edit.enabled & 0x1FF, 0x1FFu);
}
