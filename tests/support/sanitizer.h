#pragma once
// Whether this build runs under the address sanitizer, which reserves far more memory than it uses and keeps
// freed memory aside: a figure of memory says nothing there.
namespace ktb::test {

#if defined(__SANITIZE_ADDRESS__) // gcc
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature) // clang
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

} // namespace ktb::test
