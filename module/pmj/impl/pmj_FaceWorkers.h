#pragma once
// Independent pieces of one stage's work (the faces of a surface) run in worker processes
// forked from the job, each piece's result sent back as bytes. A process of its own for each
// worker, not a thread: the meshers, the kernel layer and the engine under it keep state of
// their own (caches, counters, the engine's handles) that was never meant to be shared between
// threads, and a copy of the whole process shares nothing. The caller does every piece no
// worker sent back (a worker that died, an exception on the piece) itself, in its order, as if
// there had been no workers: what the job makes does not depend on them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

// What a worker made of one piece: its bytes, and whether it counts as a failed piece (enough
// of them stop the workers taking more).
struct WorkerOutcome {
    std::string bytes;
    bool failed = false;
};

struct WorkerRun {
    // By piece: the bytes a worker sent, or nothing where none did.
    std::vector<std::optional<std::string>> results;
    bool interrupted = false;  // the caller's interrupt ended the run (the workers are gone)
    int workers = 0;           // the workers that started (0: none could; every piece is left)
};

// Runs work(i) for i from 0 to count - 1 on up to `workers` forked processes, each taking the
// next piece not taken. Once mostFailures pieces failed (0: no bound) no worker takes another, so
// that every piece before the last one taken has its result. progress(done) in this process as
// results come in; interrupted() is asked there too, and ends the run. A worker that outlives the
// job (it was killed) is ended by the system.
WorkerRun RunInWorkers(int workers, int count, const std::function<WorkerOutcome(int)>& work, int mostFailures,
                       const std::function<void(int)>& progress, const std::function<bool()>& interrupted);

// One piece of work in a forked worker while the caller goes on with work of its own (the
// quality measured beside the store). Take waits for the piece's bytes: nothing when no worker
// could start, or it threw or died, and the caller then does the piece itself, as if there had
// been no worker. A worker not taken is ended with the object.
class WorkerAside {
public:
    explicit WorkerAside(const std::function<std::string()>& work);
    ~WorkerAside();
    WorkerAside(const WorkerAside&) = delete;
    WorkerAside& operator=(const WorkerAside&) = delete;
    bool Started() const { return m_Pid > 0; }
    std::optional<std::string> Take();

private:
    int m_Pid = -1;
    int m_Fd = -1;
};

// The bytes of a piece's result: numbers, strings and arrays in one order, read back in it.
class WorkerBytes {
public:
    void Int(std::int64_t v) { Raw(&v, sizeof v); }
    // A value of a plain type (a number, an array of them) as its bytes: read back to the bit.
    template <class T>
    void Plain(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        Raw(&v, sizeof v);
    }
    void Text(const std::string& s) {
        Int(static_cast<std::int64_t>(s.size()));
        bytes.append(s);
    }
    template <class T>
    void Array(const std::vector<T>& v) {
        Int(static_cast<std::int64_t>(v.size()));
        if (!v.empty()) Raw(v.data(), sizeof(T) * v.size());
    }
    std::string bytes;

private:
    void Raw(const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); }
};

// Reads what WorkerBytes wrote; false from Ok() once a read ran past the end (every read after
// gives zeros and empties).
class WorkerReader {
public:
    explicit WorkerReader(const std::string& bytes) : m_Bytes(bytes) {}
    std::int64_t Int() {
        std::int64_t v = 0;
        Raw(&v, sizeof v);
        return v;
    }
    template <class T>
    void Plain(T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        Raw(&v, sizeof v);
    }
    // A count of things still to read: not ok (and 0) when it is past the bytes left.
    std::size_t Count() {
        const std::int64_t n = Int();
        if (n < 0 || static_cast<std::size_t>(n) > m_Bytes.size() - m_At) return m_Ok = false, 0;
        return static_cast<std::size_t>(n);
    }
    std::string Text() {
        const std::int64_t n = Int();
        if (n < 0 || static_cast<std::size_t>(n) > m_Bytes.size() - m_At) return m_Ok = false, std::string();
        std::string s = m_Bytes.substr(m_At, static_cast<std::size_t>(n));
        m_At += static_cast<std::size_t>(n);
        return s;
    }
    template <class T>
    std::vector<T> Array() {
        const std::int64_t n = Int();
        if (n < 0 || static_cast<std::size_t>(n) > (m_Bytes.size() - m_At) / sizeof(T)) return m_Ok = false, std::vector<T>();
        std::vector<T> v(static_cast<std::size_t>(n));
        if (n > 0) Raw(v.data(), sizeof(T) * v.size());
        return v;
    }
    bool Ok() const { return m_Ok; }
    // Every byte read.
    bool AtEnd() const { return m_Ok && m_At == m_Bytes.size(); }

private:
    void Raw(void* p, std::size_t n);
    const std::string& m_Bytes;
    std::size_t m_At = 0;
    bool m_Ok = true;
};
