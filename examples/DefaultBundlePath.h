#pragma once
// The bundle path of a program whose command line names none: the
// environment's KORVO_BUNDLE_PATH when it is set; else the standard bundles
// installed beside the program (<prefix>/share/korvo/bundles for
// <prefix>/bin/<program>); else those of the source tree it was built from.

#include <string>

namespace KorvoExamples {

std::string defaultBundlePath();

}  // namespace KorvoExamples
