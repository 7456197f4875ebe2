# Every library comes from a Debian package installed by scripts/setup.
# A missing one stops the configure step with the package to install.
find_package(PkgConfig REQUIRED)

macro(roomevac_require found package)
  if(NOT ${found})
    message(FATAL_ERROR "Missing dependency: install the Debian package '${package}' (run scripts/setup)")
  endif()
endmacro()

find_package(glm CONFIG QUIET)
roomevac_require(glm_FOUND libglm-dev)

find_package(nlohmann_json 3 CONFIG QUIET)
roomevac_require(nlohmann_json_FOUND nlohmann-json3-dev)

find_package(CLI11 CONFIG QUIET)
roomevac_require(CLI11_FOUND libcli11-dev)

pkg_check_modules(BULLET QUIET IMPORTED_TARGET bullet)
roomevac_require(BULLET_FOUND libbullet-dev)

if(EMSCRIPTEN)
  # The browser's own: GLFW 3 over the canvas, WebGL2 for GL; UUIDs come from the browser's random
  # source (platform/anchors/UuidBrowser.cpp).
  add_library(roomevac_web_glfw INTERFACE)
  target_link_options(roomevac_web_glfw INTERFACE -sUSE_GLFW=3)
  add_library(PkgConfig::GLFW ALIAS roomevac_web_glfw)
  add_library(roomevac_web_gl INTERFACE)
  target_include_directories(roomevac_web_gl SYSTEM INTERFACE ${CMAKE_CURRENT_LIST_DIR}/wasm)
  target_link_options(roomevac_web_gl INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
  add_library(PkgConfig::EPOXY ALIAS roomevac_web_gl)
  pkg_check_modules(IMGUI QUIET IMPORTED_TARGET imgui)
  roomevac_require(IMGUI_FOUND "imgui (run scripts/setup-wasm)")
else()
  pkg_check_modules(UUID QUIET IMPORTED_TARGET uuid)
  roomevac_require(UUID_FOUND uuid-dev)

  pkg_check_modules(OPENXR QUIET IMPORTED_TARGET openxr)
  roomevac_require(OPENXR_FOUND libopenxr-dev)

  pkg_check_modules(GLFW QUIET IMPORTED_TARGET glfw3)
  roomevac_require(GLFW_FOUND libglfw3-dev)

  pkg_check_modules(EPOXY QUIET IMPORTED_TARGET epoxy)
  roomevac_require(EPOXY_FOUND libepoxy-dev)

  pkg_check_modules(EGL QUIET IMPORTED_TARGET egl)
  roomevac_require(EGL_FOUND libegl-dev)

  pkg_check_modules(IMGUI QUIET IMPORTED_TARGET imgui)
  roomevac_require(IMGUI_FOUND libimgui-dev)

  pkg_check_modules(SQLITE3 QUIET IMPORTED_TARGET sqlite3)
  roomevac_require(SQLITE3_FOUND libsqlite3-dev)

  pkg_check_modules(CAIRO QUIET IMPORTED_TARGET cairo)
  roomevac_require(CAIRO_FOUND libcairo2-dev)

  # The walkable area of a trajectory file: polygon union, difference and validity.
  find_package(GEOS 3.10 CONFIG QUIET)
  roomevac_require(GEOS_FOUND libgeos-dev)

  pkg_check_modules(X11 QUIET IMPORTED_TARGET x11)
  roomevac_require(X11_FOUND libx11-dev)
endif()

find_path(STB_INCLUDE_DIR stb_image_write.h PATH_SUFFIXES stb)
roomevac_require(STB_INCLUDE_DIR libstb-dev)
if(NOT TARGET roomevac_stb)
  add_library(roomevac_stb INTERFACE)
  target_include_directories(roomevac_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
  add_library(RoomEvac::stb ALIAS roomevac_stb)
endif()

# Recast/Detour ship neither CMake nor pkg-config files in Debian.
find_path(RECAST_INCLUDE_DIR DetourCrowd.h PATH_SUFFIXES recastnavigation)
foreach(lib Recast Detour DetourCrowd DetourTileCache)
  find_library(RECAST_${lib}_LIBRARY ${lib})
  roomevac_require(RECAST_${lib}_LIBRARY librecast-dev)
endforeach()
roomevac_require(RECAST_INCLUDE_DIR librecast-dev)
if(NOT TARGET roomevac_recast)
  add_library(roomevac_recast INTERFACE)
  target_include_directories(roomevac_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
  target_link_libraries(roomevac_recast INTERFACE ${RECAST_DetourTileCache_LIBRARY} ${RECAST_DetourCrowd_LIBRARY}
                                                  ${RECAST_Detour_LIBRARY} ${RECAST_Recast_LIBRARY})
  add_library(RoomEvac::recast ALIAS roomevac_recast)
endif()

if(ROOMEVAC_BUILD_TESTS)
  find_package(GTest CONFIG QUIET)
  roomevac_require(GTest_FOUND "libgtest-dev libgmock-dev")
endif()
if(ROOMEVAC_BUILD_BENCH)
  find_package(benchmark CONFIG QUIET)
  roomevac_require(benchmark_FOUND libbenchmark-dev)
endif()

# The OpenXR runtime the runtime tests run against: Monado, built by scripts/setup-monado into this cache.
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(_roomevac_cache "$ENV{XDG_CACHE_HOME}")
else()
  set(_roomevac_cache "$ENV{HOME}/.cache")
endif()
set(ROOMEVAC_MONADO_MANIFEST "${_roomevac_cache}/roomevac/monado-ebc3f65/build/openxr_monado-dev.json"
    CACHE FILEPATH "Manifest of the Monado runtime the OpenXR tests run against")
