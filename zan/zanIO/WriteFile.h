#pragma once
// Writes a scene file (".zan" or ".azan", the JSON that readFile reads):
// the simulation's materials, contact materials and disabled group pairs
// and the assembly's content, as SceneWriter words them. Either may be
// null. A file that cannot be written is logged; the result is then false.

#include <string>

namespace zanSDK {
class Simulation;
class Assembly;
} // namespace zanSDK

namespace zanIO {

bool writeFile(const std::string& path, const zanSDK::Simulation* simulation, const zanSDK::Assembly* assembly);

} // namespace zanIO
