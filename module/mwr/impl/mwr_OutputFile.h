#pragma once
// A file written whole or not at all: the bytes go to a temporary file beside the target (same
// folder, so the rename stays on one file system), and only Commit renames it over the target.
// A writer that throws, or is destroyed without committing, removes the temporary file and
// leaves whatever stood at the target untouched. Numbers are formatted without locale through
// std::to_chars, and the bytes leave in large blocks.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class mwr_OutputFile {
public:
    // Opens the temporary file; mwr_Error when the folder cannot take it.
    explicit mwr_OutputFile(std::string path);
    ~mwr_OutputFile();
    mwr_OutputFile(const mwr_OutputFile&) = delete;
    mwr_OutputFile& operator=(const mwr_OutputFile&) = delete;

    mwr_OutputFile& Text(const char* text);
    mwr_OutputFile& Text(const std::string& text) { return Bytes(text.data(), text.size()); }
    mwr_OutputFile& Int(long long value);
    // Shortest text that reads back to the same double, and to the same float: a float's is at
    // most 15 characters, within the field width of the solver decks (20).
    mwr_OutputFile& Real(double value);
    mwr_OutputFile& Real(float value);
    mwr_OutputFile& Char(char c);
    mwr_OutputFile& Bytes(const void* data, std::size_t count);
    template <class T>
    mwr_OutputFile& Binary(const T& value) {
        return Bytes(&value, sizeof value);
    }
    // Bytes written so far.
    std::uint64_t Size() const { return m_Written + m_Buffer.size(); }

    // Flushes, closes and renames over the target; mwr_Error on a failed write.
    void Commit();

private:
    void Flush();
    std::string m_Path, m_Temp;
    std::FILE* m_File = nullptr;
    std::vector<char> m_Buffer;
    std::uint64_t m_Written = 0;
    bool m_Failed = false;
};

// Whether a file can be made in the path's folder (tried with a temporary file, removed again),
// with the reason when not.
bool mwr_CanWriteBeside(const std::string& path, std::string& why);
