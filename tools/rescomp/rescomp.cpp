// rescomp: compiles the application's resources from their text form into a
// resource fork, written as a C++ source file that the player links in (and,
// on request, as the fork's raw bytes).
//
//   rescomp -o appresources.cpp [--fork appresources.rsrc] file.res ...
//
// The text form (UTF-8; texts are stored as Mac Roman):
//
//   # a comment
//   resource 'STR#' 1002 "Script errors" purgeable
//   1: First item.
//   3: Third item (item 2 is empty).
//   end
//
//   resource 'BOOT' 1
//   u16: 1 2 0xFFFF
//   pstring: A length-prefixed text
//   end
//
// The header names the type (four characters in single quotes), the ID, an
// optional name in double quotes and any of the attributes sysheap,
// purgeable, locked, protected, preload. A 'STR#' body holds numbered items
// "N: text" (items not given are empty). Any other body is a list of fields,
// laid out one after the other:
//   u8: / s8: / u16: / s16: / u32: / s32:  numbers (decimal or 0x hex), big-endian
//   hex: bytes in hexadecimal (spaces ignored)
//   type: a four-character code
//   pstring: a text with a length byte before it
//   cstring: a text followed by a NUL byte
//   chars: a text without length or end mark
// Texts run to the end of the line, leading and trailing spaces removed; the
// escapes \\ \r \n \t \s (a space) and \xHH (a Mac Roman byte) are understood.
#include "platform/resourcefork.h"
#include "platform/textutils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Failure {
    std::string message;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw Failure{where + ": " + what};
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

int hexdigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A text of the source (UTF-8 with escapes) as Mac Roman bytes.
std::string macroman(const std::string& where, const std::string& text) {
    std::string out;
    std::string pending; // UTF-8 not yet converted
    auto flush = [&] {
        std::string converted;
        if (!Utf8ToMacRoman(pending, converted))
            fail(where, "text that Mac Roman cannot express: " + pending);
        out += converted;
        pending.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            pending.push_back(text[i]);
            continue;
        }
        if (++i >= text.size()) fail(where, "a backslash ends the text");
        char e = text[i];
        switch (e) {
        case '\\':
            pending.push_back('\\');
            break;
        case 'r':
            pending.push_back('\r');
            break;
        case 'n':
            pending.push_back('\n');
            break;
        case 't':
            pending.push_back('\t');
            break;
        case 's':
            pending.push_back(' ');
            break;
        case 'x': {
            int hi = i + 1 < text.size() ? hexdigit(text[i + 1]) : -1;
            int lo = i + 2 < text.size() ? hexdigit(text[i + 2]) : -1;
            if (hi < 0 || lo < 0) fail(where, "\\x needs two hex digits");
            flush();
            out.push_back(char(hi * 16 + lo));
            i += 2;
            break;
        }
        default:
            fail(where, std::string("unknown escape \\") + e);
        }
    }
    flush();
    return out;
}

long number(const std::string& where, const std::string& word, long low, long high) {
    char* end = nullptr;
    long value = std::strtol(word.c_str(), &end, 0);
    if (word.empty() || *end != '\0') fail(where, "not a number: " + word);
    if (value < low || value > high) fail(where, "number out of range: " + word);
    return value;
}

ResType fourcc(const std::string& where, const std::string& text) {
    std::string code = macroman(where, text);
    if (code.size() != 4) fail(where, "a type is four characters: '" + text + "'");
    return (ResType(UInt8(code[0])) << 24) | (ResType(UInt8(code[1])) << 16) |
           (ResType(UInt8(code[2])) << 8) | ResType(UInt8(code[3]));
}

void append(std::vector<UInt8>& data, unsigned long value, int bytes) {
    for (int k = bytes - 1; k >= 0; --k) data.push_back(UInt8(value >> (8 * k)));
}

