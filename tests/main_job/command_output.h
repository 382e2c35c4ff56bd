#pragma once
// A shell command's standard output and exit status (-1 when it could not run or did not exit),
// for the suites that run the build's programs and scripts.

#include <array>
#include <cstdio>
#include <string>
#include <utility>

#include <sys/wait.h>

inline std::pair<std::string, int> CommandOutput(const std::string& command) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return {"", -1};
    std::string out;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) out += buf.data();
    const int status = pclose(p);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}
