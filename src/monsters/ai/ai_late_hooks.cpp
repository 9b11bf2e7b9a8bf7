/*
 * Keeps one shared copy of the hooks for the brains.
 */
#include "monsters/ai/ai_late_hooks.h"

namespace
{
AiLateHooks sHooks{};
}

void AiSetLateHooks(const AiLateHooks* hooks) { sHooks = hooks ? *hooks : AiLateHooks{}; }
const AiLateHooks& AiGetLateHooks() { return sHooks; }
