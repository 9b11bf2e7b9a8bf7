// The launcher's online hooks: the online client's table, its download folder and the realm
// client, which the launcher reaches only through them.
#pragma once

void AppInstallOnlineHooks();
