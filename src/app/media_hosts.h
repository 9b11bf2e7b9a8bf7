// Joins the movie and banner players of the sound library to the renderer that draws them.
#pragma once

// Installs the players into the renderer and the renderer's drawing into the players' hosts.
void AppInstallMediaHosts();
