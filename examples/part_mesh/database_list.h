#pragma once
// What a model database file holds, as a user sees it: its roots (name and class) and every
// record reachable from them counted by class name, read through the library's own reader.
#include <string>

// Prints the listing to standard output; false (the reason in `error`) when the file is missing,
// is not a model database or is damaged.
bool ListDatabase(const std::string& path, std::string& error);
