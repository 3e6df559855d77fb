#pragma once
// A reference-counted engine object with a name.

#include "zan/Name.h"
#include "zan/Referenced.h"

namespace zan {

class Object : public Referenced {
public:
    explicit Object(const Name& name = Name());

    void setName(const Name& name) { name_ = name; }
    const Name& getName() const { return name_; }

protected:
    ~Object() override;

private:
    Name name_;
};

} // namespace zan
