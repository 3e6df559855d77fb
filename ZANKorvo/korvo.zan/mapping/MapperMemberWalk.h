#pragma once
// How the passes walk a system's members: each building block runs under a
// guard, so an exception it throws becomes an error at the member's position
// instead of ending the load. Included by the sources of the passes only.

#include <exception>

#include "bundles/Physics3D/Physics3D.h"
#include "korvo.runtime/Object.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"

namespace KorvoZan {

template <typename Block>
void KorvoToZanMapper::guarded(const Korvo::Core::Object& object, Block&& block) {
    try {
        block();
    } catch (const std::exception& error) {
        reportBlockFailure(object, error.what());
    } catch (...) {
        reportBlockFailure(object, "unknown exception");
    }
}

// Each member of class T, as Object::getValues lists them.
template <typename T, typename Map>
void KorvoToZanMapper::forEachValue(const Korvo::Core::Object& owner, Map&& map) {
    for (const auto& member : member_lists.valuesOfClass<T>(owner)) {
        guarded(*member, [&] { map(member); });
    }
}

// Each (member name, member) of class T, as Object::getEntries lists them.
template <typename T, typename Map>
void KorvoToZanMapper::forEachEntry(const Korvo::Core::Object& owner, Map&& map) {
    for (const auto& entry : member_lists.entriesOfClass<T>(owner)) {
        // Named copies: C++17 lambdas cannot capture structured bindings.
        const auto& name = entry.first;
        const auto& member = entry.second;
        guarded(*member, [&] { map(name, member); });
    }
}

// Each member system that pass 1 gave an assembly, with that assembly,
// guarded as a building block of its own.
template <typename Visit>
void KorvoToZanMapper::forEachMemberSystem(const Korvo::Physics3D::System& system, Visit&& visit) {
    for (const auto& member : member_lists.valuesOfClass<Korvo::Physics3D::System>(system)) {
        if (auto assembly = system_to_assembly.find(member)) {
            guarded(*member, [&] { visit(member, assembly); });
        }
    }
}

}  // namespace KorvoZan
