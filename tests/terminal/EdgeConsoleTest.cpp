// The glue every console edge shares (EdgeConsole), seen through an edge that only records what it
// is asked to do: the bell after what was presented, the end in its order (status, last frame,
// give-back, last words), the queue dropped below and in the core.
#include "EdgeConsole.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorkat::terminal {
namespace {

ScreenImage frameShowing(char glyph) {
    ScreenImage image{};
    for (std::size_t at = 0; at < image.size(); at += 2) {
        image[at] = ' ';
        image[at + 1] = 0x07;
    }
    image[cellOffset(1, 1)] = static_cast<std::uint8_t>(glyph);
    return image;
}

const ScreenImage blankFrame = frameShowing(' ');

class RecordingEdge final : public EdgeConsole {
public:
    RecordingEdge() : EdgeConsole(KeyDecoderOptions{}) {}
    ~RecordingEdge() override { close(); }
    RecordingEdge(const RecordingEdge&) = delete;
    RecordingEdge& operator=(const RecordingEdge&) = delete;

    void outputWaits(bool waiting) { core().setOutputWaiting(waiting); }

    std::vector<std::string> calls;
    std::deque<std::string> belowCore;  // typed, not yet handed to the core
    std::string typedBelowLater;        // arrives during the first wait

private:
    void paint(bool /*blinkShown*/) override {
        calls.push_back(std::string("paint ") + static_cast<char>(core().frame()[cellOffset(1, 1)]));
    }
    void ringBell() override { calls.emplace_back("ring"); }
    void waitFor(std::optional<Clock::time_point> /*wakeAt*/) override {
        if (!typedBelowLater.empty()) belowCore.push_back(std::exchange(typedBelowLater, {}));
        takeArrivedInput();
        if (core().hungUp()) return;
        core().endBurst();
        if (belowCore.empty()) core().hangUp();
    }
    [[nodiscard]] bool screenHeld() const override { return held_; }
    void giveScreenBack() override {
        calls.emplace_back("give back");
        held_ = false;
    }
    void endingWith(int exitStatus) override { calls.push_back("ending " + std::to_string(exitStatus)); }
    void writeLastWords(std::string_view lastWords) override { calls.push_back("words " + std::string(lastWords)); }
    void takeArrivedInput() override {
        for (; !belowCore.empty(); belowCore.pop_front()) {
            const std::string& typed = belowCore.front();
            core().receive(std::span(reinterpret_cast<const std::uint8_t*>(typed.data()), typed.size()), Clock::now());
        }
        core().endBurst();
    }
    void dropQueuedInput() override {
        calls.emplace_back("drop below");
        belowCore.clear();
    }

    bool held_ = true;
};

using Calls = std::vector<std::string>;

TEST(EdgeConsole, TheBellRingsAfterTheFramePresentedBeforeIt) {
    RecordingEdge edge;
    edge.present(frameShowing('A'), {});
    edge.bell();
    edge.bell();  // nothing new to show: the bell alone
    EXPECT_EQ(edge.calls, (Calls{"paint A", "ring", "ring"}));
}

TEST(EdgeConsole, OutputWaitingHoldsTheFrameBackButNotTheBell) {
    RecordingEdge edge;
    edge.present(frameShowing('A'), {});
    edge.outputWaits(true);
    edge.bell();
    EXPECT_EQ(edge.calls, (Calls{"ring"}));
}

struct EndCase {
    const char* name;
    char glyph;
    bool outputWaiting;
    Calls expected;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class EdgeConsoleEnd : public ::testing::TestWithParam<EndCase> {};

// The status is known before anything is given back (a signal meanwhile ends with it); the last
// frame goes out before the give-back unless it is blank or queued behind output that waits; the
// last words come after it. A second end does nothing.
TEST_P(EdgeConsoleEnd, GoesInOneOrder) {
    const EndCase c = GetParam();
    RecordingEdge edge;
    edge.present(frameShowing(c.glyph), {});
    edge.outputWaits(c.outputWaiting);
    edge.finish(3, "bye");
    edge.finish(4, "again");
    edge.close();
    EXPECT_EQ(edge.calls, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EdgeConsoleEnd,
    ::testing::Values(EndCase{"LastFrameFirst", '^', false, {"ending 3", "paint ^", "give back", "words bye"}},
                      EndCase{"BlankFrameNotPainted", ' ', false, {"ending 3", "give back", "words bye"}},
                      EndCase{"FrameBehindWaitingOutputGivesWay", '^', true, {"ending 3", "give back", "words bye"}}),
    [](const ::testing::TestParamInfo<EndCase>& param) { return std::string(param.param.name); });

TEST(EdgeConsole, CloseWithoutAStatusGivesBackOnce) {
    RecordingEdge edge;
    edge.present(frameShowing('A'), {});
    edge.close();
    edge.close();
    EXPECT_EQ(edge.calls, (Calls{"paint A", "give back"}));
}

TEST(EdgeConsole, DiscardingDropsTheKeysBelowAndInTheCore) {
    RecordingEdge edge;
    edge.belowCore = {"ab"};
    edge.typedBelowLater = "c";
    edge.present(blankFrame, {});
    ASSERT_EQ(edge.waitForKey()->character, 'a');  // "ab" is in the core now
    edge.belowCore = {"xy"};
    edge.discardQueuedKeys();  // drops the core's "b" and the edge's "xy"
    const auto key = edge.waitForKey();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->character, 'c');
}

}  // namespace
}  // namespace zorkat::terminal
