#pragma once
#include <string>
#include <string_view>

namespace settings {

// A profile file read through the platform's wide profile function, which reaches a file
// under any path and reads a file without a byte-order mark in the ANSI code page; texts here
// are UTF-8. Nothing of the file is kept between calls. A file that the ordinary-file search
// does not find (missing, hidden, system) reads as empty. The options' save does not write
// through it: it sets the keys in a copy beside the file and renames the copy in, every step
// checked.
class ProfileFile {
   public:
    explicit ProfileFile(std::string path) : path_(std::move(path)) {}
    const std::string& Path() const { return path_; }
    // The value, cut to 4094 characters; empty when missing.
    std::string Value(std::string_view section, std::string_view key) const;

   private:
    std::string path_;
};

}  // namespace settings
