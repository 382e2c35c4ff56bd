#pragma once
// Shared checks of the triangulation suites.

#include <functional>
#include <string>

// The reason of the mut_MesException that `call` throws ("<none>" when it throws none).
std::string MesReason(const std::function<void()>& call);
