#pragma once
// Heap allocations made by this process: C++ operator new (replaced in the bench binary
// only) and the allocation hooks of the physics and navigation libraries, which allocate
// through their own functions rather than operator new.
#include <cstdint>

namespace bench {

struct AllocCounts {
  std::uint64_t cxx = 0;      // operator new, every form
  std::uint64_t bullet = 0;   // btAlignedAlloc
  std::uint64_t detour = 0;   // dtAlloc (the bake's Recast allocations are not counted)
  std::uint64_t total() const { return cxx + bullet + detour; }
};

// Routes the libraries' allocators through counting wrappers; call before any game exists.
void InstallLibraryAllocHooks();
AllocCounts CurrentAllocCounts();
// False in sanitizer builds, where operator new belongs to the sanitizer: cxx stays 0.
bool CountsOperatorNew();

}  // namespace bench
