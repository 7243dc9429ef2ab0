# The browser build's libraries and flags, included by the top CMakeLists.txt in place of the
# system's packages. BK_WEB_LIBS is the prefix web/build_libs.sh prints.
set(BK_WEB_LIBS "" CACHE PATH "Libraries built by web/build_libs.sh")
if(NOT EXISTS "${BK_WEB_LIBS}/lib/libSDL2.a")
  message(FATAL_ERROR "BK_WEB_LIBS='${BK_WEB_LIBS}' holds no libraries: run web/build_libs.sh")
endif()
set(BK_PLATFORM_FOLDER browser)
set(BK_BUILD_TESTS OFF)
set(BK_BUILD_BENCH OFF)
# ctest runs the end-to-end scripts under node (web/CMakeLists.txt).
enable_testing()

# Exceptions are on in the game's code. Coroutine hand-offs must be tail calls (-mtail-call),
# but no other call may be: clang 14 turns an ordinary call that passes a temporary of the
# caller's frame into a tail call, and the callee then reads a frame already reused (a clip
# event's text arrived as another's). USE_SDL=0 keeps emscripten's SDL 1 headers and library
# away from SDL2's. <coroutine> comes from web/compat.
add_compile_options(-fexceptions -mtail-call -fno-optimize-sibling-calls -sUSE_SDL=0)
add_link_options(-fexceptions -mtail-call -sUSE_SDL=0)
include_directories(SYSTEM "${CMAKE_SOURCE_DIR}/web/compat")
# A browser twin implements the same class as its desktop file and may leave members of the
# shared header unused (the fetch client has no curl handle).
set(BK_PLATFORM_WARNING_FLAGS -Wno-unused-private-field)

function(bk_web_library name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${BK_WEB_LIBS}/include")
  set(libs)
  foreach(lib ${ARGN})
    list(APPEND libs "${BK_WEB_LIBS}/lib/lib${lib}.a")
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()
bk_web_library(PkgConfig::SDL2 SDL2_image SDL2_ttf freetype SDL2_mixer SDL2)
set_property(TARGET PkgConfig::SDL2 APPEND PROPERTY
  INTERFACE_INCLUDE_DIRECTORIES "${BK_WEB_LIBS}/include/SDL2")
bk_web_library(box2d::box2d box2d)
bk_web_library(nlohmann_json::nlohmann_json)
# fetch carries the web requests, SDL_image decodes downloaded pictures (engine/backend/sdl/
# browser/picture_decoder.cpp) and the page has no threads.
bk_web_library(CURL::libcurl)
bk_web_library(PkgConfig::PICTURE_LIBS)
bk_web_library(Threads::Threads)
