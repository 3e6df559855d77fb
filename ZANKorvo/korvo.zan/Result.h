#pragma once
// The outcome of one load: the engine assembly made from the model (held by
// one engine reference), the evaluated object tree, every error of the load
// (the model's first, then the mapping's) and the mapper that built the
// assembly, with its lookups from model objects to engine objects. Copies
// share all four.

#include <memory>

#include "korvo.error/Error.h"
#include "zan/ref_ptr.h"
#include "zanSDK/Assembly.h"

namespace Korvo::Core {
class Object;
}

namespace KorvoZan {

class KorvoToZanMapper;

class Result {
public:
    // `mapped_tree` is the tree the mapper read when it is not the object
    // returned (a load whose mapping failed returns an empty object): it is
    // kept until the mapper goes, whose tables refer into it, so that its
    // handle frees it whole.
    Result(zanSDK::Assembly* assembly, std::shared_ptr<Korvo::Core::Object> korvo_object, const Korvo::Errors& errors,
           std::shared_ptr<KorvoToZanMapper> korvo_to_zan_mapper,
           std::shared_ptr<Korvo::Core::Object> mapped_tree = nullptr);

    // The assembly, without a reference of the caller's.
    zanSDK::Assembly* assembly() const { return assembly_.get(); }
    std::shared_ptr<Korvo::Core::Object> korvo_object() const { return korvo_object_; }
    Korvo::Errors errors() const { return errors_; }
    std::shared_ptr<KorvoToZanMapper> korvo_to_zan_mapper() const { return korvo_to_zan_mapper_; }

private:
    // Released in reverse order: mapper, errors, object, then the assembly;
    // the mapper goes before the tree it refers into.
    zan::ref_ptr<zanSDK::Assembly> assembly_;
    std::shared_ptr<Korvo::Core::Object> mapped_tree_;
    std::shared_ptr<Korvo::Core::Object> korvo_object_;
    Korvo::Errors errors_;
    std::shared_ptr<KorvoToZanMapper> korvo_to_zan_mapper_;
};

}  // namespace KorvoZan
