#pragma once
// All of a buffer written to a file descriptor (a pipe to or from a worker process), and all a
// descriptor gives read from it: the calls go on after a partial write or read or an
// interrupted call.

#include <cstddef>
#include <string>

// True once every byte is written; false on an error (or a descriptor that takes nothing).
bool uti_WriteWhole(int fd, const void* data, std::size_t size);

// Everything read from the descriptor until its end (or an error), in the order it came.
std::string uti_ReadToEnd(int fd);
