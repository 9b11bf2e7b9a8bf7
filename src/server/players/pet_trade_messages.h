#pragma once
// The pet and trade messages are the core's now; this path keeps old includes working.
#include "server/pet_trade_messages.h"
