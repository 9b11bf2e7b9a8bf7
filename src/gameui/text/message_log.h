// The message log (panel 24): the history of the message lines in a dialog with a list.
#pragma once

void TextOpenLog();
void TextCloseLog();
int TextOnLogClose();
void TextReopenLog();
void TextFillLog();
void TextDrawLog();
class ListBoxWrapper;
// The log's list while the panel is open, else null.
ListBoxWrapper* TextGetLogList();
void MessageLogInstall();
