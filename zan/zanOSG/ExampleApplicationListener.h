#pragma once
// Told of every frame of an ExampleApplication: preFrame before the frame's
// step, postFrame after it. Both do nothing unless replaced. The
// application holds its listeners by reference count.

#include "zan/Referenced.h"
#include "zan/ref_ptr.h"

namespace zanOSG {

class ExampleApplication;

class ExampleApplicationListener : public zan::Referenced {
public:
    ExampleApplicationListener();

    virtual void preFrame(ExampleApplication* app);
    virtual void postFrame(ExampleApplication* app);

protected:
    ~ExampleApplicationListener() override;
};

using ExampleApplicationListenerRef = zan::ref_ptr<ExampleApplicationListener>;

} // namespace zanOSG
