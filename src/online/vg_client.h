// The online client as one table of operations. Slots whose work comes with later units
// (updates, the download list) stay callable and answer "not available" (0 or null) until then.
#pragma once

#include "online/online_interface.h"

// Empties the queue and the status, and returns the filled table.
VgClientInterface* VgClientGetInterface();
// The settings record VgInit stored (nothing reads it).
void* VgGetSettings();
