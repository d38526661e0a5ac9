/*
 * Carries results and errors from C++ into Python. AddExceptions creates the exception classes,
 * keeps them in one process-wide Classes and registers a translator; a ModuleError that leaves a
 * binding then reaches Raise, which picks the class and fills in its attributes. Everything here
 * touches Python objects and so needs the GIL.
 */
#include "python_values.h"

#include "module_errors.h"

namespace py = pybind11;

namespace korvato::python {
namespace {

struct Classes {
  py::object error, timeout, exceptionReply, transfer, lua;
};

Classes& classes() {
  static Classes* c = new Classes;  // alive as long as the interpreter; never destroyed after it
  return *c;
}

py::object NewClass(py::module_& m, const char* name, const char* doc, py::handle bases) {
  // The name is qualified with the public package, so tracebacks show korvato.Error and not the
  // native module.
  const std::string full = std::string("korvato.") + name;
  py::object cls =
      py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(full.c_str(), doc, bases.ptr(), nullptr));
  if (!cls) throw py::error_already_set();
  m.attr(name) = cls;
  return cls;
}

// Sets the pending Python error and returns, as a pybind11 translator must. Usage and Interrupted
// become built-in exceptions with the message alone.
void Raise(const ModuleError& e) {
  if (e.kind == ErrorKind::Usage) {
    PyErr_SetString(PyExc_ValueError, e.what());
    return;
  }
  if (e.kind == ErrorKind::Interrupted) {
    PyErr_SetString(PyExc_KeyboardInterrupt, e.what());
    return;
  }
  const Classes& c = classes();
  const py::object& cls = e.kind == ErrorKind::TimedOut    ? c.timeout
                          : e.kind == ErrorKind::Exception ? c.exceptionReply
                          : e.kind == ErrorKind::Transfer  ? c.transfer
                          : e.kind == ErrorKind::Lua       ? c.lua
                                                           : c.error;
  // The instance is made first so that attributes can be attached before it is raised.
  py::object error = cls(e.what());
  const py::object details = ToPython(e.details);
  error.attr("details") = details;
  error.attr("code") = e.kind == ErrorKind::Exception ? py::object(py::int_(e.code)) : py::none();
  // The details must be a JSON object. Attributes missing from it become empty lists, so handlers
  // can read them on any of these classes.
  const py::dict d = details.cast<py::dict>();
  error.attr("entries") = d.contains("entries") ? d["entries"] : py::list();
  error.attr("log") = d.contains("log") ? d["log"] : py::list();
  error.attr("lines") = d.contains("lines") ? d["lines"] : py::list();
  PyErr_SetObject(cls.ptr(), error.ptr());
}

}  // namespace

py::object ToPython(const nlohmann::json& j) {
  // json.loads is looked up once and never released, so no reference is dropped after the
  // interpreter has ended.
  static py::object* loads = new py::object(py::module_::import("json").attr("loads"));
  return (*loads)(j.dump());
}

void AddExceptions(py::module_& m) {
  Classes& c = classes();
  c.error = NewClass(m, "Error", "An instrument call that did not succeed.", PyExc_Exception);
  // The second base lets a plain `except TimeoutError` catch it as well.
  c.timeout = NewClass(m, "TimeoutError", "No reply came in time, or the end of a Lua run was not seen.",
                       py::make_tuple(c.error, py::handle(PyExc_TimeoutError)));
  c.exceptionReply =
      NewClass(m, "ExceptionReply", "The instrument refused the request; `code` is its exception code.", c.error);
  c.transfer = NewClass(m, "TransferError", "A job (upload, read-back, upgrade) did not complete; `entries` say which.",
                        c.error);
  c.lua = NewClass(m, "LuaError", "The Lua run ended with an error; `lines` holds what it printed.", c.error);
  py::register_exception_translator([](std::exception_ptr p) {
    // Exceptions other than ModuleError leave the lambda, and pybind11 offers them to its other
    // translators.
    try {
      if (p) std::rethrow_exception(p);
    } catch (const ModuleError& e) {
      Raise(e);
    }
  });
}

}  // namespace korvato::python
