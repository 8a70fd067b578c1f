// The reducer every own reader writes its rows into: each target pixel the mean of
// the source area it covers, at whole and at uneven ratios, for every layout of
// source pixel and every order the rows come in; held against an area average
// summed here pixel by pixel. And its buffers come from the hold it is given.
#include "LvTest.h"

#include "IMGBoxReducer.h"
#include "ImageFixture.h"


#include <cstring>
#include <functional>
#include <vector>

using IMG::BoxReducer;
using IMG::DecodeBudget;

namespace {

using Pattern = std::function<QRgb(int x, int y)>;

// Stripes four rows high, a checker of single pixels, and ramps with a grain that
// changes from pixel to pixel; each with alpha that varies across where it has any.
QRgb stripes(int, int y)
{
    return (y / 4) % 2 ? qRgba(250, 240, 230, 255) : qRgba(10, 20, 30, 255);
}

QRgb checker(int x, int y)
{
    return (x + y) % 2 ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 0, 255);
}

QRgb grain(int x, int y)
{
    const int n = (x * 37 + y * 101 + (x * y) % 13) % 41;
    return qRgba((x * 3 + n) & 255, (y * 5 + 2 * n) & 255, (x + y + 3 * n) & 255, 255);
}

// The pattern with alpha from 0 to 255 across, colours kept straight.
QRgb withAlpha(const Pattern &pattern, int x, int y, int width)
{
    const QRgb p = pattern(x, y);
    return qRgba(qRed(p), qGreen(p), qBlue(p), (x * 255 / qMax(1, width - 1) + y * 7) & 255);
}

bool layoutHasAlpha(BoxReducer::Layout layout)
{
    return layout == BoxReducer::GreyAlpha || layout == BoxReducer::Rgba || layout == BoxReducer::PremultipliedRgba
           || layout == BoxReducer::Argb32 || layout == BoxReducer::PremultipliedArgb32;
}

bool layoutIsGrey(BoxReducer::Layout layout)
{
    return layout == BoxReducer::Grey || layout == BoxReducer::GreyAlpha;
}

// The picture a case shows, as straight ARGB32: grey where the layout is grey,
// opaque where it has no alpha.
QImage picture(const QSize &size, const Pattern &pattern, BoxReducer::Layout layout)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            QRgb p = layoutHasAlpha(layout) ? withAlpha(pattern, x, y, size.width()) : pattern(x, y);
            if (layoutIsGrey(layout))
                p = qRgba(qRed(p), qRed(p), qRed(p), qAlpha(p));
            image.setPixel(x, y, p);
        }
    return image;
}

// Row y of the picture in the layout's bytes.
std::vector<uchar> rowBytes(const QImage &image, int y, BoxReducer::Layout layout)
{
    std::vector<uchar> out;
    const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
        const QRgb p = row[x];
        const QRgb pre = qPremultiply(p);
        switch (layout) {
        case BoxReducer::Grey:
            out.push_back(uchar(qRed(p)));
            break;
        case BoxReducer::GreyAlpha:
            out.insert(out.end(), {uchar(qRed(p)), uchar(qAlpha(p))});
            break;
        case BoxReducer::Rgb:
            out.insert(out.end(), {uchar(qRed(p)), uchar(qGreen(p)), uchar(qBlue(p))});
            break;
        case BoxReducer::Rgba:
            out.insert(out.end(), {uchar(qRed(p)), uchar(qGreen(p)), uchar(qBlue(p)), uchar(qAlpha(p))});
            break;
        case BoxReducer::PremultipliedRgba:
            out.insert(out.end(), {uchar(qRed(pre)), uchar(qGreen(pre)), uchar(qBlue(pre)), uchar(qAlpha(pre))});
            break;
        default: {
            const QRgb word = layout == BoxReducer::PremultipliedArgb32 ? pre : p;
            uchar bytes[4];
            std::memcpy(bytes, &word, 4);
            out.insert(out.end(), bytes, bytes + 4);
            break;
        }
        }
    }
    return out;
}

