#pragma once
// Writes the declaration of one generated class into its bundle's header.
// Each part opens with a comment showing what it writes for the test bundle
// whose whole header is tests/golden/Gamma.h.expected.

#include <ostream>

#include "BundleModel.h"

namespace Korvo::BundleGen {

class ClassHeaderEmitter {
public:
    explicit ClassHeaderEmitter(const ClassDecl& decl) : decl(decl) {}

    // The class in its namespace, the parts below in this order.
    void declaration(std::ostream& out) const;

private:
    void getters(std::ostream& out) const;
    void objectOverrides(std::ostream& out) const;
    void natives(std::ostream& out) const;
    void levelHelpers(std::ostream& out) const;
    void fields(std::ostream& out) const;
    void constructorHook(std::ostream& out) const;

    const ClassDecl& decl;
};

}  // namespace Korvo::BundleGen
