# The browser build's libraries: the ones scripts/web-deps built with Emscripten from Debian's
# source packages, plus what Emscripten itself provides (WebGL2 behind the GLES 3.0 API, OpenAL
# over WebAudio). Each is given the same target name the desktop build finds, so the engine,
# game and content targets are declared once for both.
if(NOT HOPLARK_WEB_DEPS)
  if(DEFINED ENV{HOPLARK_WEB_DEPS})
    set(HOPLARK_WEB_DEPS "$ENV{HOPLARK_WEB_DEPS}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(HOPLARK_WEB_DEPS "$ENV{XDG_CACHE_HOME}/hoplark-web-deps/current/prefix")
  else()
    set(HOPLARK_WEB_DEPS "$ENV{HOME}/.cache/hoplark-web-deps/current/prefix")
  endif()
endif()
set(HOPLARK_WEB_DEPS "${HOPLARK_WEB_DEPS}" CACHE PATH "Prefix of the libraries scripts/web-deps built")
if(NOT EXISTS "${HOPLARK_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "No browser libraries in ${HOPLARK_WEB_DEPS}: run scripts/web-deps first")
endif()
# Emscripten's toolchain searches its own sysroot only; the prefix joins it.
list(APPEND CMAKE_FIND_ROOT_PATH "${HOPLARK_WEB_DEPS}")

# Our own builds, not the sysroot's stand-ins that switch on the downloading ports.
find_package(SDL2 REQUIRED CONFIG PATHS "${HOPLARK_WEB_DEPS}/lib/cmake/SDL2" NO_DEFAULT_PATH)
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 INTERFACE IMPORTED)
  target_link_libraries(SDL2::SDL2 INTERFACE SDL2::SDL2-static)
endif()
find_package(box2d REQUIRED CONFIG PATHS "${HOPLARK_WEB_DEPS}/lib/cmake/box2d" NO_DEFAULT_PATH)
find_package(SQLite3 REQUIRED)
find_package(Freetype REQUIRED)

function(hoplark_web_interface name)
  add_library(${name} INTERFACE IMPORTED)
  target_include_directories(${name} SYSTEM INTERFACE "${HOPLARK_WEB_DEPS}/include")
endfunction()

# Header-only libraries, copied from the machine's Debian packages by scripts/web-deps.
hoplark_web_interface(nlohmann_json::nlohmann_json)
hoplark_web_interface(hoplark_web_headers)
link_libraries(hoplark_web_headers)

# MD5 from libmd (built like the others).
hoplark_web_interface(PkgConfig::LIBMD)
target_link_libraries(PkgConfig::LIBMD INTERFACE "${HOPLARK_WEB_DEPS}/lib/libmd.a")

# GLES 3.0 is WebGL2; Emscripten's own OpenAL plays through WebAudio.
add_library(PkgConfig::GLES INTERFACE IMPORTED)
target_link_options(PkgConfig::GLES INTERFACE "SHELL:-s MIN_WEBGL_VERSION=2" "SHELL:-s MAX_WEBGL_VERSION=2")
set(OPENAL_LIBRARY openal)
set(OPENAL_INCLUDE_DIR "")

# Emscripten's older C++ library has coroutines only under <experimental/coroutine> (its compiler
# accepts them there with a warning about its own library, not about our code) and reads floats
# with from_chars not at all: web/compat fills both in.
if(NOT EXISTS "${EMSCRIPTEN_SYSROOT}/include/c++/v1/coroutine")
  include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/web/compat")
  add_compile_options(-Wno-deprecated-experimental-coroutine)
endif()
