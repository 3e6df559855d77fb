#pragma once

// How the wrapper makes proxies, in place of two of SWIG's runtime calls;
// included where the wrapper's header code begins, after its runtime.
//
// A result's proxy is made by its class's __new__, as for a class that is
// not a type: SWIG's own way for a type marks the class as changed after
// every instance (PyType_Modified), which empties the interpreter's caches
// of its methods, so that every call that follows a result looked its
// method up anew.
SWIGINTERN SwigPyClientData* korvoNewClientData(PyObject* cls) {
  SwigPyClientData* data = SwigPyClientData_New(cls);
  if (data && !data->newraw && PyType_Check(cls)) {
    PyObject* make = PyObject_GetAttrString(cls, "__new__");
    PyObject* arguments = make ? PyTuple_Pack(1, cls) : 0;
    if (arguments) {
      Py_DECREF(data->newargs);
      data->newraw = make;
      data->newargs = arguments;
    } else {
      Py_XDECREF(make);
      PyErr_Clear();
    }
  }
  return data;
}
#undef SWIG_NewClientData
#define SWIG_NewClientData(obj) korvoNewClientData(obj)

// A constructor's new proxy gets its pointer object. SWIG's own way asks
// the proxy for one it has first, which a new proxy has not: the error
// raised and cleared for that costs more than the rest of the call.
SWIGINTERN PyObject* korvoInitShadowInstance(PyObject* args) {
  PyObject* proxy[2];
  if (!SWIG_Python_UnpackTuple(args, "swiginit", 2, 2, proxy)) {
    return NULL;
  }
  PyObject* held = NULL;
#if PY_VERSION_HEX >= 0x030D0000
  const int found = PyObject_GetOptionalAttr(proxy[0], SWIG_This(), &held);
#else
  const int found = _PyObject_LookupAttr(proxy[0], SWIG_This(), &held);
#endif
  if (found < 0) {
    return NULL;
  }
  Py_XDECREF(held);
  if (found) {
    // A proxy with a pointer object already (a class deriving from two):
    // SWIG's way appends the new one.
    return SWIG_Python_InitShadowInstance(args);
  }
  if (SWIG_Python_SetSwigThis(proxy[0], proxy[1]) != 0) {
    return NULL;
  }
  return SWIG_Py_Void();
}
#define SWIG_Python_InitShadowInstance(args) korvoInitShadowInstance(args)
