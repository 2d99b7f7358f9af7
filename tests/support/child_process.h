// A test's forked child with a pipe to its parent: the child does its part (under a limit, to be
// killed, with state the parent must not share) and writes what it has to say on the pipe; the
// parent reads everything until the child is gone and learns how it ended.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>

namespace testsupport {

struct ChildEnd {
    int status = 0;    // as waitpid gives it
    std::string said;  // everything the child wrote on the pipe
    bool exited() const { return WIFEXITED(status); }
    int code() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
    int signal() const { return WIFSIGNALED(status) ? WTERMSIG(status) : 0; }
};

// Writes `text` whole on `fd`, or ends the child with code 3 (the parent is gone).
inline void tellParent(int fd, const std::string& text) {
    if (::write(fd, text.data(), text.size()) != ssize_t(text.size())) ::_exit(3);
}

// Runs `part` in a forked child, handed the pipe's writing end; the child ends with code 0 when
// `part` returns (it may end itself, or be ended, before that). A failed fork or pipe comes back
// as a child that "exited" with code 127 and said nothing.
inline ChildEnd runInChild(const std::function<void(int fd)>& part) {
    int fds[2];
    if (::pipe(fds) != 0) return {127 << 8, {}};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {127 << 8, {}};
    }
    if (child == 0) {
        ::close(fds[0]);
        part(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    ChildEnd end;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) end.said.append(buffer, std::size_t(n));
    ::close(fds[0]);
    ::waitpid(child, &end.status, 0);
    return end;
}

}  // namespace testsupport
