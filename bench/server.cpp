// orvex-bench-server: an HTTPS server that answers `vm list` and `swarm job --results`
// with canned bodies generated at start and held in memory, so that a benchmark measures
// the client and not the server. It prints its port on the first line of standard output
// and serves until it is killed (it holds nothing that needs cleaning up).
//
//   orvex-bench-server --cert FILE --key FILE [--vms N] [--results K] [--output-bytes S]
//                      [--dump vms|results]
//
// GET /v1/me/vms answers N VMs; GET /v1/me/jobs/<id>/results a job of K results whose
// standard output is S bytes each. Every member of the records is filled. Requests
// without an X-API-Key header get 401, like the service. --dump writes the body to
// standard output and exits (to see the sizes, or to feed other tools).
#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

namespace {

struct Options {
    std::string cert;
    std::string key;
    long vms = 10;
    long results = 1000;
    long outputBytes = 10 * 1024;
    std::string dump;
};

std::string hex(unsigned long n, int digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0 && n != 0; --i, n >>= 4) {
        s[static_cast<size_t>(i)] = kDigits[n & 0xf];
    }
    return s;
}

// As an IPv6 group is written: no leading zeros.
std::string shortHex(unsigned long n) {
    std::string s = hex(n, 16);
    return s.substr(std::min(s.find_first_not_of('0'), s.size() - 1));
}

// A UUID-shaped ID that differs per index, so that no two rows compress alike.
std::string uuidLike(std::string_view prefix, unsigned long i) {
    const unsigned long mixed = (i + 1) * 2654435761UL;
    return std::string(prefix) + hex(mixed, 8) + "-" + hex(i >> 16, 4) + "-4" + hex(i, 3) + "-a" +
           hex(mixed >> 7, 3) + "-" + hex(i * 40503UL, 12);
}

// The reply to GET /v1/me/vms: about 200 bytes per VM, as the service writes it (compact).
std::string vmsBody(long count) {
    static constexpr std::string_view kStates[] = {"running", "running", "running", "frozen"};
    static constexpr long kMemory[] = {128, 512, 1024, 2048, 4096};
    std::string body = "{\"vms\":[";
    body.reserve(static_cast<size_t>(count) * 220 + 64);
    for (long i = 0; i < count; ++i) {
        const auto u = static_cast<unsigned long>(i);
        if (i > 0) {
            body += ',';
        }
        body += "{\"id\":\"" + uuidLike("vm-", u) + "\"";
        body += ",\"project_id\":\"" + uuidLike("proj-", u / 50) + "\"";
        body += ",\"ipv6_address\":\"2a01:4f8:c17:" + shortHex(u / 50 + 1) +
                "::" + shortHex(u % 65535 + 1) + "\"";
        body += ",\"state\":\"" + std::string(kStates[u % 4]) + "\"";
        body += ",\"memory_mb\":" + std::to_string(kMemory[u % 5]);
        body += ",\"vcpu\":" + std::to_string(1 << (u % 3));
        body += ",\"created_at\":\"2025-0" + std::to_string(1 + u % 9) + "-1" +
                std::to_string(u % 10) + "T10:" + std::to_string(10 + u % 50) + ":45Z\"}";
    }
    body += "],\"count\":" + std::to_string(count) + "}";
    return body;
}

// Build output of `bytes` bytes, lines of about 80 characters, as a JSON string body
// (newlines escaped). Some lines carry <, > and & and a tab, which --json must escape.
std::string outputText(unsigned long vm, long bytes) {
    std::string out;
    out.reserve(static_cast<size_t>(bytes) + 100);
    for (unsigned long line = 0; static_cast<long>(out.size()) < bytes; ++line) {
        if (line % 8 == 7) {
            out += "warning: comparison of <int> & <unsigned> at step " + std::to_string(line) +
                   "\\t(vm " + std::to_string(vm) + ")\\n";
        } else {
            out += "[" + std::to_string(line) + "/999] Building CXX object src/module_" +
                   std::to_string(line % 37) + "/file_" + std::to_string(vm % 91) + ".cpp.o\\n";
        }
    }
    return out;
}

