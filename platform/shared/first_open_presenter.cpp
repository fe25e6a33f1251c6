/*
 * Opens the first presenter or, when that fails, moves over to the second for good; the other
 * calls go to whichever is chosen.
 */
#include "platform/shared/first_open_presenter.h"

namespace tavik::platform {

FirstOpenPresenter::FirstOpenPresenter(std::unique_ptr<Presenter> first, std::unique_ptr<Presenter> second)
    : first_(std::move(first)), second_(std::move(second)) {}

bool FirstOpenPresenter::open(std::string& why) {
    if (secondChosen_) return second_->open(why);
    std::string firstWhy, secondWhy;
    if (first_->open(firstWhy)) return true;
    // Set before the second is tried, so it stays chosen even if it fails too.
    secondChosen_ = true;
    if (second_->open(secondWhy)) {
        why = firstWhy;
        return true;
    }
    why = firstWhy + "; " + secondWhy;
    return false;
}

}  // namespace tavik::platform