struct Pending {
    ResourceItem item;
    std::string where;
    bool strings = false;
    std::map<long, std::string> items; // 'STR#' items by number
};

void field(Pending& res, const std::string& where, const std::string& kind,
           const std::string& rest) {
    std::vector<UInt8>& data = res.item.data;
    struct Width {
        const char* name;
        int bytes;
        long low;
        long high;
    };
    static const Width widths[] = {
        {"u8", 1, 0, 0xFF},         {"s8", 1, -128, 127},
        {"u16", 2, 0, 0xFFFF},      {"s16", 2, -32768, 32767},
        {"u32", 4, 0, 0xFFFFFFFFL}, {"s32", 4, -2147483648L, 2147483647L},
    };
    for (const Width& w : widths) {
        if (kind != w.name) continue;
        std::istringstream words(rest);
        std::string word;
        while (words >> word)
            append(data, static_cast<unsigned long>(number(where, word, w.low, w.high)), w.bytes);
        return;
    }
    if (kind == "hex") {
        std::string digits;
        for (char c : rest)
            if (c != ' ' && c != '\t') digits.push_back(c);
        if (digits.size() % 2) fail(where, "odd number of hex digits");
        for (size_t i = 0; i < digits.size(); i += 2) {
            int hi = hexdigit(digits[i]), lo = hexdigit(digits[i + 1]);
            if (hi < 0 || lo < 0) fail(where, "not hexadecimal: " + digits);
            data.push_back(UInt8(hi * 16 + lo));
        }
    } else if (kind == "type") {
        append(data, fourcc(where, rest), 4);
    } else if (kind == "pstring" || kind == "cstring" || kind == "chars") {
        std::string text = macroman(where, rest);
        if (kind == "pstring") {
            if (text.size() > 255)
                fail(where, "a length-prefixed text holds at most 255 characters");
            data.push_back(UInt8(text.size()));
        }
        data.insert(data.end(), text.begin(), text.end());
        if (kind == "cstring") data.push_back(0);
    } else {
        fail(where, "unknown field kind: " + kind);
    }
}

// Parses the header line after the word "resource".
Pending header(const std::string& where, const std::string& line) {
    Pending res;
    res.where = where;
    size_t i = 0;
    auto skip = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    };
    skip();
    if (i >= line.size() || line[i] != '\'') fail(where, "the type comes first, in single quotes");
    size_t close = line.find('\'', i + 1);
    if (close == std::string::npos) fail(where, "the type's closing quote is missing");
    res.item.type = fourcc(where, line.substr(i + 1, close - i - 1));
    res.strings = res.item.type == FOUR_CHAR_CODE("STR#");
    i = close + 1;
    skip();
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    res.item.id = SInt16(number(where, line.substr(start, i - start), -32768, 32767));
    skip();
    if (i < line.size() && line[i] == '"') {
        size_t endquote = line.find('"', i + 1);
        if (endquote == std::string::npos) fail(where, "the name's closing quote is missing");
        res.item.name = macroman(where, line.substr(i + 1, endquote - i - 1));
        if (res.item.name.size() > 255) fail(where, "a name holds at most 255 characters");
        res.item.hasname = true;
        i = endquote + 1;
    }
    std::istringstream words(line.substr(i));
    std::string word;
    static const std::pair<const char*, UInt8> attributes[] = {
        {"sysheap", resSysHeap},     {"purgeable", resPurgeable}, {"locked", resLocked},
        {"protected", resProtected}, {"preload", resPreload},
    };
    while (words >> word) {
        bool known = false;
        for (auto& [name, bit] : attributes)
            if (word == name) {
                res.item.attributes |= bit;
                known = true;
            }
        if (!known) fail(where, "unknown attribute: " + word);
    }
    return res;
}

