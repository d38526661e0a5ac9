// korvato-sim: the simulated instrument on UDP and a pty.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string_view>

#include "base/help_wrap.h"
#include "faults.h"
#include "fs_root.h"
#include "instrument.h"
#include "korvato_version.h"
#include "memory_read.h"
#include "options.h"
#include "server.h"

using namespace korvato::sim;

int main(int argc, char** argv) {
  // Looked for ahead of the real parsing, so it works beside invalid options too; ParseOptions
  // does not know these two names.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--version" || std::string_view(argv[i]) == "-V") {
      std::printf("korvato-sim %s\n", KORVATO_VERSION);
      return 0;
    }
  }
  std::string error;
  auto options = ParseOptions(argc, argv, error);
  if (!options) {
    // Help comes back through the same string as errors. Only the help text begins with "Usage:";
    // an unknown option puts its own message first.
    const bool help = error.rfind("Usage:", 0) == 0;
    std::fputs(korvato::WrapHelp(error + "\n").c_str(), help ? stdout : stderr);
    return help ? 0 : 2;
  }
  // Signals arrive through the poll loop; every thread inherits the mask.
  sigset_t mask;
  sigemptyset(&mask);
  for (int s : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2}) sigaddset(&mask, s);
  sigaddset(&mask, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &mask, nullptr);
  // SIGPIPE stays blocked but is left out of the signalfd, so writing to a closed peer fails with
  // EPIPE instead of ending the process or waking the loop.
  sigdelset(&mask, SIGPIPE);
  const int signalFd = signalfd(-1, &mask, SFD_CLOEXEC);

  namespace fs = std::filesystem;
  std::string tempRoot;
  if (options->fsRoot.empty()) {
    std::string tmpl = (fs::temp_directory_path() / "korvato-sim-fs-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, hence the writable string.
    if (!mkdtemp(tmpl.data())) {
      std::perror("korvato-sim: temporary folder");
      return 1;
    }
    // A non-empty tempRoot marks the folder as created here and to be removed at the end; one
    // given with --fs is kept.
    tempRoot = options->fsRoot = tmpl;
  }
  std::error_code ec;
  fs::create_directories(options->fsRoot, ec);
  // One drive a instrument: the folder itself for one, a folder in it for each of several.
  std::deque<FsRoot> roots;
  // Instruments take references to these roots, and a deque does not move its elements as it
  // grows. With --instruments 2 the drives are instrument1 and instrument2 under the folder.
  for (int i = 0; i < options->instruments; ++i) {
    fs::path root = fs::absolute(options->fsRoot);
    if (options->instruments > 1) root /= "instrument" + std::to_string(i + 1);
    fs::create_directories(root, ec);
    roots.emplace_back(root);
  }

  TargetMemory memory;
  if (!memory.Load(options->targetImage, options->targetBase)) {
    std::fprintf(stderr, "korvato-sim: cannot read %s\n", options->targetImage.c_str());
    return 1;
  }
  int rc = 0;
  {
    // This scope ends the server and the instruments before the temporary folder is removed.
    Server server(*options);
    if (!server.Open(error)) {
      std::fprintf(stderr, "korvato-sim: %s\n", error.c_str());
      rc = 1;
    } else {
      // The identities carry the port actually bound.
      if (options->udp) options->udpPort = server.udpPort();
      // Declared after the server and so destroyed before it, since each instrument holds a
      // reference to a sink obtained from it.
      std::deque<Instrument> instruments;
      for (int i = 0; i < options->instruments; ++i) {
        instruments.emplace_back(i, *options, roots[size_t(i)], memory, server.SinkOf(i));
        server.Attach(i, instruments.back());
      }
      if (!options->quiet) {
        if (options->udp) std::printf("korvato-sim: udp %s:%u\n", options->udpHost.c_str(), server.udpPort());
        if (server.pty())
          std::printf("korvato-sim: pty %s -> %s\n", options->ptyPath.c_str(), server.pty()->slaveName().c_str());
        std::printf("korvato-sim: fs %s\n", roots[0].root().c_str());
        for (int i = 1; i < options->instruments; ++i)
          std::printf("korvato-sim: instrument %d udp %s:%u fs %s\n", i + 1, server.UdpHost(i).c_str(), server.udpPort(),
                      roots[size_t(i)].root().c_str());
        std::printf("korvato-sim: ready\n");
      }
      // Into a pipe stdout is fully buffered, so without the flush a waiting script would not see
      // "ready" while the loop runs.
      std::fflush(stdout);
      server.Run(signalFd);
      // Stops Lua while the server and all the instruments still exist.
      for (Instrument& in : instruments) in.StopLua();
    }
  }
  if (!tempRoot.empty()) fs::remove_all(tempRoot, ec);
  return rc;
}
