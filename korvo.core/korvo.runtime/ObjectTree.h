#pragma once
// The handle of an evaluated object tree. A model may make a member refer to
// the object that holds it or to one of its owners ("systems: [this]"), and
// every member value is a strong reference, so such a tree keeps itself
// alive. The handle frees it: when its last copy goes, every object of the
// tree that nothing outside the tree holds is released, cycles included.
// Objects still held from outside, and all they reach, stay as they are.

#include <memory>

namespace Korvo::Core {

class Object;

class ObjectTree {
public:
    // A pointer to the root that shares the ownership of a keeper of the
    // tree; the keeper releases the tree's cycles when the last copy goes.
    // The objects of the tree must refer to the root itself, not to a copy
    // of the handle, or the keeper would keep itself alive.
    static std::shared_ptr<Object> handle(std::shared_ptr<Object> root);

    // Releases the objects reachable from `root` that only the tree holds:
    // those whose every holder is another object of the tree, and that no
    // object held from outside reaches. References that the root's caller
    // holds, `callerReferences` of them, do not count as outside holders.
    static void releaseCycles(std::shared_ptr<Object> root, long callerReferences = 1);
};

}  // namespace Korvo::Core
