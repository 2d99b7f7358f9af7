// The runner binary (GRILLVANE_BIN, build/bin/grillvane) as another program drives it, for
// the tests that run the real game in its own process.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

// Its stdin, stdout and stderr are pipes; each answer is read before the next command is sent.
class RunnerProcess {
public:
    // `env` is set for the game; names in `unset` are taken out of its environment (a desktop
    // with no display, say). `inChild` runs in the forked child just before the game starts
    // (to drop privileges, say).
    explicit RunnerProcess(std::vector<std::string> args, std::map<std::string, std::string> env = {},
                           std::vector<std::string> unset = {}, std::function<void()> inChild = {}) {
        int in[2], out[2], err[2];
        if (pipe(in) || pipe(out) || pipe(err)) std::abort();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
            for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
            for (const auto& k : unset) unsetenv(k.c_str());
            if (inChild) inChild();
            std::vector<char*> argv{const_cast<char*>(GRILLVANE_BIN)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(GRILLVANE_BIN, argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        to_ = in[1];
        from_ = out[0];
        err_ = err[0];
        fcntl(err_, F_SETFL, O_NONBLOCK);
        signal(SIGPIPE, SIG_IGN);
    }
    ~RunnerProcess() {
        if (to_ >= 0) close(to_);
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (from_ >= 0) close(from_);
        close(err_);
    }
    RunnerProcess(const RunnerProcess&) = delete;
    RunnerProcess& operator=(const RunnerProcess&) = delete;

    bool send(const std::string& line) {
        const std::string l = line + "\n";
        return write(to_, l.data(), l.size()) == ssize_t(l.size());
    }
    // One line of stdout, waiting up to `seconds`; "" on time-out or end.
    std::string readLine(int seconds = 60) {
        while (true) {
            if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            pollfd p{from_, POLLIN, 0};
            if (poll(&p, 1, seconds * 1000) <= 0) return "";
            char buf[65536];
            const ssize_t n = read(from_, buf, sizeof buf);
            if (n <= 0) return "";
            buffer_.append(buf, std::size_t(n));
        }
    }
    // Sends a printing command and parses its answer; null when none came.
    nlohmann::json ask(const std::string& command, int seconds = 60) {
        if (!send(command)) return nullptr;
        const std::string line = readLine(seconds);
        if (line.empty()) return nullptr;
        return nlohmann::json::parse(line, nullptr, false);
    }
    void closeInput() {
        if (to_ >= 0) close(to_);
        to_ = -1;
    }
    // No more reading of the game's answers: its standard output becomes a pipe nobody reads.
    void closeOutput() {
        if (from_ >= 0) close(from_);
        from_ = -1;
    }
    // The exit status; 128 + n for a signal n.
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // The exit status as wait() gives it, or -1 when the game is still running after `seconds`
    // (a safety net for a game that should have ended; looked at every few milliseconds).
    int waitFor(double seconds) {
        for (int i = 0; i < int(seconds * 200); ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                waited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(5000);
        }
        return -1;
    }
    std::string stderrText() {
        char buf[4096];
        ssize_t n;
        while ((n = read(err_, buf, sizeof buf)) > 0) errText_.append(buf, std::size_t(n));
        return errText_;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1, err_ = -1;
    bool waited_ = false;
    std::string buffer_, errText_;
};

}  // namespace testsupport
