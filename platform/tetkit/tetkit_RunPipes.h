// The worker processes of a tetrahedral run and the reading of what they send back.
#pragma once

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tetkit/tetkit_RunParts.h"
#include "tetkit/tetkit_Worker.h"

namespace tetkit::run {

// The worker process with its two pipes; killed and reaped however the run ends.
class Worker {
public:
    ~Worker() { Stop(); }
    // Sets up both pipes, then forks. The child goes into WorkerMain and is not expected to come
    // back from it, since the lines after that call are the parent's. On failure the descriptors
    // opened so far are closed and false is returned with the members untouched. Call it only
    // while no worker is held, because m_Pid and the two descriptors are simply overwritten.
    bool Start(const detail::WorkerInput& in, detail::WorkerMode mode) {
        int r[2], t[2];
        if (::pipe2(r, O_CLOEXEC) != 0) return false;
        if (::pipe2(t, O_CLOEXEC) != 0) {
            ::close(r[0]);
            ::close(r[1]);
            return false;
        }
        // Output still sitting in stdio buffers would be copied by the fork and could be written
        // twice, once by each process.
        std::fflush(nullptr);
        pid_t pid = ::fork();
        if (pid < 0) {
            for (int fd : {r[0], r[1], t[0], t[1]}) ::close(fd);
            return false;
        }
        if (pid == 0) {
            ::close(r[0]);
            ::close(t[0]);
            // Only a meshing run gets the text pipe; in the other modes the worker is told -1.
            detail::WorkerMain(in, mode, r[1], mode == detail::kMeshOnly ? t[1] : -1);
        }
        ::close(r[1]);
        ::close(t[1]);
        // This process has just closed its copies of the write ends. Were they left open, reading
        // would not reach the end of the stream when the worker exits.
        m_Pid = pid;
        resultFd = r[0];
        textFd = t[0];
        ::fcntl(resultFd, F_SETFL, O_NONBLOCK);
        ::fcntl(textFd, F_SETFL, O_NONBLOCK);
        return true;
    }
    // Waits for the worker's end; gives its wait status.
    int Reap() {
        // Stays 0 when no worker is held, which reads the same as a clean exit.
        int status = 0;
        if (m_Pid > 0) {
            while (::waitpid(m_Pid, &status, 0) < 0 && errno == EINTR) {
            }
            // Forgotten once waited for, so that a later Stop cannot signal a process that has
            // since been given the same number.
            m_Pid = -1;
        }
        // Anything still unread in the pipes is lost here, so drain them before reaping.
        CloseFds();
        return status;
    }
    // May be called repeatedly: after the first call there is no process and no descriptor left to
    // act on.
    void Stop() {
        if (m_Pid > 0) {
            ::kill(m_Pid, SIGKILL);
            Reap();
        }
        CloseFds();
    }
    int resultFd = -1;
    int textFd = -1;

private:
    void CloseFds() {
        if (resultFd >= 0) ::close(resultFd);
        if (textFd >= 0) ::close(textFd);
        // Reset to -1 so that a second call cannot close a descriptor number the program has
        // meanwhile reused.
        resultFd = textFd = -1;
    }
    pid_t m_Pid = -1;
};

// Child ends must be waited for by us: a program that ignores SIGCHLD would have them reaped
// behind our back. Restored when the run ends.
class ChildSignalGuard {
public:
    ChildSignalGuard() {
        struct sigaction now{};
        ::sigaction(SIGCHLD, nullptr, &m_Old);
        // In either of these settings waitpid would fail with ECHILD, and Reap would hand back its
        // initial status of 0 as though the worker had ended well. A handler installed by the
        // program is left in place.
        if (m_Old.sa_handler == SIG_IGN || (m_Old.sa_flags & SA_NOCLDWAIT)) {
            now.sa_handler = SIG_DFL;
            sigemptyset(&now.sa_mask);
            ::sigaction(SIGCHLD, &now, nullptr);
            m_Changed = true;
        }
    }
    ~ChildSignalGuard() {
        if (m_Changed) ::sigaction(SIGCHLD, &m_Old, nullptr);
    }

private:
    struct sigaction m_Old{};
    bool m_Changed = false;
};

// Reads the worker's messages into place.
class Reader {
public:
    Reader(Scratch& scratch, const Options& o, Result& r) : m_Scratch(scratch), m_O(o), m_R(r) {}

