#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Small text-only PDF documents for reading tests: US-letter pages (612 × 792 points) with
// Helvetica text placed at given points, so a test knows which half of a page each line is in.
struct PdfLine {
    double x = 72;    // from the left edge
    double y = 720;   // from the bottom edge
    std::string text; // printable ASCII
};

using PdfPage = std::vector<PdfLine>;

inline std::string pdfString(const std::string& text)
{
    std::string escaped = "(";
    for (const char c : text) {
        if (c == '(' || c == ')' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped + ")";
}

inline std::string makePdf(const std::vector<PdfPage>& pages)
{
    std::vector<std::string> objects; // object n is objects[n - 1]
    const auto pageCount = pages.size();
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (std::size_t i = 0; i < pageCount; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (std::size_t i = 0; i < pageCount; ++i) {
        std::string stream;
        for (const auto& line : pages[i])
            stream += "BT /F1 10 Tf " + std::to_string(line.x) + " " + std::to_string(line.y) + " Td " + pdfString(line.text)
                      + " Tj ET\n";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents "
                          + std::to_string(5 + 2 * i) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "endstream");
    }

    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t n = 0; n < objects.size(); ++n) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
    }
    const auto xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const auto offset : offsets) {
        std::string number = std::to_string(offset);
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref)
           + "\n%%EOF\n";
    return pdf;
}

} // namespace testsupport