void finish(Pending& res, ResourceForkContents& fork) {
    if (res.strings) {
        long count = res.items.empty() ? 0 : res.items.rbegin()->first;
        append(res.item.data, static_cast<unsigned long>(count), 2);
        for (long n = 1; n <= count; ++n) {
            auto it = res.items.find(n);
            std::string text = it == res.items.end() ? std::string() : it->second;
            res.item.data.push_back(UInt8(text.size()));
            res.item.data.insert(res.item.data.end(), text.begin(), text.end());
        }
    }
    for (const ResourceItem& other : fork.items)
        if (other.type == res.item.type && other.id == res.item.id)
            fail(res.where, "the same type and ID again");
    fork.items.push_back(std::move(res.item));
}

void compilefile(const std::string& path, ResourceForkContents& fork) {
    std::ifstream in(path);
    if (!in) fail(path, "cannot be read");
    std::string raw;
    int lineno = 0;
    bool open = false;
    Pending res;
    while (std::getline(in, raw)) {
        ++lineno;
        std::string where = path + ":" + std::to_string(lineno);
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        if (!open) {
            if (line.rfind("resource", 0) != 0 || line.size() < 9 ||
                (line[8] != ' ' && line[8] != '\t'))
                fail(where, "expected a resource header");
            res = header(where, line.substr(8));
            open = true;
            continue;
        }
        if (line == "end") {
            finish(res, fork);
            open = false;
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            fail(where, "expected \"kind: value\", \"N: text\" or \"end\"");
        std::string kind = trim(line.substr(0, colon));
        std::string rest = trim(line.substr(colon + 1));
        if (res.strings) {
            long n = number(where, kind, 1, 32767);
            if (res.items.count(n)) fail(where, "item " + kind + " again");
            std::string text = macroman(where, rest);
            if (text.size() > 255) fail(where, "an item holds at most 255 characters");
            res.items[n] = text;
        } else {
            field(res, where, kind, rest);
        }
    }
    if (open) fail(path, "the last resource has no \"end\"");
}

std::string cppsource(const std::vector<UInt8>& bytes) {
    std::string out = "// Generated by rescomp from the files under resources/. Do not edit.\n"
                      "#include \"platform/appresources.h\"\n\n"
                      "namespace {\nalignas(4) const UInt8 forkbytes[] = {\n";
    char buf[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%u,", unsigned(bytes[i]));
        out += buf;
        if (i % 24 == 23) out += '\n';
    }
    out +=
        "\n};\n} // namespace\n\n"
        "std::span<const UInt8> appresources::bytes() { return {forkbytes, sizeof forkbytes}; }\n";
    return out;
}

bool writeif(const std::string& path, const std::string& contents) {
    // Leave an unchanged output alone so nothing rebuilds needlessly.
    std::ifstream old(path, std::ios::binary);
    if (old) {
        std::string have{std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>()};
        if (have == contents) return true;
    }
    std::ofstream out(path, std::ios::binary);
    out << contents;
    return bool(out);
}

} // namespace

int main(int argc, char** argv) {
    std::string output, forkpath;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (a == "--fork" && i + 1 < argc)
            forkpath = argv[++i];
        else
            inputs.push_back(a);
    }
    if (output.empty() && forkpath.empty()) {
        std::fprintf(stderr, "usage: rescomp -o out.cpp [--fork out.rsrc] file.res ...\n");
        return 2;
    }
    try {
        ResourceForkContents fork;
        for (const std::string& input : inputs) compilefile(input, fork);
        std::vector<UInt8> bytes;
        if (WriteResourceFork(fork, bytes) != noErr)
            fail("rescomp", "the resources do not fit in one fork");
        if (!output.empty() && !writeif(output, cppsource(bytes)))
            fail(output, "cannot be written");
        if (!forkpath.empty() && !writeif(forkpath, std::string(bytes.begin(), bytes.end())))
            fail(forkpath, "cannot be written");
    } catch (const Failure& f) {
        std::fprintf(stderr, "rescomp: %s\n", f.message.c_str());
        return 1;
    }
    return 0;
}
