// The item panels' install: the inventory panel's steps and handlers, and the client's calls
// into them (a vanished item leaves the hover), and the ground items' name labels.
#pragma once

void ItemPanelsInstall();
