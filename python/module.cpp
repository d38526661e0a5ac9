// korvato._korvato: the native half of the `korvato` package (the
// pure-Python half in korvato/ builds the commands' arguments and results).
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <bit>
#include <cmath>

#include "base/numbers.h"
#include "blocking.h"
#include "cli/capture_setup.h"
#include "cli/errors.h"
#include "cli/register_names.h"
#include "cli_command.h"
#include "instrument.h"
#include "link/limits.h"
#include "module_errors.h"
#include "python_values.h"
#include "qt_thread.h"
#include "target.h"

namespace py = pybind11;
using namespace korvato;
using namespace korvato::python;

namespace {

// Seconds to whole milliseconds. The test is written as a negation so that NaN, which fails every
// comparison, is refused too. 0.0004 s would round to 0 and is raised to 1 ms; the upper limit
// gives 3600000, well inside an int.
int TimeoutMs(double seconds) {
  if (!(seconds > 0) || seconds > 3600) throw py::value_error("timeout: seconds above 0, at most 3600");
  return std::max(1, int(std::lround(seconds * 1000)));
}

uint16_t RegisterArg(const py::handle& reg) {
  if (py::isinstance<py::str>(reg)) {
    const std::string text = reg.cast<std::string>();
    if (const auto r = cli::ParseRegister(text)) return *r;
    throw py::value_error("unknown register '" + text + "': give a name of the map (CH1_VOLT …) or a number");
  }
  // Python's bool is a subclass of int, so without the second test True would pass as register 1.
  if (py::isinstance<py::int_>(reg) && !py::isinstance<py::bool_>(reg)) {
    const long long v = reg.cast<long long>();
    if (v >= 0 && v <= 0xFFFF) return uint16_t(v);
    throw py::value_error("register " + std::to_string(v) + " lies outside 0 … 0xFFFF");
  }
  throw py::type_error("a register is a name (str) or an address (int)");
}

bool IsFloat(uint16_t reg) { return cli::RegisterInfoAt(reg).kind == cli::RegisterKind::Float; }

// The words of a range as the register table types them: a float register
// whose second word lies in the range is one float, every other word an int.
py::list Typed(uint16_t start, const std::vector<uint16_t>& words) {
  py::list out;
  for (size_t i = 0; i < words.size(); ++i) {
    const uint16_t reg = uint16_t(start + i);
    // The high word comes first: 0x3F80, 0x0000 gives 0x3F800000, which is 1.0. A float register
    // in the last place of the range has no second word here and comes out as its raw int. The
    // cast to uint32_t keeps a high word of 0x8000 or more from being shifted into an int's sign
    // bit.
    if (IsFloat(reg) && i + 1 < words.size()) {
      out.append(double(std::bit_cast<float>(uint32_t(words[i]) << 16 | words[i + 1])));
      ++i;
    } else {
      out.append(words[i]);
    }
  }
  return out;
}

py::object Read(Instrument& in, const py::handle& reg, std::optional<int> count) {
  const uint16_t start = RegisterArg(reg);
  // Without a count, the read covers one whole value: two words for a float register, one for any
  // other.
  const int n = count.value_or(IsFloat(start) ? 2 : 1);
  if (n < 1 || n > cli::kMaxReadRegisters)
    throw py::value_error("count must lie in 1 … " + std::to_string(cli::kMaxReadRegisters));
  // The sum is an int, so it cannot wrap: 0xFFFF with one word gives 0x10000 and passes, with two
  // words 0x10001 and is refused.
  if (start + n > 0x10000) throw py::value_error("the range passes register 0xFFFF");
  // Blocking releases the GIL, so the Python arguments are converted before it and the list is
  // built after it.
  const auto words = Blocking([&] { return in.ReadWords(start, uint16_t(n)); });
  py::list values = Typed(start, words);
  // Only a read without a count returns a bare value. An explicit count returns a list, even for
  // 1, and a float register read with count 1 yields its high word as an int.
  if (!count) return values[0];
  return values;
}

// Values into words, walking the registers from `start`: a float register
// takes a number as its float (two words), any other an int 0 … 65535 or
// -32768 … -1.
std::vector<uint16_t> Words(uint16_t start, const py::handle& value) {
  // The handles borrow their references: the caller's `value` keeps the items alive while they are
  // converted. Only one level is unpacked, so a list inside the list is refused below as no
  // number.
  std::vector<py::handle> items;
  if (py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value))
    for (const py::handle& v : value) items.push_back(v);
  else
    items.push_back(value);
  std::vector<uint16_t> words;
  for (const py::handle& v : items) {
    // The register follows from the words made so far, not from the item's index: after a float at
    // 0x0010 the next item is typed by 0x0012. A wrap past 0xFFFF is caught by the range check at
    // the end.
    const uint16_t reg = uint16_t(start + words.size());
    // This has to precede the int tests, which a bool would pass.
    if (py::isinstance<py::bool_>(v)) throw py::type_error("a register value is a number, not a bool");
    if (IsFloat(reg) && (py::isinstance<py::float_>(v) || py::isinstance<py::int_>(v))) {
      // The value is narrowed to single precision and split high word first, the order Typed joins
      // them in: 1.0 becomes 0x3F80, 0x0000.
      const uint32_t bits = std::bit_cast<uint32_t>(float(v.cast<double>()));
      words.push_back(uint16_t(bits >> 16));
      words.push_back(uint16_t(bits));
      continue;
    }
    // A Python float is refused here even when it is whole, such as 2.0, rather than cut to an
    // int.
    if (!py::isinstance<py::int_>(v))
      throw py::type_error("register " + std::to_string(reg) + " holds a whole number (0 … 65535 or -32768 … -1)");
    const long long w = v.cast<long long>();
    if (w < -32768 || w > 65535)
      throw py::value_error(std::to_string(w) + " is no register value (0 … 65535 or -32768 … -1)");
    // Negative values go out as two's complement: -1 becomes 0xFFFF and -32768 becomes 0x8000.
    words.push_back(uint16_t(w));
  }
  if (words.empty()) throw py::value_error("give at least one value");
  // The limit counts words, not items, so each float uses up two.
  if (words.size() > kMaxWriteRegisters)
    throw py::value_error("at most " + std::to_string(kMaxWriteRegisters) + " registers in one write");
  if (start + words.size() > 0x10000) throw py::value_error("the range passes register 0xFFFF");
  return words;
}

