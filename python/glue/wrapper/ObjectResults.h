#pragma once

// The type-list result rule: a runtime object comes back as the most
// derived class of its type list that the type table knows, so that it
// passes wherever that class (or a base) is expected, and it offers the
// interface of the nearest class from there towards the root that has a
// Python class. An empty pointer is None. The new shared pointer is stored
// as the found classes': every model class derives singly from
// Korvo::Core::Object, so the object sits at the same address under each
// of them. Needs the wrapper's runtime and its module (swig_module).

#include <string>
#include <vector>

#include "korvo.runtime/Object.h"
#include "python/glue/SwigTypeNames.h"
#include "python/glue/wrapper/TypeTableGeneration.h"

namespace {

// The type-table entry of std::shared_ptr< type > *, found by its mangled
// name, which every module that knows the type records (its spelled name
// only some do), else by that spelled name.
swig_type_info* korvoSharedPtrType(const std::string& type) {
    if (swig_type_info* found = SWIG_TypeQuery(KorvoGlue::SwigTypeNames::sharedPointerMangled(type).c_str())) {
        return found;
    }
    return SWIG_TypeQuery(KorvoGlue::SwigTypeNames::sharedPointerSpelled(type).c_str());
}

// The one place that decides how a runtime object comes back: `pointer`,
// the most derived class of its type list that the type table knows, and
// `proxy`, the class whose Python class the result is an instance of.
struct KorvoResultType {
    swig_type_info* pointer = nullptr;
    swig_type_info* proxy = nullptr;
};

// What the table knows of one type list: its most derived known class, and
// the known classes that it converts to, from there towards the root.
struct KorvoKnownClasses {
    swig_type_info* pointer = nullptr;
    std::vector<swig_type_info*> proxies;
};

KorvoKnownClasses korvoKnownClasses(const std::vector<std::string>* types) {
    KorvoKnownClasses known;
    for (auto name = types->rbegin(); name != types->rend(); ++name) {
        swig_type_info* type = korvoSharedPtrType(*name);
        if (!type) {
            continue;
        }
        if (!known.pointer) {
            known.pointer = type;
        }
        if (type == known.pointer || SWIG_TypeCheckStruct(known.pointer, type)) {
            known.proxies.push_back(type);
        }
    }
    if (!known.pointer) {
        known.pointer = korvoSharedPtrType("Korvo::Core::Object");
    }
    return known;
}

// Every object of a class shares its class's type list, so the list's
// address stands for the object's class.
KorvoResultType korvoResultType(const Korvo::Core::Object& object) {
    static KorvoGlue::TypeCache<const std::vector<std::string>*, KorvoKnownClasses> cache;
    const KorvoKnownClasses& known = cache.get(&object.getTypeList(), korvoTypeTableGeneration(), korvoKnownClasses);
    KorvoResultType found;
    found.pointer = known.pointer;
    found.proxy = known.pointer;
    for (swig_type_info* type : known.proxies) {
        if (type->clientdata) {
            found.proxy = type;
            break;
        }
    }
    return found;
}

// A proxy of class `cls` (a type) holding `pointer`, made as SWIG makes a
// result's proxy, without __init__; null with the Python error set.
PyObject* korvoProxy(PyObject* cls, PyObject* pointer) {
    PyObject* none = PyTuple_New(0);
    PyTypeObject* type = reinterpret_cast<PyTypeObject*>(cls);
    PyObject* proxy = none ? type->tp_new(type, none, nullptr) : nullptr;
    Py_XDECREF(none);
    if (proxy && PyObject_SetAttr(proxy, SWIG_This(), pointer) != 0) {
        Py_CLEAR(proxy);
    }
    return proxy;
}

PyObject* korvoObjectResult(std::shared_ptr<Korvo::Core::Object> object) {
    if (!object) {
        Py_RETURN_NONE;
    }
    const KorvoResultType type = korvoResultType(*object);
    auto* held = new std::shared_ptr<Korvo::Core::Object>(std::move(object));
    PyObject* pointer = SwigPyObject_New(held, type.proxy, SWIG_POINTER_OWN);
    if (!pointer) {
        delete held;
        return nullptr;
    }
    if (type.pointer != type.proxy) {
        // The more derived class rides along in the proxy's chain of
        // pointer objects, which argument conversion walks; it owns nothing.
        PyObject* derived = SwigPyObject_New(held, type.pointer, 0);
        if (!derived) {
            Py_CLEAR(pointer);
        } else {
            reinterpret_cast<SwigPyObject*>(pointer)->next = derived;
        }
    }
    auto* binding = static_cast<SwigPyClientData*>(type.proxy->clientdata);
    if (!pointer || !binding) {
        return pointer;  // a bare pointer object, or null with the error
    }
    PyObject* proxy = PyType_Check(binding->klass) ? korvoProxy(binding->klass, pointer)
                                                   : SWIG_Python_NewShadowInstance(binding, pointer);
    Py_DECREF(pointer);
    return proxy;
}

// The objects as a new list, moved out of the vector.
template <typename T>
PyObject* korvoObjectListResult(std::vector<std::shared_ptr<T>>&& objects) {
    PyObject* list = PyList_New(objects.size());
    for (size_t i = 0; list && i < objects.size(); ++i) {
        PyObject* item = korvoObjectResult(std::move(objects[i]));
        if (!item) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, i, item);
    }
    return list;
}

template <typename T>
PyObject* korvoObjectListResult(const std::vector<std::shared_ptr<T>>& objects) {
    return korvoObjectListResult(std::vector<std::shared_ptr<T>>(objects));
}

}  // namespace
