#pragma once
// Makes new UUIDs (version 4 layout). They come from one process-wide
// sequence, so every generator yields fresh values and a program that creates
// its objects in the same order gets the same UUIDs on every run.

#include "zan/Uuid.h"

namespace zan {

class UuidGenerator {
public:
    Uuid generate();
};

} // namespace zan
