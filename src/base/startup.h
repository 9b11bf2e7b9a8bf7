// The library's life: a static start-up object brings the base library and the
// Win32 emulation up before main and takes them down at normal process exit.
#pragma once

void LibraryStartup();
void LibraryShutdown();
// Called once by main; it also makes sure the start-up object is linked in.
void MacStartupTouch();
