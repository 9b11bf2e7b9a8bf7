/*
 * Builds the launcher's screens and pop-ups from one table of numbered rows, filled on first use
 * by the row functions of the different screens. sAdd turns a row into a control and records it in
 * the screen list or the pop-up list, which ClearScreen and ClearPopup later destroy. A box clears
 * the pop-up before it, makes its background the modal root, adds its button and texts and raises
 * them to the top layer. The lists, the button callbacks and the palette and wait flags live in
 * the single sKit, so there is one pop-up at a time and a new one takes over its callbacks.
 */
#include "shell/launcher/screen_kit.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "lang/language.h"
#include "lang/string_table.h"
#include "platform/play_notes.h"
#include "platform/fatal.h"
#include "shell/launcher/launcher_rows.h"
#include "shell/launcher/online_screens.h"
#include "shell/launcher/realm_rows.h"
#include "shell/launcher/tcpip_screen.h"
#include "ui/ui_palette.h"
#include "ui/ui_window.h"

const std::int32_t kFontTitle[2] = {FONT_42, 0}, kFontHeading[2] = {FONT_30, 0}, kFontLarge[2] = {FONT_24, 0},
                   kFontNormal[2] = {FONT_16, 0}, kFontSmall[2] = {FONT_8, 4},
                   kFontFormal12[2] = {FONT_FORMAL12, 0}, kFontFormal10[2] = {FONT_FORMAL10, 0};

