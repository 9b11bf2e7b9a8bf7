#include "base/error.h"
#include "platform/kernel_object.h"
void ZErrSetLastError(DWORD code) { SetLastError(code); }
