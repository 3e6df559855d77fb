#include "BundleEmitter.h"

#include <sstream>

#include "ClassHeaderEmitter.h"
#include "ClassSourceEmitter.h"
#include "NativeEntryEmitter.h"
#include "RegistrationEmitter.h"
#include "SchemeNames.h"

namespace Korvo::BundleGen {

std::string BundleEmitter::header() const {
    std::ostringstream out;
    out << "#pragma once\n" << generatedNotice(bundle) << "\n";
    headerIncludes(out);
    forwardDeclarations(out);
    for (const ClassDecl* decl : ClassIndex::basesFirst(bundle.classes)) {
        ClassHeaderEmitter(*decl).declaration(out);
    }
    NativeEntryEmitter(bundle).operatorDeclarations(out);
    RegistrationEmitter(bundle, index).declarations(out);
    return out.str();
}

std::string BundleEmitter::source() const {
    std::ostringstream out;
    out << generatedNotice(bundle) << "\n";
    sourceIncludes(out);
    RegistrationEmitter(bundle, index).methodTables(out);
    for (const auto& decl : bundle.classes) {
        ClassSourceEmitter(decl, index).definitions(out);
    }
    NativeEntryEmitter(bundle).entries(out);
    RegistrationEmitter(bundle, index).definitions(out);
    return out.str();
}

// #include <memory>
// ... <string>, <string_view>, <utility>, <vector>
//
// #include "bundles/BundleSupport.h"
// #include "bundles/Alpha/Alpha.h"       (a bundle this one builds on)
void BundleEmitter::headerIncludes(std::ostream& out) const {
    out << "#include <memory>\n#include <string>\n#include <string_view>\n#include <utility>\n#include <vector>\n\n";
    out << "#include \"bundles/BundleSupport.h\"\n";
    for (const auto& dependency : bundle.dependencies) {
        out << "#include \"bundles/" << dependency << "/" << dependency << ".h\"\n";
    }
    out << "\n";
}

// Every class, so that members may name classes declared after them:
// namespace Korvo::Gamma {
// class Tile;
// }
void BundleEmitter::forwardDeclarations(std::ostream& out) const {
    for (const auto& decl : bundle.classes) {
        out << "namespace " << namespaceOf(decl) << " {\nclass " << decl.name << ";\n}\n";
    }
}

// #include "bundles/Gamma/Gamma.h"
//
// using ::Korvo::Core::Any;
// ... Object, and the helpers narrowAll, toObject and wrap of BundleSupport.h
void BundleEmitter::sourceIncludes(std::ostream& out) const {
    out << "#include \"bundles/" << bundle.name << "/" << bundle.name << ".h\"\n\n";
    out << "using ::Korvo::Core::Any;\nusing ::Korvo::Core::Object;\n";
    out << "using ::Korvo::Bundles::Internal::narrow;\nusing ::Korvo::Bundles::Internal::narrowAll;\nusing ::Korvo::Bundles::Internal::toObject;\n";
    out << "using ::Korvo::Bundles::Internal::wrap;\n\n";
}

}  // namespace Korvo::BundleGen
