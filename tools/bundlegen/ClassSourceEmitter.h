#pragma once
// Writes the definitions of one generated class into its bundle's source:
// factory, constructor, getters, name-based access, member listings,
// initialisation, the references a tree's handle walks, method dispatch, and
// the bodies of the natives the generator makes. Each part opens with a
// comment showing what it writes for the test bundle whose whole source is
// tests/golden/bundle.cpp.expected.

#include <ostream>
#include <string>

#include "BundleModel.h"
#include "ClassIndex.h"

namespace Korvo::BundleGen {

class ClassSourceEmitter {
public:
    ClassSourceEmitter(const ClassDecl& decl, const ClassIndex& index);

    // The class's namespace holding the parts below, in this order.
    void definitions(std::ostream& out) const;

private:
    void factory(std::ostream& out) const;
    void constructor(std::ostream& out) const;
    void getters(std::ostream& out) const;
    void getDynamic(std::ostream& out) const;
    void objectAt(std::ostream& out) const;
    void setDynamic(std::ostream& out) const;
    void extractEntries(std::ostream& out) const;
    void extractObjectFields(std::ostream& out) const;
    void initialisation(std::ostream& out) const;
    void references(std::ostream& out) const;
    void methodDispatch(std::ostream& out) const;
    void storingMethods(std::ostream& out) const;

    const ClassDecl& decl;
    const ClassIndex& index;
    const std::string& C;  // the class name, as the written code has it
    std::string base;      // the C++ base class
};

}  // namespace Korvo::BundleGen
