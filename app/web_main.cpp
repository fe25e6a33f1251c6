// The program in a web page: the page's query as the command line (shell.html makes ?speed=2
// --speed=2 and ?saver --saver), then the show, or the pattern cycle alone, on the page.
#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/command_answer.h"
#include "app/options.h"
#include "platform/web/browser_page.h"
#include "platform/web/web_backend.h"
#include "runtime/program.h"
#include "show/driver.h"

namespace {

int Run(int argc, char** argv) {
    using namespace tavik;
    std::vector<std::string_view> args(argv + 1, argv + argc);
    const auto saverFlag = std::find(args.begin(), args.end(), "--saver");
    const bool saver = saverFlag != args.end();
    if (saver) args.erase(saverFlag);
    app::Options options = app::ParseOptions(args);
    if (options.action == app::Action::Show && (options.inTerminal || options.windowId || options.root ||
                                                options.displayIndex >= 0)) {
        options.action = app::Action::BadUsage;
        options.error = "tavik: the page takes ?speed=F, ?speed=max and ?saver";
    }
    if (const auto code = app::AnswerWithoutShow(options, app::UsageText())) return *code;
    platform::BrowserPage page;
    platform::WebBackend backend(page, {.speed = options.speed, .screenSaver = saver});
    platform::BrowserPage::attach(&backend);
    const int code = RunProgram(saver ? CycleDriver : ShowDriver, backend);
    backend.presentNow();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    const int code = Run(argc, argv);
    std::fflush(nullptr);
    tavik::platform::BrowserPage::end(code);
    return code;
}
