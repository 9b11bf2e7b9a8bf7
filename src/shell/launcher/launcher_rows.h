// How the screens fill their rows of the launcher control table (once, on first use).
#pragma once

#include <cstdint>

#include "shell/launcher/launcher_cels.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"

// Font records: {font, colour}.
extern const std::int32_t kFontTitle[2], kFontHeading[2], kFontLarge[2], kFontNormal[2], kFontSmall[2],
    kFontFormal12[2], kFontFormal10[2];

UiControlDescriptor RowImage(int x, int y, int w, int h, int cel, UiInputFn click = nullptr);
UiControlDescriptor RowButton(int x, int y, int w, int h, int cel, int label, int hotkey, UiInputFn click,
                              std::uint32_t flags = 0);
UiControlDescriptor RowText(int x, int y, int w, int h, const std::int32_t* font, std::uint32_t flags,
                            int marginX = 0, int marginY = 0);
UiControlDescriptor RowTimer(int seconds, UiInputFn callback);
UiControlDescriptor RowAnim(int x, int y, int w, int h, CelFile** cel, int frameTime, int drawMode,
                            UiInputFn click, const UiAnimState* states, UiInputFn stateChange);
UiControlDescriptor RowEdit(int x, int y, int w, int h, int cel, int marginX, int marginY, EditReturnFn onReturn,
                            const std::int32_t* font, std::uint32_t flags);
// A text box row's text: the string id and its colour, added when the row is made.
void SetRowText(int row, int stringId, std::uint32_t colour);

void LauncherRowsTitle(UiControlDescriptor* t);
void LauncherRowsMainMenu(UiControlDescriptor* t);
void LauncherRowsCreate(UiControlDescriptor* t);
void LauncherRowsSelect(UiControlDescriptor* t);
void LauncherRowsCredits(UiControlDescriptor* t);
void LauncherRowsCinematics(UiControlDescriptor* t);
