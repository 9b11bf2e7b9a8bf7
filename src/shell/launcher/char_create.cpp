/*
 * Builds the character-creation screen, follows the clicks on its figures and turns the finished
 * choice into a new character. The row table is filled once with positions and callbacks, and the
 * build step adds controls by those row numbers and resets the shared screen record. Clicking a
 * figure sets the chosen class and reveals the name box, the options and OK. OK then checks disk
 * space, name and the hardcore warning before the last step, which either asks the realm to create
 * the character or writes a local file, fills the launch settings and stops the window loop.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/statvfs.h>

#include "lang/string_table.h"
#include "platform/play_notes.h"
#include "util/names.h"
#include "shell/launcher/char_files.h"
#include "shell/launcher/launcher.h"
#include "shell/launcher/launcher_rows.h"
#include "shell/launcher/realm_rows.h"
#include "shell/launcher/screen_kit.h"
#include "sound/sound_device.h"
#include "ui/ui_window.h"
#include "util/folders.h"

namespace
{
// A class has one row for the classic screen and one for the expansion screen, because the line-up
// differs. Row 0 means the class is absent there; gravecaller (181) and berserker (182) use the
// same row in both. The sound field is the first word of the class's wave file names.
struct ClassInfo
{
    int nameId, descriptionId;
    const char* sound;
    int classicRow, expansionRow;
    int classicX, classicY, expansionX, expansionY;
};
// Indexed by class.
constexpr ClassInfo kClasses[7] = {
    {4011, 5128, "ranger", 180, 188, 195, 341, 100, 337},
    {4010, 5131, "elementalist", 183, 186, 521, 344, 626, 353},
    {4009, 5129, "gravecaller", 181, 181, 301, 333, 301, 333},
    {4008, 5132, "warden", 184, 187, 610, 359, 521, 339},
    {4007, 5130, "berserker", 182, 182, 400, 330, 400, 330},
    {10097, 22518, "shapeshifter", 0, 210, 0, 0, 720, 370},
    {10098, 22519, "shadowblade", 0, 209, 0, 0, 232, 364},
};
// The order figures are asked whether they may change, and the order they are made.
constexpr int kAskOrder[7] = {4, 2, 0, 1, 3, 5, 6};
constexpr int kClassicMake[5] = {4, 2, 1, 0, 3};
constexpr int kExpansionMake[7] = {4, 1, 3, 2, 6, 0, 5};

// Both class fields hold an index into kClasses, or -1 for none. In status, bit 4 is hardcore and
// bit 32 is expansion, so a hardcore expansion character has 36.
struct Screen
{
    int chosen = -1;
    int hover = -1;
    std::uint32_t status = 0;
    bool hardcoreOffered = false;
    UiControl* figures[7] = {};
};
Screen sScreen;
// Null means the system's own figure from statvfs is used.
std::uint64_t (*sFreeSpace)(const char* folder) = nullptr;
UiAnimState sStates[7][5];

bool sExpansion() { return IsExpansionInstalled(); }

int sRowOf(int c) { return sExpansion() ? kClasses[c].expansionRow : kClasses[c].classicRow; }

UiControl* sRow(int row) { return FindControlOfRow(row); }

void sShow(int row, bool on)
{
    if (UiControl* c = sRow(row))
        VrWinControlSetVisible(c, on);
}

// A null text just empties the box.
void sSetText(int row, const UChar* text)
{
    if (UiControl* c = sRow(row))
    {
        VrWinTextBoxClear(reinterpret_cast<UiTextBox*>(c));
        if (text)
            AddTextLines(c, text, 0);
    }
}

std::uint64_t sSystemFreeSpace(const char* folder)
{
    struct statvfs st;
    if (::statvfs(folder, &st) != 0)
        return 0;
    // Blocks open to ordinary users times the fragment size, widened first so that large disks do
    // not overflow. A failed query above gives 0, which reads as a full disk.
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

void sNameUtf8(char* out, std::size_t size)
{
    out[0] = 0;
    if (UiControl* box = sRow(204))
        UnicodeToUtf8(out, VrWinEditBoxGetText(reinterpret_cast<UiEditBox*>(box)), size);
}

// Serves as the name box's change handler and is also called directly; the argument is not used.
void sCheckName(int)
{
    char name[64];
    sNameUtf8(name, sizeof name);
    if (UiControl* ok = sRow(176))
        VrWinControlSetEnabled(ok, CharNameOffersOk(name));
}

int sNameFilter(UiEditBox* box, int caret, UChar* c)
{
    char name[64];
    UnicodeToUtf8(name, VrWinEditBoxGetText(box), sizeof name);
    return CharNameFilterAccepts(name, caret, *c) ? 1 : 0;
}

void sBackToSelection()
{
    VrSoundStopChannels();
    ClearScreen();
    // A realm player returns to the selection even without local characters, as the realm holds
    // its own list.
    if (HasSavedCharacters() || Launcher().playMode == PLAY_REALM)
        CharSelBuild();
    else
        ShowMainMenu();
}

void sClosePopup() { ClearPopup(); }

void sFinish()
{
    LauncherState& l = Launcher();
    LaunchSettings* s = l.settings;
    char name[64];
    // The name is read out of the edit box before ClearScreen below takes the screen down.
    sNameUtf8(name, sizeof name);
    if (l.playMode == PLAY_REALM)
    {
        // A realm keeps its characters itself: the selection lists the new one from the realm.
        if (RealmRowsCreate(name, sScreen.chosen, sScreen.status))
        {
            sScreen.hover = sScreen.chosen = -1;
            sScreen.status = 0;
            CharSelBuild();
        }
        else
            ShowOkMessageId(11067, [] { ClearPopup(); });
        return;
    }
    ClearScreen();
    BuildNewCharHeader(name, sScreen.chosen, reinterpret_cast<CharPreview*>(s->StartPreview), sScreen.status);
    if (!WriteNewCharFile(name))
    {
        // The menu is built first so that the message has a screen behind it.
        ShowMainMenu();
        ShowOkMessageId(5149, ShowMainMenu);
        return;
    }
    s->LauncherEntryMode = l.playMode == PLAY_TCPIP ? 3 : 1;
    if (l.playMode == PLAY_SINGLE)
        s->GAMETYPE = 0;
    // Bits 4 and 32 both fit in the 16-bit field.
    s->StartStatusWord = static_cast<std::uint16_t>(sScreen.status);
    // Open online play goes on in the multiplayer module.
    l.nextState = l.playMode == PLAY_OPEN ? MODULE_STATE_MULTIPLAYER : 1;
    s->StartGameFlags = StartGameFlagsFor(sScreen.status);
    // The next state and the start settings must be stored by now, since this ends the launcher's
    // loop.
    VrWinStopLoop();
}

int sWarningOk(ZMsgParams*)
{
    ClearPopup();
    sFinish();
    return 1;
}

// Declining rebuilds the whole screen, so the chosen class and the status bits start again from
// nothing.
int sWarningCancel(ZMsgParams*)
{
    ClearPopup();
    CharCreateBuild();
    return 1;
}

void sOk()
{
    UiControl* ok = sRow(176);
    // The return key in the name box also leads here, so the button's state and the choice have to
    // be tested again.
    if (!ok || !VrWinControlIsEnabled(ok) || sScreen.chosen < 0)
        return;
    std::string folder;
    if (!CharFilesFolder(nullptr, &folder) ||
        (sFreeSpace ? sFreeSpace : sSystemFreeSpace)(folder.c_str()) < CHAR_CREATE_MIN_FREE)
    {
        ShowOkMessageId(5149, sBackToSelection);
        return;
    }
    // Stops a second press while a popup is up or the character is being made. sCheckName enables
    // the button again when the name changes or a figure is chosen, so a name already in use has
    // to be followed by one of these.
    VrWinControlSetEnabled(ok, 0);
    char name[64];
    sNameUtf8(name, sizeof name);
    if (CharFileExists(name))
    {
        ShowOkMessageId(5165, sClosePopup);
        return;
    }
    // These two classes exist only in the expansion, so their bit is set whatever the option says.
    if (sScreen.chosen == 5 || sScreen.chosen == 6)
        sScreen.status |= 32;
    LaunchSettings* s = Launcher().settings;
    std::snprintf(s->NAME, sizeof s->NAME, "%s", name);
    s->REALM[0] = 0;
    // A hardcore character waits for the warning's answer: sWarningOk goes on to sFinish,
    // sWarningCancel starts over.
    if (sScreen.status & 4)
    {
        PlayNoteScreen("hardcore-warning");
        ShowConfirmWarning(sWarningCancel, sWarningOk);
        return;
    }
    sFinish();
}

int sOkButton(ZMsgParams*)
{
    sOk();
    return 1;
}

void sOkReturn(const UChar* text)
{
    if (text)
        sOk();
}

int sCancel(ZMsgParams*)
{
    sBackToSelection();
    return 1;
}

int sToggleHardcore(ZMsgParams*)
{
    // Flipping the bit relies on the button and the bit starting in step; the build clears status
    // for that reason. For example, 36 becomes 32 when the box is unticked.
    sScreen.status ^= 4;
    return 1;
}

int sToggleExpansion(ZMsgParams*)
{
    if (sExpansion())
        sScreen.status ^= 32;
    return 1;
}

int sClassOfControl(UiControl* c)
{
    for (int i = 0; i < 7; ++i)
        if (sScreen.figures[i] == c)
            return i;
    return -1;
}

void sShowChosenRows(bool on)
{
    for (int row : {200, 201, 204, 176})
        sShow(row, on);
    // The expansion screen uses a hardcore pair 20 pixels lower, which leaves the upper place to
    // the expansion option.
    const int label = sExpansion() ? 189 : 202, box = sExpansion() ? 190 : 203;
    sShow(label, on);
    sShow(box, on);
    if (UiControl* b = sRow(box))
        VrWinControlSetEnabled(b, on && sScreen.hardcoreOffered);
    if (UiControl* b = sRow(label))
        VrWinControlSetEnabled(b, sScreen.hardcoreOffered);
    // Those rows are only hidden here. Showing them depends on the class, so sFigureClicked does
    // it.
    if (!on && sExpansion())
        for (int row : {211, 212, 213})
            sShow(row, false);
}

int sHover(ZMsgParams* p)
{
    const int c = sClassOfControl(reinterpret_cast<UiControl*>(p->window));
    // Once a class is chosen its name and description stay, whatever the pointer passes over.
    if (c < 0 || sScreen.chosen >= 0)
        return 1;
    if (p->lParam == ANIM_OVER)
    {
        sSetText(197, LauncherString(kClasses[c].nameId));
        sSetText(198, LauncherString(kClasses[c].descriptionId));
        sScreen.hover = c;
    }
    else if (sScreen.hover == c)
    {
        sSetText(197, nullptr);
        sSetText(198, nullptr);
        sScreen.hover = -1;
    }
    return 1;
}

void sSound(int c, const char* what)
{
    char path[128];
    std::snprintf(path, sizeof path, "data\\global\\sfx\\cursor\\intro\\%s %s.wav", kClasses[c].sound, what);
    VrSoundFastPlay(path);
}

// Choosing, switching and deselecting all go through here. With class 4 chosen, a click on class 2
// under the pointer releases 4, plays its deselect sound, plays the select sound of 2 and makes 2
// the choice. A second click on 2, now pressed, leaves the choice at -1, hides the name rows and
// drops the focus.
int sFigureClicked(ZMsgParams* p)
{
    auto* clicked = reinterpret_cast<UiAnimImage*>(p->window);
    const int c = sClassOfControl(&clicked->header);
    if (c < 0)
        return 0;
    // Kept from before the changes below, because the sound and the choice depend on the state at
    // the time of the click.
    const int phase = clicked->state;
    // The first five entries of kAskOrder are exactly the classic classes, so a count of 5 leaves
    // out 5 and 6.
    const int classes = sExpansion() ? 7 : 5;
    for (int i = 0; i < classes; ++i)
        if (UiControl* f = sScreen.figures[kAskOrder[i]])
        {
            const int st = reinterpret_cast<UiAnimImage*>(f)->state;
            // While a figure is still moving forward or back the click is ignored, so two changes
            // cannot overlap.
            if (st == ANIM_PRESSING || st == ANIM_RELEASING)
                return 0;
        }
    for (int i = 0; i < classes; ++i)
        if (UiControl* f = sScreen.figures[kAskOrder[i]])
        {
            auto* a = reinterpret_cast<UiAnimImage*>(f);
            if (a->state == ANIM_PRESSED && f != &clicked->header)
                VrWinAnimImageSetValue(a, ANIM_RELEASING);
        }
    const int prev = sScreen.chosen;
    sScreen.chosen = -1;
    if (prev >= 0)
    {
        VrSoundStopChannels();
        sSound(prev, "deselect");
    }
    sSetText(197, LauncherString(kClasses[c].nameId));
    sSetText(198, LauncherString(kClasses[c].descriptionId));
    if (c != prev && phase == ANIM_OVER)
        sSound(c, "select");
    if (phase == ANIM_IDLE || phase == ANIM_OVER)
        sScreen.chosen = c;
    CharCreateSetClass(sScreen.chosen);
    const bool chosen = sScreen.chosen >= 0;
    sShowChosenRows(chosen);
    if (chosen)
    {
        if (UiControl* box = sRow(204))
            VrWinSetFocus(box);
        if (sExpansion())
        {
            // Classes 5 and 6 get the grey box picture in place of the button, as their expansion
            // bit cannot be turned off.
            const bool own = sScreen.chosen == 5 || sScreen.chosen == 6;
            sShow(211, true);
            sShow(212, !own);
            sShow(213, own);
            if (!own)
                if (UiControl* b = sRow(212))
                    VrWinButtonSetPressed(reinterpret_cast<UiButton*>(b), 1);
            // Set again on every choice, together with the pressed button above, so an option
            // unticked for one class comes back on for the next.
            sScreen.status |= 32;
        }
        // A name typed for an earlier choice is still in the box, so OK has to be judged again.
        sCheckName(0);
    }
    else
        VrWinSetFocus(nullptr);
    return 1;
}

void sFigureStates()
{
    // {overlay index or -1, overlay mode, frame speed} per class and phase.
    struct Phase
    {
        int overlay, mode, speed;
    };
    static constexpr Phase kPhases[7][5] = {
        {{-1, 5, 3}, {-1, 5, 3}, {-1, 5, 1}, {-1, 5, 2}, {-1, 5, 1}},
        {{-1, 5, 2}, {-1, 5, 2}, {4, 3, 1}, {5, 3, 1}, {6, 3, 1}},
        {{-1, 5, 3}, {-1, 5, 3}, {0, 3, 1}, {1, 3, 2}, {2, 3, 1}},
        {{-1, 5, 2}, {-1, 5, 2}, {7, 5, 1}, {-1, 5, 2}, {-1, 5, 1}},
        {{-1, 5, 2}, {-1, 5, 2}, {3, 5, 1}, {-1, 5, 1}, {-1, 5, 1}},
        {{-1, 5, 2}, {-1, 5, 2}, {-1, 5, 1}, {-1, 5, 2}, {-1, 5, 1}},
        {{-1, 5, 3}, {-1, 5, 3}, {-1, 5, 1}, {-1, 5, 2}, {-1, 5, 1}},
    };
    for (int c = 0; c < 7; ++c)
        for (int ph = 0; ph < 5; ++ph)
        {
            const Phase& p = kPhases[c][ph];
            // An overlay index of -1 becomes a null cel. Class 2 in phase 2 has {0, 3, 1}: overlay
            // 0, mode 3, speed 1.
            sStates[c][ph] = {LauncherFigureCel(c, ph), p.overlay >= 0 ? LauncherOverlayCel(p.overlay) : nullptr,
                              p.mode, p.speed};
        }
}
} // namespace

void LauncherRowsCreate(UiControlDescriptor* t)
{
    // Comes first because the figure rows below are given pointers into sStates.
    sFigureStates();
    t[177] = RowImage(0, 599, 800, 600, CEL_CREATE_BACK);
    t[197] = RowText(0, 180, 800, 100, kFontHeading, TEXT_CENTRE);
    t[198] = RowText(250, 210, 300, 100, kFontNormal, TEXT_CENTRE);
    t[174] = RowText(0, 80, 800, 50, kFontHeading, TEXT_CENTRE);
    SetRowText(174, 5127, 0);
    t[175] = RowButton(33, 572, 128, 35, CEL_CREATE_BUTTON, 5101, 27, sCancel);
    t[200] = RowImage(319, 519, 169, 26, CEL_NAME_BOX);
    t[201] = RowText(321, 512, 200, 32, kFontNormal, 0);
    SetRowText(201, 5125, 4);
    t[204] = RowEdit(318, 510, 157, 16, -1, 8, 4, sOkReturn, kFontFormal12, 0);
    t[202] = RowText(339, 561, 100, 32, kFontNormal, 0);
    SetRowText(202, 5126, 4);
    t[203] = RowButton(319, 540, 15, 16, CEL_CLICKBOX, 0, 0, sToggleHardcore, BUTTON_TOGGLE);
    t[189] = RowText(339, 581, 100, 32, kFontNormal, 0);
    SetRowText(189, 5126, 4);
    t[190] = RowButton(319, 560, 15, 16, CEL_CLICKBOX, 0, 0, sToggleHardcore, BUTTON_TOGGLE);
    t[211] = RowText(339, 561, 200, 32, kFontNormal, 0);
    SetRowText(211, 22731, 4);
    t[212] = RowButton(319, 540, 15, 16, CEL_CLICKBOX, 0, 0, sToggleExpansion, BUTTON_TOGGLE);
    t[213] = RowImage(319, 540, 15, 16, CEL_CLICKBOX_GREY);
    t[176] = RowButton(627, 572, 128, 35, CEL_CREATE_BUTTON, 5102, 13, sOkButton);
    t[178] = RowAnim(345, 470, 110, 127, LauncherCel(CEL_FIRE), 1, 3, nullptr, nullptr, nullptr);
    t[179] = RowAnim(345, 454, 110, 127, LauncherCel(CEL_FIRE), 1, 3, nullptr, nullptr, nullptr);
    for (int c = 0; c < 7; ++c)
    {
        const ClassInfo& k = kClasses[c];
        // Row 0 marks a class without a classic figure; writing it would overwrite entry 0 of the
        // table.
        if (k.classicRow && c < 5)
            t[k.classicRow] =
                RowAnim(k.classicX, k.classicY, 88, 184, nullptr, 1, 0, sFigureClicked, sStates[c], sHover);
    }
    // The expansion rows that differ from the classic ones (gravecaller and berserker share theirs).
    for (int c : {0, 1, 3, 5, 6})
    {
        const ClassInfo& k = kClasses[c];
        t[k.expansionRow] =
            RowAnim(k.expansionX, k.expansionY, 88, 184, nullptr, 1, 0, sFigureClicked, sStates[c], sHover);
    }
}

// Judges one typed character against the name so far. Letters pass anywhere; a dash or underscore
// may not come first, and there can be one of the two in total. After "Ann" a dash passes, but
// with "Ann-" in the box an underscore is refused. Digits and spaces are refused too.
bool CharNameFilterAccepts(const char* name, int caret, int c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    if (c != '-' && c != '_')
        return false;
    if (caret <= 0)
        return false;
    for (const char* p = name; *p; ++p)
        if (*p == '-' || *p == '_')
            return false;
    return true;
}

bool CharNameOffersOk(const char* name) { return CharNameIsCreatable(name); }

// Passing null goes back to the system's figure.
void CharCreateSetFreeSpaceProbe(std::uint64_t (*probe)(const char* folder)) { sFreeSpace = probe; }

void CharCreateBuild()
{
    LauncherLoadCreationArt();
    ClearScreen();
    sScreen.hover = sScreen.chosen = -1;
    sScreen.status = 0;
    // The old pointers belong to the screen just cleared and must not be matched against new
    // controls.
    std::memset(sScreen.figures, 0, sizeof sScreen.figures);
    SetScreenPalette(PALETTE_FECHAR_DAT, PALETTE_FECHAR_PL2);
    const bool expansion = sExpansion();
    for (int row : {177, 197, 198, 174})
        AddScreenControl(row);
    if (UiControl* cancel = AddScreenControl(175))
        VrWinSetTabTarget(cancel);
    AddScreenControl(200);
    AddScreenControl(201);
    if (UiControl* box = AddScreenControl(204))
    {
        auto* edit = reinterpret_cast<UiEditBox*>(box);
        // With 16 characters from the filter's letters, dash and underscore, the name fits the
        // 24-byte NAME field with its end mark.
        VrWinEditBoxSetMaxLength(edit, 16);
        VrWinEditBoxSetCharFilter(edit, sNameFilter);
        VrWinEditBoxSetChangeHandler(edit, sCheckName);
    }
    if (expansion)
    {
        for (int row : {211, 212, 213})
        {
            AddScreenControl(row);
            sShow(row, false);
        }
        AddScreenControl(189);
        AddScreenControl(190);
    }
    else
    {
        AddScreenControl(202);
        AddScreenControl(203);
    }
    AddScreenControl(176);
    // Has to follow the adding of the name, option and OK rows, because sShow passes over a row
    // that has no control yet.
    sShowChosenRows(false);
    if (expansion)
        for (int c : kExpansionMake)
            sScreen.figures[c] = AddScreenControl(sRowOf(c));
    else
        for (int c : kClassicMake)
            sScreen.figures[c] = AddScreenControl(sRowOf(c));
    AddScreenControl(expansion ? 178 : 179);
    // Sets OK to match the name box as it stands at the start.
    sCheckName(0);
    PlayNoteScreen("charcreate");
}

// Survives a rebuild of the screen. It takes effect when sShowChosenRows next runs, which is at a
// build or a click on a figure.
void CharCreateSetHardcoreOffered(bool on) { sScreen.hardcoreOffered = on; }
