#pragma once
// Something that acts between bodies, known by its name.

#include "zan/Object.h"

namespace zan {

class Interaction : public Object {
public:
    explicit Interaction(const Name& name = Name());

protected:
    ~Interaction() override;
};

} // namespace zan
