# The browser build's libraries: built from Debian's sources by platform/web/deps.sh into
# MB_WEB_PREFIX, and found there only (never in the machine's own /usr).
set(MB_WEB_PREFIX "" CACHE PATH "Libraries of the browser build (platform/web/deps.sh prints it)")
if(NOT IS_DIRECTORY "${MB_WEB_PREFIX}/lib")
  message(FATAL_ERROR "MB_WEB_PREFIX must name the folder platform/web/deps.sh built (make web-deps)")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH ${MB_WEB_PREFIX})
list(PREPEND CMAKE_PREFIX_PATH ${MB_WEB_PREFIX})

# Threads::Threads: the page runs without shared memory, so there are no threads; the engine
# works without them (engine/platform/Threads.h).
if(NOT TARGET Threads::Threads)
  add_library(Threads::Threads INTERFACE IMPORTED)
endif()
find_package(SDL2 REQUIRED CONFIG)
# SDL2_image reads PNG and JPEG itself (stb), but its installed config still asks for the
# libraries it was not built with: stand-ins satisfy it.
foreach(unused JPEG::JPEG PNG::PNG)
  add_library(${unused} INTERFACE IMPORTED)
endforeach()
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(ZLIB REQUIRED)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${MB_WEB_PREFIX}/include)

find_path(CHIPMUNK_INCLUDE_DIR chipmunk/chipmunk.h REQUIRED)
find_library(CHIPMUNK_LIBRARY chipmunk REQUIRED)
add_library(chipmunk::chipmunk UNKNOWN IMPORTED)
set_target_properties(chipmunk::chipmunk PROPERTIES
  IMPORTED_LOCATION ${CHIPMUNK_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${CHIPMUNK_INCLUDE_DIR})

# The game catches the JSON library's exceptions: the browser build must catch them too.
# What the browser build's C++ library lacks (platform/web/compat), found before the library.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/platform/web/compat)
# USE_SDL=0: emscripten's own SDL 1 headers and library stay out of the way of the SDL2 above.
add_compile_options(-fexceptions -sUSE_SDL=0)
add_link_options(-fexceptions -sUSE_SDL=0)

# The libraries are built static only; the engine names them as the desktop packages do.
foreach(lib SDL2 SDL2_image SDL2_mixer SDL2_ttf)
  if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
    add_library(${lib}::${lib} ALIAS ${lib}::${lib}-static)
  endif()
endforeach()
