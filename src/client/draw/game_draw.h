// The client's world on the screen: the view made at game start, placed over the player and
// drawn each drawn frame, the act's colours, and the tile cache the floors and walls come from.
#pragma once

struct GameView;

// Game start: the tile cache (its 6 MB), the world tile views, the view over the world area.
void GameDrawStart();
// Game end, after the act is freed: the view and the tile cache go.
void GameDrawStop();
// One drawn frame: the view over the player, its grid rebuilt, the world drawn into the
// scene the caller opened. Without a renderer the grid is still built (so counts hold).
void GameDrawWorld();
GameView* GameGetView();
