// The item panels' install: the inventory panel's steps and handlers, and the client's calls
// into them (a vanished item leaves the hover).
#pragma once

void ItemPanelsInstall();
