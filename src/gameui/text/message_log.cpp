/*
 * Shows the message history as a list inside a dialog that opens and closes with its panel.
 * MessageLogInstall ties opening and closing to the panel and refilling to the history, so the
 * close entry and cancel only change the panel state. sLog holds the dialog and owns the list
 * while the log is open.
 */
#include "gameui/text/message_log.h"

#include <memory>

#include "gameui/text/color_codes.h"
#include "gameui/widgets/dialog_box.h"
#include "gameui/widgets/list_box.h"
#include "gameui/text/message_lines.h"
#include "gameui/panel_ids.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "ui/ui_font.h"

namespace
{
struct LogState
{
    Dialog* dialog = nullptr;
    std::unique_ptr<ListBoxWrapper> list;
} sLog;

void sCancel() { TextOnLogClose(); }
const UChar* sString(std::uint16_t id)
{
    static const UChar kEmpty[1] = {0};
    const UChar* s = UiString(id);
    return s ? s : kEmpty;
}
} // namespace

int TextOnLogClose()
{
    SetPanelState(PANEL_MESSAGE_LOG, PANEL_CLOSE, 0);
    return 1;
}

void TextFillLog()
{
    // The history observer may call when TextOpenLog has turned back early, so there may be no
    // list.
    if (!sLog.list)
        return;
    sLog.list->Clear();
    for (int i = 0; i < TextHistoryCount(); ++i)
    {
        const MessageRecord* r = TextHistoryAt(i);
        const UChar* lines[LIST_ROW_LINES] = {};
        // Slots past the message's rows stay null, and rows past LIST_ROW_LINES are left out.
        for (int j = 0; j < r->lineCount && j < LIST_ROW_LINES; ++j)
            lines[j] = r->lines[j].get();
        sLog.list->AddRow(lines, 0, r->colour, false, FONT_INGAME_CHAT);
    }
}

void TextOpenLog()
{
    // A second open is ignored, and so is one while another dialog is up.
    if (sLog.dialog || DialogGetOpenCount() > 0)
        return;
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    sLog.dialog = DialogOpen(5, 30, sCancel, nullptr, false, false, false, w - 20, h - 130, false, false);
    if (!sLog.dialog)
        return;
    DialogSetHighlightStyle(sLog.dialog, 1);
    DialogAddEntry(sLog.dialog, sString(4035), 21, 0, 4, 1, nullptr, false);
    DialogAddEntry(sLog.dialog, sString(4144), h - 165, 0, 0, 1, TextOnLogClose, true);
    ListBoxLoadArt();
    sLog.list = std::make_unique<ListBoxWrapper>(5, 65, w - 20, h - 200, 2, 0, FONT_INGAME_CHAT, nullptr, true);
    // The dialog gets a raw pointer and sLog keeps ownership, so TextCloseLog deals with the
    // dialog before it frees the list.
    DialogAttachWidget(sLog.dialog, sLog.list.get());
    TextFillLog();
    DialogSelectEntry(sLog.dialog, -1);
}

void TextCloseLog()
{
    if (sLog.dialog && DialogGetTop() == sLog.dialog)
        DialogCloseTop();
    sLog.dialog = nullptr;
    sLog.list.reset();
}

void TextReopenLog()
{
    if (!sLog.dialog)
        return;
    // Closing and opening again builds the dialog anew from the current screen size.
    SetPanelState(PANEL_MESSAGE_LOG, PANEL_CLOSE, 0);
    SetPanelState(PANEL_MESSAGE_LOG, PANEL_OPEN, 0);
}

void TextDrawLog()
{
    if (sLog.dialog && DialogGetTop() == sLog.dialog)
        DialogDraw(sLog.dialog);
}

ListBoxWrapper* TextGetLogList() { return sLog.list.get(); }

void MessageLogInstall()
{
    GameUiParts& parts = GameUiGetParts();
    parts.onOpen[PANEL_MESSAGE_LOG] = TextOpenLog;
    parts.onClose[PANEL_MESSAGE_LOG] = TextCloseLog;
    TextSetHistoryObserver(TextFillLog);
}
