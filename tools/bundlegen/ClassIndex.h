#pragma once
// The classes a bundle's generated code names, by key: the bundle's own and
// those of the bundles it builds on. Answers what the emitters ask about a
// class's chain of bases.

#include <map>
#include <string>
#include <vector>

#include "BundleModel.h"

namespace Korvo::BundleGen {

// A member as a class answers it: the declaration of the most-derived level
// that declares it, and that level's key.
struct ChainMember {
    MemberDecl member;
    std::string levelKey;
};

class ClassIndex {
public:
    explicit ClassIndex(const BundleModel& bundle);

    // Throws std::runtime_error for a key that names no class of the bundle
    // or of the bundles it builds on.
    const ClassDecl& classOf(const std::string& key) const;

    // The members of every level of the class, by name in byte-wise order: a
    // re-declared member once, as its deepest level declares it.
    std::map<std::string, ChainMember> chainMembers(const ClassDecl& decl) const;

    // The classes in their order, except that each comes after its base when
    // the base is one of them, as C++ declarations need.
    static std::vector<const ClassDecl*> basesFirst(const std::vector<ClassDecl>& classes);

private:
    std::map<std::string, const ClassDecl*> classes;
};

}  // namespace Korvo::BundleGen
