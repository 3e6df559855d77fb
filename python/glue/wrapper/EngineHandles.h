#pragma once

// Engine objects as Python handles: each handle holds one reference of its
// own and is typed as the most derived class the type table knows with a
// Python class. Needs the wrapper's runtime, its module (swig_module), the
// engine's headers and, in a module with directors, Swig::Director.

#include <cxxabi.h>
#include <typeinfo>
#include <vector>

#include "python/glue/SwigTypeNames.h"
#include "python/glue/wrapper/TypeTableGeneration.h"
#include "zan/ref_ptr.h"

namespace {

// The classes that the type table knows along the chain of single bases of
// one run-time type, from the type itself towards its root. Classes are
// looked up by their mangled names, which every module that knows a class
// records (its spelled name only some do).
std::vector<swig_type_info*> zanKnownBases(const std::type_info* type) {
    std::vector<swig_type_info*> known;
    while (type) {
        if (swig_type_info* found = SWIG_TypeQuery(KorvoGlue::SwigTypeNames::pointerMangled(*type).c_str())) {
            known.push_back(found);
        }
        // A base at the same address, under single inheritance only.
        auto* single = dynamic_cast<const abi::__si_class_type_info*>(type);
        type = single ? single->__base_type : nullptr;
    }
    return known;
}

// The most derived class of the object that the type table knows with a
// Python class, and the object's address as that class; the declared class
// when none is known before it.
swig_type_info* zanMostDerived(zan::Referenced* object, swig_type_info* declared, void*& address) {
    static KorvoGlue::TypeCache<const std::type_info*, std::vector<swig_type_info*>> cache;
    for (swig_type_info* found : cache.get(&typeid(*object), korvoTypeTableGeneration(), zanKnownBases)) {
        if (found == declared) {
            return declared;
        }
        if (found->clientdata) {
            address = dynamic_cast<void*>(object);
            return found;
        }
    }
    return declared;
}

// A new handle of the object, holding a reference of its own; None for
// null. A listener written in Python comes back as its Python object. A
// constructor's result (flags for a new object) is the bare new pointer
// object, whose first reference the constructor takes.
template <typename T>
PyObject* zanHandle(T* object, swig_type_info* declared, int flags = 0) {
    if (!object) {
        Py_RETURN_NONE;
    }
    if (flags & SWIG_POINTER_NOSHADOW) {
        return SWIG_NewPointerObj(object, declared, flags);
    }
#ifdef SWIG_DIRECTORS
    if (auto* director = dynamic_cast<Swig::Director*>(object)) {
        PyObject* self = director->swig_get_self();
        Py_INCREF(self);
        return self;
    }
#endif
    void* address = object;
    swig_type_info* type = zanMostDerived(object, declared, address);
    object->ref();
    return SWIG_NewPointerObj(address, type, SWIG_POINTER_OWN);
}

template <typename T>
PyObject* zanHandles(const std::vector<zan::ref_ptr<T>>& objects, swig_type_info* declared) {
    PyObject* list = PyList_New(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        PyList_SET_ITEM(list, i, zanHandle(objects[i].get(), declared));
    }
    return list;
}

}  // namespace
