#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "limited_server.hpp"
#include "service.hpp"
#include "tls.hpp"

namespace orvex::emulator {

// A clock the test moves by hand, so that usage, charges and timings come out exact. Its
// unit is the one it stands in for: seconds for ServiceSettings::clock, milliseconds for
// ServiceSettings::clockMs.
class FakeClock {
public:
    explicit FakeClock(std::int64_t start) : now_(start) {}
    std::int64_t now() const { return now_.load(); }
    void advance(std::int64_t by) { now_ += by; }

private:
    std::atomic<std::int64_t> now_;
};

// A fresh directory under the temporary directory, removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct HttpReply {
    int status = 0;  // -1: no reply at all
    std::string text;
    nlohmann::json body;  // discarded when the text is not JSON
};

// The emulator's service behind a plain-HTTP server (HTTPS with a TLS context) on a free
// loopback port, run in a thread of the test and stopped when the object goes. The lines that stand
// in for e-mail are kept, so that a test can read verification and reset codes.
class RunningEmulator {
public:
    explicit RunningEmulator(ServiceSettings settings = {}, TlsContext tls = {});
    ~RunningEmulator();
    RunningEmulator(const RunningEmulator&) = delete;
    RunningEmulator& operator=(const RunningEmulator&) = delete;

    HttpReply get(const std::string& path, const std::string& key = "");
    HttpReply post(const std::string& path, const nlohmann::json& body,
                   const std::string& key = "");
    HttpReply postText(const std::string& path, const std::string& text,
                       const std::string& key = "");
    HttpReply del(const std::string& path, const std::string& key = "");

    // Signs up and verifies an account; its API key.
    std::string newAccount(const std::string& email, const std::string& password = "correct horse");
    // The last code the service sent to the address in a line starting with `what`.
    std::string lastCode(const std::string& what, const std::string& email);
    std::string firstProjectId(const std::string& key);
    std::vector<std::string> notices();
    int port() const { return port_; }

private:
    std::mutex noticesMu_;
    std::vector<std::string> notices_;
    std::unique_ptr<Service> service_;
    LimitedServer server_;
    std::thread listener_;
    int port_ = -1;
};

}  // namespace orvex::emulator
