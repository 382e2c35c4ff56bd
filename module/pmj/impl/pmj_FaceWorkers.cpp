// Pieces of a stage's work in forked worker processes, their results back through pipes.
#include "pmj/impl/pmj_FaceWorkers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/cmdC/cmdC_WIP.h"
#include "app/uti/uti_WriteWhole.h"

namespace {

// A record on a worker's pipe: the piece, whether its bytes follow (else the worker could not
// do it: the caller does), and their length.
struct WorkerRecordHead {
    std::int32_t piece;
    std::int32_t done;
    std::int64_t length;
};

// The counters the workers share: the next piece to take and the failed pieces so far.
struct WorkerCounters {
    std::atomic<int> next{0};
    std::atomic<int> failures{0};
};
static_assert(std::atomic<int>::is_always_lock_free, "the workers' counters live in shared memory");

[[noreturn]] void WorkerLoop(int fd, pid_t parent, WorkerCounters& counters, int count,
                             const std::function<WorkerOutcome(int)>& work, int mostFailures) {
    // A worker ends with the job: killed (a time limit), the job takes its workers with it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(0);
    for (int s : {SIGINT, SIGTERM, SIGPIPE}) std::signal(s, SIG_DFL);
    // The progress and the interrupt are the job's: the worker reports to nobody.
    cmdC_WIP::Get().SetSink(nullptr);
    for (;;) {
        if (mostFailures > 0 && counters.failures.load() >= mostFailures) break;
        const int piece = counters.next.fetch_add(1);
        if (piece >= count) break;
        WorkerRecordHead head{piece, 0, 0};
        WorkerOutcome outcome;
        try {
            outcome = work(piece);
            head.done = 1;
        } catch (...) {
            // The caller meets the same exception doing the piece itself, as it would have.
            outcome = WorkerOutcome();
        }
        if (outcome.failed) counters.failures.fetch_add(1);
        head.length = static_cast<std::int64_t>(outcome.bytes.size());
        if (!uti_WriteWhole(fd, &head, sizeof head) || !uti_WriteWhole(fd, outcome.bytes.data(), outcome.bytes.size())) break;
    }
    ::close(fd);
    ::_exit(0);
}

// What a worker's pipe has brought so far, the records whole in it taken out.
struct WorkerPipe {
    pid_t pid = -1;
    int fd = -1;
    std::string pending;

    // Takes every whole record out of `pending` into the results; the count taken.
    int Take(std::vector<std::optional<std::string>>& results) {
        int taken = 0;
        std::size_t at = 0;
        while (pending.size() - at >= sizeof(WorkerRecordHead)) {
            WorkerRecordHead head;
            std::memcpy(&head, pending.data() + at, sizeof head);
            if (head.length < 0 || pending.size() - at - sizeof head < static_cast<std::size_t>(head.length)) break;
            if (head.piece >= 0 && static_cast<std::size_t>(head.piece) < results.size() && head.done)
                results[static_cast<std::size_t>(head.piece)] = pending.substr(at + sizeof head, static_cast<std::size_t>(head.length));
            at += sizeof head + static_cast<std::size_t>(head.length);
            ++taken;
        }
        pending.erase(0, at);
        return taken;
    }
};

// A worker forked with a pipe back: in the worker, `others` (the pipes of workers started
// before) closed and child(fd) run, which does not return; here, its pipe, or a pipe of no
// process (pid -1) when it could not start.
WorkerPipe StartWorker(const std::vector<WorkerPipe>& others, const std::function<void(int fd)>& child) {
    WorkerPipe p;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return p;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(ends[0]), ::close(ends[1]);
        return p;
    }
    if (pid == 0) {
        ::close(ends[0]);
        for (const WorkerPipe& o : others) ::close(o.fd);
        child(ends[1]);
        ::_exit(0);
    }
    ::close(ends[1]);
    p.pid = pid;
    p.fd = ends[0];
    return p;
}

