# The layers' include roots. Code names its headers from the top of the tree
# ("engine/core/Node.h"), so each layer gets a root of its own in the build tree that holds a
# link to its folder and nothing else: a target sees only the layers it links, and an
# include of a layer above it is not found. engine/ sees engine/; game/ sees engine/ and
# game/; platform/ sees all three; the tests see their own tree besides the layers they link.
set(MB_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layer-roots)
foreach(layer engine game platform tests)
  file(MAKE_DIRECTORY ${MB_LAYER_ROOTS}/${layer})
  if(NOT EXISTS ${MB_LAYER_ROOTS}/${layer}/${layer})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${layer} ${MB_LAYER_ROOTS}/${layer}/${layer} SYMBOLIC)
  endif()
endforeach()

# `target` sees `layer` (and, through PUBLIC, whatever links it does too).
function(mb_layer_root target scope layer)
  target_include_directories(${target} ${scope} ${MB_LAYER_ROOTS}/${layer})
endfunction()

# What the engine's backends build on. The engine links them PRIVATE, so their headers stay
# out of the game's reach; the programs in platform/ and the engine's backend tests link this.
add_library(mb_backend_libs INTERFACE)
target_link_libraries(mb_backend_libs INTERFACE
  chipmunk::chipmunk ZLIB::ZLIB SDL2::SDL2 SDL2_image::SDL2_image SDL2_mixer::SDL2_mixer
  SDL2_ttf::SDL2_ttf)