namespace
{
// The fixed text of a text row, added by sAdd whenever the control is created. Id 0 means that the
// row has none.
struct RowTextOf
{
    int id;
    std::uint32_t colour;
};
// screenRows[i] is the row that screen[i] was made from, and likewise for the pop-up; the counts
// say how much of each pair is in use. paletteFechar describes the palette last loaded, while
// paletteChanged says that ClearScreen has one to put back.
struct Kit
{
    UiControlDescriptor table[LAUNCHER_ROWS];
    RowTextOf text[LAUNCHER_ROWS];
    bool filled;
    bool layoutApplied;
    UiControl* screen[LAUNCHER_LIST_MAX];
    int screenRows[LAUNCHER_LIST_MAX];
    int screenCount;
    UiControl* popup[LAUNCHER_LIST_MAX];
    int popupRows[LAUNCHER_LIST_MAX];
    int popupCount;
    PopupFn callback;
    PopupFn choiceFirst, choiceSecond;
    bool waitCancelled;
    bool paletteChanged;
    bool paletteFechar;
    int paletteLoads;
    void (*dropHook)();
};
// Starts as zeros, so a row that no function fills keeps kind 0, which sAdd refuses.
Kit sKit{};

// Does not close the box. That is left to the callback, which is why callers pass ClearPopup or a
// function that opens another screen.
int sPopupButton(ZMsgParams*)
{
    if (sKit.callback)
        sKit.callback();
    return 1;
}

// The member pointer picks which stored callback to run, so both buttons share this code. Like
// sPopupButton, it leaves the pop-up open.
int sChoice(ZMsgParams* p, PopupFn Kit::*which)
{
    (void)p;
    if (PopupFn fn = sKit.*which)
        fn();
    return 1;
}
int sChoiceFirst(ZMsgParams* p) { return sChoice(p, &Kit::choiceFirst); }
int sChoiceSecond(ZMsgParams* p) { return sChoice(p, &Kit::choiceSecond); }

// Sets the flag and nothing more. The frame function of the waiting loop has to poll
// IsWaitCancelled and stop the loop itself.
int sWaitButton(ZMsgParams*)
{
    sKit.waitCancelled = true;
    return 1;
}

void sKitRows(UiControlDescriptor* t)
{
    // Message boxes: the first art under every palette but fechar, the second under fechar.
    t[222] = RowImage(240, 390, 320, 180, CEL_POPUP_OK);
    // The order of the buttons differs between the two sets: here cancel (label 5103) is 223 and
    // OK (5102) is 225, while under fechar OK is 248 and cancel is 250.
    t[223] = RowButton(352, 370, 96, 32, CEL_CANCEL_BUTTON, 5103, 27, sPopupButton);
    t[224] = RowText(250, 330, 300, 110, kFontLarge, TEXT_CENTRE, 4, 4);
    t[225] = RowButton(352, 370, 96, 32, CEL_CANCEL_BUTTON, 5102, 13, sPopupButton);
    t[247] = RowImage(240, 390, 320, 180, CEL_POPUP_OK2);
    t[248] = RowButton(352, 370, 96, 32, CEL_OKCANCEL_BUTTON, 5102, 13, sPopupButton);
    t[249] = RowText(250, 330, 300, 110, kFontLarge, TEXT_CENTRE, 4, 4);
    t[250] = RowButton(352, 370, 96, 32, CEL_OKCANCEL_BUTTON, 5103, 27, sPopupButton);
    // The two-button warning (its callbacks are set when it opens).
    t[205] = RowImage(268, 350, 264, 176, CEL_POPUP_OKCANCEL);
    t[206] = RowButton(281, 337, 96, 32, CEL_OKCANCEL_BUTTON, 5103, 27, nullptr);
    t[207] = RowButton(421, 337, 96, 32, CEL_OKCANCEL_BUTTON, 5102, 13, nullptr);
    t[208] = RowText(268, 320, 264, 120, kFontLarge, TEXT_CENTRE, 10, 8);
    SetRowText(208, 5303, 0);
    // The wide box: a title and a text over one OK.
    t[231] = RowImage(150, 420, 500, 240, CEL_POPUP_WIDE);
    t[232] = RowButton(352, 405, 96, 32, CEL_CANCEL_BUTTON, 5102, 13, sPopupButton);
    t[233] = RowText(160, 230, 480, 40, kFontHeading, TEXT_CENTRE);
    t[234] = RowText(160, 365, 480, 130, kFontLarge, TEXT_CENTRE, 4, 4);
    // The large boxes: a title, one text (and a note), or two texts and a note.
    for (int first : {235, 241})
    {
        // Rows 235 to 237 and 241 to 243 share art, button and title by offset. Their text rows
        // differ and are set one by one below.
        t[first] = RowImage(100, 510, 600, 420, CEL_POPUP_LARGEST);
        t[first + 1] = RowButton(352, 495, 96, 32, CEL_CANCEL_BUTTON, 5102, 13, sPopupButton);
        t[first + 2] = RowText(110, 140, 580, 40, kFontHeading, TEXT_CENTRE);
    }
    t[238] = RowText(110, 455, 580, 310, kFontLarge, TEXT_CENTRE, 4, 4);
    t[239] = RowText(110, 380, 580, 235, kFontLarge, TEXT_CENTRE, 4, 4);
    t[240] = RowText(110, 455, 580, 70, kFontNormal, TEXT_CENTRE, 4, 4);
    t[244] = RowText(110, 290, 580, 145, kFontLarge, TEXT_CENTRE, 4, 4);
    t[245] = RowText(110, 400, 580, 105, kFontLarge, TEXT_CENTRE, 4, 4);
    t[246] = RowText(110, 455, 580, 50, kFontNormal, TEXT_CENTRE, 4, 4);
    // The choice: one button on the wide art, or two on the tileable one; labels and hotkeys
    // are the caller's.
    t[281] = RowImage(150, 420, 500, 240, CEL_TILEABLE);
    // Both layouts are centred on x 400: one button at 352 + 48, or two at 282 and 422 whose
    // centres are 330 and 470.
    t[282] = RowButton(352, 405, 96, 32, CEL_CANCEL_BUTTON, 0, 0, sChoiceFirst);
    t[283] = RowButton(282, 405, 96, 32, CEL_CANCEL_BUTTON, 0, 0, sChoiceFirst);
    t[284] = RowButton(422, 405, 96, 32, CEL_CANCEL_BUTTON, 0, 0, sChoiceSecond);
    t[285] = RowText(160, 230, 480, 40, kFontHeading, TEXT_CENTRE);
    t[286] = RowText(160, 365, 480, 130, kFontLarge, TEXT_CENTRE, 4, 4);
    // Taller than 286 by 50, for a choice without a title.
    t[287] = RowText(160, 365, 480, 180, kFontLarge, TEXT_CENTRE, 4, 4);
}

void sFill()
{
    if (sKit.filled)
        return;
    // Set before the row functions run, so a call to LauncherTable from inside one gets the table
    // instead of starting the filling again.
    sKit.filled = true;
    sKitRows(sKit.table);
    LauncherRowsTitle(sKit.table);
    LauncherRowsMainMenu(sKit.table);
    LauncherRowsCreate(sKit.table);
    LauncherRowsSelect(sKit.table);
    LauncherRowsCredits(sKit.table);
    LauncherRowsCinematics(sKit.table);
    LauncherRowsTcpIp(sKit.table);
    LauncherRowsOnline(sKit.table);
    LauncherRowsRealm(sKit.table);
}

// Returns null for a row out of range, a row never filled or a control that can't be created, and
// then leaves the list as it was. Callers test for null before using the control.
UiControl* sAdd(int row, UiControl** list, int* rows, int* count)
{
    UiControlDescriptor* t = LauncherTable();
    if (row < 0 || row >= LAUNCHER_ROWS || t[row].kind == 0)
        return nullptr;
    // A full list ends the program, because another entry would be written past the arrays.
    if (*count >= LAUNCHER_LIST_MAX)
        FatalErrorExit("Unrecoverable internal error %08x line %d", GetCallerAddress(), __LINE__);
    UiControl* c = VrWinControlCreate(&t[row]);
    if (!c)
        return nullptr;
    list[*count] = c;
    rows[*count] = row;
    ++*count;
    if (c->kind == UI_KIND_TEXT_BOX && sKit.text[row].id)
        AddTextLines(c, LauncherString(sKit.text[row].id), sKit.text[row].colour);
    return c;
}

// Destroys in reverse order of creation and leaves the list empty for the next use.
void sDestroyAll(UiControl** list, int* count)
{
    for (int i = *count - 1; i >= 0; --i)
        if (list[i])
            VrWinControlDestroy(&list[i]);
    *count = 0;
}

// Puts up a box of three rows. dim chooses the second argument for the modal root, which
// ShowPleaseWait alone leaves at 0.
void sBox(int background, int button, int textRow, const UChar* text, PopupFn callback, bool dim)
{
    // The old pop-up goes first, since its background may still be the modal root and its controls
    // fill the same list.
    ClearPopup();
    UiControl* bg = AddPopupControl(background);
    if (bg)
        VrWinSetModalRoot(bg, dim ? 1 : 0);
    AddPopupControl(button);
    UiControl* box = AddPopupControl(textRow);
    for (int i = 0; i < sKit.popupCount; ++i)
        VrWinControlSetTopLayer(sKit.popup[i], 1);
    if (box && text)
        AddTextLines(box, text, 0);
    sKit.callback = callback;
}
} // namespace

