#pragma once
// A set of objects compared by identity. It holds its members alive and lists
// them in the order in which they were first inserted.

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

namespace KorvoZan::Internal {

template <typename T>
class IdentitySet {
public:
    // False, and nothing changes, when the object is a member already.
    bool insert(const std::shared_ptr<T>& object) {
        if (!object || !index.insert(object.get()).second) {
            return false;
        }
        members.push_back(object);
        return true;
    }

    bool contains(const T* object) const { return index.count(object) != 0; }
    std::size_t size() const { return members.size(); }
    typename std::vector<std::shared_ptr<T>>::const_iterator begin() const { return members.begin(); }
    typename std::vector<std::shared_ptr<T>>::const_iterator end() const { return members.end(); }

private:
    std::vector<std::shared_ptr<T>> members;
    std::unordered_set<const T*> index;
};

}  // namespace KorvoZan::Internal
