#include "http/curl_session.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>

#include "base/interrupt.hpp"
#include "http/curl_library.hpp"
#include "http/curl_sigpipe.hpp"
#include "http/curl_trust.hpp"
#include "http/transport_error.hpp"

namespace orvex::http {

namespace {

// The handle lives until exit; the one thread that talks to the service holds the lock.
std::mutex handleMutex;
const CurlLibrary* handleLibrary = nullptr;
CURL* handle = nullptr;

void cleanupAtExit() {
    std::lock_guard lock(handleMutex);
    if (handle != nullptr) {
        SigpipeBlock quiet;  // closing a TLS connection writes to it
        handleLibrary->easyCleanup(handle);
        handle = nullptr;
        handleLibrary->globalCleanup();
    }
}

Result<CURL*> sharedHandle(const CurlLibrary& lib) {
    if (handle == nullptr) {
        handle = lib.easyInit();
        if (handle == nullptr) {
            return fail("cannot create an HTTP transfer");
        }
        handleLibrary = &lib;
        // Registered after libcurl initialised OpenSSL, so this runs before OpenSSL's
        // own clean-up and the connections can still be closed properly.
        std::atexit(cleanupAtExit);
    }
    return handle;
}

// Where the write callback puts the body: a successful reply's straight into the
// decoder when there is one, so that a large reply is never held whole; any other
// (an error, a redirect) into `body`, up to kHeldBodyLimit.
struct BodySink {
    const CurlLibrary& lib;
    CURL* handle;
    const BodyDecoder* decoder;
    std::string body;
    bool started = false;
    bool streamed = false;
    std::optional<Error> streamFailure;
    bool cut = false;
    bool unwanted = false;  // the body of a successful reply nobody wants: not read at all
    // The reply's Location as sent: libcurl resolves it only for a transfer read to its
    // end, not for one stopped early.
    std::string location;
    bool headersIn = false;  // the headers of the final (not 1xx) response have all arrived
    bool interim = false;    // the response whose headers are arriving is a 1xx one
};

// With the announced length a held body is one allocation rather than one per doubling.
// The announcement is only a hint: a body that turns out longer simply grows up to the
// limit, and a length beyond the limit reserves nothing.
void reserveAnnounced(BodySink& sink) {
    curl_off_t length = -1;
    if (sink.lib.easyGetinfo(sink.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) ==
            CURLE_OK &&
        length > 0 && length <= static_cast<curl_off_t>(kHeldBodyLimit)) {
        try {
            sink.body.reserve(static_cast<size_t>(length));
        } catch (const std::bad_alloc&) {
            // Only a hint: the body then grows as it arrives, as it would without one.
        }
    }
}

// The status line and headers are in when the first piece of the body arrives.
void startBody(BodySink& sink) {
    sink.started = true;
    long status = 0;
    sink.lib.easyGetinfo(sink.handle, CURLINFO_RESPONSE_CODE, &status);
    sink.streamed = sink.decoder != nullptr && status >= 200 && status < 300;
    if (!sink.streamed) {
        reserveAnnounced(sink);
    }
}

// No exception may cross libcurl's frames: a decoder, or whoever it hands records to,
// that runs out of memory fails the decoding instead.
size_t feedDecoder(BodySink& sink, std::string_view piece) {
    try {
        auto fed = sink.decoder->feed(piece);
        if (!fed) {
            // No use reading a body that cannot be decoded: libcurl stops with a write error.
            sink.streamFailure = std::move(fed.error());
            return 0;
        }
    } catch (const std::bad_alloc&) {
        sink.streamFailure = Error("out of memory");
        return 0;
    }
    return piece.size();
}

size_t appendBody(char* data, size_t size, size_t count, void* target) {
    auto& sink = *static_cast<BodySink*>(target);
    if (!sink.started) {
        startBody(sink);
    }
    if (sink.streamed) {
        if (!*sink.decoder) {
            sink.unwanted = true;
            return 0;  // libcurl stops with a write error
        }
        return feedDecoder(sink, std::string_view(data, size * count));
    }
    const size_t room = kHeldBodyLimit - sink.body.size();
    const size_t taken = std::min(size * count, room);
    try {
        sink.body.append(data, taken);
    } catch (const std::bad_alloc&) {
        return 0;  // libcurl ends the transfer with a write error
    }
    if (taken < size * count) {
        // The rest is not downloaded at all: libcurl stops with a write error.
        sink.cut = true;
        return 0;
    }
    return taken;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Keeps the Location of the last response of the transfer (a 100 Continue comes first).
size_t noteHeader(char* data, size_t size, size_t count, void* target) {
    auto& sink = *static_cast<BodySink*>(target);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        sink.location.clear();
        sink.headersIn = false;
        const size_t space = line.find(' ');
        sink.interim = space != std::string_view::npos && line.substr(space + 1).starts_with('1');
    } else if (line == "\r\n" || line == "\n") {
        sink.headersIn = !sink.interim;
    } else if (startsWithNoCase(line, "location:")) {
        line.remove_prefix(9);
        const size_t first = line.find_first_not_of(" \t");
        const size_t last = line.find_last_not_of(" \t\r\n");
        try {
            sink.location =
                first == std::string_view::npos ? "" : line.substr(first, last - first + 1);
        } catch (const std::bad_alloc&) {
            return 0;  // libcurl ends the transfer with a write error
        }
    }
    return size * count;
}

// libcurl looks here at least about once a second while a transfer runs, and at once
// when a signal cuts its waiting short: Ctrl-C during a wait gives the request up.
int stopWhenInterrupted(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return interruptRequested() ? 1 : 0;
}

// Where a Location leads from the URL that answered with it, as libcurl itself resolves
// it for a reply read whole; "" when it cannot be resolved.
std::string resolveLocation(const CurlLibrary& lib, const std::string& base,
                            const std::string& location) {
    std::unique_ptr<CURLU, decltype(lib.urlCleanup)> u(lib.url(), lib.urlCleanup);
    const unsigned flags = CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE | CURLU_PATH_AS_IS;
    char* resolved = nullptr;
    if (!u || lib.urlSet(u.get(), CURLUPART_URL, base.c_str(), CURLU_PATH_AS_IS) != CURLUE_OK ||
        lib.urlSet(u.get(), CURLUPART_URL, location.c_str(), flags) != CURLUE_OK ||
        lib.urlGet(u.get(), CURLUPART_URL, &resolved, 0) != CURLUE_OK || resolved == nullptr) {
        return "";
    }
    std::string text = resolved;
    lib.free(resolved);
    return text;
}

// Sets options and remembers the first one libcurl refused.
class Options {
public:
    Options(const CurlLibrary& lib, CURL* h) : lib_(lib), h_(h) {}

