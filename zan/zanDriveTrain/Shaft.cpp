/*
 * Defines the shaft's defaulted constructor and destructor; its behaviour is inherited.
 */
#include "zanDriveTrain/Shaft.h"

namespace zanDriveTrain {

Shaft::Shaft() = default;

Shaft::~Shaft() = default;

} // namespace zanDriveTrain