// The Adam7 passes of a PNG: where each starts and how far apart its pixels lie.
constexpr int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                               {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

enum Order { TopDown, BottomUp, Passes };

// The image's pixels standing for cell x cell pixels of a picture of that size
// where one is given.
QImage reduce(const QImage &image, const QSize &target, BoxReducer::Layout layout, Order order,
              const QSize &picture = QSize(), int cell = 1)
{
    DecodeBudget::Hold hold;
    BoxReducer reducer(image.size(), target, layout, order == Passes, picture.isValid() ? picture : image.size(),
                       cell);
    if (!reducer.take(hold))
        return QImage();
    const int bytes = int(rowBytes(image, 0, layout).size()) / image.width();
    if (order == Passes) {
        for (const auto &pass : kPasses) {
            for (int y = pass[1]; y < image.height(); y += pass[3]) {
                const std::vector<uchar> row = rowBytes(image, y, layout);
                // The pass's pixels of the row, packed as a reader gives them.
                std::vector<uchar> packed;
                for (int x = pass[0]; x < image.width(); x += pass[2])
                    packed.insert(packed.end(), row.begin() + x * bytes, row.begin() + (x + 1) * bytes);
                if (!packed.empty())
                    reducer.addRow(y, packed.data(), pass[0], pass[2]);
            }
        }
    } else {
        for (int i = 0; i < image.height(); ++i) {
            const int y = order == TopDown ? i : image.height() - 1 - i;
            reducer.addRow(y, rowBytes(image, y, layout).data());
        }
    }
    return reducer.result();
}

} // namespace

Q_DECLARE_METATYPE(BoxReducer::Layout)
Q_DECLARE_METATYPE(Order)

