// The way a failing service, or a break in line input, ends the program.
#pragma once

#include <string>
#include <string_view>

#include "runtime/system_services.h"

namespace tavik::detail {

// The report line for a refused call: the message, the module and the call site.
std::string ErrorReport(std::string_view message, Site site);
// "XXXX:YYYY": a hash of the caller's file name, then its line.
std::string CallSiteAddress(Site site);

// Output of reports: onto the screen when standard output is the console, to standard output
// when it is redirected or a graphics mode hides the terminal.
void ReportOutput(std::string_view text);

// Ctrl+C or Ctrl+Break during line input.
[[noreturn]] void BreakProgram();

}  // namespace tavik::detail
