# Every library comes from Debian's packages (the Makefile installs them); the browser build's
# come from Debian's sources, built for the browser.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED)
find_package(SDL2_image REQUIRED)   # no version: Debian's version file is broken
find_package(SDL2_mixer REQUIRED)
find_package(SDL2_ttf REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(ZLIB REQUIRED)
find_package(GTest REQUIRED)
if(MB_BENCH)
  find_package(benchmark REQUIRED)
endif()

find_path(CHIPMUNK_INCLUDE_DIR chipmunk/chipmunk.h REQUIRED)
find_library(CHIPMUNK_LIBRARY chipmunk REQUIRED)
add_library(chipmunk::chipmunk UNKNOWN IMPORTED)
set_target_properties(chipmunk::chipmunk PROPERTIES
  IMPORTED_LOCATION ${CHIPMUNK_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${CHIPMUNK_INCLUDE_DIR})

pkg_check_modules(CAIRO IMPORTED_TARGET cairo)
find_path(LAME_INCLUDE_DIR lame/lame.h)
find_library(LAME_LIBRARY mp3lame)

# The host bridge is built against the real JNI header; only the JVM test links libjvm.
set(MB_JAVA_HOME /usr/lib/jvm/java-17-openjdk-amd64 CACHE PATH "JDK used for the host bridge")
find_path(MB_JNI_INCLUDE_DIR jni.h PATHS ${MB_JAVA_HOME}/include NO_DEFAULT_PATH)
find_library(MB_JVM_LIBRARY jvm PATHS ${MB_JAVA_HOME}/lib/server NO_DEFAULT_PATH)
find_program(MB_JAVAC javac PATHS ${MB_JAVA_HOME}/bin)