class TstBoxReducer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every pixel within a level of the area average summed here, whatever the ratio,
    // the layout and the order of the rows: stripes and a fine checker keep their
    // mean at uneven ratios instead of breaking into bands.
    void everyPixelIsTheMeanOfItsArea_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<BoxReducer::Layout>("layout");
        QTest::addColumn<Order>("order");
        QTest::addColumn<int>("pattern");
        const QList<QPair<QSize, QSize>> sizes{{{300, 200}, {100, 50}},  {{301, 203}, {97, 65}},
                                               {{100, 90}, {99, 89}},    {{203, 301}, {40, 59}},
                                               {{64, 7}, {3, 2}},        {{257, 1}, {16, 1}},
                                               {{1, 129}, {1, 10}},      {{50, 50}, {1, 1}}};
        const QList<QPair<const char *, BoxReducer::Layout>> layouts{
            {"grey", BoxReducer::Grey},           {"grey and alpha", BoxReducer::GreyAlpha},
            {"RGB", BoxReducer::Rgb},             {"RGBA", BoxReducer::Rgba},
            {"RGBA premultiplied", BoxReducer::PremultipliedRgba},
            {"RGB32", BoxReducer::Rgb32},         {"ARGB32", BoxReducer::Argb32},
            {"ARGB32 premultiplied", BoxReducer::PremultipliedArgb32}};
        const char *patterns[] = {"stripes", "checker", "grain"};
        const QList<QPair<const char *, Order>> orders{{"top down", TopDown}, {"bottom up", BottomUp},
                                                       {"passes", Passes}};
        for (const auto &size : sizes)
            for (const auto &layout : layouts)
                for (int p = 0; p < 3; ++p)
                    for (const auto &order : orders)
                        QTest::newRow(qPrintable(QStringLiteral("%1x%2 to %3x%4, %5, %6, %7")
                                                     .arg(size.first.width())
                                                     .arg(size.first.height())
                                                     .arg(size.second.width())
                                                     .arg(size.second.height())
                                                     .arg(QLatin1String(layout.first), QLatin1String(patterns[p]),
                                                          QLatin1String(order.first))))
                            << size.first << size.second << layout.second << order.second << p;
    }
    void everyPixelIsTheMeanOfItsArea()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, target);
        QFETCH(BoxReducer::Layout, layout);
        QFETCH(Order, order);
        QFETCH(int, pattern);
        const Pattern patterns[] = {stripes, checker, grain};
        const QImage image = picture(source, patterns[pattern], layout);
        const QImage reduced = reduce(image, target, layout, order);
        QCOMPARE(reduced.size(), target);
        QCOMPARE(reduced.format(),
                 layoutHasAlpha(layout) ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        const QImage expected = ImageFixture::areaAverage(image, target);
        const int most = ImageFixture::maxDifference(reduced, expected);
        QVERIFY2(most <= 1, qPrintable(QStringLiteral("%1 at most").arg(most)));
    }

    // Pixels that each stand for a cell of a picture, as a decoder that scales by 2, 4
    // or 8 gives them, the last column and row for what is left of the picture: each
    // target pixel within a level of the mean of the picture's area it covers, the
    // picture made of those cells, at uneven ratios and in every order of the rows.
    void cellsStandForTheirPartOfThePicture_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<BoxReducer::Layout>("layout");
        QTest::addColumn<Order>("order");
        QTest::addColumn<int>("pattern");
        struct Case
        {
            QSize picture;
            int cell;
            QSize target;
        };
        const Case cases[] = {{{301, 203}, 2, {150, 101}}, {{301, 203}, 2, {97, 65}},  {{1203, 811}, 4, {265, 178}},
                              {{1203, 811}, 8, {97, 65}},  {{803, 1205}, 8, {70, 105}}, {{35, 41}, 8, {4, 3}}};
        const QList<QPair<const char *, BoxReducer::Layout>> layouts{
            {"grey", BoxReducer::Grey}, {"RGB32", BoxReducer::Rgb32}, {"RGBA", BoxReducer::Rgba}};
        const QList<QPair<const char *, Order>> orders{{"top down", TopDown}, {"passes", Passes}};
        for (const Case &c : cases)
            for (const auto &layout : layouts)
                for (int p : {0, 2})
                    for (const auto &order : orders)
                        QTest::addRow("%dx%d by %d to %dx%d, %s, %s, %s", c.picture.width(), c.picture.height(), c.cell,
                                      c.target.width(), c.target.height(), layout.first, p ? "grain" : "stripes",
                                      order.first)
                            << c.picture << c.cell << c.target << layout.second << order.second << p;
    }
    void cellsStandForTheirPartOfThePicture()
    {
        QFETCH(QSize, picture);
        QFETCH(int, cell);
        QFETCH(QSize, target);
        QFETCH(BoxReducer::Layout, layout);
        QFETCH(Order, order);
        QFETCH(int, pattern);
        const Pattern patterns[] = {stripes, checker, grain};
        const QSize cells((picture.width() + cell - 1) / cell, (picture.height() + cell - 1) / cell);
        const QImage source = ::picture(cells, patterns[pattern], layout);
        const QImage whole = source.scaled(cells * cell).copy(QRect(QPoint(), picture));
        const QImage reduced = reduce(source, target, layout, order, picture, cell);
        QCOMPARE(reduced.size(), target);
        const int most = ImageFixture::maxDifference(reduced, ImageFixture::areaAverage(whole, target));
        QVERIFY2(most <= 1, qPrintable(QStringLiteral("%1 at most").arg(most)));
    }

    // Target pixels that no row reaches (a file cut short) stay blank; one that a row
    // reaches in part is that row's share of its area.
    void rowsNeverGivenStayBlank()
    {
        const QSize source(90, 90);
        const QSize target(30, 30);
        DecodeBudget::Hold hold;
        BoxReducer reducer(source, target, BoxReducer::Rgb32, false);
        QVERIFY(reducer.take(hold));
        const std::vector<QRgb> white(size_t(source.width()), qRgb(255, 255, 255));
        // Rows 0 to 43: target rows 0 to 13 whole, and two thirds of row 14.
        for (int y = 0; y < 44; ++y)
            reducer.addRow(y, reinterpret_cast<const uchar *>(white.data()));
        const QImage reduced = reducer.result();
        QCOMPARE(reduced.pixel(5, 13), qRgb(255, 255, 255));
        QCOMPARE(reduced.pixel(5, 14), qRgb(170, 170, 170));
        QCOMPARE(reduced.pixel(5, 15), qRgb(0, 0, 0));
        QCOMPARE(reduced.pixel(29, 29), qRgb(0, 0, 0));
    }

    // The sums and the result are all a reducer allocates, and they come from its
    // hold: a hold short of them by a byte takes nothing, one of them exactly takes
    // them, and the sums go back to it once the result is made.
    void buffersComeFromTheHold_data()
    {
        QTest::addColumn<QSize>("target");
        QTest::addColumn<BoxReducer::Layout>("layout");
        QTest::addColumn<bool>("wholeTarget");
        QTest::newRow("rows in order") << QSize(97, 65) << BoxReducer::Rgb32 << false;
        QTest::newRow("rows in passes") << QSize(97, 65) << BoxReducer::Rgba << true;
        QTest::newRow("grey") << QSize(300, 1) << BoxReducer::Grey << false;
    }
    void buffersComeFromTheHold()
    {
        QFETCH(QSize, target);
        QFETCH(BoxReducer::Layout, layout);
        QFETCH(bool, wholeTarget);
        const QSize source(301, 203);
        BoxReducer sized(source, target, layout, wholeTarget);
        const qint64 bytes = sized.bytes();
        const qint64 result = qint64(target.width()) * target.height() * 4;
        const int sums = layout == BoxReducer::Rgb32 ? 3 : int(layout) == 1 ? 1 : 4;
        // Two rows of sums in flight (or the whole target), and one for a row that lies
        // in two.
        QCOMPARE(bytes, result + qint64(target.width()) * ((wholeTarget ? target.height() : 2) + 1) * sums * 8);

        DecodeBudget budget(bytes);
        {
            DecodeBudget::Hold short1(&budget, bytes - 1);
            BoxReducer reducer(source, target, layout, wholeTarget);
            QVERIFY(!reducer.take(short1));
            QVERIFY(!reducer.isValid());
            QCOMPARE(short1.taken(), qint64(0));
        }
        DecodeBudget::Hold hold(&budget, bytes);
        BoxReducer reducer(source, target, layout, wholeTarget);
        QVERIFY(reducer.take(hold));
        QCOMPARE(hold.taken(), bytes);
        const QImage image = picture(source, grain, layout);
        for (int y = 0; y < source.height(); ++y)
            reducer.addRow(y, rowBytes(image, y, layout).data());
        QCOMPARE(reducer.result().size(), target);
        // The result stays the read's until its hold ends.
        QCOMPARE(hold.taken(), result);
    }

    // Sources larger than the sums stay exact for, and targets larger than their
    // source, are not taken.
    void sizesItDoesNotTake()
    {
        DecodeBudget::Hold hold;
        BoxReducer huge(QSize(1 << 21, 1 << 20), QSize(10, 10), BoxReducer::Rgb32, false);
        QVERIFY(!huge.take(hold));
        BoxReducer larger(QSize(10, 10), QSize(11, 10), BoxReducer::Rgb32, false);
        QVERIFY(!larger.take(hold));
        BoxReducer empty(QSize(10, 10), QSize(0, 10), BoxReducer::Rgb32, false);
        QVERIFY(!empty.take(hold));
        // Cells that do not reach the picture's end, or start past it, and targets whose
        // pixels are narrower than a cell.
        BoxReducer short1(QSize(10, 10), QSize(5, 5), BoxReducer::Rgb32, false, QSize(21, 20), 2);
        QVERIFY(!short1.take(hold));
        BoxReducer past(QSize(10, 10), QSize(5, 5), BoxReducer::Rgb32, false, QSize(18, 20), 2);
        QVERIFY(!past.take(hold));
        BoxReducer narrow(QSize(10, 10), QSize(10, 5), BoxReducer::Rgb32, false, QSize(19, 20), 2);
        QVERIFY(!narrow.take(hold));
        QCOMPARE(hold.taken(), qint64(0));
    }
};

LV_TEST_CLASS(TstBoxReducer)
#include "tst_boxreducer.moc"
