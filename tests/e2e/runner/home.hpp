#pragma once

#include <string>
#include <vector>

#include "support/case_file.hpp"
#include "support/case_text.hpp"

namespace orvex::e2e {

// A fresh directory that serves as the program's HOME, removed with everything in it.
class TempHome {
public:
    static Outcome<TempHome> create();
    TempHome(TempHome&& other) noexcept;
    TempHome& operator=(TempHome&&) = delete;
    ~TempHome();
    const std::string& path() const { return path_; }

private:
    explicit TempHome(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

// Lays out the case's file, dir, symlink and fifo blocks under the home directory.
Outcome<> layOut(const Case& c, const std::string& home, const Vars& vars);

// Checks the file-after and dir-after blocks; one message (with a diff) per mismatch.
Outcome<std::vector<std::string>> checkFilesAfter(const Case& c, const std::string& home,
                                                  const Vars& vars);

}  // namespace orvex::e2e
