/*
 * Wraps the buffers of std::cout and std::cerr; formatting state stays separate per stream.
 */
#include "app/aio/aio_Streams.h"

#include <iostream>

aio_ostream aio_cout(std::cout.rdbuf());
aio_ostream aio_cerr(std::cerr.rdbuf());
