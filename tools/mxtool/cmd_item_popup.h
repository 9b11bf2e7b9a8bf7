// mxtool item popup: the pop-up of an item as the client is told of it.
#pragma once

// argv[1] is "popup"; the exit status.
int ItemPopupRun(int argc, char** argv);
