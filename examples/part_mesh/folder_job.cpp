/*
 * Runs the program once for each STEP file of a folder, one after another, and turns each run's
 * log into a table line and a final total. RunFolder drives the loop: RunLogged spawns the child
 * and waits, then ReadPartOutput parses the log. The parent knows a part only by its exit status
 * and log text, so the wording of the child's output lines is an interface. The signal handler
 * shares g_child and g_interrupted with the loop. RunFolder expects arguments already stripped by
 * PartRunArguments, because it adds the part file and --out itself.
 */
#include "folder_job.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; the child gets this process's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
    // tolower is undefined for negative values other than EOF, which a plain char may hold for
    // non-ASCII bytes.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The part run under way, to which the job's Ctrl-C goes on.
volatile sig_atomic_t g_child = 0;
// Also records a Ctrl-C that arrives between two runs, when there is no child to report status
// 130.
volatile sig_atomic_t g_interrupted = 0;

void ForwardInterrupt(int) {
    g_interrupted = 1;
    // The test matters: kill with pid 0 would signal the job's own process group.
    if (g_child > 0) ::kill(static_cast<pid_t>(g_child), SIGINT);
}

// Runs the program with the arguments, its standard output and error into the log; the exit
// status (128 + the signal when a signal ended it, -1 when it could not be started). The run has
// a process group of its own, so that a Ctrl-C at the terminal reaches it once, through the job,
// which passes it on (the run then ends its stage with status 130, as a job on one part does).
int RunLogged(const std::string& program, const std::vector<std::string>& args, const std::string& log) {
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both streams share one descriptor and so one file offset, which keeps them from overwriting
    // each other in the log.
    posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fd, STDERR_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    // A signal ignored by the parent stays ignored across exec, so SIGINT is explicitly set back
    // to its default for the child.
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Group 0 means a new group numbered after the child's pid. This and the signal set above take
    // effect only through the flags below.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    int status = -1;
    if (spawned == 0) {
        g_child = pid;
        int raw = 0;
        // The handler is installed without SA_RESTART, so a Ctrl-C interrupts waitpid. Waiting
        // again lets the child finish its own ending and be reaped.
        while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
        // Cleared once the child is reaped, since its pid may then be given to another process.
        g_child = 0;
        // An exit with 2 gives 2; an end by signal 11 gives 139.
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
    }
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fd);
    return status;
}

}  // namespace

// Started in /work, "parts --size 2 --out res --export a.inp" with folder "parts" becomes "--size
// 2 --export /work/a.inp".
std::vector<std::string> PartRunArguments(int argc, char** argv, const std::string& folder) {
    std::vector<std::string> args;
    bool folderSeen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out") {
            ++i;
        } else if (a == "--export" && i + 1 < argc) {
            // Each part's run works in the output folder: its files are named from where the
            // job was started.
            std::error_code ec;
            args.insert(args.end(), {a, fs::absolute(argv[++i], ec).string()});
        } else if (!folderSeen && a == folder) {
            // Only the first match is dropped, so a later option value spelled like the folder is
            // kept.
            folderSeen = true;
        } else {
            args.push_back(a);
        }
    }
    return args;
}

std::vector<std::string> StepFilesIn(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    // A folder that cannot be opened yields no entries, which RunFolder reports as holding no STEP
    // file.
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string ext = Lower(e.path().extension().string());
        if ((ext == ".step" || ext == ".stp") && e.is_regular_file(ec)) files.push_back(e.path().string());
    }
    // Directory order is unspecified; sorting keeps the table's order repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

// Needs r.status set beforehand, as the verdict at the end depends on it.
void ReadPartOutput(const std::string& output, FolderPartResult& r) {
    std::istringstream in(output);
    std::string line;
    bool summary = false;
    while (std::getline(in, line)) {
        if (std::sscanf(line.c_str(), "elements: S3 %d, S4 %d, C3D4 %d", &r.triangles, &r.quads, &r.tetrahedra) == 3)
            summary = true;
        // The number starts six characters on, after "; min ": a line ending in "; min 0.21" gives
        // 0.21.
        const std::size_t min = line.find("; min ");
        if (line.rfind("scaled jacobian C3D4:", 0) == 0 && min != std::string::npos)
            r.minScaledJacobian = std::atof(line.c_str() + min + 6);
        if (r.error.empty() && line.rfind("error: ", 0) == 0) r.error = line.substr(7);
        if (r.error.empty() && line.rfind("interrupted", 0) == 0) r.error = line;
    }
    r.meshed = r.status == 0 && summary;
    if (!r.meshed && r.error.empty()) {
        // The order of the cases counts: -1 comes first, then signals (139 reads as signal 11),
        // and only then is the summary used to tell failed checks from a run that stopped early.
        if (r.status == -1)
            r.error = "the part's run could not be started";
        else if (r.status > 128)
            r.error = "the part's run ended by signal " + std::to_string(r.status - 128);
        else if (summary)
            r.error = "the mesh failed its checks (inverted elements or a database read back different)";
        else
            r.error = "the part's run ended with status " + std::to_string(r.status) + " and no summary";
    }
}

