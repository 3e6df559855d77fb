#pragma once
// The engine-layer error codes that the mapping reports; their texts stand
// beside them in ZANKorvoErrors.def.

namespace KorvoZan {

#define ZANKORVO_ERROR(Name, Code, Text) Name = Code,
enum ZANKorvoError : unsigned long {
#include "korvo.zan/ZANKorvoErrors.def"
};
#undef ZANKORVO_ERROR

}  // namespace KorvoZan
