/*
 * Builds a throwaway home directory from the blocks of a case and later compares what is in it
 * with the blocks that say how it should end up. Laying out takes three passes: the entries are
 * created in case order, then modes are set, then owners. Paths named by blocks go through one
 * resolver, which replaces variables and keeps them below the home directory. The checks tell two
 * kinds of trouble apart: an error means that the comparison could not be made, while a mismatch
 * is ordinary text for the report. The directory lives as long as its TempHome object, so the
 * checks must run before that object goes away.
 */
#include "home.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "account.hpp"
#include "match.hpp"

namespace orvex::e2e {

namespace fs = std::filesystem;

namespace {

// A case path relative to the home directory, variables replaced; it may not leave home.
Outcome<std::string> resolve(const std::string& home, const std::string& raw, const Vars& vars) {
    // Variables are replaced before the path is judged, so a value that brings in a leading slash
    // or a ".." is refused as well.
    auto path = expand(raw, vars);
    if (!path) {
        return std::unexpected(path.error());
    }
    fs::path p(*path);
    if (p.is_absolute()) {
        return failure("paths are relative to the home directory: " + raw);
    }
    // Whole components are compared, not substrings: "a..b" is accepted, "a/../b" is refused even
    // though it would stay inside.
    for (const fs::path& component : p) {
        if (component == "..") {
            return failure("a path may not leave the home directory: " + raw);
        }
    }
    return home + "/" + *path;
}

// Masks off the file type bits, so st_mode 0100644 prints as "0644". Twelve bits are at most four
// octal digits, which fit the buffer with their terminator.
std::string octal(mode_t mode) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04o", static_cast<unsigned>(mode & 07777));
    return buf;
}

// Reads the word as octal with or without a leading zero: "755" and "0755" both give 0755. Reading
// stops at the first character that is not an octal digit.
mode_t parseMode(const std::string& word) {
    return static_cast<mode_t>(std::strtoul(word.c_str(), nullptr, 8));
}

// Tells the blocks that are created before the run from those that only describe input, output or
// the state afterwards. A new kind of entry has to be added both here and in layOutBlock.
bool isLayout(const Block& b) {
    return b.kind() == "file" || b.kind() == "dir" || b.kind() == "symlink" ||
           b.kind() == "hardlink" || b.kind() == "fifo";
}

// Creates whatever is missing above the path, so a case need not list each directory. Directories
// that already exist are not an error.
Outcome<> makeParents(const std::string& path) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (ec) {
        return failure("cannot create the directories of " + path + ": " + ec.message());
    }
    return {};
}

// Creates one entry with provisional permissions; layOut sets the final modes of files and
// directories later. Blocks are handled in case order, so an entry may build on those before it.
Outcome<> layOutBlock(const Block& b, const std::string& home, const std::string& path,
                      const Vars& vars) {
    if (auto ok = makeParents(path); !ok) {
        return ok;
    }
    if (b.kind() == "file") {
        auto content = expand(b.body, vars);
        if (!content) {
            return std::unexpected(content.error());
        }
        // An open that failed makes the write fail too, and the explicit flush brings out errors
        // that would otherwise be lost when the stream is destroyed.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!(out << *content) || !out.flush()) {
            return failure("cannot write " + path);
        }
    } else if (b.kind() == "dir") {
        std::error_code ec;
        fs::create_directories(path, ec);
        if (ec) {
            return failure("cannot create " + path + ": " + ec.message());
        }
    } else if (b.kind() == "symlink") {
        // The target is expanded but not resolved against the home directory, so a link may be
        // absolute or dangling, as a case may want.
        auto target = expand(b.words[3], vars);
        if (!target) {
            return std::unexpected(target.error());
        }
        if (symlink(target->c_str(), path.c_str()) != 0) {
            return failure("cannot link " + path + ": " + std::strerror(errno));
        }
    } else if (b.kind() == "fifo") {
        if (mkfifo(path.c_str(), 0644) != 0) {
            return failure("cannot make the FIFO " + path + ": " + std::strerror(errno));
        }
    } else if (b.kind() == "hardlink") {
        // Unlike a symbolic link, this target is a path in the home directory and must already
        // exist, so its block has to come earlier in the case.
        auto target = resolve(home, b.words[3], vars);
        if (!target) {
            return std::unexpected(target.error());
        }
        if (link(target->c_str(), path.c_str()) != 0) {
            return failure("cannot link " + path + " to " + *target + ": " + std::strerror(errno));
        }
    }
    return {};
}

