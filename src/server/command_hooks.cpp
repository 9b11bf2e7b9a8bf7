/*
 * Keeps one copy each of the skill and NPC hooks; installing null empties a record, so callers
 * must test a hook before calling.
 */
#include "server/command_hooks.h"

namespace
{
PlrMsgSkillHooks sSkillHooks{};
PlrMsgNpcHooks sNpcHooks{};
} // namespace

void PlrMsgSetSkillHooks(const PlrMsgSkillHooks* hooks) { sSkillHooks = hooks ? *hooks : PlrMsgSkillHooks{}; }
const PlrMsgSkillHooks& PlrMsgGetSkillHooks() { return sSkillHooks; }
void PlrMsgSetNpcHooks(const PlrMsgNpcHooks* hooks) { sNpcHooks = hooks ? *hooks : PlrMsgNpcHooks{}; }
const PlrMsgNpcHooks& PlrMsgGetNpcHooks() { return sNpcHooks; }
