// Event dispatch: per event class (a type and a subtype), handlers by event id,
// called newest first, with a way for a handler to end the chain, and a stack
// of handler sets so a modal screen can take over and give back.
#pragma once

#include <cstdint>

#include "platform/win32/win32_types.h"

using ZEvtCallback = void (*)(void* data);
// Handlers of another signature are kept as a plain function pointer with an
// invoker that calls them through their own type.
using ZEvtFunction = void (*)();
using ZEvtInvoker = void (*)(ZEvtFunction function, void* data);

BOOL ZEvtRegisterHandler(DWORD type, std::uintptr_t subtype, DWORD id, DWORD flags, ZEvtCallback callback);
BOOL ZEvtUnregisterHandler(DWORD type, std::uintptr_t subtype, DWORD id, ZEvtCallback callback);
BOOL ZEvtRegisterHandlerWith(DWORD type, std::uintptr_t subtype, DWORD id, DWORD flags, ZEvtFunction function,
                             ZEvtInvoker invoker);
// A null function removes every handler of the id.
BOOL ZEvtUnregisterFunction(DWORD type, std::uintptr_t subtype, DWORD id, ZEvtFunction function);
BOOL ZEvtUnregisterAll(DWORD type, std::uintptr_t subtype);
BOOL ZEvtPushHandlers(DWORD type, std::uintptr_t subtype);
BOOL ZEvtPopHandlers(DWORD type, std::uintptr_t subtype);
BOOL ZEvtDispatch(DWORD type, std::uintptr_t subtype, DWORD id, void* data);
BOOL ZEvtBreakHandlerChain(void* data);
BOOL ZEvtDestroy();

// Four-character codes, first character in the most significant byte.
constexpr DWORD ZEvtFourCC(const char (&s)[5])
{
    return (static_cast<DWORD>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<DWORD>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<DWORD>(static_cast<unsigned char>(s[2])) << 8) | static_cast<unsigned char>(s[3]);
}
