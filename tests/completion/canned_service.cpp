// A service that answers one request with a fixed reply: it listens on a free loopback
// port (plain HTTP), prints "url http://127.0.0.1:<n>" on standard output, and answers
// GET of the target given with the body of the file given, as JSON, until it is
// killed. Every other request gets 404.
//
// Usage: canned_service TARGET BODY-FILE
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>

#include "support/scripted_server.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: canned_service TARGET BODY-FILE\n";
        return 2;
    }
    std::ifstream file(argv[2], std::ios::binary);
    if (!file) {
        std::cerr << "cannot read " << argv[2] << "\n";
        return 2;
    }
    std::string body{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    orvex::testsupport::ScriptedServer server;
    server.on("GET", argv[1], orvex::testsupport::Reply::json(200, std::move(body)));
    std::cout << "url " << server.url() << std::endl;
    for (;;) pause();
}
