#include "decode/embedded_python.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace korvato::decode {
namespace {

PyCFunction gLibraryHasChannel = nullptr;

PyObject* HasChannelWithReference(PyObject* self, PyObject* args) {
  PyObject* answer = gLibraryHasChannel(self, args);
  // Only the two singletons come back unowned; anything else is an error (NULL).
  if (answer == Py_True || answer == Py_False) Py_INCREF(answer);
  return answer;
}

PyMethodDef gHasChannel = {"has_channel", HasChannelWithReference, METH_VARARGS,
                           "Whether the frontend supplied the channel of that index."};

// The library's own method, as a C function taking (self, args); nullptr when it
// is not one (another library version), in which case it is left as it is.
PyCFunction LibraryMethod(PyObject* type, const char* name) {
  PyObject* descr = PyObject_GetAttrString(type, name);
  if (!descr) return PyErr_Clear(), nullptr;
  PyCFunction f = nullptr;
  if (Py_IS_TYPE(descr, &PyMethodDescr_Type)) {
    const PyMethodDef* def = reinterpret_cast<PyMethodDescrObject*>(descr)->d_method;
    if (def && def->ml_flags == METH_VARARGS && def->ml_meth != HasChannelWithReference) f = def->ml_meth;
  }
  Py_DECREF(descr);
  return f;
}

}  // namespace

void RepairHasChannel() {
  const PyGILState_STATE gil = PyGILState_Ensure();
  PyObject* module = PyImport_ImportModule("sigrokdecode");
  PyObject* type = module ? PyObject_GetAttrString(module, "Decoder") : nullptr;
  if (type && PyType_Check(type) && (gLibraryHasChannel = LibraryMethod(type, "has_channel"))) {
    PyObject* ours = PyDescr_NewMethod(reinterpret_cast<PyTypeObject*>(type), &gHasChannel);
    if (!ours || PyObject_SetAttrString(type, "has_channel", ours) != 0) gLibraryHasChannel = nullptr;
    Py_XDECREF(ours);
  }
  PyErr_Clear();
  Py_XDECREF(type);
  Py_XDECREF(module);
  PyGILState_Release(gil);
}

}  // namespace korvato::decode
