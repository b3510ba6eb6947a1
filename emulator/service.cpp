/*
 * Serves the HTTP API from one in-memory state and keeps that state in a JSON file. install ties
 * paths to handlers, and route wraps each handler in a closure that checks the body size, turns
 * exceptions into a 500 and writes the reply. In between, dispatch takes the mutex, finds the
 * caller by API key, runs the handler and saves after a successful request other than a GET. load
 * fills the state without the mutex, so it belongs before serving starts.
 */
#include "service.hpp"

#include "clock.hpp"
#include "limited_server.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orvex::emulator {

using nlohmann::json;

Service::Service(ServiceSettings settings) : settings_(std::move(settings)) {}

Service::~Service() { shutdown(); }

// With only a millisecond clock set, 1999 ms reads as second 1. When both clocks are set, now and
// nowMs each read their own, so the two have to agree.
std::int64_t Service::now() const {
    if (settings_.clock) {
        return settings_.clock();
    }
    return settings_.clockMs ? settings_.clockMs() / 1000 : nowSeconds();
}

// With only a seconds clock set, time moves in whole steps: second 5 reads as 5000 until the clock
// says 6.
std::int64_t Service::nowMs() const {
    if (settings_.clockMs) {
        return settings_.clockMs();
    }
    return settings_.clock ? settings_.clock() * 1000 : nowMilliseconds();
}

