// Reading the error report out of a run's standard output.
#pragma once

#include <regex>
#include <string>

namespace tavik::testing {

// A line break, the message, the module, the call site in four and four hex digits, a line break.
inline const std::regex kReportLayout(
    "\n([A-Za-z ]+) in module TAVIK    at address [0-9A-F]{4}:[0-9A-F]{4}\n");

// The message of the report that makes up all of `output`, or "" when it is not exactly one report.
inline std::string ReportedMessage(const std::string& output) {
    std::smatch m;
    return std::regex_match(output, m, kReportLayout) ? m[1].str() : std::string();
}

}  // namespace tavik::testing
