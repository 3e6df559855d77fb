// A package path's initialisation: the "package://<name>/" mesh paths of the
// contact meshes of its system, and of every system below it, become paths
// under the package's directory, before the system snaps and before the
// engine mapping reads them.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <spdlog/spdlog.h>

#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Physics3D/SystemWalk.h"
#include "bundles/Urdf/Urdf.h"

namespace Korvo::Urdf {

namespace {

using Korvo::Physics3D::System;

// The rest of a package path after "package://<name>/", normalised as a
// path inside the package's directory; empty when it would climb out of it.
std::optional<std::string> insidePackage(const std::string& rest) {
    const auto relative = rest.find_first_not_of('/');
    const std::filesystem::path normal =
        std::filesystem::path(relative == std::string::npos ? "" : rest.substr(relative)).lexically_normal();
    if (!normal.empty() && *normal.begin() == "..") {
        return std::nullopt;
    }
    return normal == "." ? std::string() : normal.generic_string();
}

void rewriteMesh(Korvo::Physics3D::Charges::ExternalTriMeshGeometry& mesh, const PackagePath& package) {
    const std::string prefix = "package://" + package.name() + "/";
    const std::string path = mesh.path();
    if (path.compare(0, prefix.size(), prefix) != 0) {
        return;
    }
    const auto rest = insidePackage(path.substr(prefix.size()));
    if (!rest) {
        SPDLOG_WARN("Mesh path {} leaves the directory of package {}; it is left unresolved", path, package.name());
        return;
    }
    mesh.setDynamic("path", Korvo::Core::Any(package.path() + "/" + *rest));
}

void warnAboutDuplicates(const System& system, const PackagePath& package) {
    for (const auto& other : system.getValues<PackagePath>()) {
        if (other.get() != &package && other->name() == package.name()) {
            SPDLOG_WARN("Package path with name {} was defined multiple times: {}:\"{}\"", package.name(),
                        other->getName(), other->path());
        }
    }
}

// Depth first, sub-systems before the system's own bodies. A system reached
// again (a member that refers back to a holder, or one that two hold) is not
// entered twice.
void resolvePackagePaths(const System& root, const PackagePath& package) {
    Korvo::Physics3D::walkSystems(
        root, Korvo::Physics3D::SharedSystems::Once, [](const Korvo::Core::Object&, const auto&) {},
        [&](const Korvo::Core::Object& object, const auto&) {
            const auto& system = static_cast<const System&>(object);
            for (const auto& body : system.getValues<Korvo::Physics3D::Bodies::RigidBody>()) {
                for (const auto& mesh : body->getValues<Korvo::Physics3D::Charges::ExternalTriMeshGeometry>()) {
                    rewriteMesh(*mesh, package);
                }
            }
            warnAboutDuplicates(system, package);
        });
}

}  // namespace

void PackagePath::onInit() {
    if (auto system = std::dynamic_pointer_cast<System>(getOwner())) {
        resolvePackagePaths(*system, *this);
        return;
    }
    SPDLOG_ERROR("When resolving URDF packagepath with name {}, owner of PackagePath is requried to be a "
                 "Physics3D::System",
                 name());
}

}  // namespace Korvo::Urdf