// Uses lchown so that a symbolic link itself changes hands and not the file it points to.
Outcome<> giveTo(const std::string& path, const Account& a) {
    if (lchown(path.c_str(), a.uid, a.gid) != 0) {
        return failure("cannot give " + path + " to " + a.name + ": " + std::strerror(errno));
    }
    return {};
}

// The home directory and everything in it belong to the user the program runs as;
// an owner= word gives one entry to someone else.
Outcome<> setOwners(const Case& c, const std::string& home, const Vars& vars) {
    // The general owner is applied first and the owner= words after it; the other way round, the
    // sweep would overwrite the exceptions. Without a user in the case, entries stay with whoever
    // runs the runner.
    if (!c.user.empty()) {
        auto account = lookUpAccount(c.user);
        if (!account) {
            return std::unexpected(account.error());
        }
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(home, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (auto ok = giveTo(it->path().string(), *account); !ok) {
                return ok;
            }
        }
        // The iterator yields only what is inside the directory, so the home directory itself
        // needs its own call.
        if (auto ok = giveTo(home, *account); !ok) {
            return ok;
        }
    }
    for (const Block& b : c.blocks) {
        if (!isLayout(b) || !b.owner) {
            continue;
        }
        auto account = lookUpAccount(*b.owner);
        auto path = resolve(home, b.words[1], vars);
        // Either lookup may have failed; the account's error is told first when both did.
        if (!account || !path) {
            return std::unexpected(account ? path.error() : account.error());
        }
        if (auto ok = giveTo(*path, *account); !ok) {
            return ok;
        }
    }
    return {};
}

// Reads in binary mode so that the bytes are compared exactly as they are on disk.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names in a directory, sorted, one a line.
std::string listing(const std::string& path) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(path, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified, so the names are sorted to make the listing comparable with
    // a fixed block.
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names) {
        out += n + "\n";
    }
    return out;
}

// The mismatch of one file-after or dir-after block, or "" when it holds.
Outcome<std::string> checkBlock(const Block& b, const std::string& path, const Vars& vars) {
    const std::string& name = b.words[1];
    // The third word selects the check: "absent", "->" for a symbolic link, or an octal mode.
    // Without it only the type and the content are compared.
    std::string state = b.words.size() > 2 ? b.words[2] : "";
    struct stat st {};
    // With lstat a dangling symbolic link still counts as existing, and a link to a regular file
    // does not pass for a regular file.
    bool exists = lstat(path.c_str(), &st) == 0;
    if (state == "absent") {
        return exists ? name + ": expected no file, found one\n" : "";
    }
    if (!exists) {
        return name + ": expected to exist, found nothing\n";
    }
    if (state == "->") {
        auto target = expand(b.words[3], vars);
        if (!target) {
            return std::unexpected(target.error());
        }
        std::error_code ec;
        // read_symlink is called only on a real link. The stored target is compared as it stands,
        // without following it, so a relative and an absolute link to the same file differ.
        fs::path actual = S_ISLNK(st.st_mode) ? fs::read_symlink(path, ec) : fs::path();
        if (!S_ISLNK(st.st_mode) || actual != *target) {
            return name + ": expected a symbolic link to " + *target +
                   (S_ISLNK(st.st_mode) ? ", found one to " + actual.string() : ", found no link") +
                   "\n";
        }
        return "";
    }
    bool wantDir = b.kind() == "dir-after";
    // A wrong type ends the check here, since comparing modes or content would only add noise.
    if (wantDir ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) {
        return name + ": expected a " + (wantDir ? "directory" : "regular file") + "\n";
    }
    std::string problems;
    if (!state.empty() && (st.st_mode & 07777) != parseMode(state)) {
        problems += name + ": expected mode " + octal(parseMode(state)) + ", found " +
                    octal(st.st_mode) + "\n";
    }
    // An empty dir-after body leaves the entries unchecked, whereas an empty file-after body below
    // demands an empty file.
    if (wantDir && !b.body.empty()) {
        auto check = checkText("entries of " + name, b.body, listing(path), vars);
        if (!check) {
            return std::unexpected(check.error());
        }
        problems += check->diff;
    }
    if (!wantDir) {
        auto check = checkText("file " + name, b.body, readAll(path), vars);
        if (!check) {
            return std::unexpected(check.error());
        }
        problems += check->diff;
    }
    return problems;
}

}  // namespace

