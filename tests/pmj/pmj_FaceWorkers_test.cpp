// Pieces of work in worker processes: every piece's bytes back in its place, the pieces a worker
// could not do (an exception, a crash) left to the caller, the failure bound kept without holes,
// and an interrupt that ends the workers.
#include "pmj/impl/pmj_FaceWorkers.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace CAE_TEST_FILE {

namespace {

// Bytes of a piece that show whether they came back whole: long enough to take several reads
// of a pipe for some pieces.
std::string BytesOf(int piece) {
    WorkerBytes b;
    b.Int(piece);
    b.Text(std::string(static_cast<std::size_t>(piece % 5 == 0 ? 200000 : piece), static_cast<char>('a' + piece % 26)));
    b.Array(std::vector<float>{0.5f * static_cast<float>(piece), -1.0f});
    return b.bytes;
}

}  // namespace

TEST(PmjFaceWorkers, EveryPieceComesBackInItsPlace) {
    const int count = 23;
    std::vector<int> progress;
    const WorkerRun run = RunInWorkers(
        4, count, [](int i) { return WorkerOutcome{BytesOf(i), false}; }, 0, [&](int done) { progress.push_back(done); },
        [] { return false; });
    EXPECT_EQ(run.workers, 4);
    EXPECT_FALSE(run.interrupted);
    ASSERT_EQ(run.results.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(run.results[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(*run.results[static_cast<std::size_t>(i)], BytesOf(i)) << i;
        WorkerReader r(*run.results[static_cast<std::size_t>(i)]);
        EXPECT_EQ(r.Int(), i);
        r.Text();
        EXPECT_EQ(r.Array<float>(), (std::vector<float>{0.5f * static_cast<float>(i), -1.0f}));
        EXPECT_TRUE(r.Ok());
    }
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), count);
    for (std::size_t k = 1; k < progress.size(); ++k) EXPECT_LT(progress[k - 1], progress[k]);
}

// No workers asked for, or nothing to do: every piece is the caller's.
TEST(PmjFaceWorkers, NoWorkersLeaveEveryPiece) {
    const auto work = [](int i) { return WorkerOutcome{BytesOf(i), false}; };
    for (const auto& [workers, count] : {std::pair{0, 5}, std::pair{3, 0}}) {
        const WorkerRun run = RunInWorkers(workers, count, work, 0, nullptr, nullptr);
        EXPECT_EQ(run.workers, 0);
        EXPECT_EQ(run.results.size(), static_cast<std::size_t>(count));
        for (const auto& r : run.results) EXPECT_FALSE(r);
    }
}

// A piece whose work throws, and a worker that dies on a piece, leave those pieces (and what the
// dead worker had not sent) to the caller; the other workers finish the rest. The caller lives.
TEST(PmjFaceWorkers, ThrownAndCrashedPiecesAreLeftToTheCaller) {
    const int count = 30;
    const WorkerRun run = RunInWorkers(
        3, count,
        [](int i) {
            if (i == 4) throw std::runtime_error("no mesh");
            if (i == 11) ::kill(::getpid(), SIGKILL);
            return WorkerOutcome{BytesOf(i), false};
        },
        0, nullptr, nullptr);
    EXPECT_EQ(run.workers, 3);
    EXPECT_FALSE(run.results[4]);
    EXPECT_FALSE(run.results[11]);
    int back = 0;
    for (int i = 0; i < count; ++i)
        if (run.results[static_cast<std::size_t>(i)]) {
            ++back;
            EXPECT_EQ(*run.results[static_cast<std::size_t>(i)], BytesOf(i));
        }
    // The crashed worker takes no more; the two others do every piece after it.
    EXPECT_GE(back, count - 2 - 1);
    for (int i = 12; i < count; ++i) EXPECT_TRUE(run.results[static_cast<std::size_t>(i)]) << i;
}

// Once enough pieces failed no worker takes another, and every piece before the last one sent
// has its result: the caller, going in order, meets the bound as it would have alone.
TEST(PmjFaceWorkers, TheFailureBoundLeavesNoHoles) {
    for (const int workers : {1, 3}) {
        SCOPED_TRACE(workers);
        const int count = 200;
        const WorkerRun run = RunInWorkers(
            workers, count, [](int i) { return WorkerOutcome{BytesOf(i), i % 2 == 1}; }, 5, nullptr, nullptr);
        int last = -1, failed = 0;
        for (int i = 0; i < count; ++i)
            if (run.results[static_cast<std::size_t>(i)]) last = i, failed += i % 2;
        ASSERT_GE(last, 9) << "five failed pieces take ten";
        EXPECT_LT(last, count - 1) << "the workers stopped taking pieces";
        for (int i = 0; i <= last; ++i) EXPECT_TRUE(run.results[static_cast<std::size_t>(i)]) << i;
        EXPECT_GE(failed, 5);
        if (workers == 1) {
            EXPECT_EQ(last, 9);
        }
    }
}

// The caller's interrupt ends the run while the workers still work; they are gone after it.
TEST(PmjFaceWorkers, AnInterruptEndsTheWorkers) {
    int seen = 0;
    const WorkerRun run = RunInWorkers(
        2, 1000,
        [](int i) {
            if (i > 3) ::usleep(200000);
            return WorkerOutcome{BytesOf(i), false};
        },
        0, [&](int done) { seen = done; }, [&] { return seen >= 2; });
    EXPECT_TRUE(run.interrupted);
    int back = 0;
    for (const auto& r : run.results) back += r.has_value();
    EXPECT_LT(back, 100);
    // Every worker was waited for: no child of this process is left.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

TEST(PmjFaceWorkers, AShortRecordReadsAsNotOk) {
    const std::string whole = BytesOf(7);
    const std::string cut = whole.substr(0, whole.size() - 3);
    WorkerReader r(cut);
    EXPECT_EQ(r.Int(), 7);
    EXPECT_EQ(r.Text(), std::string(7, 'h'));
    EXPECT_TRUE(r.Array<float>().empty());
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Int(), 0);
}

}  // namespace CAE_TEST_FILE

// One piece beside the caller's own work: its bytes come back whole while the caller goes on
// (the caller's changes after the fork are not the worker's); a piece that throws or a worker
// that dies gives nothing, and no child is left either way, taken or not.
TEST(PmjFaceWorkers, APieceBesideTheCallerComesBackOrIsLeftToIt) {
    std::string seen = "before";
    {
        WorkerAside aside([&seen] { return seen + std::string(300000, 'x'); });
        ASSERT_TRUE(aside.Started());
        seen = "after";
        const std::optional<std::string> bytes = aside.Take();
        ASSERT_TRUE(bytes);
        EXPECT_EQ(*bytes, "before" + std::string(300000, 'x'));
        EXPECT_FALSE(aside.Take()) << "a piece is taken once";
    }
    const std::function<std::string()> failing[] = {
        [] { return std::string(), throw std::runtime_error("no quality"), std::string(); },
        [] { return ::kill(::getpid(), SIGKILL), std::string("never"); },
    };
    for (const auto& work : failing) {
        WorkerAside aside(work);
        ASSERT_TRUE(aside.Started());
        EXPECT_FALSE(aside.Take());
    }
    {
        WorkerAside untaken([] { return ::usleep(2000000), std::string("late"); });
        ASSERT_TRUE(untaken.Started());
    }
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}
