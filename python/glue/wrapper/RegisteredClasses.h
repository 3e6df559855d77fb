#pragma once

// Every Python class that the modules of the process have registered in
// the shared type table, by each native spelling of its type. Needs the
// wrapper's runtime and its module (swig_module).

#include <string>

#include "python/glue/SwigTypeNames.h"

inline PyObject* korvoRegisteredClasses() {
    PyObject* classes = PyDict_New();
    swig_module_info* module = &swig_module;
    do {
        for (size_t i = 0; classes && i < module->size; ++i) {
            const swig_type_info* type = module->types[i];
            const auto* binding = static_cast<const SwigPyClientData*>(type->clientdata);
            if (!binding || !binding->klass || !type->str) {
                continue;
            }
            for (const std::string& name : KorvoGlue::SwigTypeNames::spellings(type->str)) {
                if (PyDict_SetItemString(classes, name.c_str(), binding->klass) != 0) {
                    Py_CLEAR(classes);
                    break;
                }
            }
        }
        module = module->next;
    } while (classes && module && module != &swig_module);
    return classes;
}
