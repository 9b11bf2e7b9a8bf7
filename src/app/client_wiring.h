// The client's seams wired to the libraries above it: the game server it runs in process or
// on its hosting thread, and the save image checks of the character code. Part of the
// program's composition root; tests that run the client against the real server use it too.
#pragma once

void AppWireClient();
