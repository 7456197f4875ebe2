# The browser build: Debian's emscripten with the libraries scripts/setup-wasm builds from Debian's
# sources into a prefix outside the tree (default ~/.cache/roomevac/wasm-deps, or ROOMEVAC_WASM_PREFIX).
# Programs are WebAssembly; the test programs run under node.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

if(NOT ROOMEVAC_WASM_PREFIX)
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(ROOMEVAC_WASM_PREFIX "$ENV{XDG_CACHE_HOME}/roomevac/wasm-deps")
  else()
    set(ROOMEVAC_WASM_PREFIX "$ENV{HOME}/.cache/roomevac/wasm-deps")
  endif()
endif()
set(ROOMEVAC_WASM_PREFIX "${ROOMEVAC_WASM_PREFIX}" CACHE PATH "Libraries built for WebAssembly by scripts/setup-wasm")
if(NOT EXISTS "${ROOMEVAC_WASM_PREFIX}/roomevac-stamp")
  message(FATAL_ERROR "No WebAssembly libraries in ${ROOMEVAC_WASM_PREFIX}: run scripts/setup-wasm")
endif()

# Searches stay inside the sysroot and the prefix: the host's glibc headers must never mix in.
list(APPEND CMAKE_FIND_ROOT_PATH "${ROOMEVAC_WASM_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "/")
set(ENV{PKG_CONFIG_LIBDIR} "${ROOMEVAC_WASM_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# node 18 and later have fetch(), which the loader emcc 3.1.6 writes then uses on a file path and fails.
set(CMAKE_CROSSCOMPILING_EMULATOR "/usr/bin/node;--no-experimental-fetch" CACHE FILEPATH "" FORCE)

# The code throws and catches; emcc's default turns catching off (a throw would abort).
set(CMAKE_C_FLAGS_INIT "-fexceptions")
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
# Test programs run in node on the real file system, with a heap that grows and exit codes that reach
# ctest; the page's own link options replace the file system (src/app/web).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1")
set(ROOMEVAC_NODE_LINK_OPTIONS "-sNODERAWFS=1;-sENVIRONMENT=node")
# emcc's JavaScript optimiser needs acorn, which Debian installs where only Debian's node looks.
set(CMAKE_C_LINKER_LAUNCHER "env;NODE_PATH=/usr/share/nodejs")
set(CMAKE_CXX_LINKER_LAUNCHER "env;NODE_PATH=/usr/share/nodejs")
