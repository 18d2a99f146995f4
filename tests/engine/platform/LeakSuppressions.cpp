// Sanitizer builds: the system's GL and font libraries keep caches for the life of the process
// (Mesa's driver, LLVM's JIT, fontconfig's configuration); those are not our leaks. The Mesa
// driver is also kept loaded, so that what it allocated still has a name to suppress by when
// the display is closed (an unloaded library's frames cannot be matched).
#include <dlfcn.h>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n"
         "leak:libEGL_mesa\n"
         "leak:swrast_dri\n"
         "leak:libLLVM\n"
         "leak:libglapi\n"
         "leak:libGLX_mesa\n"
         "leak:libX11\n"
         "leak:libdbus\n";
}

namespace {
[[maybe_unused]] const bool kPinned = [] {
  static const char* const kLibs[] = {"libEGL_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libglapi.so.0"};
  for (const char* lib : kLibs) dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  return true;
}();
}  // namespace
