/*
 * Starts from the hardware thread count and lowers it first to the size of the affinity mask, then
 * to the control group's CPU quota, so the smallest known limit wins. A source that gives nothing
 * leaves the earlier figure standing, and the result never falls below 1. The quota files of both
 * cgroup versions are brought to one text form, "QUOTA PERIOD", and go through one parser.
 */
#include "app/uti/uti_UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    return line;
}

// The quota of the process's own control group (cgroup v2, the unified hierarchy), else of the
// hierarchy's root as a container sees it, else cgroup v1's cpu controller.
std::optional<int> GroupQuotaCores() {
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    while (groups && std::getline(groups, line)) {
        if (line.rfind("0::", 0) != 0) continue;
        const std::string path = line.substr(3);
        if (path.find("..") != std::string::npos) break;
        if (auto cores = uti_QuotaCores(FirstLine("/sys/fs/cgroup" + path + "/cpu.max"))) return cores;
        break;
    }
    if (auto cores = uti_QuotaCores(FirstLine("/sys/fs/cgroup/cpu.max"))) return cores;
    return uti_QuotaCores(FirstLine("/sys/fs/cgroup/cpu/cpu.cfs_quota_us") + " " +
                          FirstLine("/sys/fs/cgroup/cpu/cpu.cfs_period_us"));
}

}  // namespace

std::optional<int> uti_QuotaCores(const std::string& text) {
    std::istringstream in(text);
    std::string quota;
    double period = 0.0;
    if (!(in >> quota >> period) || !(period > 0.0) || quota == "max") return std::nullopt;
    std::istringstream number(quota);
    double q = 0.0;
    // The quota must be a number to its last character, so "12x" is refused; v1's -1 for no limit
    // fails the test for a positive value.
    if (!(number >> q) || !number.eof() || !(q > 0.0) || !std::isfinite(q / period)) return std::nullopt;
    // 150000 over 100000 is 1.5 and gives 2 cores; 50000 over 100000 gives 1. The 1e-9 keeps a
    // quotient a rounding error above a whole number from going up to the next.
    return static_cast<int>(std::max(1.0, std::ceil(q / period - 1e-9)));
}

int uti_UsableCores() {
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int allowed = CPU_COUNT(&set);
        // hardware_concurrency may return 0 when the count is not known; the mask then stands
        // alone.
        if (allowed > 0) cores = cores > 0 ? std::min(cores, allowed) : allowed;
    }
    if (const auto quota = GroupQuotaCores()) cores = cores > 0 ? std::min(cores, *quota) : *quota;
    return std::max(cores, 1);
}
