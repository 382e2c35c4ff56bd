// The model database of a run, written beside the earlier one and put in its place when whole.
#include "pmj/impl/pmj_DatabaseSwap.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A rename survives a crash of the machine only once the file's data and the folder's entry
// are on disk.
bool Sync(const std::string& path, bool folder) {
    // A folder cannot be opened for writing, so it is opened read-only.
    const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) return false;
    int r;
    // A signal can interrupt the flush, which is then started again; another error ends the loop
    // and is reported.
    while ((r = ::fsync(fd)) != 0 && errno == EINTR) {
    }
    ::close(fd);
    return r == 0;
}

void RemoveWithJournals(const std::string& path) {
    std::error_code ec;
    // The empty suffix removes the database itself. Errors are dropped, since usually some of
    // these files do not exist.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ec);
}

}  // namespace

DatabaseSwap::DatabaseSwap(std::string target) : m_Target(std::move(target)), m_New(m_Target + ".new") {
    std::error_code ec;
    // Noted before the run writes, because Finish chooses by it whether a failed run's database is
    // dropped or kept.
    m_HadEarlier = std::filesystem::exists(m_Target, ec);
    RemoveWithJournals(m_New);
}

bool DatabaseSwap::Written() const {
    std::error_code ec;
    return std::filesystem::is_regular_file(m_New, ec);
}

bool DatabaseSwap::PutInPlace(std::string& error) {
    if (!Written()) {
        error = "the run wrote no model database";
        return false;
    }
    // A journal beside the new database means a write did not finish: that database is not whole.
    std::error_code ec;
    if (std::filesystem::exists(m_New + "-journal", ec) || std::filesystem::exists(m_New + "-wal", ec)) {
        error = "the new model database " + m_New + " was left with an unfinished write";
        return false;
    }
    // The data must be on disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (!Sync(m_New, false)) {
        error = "the new model database " + m_New + " could not be written to disk: " + std::strerror(errno);
        return false;
    }
    // Both names lie in one folder, so the rename replaces the target in one step.
    if (std::rename(m_New.c_str(), m_Target.c_str()) != 0) {
        error = "the new model database " + m_New + " could not be put in place of " + m_Target + ": " +
                std::strerror(errno);
        return false;
    }
    const std::filesystem::path folder = std::filesystem::path(m_Target).parent_path();
    // The result is not looked at: the rename has already happened, so the new database stands at
    // the target either way.
    Sync(folder.empty() ? std::string(".") : folder.string(), true);
    return true;
}

void DatabaseSwap::Drop() { RemoveWithJournals(m_New); }

int DatabaseSwap::Finish(int status, std::string& note) {
    note.clear();
    // A failed run never replaces an earlier database, even when its own was written whole.
    if (status != 0 && m_HadEarlier) {
        Drop();
        note = "the earlier model database " + m_Target + " is kept unchanged: this run did not end well";
        return status;
    }
    // Nothing earlier and nothing written: the status goes back with an empty note.
    if (status != 0 && !Written()) return status;
    std::string error;
    if (!PutInPlace(error)) {
        const std::string kept = m_HadEarlier ? "the earlier model database " + m_Target + " is kept unchanged"
                                              : "no model database stands at " + m_Target;
        note = "error: " + error + "; " + kept + (Written() ? "; this run's database stays at " + m_New : "");
        // A failed run keeps its own status, say 3; a run that ended with 0 returns 1 here.
        return status != 0 ? status : 1;
    }
    if (status != 0) note = "the model database " + m_Target + " keeps the last saved model";
    return status;
}
