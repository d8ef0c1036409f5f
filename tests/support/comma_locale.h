// Runs the test with ',' as the decimal point, as a German or French desktop would:
// a locale is compiled into a temporary directory, so the machine needs none installed.
#pragma once

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <string>

#include "temp_dir.h"

class CommaLocale {
 public:
  CommaLocale() {
    dir_.Write("comma.src",
               "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\n"
               "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\n"
               "grouping 3\nEND LC_NUMERIC\n");
    const std::string command = "localedef -c -i '" + dir_.File("comma.src") +
                                "' -f ANSI_X3.4-1968 '" + dir_.File("xx_COMMA") +
                                "' >/dev/null 2>&1";
    // -c makes localedef exit 1 for the categories left out; setlocale tells success.
    [[maybe_unused]] const int status = std::system(command.c_str());
    setenv("LOCPATH", dir_.path().c_str(), 1);
    active_ = std::setlocale(LC_NUMERIC, "xx_COMMA") != nullptr;
    previous_ = std::locale::global(std::locale(std::locale::classic(), new Comma));
  }
  ~CommaLocale() {
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    std::locale::global(previous_);
  }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  // False when localedef is missing: only the C++ stream locale is changed then.
  bool active() const {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    return active_ && std::string(text) == "1,5";
  }

 private:
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  TempDir dir_;
  bool active_ = false;
  std::locale previous_;
};