std::string resultsBody(long count, long outputBytes) {
    std::string body = "{\"job_id\":\"job-5f3c2a1b-9d8e-4f70-a1b2-c3d4e5f60718\",\"results\":[";
    body.reserve(static_cast<size_t>(count) * static_cast<size_t>(outputBytes + 300) + 64);
    for (long i = 0; i < count; ++i) {
        const auto u = static_cast<unsigned long>(i);
        if (i > 0) {
            body += ',';
        }
        body += "{\"vm_id\":\"" + uuidLike("vm-", u) + "\"";
        body += ",\"input\":\"shard-" + std::to_string(i) + ".json\"";
        body += ",\"exit_code\":" + std::to_string(u % 10 == 9 ? 1 : 0);
        body += ",\"stdout\":\"" + outputText(u, outputBytes) + "\"";
        body += ",\"stderr\":\"" +
                std::string(u % 10 == 9 ? "error: step failed\\n" : "npm notice: 1 warning\\n") +
                "\"";
        body += ",\"duration_ms\":" + std::to_string(1000 + u * 37 % 90000) + "}";
    }
    body += "]}";
    return body;
}

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--cert") {
            o.cert = value;
        } else if (flag == "--key") {
            o.key = value;
        } else if (flag == "--vms") {
            o.vms = std::strtol(value, nullptr, 10);
        } else if (flag == "--results") {
            o.results = std::strtol(value, nullptr, 10);
        } else if (flag == "--output-bytes") {
            o.outputBytes = std::strtol(value, nullptr, 10);
        } else if (flag == "--dump") {
            o.dump = value;
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && o.vms >= 0 && o.results >= 0 && o.outputBytes >= 0 &&
           (!o.dump.empty() || (!o.cert.empty() && !o.key.empty()));
}

// Hands out a body held in memory without copying it per request.
void serve(httplib::Response& res, const std::shared_ptr<const std::string>& body) {
    res.set_content_provider(body->size(), "application/json",
                             [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(body->data() + offset, length);
                             });
}

bool authorised(const httplib::Request& req, httplib::Response& res) {
    if (req.has_header("X-API-Key")) {
        return true;
    }
    res.status = 401;
    res.set_content(R"({"error":"missing API key","code":"UNAUTHORIZED"})", "application/json");
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseArgs(argc, argv, o)) {
        std::cerr << "usage: orvex-bench-server --cert FILE --key FILE [--vms N] [--results K] "
                     "[--output-bytes S] [--dump vms|results]\n";
        return 2;
    }
    auto vms = std::make_shared<const std::string>(vmsBody(o.vms));
    auto results = std::make_shared<const std::string>(resultsBody(o.results, o.outputBytes));
    if (!o.dump.empty()) {
        const std::string& body = o.dump == "vms" ? *vms : *results;
        std::fwrite(body.data(), 1, body.size(), stdout);
        return 0;
    }
    httplib::SSLServer server(o.cert.c_str(), o.key.c_str());
    if (!server.is_valid()) {
        std::cerr << "orvex-bench-server: cannot load " << o.cert << " and " << o.key << "\n";
        return 1;
    }
    // Headers and body leave in separate writes; without this, Nagle's algorithm holds the
    // body back until the client's delayed ACK (40 ms), which would swamp every figure.
    server.set_tcp_nodelay(true);
    server.Get("/v1/me/vms", [vms](const httplib::Request& req, httplib::Response& res) {
        if (authorised(req, res)) {
            serve(res, vms);
        }
    });
    server.Get(R"(/v1/me/jobs/[^/]+/results)",
               [results](const httplib::Request& req, httplib::Response& res) {
                   if (authorised(req, res)) {
                       serve(res, results);
                   }
               });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port < 0) {
        std::cerr << "orvex-bench-server: cannot listen on 127.0.0.1\n";
        return 1;
    }
    std::cout << port << std::endl;
    return server.listen_after_bind() ? 0 : 1;
}