// The descriptor's lettered fields depend on the kind: a and b are hotkey and label for a button
// but margins for a text, and c is the click callback for images, buttons and animations.
UiControlDescriptor RowImage(int x, int y, int w, int h, int cel, UiInputFn click)
{
    UiControlDescriptor d{};
    d.kind = 2, d.x = x, d.y = y, d.width = w, d.height = h;
    d.celVariable = LauncherCel(cel);
    d.c = reinterpret_cast<std::intptr_t>(click);
    return d;
}
UiControlDescriptor RowButton(int x, int y, int w, int h, int cel, int label, int hotkey, UiInputFn click,
                              std::uint32_t flags)
{
    UiControlDescriptor d{};
    d.kind = 6, d.x = x, d.y = y, d.width = w, d.height = h;
    d.celVariable = LauncherCel(cel);
    d.a = hotkey, d.b = label, d.c = reinterpret_cast<std::intptr_t>(click), d.f = flags;
    return d;
}
UiControlDescriptor RowText(int x, int y, int w, int h, const std::int32_t* font, std::uint32_t flags, int marginX,
                            int marginY)
{
    UiControlDescriptor d{};
    d.kind = 4, d.x = x, d.y = y, d.width = w, d.height = h;
    d.a = marginX, d.b = marginY, d.e = reinterpret_cast<std::intptr_t>(font), d.f = flags;
    return d;
}
// A timer has no place on the screen, so x carries its seconds.
UiControlDescriptor RowTimer(int seconds, UiInputFn callback)
{
    UiControlDescriptor d{};
    d.kind = 8, d.x = seconds;
    d.c = reinterpret_cast<std::intptr_t>(callback);
    return d;
}
// Takes the address of the cel itself, where the image and button rows take an index for
// LauncherCel.
UiControlDescriptor RowAnim(int x, int y, int w, int h, CelFile** cel, int frameTime, int drawMode,
                            UiInputFn click, const UiAnimState* states, UiInputFn stateChange)
{
    UiControlDescriptor d{};
    d.kind = 3, d.x = x, d.y = y, d.width = w, d.height = h;
    d.celVariable = cel;
    d.a = frameTime, d.b = drawMode, d.c = reinterpret_cast<std::intptr_t>(click);
    d.d = reinterpret_cast<std::intptr_t>(states), d.e = reinterpret_cast<std::intptr_t>(stateChange);
    return d;
}
UiControlDescriptor RowEdit(int x, int y, int w, int h, int cel, int marginX, int marginY, EditReturnFn onReturn,
                            const std::int32_t* font, std::uint32_t flags)
{
    UiControlDescriptor d{};
    d.kind = 1, d.x = x, d.y = y, d.width = w, d.height = h;
    // A negative index makes an edit box without art.
    d.celVariable = cel >= 0 ? LauncherCel(cel) : nullptr;
    d.a = marginX, d.b = marginY, d.d = reinterpret_cast<std::intptr_t>(onReturn);
    d.e = reinterpret_cast<std::intptr_t>(font), d.f = flags;
    return d;
}
// Changes only what sAdd will add at the next creation; a control already on the screen keeps its
// lines. A row out of range is ignored.
void SetRowText(int row, int stringId, std::uint32_t colour)
{
    if (row >= 0 && row < LAUNCHER_ROWS)
        sKit.text[row] = {stringId, colour};
}

