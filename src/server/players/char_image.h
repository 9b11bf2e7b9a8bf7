#pragma once
// The character image is the core's now; this path keeps old includes working.
#include "server/char_image.h"
