#pragma once
// The last message a C library logged through its log callback, kept for the
// failure that follows it, so that an error can say what the library said.
// A library may log from any of its threads.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace korvato {

class LibraryLog {
 public:
  // From the library's callback: the message in its own printf format.
  void Keep(const char* format, va_list args) {
    char buf[1024];
    std::vsnprintf(buf, sizeof buf, format, args);
    std::lock_guard lock(mu_);
    last_ = buf;
  }
  std::string Last() const {
    std::lock_guard lock(mu_);
    return last_;
  }
  std::string Take() {
    std::lock_guard lock(mu_);
    return std::exchange(last_, {});
  }

 private:
  mutable std::mutex mu_;
  std::string last_;
};

}  // namespace korvato
