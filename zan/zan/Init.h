#pragma once
// The engine's run state. The engine is usable from the start; shutdown()
// marks it shut down, as at the end of a program, and init() brings it back.

namespace zan {

void init();
void shutdown();
bool isShutdown();

// Initialises the engine for the lifetime of the object.
class AutoInit {
public:
    AutoInit() { init(); }
    ~AutoInit() { shutdown(); }
    AutoInit(const AutoInit&) = delete;
    AutoInit& operator=(const AutoInit&) = delete;
};

} // namespace zan