    template <class T>
    void set(CURLoption option, T value) {
        CURLcode rc = lib_.easySetopt(h_, option, value);
        if (rc != CURLE_OK && first_ == CURLE_OK) {
            first_ = rc;
        }
    }

    CURLcode first() const { return first_; }

private:
    const CurlLibrary& lib_;
    CURL* h_;
    CURLcode first_ = CURLE_OK;
};

struct HeaderList {
    const CurlLibrary& lib;
    curl_slist* list = nullptr;
    ~HeaderList() { lib.slistFreeAll(list); }
};

void setTrust(Options& o) {
    TrustAnchors anchors = trustAnchorsFromEnvironment();
    o.set(CURLOPT_SSL_VERIFYPEER, 1L);
    o.set(CURLOPT_SSL_VERIFYHOST, 2L);
    // A null CAINFO keeps libcurl from parsing its built-in bundle.
    o.set(CURLOPT_CAINFO, anchors.caFile ? anchors.caFile->c_str() : nullptr);
    o.set(CURLOPT_CAPATH, anchors.caDir ? anchors.caDir->c_str() : nullptr);
}

void setMethod(Options& o, const Exchange& x) {
    if (x.body) {
        o.set(CURLOPT_POST, 1L);
        o.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(x.body->size()));
        o.set(CURLOPT_POSTFIELDS, x.body->c_str());
        if (x.method != "POST") {
            o.set(CURLOPT_CUSTOMREQUEST, x.method.c_str());
        }
        return;
    }
    o.set(CURLOPT_HTTPGET, 1L);
    if (x.method != "GET") {
        o.set(CURLOPT_CUSTOMREQUEST, x.method.c_str());
    }
}

void setOptions(Options& o, const Exchange& x, curl_slist* headers, char* errors, BodySink* body) {
    o.set(CURLOPT_URL, x.url.c_str());
    o.set(CURLOPT_PROTOCOLS_STR, "http,https");
    o.set(CURLOPT_PATH_AS_IS, 1L);
    o.set(CURLOPT_NOSIGNAL, 1L);
    o.set(CURLOPT_FOLLOWLOCATION, 0L);
    o.set(CURLOPT_TIMEOUT_MS, static_cast<long>(x.timeout.count()));
    o.set(CURLOPT_ERRORBUFFER, errors);
    o.set(CURLOPT_WRITEFUNCTION, appendBody);
    o.set(CURLOPT_WRITEDATA, static_cast<void*>(body));
    o.set(CURLOPT_HEADERFUNCTION, noteHeader);
    o.set(CURLOPT_HEADERDATA, static_cast<void*>(body));
    o.set(CURLOPT_HTTPHEADER, headers);
    o.set(CURLOPT_NOPROGRESS, 0L);
    o.set(CURLOPT_XFERINFOFUNCTION, stopWhenInterrupted);
    setTrust(o);
    setMethod(o, x);
}

ExchangeReply replyOf(const CurlLibrary& lib, CURL* h, const Exchange& x, BodySink& sink,
                      bool stoppedEarly) {
    long status = 0;
    char* location = nullptr;
    lib.easyGetinfo(h, CURLINFO_RESPONSE_CODE, &status);
    lib.easyGetinfo(h, CURLINFO_REDIRECT_URL, &location);
    std::string redirectURL = location != nullptr ? location : "";
    if (stoppedEarly && redirectURL.empty() && status >= 300 && status < 400 &&
        !sink.location.empty()) {
        redirectURL = resolveLocation(lib, x.url, sink.location);
    }
    return ExchangeReply{static_cast<int>(status),
                         std::move(sink.body),
                         std::move(redirectURL),
                         sink.streamed,
                         std::move(sink.streamFailure),
                         sink.cut,
                         std::nullopt};
}

Result<ExchangeReply> perform(const CurlLibrary& lib, CURL* h, const Exchange& x) {
    HeaderList headers{lib};
    for (const std::string& line : x.headers) {
        curl_slist* grown = lib.slistAppend(headers.list, line.c_str());
        if (grown == nullptr) {
            return fail("cannot build the request headers");
        }
        headers.list = grown;
    }
    char errors[CURL_ERROR_SIZE] = {};
    BodySink body{lib, h, x.stream, {}};
    lib.easyReset(h);  // connections and TLS sessions survive a reset
    Options options(lib, h);
    setOptions(options, x, headers.list, errors, &body);
    CURLcode rc = options.first();
    if (rc == CURLE_OK) {
        SigpipeBlock quiet;
        rc = lib.easyPerform(h);
    }
    long osErrno = 0;
    lib.easyGetinfo(h, CURLINFO_OS_ERRNO, &osErrno);
    ExchangeReply reply = replyOf(lib, h, x, body, rc != CURLE_OK);
    // Leaves no pointer to this frame's buffers in the handle.
    lib.easyReset(h);
    if (rc != CURLE_OK && !reply.streamFailure && !reply.cut && !body.unwanted) {
        CurlFailure failure{rc, errors, osErrno, lib.easyStrerror(rc)};
        Error reason(failureReason(failure, x.limit));
        if (!body.headersIn) {
            return fail(std::move(reason));
        }
        // A reply did arrive: what was read of it still counts (a service's error message
        // cut short, a record whose end came before the connection's).
        reply.transferFailure = std::move(reason);
    }
    return reply;
}

}  // namespace

Result<ExchangeReply> performExchange(const Exchange& exchange) {
    auto lib = curlLibrary();
    if (!lib) {
        return fail(lib.error());
    }
    std::lock_guard lock(handleMutex);
    auto h = sharedHandle(**lib);
    if (!h) {
        return fail(h.error());
    }
    return perform(**lib, *h, exchange);
}

}  // namespace orvex::http
