#pragma once

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string_view>
#include <utility>
#include <vector>

#include "text/secrets.hpp"

namespace orvex::term {

// Stands between the program and one of its standard streams, so that no print site can
// forget it: every report, listing and error message reaches the terminal through here.
// Control characters become visible escapes (control_escape.hpp), and the secrets the
// program has sent to the service become masks (secrets.hpp).
//
// Text is handed on when the buffer fills and at every flush. Between flushes the last
// few bytes are held back, so that a UTF-8 character or a secret written in two pieces
// is still seen whole; a flush hands on everything, so each piece of text written whole
// between two flushes (an error message, a cell) is masked whole.
class OutputFilter : public std::streambuf {
public:
    explicit OutputFilter(std::streambuf& target);
    ~OutputFilter() override;

    OutputFilter(const OutputFilter&) = delete;
    OutputFilter& operator=(const OutputFilter&) = delete;

    // While on, control characters go to the target as written; secrets are still masked.
    // For documents that are made for programs and escape their text themselves (--json).
    void setVerbatim(bool on);

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize count) override;
    int sync() override;

private:
    // Hands on what is buffered, all of it or all but the tail held back; false when the
    // target failed.
    bool drain(bool everything);
    size_t maskAndEscape(std::string_view text, size_t stop);
    size_t showFrom(std::string_view text, size_t from, size_t stop);
    bool put(std::string_view bytes);
    void restart(size_t keep);

    std::streambuf& target_;
    std::vector<char> buffer_;
    text::SecretFinder secrets_;
    bool verbatim_ = false;
    bool failed_ = false;
};

// Puts an OutputFilter in front of a stream for as long as it lives, then flushes it and
// puts the stream's own buffer back.
class FilteredStream {
public:
    explicit FilteredStream(std::ostream& stream);
    ~FilteredStream();

    FilteredStream(const FilteredStream&) = delete;
    FilteredStream& operator=(const FilteredStream&) = delete;

private:
    std::ostream& stream_;
    std::streambuf* original_;
    OutputFilter filter_;
};

// Lets a document's control characters through a stream's OutputFilter unchanged while it
// lives (secrets stay masked); on a stream without a filter it does nothing.
class VerbatimOutput {
public:
    explicit VerbatimOutput(std::ostream& stream);
    ~VerbatimOutput();

    VerbatimOutput(const VerbatimOutput&) = delete;
    VerbatimOutput& operator=(const VerbatimOutput&) = delete;

private:
    OutputFilter* filter_;
};

}  // namespace orvex::term
