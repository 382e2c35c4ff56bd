#pragma once
// The cores this process may run on: the machine's cores narrowed by the process's CPU affinity
// (a job pinned to two cores of a large machine) and by a CPU quota of its control group (a
// container given two cores' time). A count of threads or worker processes sized to the
// machine's cores alone oversubscribes such a job: its workers take turns and each one's start
// (a copy of the job's process) is paid for nothing.

#include <optional>
#include <string>

// At least 1.
int uti_UsableCores();

// The whole cores a control group's CPU quota amounts to, rounded up: from the text of a
// cgroup v2 cpu.max ("QUOTA PERIOD" or "max PERIOD"), or of v1's cpu.cfs_quota_us and
// cpu.cfs_period_us joined by a space ("-1 PERIOD" for none). None when there is no quota or
// the text is not one.
std::optional<int> uti_QuotaCores(const std::string& text);
