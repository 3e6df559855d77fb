/*
 * Gives both frame hooks empty bodies, so a derived listener need replace just the one it uses.
 */
#include "zanOSG/ExampleApplicationListener.h"

namespace zanOSG {

ExampleApplicationListener::ExampleApplicationListener() = default;

ExampleApplicationListener::~ExampleApplicationListener() = default;

void ExampleApplicationListener::preFrame(ExampleApplication*) {}

void ExampleApplicationListener::postFrame(ExampleApplication*) {}

} // namespace zanOSG