// Code outside the filling reaches the table through here, which ensures that the rows are there
// before one is read or changed.
UiControlDescriptor* LauncherTable()
{
    sFill();
    return sKit.table;
}

UiControl* AddScreenControl(int row) { return sAdd(row, sKit.screen, sKit.screenRows, &sKit.screenCount); }
UiControl* AddPopupControl(int row) { return sAdd(row, sKit.popup, sKit.popupRows, &sKit.popupCount); }
int ScreenControlCount() { return sKit.screenCount; }
int PopupControlCount() { return sKit.popupCount; }
UiControl* ScreenControlAt(int i) { return i >= 0 && i < sKit.screenCount ? sKit.screen[i] : nullptr; }
UiControl* PopupControlAt(int i) { return i >= 0 && i < sKit.popupCount ? sKit.popup[i] : nullptr; }

// The pop-up is searched first, so a row present in both lists gives the pop-up's control. Null
// means that the row is not up.
UiControl* FindControlOfRow(int row)
{
    for (int i = 0; i < sKit.popupCount; ++i)
        if (sKit.popupRows[i] == row)
            return sKit.popup[i];
    for (int i = 0; i < sKit.screenCount; ++i)
        if (sKit.screenRows[i] == row)
            return sKit.screen[i];
    return nullptr;
}

