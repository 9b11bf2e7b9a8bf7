#include <cstdio>

#include "platform/play_notes.h"
#include "shell/launcher/credits_text.h"
#include "shell/launcher/launcher.h"
#include "shell/launcher/launcher_rows.h"
#include "shell/launcher/screen_kit.h"
#include "ui/ui_archive.h"
#include "ui/ui_window.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
constexpr const char* kCreditsFile = "DATA\\LOCAL\\UI\\ENG\\MacCredits.txt";
constexpr int kTicksPerLine = 10; // the 50 ms timer moves a line each half second
int sTicks = 0;

UiTextBox* sBox() { return reinterpret_cast<UiTextBox*>(FindControlOfRow(45)); }

int sBack(ZMsgParams*)
{
    ShowMainMenu();
    return 1;
}

int sTick(ZMsgParams*)
{
    UiTextBox* box = sBox();
    if (!box || ++sTicks % kTicksPerLine)
        return 1;
    const int top = VrWinTextBoxGetTopLine(box) + 1;
    if (top >= VrWinTextBoxGetLineCount(box))
    {
        ShowMainMenu();
        return 1;
    }
    VrWinTextBoxSetTopLine(box, top);
    return 1;
}
} // namespace

void LauncherRowsCredits(UiControlDescriptor* t)
{
    t[41] = RowImage(0, 599, 800, 600, CEL_CREDITS_BACK);
    t[42] = RowButton(33, 578, 128, 35, CEL_MEDIUM_BUTTON, 5101, 27, sBack);
    t[45] = RowText(100, 560, 600, 520, kFontLarge, TEXT_CENTRE | TEXT_NO_WRAP, 0, 0);
    t[45].c = reinterpret_cast<std::intptr_t>(sBack);
    t[46] = RowTimer(50, sTick);
}

int CreditsLoadLines(UiControl* box, const char* path)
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
    int added = 0;
    for (const CreditsLine& line : lines)
    {
        // A line that starts with a digit ends the roll.
        if (!line.empty() && line[0] >= u'0' && line[0] <= u'9')
            break;
        std::u16string copy = line;
        VrWinTextBoxAddLine(reinterpret_cast<UiTextBox*>(box), reinterpret_cast<const UChar*>(copy.c_str()), 0, 0,
                            0);
        ++added;
    }
    VrWinTextBoxAddAsciiLine(reinterpret_cast<UiTextBox*>(box), "The End");
    return added + 1;
}

void ShowCredits()
{
    ClearScreen();
    sTicks = 0;
    AddScreenControl(41);
    UiControl* box = AddScreenControl(45);
    if (UiControl* timer = AddScreenControl(46))
        VrWinTimerSetRepeating(reinterpret_cast<UiTimer*>(timer));
    AddScreenControl(42);
    if (box)
        CreditsLoadLines(box, kCreditsFile);
    PlayNoteScreen("credits");
}
