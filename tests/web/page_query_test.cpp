// The page's query: its own parameters in any case, every other left alone, a bad value named
// in the page's words and the show as without it.
#include "app/page_query.h"

#include <gtest/gtest.h>

#include "app/options.h"

namespace tavik::app {
namespace {

// One row of the table: query and reducedMotion are passed to ReadPageQuery, and the other fields
// are what its result must hold.
struct Query {
    const char* query;
    bool reducedMotion;
    double speed;
    bool saver, help;
    const char* notice;  // a part of the only notice; empty for none
};

// A plus sign stays a plus, not a space as in form data: +2 and %2B3 give 2 and 3, while a real
// space before the 2 is refused. Reduced motion changes the outcome of the same query: speed=16
// alone gives 16 with a notice about flashes, with it 1 and a notice naming the 16.
const Query kQueries[] = {
    {"", false, 1.0, false, false, ""},
    {"?speed=2", false, 2.0, false, false, ""},
    {"?SPEED=2", false, 2.0, false, false, ""},
    {"?speed=+2", false, 2.0, false, false, ""},
    {"?speed=MAX", false, kUnpaced, false, false, "flashes"},
    {"?speed=16", false, 16.0, false, false, "more than three times a second"},
    {"?speed=4", false, 4.0, false, false, ""},
    {"?fbclid=IwAR0abc", false, 1.0, false, false, ""},
    {"?utm_source=news&Saver", false, 1.0, true, false, ""},
    {"?saver=1&speed=0.5&utm_medium=email", false, 0.5, true, false, ""},
    {"?Help", false, 1.0, false, true, ""},
    {"?speed=fast", false, 1.0, false, false, "?speed='fast' is not a speed the page knows"},
    {"?speed=%2B3", false, 3.0, false, false, ""},
    {"?speed=20", false, 1.0, false, false, "0.25 to 16, or max"},
    {"?speed= 2", false, 1.0, false, false, "?speed=' 2'"},
    {"?speed=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false, 1.0, false, false,
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'... is not"},
    {"?speed=16", true, 1.0, false, false, "reduced motion, so the show runs at speed 1, not 16"},
    {"?speed=max", true, 1.0, false, false, "not max"},
    {"", true, 1.0, false, false, ""},
};

TEST(PageQuery, ItsOwnParametersAndNothingElse) {
    for (const Query& q : kQueries) {
        const PageRequest request = ReadPageQuery(q.query, q.reducedMotion);
        EXPECT_EQ(request.speed, q.speed) << q.query;
        EXPECT_EQ(request.saver, q.saver) << q.query;
        EXPECT_EQ(request.help, q.help) << q.query;
        // Tests the first character, so a row without a notice needs "", never a null pointer.
        if (*q.notice) {
            // Ends the whole test when the count is wrong, since the next lines index notices[0].
            ASSERT_EQ(request.notices.size(), 1u) << q.query;
            EXPECT_NE(request.notices[0].find(q.notice), std::string::npos) << q.query << ": " << request.notices[0];
            EXPECT_EQ(request.notices[0].find("--"), std::string::npos) << "the command line's words: " << q.query;
        } else {
            // The message is evaluated only on failure, when notices has an element to index.
            EXPECT_TRUE(request.notices.empty()) << q.query << ": " << request.notices[0];
        }
    }
}

TEST(PageQuery, HelpTellsThePagesParameters) {
    const std::string help = PageHelpText();
    for (const char* word : {"speed=F", "saver", "help"}) EXPECT_NE(help.find(word), std::string::npos) << word;
    // Any double dash fails this, even one used as punctuation in the help text.
    EXPECT_EQ(help.find("--"), std::string::npos);
}

}  // namespace
}  // namespace tavik::app
