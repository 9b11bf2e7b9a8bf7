// The room digest lives with the shared world now.
#pragma once

#include "world/room_digest.h"
