#pragma once
// A counting operator new for one benchmark binary: include this header in exactly one
// source file of the binary (each *_bench.cpp is a binary of its own). AllocationsSoFar()
// is the number of operator new calls, every form, since the process started; it stays 0 in
// sanitizer builds, where operator new belongs to the sanitizer. The helpers stay out of
// line, so the compiler does not pair an inlined free with a new.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<std::uint64_t> gOperatorNews{0};
inline std::uint64_t AllocationsSoFar() { return gOperatorNews.load(std::memory_order_relaxed); }
}  // namespace bench

#if !defined(__SANITIZE_ADDRESS__)
namespace bench::counting_new {
[[gnu::noinline]] inline void* CountedNew(std::size_t n) {
  gOperatorNews.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] inline void Release(void* p) noexcept { std::free(p); }
}  // namespace bench::counting_new
void* operator new(std::size_t n) { return bench::counting_new::CountedNew(n); }
void* operator new[](std::size_t n) { return bench::counting_new::CountedNew(n); }
void operator delete(void* p) noexcept { bench::counting_new::Release(p); }
void operator delete[](void* p) noexcept { bench::counting_new::Release(p); }
void operator delete(void* p, std::size_t) noexcept { bench::counting_new::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { bench::counting_new::Release(p); }
#endif
