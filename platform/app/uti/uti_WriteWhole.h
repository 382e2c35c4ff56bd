#pragma once
// All of a buffer written to a file descriptor (a pipe to or from a worker process): the writes
// go on after a partial write or an interrupted call.

#include <cstddef>

// True once every byte is written; false on an error (or a descriptor that takes nothing).
bool uti_WriteWhole(int fd, const void* data, std::size_t size);
