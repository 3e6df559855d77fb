#pragma once
// A named engine part that takes part in a simulation, such as a listener.

#include "zan/Object.h"

namespace zan {

class Component : public Object {
public:
    explicit Component(const Name& name = Name());

protected:
    ~Component() override;
};

} // namespace zan
