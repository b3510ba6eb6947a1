/*
 * Feeds fixed bytes through a pipe to a LineReader and checks the lines, answers and error texts
 * that come out, along with the trimming the prompts rely on. PipeInput writes its text from a
 * thread and then closes the pipe, so a test meets end of input instead of waiting. Prompts that
 * follow each other share one LineReader, and the prompt text goes to a string stream. With no
 * terminal behind the descriptor, promptPassword reads an ordinary line.
 */
#include <fcntl.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "term/line_reader.hpp"
#include "term/prompt.hpp"
#include "text/trim.hpp"

namespace orvex::term {
namespace {

// A pipe that holds `input` and is closed for writing, so reads meet its end.
class PipeInput {
public:
    explicit PipeInput(const std::string& input) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        readFd_ = fds[0];
        // Written from a thread: the input may not fit into the pipe's buffer.
        writer_ = std::thread([fd = fds[1], input] {
            size_t done = 0;
            while (done < input.size()) {
                const ssize_t n = write(fd, input.data() + done, input.size() - done);
                if (n <= 0) {
                    break;
                }
                done += static_cast<size_t>(n);
            }
            // Without this the reader would wait forever after the last byte instead of seeing the
            // end.
            close(fd);
        });
    }
    ~PipeInput() {
        // Closed before the join: a test may leave input unread, and a writer blocked on a full
        // pipe cannot finish while this end stays open.
        close(readFd_);
        writer_.join();
    }
    PipeInput(const PipeInput&) = delete;
    PipeInput& operator=(const PipeInput&) = delete;

    // Valid only while this object lives, so it is declared before the LineReader that uses it.
    int fd() const { return readFd_; }

private:
    int readFd_ = -1;
    std::thread writer_;
};

// Spaces are removed as whole characters, such as the three bytes e2 80 80, and an invalid byte
// stops the trimming like any other text.
TEST(TrimSpace, RemovesUnicodeWhiteSpaceAtBothEnds) {
    const struct {
        std::string in, want;
    } cases[] = {
        {"", ""},
        {"  \t\r\n", ""},
        {" a b ", "a b"},
        {"\xc2\xa0x\xc2\xa0", "x"},          // no-break spaces
        {"\xe3\x80\x80x\xe2\x80\x80", "x"},  // ideographic space, en quad
        {"\xc3\xa9", "\xc3\xa9"},            // é is no space
        {"x\xff ", "x\xff"},                 // an invalid byte is kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::trimSpace(c.in), c.want) << c.in;
    }
    EXPECT_TRUE(text::isBlank("\xc2\xa0 \t"));
    EXPECT_FALSE(text::isBlank(" . "));
}

TEST(LineReader, LinesThatArriveTogetherAreHandedOutOneByOne) {
    PipeInput input("first\nsecond\n\nlast");
    LineReader in(input.fd());
    const struct {
        std::string text;
        // False when the input ended before a newline. This tells the empty line in the middle
        // (true) from the end of input, which gives empty text and false, not an error.
        bool complete;
    } want[] = {{"first", true}, {"second", true}, {"", true}, {"last", false}, {"", false}};
    for (const auto& w : want) {
        auto line = in.readLine();
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(line->text, w.text);
        EXPECT_EQ(line->complete, w.complete) << w.text;
    }
}

TEST(LineReader, LinesLongerThanOneReadAreJoined) {
    const std::string longLine(3 * 4096 + 17, 'x');
    PipeInput input(longLine + "\nnext\n");
    LineReader in(input.fd());
    auto first = in.readLine();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->text, longLine);
    // Bytes read beyond the first newline must be kept for this call.
    auto second = in.readLine();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->text, "next");
}

TEST(LineReader, ReadFailureGivesTheSystemText) {
    LineReader in(-1);
    auto line = in.readLine();
    ASSERT_FALSE(line.has_value());
    EXPECT_EQ(line.error().message(), "bad file descriptor");
}

TEST(PromptLine, WritesThePromptWithoutNewlineAndTrimsTheAnswer) {
    PipeInput input(" \ta@b.test \r\n");
    LineReader in(input.fd());
    std::ostringstream out;
    auto answer = promptLine(out, in, "Email: ", "read email");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, "a@b.test");
    EXPECT_EQ(out.str(), "Email: ");
}

// An answer without its newline is dropped, so input cut off halfway is not taken for a full
// answer. The fourth argument becomes the start of the error text.
TEST(PromptLine, EndOfInputIsEOFEvenAfterSomeText) {
    for (const std::string input : {"", "a@b.te"}) {
        PipeInput pipe(input);
        LineReader in(pipe.fd());
        std::ostringstream out;
        auto answer = promptLine(out, in, "Verification code: ", "read code");
        ASSERT_FALSE(answer.has_value()) << input;
        EXPECT_EQ(answer.error().message(), "read code: EOF");
    }
}

// Both prompts must use the same reader: the first may already have read the password's bytes from
// the pipe. Only the outer blanks go, so the one inside the password stays.
TEST(PromptPassword, WithoutTerminalReadsATrimmedLineAndWritesNoNewline) {
    PipeInput input("a@b.test\n  pw s3cret \nrest\n");
    LineReader in(input.fd());
    std::ostringstream out;
    auto email = promptLine(out, in, "Email: ", "read email");
    auto password = promptPassword(out, in, "Password: ");
    ASSERT_TRUE(email.has_value());
    ASSERT_TRUE(password.has_value());
    EXPECT_EQ(*email, "a@b.test");
    EXPECT_EQ(*password, "pw s3cret");
    EXPECT_EQ(out.str(), "Email: Password: ");
}

// The prompt is written before the read, so it appears even when the read fails, and the error
// text does not depend on the prompt's wording.
TEST(PromptPassword, WithoutTerminalEndOfInputIsReadPasswordEOF) {
    PipeInput input("pw-s3cret");
    LineReader in(input.fd());
    std::ostringstream out;
    auto password = promptPassword(out, in, "New password: ");
    ASSERT_FALSE(password.has_value());
    EXPECT_EQ(password.error().message(), "read password: EOF");
    EXPECT_EQ(out.str(), "New password: ");
}

TEST(PromptPassword, WithAClosedDescriptorFailsWithTheSystemText) {
    LineReader in(-1);
    std::ostringstream out;
    auto password = promptPassword(out, in, "Password: ");
    ASSERT_FALSE(password.has_value());
    EXPECT_EQ(password.error().message(), "read password: bad file descriptor");
}

}  // namespace
}  // namespace orvex::term
