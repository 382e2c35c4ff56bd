#pragma once
// Console and file streams of the application. aio_ostream is a standard output stream, so any
// operator<< written for std::ostream works on it; aio_cout and aio_cerr write to the process's
// standard output and error (a test may point them elsewhere with rdbuf()).

#include <fstream>
#include <ostream>

using aio_ostream = std::ostream;
using aio_ofstream = std::ofstream;

extern aio_ostream aio_cout;
extern aio_ostream aio_cerr;
