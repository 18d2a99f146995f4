/*
 * Counts heap allocations by bumping one of three process-wide counters and then handing the
 * request to malloc. Bullet and Detour reach their counters through the hooks that
 * InstallLibraryAllocHooks sets, while C++ code reaches its own through the replaced global
 * operator new, which is left out under AddressSanitizer. Frees are not counted, so the cost of a
 * stretch of code is the difference between two CurrentAllocCounts results.
 */
#include "bench/survival/AllocCount.h"

#include <LinearMath/btAlignedAllocator.h>
#include <recastnavigation/DetourAlloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TOVAK_BENCH_COUNT_NEW 0
#else
#define TOVAK_BENCH_COUNT_NEW 1
#endif

namespace bench {
namespace {
// Constant-initialized, so operator new can count while other files' static objects are still
// being constructed. Relaxed order is enough because each is a lone tally that publishes no other
// data.
std::atomic<std::uint64_t> g_cxx{0}, g_bullet{0}, g_detour{0};

void* BulletAlloc(std::size_t size) {
  g_bullet.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}
void BulletFree(void* p) { std::free(p); }
void* DetourAlloc(std::size_t size, dtAllocHint) {
  g_detour.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}
void LibFree(void* p) { std::free(p); }
}  // namespace

void InstallLibraryAllocHooks() {
  // Bullet's default aligned allocator over-allocates through these and aligns itself.
  btAlignedAllocSetCustom(&BulletAlloc, &BulletFree);
  dtAllocSetCustom(&DetourAlloc, &LibFree);
}

AllocCounts CurrentAllocCounts() {
  // Three separate loads: if other threads allocate meanwhile, the counts may belong to slightly
  // different moments.
  return {g_cxx.load(std::memory_order_relaxed), g_bullet.load(std::memory_order_relaxed),
          g_detour.load(std::memory_order_relaxed)};
}

bool CountsOperatorNew() { return TOVAK_BENCH_COUNT_NEW != 0; }

}  // namespace bench

#if TOVAK_BENCH_COUNT_NEW
// Counting replacements of the global allocation functions (bench binary only).
namespace {
void* CountedNew(std::size_t size) {
  bench::g_cxx.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which the next line would take for exhausted memory.
  if (size == 0) size = 1;
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}
void* CountedNewAligned(std::size_t size, std::align_val_t align) {
  bench::g_cxx.fetch_add(1, std::memory_order_relaxed);
  const std::size_t a = static_cast<std::size_t>(align);
  // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become 163 / 64 * 64 = 128,
  // and 0 bytes become 64.
  const std::size_t rounded = ((size ? size : 1) + a - 1) / a * a;
  if (void* p = std::aligned_alloc(a, rounded)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return CountedNew(size); }
void* operator new[](std::size_t size) { return CountedNew(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // The bad_alloc must be caught here, since an exception leaving a noexcept function ends the
  // program.
  try {
    return CountedNew(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedNew(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t a) { return CountedNewAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return CountedNewAligned(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return CountedNewAligned(size, a);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return CountedNewAligned(size, a);
  } catch (...) {
    return nullptr;
  }
}
// free releases both malloc and aligned_alloc blocks, so each delete form can ignore its size and
// alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
#endif
