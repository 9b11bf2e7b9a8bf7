// Programs that run client units without a composition root (tests, fuzz targets,
// benchmarks): their units hear and cast as the game's do, from before the first case.
#include "client/effects/unit_fx_install.h"

namespace
{
const bool kInstalled = (ClientEffectsInstallUnitFx(), true);
} // namespace
