#pragma once
// Reads a scene file (".zan" or ".azan", the engine's JSON scene format;
// zan/README.md describes it) into a simulation and an assembly. The
// selection says what to take: SELECT_ASSEMBLY the bodies, geometries,
// constraints, observer frames and sub-assemblies (into `assembly`, which
// also takes the file's assembly name, UUID and placement), SELECT_MATERIALS
// the materials and contact materials, SELECT_COLLISION_GROUPS the disabled
// group pairs (both into `simulation`). A file that cannot be read (it must
// be a regular file of at most 256 MiB), is not valid JSON, or holds a value
// of the wrong kind, one the engine does not take, or an unknown kind or
// object, is logged and changes nothing; the result is then false.

#include <string>

namespace zanSDK {
class Simulation;
class Assembly;
} // namespace zanSDK

namespace zanIO {

enum Selection : unsigned {
    SELECT_ASSEMBLY = 1,
    SELECT_MATERIALS = 4,
    SELECT_COLLISION_GROUPS = 8,
    SELECT_ALL = SELECT_ASSEMBLY | SELECT_MATERIALS | SELECT_COLLISION_GROUPS
};

bool readFile(const std::string& path, zanSDK::Simulation* simulation, zanSDK::Assembly* assembly,
              unsigned selection = SELECT_ALL);
// As above; on false, why the file was not read is in `error` as well.
bool readFile(const std::string& path, zanSDK::Simulation* simulation, zanSDK::Assembly* assembly,
              unsigned selection, std::string& error);

} // namespace zanIO
