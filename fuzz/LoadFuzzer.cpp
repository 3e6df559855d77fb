// Loads arbitrary bytes as model text along the standard bundles: parse,
// analyse, evaluate, initialise, and write the tree as JSON. The bundles'
// documents are read and parsed once per process and handed to every load,
// so a run costs only the analysis and evaluation.
//
// A fault is a crash, a sanitizer report, a leak, or an exception other than
// the file-system error that an import path of the text may raise.
// Self-references that a valid model builds on purpose (a member whose value
// is its own holder, "a: this") keep their tree alive by design; such a tree
// is set aside before the leak check, but only when the load reported no
// error: a load that reports one must leave no cycle behind.

#include "QuietLogs.h"
#include "StandardDocuments.h"
#include "korvo.runtime/Any.h"
#include "korvo.runtime/Object.h"

#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using Korvo::Core::Object;
using Korvo::Core::Api::KorvoContext;

// Every object of the tree, through members and arrays, for the leak check.
void collect(const Korvo::Core::Any& value, std::unordered_set<const Object*>& seen,
             std::vector<std::weak_ptr<Object>>& tree) {
    if (value.isArray()) {
        for (const auto& element : value.asArray()) collect(element, seen, tree);
        return;
    }
    if (!value.isObject()) return;
    const auto object = value.asObject();
    if (!seen.insert(object.get()).second) return;
    tree.push_back(object);
    std::vector<std::pair<std::string, Korvo::Core::Any>> entries;
    object->extractEntriesTo(entries);
    for (const auto& entry : entries) collect(entry.second, seen, tree);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::weak_ptr<Object>> tree;
    bool clean = false;
    {
        auto context = KorvoFuzz::contextWithStandardBundles();
        KorvoContext& ctx = *context;
        std::shared_ptr<Object> root;
        try {
            root = Korvo::Core::Api::loadModelFromString(std::string(reinterpret_cast<const char*>(data), size),
                                                         std::nullopt, ctx);
        } catch (const std::filesystem::filesystem_error&) {
            return 0;  // an import path the file system refuses to look at
        }
        if (!root) return 0;
        (void)root->toJson();
        std::unordered_set<const Object*> seen;
        collect(Korvo::Core::Any::fromObject(root), seen, tree);
        clean = !ctx.hasErrors();
    }
    for (const auto& object : tree) {
        if (auto alive = object.lock(); alive && clean) __lsan_ignore_object(alive.get());
    }
    return 0;
}
