// glueone's document model: paragraphs of styled runs, links and pictures,
// read from and written to RTF, HTML, Word XML (.docx), web archives and RTFD
// packages. The plug-in compiles none of the player's sources, so its RTF
// reader and writer are its own: they know the subset the player writes and
// the common documents hold (fonts, sizes, bold, italic, underline, colours,
// alignment, hyperlink fields, PNG and JPEG pictures, package attachments).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldoc {

struct style {
    bool bold = false, italic = false, underline = false;
    int halfpoints = 24;  // the size in half points
    std::string font;     // empty: the reader's default
    std::int32_t color = -1; // 0xRRGGBB; -1 automatic
    std::string link;     // the address of the link the run is part of
    bool operator==(const style&) const = default;
};

struct picture {
    std::string mime;  // "image/png", "image/jpeg", "image/tiff", "image/gif" ...
    std::string bytes;
    int width = 0, height = 0; // display size in points; 0 when unknown
    std::string name;          // a file name it had, if any
};

enum class alignment { left, center, right, justify };

// A run holds text (UTF-8; '\n' is a line break inside the paragraph, '\t' a
// tab) or one picture.
struct run {
    std::string text;
    style look;
    int picture = -1; // index into document::pictures
};

struct paragraph {
    std::vector<run> runs;
    alignment align = alignment::left;
};

struct document {
    std::vector<paragraph> paragraphs{1};
    std::vector<picture> pictures;

    // Appends text in the style to the last paragraph (joined to the last run
    // when the style is the same).
    void addtext(std::string_view utf8, const style& look);
    void addpicture(picture p, const style& look);
    void endparagraph();
    // The text: paragraphs apart by '\n', pictures left out.
    std::string plaintext() const;
};

// The image type of bytes by their signature ("" when unknown), and a file
// extension for a type.
std::string sniffmime(std::string_view bytes);
std::string extensionof(const std::string& mime);
std::string mimeofname(const std::string& name);

// RTF. Reading fails only when the bytes are no RTF; a package folder, when
// given, is where attachments are found. Writing with a package folder puts
// every picture there as a file; without one, PNG and JPEG pictures go inline
// and others are left out.
bool readrtf(std::string_view rtf, document& doc, const std::filesystem::path* package = nullptr);
std::string writertf(const document& doc, const std::filesystem::path* package = nullptr);
// Flattened RTFD: the files of a package in one block of bytes (the form is
// told in glue.h, CreateRTFDataFromHTML).
std::string writeflatrtfd(const document& doc);

// HTML. Images are resolved by the callback (the source text to bytes);
// data: URLs are read directly.
using resolver = std::function<std::optional<std::string>(const std::string& source)>;
bool readhtml(std::string_view html, const char* encoding, document& doc, const resolver& resolve = {});
// Well-formed XHTML. Each picture's source is made by the callback (by
// default a data: URL).
std::string writehtml(const document& doc, const std::function<std::string(int index)>& source = {});

// Word XML (.docx, zipped).
bool readdocx(std::string_view bytes, document& doc);
std::optional<std::string> writedocx(const document& doc);

// OpenDocument text (.odt), written only.
std::optional<std::string> writeodt(const document& doc);

// Web archives (binary property lists): the main resource's HTML and its
// subresources.
bool readwebarchive(std::string_view bytes, document& doc, const std::string& baseurl = {});
std::optional<std::string> writewebarchive(const document& doc);

// RTFD packages: a folder holding TXT.rtf and the pictures' files.
bool readpackage(const std::filesystem::path& folder, document& doc);
// A new private folder (mode 0700) in the temporary folder for a
// converter's files, never an existing item; empty on failure.
std::filesystem::path newworkfolder();
// A package name that is free now in the temporary folder (nothing is made).
std::filesystem::path freepackagepath();
// Writes the document as a package at a newly drawn name in the temporary
// folder, atomically: an item there by that name is replaced. Its path, or
// empty (nothing left).
std::filesystem::path writepackage(const document& doc);

// The text of a PDF's pages, one after the other; nothing when unreadable.
std::optional<std::u16string> pdftext(std::string_view bytes);
// A Word 97-2003 document turned into RTF by the system's wvRTF (run with an
// argument vector and a time limit), the marks it leaves raw (paragraph ends,
// line breaks, table cells, page breaks, special hyphens) written as RTF;
// nothing when it fails.
std::optional<std::string> wordtortf(std::string_view bytes);
// A Word 97-2003 document made of a document of the kind the extension names
// ("rtf", "docx") by the office suite's converter, "soffice", found on the
// path and run headless with an argument vector, a profile of its own and a
// time limit; nothing when it is not installed or fails.
std::optional<std::string> wordfrom(std::string_view bytes, const char* extension);

// %XX escapes of a URL decoded.
std::string percentdecode(std::string_view in);

// Whole files.
std::optional<std::string> readfile(const std::filesystem::path& path);

} // namespace veldoc
