#include "text/output_filter.hpp"

#include <cstring>

#include "text/control_escape.hpp"

namespace orvex::text {

namespace {

// What the filter gathers before handing text on, about as much as a listing writes at a
// time.
constexpr size_t kBuffer = 64 * 1024;
// The longest UTF-8 character but one: a character that begins before the held tail ends
// inside the buffer.
constexpr size_t kHeldBack = 3;

}  // namespace

OutputFilter::OutputFilter(std::streambuf& target) : target_(target), buffer_(kBuffer) {
    restart(0);
}

OutputFilter::~OutputFilter() { drain(true); }

void OutputFilter::setVerbatim(bool on) {
    drain(true);
    verbatim_ = on;
}

// The put area ends one byte before the buffer does: that byte takes the character that
// overflowed.
OutputFilter::int_type OutputFilter::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    if (!drain(false)) {
        return traits_type::eof();
    }
    return traits_type::not_eof(c);
}

int OutputFilter::sync() {
    const bool drained = drain(true);
    const bool synced = target_.pubsync() == 0;
    return drained && synced ? 0 : -1;
}

bool OutputFilter::drain(bool everything) {
    const std::string_view text(pbase(), static_cast<size_t>(pptr() - pbase()));
    size_t end = text.size();
    if (verbatim_) {
        put(text);
    } else {
        const size_t held = everything ? 0 : kHeldBack;
        const size_t stop = text.size() > held ? text.size() - held : 0;
        end = escapeControls(text, 0, stop, [this](std::string_view piece) { put(piece); });
    }
    restart(text.size() - end);
    return !failed_;
}

bool OutputFilter::put(std::string_view bytes) {
    if (failed_ || bytes.empty()) {
        return !failed_;
    }
    const auto n = static_cast<std::streamsize>(bytes.size());
    if (target_.sputn(bytes.data(), n) != n) {
        failed_ = true;
    }
    return !failed_;
}

// Starts the buffer afresh with the last `keep` bytes of the text in it.
void OutputFilter::restart(size_t keep) {
    char* start = buffer_.data();
    if (keep > 0) {
        std::memmove(start, pptr() - keep, keep);
    }
    setp(start, start + buffer_.size() - 1);
    pbump(static_cast<int>(keep));
}

FilteredStream::FilteredStream(std::ostream& stream)
    : stream_(stream), original_(stream.rdbuf()), filter_(*original_) {
    stream_.rdbuf(&filter_);
}

FilteredStream::~FilteredStream() {
    stream_.flush();
    stream_.rdbuf(original_);
}

VerbatimOutput::VerbatimOutput(std::ostream& stream)
    : filter_(dynamic_cast<OutputFilter*>(stream.rdbuf())) {
    if (filter_ != nullptr) {
        filter_->setVerbatim(true);
    }
}

VerbatimOutput::~VerbatimOutput() {
    if (filter_ != nullptr) {
        filter_->setVerbatim(false);
    }
}

}  // namespace orvex::text
