#include "platform/web/page_text.h"

#include <utility>

#include "platform/web/text_picture.h"

namespace tavik::platform {

using namespace machine;

PageText::PageText(Page& page) : page_(page), picture_(page), blink_(page, Page::Layer::Blink, kSeeThrough) {
    std::string why;
    picture_.open(why);  // the start-up text screen, black
    pace_.start(picture_.size().refresh);
}

void PageText::changed(bool whole) {
    if (whole) frames_.forget();
    pace_.markChanged();
}

void PageText::offer(const VideoMemory& video, SteadyTime now) {
    if (pace_.due(now)) present(video, now);
}

Frame& PageText::Frames::next() {
    beforeShown = shown->serial != 0;
    std::swap(shown, before);
    shown->serial = ++serial;
    return *shown;
}

void PageText::present(const VideoMemory& video, SteadyTime now) {
    Frame& frame = frames_.next();
    DrawTextScreen(video, frame);
    frame.damage.markAll();  // drawn whole: the presenter finds the difference
    picture_.present(frame, frames_.previous());

    // The blink layer, while a character blinks.
    Frame& blinkFrame = blinkFrames_.next();
    const bool blink = DrawBlinkLayer(video, blinkFrame);
    blinkFrame.damage.markAll();
    std::string why;
    if (blink && !blinkOpen_) blink_.open(why);
    if (!blink && blinkOpen_) blink_.close();
    blinkOpen_ = blink;
    if (blink) blink_.present(blinkFrame, blinkFrames_.previous());
    else blinkFrames_.forget();  // nothing drawn: the next one whole

    std::string lines = TextScreenLines(video);
    if (lines != linesShown_) page_.textLines(lines);
    linesShown_ = std::move(lines);
    pace_.offered(now);
}

void PageText::hide() {
    linesShown_.clear();  // the page's text is the other picture's from now on
    if (blinkOpen_) blink_.close();
    blinkOpen_ = false;
    blinkFrames_.forget();
    frames_.forget();
}

}  // namespace tavik::platform