uint16_t CoilArg(const py::handle& n) {
  // Going through str() lets 3 and "3" reach the parser as the same text; a bool is refused
  // whatever the parser makes of its text.
  const std::string text = py::str(n).cast<std::string>();
  if (const auto c = cli::ParseCoil(text); c && !py::isinstance<py::bool_>(n)) return *c;
  throw py::value_error("unknown coil '" + text + "': give 0 … 9, D0 … D9 or GPIO_OUT_D0 …");
}

// Runs `f` and turns a UsageError of the argument parsers into Python's ValueError; other
// exceptions pass through unchanged.
template <typename F>
auto Checked(F&& f) {
  try {
    return f();
  } catch (const cli::UsageError& e) {
    throw py::value_error(e.what());
  }
}

cli::CaptureSetup CaptureArgs(const std::string& rate, const std::optional<std::string>& samples,
                              const std::optional<std::string>& depth, const std::optional<std::string>& time,
                              const std::string& channels, const std::optional<std::string>& trigger,
                              const std::string& range1, const std::string& range2) {
  return Checked([&] {
    cli::CaptureSetup s;
    // The rate goes in before the samples or time are parsed, because those parsers are handed the
    // setup as it stands by then.
    s.acquisition.rateIndex = cli::ParseRate(rate);
    // At most one of the three may be given; with none, the setup keeps its own default length.
    if (int(bool(depth)) + int(bool(samples)) + int(bool(time)) > 1)
      throw cli::UsageError("give one of depth, samples and time");
    if (depth) s.acquisition.depthIndex = cli::ParseDepth(*depth);
    if (samples) cli::ParseSamples(*samples, s);
    if (time) cli::ParseTime(*time, s);
    s.acquisition.gain[0] = cli::ParseRange(range1);
    s.acquisition.gain[1] = cli::ParseRange(range2);
    cli::ParseChannels(channels, s);
    // The trigger comes last, so its parser sees the setup with the channels and ranges already in
    // place.
    if (trigger) cli::ParseTrigger(*trigger, s);
    return s;
  });
}

// Creates Python objects, so it needs the GIL: callers wrap it around Blocking and never call it
// inside. The tuple is (document, log, lines).
py::tuple KeptToPython(const Kept& k) { return py::make_tuple(ToPython(k.document), k.log, k.lines); }

}  // namespace

