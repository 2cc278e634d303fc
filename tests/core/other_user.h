#pragma once
// Runs a piece of a test as an ordinary user, for what file permissions decide (a file of mode
// 000, a read-only folder): the root user reads and writes through any mode.
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bv::testing {

// The first of `paths` that this process cannot read (a folder: enter and list), if any.
inline std::optional<std::filesystem::path> unreadable(
    const std::vector<std::filesystem::path>& paths) {
  for (const std::filesystem::path& p : paths) {
    std::error_code ec;
    const int mode = std::filesystem::is_directory(p, ec) ? (R_OK | X_OK) : R_OK;
    if (::access(p.c_str(), mode) != 0) return p;
  }
  return std::nullopt;
}

struct OtherUserRun {
  bool skipped = false;
  std::string reason;    // why it was skipped
  std::string failures;  // what the body reported; empty when all held
};

// Runs `body` in a child process: as "nobody" when this test runs as root (after giving
// `folder` and everything in it to that user), as this same user otherwise. The body returns
// its failures as text, "" when all held. `needs` are what the body reads besides `folder`
// (the game's assets, say): when that user cannot read one of them, as when the clone sits in
// a folder other users may not enter, the run is skipped and says so, before the body runs.
inline OtherUserRun runAsOrdinaryUser(const std::filesystem::path& folder,
                                      const std::function<std::string()>& body,
                                      const std::vector<std::filesystem::path>& needs = {}) {
  OtherUserRun run;
  uid_t uid = ::geteuid();
  gid_t gid = ::getegid();
  if (uid == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || nobody->pw_uid == 0) {
      run.skipped = true;
      run.reason = "running as root and there is no user \"nobody\" to switch to";
      return run;
    }
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
    if (::chown(folder.c_str(), uid, gid) != 0) {
      run.skipped = true;
      run.reason = "cannot give the test folder to \"nobody\"";
      return run;
    }
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
      if (::lchown(e.path().c_str(), uid, gid) != 0) {
        run.skipped = true;
        run.reason = "cannot give the test files to \"nobody\"";
        return run;
      }
  }
  int fds[2];
  if (::pipe(fds) != 0) {
    run.skipped = true;
    run.reason = "no pipe";
    return run;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    run.skipped = true;
    run.reason = "cannot fork";
    return run;
  }
  if (pid == 0) {
    ::close(fds[0]);
    std::string out;
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) {
      out = "SKIP cannot switch to the user \"nobody\"";
    } else if (::geteuid() == 0) {
      out = "SKIP still root after switching users";
    } else if (auto closed = unreadable(needs)) {
      out = "SKIP the user \"" +
            std::string(::getpwuid(::geteuid()) ? ::getpwuid(::geteuid())->pw_name : "?") +
            "\" cannot read " + closed->string() +
            " (a folder on its way is closed to other users: a clone in a private folder)";
    } else {
      try {
        out = body();
      } catch (const std::exception& e) {
        out = std::string("threw: ") + e.what();
      }
    }
    const char* p = out.data();
    size_t left = out.size();
    while (left > 0) {
      const ssize_t n = ::write(fds[1], p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string got;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (got.rfind("SKIP ", 0) == 0) {
    run.skipped = true;
    run.reason = got.substr(5);
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    run.failures = "the child process did not finish: " + got;
  } else {
    run.failures = got;
  }
  return run;
}

// Collects the failures of a body that runs in a child process.
class Failures {
 public:
  void check(bool ok, const std::string& what) {
    if (!ok) text_ += what + "\n";
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace bv::testing
