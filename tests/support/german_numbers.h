#pragma once

#include <clocale>
#include <cstdio>
#include <string>

namespace test_support {

// The C library's locale set to German, whose numbers have a decimal comma, for
// the life of the object; as QApplication sets it under LANG=de_DE.UTF-8.
class GermanNumbers {
 public:
  GermanNumbers() : previous_(std::setlocale(LC_ALL, nullptr)) {
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  ~GermanNumbers() { std::setlocale(LC_ALL, previous_.c_str()); }
  GermanNumbers(const GermanNumbers&) = delete;
  GermanNumbers& operator=(const GermanNumbers&) = delete;

  // Whether the locale exists and the C library's own formatting follows it.
  bool active() const {
    char shown[8];
    std::snprintf(shown, sizeof shown, "%.1f", 0.5);
    return active_ && std::string(shown) == "0,5";
  }

  static constexpr const char* missing = "de_DE.UTF-8 is not generated; scripts/install-deps.sh makes it";

 private:
  std::string previous_;
  bool active_ = false;
};

}  // namespace test_support
