// The LP engine is linked into the library from a static archive: none of its own symbols may
// appear in the library's exported table (a host that loads another lp_solve must not get ours).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "cae/impl/CAE_Module.h"

namespace CAE_TEST_FILE {

namespace {

std::string LibraryPath() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ips_initialize), &info) || !info.dli_fname) return "";
    return info.dli_fname;
}

TEST(IpsSymbols, EngineSymbolsStayOutOfTheExportedTable) {
    const std::string lib = LibraryPath();
    ASSERT_NE(lib.find("libcae"), std::string::npos) << lib;

    // The dynamic linker does not find them in the library ...
    void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    for (const char* name : {"make_lp", "set_int", "write_LP", "delete_lp"})
        EXPECT_EQ(dlsym(handle, name), nullptr) << name;
    EXPECT_NE(dlsym(handle, "_Z14ips_initializeRi"), nullptr) << "the check can see the library's own names";
    dlclose(handle);

    // ... and nm lists none of them among the defined dynamic symbols.
    FILE* pipe = popen(("nm -DC --defined-only '" + lib + "' 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) listing.append(buffer, n);
    pclose(pipe);
    ASSERT_NE(listing.find("ips_initialize(int&)"), std::string::npos) << "nm gave no listing";
    // Lines are "<address> <kind> <name>".
    std::set<std::string> names;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t kind = line.find(' ');
        if (kind != std::string::npos && kind + 3 <= line.size()) names.insert(line.substr(kind + 3));
    }
    EXPECT_EQ(names.count("ips_initialize(int&)"), 1u);
    for (const char* name : {"make_lp", "set_int", "write_LP", "set_obj_fn", "add_constraint", "get_variables"})
        EXPECT_EQ(names.count(name), 0u) << name;
}

}  // namespace

}  // namespace CAE_TEST_FILE