std::string FolderLine(const FolderPartResult& r) {
    // snprintf cuts a long error at 511 characters instead of overrunning the buffer.
    char text[512];
    if (r.meshed)
        std::snprintf(text, sizeof text, "%-28s meshed %9.2f s  S3 %d, S4 %d, C3D4 %d; min scaled Jacobian %.3g",
                      r.part.c_str(), r.seconds, r.triangles, r.quads, r.tetrahedra, r.minScaledJacobian);
    else
        std::snprintf(text, sizeof text, "%-28s FAILED %9.2f s  %s", r.part.c_str(), r.seconds, r.error.c_str());
    return text;
}

int RunFolder(const std::string& program, const std::string& folder, const std::vector<std::string>& args,
              const std::string& out) {
    const std::vector<std::string> files = StepFilesIn(folder);
    if (files.empty()) {
        std::fprintf(stderr, "error: the folder %s holds no STEP file (.step, .stp)\n", folder.c_str());
        return 1;
    }
    // Ctrl-C is taken over before the first line goes out, so an interrupt at any point ends
    // the job the same way.
    struct sigaction forward {}, old {};
    forward.sa_handler = ForwardInterrupt;
    sigemptyset(&forward.sa_mask);
    sigaction(SIGINT, &forward, &old);
    std::error_code ec;
    const fs::path shown = fs::weakly_canonical(folder, ec);
    std::printf("%zu STEP file%s in %s; each part's output in %s/<part>.log\n", files.size(),
                files.size() == 1 ? "" : "s", ec ? folder.c_str() : shown.c_str(), out.c_str());
    // Flushed here and after each part so that progress shows at once even when the output goes to
    // a pipe or file.
    std::fflush(stdout);
    int meshed = 0, failed = 0;
    long long tetrahedra = 0;
    double seconds = 0.0;
    bool interrupted = false;
    for (const std::string& file : files) {
        FolderPartResult r;
        r.part = fs::path(file).filename().string();
        std::vector<std::string> partArgs = {file};
        partArgs.insert(partArgs.end(), args.begin(), args.end());
        partArgs.insert(partArgs.end(), {"--out", out});
        // One export file a part: FILE's folder, the part's name, FILE's extensions.
        for (std::size_t i = 1; i + 1 < partArgs.size(); ++i)
            if (partArgs[i] == "--export") {
                const fs::path file(partArgs[++i]);
                const std::string name = file.filename().string();
                // Cutting at the first dot keeps compound extensions: "/work/a.tet.inp" for
                // gear.step becomes "/work/gear.tet.inp".
                const std::size_t dot = name.find('.');
                const std::string extensions = dot == std::string::npos ? "" : name.substr(dot);
                partArgs[i] = (file.parent_path() / (fs::path(r.part).stem().string() + extensions)).string();
            }
        const std::string log = (fs::path(out) / (fs::path(file).stem().string() + ".log")).string();
        // The steady clock keeps the duration right when the system time is changed during a run.
        const auto start = std::chrono::steady_clock::now();
        r.status = RunLogged(program, partArgs, log);
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        ReadPartOutput(text.str(), r);
        std::printf("%s\n", FolderLine(r).c_str());
        std::fflush(stdout);
        seconds += r.seconds;
        if (r.meshed) {
            ++meshed;
            tetrahedra += r.tetrahedra;
        } else {
            ++failed;
        }
        // The flag catches a Ctrl-C even when the part still finished with another status. The
        // part is already counted by now, as meshed or failed.
        if (r.status == 130 || g_interrupted) {
            interrupted = true;
            break;
        }
    }
    sigaction(SIGINT, &old, nullptr);
    // With five files, two meshed and one failed before an interrupt, this is 2 and the total
    // shows ", not run 2".
    const int notRun = static_cast<int>(files.size()) - meshed - failed;
    std::printf("total: %zu part%s, %d meshed, %d failed%s%s, %lld tetrahedra, %.2f s\n", files.size(),
                files.size() == 1 ? "" : "s", meshed, failed, notRun ? ", not run " : "",
                notRun ? std::to_string(notRun).c_str() : "", tetrahedra, seconds);
    // An interrupt takes precedence over failed parts in the exit status.
    if (interrupted) {
        std::fprintf(stderr, "interrupted by the user: the parts after it were not run\n");
        return 130;
    }
    return failed ? 1 : 0;
}