    enum State { kReading, kDone, kOverLimit };

    // Reads what is there; false at the end of the stream.
    bool Pump(int fd, State& state) {
        // Fills the header first, then the payload, wherever the previous call stopped:
        // m_HeaderGot and m_Got carry the position between calls, so a message may arrive in
        // pieces of any size. True means nothing more for now or a changed state; false means the
        // stream ended or the read failed.
        for (;;) {
            char* dst;
            std::size_t want;
            if (m_HeaderGot < sizeof m_Header) {
                dst = reinterpret_cast<char*>(&m_Header) + m_HeaderGot;
                want = sizeof m_Header - m_HeaderGot;
            } else {
                dst = m_Target + m_Got;
                want = m_Want - m_Got;
            }
            // Must come before the read: asking for zero bytes returns 0, which would be taken for
            // the end of the stream. It happens after a full payload and for messages that have
            // none.
            if (want == 0) {
                Advance(state);
                if (state != kReading) return true;
                continue;
            }
            ssize_t n = ::read(fd, dst, want);
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno == EAGAIN || errno == EWOULDBLOCK;
            }
            if (n == 0) return false;
            if (m_HeaderGot < sizeof m_Header) {
                m_HeaderGot += static_cast<std::size_t>(n);
                if (m_HeaderGot == sizeof m_Header) Begin(state);
                if (state != kReading) return true;
            } else {
                m_Got += static_cast<std::size_t>(n);
            }
        }
    }

    int* crossings = nullptr;
    int crossingCount = 0;
    bool engineError = false;
    bool checked = false;
    bool haveResult = false;

private:
    // Chooses where the payload goes and how many bytes it has. A type not listed gets no payload,
    // so Advance moves straight on to the next header.
    void Begin(State& state) {
        m_Got = 0;
        m_Want = 0;
        m_Part = 0;
        switch (m_Header.type) {
            case detail::kMsgIntersections:
                crossingCount = std::max(0, m_Header.a);
                crossings = m_Scratch.Get<int>("tetkit_crossings", crossingCount + 1);
                m_Target = reinterpret_cast<char*>(crossings);
                m_Want = sizeof(int) * static_cast<std::size_t>(crossingCount);
                break;
            case detail::kMsgEngineError:
                engineError = true;
                m_R.engineCode = m_Header.a;
                break;
            case detail::kMsgChecked:
                checked = true;
                break;
            case detail::kMsgResult: {
                long np = m_Header.a, nt = m_Header.b;
                // A limit of 0 means no limit. With maxNodes 1000 and 1200 nodes announced, the
                // needed counts are stored and reading stops before any result array is requested;
                // the payload stays in the pipe.
                if ((m_O.maxNodes > 0 && np > m_O.maxNodes) || (m_O.maxTets > 0 && nt > m_O.maxTets)) {
                    m_R.neededNodes = np;
                    m_R.neededTets = nt;
                    state = kOverLimit;
                    return;
                }
                m_R.nodeCount = static_cast<int>(np);
                m_R.tetCount = static_cast<int>(nt);
                // Keep instead of Get, because these two arrays must survive the Scratch of the
                // run.
                m_R.xyz = m_Scratch.Keep<double>("tetkit_xyz", 3 * static_cast<std::size_t>(np));
                m_R.tets = m_Scratch.Keep<int>("tetkit_tets", 4 * static_cast<std::size_t>(nt));
                m_Target = reinterpret_cast<char*>(m_R.xyz);
                // The result payload has two parts under one header. For 10 nodes and 20
                // tetrahedra that is 240 bytes of coordinates, then 320 bytes of node numbers with
                // 4-byte ints.
                m_Want = sizeof(double) * 3 * static_cast<std::size_t>(np);
                m_Part = 1;
                break;
            }
            default: break;
        }
    }
    void Advance(State& state) {
        // The header is kept as read while the second part comes in; clearing m_HeaderGot here
        // would make the tetrahedra be parsed as a new header.
        if (m_Header.type == detail::kMsgResult && m_Part == 1) {
            m_Part = 2;
            m_Target = reinterpret_cast<char*>(m_R.tets);
            m_Got = 0;
            m_Want = sizeof(int) * 4 * static_cast<std::size_t>(m_R.tetCount);
            return;
        }
        if (m_Header.type == detail::kMsgResult) haveResult = true;
        m_HeaderGot = 0;
        m_Got = m_Want = 0;
        // An intersection message with a count of 0 also ends the reading, since its array is
        // non-null all the same.
        if (haveResult || engineError || checked || (crossings && m_Header.type == detail::kMsgIntersections))
            state = kDone;
    }

