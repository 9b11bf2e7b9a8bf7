#include "gameui/inventory/item_panels.h"

#include "client/units/client_items.h"
#include "gameui/inventory/inv_panel.h"
#include "gameui/inventory/inv_placement.h"
#include "gameui/inventory/stash_cube.h"

void ItemPanelsInstall()
{
    InvPanelInstall();
    StashCubeInstall();
    CItemsSetRemovalSink(InvClearHoverIfItem);
}
