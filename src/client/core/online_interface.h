// The online-service client's interface (the launch settings' COMINT word); the front end stores
// it in the shell's record as an untyped pointer. The client calls createGame (the hosted game is
// listed again), clientVersion, sendNotify02 (full, or no longer hosted) and notifyLeaveGame.
#pragma once

#include "online/online_interface.h"
