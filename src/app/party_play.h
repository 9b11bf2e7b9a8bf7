// `mxtool play`'s view of the other players of a game: `player NAME [FRAMES]` waits until a player
// of that name stands in the client's view, so two scripted programs in one game can wait for each
// other.
#pragma once

#include <string>

struct CUnit;

// The player unit of another player named NAME that the client knows, or null.
CUnit* AppPlayFindPlayer(const std::string& name);
void AppRegisterPartyPlayVerbs();
