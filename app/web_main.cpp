// The program in a web page: the page's address query (shell.html passes it as it is, and
// "reduced-motion" after it when the browser asks for little motion), then the show, or the
// pattern cycle alone, on the page.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/page_query.h"
#include "platform/web/browser_page.h"
#include "platform/web/web_backend.h"
#include "runtime/program.h"
#include "show/driver.h"

namespace {

int Run(int argc, char** argv, std::string& summary) {
    using namespace tavik;
    const std::string_view query = argc > 1 ? argv[1] : "";
    const bool reducedMotion = argc > 2 && std::string_view(argv[2]) == "reduced-motion";
    const app::PageRequest request = app::ReadPageQuery(query, reducedMotion);
    for (const std::string& line : request.notices) platform::BrowserPage::notice(line);
    platform::BrowserPage page;
    if (request.help) {
        page.output(app::PageHelpText());
        summary = "The page's parameters are above; without ?help the show runs.";
        return 0;
    }
    platform::WebBackend backend(page, {.speed = request.speed, .screenSaver = request.saver});
    platform::BrowserPage::attach(&backend);
    const int code = RunProgram(request.saver ? CycleDriver : ShowDriver, backend);
    backend.presentNow();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    std::string summary;
    const int code = Run(argc, argv, summary);
    std::fflush(nullptr);
    tavik::platform::BrowserPage::end(code, summary);
    return code;
}
