#pragma once
// The protocol decoders libsigrokdecode ships, and the one Python interpreter
// it embeds: started once, on the first call from whichever thread makes it
// (never a GUI thread's paint or event path: the window decodes on a worker),
// and kept for the life of the process. Every call into the library goes
// through Lock(), so sessions from different threads never overlap.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korvato::decode {

struct DecoderOption {
  std::string id, desc;
  enum class Type { String, Integer, Number } type = Type::String;
  std::string defaultText;
  std::vector<std::string> values;  // empty: any value of the type
};

struct DecoderChannel {
  std::string id, name;
  bool required = false;
};

struct AnnotationRow {
  std::string id, title;
  std::vector<int> classes;
};

struct DecoderInfo {
  std::string id, name, longName;
  std::vector<std::string> inputs;       // "logic" for a decoder of samples
  std::vector<DecoderChannel> channels;  // the required ones first
  std::vector<DecoderOption> options;
  std::vector<std::string> classes;  // annotation class ids, by index
  std::vector<AnnotationRow> rows;
  bool TakesSamples() const;
};

class DecoderLibrary {
 public:
  // The library, started on the first call; check ok() before anything else.
  static DecoderLibrary& Get();
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // The decoder of that id, loaded on first use; nullptr when there is none.
  // Pointers stay valid for the life of the process.
  const DecoderInfo* Find(const std::string& id);

  std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(mu_); }

  // The last error the library logged since the previous call (a decoder's
  // Python exception, say), or empty.
  std::string TakeLoggedError();

 private:
  DecoderLibrary();
  std::recursive_mutex mu_;
  std::string error_;
  std::vector<std::unique_ptr<DecoderInfo>> loaded_;
};

}  // namespace korvato::decode
