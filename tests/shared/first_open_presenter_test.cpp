// Two presenters as one: the first that opens is used, and everything goes to the one in use,
// also after it closed and opened again.
#include "platform/shared/first_open_presenter.h"

#include <gtest/gtest.h>

namespace tavik::platform {
namespace {

class FakePresenter final : public Presenter {
public:
    explicit FakePresenter(bool opens) : opens_(opens) {}

    bool open(std::string& why) override {
        ++opens;
        if (!opens_) why = "cannot";
        return opens_;
    }
    void present(const Frame&, const Frame*) override { ++presents; }
    void pump(std::chrono::milliseconds) override { ++pumps; }
    // The width depends on whether the presenter opens, so when just one of the two does, the size
    // tells which is in use.
    ScreenSize size() const override { return {opens_ ? 640 : 0, 480}; }
    void close() override { ++closes; }
    void wake() override { ++wakes; }

    int opens = 0, presents = 0, pumps = 0, closes = 0, wakes = 0;

private:
    const bool opens_;
};

struct Case {
    const char* what;
    bool firstOpens, secondOpens;
    bool opened;
    std::string why;
};

TEST(FirstOpenPresenter, TheFirstThatOpensIsUsed) {
    const Case cases[] = {
        {"the window opens", true, false, true, ""},
        {"no window: the terminal, and why not the window", false, true, true, "cannot"},
        {"neither: both reasons", false, false, false, "cannot; cannot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto first = std::make_unique<FakePresenter>(c.firstOpens);
        auto second = std::make_unique<FakePresenter>(c.secondOpens);
        // Taken before the pointers are moved into both, which owns the presenters from then on.
        FakePresenter& one = *first;
        FakePresenter& two = *second;
        FirstOpenPresenter both(std::move(first), std::move(second));
        std::string why;
        EXPECT_EQ(both.open(why), c.opened);
        EXPECT_EQ(why, c.why);
        // Closed and opened again: the choice stands, the first is not tried again.
        both.close();
        std::string again;
        EXPECT_EQ(both.open(again), c.opened);
        const Frame frame;
        both.present(frame, nullptr);
        both.pump(std::chrono::milliseconds(1));
        both.wake();
        FakePresenter& used = c.firstOpens ? one : two;
        FakePresenter& unused = c.firstOpens ? two : one;
        // A first presenter that fails is tried once only; the second is then opened both times.
        EXPECT_EQ(one.opens, c.firstOpens ? 2 : 1);
        EXPECT_EQ(two.opens, c.firstOpens ? 0 : 2);
        // One present, one pump, one wake and the close between the two openings.
        EXPECT_EQ(used.presents + used.pumps + used.wakes + used.closes, 4);
        EXPECT_EQ(unused.presents + unused.pumps + unused.wakes + unused.closes, 0);
        EXPECT_EQ(both.size(), used.size());
    }
}

}  // namespace
}  // namespace tavik::platform
