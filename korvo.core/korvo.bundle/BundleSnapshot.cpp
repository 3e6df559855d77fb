#include "korvo.bundle/BundleSnapshot.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "korvo.analysis/AnalysisContext.h"
#include "korvo.analysis/AnalysisRunner.h"
#include "korvo.analysis/BundleLookup.h"
#include "korvo.analysis/NamespaceIndex.h"
#include "korvo.analysis/NamespaceView.h"
#include "korvo.analysis/SharedDocuments.h"
#include "korvo.bundle/BundleFileReader.h"
#include "korvo.bundle/DocumentParser.h"
#include "korvo.error/ErrorCodes.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo::Bundle {

namespace {

// A load's documents and the shared ones are told apart by their bundle's
// name, and a namespace made of one empty name reads like none.
bool distinctName(const Bundle::BundleConfig& bundle) {
    return !bundle.name.empty() && bundle.name != Bundle::defaultBundleName;
}

bool sameFiles(const std::vector<std::filesystem::path>& a, const std::vector<std::filesystem::path>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.native() == y.native(); });
}

bool sameBundle(const Bundle::BundleConfig& a, const Bundle::BundleConfig& b) {
    return a.name == b.name && a.configPath.native() == b.configPath.native() && sameFiles(a.files, b.files) &&
           a.dependencies == b.dependencies;
}

// The namespace-qualified name a top-level member of a document without
// namespace is counted under, as the analysis counts it once bound.
std::string qualifiedName(const NodePtr& member) {
    if (auto model = member->asModelDeclaration()) {
        return model->getName();
    }
    if (auto assignment = member->asVarAssignment()) {
        const auto& segments = assignment->getTargetSegments();
        return segments.size() == 1 ? "." + segments.front().lexeme : std::string();
    }
    return std::string();
}

// A model that is not constant, which a lookup for a variable or a
// constant model reads as none.
bool isPlainModel(const Node& member) {
    return member.isModelDeclaration() && !static_cast<const ModelDeclaration&>(member).isConst();
}

}  // namespace

BundleSnapshot::BundleSnapshot(FoundBundles found) : bundles(std::move(found)) {
    Bundle::BundleConfig everything{Bundle::defaultBundleName, {}, {}, {}};
    for (const auto& bundle : *bundles) {
        everything.dependencies.push_back(bundle.name);
    }
    BundleFileReader::read(*bundles, everything, records);
    for (const auto& record : records) {
        stamps.add(record->path);
    }
    analyse();
}

BundleSnapshot::~BundleSnapshot() = default;

// The documents go through the passes a load runs, in the same order, up to
// the expression types; the symbol tree belongs to each load's model. Every
// name looked up from a namespace is kept, to tell which top-level names of
// a load's own documents would have changed what these documents found.
void BundleSnapshot::analyse() {
    auto reporter = std::make_shared<ErrorReporter>();
    const auto imports = DocumentParser::parseAll(records, *reporter);
    analysis = std::make_shared<Analysis::AnalysisContext>(Analysis::BundleLookup::group(records), reporter);
    analysis->recordNames();
    std::vector<DocPtr> documents;
    for (const auto& record : records) {
        documents.push_back(record->document);
    }
    Analysis::AnalysisRunner(analysis, documents, reporter).run(Analysis::AnalysisStage::ExpressionTypes);
    shared = analysis->shareAnalysedDocuments();

    // A name kept already, with its form without the leading dot, needs no
    // second look from another namespace.
    const auto& index = shared->getIndex();
    auto keepYielding = [&](const Analysis::NamespaceView& view, const std::set<std::string>& names,
                            std::unordered_set<std::string>& yielding) {
        for (const auto& name : names) {
            if (yielding.count(name) != 0 &&
                (name.empty() || name.front() != '.' || yielding.count(name.substr(1)) != 0)) {
                continue;
            }
            if (index->yieldsToTopLevel(view.getNamespace(), name)) {
                yielding.insert(name);
                if (!name.empty() && name.front() == '.') {
                    yielding.insert(name.substr(1));
                }
            }
        }
    };
    // Documents of one namespace share its view: each view is read once.
    std::unordered_set<const Analysis::NamespaceView*> read;
    for (const auto& document : documents) {
        auto view = shared->viewOf(document->getNamespace());
        if (!read.insert(view.get()).second) {
            continue;
        }
        view->recordNames(false);
        keepYielding(*view, view->recordedNames(), yieldingNames);
        keepYielding(*view, view->recordedNamesForModels(), namesYieldingToModels);
    }
    for (const auto& [name, count] : Analysis::AnalysisContext::countSymbols(documents)) {
        symbolNames.insert(name);
    }
    clean = imports.empty() && reporter->getErrorCount() == 0 &&
            std::all_of(bundles->begin(), bundles->end(), distinctName);
    SPDLOG_DEBUG("Analysed {} bundle documents to share: {}", records.size(), clean ? "shareable" : "not shareable");
}

bool BundleSnapshot::covers(const FoundBundles& found) const {
    return found == bundles || std::equal(bundles->begin(), bundles->end(), found->begin(), found->end(), sameBundle);
}

std::vector<std::shared_ptr<DocumentContext>> BundleSnapshot::freshRecords() const {
    std::vector<std::shared_ptr<DocumentContext>> fresh;
    fresh.reserve(records.size());
    for (const auto& record : records) {
        fresh.push_back(DocumentContext::create(record->bundle, record->path, record->source, nullptr));
    }
    return fresh;
}

std::unique_ptr<BundleSnapshot::Lease> BundleSnapshot::tryLease(const std::shared_ptr<BundleSnapshot>& snapshot) {
    if (!snapshot->clean || snapshot->leased.exchange(true)) {
        return nullptr;
    }
    return std::make_unique<Lease>(snapshot);
}

BundleSnapshot::Lease::Lease(std::shared_ptr<BundleSnapshot> snapshot) : snapshot(std::move(snapshot)) {}

BundleSnapshot::Lease::~Lease() {
    if (watched) {
        for (const auto& error : watched->getErrors()) {
            if (error->getErrorCode() == SemanticError::CircularDependency) {
                snapshot->spoiled = true;
            }
        }
    }
    snapshot->shared->restoreLookups();
    snapshot->leased = false;
}

bool BundleSnapshot::Lease::admits(const std::vector<DocPtr>& own, bool nestedDeclarationsAllowed) const {
    if (!nestedDeclarationsAllowed) {
        return false;
    }
    for (const auto& document : own) {
        if (!document || !document->getNamespace().empty() || document->hasNsCache()) {
            return false;
        }
        for (const auto& member : document->getMembers()) {
            if (!member) {
                return false;
            }
            const auto& yielding = isPlainModel(*member) ? snapshot->namesYieldingToModels : snapshot->yieldingNames;
            if (member->isOperatorOverload() || yielding.count(Analysis::NamespaceIndex::cacheName(member)) != 0 ||
                snapshot->symbolNames.count(qualifiedName(member)) != 0) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace Korvo::Bundle
