#include "korvo.bundle/BundleSource.h"

#include "korvo.analysis/AnalysisContext.h"
#include "korvo.analysis/SharedDocuments.h"
#include "korvo.bundle/BundleCache.h"
#include "korvo.bundle/BundleFileReader.h"
#include "korvo.bundle/DocumentParser.h"
#include "korvo.error/ErrorReporter.h"

namespace Korvo::Bundle {

void BundleSource::read(const FoundBundles& found, const BundleConfig& loaded,
                        std::vector<std::shared_ptr<DocumentContext>>& records) {
    auto snapshot = readsEveryBundleFirst(loaded, records) ? BundleCache::instance().snapshot(found) : nullptr;
    if (!snapshot) {
        BundleFileReader::read(*found, loaded, records);
        return;
    }
    lease = BundleSnapshot::tryLease(snapshot);
    lending = lease ? Lending::Lent : Lending::None;
    const auto taken = lease ? lease->records() : snapshot->freshRecords();
    records.insert(records.end(), taken.begin(), taken.end());
}

// Model text, given before any bundle document is in the context, sees
// every bundle found: only such a load finds the cache's documents as it
// would read them.
bool BundleSource::readsEveryBundleFirst(const BundleConfig& loaded,
                                         const std::vector<std::shared_ptr<DocumentContext>>& records) {
    if (loaded.name != defaultBundleName || !loaded.configPath.empty()) {
        return false;
    }
    for (const auto& record : records) {
        if (record->document || record->bundle->name != defaultBundleName) {
            return false;
        }
    }
    return true;
}

void BundleSource::settle(std::vector<std::shared_ptr<DocumentContext>>& records, bool nestedDeclarationsAllowed,
                          ErrorReporter& reporter) {
    if (lending != Lending::Lent) {
        return;
    }
    if (lease->admits(documentsOf(records, true), nestedDeclarationsAllowed)) {
        lending = Lending::Shared;
    } else {
        giveBack(records, reporter);
    }
}

// The lent records were never parsed in this context, so parsing their
// texts now reports what parsing them in the load's order would have: no
// error and no import, as they analysed cleanly.
void BundleSource::giveBack(std::vector<std::shared_ptr<DocumentContext>>& records, ErrorReporter& reporter) {
    for (auto& record : records) {
        if (isLent(*record)) {
            record = DocumentContext::create(record->bundle, record->path, record->source, nullptr);
        }
    }
    lease.reset();
    lending = Lending::None;
    DocumentParser::parseAll(records, reporter);
}

void BundleSource::shareWith(Analysis::AnalysisContext& analysis, std::shared_ptr<ErrorReporter> reporter) {
    if (lending != Lending::Shared) {
        return;
    }
    analysis.shareDocuments(lease->shared());
    lease->watch(std::move(reporter));
}

std::vector<DocPtr> BundleSource::documentsToAnalyse(const std::vector<std::shared_ptr<DocumentContext>>& records) const {
    return documentsOf(records, lending == Lending::Shared);
}

bool BundleSource::isLent(const DocumentContext& record) const {
    return lease && record.document && lease->shared()->contains(*record.document);
}

// The documents of the records, without the lent ones when `ownOnly`.
std::vector<DocPtr> BundleSource::documentsOf(const std::vector<std::shared_ptr<DocumentContext>>& records,
                                              bool ownOnly) const {
    std::vector<DocPtr> documents;
    for (const auto& record : records) {
        if (!(ownOnly && isLent(*record))) {
            documents.push_back(record->document);
        }
    }
    return documents;
}

}  // namespace Korvo::Bundle