void ClearPopup()
{
    // The modal root is let go before the controls are destroyed, because it is the background of
    // the pop-up about to go.
    if (sKit.popupCount && VrWinGetModalRoot())
        VrWinSetModalRoot(nullptr, 0);
    sDestroyAll(sKit.popup, &sKit.popupCount);
}

// Takes down the screen and its pop-up and restores the fechar palette if another call had loaded
// one. A screen that wants a different palette must therefore set it after this call.
void ClearScreen()
{
    sDestroyAll(sKit.screen, &sKit.screenCount);
    ClearPopup();
    VrWinSetBackground(nullptr);
    if (sKit.paletteChanged)
    {
        SetScreenPalette(PALETTE_FECHAR_DAT, PALETTE_FECHAR_PL2);
        // SetScreenPalette sets this flag to true, so it is cleared after the call. In the other
        // order every later ClearScreen would load the palette again.
        sKit.paletteChanged = false;
    }
    // The hook stays set, so it runs at each clearing until SetScreenDropHook replaces it or
    // passes null.
    if (sKit.dropHook)
        sKit.dropHook();
    VrWinShowCursor(1);
}

void SetScreenPalette(const char* dat, const char* pl2)
{
    char datPath[260], pl2Path[260];
    std::snprintf(datPath, sizeof datPath, "%s\\%s", "DATA\\GLOBAL", dat);
    std::snprintf(pl2Path, sizeof pl2Path, "%s\\%s", "DATA\\GLOBAL", pl2);
    ++sKit.paletteLoads;
    VrWinPaletteLoadFiles(datPath, pl2Path);
    sKit.paletteChanged = true;
    // Compares the text, not the pointer, so a copy of the file name is recognised too. The
    // message boxes choose their art by this.
    sKit.paletteFechar = std::strcmp(dat, PALETTE_FECHAR_DAT) == 0;
}

bool PaletteIsFechar() { return sKit.paletteFechar; }
bool PaletteWasChanged() { return sKit.paletteChanged; }
int ScreenPaletteLoads() { return sKit.paletteLoads; }

// ClearScreen has to come first: it may load the fechar palette, which would replace the sky
// palette set here.
void ShowCommonBackground()
{
    ClearScreen();
    AddScreenControl(8);
    AddScreenControl(6);
    AddScreenControl(7);
    SetScreenPalette(PALETTE_SKY_DAT, PALETTE_SKY_PL2);
    ApplyLanguageLayout();
}

// Moves rows in the table for language 9, once. Controls already created are not touched, so it
// affects those created afterwards.
void ApplyLanguageLayout()
{
    // For other languages the flag stays false, so the language is looked at again on the next
    // call.
    if (sKit.layoutApplied || LanguageGetId() != 9)
        return;
    sKit.layoutApplied = true;
    static constexpr int kMoves[][2] = {{26, 334},  {27, 388},  {28, 442},  {31, 240},  {32, 344},  {81, 155},
                                        {95, 156},  {189, 575}, {191, 555}, {193, 575}, {195, 595}, {201, 506},
                                        {202, 555}, {211, 555}, {259, 70},  {268, 238}};
    // The pairs are row and new y; row 26, for example, moves to y 334 and keeps its x and size.
    for (const auto& m : kMoves)
        LauncherTable()[m[0]].y = m[1];
}

// Splits a text at character 10 and adds each part as a line. The control must be a text box
// because it is cast to one; a null control or text is ignored.
void AddTextLines(UiControl* textBox, const UChar* text, std::uint32_t colour)
{
    if (!textBox || !text)
        return;
    UChar copy[1025];
    std::size_t n = 0;
    // Works on a copy because the line ends are overwritten with nulls. At most 1024 characters
    // are taken, which leaves room for the final null, and the rest is dropped.
    while (n < 1024 && text[n])
        copy[n] = text[n], ++n;
    copy[n] = 0;
    auto* box = reinterpret_cast<UiTextBox*>(textBox);
    std::size_t start = 0;
    // The loop runs to n inclusive so that the text after the last break is added too. "A", break,
    // "B" has n 3: "A" is added at i 1, start becomes 2, and "B" is added at i 3.
    for (std::size_t i = 0; i <= n; ++i)
    {
        if (i < n && copy[i] != 10)
            continue;
        const bool last = i == n;
        copy[i] = 0;
        // An empty line between two breaks is kept, but a break at the very end adds no empty line
        // after it.
        if (!last || i > start)
            VrWinTextBoxAddLine(box, copy + start, colour, 0, 0);
        start = i + 1;
    }
}

