// mxtool game bot: a scripted test client of a hosted game (see cmd_game_bot.cpp), and the
// character class codes the char and game commands share.
#pragma once

// argv[0] is "game", argv[1] "bot"; returns the exit status.
int MxGameBot(int argc, char** argv);

// The class of a code (ran ele gra war ber shp shd, or the long forms), -1 for none.
int MxCharClassOf(const char* code);
