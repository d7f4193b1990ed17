#pragma once
// The pages of a PDF drawn as pictures on paper: on a printer (and the print preview), or into a
// PDF of their own.
#include <QByteArray>

#include <utility>

class QPdfDocument;
class QPrinter;

namespace shell {

// The pages of a document of count pages that the print dialog chose on printer: the first and
// the last, counted from 1.
std::pair<int, int> chosenPages(const QPrinter& printer, int count);

// Draws the pages of document on printer (those of the range chosen in the print dialog), each
// scaled to the width of the paper, or smaller where its height would not fit on it, as pictures
// of dpi pixels per inch of paper (at most the printer's own).
void paintPdfPages(QPdfDocument& document, QPrinter* printer, double dpi);

// The same pages, drawn the same way at dpi, as a PDF of their own on the printer's paper (empty
// when none could be drawn).
QByteArray pdfPagesAsPictures(QPdfDocument& document, const QPrinter& printer, int dpi);

} // namespace shell
