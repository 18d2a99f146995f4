# Third-party libraries, all from Debian packages.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

# Recast/Detour ship neither CMake nor pkg-config files on Debian: find them by hand.
find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h REQUIRED)
foreach(lib Recast Detour DetourCrowd)
  find_library(${lib}_LIBRARY NAMES ${lib} REQUIRED)
endforeach()
add_library(tovak_recast INTERFACE)
target_include_directories(tovak_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(tovak_recast INTERFACE ${DetourCrowd_LIBRARY} ${Detour_LIBRARY} ${Recast_LIBRARY})

pkg_check_modules(SDL2 IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(EPOXY IMPORTED_TARGET epoxy)
pkg_check_modules(PNG IMPORTED_TARGET libpng)
pkg_check_modules(FONTCONFIG IMPORTED_TARGET fontconfig)
