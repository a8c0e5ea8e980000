#pragma once

// 1 in builds with AddressSanitizer, else 0. GCC defines the first macro; clang only answers
// the feature test.
#if defined(__SANITIZE_ADDRESS__)
#define TAVOLUX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVOLUX_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef TAVOLUX_ADDRESS_SANITIZER
#define TAVOLUX_ADDRESS_SANITIZER 0
#endif
