// Whether the tests run under the address sanitizer, which reserves far more address space than
// any limit a test could set on it, and reports what a GL driver leaves behind as leaks.
#pragma once

namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace testsupport
