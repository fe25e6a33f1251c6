// Two presenters as one: the first that opens is used for the rest of the run (the window, else
// the terminal itself). An open() that opens the second says in `why` why the first did not.
#pragma once

#include <atomic>
#include <memory>

#include "platform/shared/presenter.h"

namespace tavik::platform {

class FirstOpenPresenter final : public Presenter {
public:
    FirstOpenPresenter(std::unique_ptr<Presenter> first, std::unique_ptr<Presenter> second);

    bool open(std::string& why) override;
    void present(const Frame& frame, const Frame* before) override { chosen().present(frame, before); }
    void pump(std::chrono::milliseconds timeout) override { chosen().pump(timeout); }
    ScreenSize size() const override { return chosen().size(); }
    void close() override { chosen().close(); }
    void wake() override { chosen().wake(); }
    bool drawsOnTerminal() const override { return chosen().drawsOnTerminal(); }

private:
    Presenter& chosen() const { return secondChosen_ ? *second_ : *first_; }

    const std::unique_ptr<Presenter> first_, second_;
    std::atomic<bool> secondChosen_{false};  // wake() comes from another thread
};

}  // namespace tavik::platform
