#pragma once
// The model database of one run, written beside the earlier one and put in its place in one
// rename when the run ends well, so that no kill, failure or unreadable part destroys an earlier
// result before the new one is whole.

#include <string>

class DatabaseSwap {
public:
    // `target` is where the run's database belongs; the run writes to Path() beside it. A new
    // database left there by a killed run is removed first.
    explicit DatabaseSwap(std::string target);
    DatabaseSwap(const DatabaseSwap&) = delete;
    DatabaseSwap& operator=(const DatabaseSwap&) = delete;

    const std::string& Path() const { return m_New; }
    const std::string& Target() const { return m_Target; }
    // An earlier database stood at the target when the run started.
    bool HadEarlier() const { return m_HadEarlier; }
    // This run has written a database of its own.
    bool Written() const;

    // Flushes the new database to disk and renames it over the target. False with the reason
    // (the earlier database, if any, then still stands).
    bool PutInPlace(std::string& error);
    // Removes the new database and its journals.
    void Drop();

    // Ends the run: with status 0 the new database is put in place (a failure to do so makes the
    // status 1); otherwise an earlier database is kept and the new one dropped, and with none
    // earlier what the run saved is put in place (there is nothing it could destroy). `note` says
    // what then stands at the target, for the user, where that is not simply the run's database
    // (empty then). Returns the run's exit status.
    int Finish(int status, std::string& note);

private:
    std::string m_Target, m_New;
    bool m_HadEarlier = false;
};
