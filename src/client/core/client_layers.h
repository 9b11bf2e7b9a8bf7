// What the client's lower layers announce to the upper ones, wired in one place: the units'
// sounds and skills (the effects), the end of a game with a reason (the session), the rooms,
// monsters and boss deaths the event effects follow with their light and state, a hovered
// unit's death that the input lets go of, the state's outlets (commands, the cursor, the
// local server's units, lightning, a unit's figure) and this machine's cache budget. Every
// program and test program that runs the client installs it once, from its root.
#pragma once

void ClientInstallLayerHooks();
