#include "term/output_filter.hpp"

#include <algorithm>
#include <cstring>

#include "text/control_escape.hpp"

namespace orvex::term {

namespace {

// What the filter gathers before handing text on, about as much as a listing writes at a
// time.
constexpr size_t kBuffer = 64 * 1024;
// The longest UTF-8 character but one: a character that begins before the held tail ends
// inside the buffer.
constexpr size_t kHeldBack = 3;

// What is held back between flushes: also as much as an echo of the longest secret form
// can take, escaped, but one byte, so a secret that begins before the held tail ends
// inside the buffer and is found whole.
size_t heldBack() {
    const size_t reach = text::secretReach();
    return std::max(kHeldBack, reach > 0 ? reach - 1 : 0);
}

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

// A large write (a listing's chunk) is looked at where it stands rather than copied into
// the buffer: its start goes in first, so that the tail held back before it is seen
// together with it, and then only what is held back at its end is kept.
std::streamsize OutputFilter::xsputn(const char* s, std::streamsize count) {
    const auto n = static_cast<size_t>(count);
    const size_t held = heldBack();
    if (n < kBuffer / 2 || n <= 2 * held) {
        return std::streambuf::xsputn(s, count);
    }
    std::streambuf::xsputn(s, static_cast<std::streamsize>(held));
    drain(false);
    // What the buffer still holds is the end of the part just put in.
    const size_t from = held - static_cast<size_t>(pptr() - pbase());
    restart(0);
    const std::string_view text(s + from, n - from);
    const size_t end = maskAndEscape(text, text.size() - held);
    const std::string_view tail = text.substr(end);
    std::memcpy(pbase(), tail.data(), tail.size());
    pbump(static_cast<int>(tail.size()));
    return failed_ ? 0 : count;
}

int OutputFilter::sync() {
    const bool drained = drain(true);
    const bool synced = target_.pubsync() == 0;
    return drained && synced ? 0 : -1;
}

bool OutputFilter::drain(bool everything) {
    const std::string_view text(pbase(), static_cast<size_t>(pptr() - pbase()));
    const size_t held = everything ? 0 : heldBack();
    const size_t stop = text.size() > held ? text.size() - held : 0;
    const size_t end = maskAndEscape(text, stop);
    restart(text.size() - end);
    return !failed_;
}

// Masks the secrets and shows the rest of text[0, stop); returns where it ended, at or
// past stop (the end of a character or secret that begins before it).
size_t OutputFilter::maskAndEscape(std::string_view text, size_t stop) {
    size_t i = 0;
    for (const auto& [start, end] : secrets_.find(text)) {
        if (start >= stop) {
            return showFrom(text.substr(0, start), i, stop);
        }
        showFrom(text.substr(0, start), i, start);
        put(text::kSecretMask);
        i = end;
    }
    return showFrom(text, i, stop);
}

// Hands on text[from, stop), escaped unless verbatim; returns where it ended.
size_t OutputFilter::showFrom(std::string_view text, size_t from, size_t stop) {
    if (verbatim_) {
        const size_t end = std::min(stop, text.size());
        put(text.substr(from, end - std::min(from, end)));
        return std::max(from, end);
    }
    return text::escapeControls(text, from, stop, [this](std::string_view piece) { put(piece); });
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

// Starts the buffer afresh with the last `keep` bytes of the text in it. The buffer grows
// to hold a few times what is held back, so that it leaves room to fill.
void OutputFilter::restart(size_t keep) {
    const size_t wanted = std::max(kBuffer, 4 * (heldBack() + 1));
    if (buffer_.size() < wanted) {
        std::vector<char> larger(wanted);
        if (keep > 0) {
            std::memcpy(larger.data(), pptr() - keep, keep);
        }
        buffer_.swap(larger);
    } else if (keep > 0) {
        std::memmove(buffer_.data(), pptr() - keep, keep);
    }
    char* start = buffer_.data();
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

}  // namespace orvex::term
