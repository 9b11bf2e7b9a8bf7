/*
 * Rolls the credits in three text columns and goes back to the main menu when they end.
 * ShowCredits adds the columns of the installed edition and a timer, then CreditsLoadColumns reads
 * the file, has it decoded and split into cells, and fills the boxes. That step also stores the
 * line of the closing text in sEndMark, which the timer's handler compares with the centre
 * column's top line. The button leads to the main menu at once.
 */
#include <cstdio>

#include "lang/language.h"
#include "platform/play_notes.h"
#include "shell/launcher/credits_text.h"
#include "shell/launcher/launcher.h"
#include "shell/launcher/launcher_rows.h"
#include "shell/launcher/screen_kit.h"
#include "ui/ui_archive.h"
#include "ui/ui_window.h"
#include "util/folders.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
constexpr int kRollFirstLine = 20;
constexpr int kEndLead = 10;
int sEndMark = 0;

// Left, right and centre columns of the edition.
void sColumnRows(int rows[3])
{
    // Rows 43 to 45 or 47 to 49; row 46 between them is the timer both editions share.
    const int first = IsExpansionInstalled() ? 47 : 43;
    rows[0] = first, rows[1] = first + 1, rows[2] = first + 2;
}

// Null when the centre column is not on the screen; sTick then treats the roll as over.
UiTextBox* sCentre()
{
    int rows[3];
    sColumnRows(rows);
    return reinterpret_cast<UiTextBox*>(FindControlOfRow(rows[2]));
}

int sBack(ZMsgParams*)
{
    ShowMainMenu();
    return 1;
}

// The columns scroll themselves as they are drawn; the timer only watches for the end.
int sTick(ZMsgParams*)
{
    UiTextBox* box = sCentre();
    if (!box || VrWinTextBoxGetTopLine(box) + kEndLead >= sEndMark)
        ShowMainMenu();
    return 1;
}

void sAdd(UiControl* box, const std::vector<CreditsCell>& cells)
{
    for (const CreditsCell& cell : cells)
        VrWinTextBoxAddLine(reinterpret_cast<UiTextBox*>(box), reinterpret_cast<const UChar*>(cell.text.c_str()),
                            static_cast<std::uint32_t>(cell.colour), 0, 0);
}
} // namespace

void LauncherRowsCredits(UiControlDescriptor* t)
{
    t[41] = RowImage(0, 599, 800, 600, CEL_CREDITS_BACK);
    t[42] = RowButton(33, 578, 128, 35, CEL_MEDIUM_BUTTON, 5101, 27, sBack);
    // One layout for both editions: the left column's right edge and the right column's left
    // edge lie 5 pixels either side of the screen's centre, the centre column over both.
    for (int first : {43, 47})
    {
        t[first] = RowText(145, 615, 250, 610, kFontFormal10, TEXT_CREDITS | TEXT_RIGHT | TEXT_NO_WRAP);
        t[first + 1] = RowText(405, 615, 250, 610, kFontFormal10, TEXT_CREDITS | TEXT_NO_WRAP);
        t[first + 2] = RowText(275, 615, 250, 610, kFontFormal10, TEXT_CREDITS | TEXT_CENTRE | TEXT_NO_WRAP);
    }
    t[46] = RowTimer(50, sTick);
}

int CreditsLoadColumns(UiControl* const columns[3], const char* path)
{
    DWORD size = 0;
    auto* bytes = static_cast<std::uint8_t*>(VrHellLoadFileChecked(nullptr, path, &size));
    std::vector<CreditsLine> lines;
    if (bytes)
    {
        lines = DecodeCreditsText(bytes, size);
        MEM_FREE(bytes);
    }
    if (lines.empty())
        LogMessage("The credits file %s is missing or empty: only the end rolls", path);
    const CreditsColumns filled = FillCreditsColumns(lines);
    if (columns[0])
        sAdd(columns[0], filled.left);
    if (columns[1])
        sAdd(columns[1], filled.right);
    if (columns[2])
        sAdd(columns[2], filled.centre);
    // Set for all three alike, after the filling, because entries split left and right line up
    // only while the columns share one top line.
    for (int i = 0; i < 3; ++i)
        if (columns[i])
            VrWinTextBoxSetTopLine(reinterpret_cast<UiTextBox*>(columns[i]), kRollFirstLine);
    sEndMark = filled.endMark;
    return filled.endMark;
}

void ShowCredits()
{
    ClearScreen();
    SetScreenPalette(PALETTE_SKY_DAT, PALETTE_SKY_PL2);
    AddScreenControl(41);
    int rows[3];
    sColumnRows(rows);
    UiControl* columns[3] = {AddScreenControl(rows[0]), AddScreenControl(rows[1]), AddScreenControl(rows[2])};
    // sTick has to look again and again until the end mark is near, so one firing is not enough.
    if (UiControl* timer = AddScreenControl(46))
        VrWinTimerSetRepeating(reinterpret_cast<UiTimer*>(timer));
    AddScreenControl(42);
    char code[8] = {};
    LanguageGetCode(code, 0);
    char path[128];
    // A language without a code uses the English folder.
    std::snprintf(path, sizeof path, "DATA\\LOCAL\\UI\\%s\\%s", code[0] ? code : "ENG",
                  IsExpansionInstalled() ? "ExpansionCredits.txt" : "MacCredits.txt");
    CreditsLoadColumns(columns, path);
    PlayNoteScreen("credits");
}