void Service::notify(const std::string& line) const {
    if (settings_.notify) {
        settings_.notify(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

std::string Service::load() {
    if (settings_.statePath.empty()) {
        return {};
    }
    std::error_code ec;
    // Only a definite "does not exist" counts as a first start. If the check itself fails, loading
    // goes on to the open below instead of starting empty, since a later save would replace the
    // file.
    if (!std::filesystem::exists(settings_.statePath, ec) && !ec) {
        return {};  // first start: nothing saved yet
    }
    std::ifstream in(settings_.statePath, std::ios::binary);
    if (!in) {
        return settings_.statePath + ": cannot be read";
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad syntax or an empty file gives a discarded value. Fields of
    // the wrong type still throw in the conversion below, which leaves state_ as it was.
    json parsed = json::parse(text.str(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return settings_.statePath + ": not a state file (invalid JSON)";
    }
    try {
        state_ = parsed.get<State>();
    } catch (const json::exception& e) {
        return settings_.statePath + ": not a state file (" + e.what() + ")";
    }
    // Jobs cannot survive a restart: their processes died with the previous run.
    for (auto& job : state_.jobs) {
        // Finished tasks keep their results; the others get 255, the exit code runCommand gives an
        // interrupted command. The values are positional, so they must follow the field order of
        // JobResult.
        for (auto& r : job.results) {
            if (!r.done) {
                r = {r.vmId, r.input, 255, "", "job interrupted: the emulator was restarted\n",
                     0,      true,    0};
            }
        }
        if (job.status == "running" || job.status == "pending") {
            job.status = "failed";
            job.completedAt = now();
        }
    }
    return {};
}

// Written to a temporary file in the same directory and renamed over the old one, so a crash
// leaves either the previous state or the new one, never half of either.
void Service::save() {
    if (settings_.statePath.empty()) {
        return;
    }
    // Strings such as task output may hold invalid UTF-8. With replace, the bad bytes become
    // U+FFFD, where the default handler would throw and nothing would be saved.
    std::string text = json(state_).dump(1, ' ', false, json::error_handler_t::replace);
    std::string tmp = settings_.statePath + ".tmpXXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        std::fprintf(stderr, "orvex-emulator: save state: %s: %s\n", tmp.c_str(),
                     std::strerror(errno));
        return;
    }
    fchmod(fd, 0600);
    const char* p = text.data();
    std::size_t left = text.size();
    bool good = true;
    while (left > 0) {
        // A write may take only part of the buffer, so the loop advances by what was taken. A zero
        // return counts as failure, which keeps the loop from spinning.
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            good = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a power loss could leave the state file's
    // name on incomplete content. Below, close comes first in its expression so that it runs after
    // a failed write too.
    good = good && fsync(fd) == 0;
    good = (::close(fd) == 0) && good;
    if (!good || std::rename(tmp.c_str(), settings_.statePath.c_str()) != 0) {
        std::fprintf(stderr, "orvex-emulator: save state: %s: %s\n", settings_.statePath.c_str(),
                     std::strerror(errno));
        ::unlink(tmp.c_str());
    }
}

// Returns the owner's account ID, or an empty string for a missing or unknown key. It reads
// state_, so the caller must hold mu_.
std::string Service::authenticate(const httplib::Request& req) {
    std::string key = req.get_header_value("X-API-Key");
    if (key.empty()) {
        return {};
    }
    std::string hash = sha256Hex(key);
    for (const auto& k : state_.apiKeys) {
        if (sameSecret(k.hash, hash)) {
            return k.accountId;
        }
    }
    return {};
}

// The lock spans the handler and the save, so the file gets a consistent state. Handlers run with
// mu_ held and must not lock it again, as std::mutex is not recursive.
Reply Service::dispatch(const httplib::Request& req, bool auth, Handler handler) {
    std::lock_guard lock(mu_);
    Call call{req, {}};
    if (auth) {
        call.accountId = authenticate(req);
        if (call.accountId.empty()) {
            return failure(401, "UNAUTHORIZED", "missing or invalid API key");
        }
    }
    Reply reply = (this->*handler)(call);
    // Whatever a GET or a refused request changed is not written here; it reaches the file with a
    // later save, which writes the whole state.
    if (req.method != "GET" && reply.status < 400) {
        save();
    }
    return reply;
}

void Service::route(httplib::Server& server, const char* method, const char* pattern, bool auth,
                    Handler handler) {
    // The closure holds a bare this and is stored in the server, so the Service must outlive the
    // last request served.
    auto serve = [this, auth, handler](const httplib::Request& req, httplib::Response& res) {
        Reply reply;
        try {
            // A connection lets a request bring 64 KiB more than its body may hold (for the head
            // and chunk framing), so a chunked body a little over the limit arrives whole.
            reply = req.body.size() > kMaxBodyBytes ? bodyTooLarge() : dispatch(req, auth, handler);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "orvex-emulator: %s %s: %s\n", req.method.c_str(),
                         req.path.c_str(), e.what());
            reply = failure(500, "INTERNAL", "internal error");
        }
        res.status = reply.status;
        if (!reply.body.is_discarded()) {
            res.set_content(reply.body.dump(-1, ' ', false, json::error_handler_t::replace),
                            "application/json");
        }
    };
    std::string m = method;
    if (m == "GET") {
        server.Get(pattern, serve);
    } else if (m == "POST") {
        server.Post(pattern, serve);
    } else {
        server.Delete(pattern, serve);
    }
}

// Patterns are regular expressions matched against the whole path, and each ([^/]+) captures one
// segment. Capture 0 is the entire path, so handlers read their parameters from 1.
void Service::install(httplib::Server& server) {
    route(server, "POST", "/v1/auth/signup", false, &Service::signup);
    route(server, "POST", "/v1/auth/verify", false, &Service::verify);
    route(server, "POST", "/v1/auth/login", false, &Service::login);
    route(server, "POST", "/v1/auth/password-reset", false, &Service::passwordReset);
    route(server, "POST", "/v1/auth/password-reset/confirm", false, &Service::passwordResetConfirm);
    route(server, "GET", "/v1/me", true, &Service::me);
    route(server, "GET", "/v1/me/keys", true, &Service::listKeys);
    route(server, "POST", "/v1/me/keys", true, &Service::createKey);
    route(server, "DELETE", "/v1/me/keys/([^/]+)", true, &Service::revokeKey);

    route(server, "GET", "/v1/me/projects", true, &Service::listProjects);
    route(server, "POST", "/v1/me/project", true, &Service::createProject);
    route(server, "DELETE", "/v1/me/project/([^/]+)", true, &Service::deleteProject);
    route(server, "POST", "/v1/me/project/([^/]+)/spawn", true, &Service::spawnVM);
    route(server, "POST", "/v1/me/project/([^/]+)/spawn-batch", true, &Service::spawnBatch);
    route(server, "GET", "/v1/me/vms", true, &Service::listVMs);
    route(server, "GET", "/v1/me/vms/([^/]+)", true, &Service::getVM);
    route(server, "POST", "/v1/me/vms/([^/]+)/freeze", true, &Service::freezeVM);
    route(server, "POST", "/v1/me/vms/([^/]+)/thaw", true, &Service::thawVM);
    route(server, "DELETE", "/v1/me/vms/([^/]+)", true, &Service::deleteVM);

    route(server, "GET", "/v1/projects/([^/]+)/keys", true, &Service::listSSHKeys);
    route(server, "POST", "/v1/projects/([^/]+)/keys", true, &Service::registerSSHKey);
    // For /v1/projects/p1/keys/k1, param(1) is p1 and param(2) is k1.
    route(server, "DELETE", "/v1/projects/([^/]+)/keys/([^/]+)", true, &Service::revokeSSHKey);

    route(server, "GET", "/v1/me/swarms", true, &Service::listSwarms);
    route(server, "GET", "/v1/me/swarms/([^/]+)", true, &Service::getSwarm);
    route(server, "DELETE", "/v1/me/swarms/([^/]+)", true, &Service::destroySwarm);
    route(server, "POST", "/v1/me/swarms/([^/]+)/run", true, &Service::runSwarm);
    route(server, "POST", "/v1/me/swarms/([^/]+)/scatter", true, &Service::scatterSwarm);
    route(server, "GET", "/v1/me/jobs/([^/]+)", true, &Service::jobStatus);
    route(server, "GET", "/v1/me/jobs/([^/]+)/results", true, &Service::jobResults);

    // The catalogue needs no key, so accountId is empty in these four handlers.
    route(server, "GET", "/v1/blueprints", false, &Service::listBlueprints);
    route(server, "GET", "/v1/blueprints/([^/]+)", false, &Service::getBlueprint);
    route(server, "GET", "/v1/tiers", false, &Service::listTiers);
    route(server, "GET", "/v1/tiers/([^/]+)", false, &Service::getTier);
    route(server, "GET", "/v1/me/balance", true, &Service::balance);
    route(server, "GET", "/v1/me/balance/transactions", true, &Service::transactions);
    route(server, "GET", "/v1/me/usage", true, &Service::listUsage);
}

}  // namespace orvex::emulator
