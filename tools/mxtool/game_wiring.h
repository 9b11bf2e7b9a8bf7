// mxtool's composition root for the commands that run a game: one function each.
#pragma once

// mxtool game host: the network's transport into the server, then the server's own installs.
void MxWireGameHost();
// mxtool game host, once GameServerInit has made the server's own installs: the libraries above it.
void MxWireGameServerLibraries();
// mxtool game bot: the services a client still borrows of the server's code.
void MxWireGameBot();
