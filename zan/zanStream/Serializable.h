#pragma once
// Root of every engine object: its UUID, made fresh at construction (a copy
// gets a fresh one too) and replaceable, e.g. by the scene reader.

#include "zan/Uuid.h"

namespace zanStream {

class Serializable {
public:
    Serializable();
    Serializable(const Serializable& other);
    Serializable& operator=(const Serializable& other);
    virtual ~Serializable();

    const zan::Uuid& getUuid() const { return uuid_; }
    void setUuid(const zan::Uuid& uuid) { uuid_ = uuid; }

private:
    zan::Uuid uuid_;
};

} // namespace zanStream
