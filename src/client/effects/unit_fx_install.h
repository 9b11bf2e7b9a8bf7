// The effects' answers to what units announce (client/units/unit_fx.h): the unit sounds and
// the client skills (installed with the client's other layer hooks, client/core/client_layers.h).
#pragma once

void ClientEffectsInstallUnitFx();
