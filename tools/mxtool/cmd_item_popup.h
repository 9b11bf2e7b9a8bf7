// mxtool item popup: the pop-up of an item as the client is told of it.
#pragma once

// argv[1] is "popup"; the exit status.
int ItemPopupRun(int argc, char** argv);

#include <string>

struct SGAMEDATA;
struct Unit;

// The item made as SPEC asks, its options applied as the server would have made it; null with
// the reason.
Unit* MxMakeItemFromSpec(SGAMEDATA* game, Unit* owner, const std::string& spec, std::string* why);
