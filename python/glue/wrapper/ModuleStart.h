#pragma once

// What each module does as it starts, after SWIG's own set-up. Needs the
// wrapper's runtime (its "this" name and its hold on the type table).

namespace {

// The name "this", by which every call finds a proxy's pointer object, is
// made the interpreter's own interned string, so that finding it compares
// pointers instead of text.
inline void korvoInternThisName() {
    PyObject* name = SWIG_This();
    Py_INCREF(name);
    PyUnicode_InternInPlace(&name);
    Py_DECREF(Swig_This_global);
    Swig_This_global = name;
}

// Every module's owning pointer objects hold the shared type table (its
// capsule), whichever module published it, so that the table, and with it
// every class's destructor, lasts as long as the last object that needs
// one: an object still held when the interpreter ends is freed, not
// reported as a leak. The publishing module holds it already.
inline void korvoHoldTypeTable() {
    if (Swig_Capsule_global) {
        return;
    }
    PyObject* carrier = PyImport_AddModule("swig_runtime_data" SWIG_RUNTIME_VERSION);
    PyObject* capsule = carrier ? PyObject_GetAttrString(carrier, SWIGPY_CAPSULE_ATTR_NAME) : nullptr;
    if (capsule) {
        Swig_Capsule_global = capsule;  // this module's reference, for its whole life
    } else {
        PyErr_Clear();
    }
}

}  // namespace
