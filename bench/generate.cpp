// Writes a large text for the benchmark: generate OUT [LINES] [--lf | --utf16le]
// Lines of Japanese (hiragana, katakana, kanji, full-width punctuation and blanks) and
// ASCII words, some indented, some empty, some already numbered, joined by CR LF, in
// Shift-JIS. The kanji are drawn from the whole first level, so trail bytes such as 0x5C and
// 0x40 occur. --lf joins the lines by LF alone; --utf16le writes the same text in UTF-16 LE
// with its mark. The same arguments always give the same bytes.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>

namespace {

class Text {
   public:
    explicit Text(uint32_t seed) : random_(seed) {}

    std::string Line() {
        std::string line;
        const uint32_t kind = Below(100);
        if (kind < 8) return line;
        if (kind < 23) Number(line);
        if (Below(5) == 0) line += Below(2) ? "\t" : "    ";
        const size_t length = line.size() + 8 + Below(46);
        bool ascii = false;
        while (line.size() < length) {
            const uint32_t piece = Below(10);
            if (piece < 3) {
                if (ascii) line += ' ';
                AsciiWord(line);
                ascii = true;
                continue;
            }
            ascii = false;
            if (piece < 5) {
                Run(line, 0x829F, 0x82F1, 2 + Below(5));  // hiragana
            } else if (piece < 6) {
                Run(line, 0x8340, 0x8396, 2 + Below(4));  // katakana
            } else if (piece < 9) {
                Kanji(line, 1 + Below(4));
            } else {
                static const uint16_t marks[] = {0x8141, 0x8142, 0x8140, 0x8175, 0x8176, 0x8169, 0x816A};
                Put(line, marks[Below(std::size(marks))]);
            }
        }
        return line;
    }

   private:
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }

    static void Put(std::string& line, uint16_t code) {
        line += static_cast<char>(code >> 8);
        line += static_cast<char>(code & 0xFF);
    }

    void Number(std::string& line) {
        char text[16];
        std::snprintf(text, sizeof text, "%05u ", 100 * (1 + Below(999)));
        line += text;
    }

    void AsciiWord(std::string& line) {
        static const char* const words[] = {"int",  "return", "value", "if",  "else", "for", "Zorvek",
                                            "memo", "TODO:",  "x",     "=",   "+",    "1",   "2024",
                                            "3.14", "-5",     "0x1F",  "(a,", "b);",  "\\n", "C:\\doc\\a.txt"};
        line += words[Below(std::size(words))];
    }

    void Run(std::string& line, uint16_t first, uint16_t last, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t code = static_cast<uint16_t>(first + Below(last - first + 1));
            if ((code & 0xFF) == 0x7F) ++code;  // 0x7F is never a trail byte
            Put(line, code);
        }
    }

    // First-level kanji: lead bytes 0x88 to 0x98 (0x889F to 0x9872), trail bytes 0x40 to 0xFC
    // without 0x7F.
    void Kanji(std::string& line, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t lead = 0x88 + Below(0x98 - 0x88 + 1);
            uint32_t trail = 0x40 + Below(0xFC - 0x40);
            if (trail >= 0x7F) ++trail;
            if (lead == 0x88 && trail < 0x9F) trail = 0x9F + Below(0xFC - 0x9F + 1);
            if (lead == 0x98 && trail > 0x72) trail = 0x40 + Below(0x72 - 0x40 + 1);
            Put(line, static_cast<uint16_t>(lead << 8 | trail));
        }
    }

    std::mt19937 random_;
};

}  // namespace

// The Shift-JIS text in UTF-16 LE, through the C library's converter.
class ToUtf16 {
   public:
    ToUtf16() : converter_(iconv_open("UTF-16LE", "CP932")) {}
    ~ToUtf16() {
        if (converter_ != reinterpret_cast<iconv_t>(-1)) iconv_close(converter_);
    }
    bool Ready() const { return converter_ != reinterpret_cast<iconv_t>(-1); }

    bool Convert(std::string& text) {
        std::string out(text.size() * 2, '\0');
        char* in = text.data();
        size_t inLeft = text.size();
        char* at = out.data();
        size_t outLeft = out.size();
        if (iconv(converter_, &in, &inLeft, &at, &outLeft) == static_cast<size_t>(-1)) return false;
        out.resize(out.size() - outLeft);
        text = std::move(out);
        return true;
    }

   private:
    iconv_t converter_;
};

int main(int argc, char** argv) {
    bool lineFeeds = false;
    bool utf16 = false;
    if (argc > 2 && std::strcmp(argv[argc - 1], "--lf") == 0) {
        lineFeeds = true;
        --argc;
    } else if (argc > 2 && std::strcmp(argv[argc - 1], "--utf16le") == 0) {
        utf16 = true;
        --argc;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT [LINES] [--lf | --utf16le]\n", argv[0]);
        return 2;
    }
    const unsigned long lines = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 3'000'000;
    ToUtf16 toUtf16;
    if (utf16 && !toUtf16.Ready()) {
        std::perror("iconv CP932 to UTF-16LE");
        return 1;
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    Text text(20240611);
    std::string chunk = utf16 ? "\xFF\xFE" : "";
    for (unsigned long i = 0; i < lines; ++i) {
        chunk += text.Line();
        chunk += lineFeeds ? "\n" : "\r\n";
        if (chunk.size() >= (1u << 20) || i + 1 == lines) {
            if (utf16) {
                const bool marked = chunk.starts_with("\xFF\xFE");
                if (marked) chunk.erase(0, 2);
                if (!toUtf16.Convert(chunk)) {
                    std::perror("iconv");
                    return 1;
                }
                if (marked) chunk.insert(0, "\xFF\xFE");
            }
            if (std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) {
                std::perror(argv[1]);
                return 1;
            }
            chunk.clear();
        }
    }
    return std::fclose(file) == 0 ? 0 : 1;
}