    Scratch& m_Scratch;
    const Options& m_O;
    Result& m_R;
    detail::MessageHeader m_Header{};
    std::size_t m_HeaderGot = 0;
    char* m_Target = nullptr;
    std::size_t m_Got = 0, m_Want = 0;
    int m_Part = 0;
};

// TetGen's progress lines as phases.
struct LineMap {
    const char* prefix;
    Phase phase;
    double percent;
};
// Matched against the start of a line, case included. Lines that match nothing leave the phase as
// it is.
const LineMap kLines[] = {
    {"Delaunizing vertices", kPhaseSurfaceCheck, 50},  {"Creating surface mesh", kPhaseBoundary, 0},
    {"Recovering boundaries", kPhaseBoundary, 25},     {"Removing exterior", kPhaseBoundary, 50},
    {"Recovering Delaunayness", kPhaseBoundary, 75},   {"Refining mesh", kPhaseInterior, 0},
    {"Optimizing mesh", kPhaseOptimise, 0},            {"Writing nodes", kPhaseOptimise, 100},
};

class LineReader {
public:
    explicit LineReader(Hooks& h, int verbosity) : m_H(h), m_Verbosity(verbosity) {}
    bool Pump(int fd) {
        for (;;) {
            // One byte is held back for the terminator that Flush writes after an unfinished last
            // line.
            ssize_t n = ::read(fd, m_Buf + m_Len, sizeof m_Buf - 1 - m_Len);
            if (n < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
            if (n == 0) {
                Flush(true);
                return false;
            }
            m_Len += static_cast<std::size_t>(n);
            Flush(false);
        }
    }
    Phase lastPhase = kPhaseSurfaceCheck;

private:
    // Hands on the complete lines and moves the rest to the front. With "abc\nde" in the buffer,
    // "abc" goes to Line and "de" stays with m_Len at 2. At the end of the stream `all` hands on
    // the remainder as well.
    void Flush(bool all) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < m_Len; ++i) {
            if (m_Buf[i] == '\n') {
                m_Buf[i] = '\0';
                Line(m_Buf + start);
                start = i + 1;
            }
        }
        if (all && start < m_Len) {
            m_Buf[m_Len] = '\0';
            Line(m_Buf + start);
            start = m_Len;
        }
        // A full buffer would make the next read ask for zero bytes and look like the end of the
        // stream. What follows of such a line is treated as a line of its own.
        if (start == 0 && m_Len == sizeof m_Buf - 1) start = m_Len;  // an endless line: drop it
        std::memmove(m_Buf, m_Buf + start, m_Len - start);
        m_Len -= start;
    }
    void Line(const char* text) {
        for (const LineMap& m : kLines) {
            if (std::strncmp(text, m.prefix, std::strlen(m.prefix)) == 0) {
                // The phase being left is reported complete before the new one begins.
                if (m.phase != lastPhase) m_H.Progress(lastPhase, 100);
                m_H.Progress(m.phase, m.percent);
                lastPhase = m.phase;
            }
        }
        if (m_Verbosity > 1 && text[0]) {
            m_H.Print(text);
            m_H.Print("\n");
        }
    }
    Hooks& m_H;
    int m_Verbosity;
    char m_Buf[4096];
    std::size_t m_Len = 0;
};

}  // namespace tetkit::run