// The bindings that reach the instrument share one order: arguments are checked and copied into
// C++ values under the GIL, Blocking does the work without it, and results become Python objects
// once it is held again. Bad arguments therefore raise before a request is made.
PYBIND11_MODULE(_korvato, m) {
  m.doc() = "The KORVATO instrument from Python: the native half of the korvato package.";
  // Raise needs the class objects made here, so this comes before anything that could throw a
  // ModuleError.
  AddExceptions(m);
  AddCapture(m);

  py::class_<Instrument>(m, "_Instrument")
      .def(py::init([](const std::string& target, double timeout, bool trace) {
             const cli::Connection c = Checked([&] { return ParseTarget(target, TimeoutMs(timeout), trace); });
             return Blocking([&] { return new Instrument(c); });
           }),
           py::arg("target"), py::arg("timeout") = 1.0, py::arg("trace") = false)
      .def_property_readonly("target", [](const Instrument& i) { return i.connection().Describe(); })
      .def_property_readonly("timeout", [](const Instrument& i) { return i.connection().timeoutMs / 1000.0; })
      .def_property_readonly("closed", &Instrument::closed)
      .def("close",
           [](Instrument& i) {
             // Blocking keeps the result in a std::optional, which cannot hold void, so calls with
             // nothing to return give a dummy true. Python still gets None.
             Blocking([&] {
               i.Close();
               return true;
             });
           })
      .def("read", &Read, py::arg("register"), py::arg("count") = py::none())
      .def(
          "write",
          [](Instrument& i, const py::handle& reg, const py::handle& value) {
            const uint16_t start = RegisterArg(reg);
            // The start register is resolved first because Words types each value by the register
            // it lands on.
            const auto words = Words(start, value);
            Blocking([&] {
              i.WriteWords(start, words);
              return true;
            });
          },
          py::arg("register"), py::arg("value"))
      .def(
          "coil",
          [](Instrument& i, const py::handle& n, bool level) {
            const uint16_t coil = CoilArg(n);
            Blocking([&] {
              i.Coil(coil, level);
              return true;
            });
          },
          py::arg("n"), py::arg("level"))
      .def(
          "capture",
          [](Instrument& i, const std::string& rate, const std::optional<std::string>& samples,
             const std::optional<std::string>& depth, const std::optional<std::string>& time,
             const std::string& channels, const std::optional<std::string>& trigger, const std::string& range1,
             const std::string& range2) {
            const cli::CaptureSetup s = CaptureArgs(rate, samples, depth, time, channels, trigger, range1, range2);
            return Blocking([&] { return i.Capture(s); });
          },
          py::arg("rate") = "1M", py::arg("samples") = py::none(), py::arg("depth") = py::none(),
          py::arg("time") = py::none(), py::arg("channels") = "1,2", py::arg("trigger") = py::none(),
          py::arg("range1") = "0", py::arg("range2") = "0")
      .def(
          "_command",
          [](Instrument& i, const std::vector<std::string>& args, bool transfer) {
            return KeptToPython(Blocking([&] { return i.Command(args, transfer); }));
          },
          py::arg("args"), py::arg("transfer") = false);

  // A command that names no instrument (search), or one a fleet names.
  m.def(
      "_run",
      [](const std::string& udp, const std::string& broadcast, double timeout, const std::vector<std::string>& args) {
        cli::ConnectionOptions o;
        o.udp = {udp};
        o.broadcast = broadcast;
        o.timeoutMs = TimeoutMs(timeout);
        const cli::Connection c = Checked([&] { return cli::ResolveConnection(o, false); });
        return KeptToPython(Blocking([&] {
          // No Instrument is involved that would have set up Qt on this thread, and RunCliCommand
          // does not do it itself.
          EnsureQtOnThisThread();
          // `transfer` stays false here, so a failed job that no other kind fits raises
          // korvato.Error, not TransferError.
          return RunCliCommand(c, args);
        }));
      },
      py::arg("udp"), py::arg("broadcast"), py::arg("timeout"), py::arg("args"));
  // Another Python thread can get to call this during a wait because Blocking has given up the GIL
  // there.
  m.def("_cancel_all", &CancelAll, py::arg("on"),
        "Stops (True) the waits of every thread, as Ctrl-C stops the main thread's; False lets them run again.");
}
