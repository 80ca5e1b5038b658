# Fails when a file includes across the layers: engine/ includes only engine/; game/ only
# engine/ and game/ and none of the engine's backends; and only platform/ and the engine's
# backends include SDL, Chipmunk, zlib, JNI or the file system.
# Run as: cmake -DMB_SOURCE_DIR=<tree> -P CheckIncludes.cmake
if(NOT MB_SOURCE_DIR)
  message(FATAL_ERROR "MB_SOURCE_DIR not given")
endif()

# System headers that belong behind the engine's backends.
set(forbidden_system "^(SDL[A-Za-z0-9_]*\\.h|SDL2/.*|chipmunk/.*|zlib\\.h|jni\\.h|jni_md\\.h|unistd\\.h|sys/.*|pwd\\.h|fcntl\\.h|dirent\\.h|dlfcn\\.h|filesystem|fstream)$")
# The engine's backends: the files that wrap those libraries and the operating system.
set(engine_backends
  "^engine/platform/"
  "^engine/render/sdl/"
  "^engine/physics/[A-Za-z]+\\.cpp$"
  "^engine/audio/(SdlMixerBackend|AudioBackend)\\.cpp$"
  "^engine/host/JniHostBridge\\.(h|cpp)$"
  "^engine/sprite/(PictureDecoder|TextureContainer|ContainerParts)\\.cpp$"
  "^engine/store/(SettingsFile|DataDirectory)\\.cpp$"
  "^engine/ui/Text\\.cpp$"
  "^engine/ui/detail/FontCache\\.cpp$"
  "^engine/armature/ArmatureDataManager\\.cpp$")
# Engine headers the game must not reach for: the backends are chosen by the programs.
set(game_forbidden_engine "^engine/(render/sdl/|host/(JniHostBridge|DesktopHostBridge)\\.h$)")

set(faults "")
foreach(layer engine game)
  file(GLOB_RECURSE files RELATIVE ${MB_SOURCE_DIR} ${MB_SOURCE_DIR}/${layer}/*.h ${MB_SOURCE_DIR}/${layer}/*.cpp)
  foreach(file ${files})
    set(backend FALSE)
    if(layer STREQUAL "engine")
      foreach(re ${engine_backends})
        if(file MATCHES "${re}")
          set(backend TRUE)
        endif()
      endforeach()
    endif()
    file(STRINGS ${MB_SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(header ${CMAKE_MATCH_1})
        if(layer STREQUAL "engine" AND NOT header MATCHES "^engine/")
          list(APPEND faults "${file}: includes \"${header}\" - the engine includes only engine/")
        elseif(layer STREQUAL "game" AND NOT header MATCHES "^(engine|game)/")
          list(APPEND faults "${file}: includes \"${header}\" - the game includes only engine/ and game/")
        elseif(layer STREQUAL "game" AND header MATCHES "${game_forbidden_engine}")
          list(APPEND faults "${file}: includes the engine backend \"${header}\" - the programs choose backends")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(header ${CMAKE_MATCH_1})
        if(header MATCHES "${forbidden_system}" AND NOT backend)
          list(APPEND faults "${file}: includes <${header}> - only platform/ and the engine's backends may")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  foreach(fault ${faults})
    message("${fault}")
  endforeach()
  list(LENGTH faults n)
  message(FATAL_ERROR "${n} includes across the layers")
endif()
message(STATUS "Includes keep to the layers")
