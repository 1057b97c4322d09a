#pragma once
#include <string>
#include <string_view>

// A whole file read into memory and written from it, through the program's own file steps
// (the retry deadline, the held target, the new file put in place): the tests drive the
// rewrite's machinery with a text of their choosing. The program itself only streams.
namespace whole_file {

// The whole content of the file as raw bytes. Retries a failing step for a few seconds.
std::string Read(const std::string& utf8Path);
// Replaces the content of the file with text and CR LF, held and put in its place as the
// conversion's new content is.
void Write(const std::string& utf8Path, std::string_view text);

}  // namespace whole_file
