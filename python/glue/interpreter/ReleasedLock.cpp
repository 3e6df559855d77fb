/*
 * Lets give() and take() be repeated without harm: `state` is set only while the lock is given up.
 */
#include "ReleasedLock.h"

#include <utility>

#include "InterpreterLock.h"

namespace KorvoGlue {

void ReleasedLock::take() {
    if (state && !InterpreterLock::takeBack(std::exchange(state, nullptr))) {
        InterpreterLock::park();
    }
}

void ReleasedLock::give() {
    if (!state) {
        state = InterpreterLock::giveUp();
    }
}

}  // namespace KorvoGlue
