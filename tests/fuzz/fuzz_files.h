#pragma once
// Files of the fuzz targets: the bytes of an input as a temporary file for the readers that open
// files, and the bytes of a file a writer made, for the seeds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace cae_fuzz {

// A temporary file holding the bytes (removed, with a database's journals, when the holder goes).
class TempFile {
public:
    TempFile(const std::uint8_t* data, std::size_t size, const char* stem, const char* extension = "") {
        std::string name = "cae_fuzz_";
        name += stem;
        name += '_';
        name += std::to_string(::getpid());
        name += extension;
        path_ = (std::filesystem::temp_directory_path() / name).string();
        remove();
        if (std::FILE* f = std::fopen(path_.c_str(), "wb")) {
            if (size) std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
    }
    TempFile(const std::string& bytes, const char* stem, const char* extension = "")
        : TempFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), stem, extension) {}
    ~TempFile() { remove(); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }
    // The file's bytes now.
    std::string bytes() const {
        std::string out;
        if (std::FILE* f = std::fopen(path_.c_str(), "rb")) {
            char buf[4096];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
            std::fclose(f);
        }
        return out;
    }
    void remove() {
        std::error_code ec;
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix, ec);
    }

private:
    std::string path_;
};

}  // namespace cae_fuzz
