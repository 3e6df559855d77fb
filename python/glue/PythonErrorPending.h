#pragma once

namespace KorvoGlue {

// Thrown by glue code that has set the current Python error (a held
// KeyboardInterrupt, a signal handler's exception): the bound function
// returns to Python with that error. Not a std::exception, so that no
// handler of native errors words it anew.
struct PythonErrorPending {};

}  // namespace KorvoGlue
