#include "korvo.zan/mapping/MemberLists.h"

#include "korvo.runtime/Any.h"
#include "korvo.runtime/Object.h"

namespace KorvoZan {

// A list is kept only once it is complete: an object whose listing throws
// throws again at every ask, as it did when each ask listed it.
const MemberLists::Values& MemberLists::valuesOf(const Korvo::Core::Object& owner) {
    if (const auto found = values.find(&owner); found != values.end())
        return found->second;
    Values listed;
    owner.extractObjectFieldsTo(listed);
    return values.emplace(&owner, std::move(listed)).first->second;
}

const MemberLists::Entries& MemberLists::entriesOf(const Korvo::Core::Object& owner) {
    if (const auto found = entries.find(&owner); found != entries.end())
        return found->second;
    std::vector<std::pair<std::string, Korvo::Core::Any>> all;
    owner.extractEntriesTo(all);
    Entries listed;
    for (auto& [name, value] : all)
        if (value.isObject())
            listed.emplace_back(std::move(name), value.asObject());
    return entries.emplace(&owner, std::move(listed)).first->second;
}

void MemberLists::clear() {
    values.clear();
    entries.clear();
}

}  // namespace KorvoZan
