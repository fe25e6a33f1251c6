// What a terminal is sent as cells over the real show, from the intro into the cycle, as the
// presenter makes it: each frame filled from the services' damage, a picture made of every
// frame or of two at once (their damage merged, as when the terminal is behind), only the
// cells under the damage sampled again and only those that changed written. After every
// picture a terminal fed the bytes shows the grid made afresh from the whole picture.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "platform/linux/terminal/picture/cell_grid.h"
#include "platform/linux/terminal/picture/cell_writer.h"
#include "platform/shared/frame_filler.h"
#include "show/driver.h"
#include "tests/linux/terminal/picture/cell_terminal.h"
#include "tools/cycle_recording.h"

namespace tavik::platform {

using namespace machine;
namespace {

using namespace std::chrono_literals;
using testing::CellTerminal;

TEST(CellCycle, TheTerminalShowsTheWholePictureAfterEveryPicture) {
    const tools::CycleRecording recording = tools::CycleRecording::Record(ShowDriver, 0s, 12s, 33'333'333ns);
    ASSERT_GT(recording.size(), 300u);
    for (const ColourDepth depth : {ColourDepth::TrueColour, ColourDepth::Ansi256, ColourDepth::Ansi16}) {
        auto video = std::make_unique<VideoMemory>();
        auto frame = std::make_unique<Frame>();
        FrameFiller filler;
        CellPicture cells;
        CellGrid shown;
        CellTerminal terminal(160, 60);
        Damage owed;
        bool owedAll = true;
        std::map<Rgb24, std::string> sent;  // the colours as the terminal keeps them
        auto asSent = [&](Rgb24 c) -> const std::string& {
            auto [at, fresh] = sent.try_emplace(c);
            if (fresh) at->second = testing::AsSent(c, depth);
            return at->second;
        };
        int wrong = 0, pictures = 0;
        for (std::size_t i = 0; i < recording.size(); ++i) {
            recording.apply(i, *video);
            filler.fill(*frame, *video);
            owed.merge(frame->damage);
            if (i % 3 == 1) continue;  // the next picture covers this frame too
            CellGrid now = cells.update(*frame, owedAll ? nullptr : &owed, 160, 60);
            owed.clear();
            owedAll = false;
            terminal.feed(CellUpdate(shown, now, depth));
            shown = now;
            ++pictures;
            const CellGrid fresh = MakeCellGrid(*frame, 160, 60);
            bool same = true;
            for (int row = 0; row < 60 && same; ++row)
                for (int column = 0; column < 160 && same; ++column) {
                    const HalfBlockCell& c = fresh.at(column, row);
                    same = terminal.at(column, row) == CellTerminal::Cell{asSent(c.upper), asSent(c.lower)};
                }
            if (!same && wrong++ == 0) ADD_FAILURE() << "frame " << i << " at depth " << int(depth);
        }
        EXPECT_EQ(wrong, 0) << "of " << pictures << " pictures at depth " << int(depth);
    }
}

}  // namespace
}  // namespace tavik::platform
