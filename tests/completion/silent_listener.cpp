// A service that has stopped answering: it listens on a free loopback port, prints
// "port <n>" on standard output, then accepts every connection and keeps it open
// without reading or writing a byte, until it is killed. A client meets it as a TLS
// handshake that never ends.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

int main() {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) {
        std::perror("socket");
        return 1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 64) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("listen");
        return 1;
    }
    std::printf("port %d\n", ntohs(address.sin_port));
    std::fflush(stdout);

    // The connections are kept, never closed: a close would tell the client to give up.
    std::vector<int> held;
    for (;;) {
        int connection = accept(listener, nullptr, nullptr);
        if (connection >= 0) {
            held.push_back(connection);
        } else {
            usleep(100'000);  // out of descriptors: no busy loop
        }
    }
}
