// The table of services the subsystems above install for the missile code.
#include "server/missiles/missile_services.h"

namespace
{
MissileServiceHooks sHooks{};
}

void MissilesSetServiceHooks(const MissileServiceHooks* hooks) { sHooks = hooks ? *hooks : MissileServiceHooks{}; }

const MissileServiceHooks& MissilesGetServiceHooks() { return sHooks; }
