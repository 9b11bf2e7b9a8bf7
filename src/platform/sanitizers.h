// Whether the build runs under AddressSanitizer: gcc says so with __SANITIZE_ADDRESS__, clang
// only through __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define MX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MX_ADDRESS_SANITIZER 1
#endif
#endif