// Replaces the callback of the box that is up. It has to be called after the box opens, because
// opening one stores its own callback.
void SetPopupCallback(PopupFn callback) { sKit.callback = callback; }

void ShowMessageBox(const UChar* text, PopupFn callback, bool ok)
{
    PlayNoteScreen("message");
    if (sKit.paletteFechar)
        sBox(247, ok ? 248 : 250, 249, text, callback, true);
    else
        sBox(222, ok ? 225 : 223, 224, text, callback, true);
}
void ShowOkMessage(const UChar* text, PopupFn callback) { ShowMessageBox(text, callback, true); }
// Uses the first art whatever the palette, unlike ShowMessageBox.
void ShowPlainMessageBox(const UChar* text, PopupFn callback, bool ok)
{
    PlayNoteScreen("message");
    sBox(222, ok ? 225 : 223, 224, text, callback, true);
}
// Uses the second art and its cancel button whatever the palette.
void ShowCancelMessage(const UChar* text, PopupFn callback)
{
    PlayNoteScreen("message");
    sBox(247, 250, 249, text, callback, true);
}

namespace
{
// A pop-up of rows: the background as modal root with dimming, all in the top layer, each text
// row with its text (null rows and texts are skipped).
void sTexts(int background, int button, std::initializer_list<std::pair<int, const UChar*>> texts,
            std::uint32_t lastColour, PopupFn callback)
{
    ClearPopup();
    if (UiControl* bg = AddPopupControl(background))
        VrWinSetModalRoot(bg, 1);
    AddPopupControl(button);
    int n = 0;
    for (const auto& [row, text] : texts)
    {
        // Counts skipped pairs too, so lastColour goes to the last pair of the list even when the
        // title's row is 0.
        ++n;
        UiControl* box = row ? AddPopupControl(row) : nullptr;
        if (box && text)
            AddTextLines(box, text, n == static_cast<int>(texts.size()) ? lastColour : 0);
    }
    for (int i = 0; i < sKit.popupCount; ++i)
        VrWinControlSetTopLayer(sKit.popup[i], 1);
    sKit.callback = callback;
}
constexpr std::uint32_t kNoteColour = 4;
} // namespace

void ShowWideMessage(const UChar* title, const UChar* text, PopupFn callback)
{
    PlayNoteScreen("message");
    sTexts(231, 232, {{233, title}, {234, text}}, 0, callback);
}

// A null note and an empty one are treated alike. The text then gets row 238, 310 high; with a
// note it gets 239, 235 high, which leaves space for the note below.
void ShowLargeMessage(const UChar* title, const UChar* text, const UChar* note, PopupFn callback)
{
    PlayNoteScreen("message");
    if (note && *note)
        sTexts(235, 236, {{237, title}, {239, text}, {240, note}}, kNoteColour, callback);
    else
        sTexts(235, 236, {{237, title}, {238, text}}, 0, callback);
}

void ShowLargeMessage4(const UChar* title, const UChar* text1, const UChar* text2, const UChar* text3,
                       PopupFn callback)
{
    PlayNoteScreen("message");
    sTexts(241, 242, {{243, title}, {244, text1}, {245, text2}, {246, text3}}, kNoteColour, callback);
}

