// Programs that run the client without a composition root (tests, fuzz targets, benchmarks):
// its layers announce to each other as the game's do, from before the first case.
#include "client/core/client_layers.h"

namespace
{
const bool kInstalled = (ClientInstallLayerHooks(), true);
} // namespace