void EndWorkers(std::vector<WorkerPipe>& pipes, bool kill) {
    for (WorkerPipe& p : pipes) {
        if (p.fd >= 0) ::close(p.fd), p.fd = -1;
        if (p.pid <= 0) continue;
        if (kill) ::kill(p.pid, SIGKILL);
        // A host that reaps every child itself leaves nothing to wait for.
        while (::waitpid(p.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        p.pid = -1;
    }
}

}  // namespace

void WorkerReader::Raw(void* p, std::size_t n) {
    if (!m_Ok || m_Bytes.size() - m_At < n) {
        m_Ok = false;
        std::memset(p, 0, n);
        return;
    }
    std::memcpy(p, m_Bytes.data() + m_At, n);
    m_At += n;
}

WorkerRun RunInWorkers(int workers, int count, const std::function<WorkerOutcome(int)>& work, int mostFailures,
                       const std::function<void(int)>& progress, const std::function<bool()>& interrupted) {
    WorkerRun run;
    run.results.resize(static_cast<std::size_t>(std::max(count, 0)));
    if (workers < 1 || count < 1) return run;
    void* shared = ::mmap(nullptr, sizeof(WorkerCounters), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return run;
    auto* counters = new (shared) WorkerCounters();
    std::vector<WorkerPipe> pipes;
    const pid_t parent = ::getpid();
    std::fflush(nullptr);
    for (int w = 0; w < workers && w < count; ++w) {
        WorkerPipe p = StartWorker(pipes, [&](int fd) { WorkerLoop(fd, parent, *counters, count, work, mostFailures); });
        if (p.pid < 0) break;
        pipes.push_back(std::move(p));
    }
    run.workers = static_cast<int>(pipes.size());
    int done = 0, open = run.workers;
    std::vector<pollfd> polls;
    char buffer[1 << 16];
    while (open > 0) {
        if (interrupted && interrupted()) {
            run.interrupted = true;
            break;
        }
        polls.clear();
        for (const WorkerPipe& p : pipes)
            if (p.fd >= 0) polls.push_back({p.fd, POLLIN, 0});
        const int ready = ::poll(polls.data(), polls.size(), 100);
        if (ready < 0 && errno != EINTR) break;
        for (WorkerPipe& p : pipes) {
            if (p.fd < 0) continue;
            const auto at = std::find_if(polls.begin(), polls.end(), [&](const pollfd& q) { return q.fd == p.fd; });
            if (at == polls.end() || !(at->revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) {
                ::close(p.fd);
                p.fd = -1;
                --open;
                continue;
            }
            p.pending.append(buffer, static_cast<std::size_t>(n));
            const int taken = p.Take(run.results);
            if (taken > 0 && progress) progress(done += taken);
        }
    }
    EndWorkers(pipes, run.interrupted || open > 0);
    counters->~WorkerCounters();
    ::munmap(shared, sizeof(WorkerCounters));
    return run;
}

WorkerAside::WorkerAside(const std::function<std::string()>& work) {
    const pid_t parent = ::getpid();
    std::fflush(nullptr);
    const WorkerPipe p = StartWorker({}, [&](int fd) {
        // The counters are the worker's own: it alone takes the one piece.
        WorkerCounters counters;
        WorkerLoop(fd, parent, counters, 1, [&work](int) { return WorkerOutcome{work(), false}; }, 0);
    });
    m_Pid = p.pid;
    m_Fd = p.fd;
}

WorkerAside::~WorkerAside() {
    std::vector<WorkerPipe> pipes(1);
    pipes[0].pid = m_Pid;
    pipes[0].fd = m_Fd;
    EndWorkers(pipes, true);
}

std::optional<std::string> WorkerAside::Take() {
    if (m_Pid <= 0) return std::nullopt;
    std::vector<WorkerPipe> pipes(1);
    pipes[0].pid = m_Pid;
    pipes[0].fd = m_Fd;
    m_Pid = -1;
    m_Fd = -1;
    std::vector<std::optional<std::string>> results(1);
    pipes[0].pending = uti_ReadToEnd(pipes[0].fd);
    pipes[0].Take(results);
    EndWorkers(pipes, false);
    return results[0];
}
