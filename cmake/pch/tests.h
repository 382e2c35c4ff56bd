// Precompiled for every test program: GoogleTest and the standard headers most tests include.
#include <gtest/gtest.h>

#include "library.h"

#include <filesystem>
#include <set>
#include <sstream>
