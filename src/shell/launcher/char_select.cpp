/*
 * Builds and runs the character selection screen in two layouts: a classic column of five slots
 * and an expansion grid of eight slots in two columns. CharSelBuild adds the controls, fills
 * sScreen.entries from the save folder or the realm, and draws. Clicks, keys, arrows and the
 * scroll bar change selected and firstVisible in the shared sScreen, after which sRefresh or
 * sShowSelected brings the controls in line. Play, delete and convert act on the selected entry,
 * with a pop-up in between where a choice is needed.
 */
#include "shell/launcher/char_select.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lang/language.h"
#include "lang/string_table.h"
#include "lang/unicode_text.h"
#include "platform/clock.h"
#include "platform/play_notes.h"
#include "shell/launcher/char_files.h"
#include "shell/launcher/launcher.h"
#include "shell/launcher/launcher_rows.h"
#include "shell/launcher/realm_rows.h"
#include "shell/launcher/screen_kit.h"
#include "ui/ui_composite.h"
#include "ui/ui_composite_list.h"
#include "ui/ui_controls.h"
#include "ui/ui_window.h"
#include "util/bit_buffer.h"
#include "util/folders.h"
#include "util/log_thread.h"

namespace
{
constexpr int kKeyEnd = 0x23, kKeyHome = 0x24, kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;
constexpr int kCreateClass = 12;
constexpr int kFallbackClass = 7;
constexpr int kDoubleClickMs = 499;
// Bits of the status word. kExpansionChar is the same bit that MarkExpansionCharacter sets in the
// file, so the two must stay equal.
constexpr std::uint32_t kHardcore = 4, kDead = 8, kExpansionChar = 32;
// Row numbers of the controls in slot order. Index k here goes with slotY[k], and
// LauncherRowsSelect defines the rows at 127 + k, 132 + k and 140 + k.
constexpr int kClassicSlots[5] = {127, 128, 129, 130, 131};
constexpr int kExpansionSlots[8] = {132, 133, 134, 135, 136, 137, 138, 139};
constexpr int kPortraits[8] = {140, 141, 142, 143, 144, 145, 146, 147};

enum EntryKind
{
    ENTRY_CHARACTER = 0,
    ENTRY_CREATE = 1,
};

// One line of the list. Entries are copied as plain values when they go into the vector, so figure
// is a bare pointer whose owner is the copy in sScreen.entries; sClearList releases it, not a
// destructor.
struct Entry
{
    std::string name;
    std::uint8_t appearance[16];
    std::uint8_t colours[16];
    int classId;
    int level;
    std::uint32_t status;
    int kind;
    long long fileTime;
    VrCompRecord* figure;
};

// State of the one selection screen. selected and firstVisible are entry indices, not slots: slot
// k shows entry firstVisible + k.
struct Screen
{
    std::vector<Entry> entries;
    int firstVisible = 0;
    int selected = -1;
    int slotCount = 5;
    // -999 stands for no create entry. It lies below the lowest value selected can take, -1, so
    // the comparison in CharSelPlaySelected cannot match by accident.
    int createIndex = -999;
    bool expansion = false;
    bool busy = false;
    std::uint32_t lastClickTick = 0;
    int lastClickEntry = -1;
    int lastScrollPos = 0;
    int slotY[8] = {};
    VrCompRecord* bigPicture = nullptr;
};
Screen sScreen;

void sNeutralLook(std::uint8_t* appearance, std::uint8_t* colours)
{
    std::memset(appearance, 0, 16);
    appearance[1] = 1;
    std::memset(colours, 0xFF, 16);
}

// The figure of an entry; one that cannot be built falls back to the neutral look of class 7,
// and when that fails too the entry is listed without a figure.
VrCompRecord* sMakeFigure(const Entry& e)
{
    const CharSelLook look = CharSelLookFor(e.classId, e.status, sScreen.expansion);
    if (VrCompRecord* c = VrCompCreate(look.charClass, look.mode, e.appearance, e.colours))
        return c;
    std::uint8_t appearance[16], colours[16];
    sNeutralLook(appearance, colours);
    if (VrCompRecord* c = VrCompCreate(kFallbackClass, 5, appearance, colours))
        return c;
    LogMessage("No figure for the character %s (class %d): it is listed without one", e.name.c_str(), e.classId);
    return nullptr;
}

void sPoseFigure(VrCompRecord* c)
{
    if (!c)
        return;
    VrCompSetDirection(c, 0);
    VrCompSetFrame(c, 0);
    VrCompFindLayer(c, 5);
}

void sFreeFigure(VrCompRecord** c)
{
    if (*c)
        VrCompDestroy(*c, 1);
    *c = nullptr;
}

// Figures are destroyed before the entries that point to them go, as nothing else holds those
// pointers. What sEntry and CharSelEntryName returned earlier is dead after this call.
void sClearList()
{
    for (Entry& e : sScreen.entries)
        sFreeFigure(&e.figure);
    sScreen.entries.clear();
    sScreen.firstVisible = 0;
    sScreen.createIndex = -999;
    sFreeFigure(&sScreen.bigPicture);
}

void sDropHook() { sClearList(); }

int sCount() { return static_cast<int>(sScreen.entries.size()); }
// Null for an index outside the list, which covers an empty list and a selected of -1. The pointer
// goes stale when the list next grows or is cleared.
Entry* sEntry(int i) { return i >= 0 && i < sCount() ? &sScreen.entries[static_cast<std::size_t>(i)] : nullptr; }

UiTextBox* sBox(int row) { return reinterpret_cast<UiTextBox*>(FindControlOfRow(row)); }

void sAddLine(UiTextBox* box, const UChar* text, std::uint32_t colour)
{
    if (box && text)
        VrWinTextBoxAddLine(box, text, colour, 0, 0);
}
void sAddAscii(UiTextBox* box, const std::string& text, std::uint32_t colour)
{
    if (!box)
        return;
    std::vector<UChar> wide(text.size() + 1, 0);
    for (std::size_t i = 0; i < text.size(); ++i)
        wide[i] = static_cast<unsigned char>(text[i]);
    sAddLine(box, wide.data(), colour);
}
std::string sUtf8(const UChar* text)
{
    char out[512] = {};
    if (text)
        UnicodeToUtf8(out, text, sizeof out);
    return out;
}

int sClassName(int classId)
{
    static const int kNames[7] = {4011, 4010, 4009, 4008, 4007, 10097, 10098};
    return classId >= 0 && classId < 7 ? kNames[classId] : 5383;
}

std::string sLevelLine(const Entry& e)
{
    return sUtf8(LauncherString(4057)) + " " + std::to_string(e.level) + " " +
           sUtf8(LauncherString(sClassName(e.classId)));
}

// Turns a preview into an entry. Class and level come from the preview bytes, not from
// info.charClass and info.level, because sLoadRealmList fills in the preview and the status alone.
void sAddEntry(const std::string& name, const CharHeaderInfo& info, long long fileTime)
{
    Entry e{};
    e.name = name;
    std::memcpy(e.appearance, info.preview.bytes + 2, 11);
    // The preview carries 11 of the 16 bytes an entry holds; the other 5 are filled with 0xFF, as
    // are those of the colours below.
    std::memset(e.appearance + 11, 0xFF, 5);
    std::memcpy(e.colours, info.preview.bytes + 14, 11);
    std::memset(e.colours + 11, 0xFF, 5);
    e.classId = info.preview.bytes[13] - 1;
    e.level = info.preview.bytes[25];
    e.status = info.status;
    e.kind = ENTRY_CHARACTER;
    e.fileTime = fileTime;
    e.figure = sMakeFigure(e);
    sPoseFigure(e.figure);
    auto at = sScreen.entries.end();
    // The expansion lists the newest files first; equal times keep their order.
    if (sScreen.expansion)
        for (auto it = sScreen.entries.begin(); it != sScreen.entries.end(); ++it)
            if (it->kind == ENTRY_CHARACTER && it->fileTime < fileTime)
            {
                // The new entry goes before the first older one: into times 50, 30, 30 a 40 goes
                // second and another 30 goes last. Realm entries all have time 0 and so keep the
                // order of their list.
                at = it;
                break;
            }
    sScreen.entries.insert(at, e);
    CharCreateSetHardcoreOffered(true);
}

void sAddCreateEntry()
{
    Entry e{};
    e.name = sUtf8(LauncherString(5145));
    sNeutralLook(e.appearance, e.colours);
    e.classId = kCreateClass;
    e.kind = ENTRY_CREATE;
    e.figure = VrCompCreate(kCreateClass, 5, e.appearance, e.colours);
    sPoseFigure(e.figure);
    sScreen.createIndex = sCount();
    sScreen.entries.push_back(e);
}

// Nanoseconds in one number, so that two saves within the same second still sort. The 0 returned
// on failure puts the entry behind files with a later time.
long long sFileTime(const std::string& name)
{
    std::string folder;
    struct stat st;
    if (!CharFilesFolder(nullptr, &folder) || ::stat((folder + name + ".vrs").c_str(), &st) != 0)
        return 0;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// Realm play lists the realm's characters instead of the saved files.
void sLoadRealmList()
{
    RealmRowList list;
    if (!RealmRowsLoad(&list))
        return;
    if (RealmRowsIsRetired(RealmRowsCurrent().c_str()))
        return;
    for (const RealmRowEntry& r : list.entries)
    {
        // The status is decoded from offset 26 on, so a preview shorter than 28 bytes cannot
        // supply it and its character is left out. One of 28 to 33 bytes is accepted, and the rest
        // of info stays zero.
        if (r.preview.size() < 28)
            continue;
        CharHeaderInfo info{};
        std::memcpy(info.preview.bytes, r.preview.data(),
                    std::min<std::size_t>(r.preview.size(), CHAR_PREVIEW_SIZE));
        info.status = Decode14Bit(r.preview.data() + 26);
        sAddEntry(r.name, info, 0);
    }
}

void sLoadList()
{
    sClearList();
    // Classic play has the create entry in the list, added first so that it gets index 0; the
    // expansion has a button for it instead, row 164.
    if (!sScreen.expansion)
        sAddCreateEntry();
    if (Launcher().playMode == PLAY_REALM)
    {
        sLoadRealmList();
        return;
    }
    for (const std::string& name : ListSavedCharacters())
    {
        CharHeaderInfo info{};
        // A file whose header cannot be read is passed over, so the screen can show fewer
        // characters than ListSavedCharacters returns.
        if (ReadCharPreview(name.c_str(), &info))
            sAddEntry(name, info, sFileTime(name));
    }
}

// This and the two helpers below do nothing when the row has no control on screen, so callers need
// not test for one.
void sEnable(int row, bool on)
{
    if (UiControl* c = FindControlOfRow(row))
        VrWinControlSetEnabled(c, on ? 1 : 0);
}
void sShow(int row, bool on)
{
    if (UiControl* c = FindControlOfRow(row))
        VrWinControlSetVisible(c, on ? 1 : 0);
}
void sMove(int row, int x, int y)
{
    if (UiControl* c = FindControlOfRow(row))
    {
        c->x = x;
        c->y = y;
    }
}

// Brings what depends on the selection up to date: the box around the slot, the buttons, the name
// texts and, in classic, the large figure. It leaves the slot texts alone, so a changed
// firstVisible needs sRefresh.
void sShowSelected()
{
    Screen& s = sScreen;
    // The End key on an empty list leaves -1 behind, and this brings it back to 0.
    if (sCount() == 0)
        s.selected = 0;
    // k is the slot of the selection: with firstVisible 2 and selected 5 it is slot 3. The scroll
    // bar can move the window away from the selection, and then the box is hidden.
    const int k = s.selected - s.firstVisible;
    const bool visible = k >= 0 && k < s.slotCount && s.selected < sCount();
    Entry* e = sEntry(s.selected);
    if (s.expansion)
    {
        if (visible)
            sMove(150, k % 2 ? 309 : 37, s.slotY[k]);
        sShow(150, visible && e);
        for (int row : {162, 166})
            sEnable(row, e != nullptr);
        sEnable(165, e && !(e->status & kExpansionChar));
        sEnable(164, true);
        if (UiTextBox* name = sBox(156))
        {
            VrWinTextBoxClear(name);
            if (e)
                sAddAscii(name, e->name, 0);
        }
        return;
    }
    sEnable(125, sCount() >= 1 && s.selected > s.createIndex);
    // Enabled for now; the end of this function turns it off again for an expansion character, so
    // the order matters.
    sEnable(126, true);
    if (visible)
        sMove(150, 514, s.slotY[k]);
    sShow(150, visible);
    sShow(151, false);
    sShow(153, s.firstVisible > 0);
    sShow(154, s.firstVisible + s.slotCount < sCount());
    // The figure belongs to the previous selection. It has to go before the pointer is set again,
    // and also when the create entry is selected, which shows no large figure.
    sFreeFigure(&s.bigPicture);
    UiTextBox* name = sBox(155);
    UiTextBox* level = sBox(157);
    UiTextBox* realm = sBox(158);
    for (UiTextBox* b : {name, level, realm})
        if (b)
            VrWinTextBoxClear(b);
    if (!e)
        return;
    if (e->kind == ENTRY_CREATE)
    {
        sAddLine(name, LauncherString(5145), 1);
        return;
    }
    s.bigPicture = sMakeFigure(*e);
    if (s.bigPicture)
    {
        sPoseFigure(s.bigPicture);
        VrCompSetX(s.bigPicture, 280);
        VrCompSetY(s.bigPicture, 370);
        // Dead, hardcore and expansion add one bit each: status 4 | 8 | 32 gives 5 | 0x10 | 0x20 |
        // 0x1000 = 0x1035.
        std::uint32_t flags = 5;
        if (e->status & kDead)
            flags |= 0x10;
        if (e->status & kHardcore)
            flags |= 0x20;
        if (e->status & kExpansionChar)
            flags |= 0x1000;
        VrCompSetFlags(s.bigPicture, flags);
    }
    sAddAscii(name, e->name, 0);
    sAddAscii(level, sLevelLine(*e), 0);
    sAddLine(realm, LauncherString(5164), 0);
    // A classic installation cannot play an expansion character.
    if (e->status & kExpansionChar)
        sEnable(126, false);
}

// Fills the slot texts and places the figures for the window that starts at firstVisible. It walks
// the whole list, because a figure that was in view before the last scroll has to be switched off.
void sDrawList()
{
    Screen& s = sScreen;
    const int* slots = s.expansion ? kExpansionSlots : kClassicSlots;
    for (int k = 0; k < s.slotCount; ++k)
        if (UiTextBox* b = sBox(slots[k]))
            VrWinTextBoxClear(b);
    if (s.expansion)
    {
        const int id = LanguageGetId();
        for (int k = 0; k < s.slotCount; ++k)
            if (UiTextBox* b = sBox(slots[k]))
            {
                if (id == 6 || id == 9 || id == 10)
                    VrWinTextBoxSetSpacing(b, -1, -2);
                else if (id == 7)
                    VrWinTextBoxSetSpacing(b, -1, -7);
            }
    }
    else
    {
        if (LanguageGetId() == 7)
            for (int k = 0; k < s.slotCount; ++k)
                if (UiTextBox* b = sBox(slots[k]))
                    VrWinTextBoxSetSpacing(b, -1, -5);
        // Hidden first and shown again further down if the create entry falls in the window, so
        // the picture vanishes once that entry scrolls out.
        sShow(159, false);
    }
    // Vertical place of the figures. In the grid it moves on by 93 after an odd slot, so slots 0
    // and 1 share 165 and slots 2 and 3 share 258; in classic it moves after each slot, giving
    // 140, 233 and so on.
    int y = s.slotY[0] - 13;
    for (int i = 0; i < sCount(); ++i)
    {
        Entry& e = s.entries[static_cast<std::size_t>(i)];
        const int k = i - s.firstVisible;
        if (k < 0 || k >= s.slotCount)
        {
            if (e.figure)
                VrCompSetFlags(e.figure, 0);
            continue;
        }
        if (e.figure)
        {
            VrCompSetX(e.figure, s.expansion ? (k % 2 ? 339 : 67) : 545);
            VrCompSetY(e.figure, y);
            if (e.kind == ENTRY_CHARACTER)
                VrCompSetFlags(e.figure,
                               1u | ((e.status & kDead) ? 0x10u : 0u) | ((e.status & kHardcore) ? 0x20u : 0u));
        }
        if (!s.expansion || k % 2)
            y += 93;
        UiTextBox* box = sBox(slots[k]);
        if (e.kind == ENTRY_CREATE)
        {
            if (e.figure)
                VrCompSetFlags(e.figure, 0);
            sMove(159, 512, s.slotY[k] - 3);
            sShow(159, true);
            sAddLine(box, LauncherString(5145), 1);
            sAddLine(box, LauncherString(5144), 0);
            sAddLine(box, LauncherString(5146), 0);
            continue;
        }
        const std::uint32_t colour = (e.status & kHardcore) ? 1 : 4;
        const char* title = VrCompGetCharacterTitle(e.classId, CharSelProgress(e.status),
                                                    (e.status & kHardcore) != 0, (e.status & kExpansionChar) != 0);
        std::string first = e.name;
        if (title && title[0])
        {
            if (s.expansion)
                sAddAscii(box, title, colour);
            else
                first = std::string(title) + " " + e.name;
        }
        sAddAscii(box, first, colour);
        sAddAscii(box, sLevelLine(e), 0);
        if (e.status & kExpansionChar)
            sAddLine(box, LauncherString(s.expansion ? 22731 : 11077), 2);
    }
}

void sRefresh()
{
    sDrawList();
    sShowSelected();
}

void sRebuild()
{
    ClearPopup();
    CharSelBuild();
}

void sPlayEntry(const Entry& e)
{
    const char* realm = Launcher().playMode == PLAY_REALM ? RealmRowsCurrent().c_str() : "";
    PlayCharacter(e.name.c_str(), static_cast<std::uint16_t>(e.status), static_cast<std::uint8_t>(e.classId),
                  realm);
}

// Serves the three difficulty buttons. The choice replaces the 0 that CharSelPlaySelected stored
// before opening the pop-up, and the entry is looked up again through selected, since no pointer
// is kept while the pop-up is open.
int sDifficulty(int level)
{
    LaunchSettings* s = Launcher().settings;
    if (s)
        s->StartGameByte528 = static_cast<std::uint8_t>(level);
    ClearPopup();
    if (Entry* e = sEntry(sScreen.selected))
        sPlayEntry(*e);
    return 1;
}
int sDifficulty0(ZMsgParams*) { return sDifficulty(0); }
int sDifficulty1(ZMsgParams*) { return sDifficulty(1); }
int sDifficulty2(ZMsgParams*) { return sDifficulty(2); }
int sClosePopup(ZMsgParams*)
{
    ClearPopup();
    PlayNoteScreen("charsel");
    return 1;
}

// The first row in the list becomes the modal root, so the backdrop picture has to be named first.
// If that control cannot be added, no other row takes its place.
void sPopup(std::initializer_list<int> rows)
{
    ClearPopup();
    bool first = true;
    for (int row : rows)
    {
        UiControl* c = AddPopupControl(row);
        if (first && c)
            VrWinSetModalRoot(c, 1);
        first = false;
    }
    for (int i = 0; i < PopupControlCount(); ++i)
        VrWinControlSetTopLayer(PopupControlAt(i), 1);
}

void sDifficultyPopup(std::uint32_t status)
{
    sPopup({172, 171, 168, 169, 170, 173});
    sEnable(170, CharSelOffersThirdDifficulty(status));
    PlayNoteScreen("difficulty");
}

int sDelete(ZMsgParams*)
{
    Screen& s = sScreen;
    Entry* e = sEntry(s.selected);
    if (!e || e->kind != ENTRY_CHARACTER || s.busy)
        return 1;
    // busy keeps a second delete, a convert or a play from starting until the files are dealt
    // with.
    s.busy = true;
    const std::string name = e->name;
    ClearPopup();
    DeleteCharacterFiles(name.c_str(), nullptr);
    s.busy = false;
    // CharSelBuild reads the save folder again, so a file that could not be removed reappears in
    // the list. With the expansion and no character left the creation screen opens directly;
    // classic returns to the list, where the create entry remains.
    if (HasSavedCharacters() || !s.expansion)
        CharSelBuild();
    else
        CharCreateBuild();
    return 1;
}

int sDeletePopup(ZMsgParams*)
{
    Entry* e = sEntry(sScreen.selected);
    if (!e || e->kind != ENTRY_CHARACTER)
        return 1;
    sPopup({214, 215, 216, 217});
    PlayNoteScreen("delete");
    return 1;
}

int sConvert(ZMsgParams*)
{
    Screen& s = sScreen;
    Entry* e = sEntry(s.selected);
    if (!e || (e->status & kExpansionChar) || s.busy)
        return 1;
    s.busy = true;
    // The file is changed first and the entry in memory after it, so a failed write leaves the
    // entry showing the status it had.
    const bool marked = MarkExpansionCharacter(e->name.c_str());
    s.busy = false;
    if (!marked)
    {
        ShowOkMessage(LauncherString(21872), sRebuild);
        return 1;
    }
    e->status |= kExpansionChar;
    ClearPopup();
    sRefresh();
    sEnable(165, false);
    PlayNoteScreen("charsel");
    return 1;
}

int sConvertPopup(ZMsgParams*)
{
    Entry* e = sEntry(sScreen.selected);
    if (!e)
    {
        sEnable(165, false);
        return 1;
    }
    if (e->status & kExpansionChar)
        return 1;
    sPopup({218, 219, 220, 221});
    if (UiTextBox* text = sBox(221))
        for (int id : {22734, 22735, 22736})
            sAddLine(text, LauncherString(id), 0);
    PlayNoteScreen("convert");
    return 1;
}

int sPlay(ZMsgParams*)
{
    CharSelPlaySelected();
    return 1;
}

int sBack(ZMsgParams*)
{
    ShowMainMenu();
    return 1;
}

int sCreate(ZMsgParams*)
{
    CharCreateBuild();
    return 1;
}

int sSlotClicked(ZMsgParams* p)
{
    UiControl* c = p ? reinterpret_cast<UiControl*>(p->window) : nullptr;
    const int* slots = sScreen.expansion ? kExpansionSlots : kClassicSlots;
    for (int k = 0; k < sScreen.slotCount; ++k)
        if ((c && c == FindControlOfRow(slots[k])) ||
            (sScreen.expansion && c && c == FindControlOfRow(kPortraits[k])))
        {
            if (p->message == WM_LBUTTONDOWN || p->message == 0)
                CharSelClickSlot(k, GetTickCount());
            return 1;
        }
    return 1;
}

// Works on a copy of the window state, so the two move functions need neither sScreen nor the
// controls, and writes the result back before drawing.
int sKey(ZMsgParams* p)
{
    if (!p)
        return 0;
    CharSelWindow w = CharSelGetWindow();
    const int key = static_cast<int>(p->wParam);
    if (sScreen.expansion)
    {
        const int step = CharSelKeyExpansionMove(&w, key);
        if (step)
            if (UiTextBox* bar = sBox(167))
                VrWinTextBoxSetScrollPos(bar, VrWinTextBoxGetScrollPos(bar) + step);
        // Remembers where the bar was just moved to. Without this, sScrollMoved would see a
        // difference and scroll the list a second time.
        sScreen.lastScrollPos = sBox(167) ? VrWinTextBoxGetScrollPos(sBox(167)) : 0;
    }
    else
        CharSelKeyClassicMove(&w, key);
    sScreen.selected = w.selected;
    sScreen.firstVisible = w.firstVisible;
    sRefresh();
    return 1;
}

// Scrolls by one and takes the selection along, so the box stays on the same slot.
int sArrowUp(ZMsgParams*)
{
    if (sScreen.firstVisible > 0 && sScreen.selected > 0)
    {
        --sScreen.firstVisible;
        --sScreen.selected;
    }
    sRefresh();
    return 1;
}

int sArrowDown(ZMsgParams*)
{
    if (sScreen.firstVisible + sScreen.slotCount < sCount())
    {
        if (sScreen.selected < sCount() - 1)
            ++sScreen.selected;
        ++sScreen.firstVisible;
    }
    sRefresh();
    return 1;
}

int sScrollMoved(ZMsgParams*)
{
    UiTextBox* bar = sBox(167);
    const int p = bar ? VrWinTextBoxGetScrollPos(bar) : 0;
    if (p == sScreen.lastScrollPos)
        return 0;
    // One step of the bar is one row of two entries: firstVisible 2 and a move from 1 to 3 give 2
    // + 2 * 2 = 6. The next line holds the result between 0 and the last entry, or at 0 for an
    // empty list.
    int first = sScreen.firstVisible + 2 * (p - sScreen.lastScrollPos);
    first = first < 0 ? 0 : first > sCount() - 1 ? (sCount() > 0 ? sCount() - 1 : 0) : first;
    sScreen.firstVisible = first;
    sScreen.lastScrollPos = p;
    sRefresh();
    return 1;
}

void sSetKeyHandler(int row)
{
    if (UiControl* c = FindControlOfRow(row))
        c->keyDown = sKey;
}

void sBuildClassic()
{
    Screen& s = sScreen;
    if (CelFile* back = *LauncherCel(CEL_CHARSEL_BACK))
        VrWinSetBackground(back);
    s.slotCount = 5;
    for (int k = 0; k < 5; ++k)
        s.slotY[k] = 153 + 93 * k;
    for (int row : {124, 125, 126})
        AddScreenControl(row);
    VrWinSetTightLineSpacing(1);
    for (int row : kClassicSlots)
        AddScreenControl(row);
    VrWinSetTightLineSpacing(0);
    for (int row : {153, 154, 155, 157, 158, 159, 150, 151})
        AddScreenControl(row);
    sEnable(125, false);
    sShow(153, false);
    sShow(154, false);
    sShow(151, false);
    for (int row : {159, 150, 151})
        sSetKeyHandler(row);
}

void sBuildExpansion()
{
    Screen& s = sScreen;
    s.slotCount = 8;
    for (int k = 0; k < 8; ++k)
        s.slotY[k] = 178 + 93 * (k / 2);
    for (int row : {161, 162, 163, 164, 165, 166, 156, 167})
        AddScreenControl(row);
    if (auto* b = reinterpret_cast<UiButton*>(FindControlOfRow(164)))
        VrWinButtonSetExtra(b, 21796);
    if (auto* b = reinterpret_cast<UiButton*>(FindControlOfRow(165)))
        VrWinButtonSetExtra(b, 22730);
    if (auto* b = reinterpret_cast<UiButton*>(FindControlOfRow(166)))
        VrWinButtonSetExtra(b, 21796);
    if (UiTextBox* bar = sBox(167))
    {
        VrWinTextBoxSetScrollPos(bar, 0);
        VrWinTextBoxSetScrollbarParamA(bar, sScrollMoved);
    }
    VrWinSetTightLineSpacing(1);
    for (int k = 0; k < 8; ++k)
    {
        if (UiTextBox* portrait = reinterpret_cast<UiTextBox*>(AddScreenControl(kPortraits[k])))
            VrWinTextBoxAddAsciiLine(portrait, " ");
        AddScreenControl(kExpansionSlots[k]);
    }
    VrWinSetTightLineSpacing(0);
    AddScreenControl(150);
    sSetKeyHandler(150);
}
} // namespace

// Chooses figure class and mode for a status. Without the hardcore bit the dead bit has no effect.
// A living hardcore character gets mode 1, except that classes from 5 up keep mode 5 when the
// expansion is not installed.
CharSelLook CharSelLookFor(int classId, std::uint32_t status, bool expansionInstalled)
{
    CharSelLook look{classId, 5};
    if (!(status & kHardcore))
        return look;
    // 0x1BC has bits 2, 3, 4, 5, 7 and 8 set, so those classes get figure class 9, while 0, 1, 6
    // and 9 get 8. Above 9 the answer is 9 without the shift.
    if (status & kDead)
        look.charClass = classId > 9 ? 9 : 8 + ((0x1BC >> classId) & 1);
    else if (!(classId >= 5 && !expansionInstalled))
        look.mode = 1;
    return look;
}

// An expansion character needs progress 5 where a classic one needs 4, so at progress 4 the
// classic one is offered the choice and the expansion one is not. For the third difficulty both
// numbers double.
bool CharSelOffersDifficulty(std::uint32_t status)
{
    return CharSelProgress(status) >= ((status & kExpansionChar) ? 5 : 4);
}

bool CharSelOffersThirdDifficulty(std::uint32_t status)
{
    return CharSelProgress(status) >= ((status & kExpansionChar) ? 10 : 8);
}

// Rows of two beyond the eight visible slots, with a half-filled row rounded up: 8 entries give 0,
// 9 and 10 give 1, 11 give 2.
int CharSelScrollMaximum(int count) { return count > 8 ? (count - 8 + 1) / 2 : 0; }

void CharSelKeyClassicMove(CharSelWindow* w, int key)
{
    switch (key)
    {
    case kKeyEnd:
        w->selected = w->count - 1;
        if (w->count > w->slotCount)
            w->firstVisible = w->count - w->slotCount;
        break;
    case kKeyHome:
        w->selected = 0;
        w->firstVisible = 0;
        break;
    case kKeyUp:
        if (w->selected >= 1)
        {
            --w->selected;
            if (w->selected < w->firstVisible)
                w->firstVisible = w->selected;
        }
        break;
    case kKeyDown:
        if (w->selected < w->count - 1)
        {
            const int old = w->selected;
            ++w->selected;
            // Puts the new selection in the last slot: moving down from 4 with five slots gives
            // firstVisible 1, which shows entries 1 to 5.
            if (w->selected >= w->firstVisible + w->slotCount)
                w->firstVisible = old + 2 - w->slotCount;
        }
        break;
    default:
        break;
    }
}

// Moves through the grid, where even entries lie left and odd ones right. The result is the step
// the scroll bar has to follow, -1, 0 or 1; Home, End and the sideways keys return 0.
int CharSelKeyExpansionMove(CharSelWindow* w, int key)
{
    const int old = w->selected;
    const auto outside = [&](int i) { return i < w->firstVisible || i >= w->firstVisible + w->slotCount; };
    switch (key)
    {
    case kKeyEnd:
    case kKeyHome:
        CharSelKeyClassicMove(w, key);
        return 0;
    case kKeyLeft:
        if (old % 2)
            w->selected = old - 1;
        return 0;
    case kKeyRight:
        if (!(old % 2) && old + 1 < w->count)
        {
            w->selected = old + 1;
            if (outside(w->selected))
                w->firstVisible = old + 2 - w->slotCount;
        }
        return 0;
    case kKeyUp:
        if (old - 2 >= 0)
        {
            w->selected = old - 2;
            if (outside(w->selected))
            {
                // Clearing the low bit starts the window at a left-hand entry: a selection of 3
                // gives firstVisible 2.
                w->firstVisible = w->selected & ~1;
                return -1;
            }
        }
        return 0;
    case kKeyDown:
        // From 7 with nine entries there is no entry 9, so the selection stays put and does not
        // slip sideways to 8.
        if (old + 2 < w->count)
        {
            w->selected = old + 2;
            if (outside(w->selected))
            {
                // Subtracting the low bit gives both columns the same window: with eight slots,
                // moving down from 6 or from 7 yields 2, which shows entries 2 to 9.
                w->firstVisible = old + 4 - (old & 1) - w->slotCount;
                return 1;
            }
        }
        return 0;
    default:
        return 0;
    }
}

CharSelWindow CharSelGetWindow() { return {sScreen.selected, sScreen.firstVisible, sCount(), sScreen.slotCount}; }
int CharSelCreateIndex() { return sScreen.createIndex; }
const char* CharSelEntryName(int index)
{
    const Entry* e = sEntry(index);
    return e ? e->name.c_str() : nullptr;
}
bool CharSelEntryHasFigure(int index)
{
    const Entry* e = sEntry(index);
    return e && e->figure;
}

void CharSelClickSlot(int slot, std::uint32_t tick)
{
    Screen& s = sScreen;
    if (s.firstVisible + slot >= sCount())
        return;
    const int previous = s.selected;
    s.selected = sCount() ? s.firstVisible + slot : -1;
    // Selection and last click must both agree, so moving away by key between two clicks spoils
    // the double click. The subtraction is unsigned and stays right when the tick counter wraps:
    // 10 minus 0xFFFFFFF6 is 20.
    if (s.selected == previous && s.selected == s.lastClickEntry && tick - s.lastClickTick <= kDoubleClickMs)
    {
        s.lastClickEntry = -1;
        CharSelPlaySelected();
        return;
    }
    s.lastClickTick = tick;
    s.lastClickEntry = s.selected;
    sShowSelected();
}

void CharSelPlaySelected()
{
    Screen& s = sScreen;
    LaunchSettings* settings = Launcher().settings;
    if (s.busy || !settings)
        return;
    // Cleared first, so that an earlier difficulty choice does not carry over when no pop-up
    // follows.
    settings->StartGameByte528 = 0;
    if (s.selected == s.createIndex)
    {
        CharCreateBuild();
        return;
    }
    Entry* e = sEntry(s.selected);
    if (!e || e->kind != ENTRY_CHARACTER)
        return;
    // A double click comes here without going through the play button, so disabling that button is
    // not enough.
    if ((e->status & kExpansionChar) && !IsExpansionInstalled())
        return;
    const std::uint32_t mode = Launcher().playMode;
    // Dead hardcore characters are stopped with a message in single and TCP/IP play; in other
    // modes they go on to sPlayEntry without a difficulty choice.
    if ((e->status & kHardcore) && (e->status & kDead))
    {
        if (mode == PLAY_SINGLE || mode == PLAY_TCPIP)
        {
            ShowOkMessage(LauncherString(5304), [] { ClearPopup(); });
            return;
        }
    }
    else if ((mode == PLAY_SINGLE || (mode == PLAY_TCPIP && settings->GAMETYPE == 8)) &&
             CharSelOffersDifficulty(e->status))
    {
        sDifficultyPopup(e->status);
        return;
    }
    sPlayEntry(*e);
}

// Row numbers are shared with the constants and build functions above, so a number changed here
// must change there too. The slot positions repeat the slotY arithmetic, or the selection box
// would miss the slots.
void LauncherRowsSelect(UiControlDescriptor* t)
{
    // Classic.
    t[124] = RowButton(33, 572, 128, 35, CEL_MEDIUM_BUTTON, 5101, 27, sBack);
    t[125] = RowButton(193, 572, 128, 35, CEL_MEDIUM_BUTTON, 5272, 0, sDeletePopup, BUTTON_DISABLED_FRAMES);
    t[126] = RowButton(353, 572, 128, 35, CEL_MEDIUM_BUTTON, 5102, 13, sPlay, BUTTON_DISABLED_FRAMES);
    for (int k = 0; k < 5; ++k)
    {
        t[127 + k] = RowText(514, 153 + 93 * k, 200, 92, kFontNormal, TEXT_NO_WRAP, 76, 5);
        t[127 + k].c = reinterpret_cast<std::intptr_t>(sSlotClicked);
    }
    t[153] = RowButton(634, 50, 29, 20, CEL_CHARSEL_ARROWS, 0, 105, sArrowUp, BUTTON_WHEEL_UP);
    t[154] = RowButton(634, 555, 29, 20, CEL_CHARSEL_ARROWS, 0, 99, sArrowDown, BUTTON_WHEEL_DOWN);
    t[154].d = 2;
    t[155] = RowText(70, 103, 450, 50, kFontTitle, TEXT_NO_WRAP | TEXT_CENTRE);
    t[157] = RowText(86, 143, 400, 50, kFontHeading, TEXT_CENTRE);
    t[158] = RowText(86, 178, 400, 50, kFontHeading, TEXT_CENTRE);
    t[159] = RowImage(512, 150, 84, 86, CEL_CREATE_NEW);
    // Starts at y 900, below the 600 high screen picture, until sShowSelected moves it onto a
    // slot.
    t[150] = RowImage(514, 900, 272, 93, CEL_CHARSEL_BOX);
    t[151] = RowImage(514, 900, 272, 93, CEL_CHARSEL_BOX_GREY);
    // Expansion.
    t[161] = RowImage(0, 599, 800, 600, CEL_CHARSEL_SCREEN_EXP);
    t[162] = RowButton(627, 572, 128, 35, CEL_MEDIUM_BUTTON, 5102, 13, sPlay, BUTTON_DISABLED_FRAMES);
    t[163] = RowButton(33, 572, 128, 35, CEL_MEDIUM_BUTTON, 5101, 27, sBack);
    t[164] =
        RowButton(33, 528, 168, 60, CEL_TALL_BUTTON, 10832, 0, sCreate, BUTTON_TWO_LINES | BUTTON_DISABLED_FRAMES);
    t[165] = RowButton(233, 528, 168, 60, CEL_TALL_BUTTON, 22732, 0, sConvertPopup,
                       BUTTON_TWO_LINES | BUTTON_DISABLED_FRAMES);
    t[166] = RowButton(433, 528, 168, 60, CEL_TALL_BUTTON, 5272, 0, sDeletePopup,
                       BUTTON_TWO_LINES | BUTTON_DISABLED_FRAMES);
    t[156] = RowText(85, 78, 466, 42, kFontTitle, TEXT_NO_WRAP | TEXT_CENTRE);
    // Static, because the row keeps this address in d after the function has returned.
    static const std::int32_t kBar[3] = {585, 457, 363};
    t[167] = RowText(564, 457, 34, 371, kFontFormal12, TEXT_SELECTABLE | TEXT_SCROLL_BAR);
    t[167].celVariable = LauncherCel(CEL_SCROLLBARS);
    t[167].d = reinterpret_cast<std::intptr_t>(kBar);
    for (int k = 0; k < 8; ++k)
    {
        const int x = k % 2 ? 309 : 37, y = 178 + 93 * (k / 2);
        t[132 + k] = RowText(x, y, 200, 92, kFontNormal, TEXT_NO_WRAP, 76, 3);
        t[132 + k].c = reinterpret_cast<std::intptr_t>(sSlotClicked);
        t[140 + k] = RowText(x + 200, y, 72, 93, kFontNormal, TEXT_NO_WRAP);
        t[140 + k].c = reinterpret_cast<std::intptr_t>(sSlotClicked);
    }
    // The difficulty pop-up.
    t[172] = RowImage(237, 400, 326, 200, CEL_DIFFICULTY);
    t[171] = RowText(264, 260, 272, 35, kFontLarge, TEXT_CENTRE);
    SetRowText(171, 10019, 7);
    t[168] = RowButton(264, 297, 272, 35, CEL_WIDE_BUTTON, 10018, 82, sDifficulty0, BUTTON_DISABLED_FRAMES);
    t[169] = RowButton(264, 340, 272, 35, CEL_WIDE_BUTTON, 10017, 78, sDifficulty1, BUTTON_DISABLED_FRAMES);
    t[170] = RowButton(264, 383, 272, 35, CEL_WIDE_BUTTON, 10016, 72, sDifficulty2, BUTTON_DISABLED_FRAMES);
    t[173] = RowButton(900, 900, 10, 10, -1, 0, 27, sClosePopup);
    // The delete pop-up.
    t[214] = RowImage(268, 350, 264, 176, CEL_POPUP_OKCANCEL2);
    t[215] = RowButton(281, 337, 96, 32, CEL_CANCEL_BUTTON, 5167, 27, sClosePopup);
    t[216] = RowButton(421, 337, 96, 32, CEL_CANCEL_BUTTON, 5166, 0, sDelete);
    t[217] = RowText(268, 320, 264, 120, kFontNormal, TEXT_CENTRE, 10, 8);
    SetRowText(217, 5163, 0);
    // The convert pop-up.
    t[218] = RowImage(268, 350, 264, 176, CEL_POPUP_OKCANCEL2);
    t[219] = RowButton(281, 337, 96, 32, CEL_CANCEL_BUTTON, 5167, 27, sClosePopup);
    t[220] = RowButton(421, 337, 96, 32, CEL_CANCEL_BUTTON, 5166, 0, sConvert);
    t[221] = RowText(268, 310, 264, 120, kFontSmall, 0, 9, 0);
}

void CharSelBuild()
{
    Screen& s = sScreen;
    ClearScreen();
    SetScreenDropHook(sDropHook);
    SetScreenPalette(PALETTE_SKY_DAT, PALETTE_SKY_PL2);
    // Set before the controls and the list are built, as the choice of layout, the sorting in
    // sAddEntry and the figures from sMakeFigure depend on it.
    s.expansion = IsExpansionInstalled();
    s.selected = 0;
    s.firstVisible = 0;
    s.lastScrollPos = 0;
    s.busy = false;
    s.lastClickEntry = -1;
    CharCreateSetHardcoreOffered(true);
    if (LaunchSettings* settings = Launcher().settings)
        settings->StartGameByte528 = 0;
    if (s.expansion)
        sBuildExpansion();
    else
        sBuildClassic();
    sLoadList();
    if (Launcher().playMode == PLAY_REALM)
        RealmRowsAddScreenRows();
    if (s.expansion)
        if (UiTextBox* bar = sBox(167))
            VrWinTextBoxSetScrollMax(bar, CharSelScrollMaximum(sCount()));
    sRefresh();
    PlayNoteScreen("charsel");
    if (Launcher().playMode == PLAY_REALM && RealmRowsFailed())
        PlayNoteScreen("realm-failed");
}

// Counts the create entry too, for which CharSelGetRow returns false; a caller walking the rows
// has to pass over such an index and go on.
int CharSelRowCount() { return sCount(); }

bool CharSelGetRow(int index, CharSelRow* out)
{
    const Entry* e = sEntry(index);
    if (!e || e->kind != ENTRY_CHARACTER)
        return false;
    *out = {e->name.c_str(), e->classId, e->level, e->status};
    return true;
}
