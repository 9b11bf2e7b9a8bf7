// The figure's looks from the client's copy of the items (weapon class, hand and shield items,
// armour tiers) installed into the unit graphics, and the monsters' colour variants into the
// unit drawing.
#pragma once

void CItemsInstallUnitLooks();
