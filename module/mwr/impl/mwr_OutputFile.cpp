/*
 * Collects output in a memory buffer and passes it in blocks to a temporary file that takes the
 * target's name only at the end. The formatting calls all end in Bytes or Char, which flush before
 * the buffer would pass kBlock. A failed write is only remembered on the way, so callers can chain
 * calls unchecked and learn of it from the exception in Commit. Commit must come last, as it
 * closes the file.
 */
#include "mwr/impl/mwr_OutputFile.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "mwr/impl/mwr_ElementKinds.h"

namespace {

constexpr std::size_t kBlock = 1u << 20;

// For "/out/a.msh" in process 41 the first call gives "/out/.a.msh.41.1.part". The process id
// keeps two programs writing the same target apart, the counter two writers within one program.
std::string TempBeside(const std::string& path) {
    static unsigned counter = 0;
    const std::filesystem::path p(path);
    std::string name = ".";
    name += p.filename().string();
    name += '.';
    name += std::to_string(::getpid());
    name += '.';
    name += std::to_string(++counter);
    name += ".part";
    return (p.parent_path() / name).string();
}

}  // namespace

// m_Path is declared before m_Temp, so it is already set when TempBeside reads it; the parameter
// itself has been moved from by then.
mwr_OutputFile::mwr_OutputFile(std::string path) : m_Path(std::move(path)), m_Temp(TempBeside(m_Path)) {
    m_File = std::fopen(m_Temp.c_str(), "wb");
    if (!m_File) throw mwr_Error("cannot write " + m_Path + ": " + std::strerror(errno));
    m_Buffer.reserve(kBlock + 64);
}

// An open file here means Commit was not reached: bytes still in the buffer are dropped with the
// temporary file.
mwr_OutputFile::~mwr_OutputFile() {
    if (m_File) {
        std::fclose(m_File);
        std::remove(m_Temp.c_str());
    }
}

void mwr_OutputFile::Flush() {
    if (m_Buffer.empty()) return;
    if (std::fwrite(m_Buffer.data(), 1, m_Buffer.size(), m_File) != m_Buffer.size()) m_Failed = true;
    m_Written += m_Buffer.size();
    m_Buffer.clear();
}

// Flushing first keeps the bytes in order, also when a piece larger than kBlock then goes straight
// to the file without being copied into the buffer.
mwr_OutputFile& mwr_OutputFile::Bytes(const void* data, std::size_t count) {
    const char* p = static_cast<const char*>(data);
    if (m_Buffer.size() + count > kBlock) Flush();
    if (count > kBlock) {
        if (std::fwrite(p, 1, count, m_File) != count) m_Failed = true;
        m_Written += count;
        return *this;
    }
    m_Buffer.insert(m_Buffer.end(), p, p + count);
    return *this;
}

mwr_OutputFile& mwr_OutputFile::Text(const char* text) { return Bytes(text, std::strlen(text)); }

mwr_OutputFile& mwr_OutputFile::Char(char c) {
    if (m_Buffer.size() + 1 > kBlock) Flush();
    m_Buffer.push_back(c);
    return *this;
}

// The longest value, -9223372036854775808, takes 20 characters. to_chars adds no terminator, so
// the length comes from the end pointer.
mwr_OutputFile& mwr_OutputFile::Int(long long value) {
    char text[24];
    const auto r = std::to_chars(text, text + sizeof text, value);
    return Bytes(text, static_cast<std::size_t>(r.ptr - text));
}

mwr_OutputFile& mwr_OutputFile::Real(double value) {
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, value);
    return Bytes(text, static_cast<std::size_t>(r.ptr - text));
}

// Kept apart from the double overload because widening first would lengthen the text: the float
// 0.1 is written as 0.1, but as a double it would be 0.10000000149011612.
mwr_OutputFile& mwr_OutputFile::Real(float value) {
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, value);
    return Bytes(text, static_cast<std::size_t>(r.ptr - text));
}

void mwr_OutputFile::Commit() {
    Flush();
    const bool flushed = std::fflush(m_File) == 0 && !m_Failed;
    const bool closed = std::fclose(m_File) == 0;
    // Cleared before the rename can fail and throw, so that the destructor does not close the file
    // a second time.
    m_File = nullptr;
    if (!flushed || !closed || std::rename(m_Temp.c_str(), m_Path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        std::remove(m_Temp.c_str());
        throw mwr_Error("cannot write " + m_Path + ": " + reason);
    }
}

bool mwr_CanWriteBeside(const std::string& path, std::string& why) {
    std::error_code ec;
    // A folder is ruled out first because the trial file would be made beside it without trouble,
    // and only the rename in Commit would fail.
    if (std::filesystem::is_directory(path, ec)) {
        why = path + " is a folder";
        return false;
    }
    try {
        mwr_OutputFile trial(path);
    } catch (const mwr_Error& e) {
        why = e.what();
        return false;
    }
    return true;
}
