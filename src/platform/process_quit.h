// Set once the program was told to end (a quit signal, a script's quit): a window's close is
// then no question for the user but the way out.
#pragma once

void SetProcessQuitting(bool quitting);
bool IsProcessQuitting();
