#include "platform/shared/first_open_presenter.h"

namespace tavik::platform {

FirstOpenScreen::FirstOpenScreen(std::unique_ptr<PictureScreen> first, std::unique_ptr<PictureScreen> second,
                                 bool firstAsked)
    : first_(std::move(first)), second_(std::move(second)), firstAsked_(firstAsked) {}

bool FirstOpenScreen::open(std::string& why) {
    if (second_chosen_) return second_->open(why);
    std::string firstWhy, secondWhy;
    if (first_->open(firstWhy)) return true;
    second_chosen_ = true;
    first_->stop();  // the main thread goes on to serve the second
    if (second_->open(secondWhy)) {
        if (firstAsked_) why = firstWhy;
        return true;
    }
    why = firstWhy + "; " + secondWhy;
    return false;
}

void FirstOpenScreen::stop() {
    stopped_ = true;
    first_->stop();
    second_->stop();
}

void FirstOpenScreen::serve() {
    first_->serve();
    if (second_chosen_ && !stopped_) second_->serve();
}

void FirstOpenScreen::shutDown() {
    first_->shutDown();
    second_->shutDown();
}

}  // namespace tavik::platform
