# Compiles a probe file with the exact command the build uses for a file of the given layer
# (taken from compile_commands.json), once as it is and once with MB_PROBE_FORBIDDEN defined,
# which adds one include the layer must not see. The first must compile (so the probe itself
# is sound), the second must fail, and fail on that include.
# Run as: cmake -DDB=compile_commands.json -DLIKE=game/app/Global.cpp -DPROBE=probe.cpp
#   -DEXPECT=<regex of the compiler's complaint> -P CompileProbe.cmake
file(READ ${DB} db)
string(JSON count LENGTH ${db})
math(EXPR last "${count} - 1")
set(command "")
foreach(i RANGE ${last})
  string(JSON file GET ${db} ${i} file)
  if(file MATCHES "/${LIKE}$")
    string(JSON command GET ${db} ${i} command)
    string(JSON directory GET ${db} ${i} directory)
    break()
  endif()
endforeach()
if(NOT command)
  message(FATAL_ERROR "${LIKE} is not in ${DB}")
endif()

# The same command without its output and source, checking syntax only.
separate_arguments(args UNIX_COMMAND "${command}")
set(kept "")
set(skip FALSE)
foreach(a ${args})
  if(skip)
    set(skip FALSE)
  elseif(a STREQUAL "-o" OR a STREQUAL "-c" OR a STREQUAL "-MF" OR a STREQUAL "-MT")
    set(skip TRUE)
  elseif(NOT a STREQUAL "-MD")
    list(APPEND kept "${a}")
  endif()
endforeach()

execute_process(COMMAND ${kept} -fsyntax-only -c ${PROBE}
  WORKING_DIRECTORY ${directory} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The probe does not compile even without the forbidden include:\n${err}")
endif()
execute_process(COMMAND ${kept} -DMB_PROBE_FORBIDDEN -fsyntax-only -c ${PROBE}
  WORKING_DIRECTORY ${directory} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "${PROBE} compiled with the forbidden include, with the flags of ${LIKE}")
endif()
if(NOT err MATCHES "${EXPECT}")
  message(FATAL_ERROR "The probe failed, but not on the forbidden include:\n${err}")
endif()
message(STATUS "The forbidden include fails with the flags of ${LIKE}")
