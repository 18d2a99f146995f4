# Project-wide compile settings and the helpers that define modules and test binaries.
add_library(tovak_options INTERFACE)
target_compile_options(tovak_options INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
# Warnings are errors in developer and CI builds (the Makefile turns this on); a packager's
# plain build keeps them as warnings, so a newer compiler's false positive cannot stop it.
if(TOVAK_WERROR)
  target_compile_options(tovak_options INTERFACE -Werror)
endif()
target_include_directories(tovak_options INTERFACE ${CMAKE_SOURCE_DIR})
target_link_libraries(tovak_options INTERFACE glm::glm)
target_compile_definitions(tovak_options INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
if(TOVAK_SANITIZE)
  target_compile_options(tovak_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tovak_options INTERFACE -fsanitize=address,undefined)
endif()

# tovak_module(NAME DIRS <dir>... [DEPS ...]): a static library of every source in the dirs.
# Components register themselves from static initialisers, so consumers link modules
# whole (see tovak_link_modules).
set_property(GLOBAL PROPERTY TOVAK_MODULES "")
function(tovak_module name)
  cmake_parse_arguments(M "" "" "DIRS;DEPS" ${ARGN})
  set(srcs "")
  foreach(d ${M_DIRS})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  set(deps "")
  foreach(d ${M_DEPS})
    # Modules that have no sources yet do not exist as targets.
    if(TARGET ${d} OR NOT d MATCHES "^tovak_")
      list(APPEND deps ${d})
    endif()
  endforeach()
  target_link_libraries(${name} PUBLIC tovak_options ${deps})
  set_property(GLOBAL APPEND PROPERTY TOVAK_MODULES ${name})
endfunction()

# Links the named modules into an executable, whole-archive so self-registration survives.
# The archives go in as link options (ahead of the libraries) so that a module also
# reached through another module's normal link does not appear with two features.
function(tovak_link_modules target)
  set(files "")
  foreach(m ${ARGN})
    if(TARGET ${m})
      target_link_libraries(${target} PRIVATE ${m})
      list(APPEND files "$<TARGET_FILE:${m}>")
    endif()
  endforeach()
  # One group: CMake drops repeated identical options, so per-module flag pairs would not survive.
  if(files)
    target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${files} "LINKER:--no-whole-archive")
  endif()
endfunction()

# tovak_test(NAME DIR <dir> MODULES ...): one GoogleTest binary of every test source in <dir>.
function(tovak_test name)
  cmake_parse_arguments(T "" "DIR" "MODULES;DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${T_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  tovak_link_modules(${name} ${T_MODULES})
  target_link_libraries(${name} PRIVATE tovak_options GTest::gtest GTest::gtest_main ${T_DEPS})
  target_compile_definitions(${name} PRIVATE TOVAK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
endfunction()
include(GoogleTest)
