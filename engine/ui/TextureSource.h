#pragma once
// Where a widget's picture comes from: a picture file by its content path, or a frame of a
// sprite sheet already registered in the frame cache.
namespace mb {

enum class TextureSource { File, Sheet };

}  // namespace mb
