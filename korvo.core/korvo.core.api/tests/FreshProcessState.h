#pragma once
// Test fixture: what a process keeps from one load to the next, put back
// between tests, so that a test of what loads share sees only its own loads
// (test cases share one process under the sanitizers and when a test
// program runs whole).
//
// - The bundle cache is emptied and switched on before and after each test;
//   a WithoutBundleCache switches it off while it lives and on again at its
//   end, also when an assertion leaves the test early.
// - The file watch needs nothing: a test stamps only its own temporary tree,
//   and a change anywhere else can only make other stamps be compared again.

#include <gtest/gtest.h>

#include "korvo.bundle/BundleCache.h"

namespace KorvoTest {

class FreshProcessState : public ::testing::Test {
protected:
    void SetUp() override { freshBundleCache(); }
    void TearDown() override { freshBundleCache(); }

    // Empty, and on as every process starts.
    static void freshBundleCache() {
        auto& cache = Korvo::Bundle::BundleCache::instance();
        cache.setEnabled(true);
        cache.clear();
    }
};

// Loads go without the bundle cache while it lives.
class WithoutBundleCache {
public:
    WithoutBundleCache() { Korvo::Bundle::BundleCache::instance().setEnabled(false); }
    ~WithoutBundleCache() { Korvo::Bundle::BundleCache::instance().setEnabled(true); }
    WithoutBundleCache(const WithoutBundleCache&) = delete;
    WithoutBundleCache& operator=(const WithoutBundleCache&) = delete;
};

} // namespace KorvoTest
