#pragma once
// How the scene export writes a triangle mesh: into an .obj file referred to
// by path, as vertices and indices in the model, or as a bare geometry whose
// "uuid" annotation names the engine shape left in a shape cache.

namespace KorvoZan {

enum class ZanToKorvoTrimeshMode { OBJ_EXPORT = 0, INLINE = 1, CACHED = 2 };

}  // namespace KorvoZan
