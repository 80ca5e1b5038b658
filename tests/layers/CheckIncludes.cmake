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
# The engine's folders in tiers: a folder includes its own headers and those of lower tiers,
# never a folder of its own tier or above. New folders take a place here.
set(engine_tiers
  "core:0"
  "platform:1" "actions:1" "input:1" "host:1" "physics:1"
  "store:2" "audio:2" "render:2"
  "sprite:3"
  "director:4"
  "particles:5" "armature:5" "ui:5" "automation:5"
  "services:6")
# The edges against the tiers (file, then the headers it may include): a node keeps its
# timers, actions and listeners in the scheduler and dispatcher, which know nodes in turn; a
# node that draws by layer holds its descendants' quads back through the renderer's
# interface, which knows no nodes; and
# every service's `shared()` reaches it through the services object, whose header only names
# the services (it includes none of them; its source, on the top tier, builds them).
set(engine_tier_exceptions
  "^engine/core/Node\\.cpp$" "^engine/(actions/(Scheduler|Action)|input/EventDispatcher)\\.h$"
  "^engine/core/Node\\.cpp$" "^engine/render/LayeredRenderer\\.h$"
  "^engine/" "^engine/services/Services\\.h$")
function(engine_tier folder out)
  set(tier "")
  foreach(entry ${engine_tiers})
    if(entry MATCHES "^${folder}:([0-9]+)$")
      set(tier ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} "${tier}" PARENT_SCOPE)
endfunction()

# The game's files in tiers, the same way: a file includes the game headers of its own folder
# and those of lower tiers, never one of its own tier or above. An entry is a pattern on the
# path under game/ and its tier; the first that matches counts, so single files come before
# their folder. The enemy kind numbers include nothing and are shared by the saved strengths,
# the spawn tables and the enemies, so they sit below the game state. The map of screens and
# the program's app build every screen and the battle: they sit on top, while their headers
# (what the screens and the battle call to move on) stay with the game state.
set(game_tiers
  "enemies/EnemyKind\\.h:0"
  "app/(SceneFlow|GameApp)\\.cpp:6"
  "app/:1"
  "effects/:2"
  "hero/:3"
  "enemies/:4"
  "battle/:5" "screens/:5")
function(game_tier file out)
  set(tier "")
  foreach(entry ${game_tiers})
    if(tier STREQUAL "" AND entry MATCHES "^(.*):([0-9]+)$")
      set(tier_number ${CMAKE_MATCH_2})
      if(file MATCHES "^game/${CMAKE_MATCH_1}")
        set(tier ${tier_number})
      endif()
    endif()
  endforeach()
  set(${out} "${tier}" PARENT_SCOPE)
endfunction()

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
        elseif(layer STREQUAL "engine")
          string(REGEX REPLACE "^engine/([^/]+)/.*" "\\1" from "${file}")
          string(REGEX REPLACE "^engine/([^/]+)/.*" "\\1" to "${header}")
          engine_tier(${from} from_tier)
          engine_tier(${to} to_tier)
          set(excepted FALSE)
          list(LENGTH engine_tier_exceptions n_exceptions)
          if(n_exceptions GREATER 0)
            math(EXPR last "${n_exceptions} - 1")
            foreach(i RANGE 0 ${last} 2)
              math(EXPR j "${i} + 1")
              list(GET engine_tier_exceptions ${i} file_re)
              list(GET engine_tier_exceptions ${j} header_re)
              if(file MATCHES "${file_re}" AND header MATCHES "${header_re}")
                set(excepted TRUE)
              endif()
            endforeach()
          endif()
          if(from_tier STREQUAL "" OR to_tier STREQUAL "")
            list(APPEND faults "${file}: includes \"${header}\" - engine/${from} or engine/${to} has no tier in CheckIncludes.cmake")
          elseif(NOT from STREQUAL to AND NOT to_tier LESS from_tier AND NOT excepted)
            list(APPEND faults "${file}: includes \"${header}\" - engine/${from} sees only the engine folders below it")
          endif()
        elseif(layer STREQUAL "game" AND NOT header MATCHES "^(engine|game)/")
          list(APPEND faults "${file}: includes \"${header}\" - the game includes only engine/ and game/")
        elseif(layer STREQUAL "game" AND header MATCHES "${game_forbidden_engine}")
          list(APPEND faults "${file}: includes the engine backend \"${header}\" - the programs choose backends")
        elseif(layer STREQUAL "game" AND header MATCHES "^game/")
          string(REGEX REPLACE "^game/([^/]+)/.*" "\\1" from "${file}")
          string(REGEX REPLACE "^game/([^/]+)/.*" "\\1" to "${header}")
          game_tier(${file} from_tier)
          game_tier(${header} to_tier)
          if(from_tier STREQUAL "" OR to_tier STREQUAL "")
            list(APPEND faults "${file}: includes \"${header}\" - one of them has no tier in game_tiers of CheckIncludes.cmake")
          elseif(NOT from STREQUAL to AND NOT to_tier LESS from_tier)
            list(APPEND faults "${file}: includes \"${header}\" - game/${from} sees only the game tiers below it")
          endif()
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
