#pragma once
// Values crossing into Python: JSON documents of the command line's cores
// as dicts and lists, the module's errors as its exception classes.
#include <pybind11/pybind11.h>

#include <nlohmann/json.hpp>

namespace korvato::python {

pybind11::object ToPython(const nlohmann::json& j);
// Makes korvato.Error and its subclasses in `m` and the translator that
// raises them for a ModuleError.
void AddExceptions(pybind11::module_& m);
// The capture object and its arrays.
void AddCapture(pybind11::module_& m);

}  // namespace korvato::python
