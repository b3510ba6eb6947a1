/*
 * Appends JSON text to one string as the calls arrive, using a stack of open containers to decide
 * commas, line breaks and indentation. Values and opening brackets go through beforeValue(), which
 * places them; finished values and closing brackets go through afterValue(), which notices the end
 * of the document and may pass text on to the sink. A key must come before each value in an
 * object. Errors in numbers don't interrupt the writing: they are kept until document() is called.
 */
#include "json/writer.hpp"

#include <cassert>
#include <charconv>
#include <cmath>
#include <utility>

#include "text/json_string.hpp"

namespace orvex::json {

namespace {

template <class T>
std::string integerText(T n) {
    // The longest 64-bit integers take 20 characters, sign included. to_chars writes no
    // terminating zero, so the end comes from res.ptr.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, res.ptr);
}

// The shortest digits that read back as d, written without an exponent: 12.5, 0.000001,
// and past 2^53 the digits followed by zeros (1152921504606847000 for 2^60), where the
// library's fixed form would spell out every digit of the binary value
// (1152921504606846976), which is no shorter in characters but is in digits.
std::string fixedShortest(double d) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
    const size_t e = sci.find('e');
    int exponent = 0;
    // from_chars accepts a minus but not a plus, so a '+' is skipped; otherwise the parse would
    // fail and leave the exponent at 0.
    std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), res.ptr, exponent);
    std::string digits;
    for (const char c : sci.substr(0, e)) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    std::string out = std::signbit(d) ? "-" : "";
    // 12.5 arrives as 1.25e+01: digits 125, exponent 1, so two digits stand before the point.
    // 0.000001 arrives as 1e-06: whole is -5, which puts five zeros between "0." and the 1.
    const long whole = exponent + 1;  // digits before the point
    if (whole <= 0) {
        out.append("0.").append(static_cast<size_t>(-whole), '0').append(digits);
    } else if (static_cast<size_t>(whole) >= digits.size()) {
        out.append(digits).append(static_cast<size_t>(whole) - digits.size(), '0');
    } else {
        const auto point = static_cast<size_t>(whole);
        out.append(digits, 0, point).append(".").append(digits, point);
    }
    return out;
}

}  // namespace

std::string jsonNumber(double d) {
    const double magnitude = std::fabs(d);
    // Zero is below 1e-6 too, but must take the plain form: 0, not 0e+00.
    const bool exponent = magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21);
    if (!exponent) {
        return fixedShortest(d);
    }
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string text(buf, res.ptr);
    // A one-digit exponent is written without its leading zero: 1e-7, not 1e-07.
    const size_t n = text.size();
    // 1e-07 has 'e' fourth from the end and '0' second from the end, so it loses that zero; 1e+21
    // has '2' there and stays as it is.
    if (n >= 4 && text[n - 4] == 'e' && text[n - 2] == '0') {
        text.erase(n - 2, 1);
    }
    return text;
}

JsonWriter& JsonWriter::beginObject() {
    beforeValue();
    out_ += '{';
    levels_.push_back({.isObject = true});
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    endContainer(true, '}');
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    beforeValue();
    out_ += '[';
    levels_.push_back({.isObject = false});
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    endContainer(false, ']');
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    // A key is valid only directly inside an object, and not while another key still waits for its
    // value.
    assert(!levels_.empty() && levels_.back().isObject && !keyPending_);
    Level& level = levels_.back();
    if (!level.empty) {
        out_ += ',';
    }
    level.empty = false;
    newlineAndIndent(levels_.size());
    text::appendJsonString(out_, name);
    out_ += ": ";
    keyPending_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view s) {
    beforeValue();
    text::appendJsonString(out_, s);
    afterValue();
    return *this;
}

JsonWriter& JsonWriter::value(bool b) {
    beforeValue();
    out_ += b ? "true" : "false";
    afterValue();
    return *this;
}

JsonWriter& JsonWriter::value(double d) {
    if (!std::isfinite(d)) {
        // Only the first bad number is reported. null still goes out in its place, so the key
        // before it gets a value and the nesting stays intact.
        if (error_.empty()) {
            error_ = std::string("json: unsupported value: ") + (std::isnan(d) ? "NaN"
                                                                 : d > 0       ? "+Inf"
                                                                               : "-Inf");
        }
        return null();
    }
    beforeValue();
    out_ += jsonNumber(d);
    afterValue();
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t n) {
    beforeValue();
    out_ += integerText(n);
    afterValue();
    return *this;
}

JsonWriter& JsonWriter::value(std::uint64_t n) {
    beforeValue();
    out_ += integerText(n);
    afterValue();
    return *this;
}

JsonWriter& JsonWriter::null() {
    beforeValue();
    out_ += "null";
    afterValue();
    return *this;
}

JsonWriter& JsonWriter::valueText(std::string_view json) {
    beforeValue();
    out_ += json;
    afterValue();
    return *this;
}

Result<> JsonWriter::finished() const {
    // Checked before completeness, so a bad number is reported even if the document was left
    // unfinished.
    if (!error_.empty()) {
        return fail(error_);
    }
    assert(done_);
    if (!done_) {
        return fail("json: incomplete document");
    }
    return {};
}

Result<std::string> JsonWriter::document() const& {
    if (auto ok = finished(); !ok) {
        return fail(ok.error());
    }
    return out_;
}

Result<std::string> JsonWriter::document() && {
    if (auto ok = finished(); !ok) {
        return fail(ok.error());
    }
    return std::move(out_);
}

// A value inside an object follows its key; inside an array it starts a new line; at
// the top it is the whole document.
void JsonWriter::beforeValue() {
    assert(!done_);
    if (levels_.empty()) {
        return;
    }
    Level& level = levels_.back();
    if (level.isObject) {
        assert(keyPending_);
        // The key has already written the comma, line break and indentation, so the value just
        // follows on its line.
        keyPending_ = false;
        return;
    }
    if (!level.empty) {
        out_ += ',';
    }
    level.empty = false;
    newlineAndIndent(levels_.size());
}

void JsonWriter::newlineAndIndent(size_t depth) {
    out_ += '\n';
    out_.append(2 * depth, ' ');
}

// isObject is read only by the assert, which disappears when NDEBUG is defined.
void JsonWriter::endContainer([[maybe_unused]] bool isObject, char close) {
    assert(!levels_.empty() && levels_.back().isObject == isObject && !keyPending_);
    if (!levels_.back().empty) {
        // The level is still on the stack here, so one less than its size lines the bracket up
        // with the line that opened it.
        newlineAndIndent(levels_.size() - 1);
    }
    // Popped before afterValue(), which takes an empty stack to mean that the top-level value is
    // complete.
    levels_.pop_back();
    out_ += close;
    afterValue();
}

// The document ends with its top-level value.
void JsonWriter::afterValue() {
    if (levels_.empty()) {
        out_ += '\n';
        done_ = true;
    }
    spill();
}

void JsonWriter::spill() {
    constexpr size_t kPiece = 64 * 1024;
    // Checked only after a value or closing bracket, so one long string can make a piece larger
    // than this. Text below the limit at the end stays in out_ for document().
    if (sink_ != nullptr && out_.size() >= kPiece) {
        sink_->write(out_.data(), static_cast<std::streamsize>(out_.size()));
        out_.clear();
    }
}

}  // namespace orvex::json
