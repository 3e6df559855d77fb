#pragma once
// The source tree's standard bundles, the bundle path the engine-layer tests
// load their models along.

#include <string>

namespace KorvoTest {

inline const std::string bundles = std::string(KORVO_SOURCE_DIR) + "/bundles";

}  // namespace KorvoTest
