// What every launcher screen is built from: the rows of the launcher control table, the lists
// that own the current screen's and pop-up's controls, the palette switch, the common
// background, and the message boxes and wait pop-ups.
#pragma once

#include <cstdint>

#include "lang/unicode_text.h"
#include "ui/ui_control.h"

inline constexpr int LAUNCHER_ROWS = 333;
inline constexpr int LAUNCHER_LIST_MAX = 64;

// The launcher control table; rows the screens do not use are empty (kind 0).
UiControlDescriptor* LauncherTable();
// The palette pairs of the launcher.
inline constexpr const char* PALETTE_SKY_DAT = "palette\\sky\\pal.dat";
inline constexpr const char* PALETTE_SKY_PL2 = "palette\\sky\\pal.pl2";
inline constexpr const char* PALETTE_FECHAR_DAT = "palette\\fechar\\pal.dat";
inline constexpr const char* PALETTE_FECHAR_PL2 = "palette\\fechar\\pal.pl2";

UiControl* AddScreenControl(int row);
UiControl* AddPopupControl(int row);
int ScreenControlCount();
int PopupControlCount();
UiControl* ScreenControlAt(int i);
UiControl* PopupControlAt(int i);
// The control a row made on the current screen or pop-up, null when none.
UiControl* FindControlOfRow(int row);
void ClearPopup();
void ClearScreen();
void SetScreenPalette(const char* dat, const char* pl2);
bool PaletteIsFechar();
bool PaletteWasChanged();
// The palette loads made so far (the pairs asked for, loaded or not).
int ScreenPaletteLoads();
void ShowCommonBackground();
void ApplyLanguageLayout();
// Adds at most 1024 characters as lines, split at each line feed.
void AddTextLines(UiControl* textBox, const UChar* text, std::uint32_t colour);

using PopupFn = void (*)();
void SetPopupCallback(PopupFn callback);
void ShowMessageBox(const UChar* text, PopupFn callback, bool ok);
void ShowOkMessage(const UChar* text, PopupFn callback);
void ShowPlainMessageBox(const UChar* text, PopupFn callback, bool ok);
void ShowCancelMessage(const UChar* text, PopupFn callback);
// A title and a text over OK.
void ShowWideMessage(const UChar* title, const UChar* text, PopupFn callback);
// A title and a text, with a note below it in colour 4 when the note is not empty.
void ShowLargeMessage(const UChar* title, const UChar* text, const UChar* note, PopupFn callback);
void ShowLargeMessage4(const UChar* title, const UChar* text1, const UChar* text2, const UChar* text3,
                       PopupFn callback);
// One or two buttons labelled by string ids (the first required), each with its callback; with
// keys, Return takes the first and Escape the second; escapeOnly makes a lone button Escape's.
void ShowChoiceDialog(const UChar* title, const UChar* text, int label1, int label2, PopupFn callback1,
                      PopupFn callback2, bool keys, bool escapeOnly);
// The string of the id, or a stand-in naming the id when the tables lack it.
const UChar* LauncherString(int id);
void ShowOkMessageId(int id, PopupFn callback);

void ShowPleaseWait();
bool IsWaitCancelled();
// Two buttons whose callbacks are the caller's.
void ShowConfirmWarning(UiInputFn cancel, UiInputFn ok);
// The per-frame callback of a nested loop that is to draw once.
void StopLoop(int frame);
// Registered by the character screens: dropped at every ClearScreen.
void SetScreenDropHook(void (*hook)());
