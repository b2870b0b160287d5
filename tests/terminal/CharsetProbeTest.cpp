// The character set probe: what real terminals answer it, and the keys typed around the answer.
#include <gtest/gtest.h>

#include <string>

#include "CharsetProbe.h"
#include "VirtualTerminal.h"

namespace zorkat::terminal {
namespace {

using testing::Decoding;
using testing::VirtualTerminal;

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string typedOf(const CharsetProbe& probe) {
    return {probe.typedMeanwhile().begin(), probe.typedMeanwhile().end()};
}

// libvterm as a UTF-8 terminal and as one that shows each byte as a character; the probe leaves
// nothing on the screen.
TEST(CharsetProbe, RealTerminalsAnswerWithTheirCharset) {
    for (const auto& [decoding, charset] :
         {std::pair{Decoding::utf8, Charset::utf8}, std::pair{Decoding::singleByte, Charset::cp437}}) {
        VirtualTerminal terminal(80, 24, decoding);
        terminal.feed("\x1b[?1049h");
        terminal.feed(CharsetProbe::request);
        CharsetProbe probe;
        probe.receive(bytesOf(terminal.takeAnswers()));
        ASSERT_TRUE(probe.answered());
        EXPECT_EQ(probe.charset(), charset);
        EXPECT_TRUE(probe.typedMeanwhile().empty());
        terminal.feed(CharsetProbe::erase);
        EXPECT_EQ(terminal.rowText(1), U"");
        EXPECT_EQ(terminal.cursor(), (Place{1, 1}));
    }
}

// Keys typed before, after and around the answer stay, in order, however the bytes are cut.
TEST(CharsetProbe, KeysTypedAroundTheAnswerKeepTheirOrder) {
    struct Case {
        std::string bytes;
        bool answered;
        std::optional<Charset> charset;
        std::string typed;
    };
    const Case cases[] = {
        {"\x1b[1;2R", true, Charset::utf8, ""},
        {"ab\x1b[12;3Rc\x1b[A", true, Charset::cp437, "abc\x1b[A"},
        {"\x1b\x1b[1;2R\x1b[1;3R", true, Charset::utf8,
         "\x1b\x1b[1;3R"},                        // a lone Esc typed first; a second report is typed
        {"x\x1b[1;5R", true, std::nullopt, "x"},  // an answer that shows neither
        {"\x1b[200~a\r\x1b[201~\x1b[24;80", false, std::nullopt, "\x1b[200~a\r\x1b[201~\x1b[24;80"},
        {"\x1b[;2R\x1b[1R", false, std::nullopt, "\x1b[;2R\x1b[1R"},  // not reports
    };
    for (const Case& c : cases) {
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            SCOPED_TRACE(::testing::PrintToString(c.bytes) + " cut at " + std::to_string(cut));
            CharsetProbe probe;
            probe.receive(bytesOf(c.bytes.substr(0, cut)));
            probe.receive(bytesOf(c.bytes.substr(cut)));
            EXPECT_EQ(probe.answered(), c.answered);
            EXPECT_EQ(probe.charset(), c.charset);
            EXPECT_EQ(typedOf(probe), c.typed);
        }
    }
}

}  // namespace
}  // namespace zorkat::terminal
