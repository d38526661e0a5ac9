// korvato.Capture: the samples as numpy arrays that view the capture's own
// memory (read-only), and the analysis of the oscilloscope page.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "capture_result.h"
#include "python_values.h"

namespace py = pybind11;

namespace korvato::python {
namespace {

py::object Channel(const py::object& self, int ch) {
  const auto& c = self.cast<const CaptureResult&>();
  const std::vector<float>& v = c.waveform().channel(ch);
  if (v.empty()) return py::none();
  py::array_t<float> a({py::ssize_t(v.size())}, {py::ssize_t(sizeof(float))}, v.data(), self);
  a.attr("setflags")(py::arg("write") = false);
  return a;
}

template <typename T>
py::array_t<T> Copied(const std::vector<T>& v) {
  py::array_t<T> a{py::ssize_t(v.size())};
  std::copy(v.begin(), v.end(), a.mutable_data());
  return a;
}

}  // namespace

void AddCapture(py::module_& m) {
  py::class_<CaptureResult, std::shared_ptr<CaptureResult>>(m, "Capture")
      .def_property_readonly("ch1", [](const py::object& self) { return Channel(self, 0); })
      .def_property_readonly("ch2", [](const py::object& self) { return Channel(self, 1); })
      .def_property_readonly("sample_rate", &CaptureResult::RateHz)
      .def_property_readonly("samples", [](const CaptureResult& c) { return c.waveform().samples(); })
      .def_property_readonly("time",
                             [](const CaptureResult& c) {
                               const size_t n = c.waveform().samples();
                               py::array_t<double> t{py::ssize_t(n)};
                               double* p = t.mutable_data();
                               for (size_t i = 0; i < n; ++i) p[i] = double(i) / c.RateHz();
                               return t;
                             })
      .def("measurements", [](const CaptureResult& c) { return ToPython(c.Measurements()); })
      .def("spectrum",
           [](const CaptureResult& c) {
             const auto spectra = [&] {
               py::gil_scoped_release nogil;
               return c.Spectra();
             }();
             py::dict out;
             if (spectra.empty()) return out;
             std::vector<double> f(spectra.front().spectrum.dbv.size());
             for (size_t k = 0; k < f.size(); ++k) f[k] = spectra.front().spectrum.frequency(k);
             out["frequency_hz"] = Copied(f);
             for (const auto& s : spectra) out[py::str(s.name)] = Copied(s.spectrum.dbv);
             return out;
           })
      .def_property_readonly("_rate_index", [](const CaptureResult& c) { return c.setup().acquisition.rateIndex; })
      .def(
          "save",
          [](const CaptureResult& c, const std::string& path, const std::string& format) {
            py::gil_scoped_release nogil;
            c.Save(path, format);
          },
          py::arg("path"), py::arg("format") = "")
      .def("__len__", [](const CaptureResult& c) { return c.waveform().samples(); })
      .def("__repr__", [](const CaptureResult& c) {
        return "<korvato.Capture " + std::to_string(c.waveform().samples()) + " samples at " +
               std::to_string(c.RateHz()) + " Hz>";
      });
}

}  // namespace korvato::python
