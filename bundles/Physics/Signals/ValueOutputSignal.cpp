// A measured quantity from one output: made from a plain number or vector,
// read back only as the quantity it was made as.

#include <stdexcept>
#include <string>

#include "bundles/Physics/Physics.h"

namespace Korvo::Physics::Signals {

namespace {

// The held value as class V, or the reader's failure naming V's key.
template <typename V>
std::shared_ptr<V> held(const std::shared_ptr<Value>& value, const char* key) {
    // The class of the held object decides, not its number or vector. The cast also accepts a
    // class derived from V, and gives null both for another class and for an empty value.
    auto typed = std::dynamic_pointer_cast<V>(value);
    if (!typed) {
        // The key appears only in this message, for instance "Value is not a
        // Physics::Signals::RealValue!". It is not derived from V, so each reader has to pass the
        // text that matches its template argument.
        throw std::runtime_error(std::string("Value is not a ") + key + "!");
    }
    // The result shares ownership with the signal, so the object stays alive while the reader
    // calls value() on it.
    return typed;
}

}  // namespace

// The wrapper class chosen here is what asAngle later looks for. The number itself carries no unit
// or kind, so picking the right factory is what gives it a meaning.
std::shared_ptr<ValueOutputSignal> ValueOutputSignal::fromAngle(double v, std::shared_ptr<Output> source) {
    return create(AngleValue::create(v), std::move(source));
}

// Makes the one-axis kind, which is read back with asAngularVelocity1D; the vector kind has its
// own factory and reader.
std::shared_ptr<ValueOutputSignal> ValueOutputSignal::fromAngularVelocity(double v, std::shared_ptr<Output> source) {
    return create(AngularVelocity1DValue::create(v), std::move(source));
}

// The source is moved into create, here and in the other factories, which spares a reference count
// update; the caller's own pointer is untouched because the parameter is a copy.
std::shared_ptr<ValueOutputSignal> ValueOutputSignal::fromDistance(double v, std::shared_ptr<Output> source) {
    return create(DistanceValue::create(v), std::move(source));
}

std::shared_ptr<ValueOutputSignal> ValueOutputSignal::fromForce1D(double v, std::shared_ptr<Output> source) {
    return create(Force1DValue::create(v), std::move(source));
}

std::shared_ptr<ValueOutputSignal> ValueOutputSignal::fromVelocity1D(double v, std::shared_ptr<Output> source) {
    return create(Velocity1DValue::create(v), std::move(source));
}

// A torque and a force made from the same number differ only in their wrapper class, so a new
// quantity needs its own class, factory and reader.
std::shared_ptr<ValueOutputSignal> ValueOutputSignal::fromTorque1D(double v, std::shared_ptr<Output> source) {
    return create(Torque1DValue::create(v), std::move(source));
}

std::shared_ptr<ValueOutputSignal> ValueOutputSignal::fromAcceleration3D(std::shared_ptr<Math::Vec3> v,
                                                                         std::shared_ptr<Output> source) {
    return create(Acceleration3DValue::create(std::move(v)), std::move(source));
}

// The wrapper shares v instead of copying it, so a vector passed in here is the same object that
// the signal's value holds.
std::shared_ptr<ValueOutputSignal> ValueOutputSignal::fromAngularAcceleration3D(std::shared_ptr<Math::Vec3> v,
                                                                                std::shared_ptr<Output> source) {
    return create(AngularAcceleration3DValue::create(std::move(v)), std::move(source));
}

// Takes all three components at once, where fromAngularVelocity takes a single number.
std::shared_ptr<ValueOutputSignal> ValueOutputSignal::fromAngularVelocity3D(std::shared_ptr<Math::Vec3> v,
                                                                            std::shared_ptr<Output> source) {
    return create(AngularVelocity3DValue::create(std::move(v)), std::move(source));
}

std::shared_ptr<ValueOutputSignal> ValueOutputSignal::fromForce3D(std::shared_ptr<Math::Vec3> v,
                                                                  std::shared_ptr<Output> source) {
    return create(Force3DValue::create(std::move(v)), std::move(source));
}

std::shared_ptr<ValueOutputSignal> ValueOutputSignal::fromTorque3D(std::shared_ptr<Math::Vec3> v,
                                                                   std::shared_ptr<Output> source) {
    return create(Torque3DValue::create(std::move(v)), std::move(source));
}

std::shared_ptr<ValueOutputSignal> ValueOutputSignal::fromVelocity3D(std::shared_ptr<Math::Vec3> v,
                                                                     std::shared_ptr<Output> source) {
    return create(Velocity3DValue::create(std::move(v)), std::move(source));
}

std::shared_ptr<ValueOutputSignal> ValueOutputSignal::fromPosition3D(std::shared_ptr<Math::Vec3> v,
                                                                     std::shared_ptr<Output> source) {
    return create(Position3DValue::create(std::move(v)), std::move(source));
}

// The vector is shared with the caller, as for angular acceleration. An empty v is accepted, and
// the wrapper is still created around it.
std::shared_ptr<ValueOutputSignal> ValueOutputSignal::fromRPY(std::shared_ptr<Math::Vec3> v,
                                                              std::shared_ptr<Output> source) {
    return create(RPYvalue::create(std::move(v)), std::move(source));
}

// Does not throw: an empty value or one of another class gives false. Callers can use it to decide
// whether asReal will succeed.
bool ValueOutputSignal::isReal() const { return std::dynamic_pointer_cast<RealValue>(value_) != nullptr; }

// Asks for RealValue instead of one quantity, so it accepts whatever class derives from it. Use
// the specific readers below when the kind of quantity matters.
double ValueOutputSignal::asReal() const { return held<RealValue>(value_, "Physics::Signals::RealValue")->value(); }

// The vector counterpart of asReal: it succeeds for a held Vec3Value or a class derived from it,
// and throws otherwise.
std::shared_ptr<Math::Vec3> ValueOutputSignal::asVec3() const {
    return held<Vec3Value>(value_, "Physics::Signals::Vec3Value")->value();
}

// Throws std::runtime_error if the signal holds something else, as do the readers that follow; no
// conversion between quantities is tried.
double ValueOutputSignal::asAngle() const { return held<AngleValue>(value_, "Physics::Signals::AngleValue")->value(); }

double ValueOutputSignal::asAngularVelocity1D() const {
    return held<AngularVelocity1DValue>(value_, "Physics::Signals::AngularVelocity1DValue")->value();
}

// Pairs with fromDistance. A three-component position is a separate class, read with asPosition3D.
double ValueOutputSignal::asDistance() const {
    return held<DistanceValue>(value_, "Physics::Signals::DistanceValue")->value();
}

double ValueOutputSignal::asForce1D() const {
    return held<Force1DValue>(value_, "Physics::Signals::Force1DValue")->value();
}

double ValueOutputSignal::asVelocity1D() const {
    return held<Velocity1DValue>(value_, "Physics::Signals::Velocity1DValue")->value();
}

double ValueOutputSignal::asTorque1D() const {
    return held<Torque1DValue>(value_, "Physics::Signals::Torque1DValue")->value();
}

// The check covers the wrapper class only; held does not look at whether the vector inside is
// empty.
std::shared_ptr<Math::Vec3> ValueOutputSignal::asAcceleration3D() const {
    return held<Acceleration3DValue>(value_, "Physics::Signals::Acceleration3DValue")->value();
}

std::shared_ptr<Math::Vec3> ValueOutputSignal::asAngularAcceleration3D() const {
    return held<AngularAcceleration3DValue>(value_, "Physics::Signals::AngularAcceleration3DValue")->value();
}

std::shared_ptr<Math::Vec3> ValueOutputSignal::asAngularVelocity3D() const {
    return held<AngularVelocity3DValue>(value_, "Physics::Signals::AngularVelocity3DValue")->value();
}

std::shared_ptr<Math::Vec3> ValueOutputSignal::asForce3D() const {
    return held<Force3DValue>(value_, "Physics::Signals::Force3DValue")->value();
}

std::shared_ptr<Math::Vec3> ValueOutputSignal::asTorque3D() const {
    return held<Torque3DValue>(value_, "Physics::Signals::Torque3DValue")->value();
}

std::shared_ptr<Math::Vec3> ValueOutputSignal::asVelocity3D() const {
    return held<Velocity3DValue>(value_, "Physics::Signals::Velocity3DValue")->value();
}

std::shared_ptr<Math::Vec3> ValueOutputSignal::asPosition3D() const {
    return held<Position3DValue>(value_, "Physics::Signals::Position3DValue")->value();
}

// Needs an RPYvalue: a signal made by fromPosition3D also carries three numbers, but under a
// different wrapper class.
std::shared_ptr<Math::Vec3> ValueOutputSignal::asRPY() const {
    return held<RPYvalue>(value_, "Physics::Signals::RPYvalue")->value();
}

}  // namespace Korvo::Physics::Signals
