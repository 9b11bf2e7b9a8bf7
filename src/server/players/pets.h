#pragma once
// The pets are a sub-folder of their own now; this path keeps old includes working.
#include "server/pets/pets.h"
