/*
 * Ends a run with a message, after a refused call or a break. The text goes through ReportOutput,
 * which chooses the screen, the output stream or both. FinishReport then waits for a key if input
 * and output are both consoles, and ends the program, so neither entry point returns.
 */
#include "runtime/run_error.h"

#include <cstdio>
#include <string>

#include "runtime/services_state.h"
#include "runtime/text_output.h"

namespace tavik {
namespace detail {
namespace {

constexpr std::string_view kModuleName = "TAVIK   ";
constexpr int kPauseBeforeKeyMs = 250;

std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void ReportOnScreen(std::string_view text) {
    std::uint32_t pixels = 0;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string_view::npos; start = nl + 1) {
        pixels += PutText(text.substr(start, nl - start), false);
        pixels += PutLineBreak();
    }
    // What follows the last newline gets no line break of its own; it is empty when the text ends
    // in one.
    pixels += PutText(text.substr(start), false);
    TextDrawn(pixels);
}

// After the report: on an attended console, a key before the program goes.
[[noreturn]] void FinishReport() {
    if (Machine().stdinIsConsole() && Machine().stdoutIsConsole()) {
        ReportOutput("\nHit any key to return to system");
        Machine().pauseMs(kPauseBeforeKeyMs);
        // Drops keys typed before or during the pause, so that the wait needs a fresh one.
        Machine().discardTypeAhead();
        Machine().waitKey();
        ReportOutput("\n");
    }
    EndProgram();
}

}  // namespace

std::string CallSiteAddress(Site site) {
    std::uint16_t hash = 0x7A5C;
    for (unsigned char c : BaseName(site.file_name())) hash = static_cast<std::uint16_t>(hash * 31 + c);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X:%04X", hash, static_cast<unsigned>(site.line() & 0xFFFF));
    return buf;
}

std::string ErrorReport(std::string_view message, Site site) {
    std::string report;
    report.reserve(96);
    report.append("\n").append(message).append(" in module ").append(kModuleName);
    report.append(" at address ").append(CallSiteAddress(site)).append("\n");
    return report;
}

void ReportOutput(std::string_view text) {
    const bool console = Machine().stdoutIsConsole();
    if (console) ReportOnScreen(text);
    // A console in graphics mode gets the text both ways, one in text mode only on screen, and
    // redirected output only through the stream.
    if (!console || InGraphics()) Machine().writeOutput(text);
}

void BreakProgram() {
    Machine().discardTypeAhead();
    ReportOutput("*Break*\n");
    FinishReport();
}

}  // namespace detail

void RefuseCall(std::string_view message, Site site) {
    detail::ReportOutput(detail::ErrorReport(message, site));
    detail::FinishReport();
}

}  // namespace tavik
