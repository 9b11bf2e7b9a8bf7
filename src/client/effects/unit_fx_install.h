// The effects' answers to what units announce (client/units/unit_fx.h): the unit sounds and
// the client skills. Every program and test program that runs client units installs them once.
#pragma once

void ClientEffectsInstallUnitFx();
