#pragma once

#include <clocale>
#include <string>

#include <gtest/gtest.h>

namespace tavolux::test {

// The locales a user's session may set that change how C and C++ library calls treat numbers
// and letters: a comma decimal separator, and Turkish letter case.
inline constexpr const char* user_locales[] = {"C.UTF-8", "de_DE.UTF-8", "tr_TR.UTF-8"};

// Sets the whole process's locale as GTK does at start-up, and restores it when it ends.
class UserLocale {
 public:
  explicit UserLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
    set_ = std::setlocale(LC_ALL, name) != nullptr;
    EXPECT_TRUE(set_) << "the locale " << name << " is missing: scripts/setup makes it";
  }
  ~UserLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  UserLocale(const UserLocale&) = delete;
  UserLocale& operator=(const UserLocale&) = delete;
  bool set() const { return set_; }

 private:
  std::string previous_;
  bool set_ = false;
};

}  // namespace tavolux::test
