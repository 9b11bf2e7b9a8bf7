// A unit's place in its room's list of updated units. Units get positions, and so rooms,
// from the position unit; until one is placed, marking it updated has no room to go to.
#include "model/unit.h"
#include "platform/process.h"

void UnitsMarkUpdated(Unit* unit)
{
    MX_CHECK(unit);
}
