/*
 * Runs the emulator's service on a free loopback port inside the test process and wraps requests
 * to it in short calls. The constructor collects the service's notices, loads its state, installs
 * it on the server, binds and then starts the listener thread; the destructor stops that thread
 * before it shuts the service down. Requests travel over real sockets, and a missing answer comes
 * back as a reply too. The account helpers build on these calls and on the collected notices,
 * whose list is read and written under noticesMu_.
 */
#include "running_emulator.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "server_setup.hpp"

namespace orvex::emulator {

using nlohmann::json;

namespace {

// Parsing without exceptions leaves a discarded value for text that is not JSON. Check is_object()
// before calling value() on the body, which throws for other types.
HttpReply toReply(const httplib::Result& result) {
    if (!result) {
        return {-1, "no reply: " + httplib::to_string(result.error()),
                json(json::value_t::discarded)};
    }
    return {result->status, result->body, json::parse(result->body, nullptr, false)};
}

httplib::Headers keyHeader(const std::string& key) {
    // An empty key sends no header at all, rather than one with an empty value.
    if (key.empty()) {
        return {};
    }
    return {{"X-API-Key", key}};
}

}  // namespace

ScratchDir::ScratchDir() {
    path_ = (std::filesystem::temp_directory_path() / "orvex-emulator-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so path_ holds the real directory
    // afterwards.
    if (mkdtemp(path_.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a scratch directory";
    }
}

ScratchDir::~ScratchDir() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

RunningEmulator::RunningEmulator(ServiceSettings settings, TlsContext tls)
    : server_(std::move(tls)) {
    // Replaces any notify the caller set, and must come before settings is moved into the service.
    settings.notify = [this](const std::string& line) {
        std::lock_guard lock(noticesMu_);
        notices_.push_back(line);
    };
    service_ = std::make_unique<Service>(std::move(settings));
    if (auto err = service_->load(); !err.empty()) {
        ADD_FAILURE() << "load state: " << err;
    }
    configureServer(server_, false);
    service_->install(server_);
    // Port 0 lets the system choose. Binding here, ahead of the thread, makes the port known once
    // the constructor returns.
    port_ = bindServer(server_, "127.0.0.1", 0);
    if (port_ <= 0) {
        ADD_FAILURE() << "cannot bind a loopback port";
        return;
    }
    listener_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop before the listener runs would be lost, and the join would wait for ever.
    while (!server_.is_running()) {
        std::this_thread::yield();
    }
}

RunningEmulator::~RunningEmulator() {
    // Not joinable when the bind failed and the constructor returned early.
    if (listener_.joinable()) {
        server_.stop();
        listener_.join();
    }
    service_->shutdown();
}

HttpReply RunningEmulator::get(const std::string& path, const std::string& key) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(120, 0);
    return toReply(client.Get(path, keyHeader(key)));
}

HttpReply RunningEmulator::post(const std::string& path, const json& body, const std::string& key) {
    return postText(path, body.dump(), key);
}

HttpReply RunningEmulator::postText(const std::string& path, const std::string& text,
                                    const std::string& key) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(120, 0);
    return toReply(client.Post(path, keyHeader(key), text, "application/json"));
}

HttpReply RunningEmulator::del(const std::string& path, const std::string& key) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(120, 0);
    return toReply(client.Delete(path, keyHeader(key)));
}

std::string RunningEmulator::newAccount(const std::string& email, const std::string& password) {
    HttpReply signup = post("/v1/auth/signup", {{"email", email}, {"password", password}});
    if (signup.status != 201) {
        ADD_FAILURE() << "signup " << email << ": " << signup.status << " " << signup.text;
        return {};
    }
    HttpReply verify =
        post("/v1/auth/verify", {{"email", email}, {"code", lastCode("verification", email)}});
    if (verify.status != 200 || !verify.body.is_object()) {
        ADD_FAILURE() << "verify " << email << ": " << verify.status << " " << verify.text;
        return {};
    }
    // Empty when the key is missing, as after the failures above; passed on, an empty key makes
    // requests go out without authentication.
    return verify.body.value("api_key", "");
}

std::string RunningEmulator::lastCode(const std::string& what, const std::string& email) {
    // The service writes addresses in lower case.
    std::string lower = email;
    // tolower is undefined for negative values, hence the unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    std::string prefix = what + " code for " + lower + ": ";
    std::lock_guard lock(noticesMu_);
    // Newest first, so that a code sent again wins over the earlier one.
    for (auto it = notices_.rbegin(); it != notices_.rend(); ++it) {
        if (it->starts_with(prefix)) {
            return it->substr(prefix.size());
        }
    }
    return {};
}

std::string RunningEmulator::firstProjectId(const std::string& key) {
    HttpReply projects = get("/v1/me/projects", key);
    // On an object without "projects", operator[] adds a null, which counts as empty and is
    // reported here.
    if (projects.status != 200 || projects.body["projects"].empty()) {
        ADD_FAILURE() << "list projects: " << projects.status << " " << projects.text;
        return {};
    }
    return projects.body["projects"][0].value("id", "");
}

std::vector<std::string> RunningEmulator::notices() {
    std::lock_guard lock(noticesMu_);
    return notices_;
}

}  // namespace orvex::emulator
