#pragma once
// What the language checks find: a failure, or only a printed list in a
// build configured with KORVATO_L10N_REPORT_ONLY (while a window's texts
// wait for their translation).
#include <gtest/gtest.h>

#include <QString>
#include <cstdio>

namespace korvato::testing {

class L10nFindings {
 public:
  explicit L10nFindings(const char* kind) : kind_(kind) {}
  ~L10nFindings() {
    if (count_ && !kStrict)
      std::printf("l10n: %d %s(s) found; not enforced (KORVATO_L10N_REPORT_ONLY is ON)\n", count_, kind_);
  }
  void Add(const QString& finding) {
    ++count_;
    if (kStrict)
      ADD_FAILURE() << kind_ << ": " << finding.toStdString();
    else
      std::printf("l10n: %s: %s\n", kind_, qPrintable(finding));
  }
  int count() const { return count_; }

 private:
#ifdef KORVATO_L10N_STRICT
  static constexpr bool kStrict = true;
#else
  static constexpr bool kStrict = false;
#endif
  const char* kind_;
  int count_ = 0;
};

}  // namespace korvato::testing
