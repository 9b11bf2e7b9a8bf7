// The text clipboard, in Mac OS Roman like the rest of the game's 8-bit text.
// The system clipboard speaks UTF-8, so text is converted at that boundary;
// without a display the clipboard is the process's own.
#pragma once

#include "platform/win32/win32_types.h"

int SetClipboardText(const char* text, int length);
// The text's size plus 1, or 0 when there is none.
int GetClipboardTextSize();
// 0 when there is no text; -1 when the text does not fit; else its size plus 1.
int GetClipboardText(char* buffer, int size);
