#pragma once
// What a PDF file holds as a reader finds it, through the poppler tools: its text, its pages, how
// wide its ink spreads.
#include <QRectF>
#include <QString>
#include <QVector>

namespace testsupport {

// The text of the PDF at path as `pdftotext -layout` lays it out, without the direction marks the
// tool puts around right-to-left and left-to-right runs; empty when the tool fails.
QString pdfLayoutText(const QString& path);

// A word of a PDF as `pdftotext -bbox` finds it: its page (from 1), the box its glyphs take on
// the page (in points) and its text.
struct PdfWord {
    int page = 0;
    QRectF box;
    QString text;
};

// The words of the PDF at path, page by page; empty when the tool fails.
QVector<PdfWord> pdfWords(const QString& path);

// The number of pages `pdfinfo` counts; 0 when it fails.
int pdfPageCount(const QString& path);

// The share of the width of page (from 1) that dark ink covers, the page drawn at a low
// resolution; 0 when nothing could be drawn.
double pdfInkWidthShare(const QString& path, int page);

// Draws page (from 1) of the PDF at path at dpi into the picture pngBase + ".png", for a person
// to look at; false when the tool fails.
bool pdfPagePng(const QString& path, int page, int dpi, const QString& pngBase);

} // namespace testsupport
