#pragma once
// Where the bundle documents of one loading context come from, chosen in
// this one place and held here until the context goes:
// - lent by the bundle cache, analysed already (a BundleSnapshot::Lease),
//   when the context's first parse is of model text, which reads every
//   bundle found, and no other load holds them; the context's first
//   analysis then shares them, if its own documents change nothing of
//   theirs, or gives them back and parses their texts itself;
// - the cache's texts of them, parsed by the context, when another load
//   holds the analysed ones or they may not be shared;
// - their files otherwise: with the cache off, for a model file in a
//   bundle, and for every later parse, which reads only the files that the
//   context does not hold yet.
// The bundle records that the parser and the analysis read lie in the
// libraries below this one: BundleConfig in korvo.nodes, BundleLookup (the
// documents of one bundle, as an analysis groups them) in korvo.analysis.

#include <memory>
#include <vector>

#include "korvo.bundle/BundleSnapshot.h"
#include "korvo.nodes/BundleConfig.h"
#include "korvo.nodes/DocumentContext.h"
#include "korvo.nodes/NodePtrs.h"

namespace Korvo {
class ErrorReporter;
namespace Analysis {
class AnalysisContext;
}
}  // namespace Korvo

namespace Korvo::Bundle {

class BundleSource {
public:
    // The first step of a bundle parse: appends to `records` the documents of
    // the bundles that `loaded` selects, without syntax trees but for those
    // lent analysed. Throws what reading a file throws.
    void read(const FoundBundles& found, const BundleConfig& loaded,
              std::vector<std::shared_ptr<DocumentContext>>& records);

    // Before the analysis context is made: at the first analysis, shares the
    // lent documents when the context's own documents admit it, and else
    // gives them back and parses their texts into `records` in their place.
    void settle(std::vector<std::shared_ptr<DocumentContext>>& records, bool nestedDeclarationsAllowed,
                ErrorReporter& reporter);
    // Lets the analysis lean on the shared documents; what `reporter` holds
    // when the context goes tells the cache whether they stay as analysed.
    void shareWith(Analysis::AnalysisContext& analysis, std::shared_ptr<ErrorReporter> reporter);

    // The documents an analysis visits: all of the records, but those it shares.
    std::vector<DocPtr> documentsToAnalyse(const std::vector<std::shared_ptr<DocumentContext>>& records) const;
    // A record whose analysed document the cache lent to this context.
    bool isLent(const DocumentContext& record) const;

private:
    enum class Lending {
        None,    // the context parses its bundle documents itself
        Lent,    // analysed documents lent, not yet settled
        Shared,  // lent and shared with every analysis of the context
    };

    static bool readsEveryBundleFirst(const BundleConfig& loaded,
                                      const std::vector<std::shared_ptr<DocumentContext>>& records);
    void giveBack(std::vector<std::shared_ptr<DocumentContext>>& records, ErrorReporter& reporter);
    std::vector<DocPtr> documentsOf(const std::vector<std::shared_ptr<DocumentContext>>& records,
                                    bool ownOnly) const;

    Lending lending = Lending::None;
    std::unique_ptr<BundleSnapshot::Lease> lease;
};

}  // namespace Korvo::Bundle
