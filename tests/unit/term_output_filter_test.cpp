/*
 * Checks that an OutputFilter gives the same result as text::escapeControls on the whole text,
 * however the writes are cut. Text goes through a std::ostream into the filter and on to a target
 * buffer, which is compared once the stream has been flushed or its scope has ended.
 * VerbatimOutput lifts the escaping for its scope, and FilteredStream puts a filter on an existing
 * stream for its scope.
 */
#include "term/output_filter.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "term_output_filter_testutil.hpp"
#include "text/control_escape.hpp"

namespace orvex::term {
namespace {

TEST(OutputFilter, PiecesAreEscapedAsTheWholeText) {
    // The literal is split after \x9b because a hex escape takes in every hex digit that follows,
    // so the 31 would become part of it.
    const std::string text =
        "plain\t\xc3\xa9t\xc3\xa9\n\x1b]0;title\x07 \xc2\x9b"
        "31m \x9b \xe2\x80\x94 end";
    for (size_t piece = 1; piece <= 9; ++piece) {
        EXPECT_EQ(throughFilter(text, piece), text::escapeControls(text)) << "pieces of " << piece;
    }
}

// The buffer is handed on when it fills, and a large write is looked at where it stands;
// a character that straddles the end of either is still seen whole, and a control
// character is never handed on raw.
TEST(OutputFilter, ACharacterAcrossTheBufferEndIsSeenWhole) {
    for (size_t end : {size_t{40000}, size_t{64 * 1024}}) {
        // Six bytes follow the filler: at end - 6 they finish exactly on the boundary, at end + 2
        // they start past it, so the cut falls at each place between them.
        for (size_t filler = end - 6; filler <= end + 2; ++filler) {
            const std::string text = std::string(filler, 'x') + "\xc2\x9b\xe2\x80\x94\x1b" +
                                     "tail" + std::string(filler, 'y');
            for (size_t piece : {text.size(), size_t{4096}, size_t{40000}}) {
                EXPECT_EQ(throughFilter(text, piece), text::escapeControls(text))
                    << filler << " " << piece;
            }
        }
    }
}

TEST(OutputFilter, VerbatimTextPassesUnchanged) {
    std::ostringstream target;
    OutputFilter filter(*target.rdbuf());
    std::ostream out(&filter);
    out << "before\x1b ";
    {
        const VerbatimOutput verbatim(out);
        out << "{\"s\": \"\x7f\xc2\x9b\"}\n";
    }
    out << "after\x07";
    out.flush();
    EXPECT_EQ(target.str(), "before\\x1b {\"s\": \"\x7f\xc2\x9b\"}\nafter\\x07");
}

TEST(OutputFilter, VerbatimOnAStreamWithoutAFilterDoesNothing) {
    std::ostringstream out;
    {
        const VerbatimOutput verbatim(out);
        out << "\x1b";
    }
    EXPECT_EQ(out.str(), "\x1b");
}

// A target that takes nothing, like a full disk.
class RefusingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(OutputFilter, AFailingTargetFailsTheStream) {
    RefusingBuffer target;
    OutputFilter filter(target);
    std::ostream out(&filter);
    out << "text" << std::flush;
    EXPECT_FALSE(out);

    // A new stream does not inherit the first one's error state. No flush follows: 200 KiB is
    // enough for the write itself to fail.
    std::ostream big(&filter);
    big << std::string(200 * 1024, 'x');
    EXPECT_FALSE(big);
}

TEST(OutputFilter, AFilteredStreamFlushesAndGivesTheStreamItsBufferBack) {
    std::ostringstream text;
    // The base reference matters: std::ostringstream::rdbuf() returns its own string buffer even
    // while another one is installed.
    std::ostream& stream = text;
    std::streambuf* const own = stream.rdbuf();
    {
        const FilteredStream filtered(stream);
        EXPECT_NE(stream.rdbuf(), own);
        stream << "\x1b[2J";
    }
    EXPECT_EQ(stream.rdbuf(), own);
    EXPECT_EQ(text.str(), "\\x1b[2J");
}

}  // namespace
}  // namespace orvex::term
