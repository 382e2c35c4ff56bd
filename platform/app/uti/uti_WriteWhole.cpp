/*
 * Loops over write and read until the whole buffer is out or the input has ended, starting a call
 * again when a signal interrupted it.
 */
#include "app/uti/uti_WriteWhole.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

bool uti_WriteWhole(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // A short write only moves the window: of 10 bytes with 4 taken, the next call offers the
        // last 6.
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string uti_ReadToEnd(int fd) {
    std::string text;
    std::vector<char> buffer(std::size_t{1} << 16);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return text;
}
