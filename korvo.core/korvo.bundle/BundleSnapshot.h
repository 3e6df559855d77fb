#pragma once
// Every model file of the bundles along a bundle path, read, parsed and
// analysed on their own, once, for the loads of model text that come after:
// such a load parses and analyses only its own documents and shares these,
// when the analysis shows that its documents change nothing of theirs. One
// load at a time shares them; its lookups are layered over theirs, and put
// back when the load's context goes.

#include <atomic>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "korvo.bundle/FileStamps.h"
#include "korvo.nodes/BundleConfig.h"
#include "korvo.nodes/DocumentContext.h"
#include "korvo.nodes/NodePtrs.h"

namespace Korvo {
class ErrorReporter;
namespace Analysis {
class AnalysisContext;
class SharedDocuments;
}  // namespace Analysis
}  // namespace Korvo

namespace Korvo::Bundle {

// The bundles found along a bundle path, shared by the loads that find the same.
using FoundBundles = std::shared_ptr<const std::vector<Bundle::BundleConfig>>;

class BundleSnapshot {
public:
    // Reads every file of the bundles, in their order, parses and analyses
    // them. Throws what reading a file throws.
    explicit BundleSnapshot(FoundBundles bundles);
    // Unbinds the documents: a load's objects that still point into them
    // keep what they point at.
    ~BundleSnapshot();

    BundleSnapshot(const BundleSnapshot&) = delete;
    BundleSnapshot& operator=(const BundleSnapshot&) = delete;

    // The same bundles, with the same files.
    bool covers(const FoundBundles& found) const;
    // None of the files changed since they were read.
    bool current() const { return stamps.unchanged(); }
    bool trusted() const { return stamps.trusted(); }
    // Analysed without any error or import, under bundle names that no
    // load's own documents can have: only then are the documents shared.
    bool shareable() const { return clean; }
    // Marked by a load after which the documents may not be as analysed.
    bool stale() const { return spoiled; }

    // New records of the same files, with their text and no syntax tree.
    std::vector<std::shared_ptr<DocumentContext>> freshRecords() const;

    // What one load holds while it shares the documents.
    class Lease {
    public:
        explicit Lease(std::shared_ptr<BundleSnapshot> snapshot);
        // Gives the documents their own lookups back; a load that reported a
        // circular dependency may have marked shared nodes invalid, so the
        // snapshot goes stale then.
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        // The analysed records, in the order a load reads them.
        const std::vector<std::shared_ptr<DocumentContext>>& records() const { return snapshot->records; }
        const std::shared_ptr<Analysis::SharedDocuments>& shared() const { return snapshot->shared; }
        // Whether analysing the load's own documents before the shared ones
        // would leave every result of theirs as it is: the own documents
        // have no namespace, no cache of lookups, no operator and no top-level
        // name that a shared document looked up without finding it nearer, or
        // that one of them declares. A model that is not constant may take a
        // name that shared documents looked up only for a variable or a
        // constant model and found none.
        bool admits(const std::vector<DocPtr>& own, bool nestedDeclarationsAllowed) const;
        void watch(std::shared_ptr<ErrorReporter> reporter) { watched = std::move(reporter); }

    private:
        std::shared_ptr<BundleSnapshot> snapshot;
        std::shared_ptr<ErrorReporter> watched;
    };

    // The lease, unless another load holds it.
    static std::unique_ptr<Lease> tryLease(const std::shared_ptr<BundleSnapshot>& snapshot);

private:
    void analyse();

    FoundBundles bundles;
    Bundle::FileStamps stamps;
    std::vector<std::shared_ptr<DocumentContext>> records;
    std::shared_ptr<Analysis::AnalysisContext> analysis;
    std::shared_ptr<Analysis::SharedDocuments> shared;
    std::unordered_set<std::string> yieldingNames;
    std::unordered_set<std::string> namesYieldingToModels;  // the ones a plain model could change
    std::unordered_set<std::string> symbolNames;
    bool clean = false;
    std::atomic<bool> leased{false};
    std::atomic<bool> spoiled{false};
};

}  // namespace Korvo::Bundle
