#pragma once
// Local switches for compiler warnings that are known to be wrong. Each one brackets the
// smallest region that trips it and stays a no-op on compilers that get it right.

// GCC 12 at -O3 reports an overlapping memcpy (-Wrestrict, sizes near 2^63) inside
// libstdc++'s inlined string insert when a literal is put in front of a std::string
// ("+" + std::to_string(n)). The insert handles the overlap itself; later GCC releases no
// longer report it.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#define TOVAK_GCC12_STRING_RESTRICT_BEGIN \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define TOVAK_GCC12_STRING_RESTRICT_END _Pragma("GCC diagnostic pop")
#else
#define TOVAK_GCC12_STRING_RESTRICT_BEGIN
#define TOVAK_GCC12_STRING_RESTRICT_END
#endif
