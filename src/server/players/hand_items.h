// What an attack's end leaves in the hands: a used-up throwing stack, an exhausted weapon,
// and the hands' selected skills, which may have come from an item that is gone.
#pragma once

struct SGAMEDATA;
struct Unit;

// Both hands' items, then both selected skills again; after any equipment or skill change.
void PlrModesValidateSelectedSkills(SGAMEDATA* game, Unit* unit);
// Every equipped weapon whose durability ran out is disabled.
void PlrModesDisableExhaustedItems(SGAMEDATA* game, Unit* unit);
// One hand item that may be used up: kept empty, disabled, or removed and replaced.
void PlrModesCheckHandItem(SGAMEDATA* game, Unit* unit, Unit* item);
