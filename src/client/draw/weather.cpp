#include "client/draw/weather.h"

void ParticleDrawSplashes() {}
void ParticleDrawWeather() {}
