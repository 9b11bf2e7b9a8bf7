// The client beside a tool's in-process server game (tool_game.h): its session started for a
// hosted game of the edition, and everything both made freed again.
#pragma once

struct SGAMEDATA;

void MxToolClientStart(bool expansion);
// The client's units and session, then the server's clients and game.
void MxToolClientGameEnd(SGAMEDATA* game);
