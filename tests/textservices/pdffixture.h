// A small PDF made in the test: one page per text, each a line in a standard font.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Builds a PDF in memory as one string: objects are composed first, then written out while their
// byte offsets are noted for the cross-reference table. Object numbers follow from vector order: 1
// catalog, 2 page tree, 3 font, then a page and its content stream per text. Page i is therefore 4
// + 2i and its content 5 + 2i, so two texts give kids 4 and 6.
inline std::string pdfof(const std::vector<std::string>& pages) {
    std::vector<std::string> objects;
    std::string kids;
    std::size_t n = pages.size();
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    for (std::size_t i = 0; i < n; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (std::size_t i = 0; i < n; ++i) {
        std::string content = "BT /F1 24 Tf 72 700 Td (" + pages[i] + ") Tj ET";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                          "/Contents " + std::to_string(5 + 2 * i) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so the offset points at its number.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t o : offsets) {
        // An entry is exactly 20 bytes, plus the terminating null.
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}
