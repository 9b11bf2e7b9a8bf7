// The table of mode, skill and equipment functions; see unit_code_hooks.h.
#include "model/unit_code_hooks.h"

namespace
{
UnitCodeHooks g_hooks{};
}

void UnitsSetCodeHooks(const UnitCodeHooks* hooks) { g_hooks = hooks ? *hooks : UnitCodeHooks{}; }
const UnitCodeHooks& UnitsGetCodeHooks() { return g_hooks; }
