// Loads that used to leave reference cycles behind: once the context and the
// tree are dropped, every syntax tree and object is freed.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "korvo.bundle/tests/TempTree.h"
#include "korvo.core.api/KorvoContext.h"
#include "korvo.core.api/KorvoContextInternal.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.core.api/tests/FormattedErrors.h"
#include "korvo.nodes/Document.h"
#include "korvo.runtime/Object.h"

using Korvo::Core::Object;
using Korvo::Core::Api::KorvoContext;
using KorvoTest::TempTree;
using KorvoTest::formatted;

namespace {

// What a case leaves behind, watched weakly.
struct Watched {
    std::vector<std::weak_ptr<Korvo::Document>> documents;
    std::vector<std::weak_ptr<Object>> objects;
};

void watchContext(KorvoContext& ctx, Watched& watched) {
    for (const auto& record : ctx.internal->documents()) {
        watched.documents.push_back(record->document);
    }
}

void watchTree(const std::shared_ptr<Object>& root, Watched& watched) {
    if (!root) return;
    watched.objects.push_back(root);
    std::vector<std::shared_ptr<Object>> members;
    root->extractObjectFieldsTo(members);
    for (const auto& member : members) watched.objects.push_back(member);
}

struct Case {
    const char* name;
    // Runs the load; returns the error listing it expects.
    std::function<std::string(KorvoContext&, Watched&)> load;
    std::string errors;
};

const Case cases[] = {
    {"model text with an import and no model declaration",
     [](KorvoContext& ctx, Watched& watched) {
         watchTree(Korvo::Core::Api::loadModelFromString("import \"\"\n", std::nullopt, ctx), watched);
         return formatted(ctx);
     },
     "<no file>:1:8 Imported file \"\" not found\n<no file>:1:1 No model could be found\n"},
    {"parsing model text with an import",
     [](KorvoContext& ctx, Watched&) {
         Korvo::Core::Api::parseFromString("import \"\" as A\nM:\n    v is Int: 1\n", ctx);
         return formatted(ctx);
     },
     "<no file>:1:8 Imported file \"\" not found\n"},
    {"a member that would hold its own holder after the cycle is reported",
     [](KorvoContext& ctx, Watched& watched) {
         auto root = Korvo::Core::Api::loadModelFromString("T\nM:\n    w is T:\n        a is T: w\n", std::nullopt, ctx);
         watchTree(root, watched);
         return formatted(ctx);
     },
     "<no file>:2:1 Found cyclic dependencies in model M, nodes M.w.a\n"},
    {"a second load in one context",
     [](KorvoContext& ctx, Watched& watched) {
         const std::string text = "P:\n    s is Real: 1.0\nM:\n    p is P\n    p.s: 2.0\n";
         auto first = Korvo::Core::Api::loadModelFromString(text, std::nullopt, ctx);
         watchTree(first, watched);
         EXPECT_EQ(first->getNumber("p.s"), 2.0);
         try {
             Korvo::Core::Api::loadModelFromString(text, std::nullopt, ctx);
             ADD_FAILURE() << "the second load was accepted";
         } catch (const std::runtime_error& error) {
             EXPECT_EQ(std::string(error.what()),
                       "This loading context has loaded a model already; load each model in a new context");
         }
         return formatted(ctx);
     },
     ""},
};

} // namespace

TEST(CleanLoads, NothingOutlivesTheContextAndTheTree) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watched watched;
        {
            TempTree tree;
            tree.bundle("b/Parts", "Parts");
            tree.write("b/Parts/Wheel.korvo", "Wheel:\n    radius is Real: 0.5\n");
            KorvoContext ctx({(tree / "b").string()});
            EXPECT_EQ(c.load(ctx, watched), c.errors);
            watchContext(ctx, watched);
            EXPECT_FALSE(watched.documents.empty());
        }
        for (const auto& document : watched.documents) EXPECT_TRUE(document.expired());
        for (const auto& object : watched.objects) EXPECT_TRUE(object.expired());
    }
}
