// What the print tests share: a PDF printer writing into a file, and the pages of
// a written PDF rendered back into images by pdftoppm (poppler-utils).
#pragma once

#include "LvTest.h"

#include <QDir>
#include <QImage>
#include <QList>
#include <QPrinter>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace PrintFixture {

// A PDF printer at dpi writing into path, A6 portrait with 5 mm margins.
inline void setUpPdfPrinter(QPrinter &printer, const QString &path, int dpi = 72)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(dpi);
    printer.setPageSize(QPageSize(QPageSize::A6));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
}

// The pages of a PDF rendered at dpi, in order; empty when it cannot be rendered.
inline QList<QImage> renderPdf(const QString &pdf, int dpi)
{
    const QString prefix = pdf + QStringLiteral(".page");
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                               pdf, prefix});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    const QFileInfo info(prefix);
    QStringList names = QDir(info.absolutePath())
                            .entryList({info.fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
    // pdftoppm pads the page numbers to the width of the largest.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    QList<QImage> pages;
    for (const QString &name : names) {
        pages << QImage(info.absolutePath() + QLatin1Char('/') + name).convertToFormat(QImage::Format_RGB32);
        QFile::remove(info.absolutePath() + QLatin1Char('/') + name);
    }
    return pages;
}

// Whether two colours differ by at most tolerance in every channel.
inline bool near(QRgb a, QRgb b, int tolerance = 8)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace PrintFixture
