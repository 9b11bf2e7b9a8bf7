#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/play_notes.h"
#include "shell/launcher/char_files.h"
#include "shell/launcher/launcher.h"
#include "shell/launcher/launcher_rows.h"
#include "shell/launcher/screen_kit.h"
#include "ui/ui_window.h"

namespace
{
struct Entry
{
    std::string name;
    CharHeaderInfo info;
};
std::vector<Entry> sEntries;

UiTextBox* sList() { return reinterpret_cast<UiTextBox*>(FindControlOfRow(101)); }

int sSelected()
{
    UiTextBox* list = sList();
    const int i = list ? VrWinTextBoxGetSelection(list) : -1;
    return i >= 0 && i < static_cast<int>(sEntries.size()) ? i : -1;
}

int sPlay(ZMsgParams*)
{
    const int i = sSelected();
    if (i >= 0)
        PlayCharacter(sEntries[i].name.c_str(), static_cast<std::uint16_t>(sEntries[i].info.status),
                      sEntries[i].info.charClass, "");
    return 1;
}

int sListClick(ZMsgParams* p)
{
    int x = 0, y = 0;
    VrWinGetMousePosition(&x, &y);
    if (p && IsListDoubleClickAt(p->message, GetTickCount(), x, y))
        return sPlay(p);
    return 1;
}

int sCreate(ZMsgParams*)
{
    CharCreateBuild();
    return 1;
}

int sExit(ZMsgParams*)
{
    ShowMainMenu();
    return 1;
}

void sDeleteConfirmed()
{
    const int i = sSelected();
    ClearPopup();
    if (i >= 0)
        DeleteCharacterFiles(sEntries[i].name.c_str(), nullptr);
    ClearScreen();
    if (HasSavedCharacters())
        CharSelBuild();
    else
        CharCreateBuild();
}

int sDelete(ZMsgParams*)
{
    if (sSelected() < 0)
        return 1;
    PlayNoteScreen("delete");
    ShowMessageBox(LauncherString(5168), sDeleteConfirmed, true);
    return 1;
}
} // namespace

void LauncherRowsSelect(UiControlDescriptor* t)
{
    t[100] = RowImage(0, 599, 800, 600, CEL_CHARSEL_BACK);
    t[101] = RowText(240, 480, 320, 380, kFontNormal, TEXT_SELECTABLE, 8, 8);
    t[101].c = reinterpret_cast<std::intptr_t>(sListClick);
    t[102] = RowButton(627, 572, 128, 35, CEL_MEDIUM_BUTTON, 5102, 13, sPlay);
    t[103] = RowButton(33, 528, 128, 35, CEL_MEDIUM_BUTTON, 5272, 0, sCreate);
    t[104] = RowButton(33, 572, 128, 35, CEL_MEDIUM_BUTTON, 5101, 27, sExit);
    t[105] = RowButton(627, 528, 128, 35, CEL_MEDIUM_BUTTON, 5154, 0, sDelete);
}

void CharSelBuild()
{
    ClearScreen();
    sEntries.clear();
    for (const std::string& name : ListSavedCharacters())
    {
        Entry e{name, {}};
        if (ReadCharPreview(name.c_str(), &e.info))
            sEntries.push_back(e);
    }
    for (int row : {100, 101, 102, 103, 104, 105})
        AddScreenControl(row);
    if (UiTextBox* list = sList())
    {
        for (const Entry& e : sEntries)
        {
            char line[80];
            std::snprintf(line, sizeof line, "%s  %d", e.name.c_str(), e.info.level);
            VrWinTextBoxAddAsciiLine(list, line);
        }
        if (!sEntries.empty())
            VrWinTextBoxSetSelection(list, 0);
    }
    PlayNoteScreen("charsel");
}
