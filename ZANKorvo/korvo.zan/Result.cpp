/*
 * Moves the outcome of a load into its members, where the raw assembly pointer gains a counted
 * reference.
 */
#include "korvo.zan/Result.h"

#include <utility>

#include "korvo.runtime/Object.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"

namespace KorvoZan {

// The initializers follow declaration order, whose reverse releases the mapper before the trees.
Result::Result(zanSDK::Assembly* assembly, std::shared_ptr<Korvo::Core::Object> korvo_object,
               const Korvo::Errors& errors, std::shared_ptr<KorvoToZanMapper> korvo_to_zan_mapper,
               std::shared_ptr<Korvo::Core::Object> mapped_tree)
    : assembly_(assembly),
      mapped_tree_(std::move(mapped_tree)),
      korvo_object_(std::move(korvo_object)),
      errors_(errors),
      korvo_to_zan_mapper_(std::move(korvo_to_zan_mapper)) {}

}  // namespace KorvoZan
