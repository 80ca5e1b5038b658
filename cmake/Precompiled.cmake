# Precompiled headers: the JSON library and the test framework are the heaviest headers the
# project includes, and nearly every file includes one of them. Parsing them once per target
# instead of once per file roughly halves the build on a two-core machine.
function(mb_precompile target)
  if(NOT MB_PCH)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE
    <nlohmann/json.hpp> <algorithm> <cstdint> <functional> <map> <memory> <string> <vector>)
endfunction()

function(mb_precompile_test target)
  if(NOT MB_PCH)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <nlohmann/json.hpp> <algorithm> <cstdint> <functional> <map> <memory>
    <string> <vector>)
endfunction()
