#pragma once
// Whole-file reading and writing with plain C++ file I/O, shared by the floor program and
// the conversion program so that both pay exactly the same for the disk.
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bench {

struct FileBytes {
    std::unique_ptr<char[]> data;
    size_t size = 0;
    std::string_view View() const { return {data.get(), size}; }
};

inline FileBytes ReadWhole(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) throw std::runtime_error(std::string("cannot open ") + path);
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    FileBytes bytes;
    bytes.size = length > 0 ? static_cast<size_t>(length) : 0;
    // Not zero-filled: the read overwrites every byte.
    bytes.data = std::make_unique_for_overwrite<char[]>(bytes.size + 1);
    const size_t read = std::fread(bytes.data.get(), 1, bytes.size, file);
    std::fclose(file);
    if (read != bytes.size) throw std::runtime_error(std::string("short read of ") + path);
    return bytes;
}

inline void WriteWhole(const char* path, std::string_view first, std::string_view second = {}) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) throw std::runtime_error(std::string("cannot create ") + path);
    const bool written = std::fwrite(first.data(), 1, first.size(), file) == first.size() &&
                         std::fwrite(second.data(), 1, second.size(), file) == second.size();
    if (std::fclose(file) != 0 || !written) throw std::runtime_error(std::string("cannot write ") + path);
}

}  // namespace bench