// mkdtemp replaces the six X characters in place, so afterwards the pattern holds the real path.
// An empty TMPDIR counts as unset.
Outcome<TempHome> TempHome::create() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvex-e2e-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        return failure("cannot create a home directory: " + std::string(std::strerror(errno)));
    }
    return TempHome(pattern);
}

// Empties the source's path, which tells its destructor that it no longer owns the directory.
// Otherwise moving the object out of create would delete the directory.
TempHome::TempHome(TempHome&& other) noexcept : path_(std::exchange(other.path_, "")) {}

TempHome::~TempHome() {
    if (path_.empty()) {
        return;
    }
    // A case may leave directories its owner cannot enter; open them up before removing.
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    // The iterator enters a directory only on the next increment, so permissions granted in the
    // loop body take effect in time for the descent. Links are skipped because changing
    // permissions would follow them out of the tree.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
    }
    fs::remove_all(path_, ec);
}

// Modes are collected while entries are created and applied afterwards. For "dir d 0555" followed
// by "file d/f", the file is written first, then d/f gets 0644, and only then does d become
// read-only.
Outcome<> layOut(const Case& c, const std::string& home, const Vars& vars) {
    std::vector<std::pair<std::string, mode_t>> modes;
    for (const Block& b : c.blocks) {
        if (!isLayout(b)) {
            continue;
        }
        auto path = resolve(home, b.words[1], vars);
        if (!path) {
            return std::unexpected(path.error());
        }
        if (auto ok = layOutBlock(b, home, *path, vars); !ok) {
            return ok;
        }
        if (b.kind() == "file" || b.kind() == "dir") {
            // Without a mode word a directory gets 0755 and a file 0644. The explicit chmod makes
            // the result independent of the umask.
            modes.emplace_back(*path, b.words.size() > 2  ? parseMode(b.words[2])
                                      : b.kind() == "dir" ? 0755
                                                          : 0644);
        }
    }
    // Modes last, inner entries first, so that a read-only directory can still be filled.
    for (auto it = modes.rbegin(); it != modes.rend(); ++it) {
        if (chmod(it->first.c_str(), it->second) != 0) {
            return failure("cannot chmod " + it->first + ": " + std::strerror(errno));
        }
    }
    return setOwners(c, home, vars);
}

// Mismatches are gathered over all blocks so that one run reports them together, but the first
// error ends the check.
Outcome<std::vector<std::string>> checkFilesAfter(const Case& c, const std::string& home,
                                                  const Vars& vars) {
    std::vector<std::string> problems;
    for (const Block& b : c.blocks) {
        if (b.kind() != "file-after" && b.kind() != "dir-after") {
            continue;
        }
        auto path = resolve(home, b.words[1], vars);
        if (!path) {
            return std::unexpected(path.error());
        }
        auto problem = checkBlock(b, *path, vars);
        if (!problem) {
            return std::unexpected(problem.error());
        }
        if (!problem->empty()) {
            problems.push_back(*problem);
        }
    }
    return problems;
}

}  // namespace orvex::e2e