// A label2 of 0 gives one button, otherwise two. escapeOnly counts only for the single button,
// where it wins over keys; label1 must not be 0.
void ShowChoiceDialog(const UChar* title, const UChar* text, int label1, int label2, PopupFn callback1,
                      PopupFn callback2, bool keys, bool escapeOnly)
{
    MX_CHECK(label1 != 0);
    PlayNoteScreen("message");
    UiControlDescriptor* t = LauncherTable();
    const bool two = label2 != 0;
    if (two)
    {
        // Labels and hotkeys are written into the shared rows before the controls are created from
        // them. Both are set on each call, so nothing is left from the choice before.
        t[283].b = label1, t[283].a = keys ? 13 : 0;
        t[284].b = label2, t[284].a = keys ? 27 : 0;
    }
    else
        t[282].b = label1, t[282].a = escapeOnly ? 27 : keys ? 13 : 0;
    // Without a title the text takes the taller row, and the title's row is passed as 0, which
    // sTexts skips.
    const int textRow = title ? 286 : 287;
    if (two)
    {
        sTexts(281, 283, {{title ? 285 : 0, title}, {textRow, text}}, 0, nullptr);
        // sTexts adds a single button and raises only what it added, so the second button is added
        // and raised here.
        if (UiControl* second = AddPopupControl(284))
            VrWinControlSetTopLayer(second, 1);
    }
    else
        sTexts(231, 282, {{title ? 285 : 0, title}, {textRow, text}}, 0, nullptr);
    sKit.choiceFirst = callback1;
    sKit.choiceSecond = callback2;
}

// Never returns null or an empty text: an id without a string gives a visible marker, such as
// "(text 5347)" for 5347.
const UChar* LauncherString(int id)
{
    if (StringTableIsLoaded())
        if (const UChar* s = StringTableGet(static_cast<std::uint16_t>(id)))
            if (*s)
                return s;
    // One static buffer serves every marker, so a second missing string overwrites the first. Use
    // or copy the result before the next call.
    static UChar fallback[32];
    char ascii[32];
    std::snprintf(ascii, sizeof ascii, "(text %d)", id);
    UnicodeFromAscii(fallback, ascii, 32);
    return fallback;
}

void ShowOkMessageId(int id, PopupFn callback) { ShowOkMessage(LauncherString(id), callback); }

// Puts the box up and returns at once; the caller then runs its own loop and calls ClearPopup
// afterwards.
void ShowPleaseWait()
{
    PlayNoteScreen("wait");
    ClearPopup();
    // Cleared for each wait, so a cancel from the wait before can't end this one.
    sKit.waitCancelled = false;
    const bool fechar = sKit.paletteFechar;
    sBox(fechar ? 247 : 222, fechar ? 250 : 223, fechar ? 249 : 224, LauncherString(5243), nullptr, false);
    // Changes the action on the created button, not in the table, so the message boxes built from
    // the same rows keep sPopupButton.
    for (int i = 0; i < sKit.popupCount; ++i)
        if (sKit.popup[i]->kind == UI_KIND_BUTTON)
            sKit.popup[i]->action = reinterpret_cast<void*>(sWaitButton);
}

bool IsWaitCancelled() { return sKit.waitCancelled; }

// The callbacks go straight onto the created buttons, whose rows hold none, and sKit.callback is
// not used. The message is the fixed text of row 208, which sAdd puts in.
void ShowConfirmWarning(UiInputFn cancel, UiInputFn ok)
{
    ClearPopup();
    if (UiControl* bg = AddPopupControl(205))
        VrWinSetModalRoot(bg, 1);
    if (UiControl* b = AddPopupControl(206))
        b->action = reinterpret_cast<void*>(cancel);
    if (UiControl* b = AddPopupControl(207))
        b->action = reinterpret_cast<void*>(ok);
    AddPopupControl(208);
    for (int i = 0; i < sKit.popupCount; ++i)
        VrWinControlSetTopLayer(sKit.popup[i], 1);
}

// Takes the int of a frame callback, so it can be handed to VrWinRunLoop, where it ends the loop
// at its first call.
void StopLoop(int) { VrWinStopLoop(); }

void SetScreenDropHook(void (*hook)()) { sKit.dropHook = hook; }
