// The counted weight image of the low-poly filter: sizes, steps, dimensions and
// buffers by the form of initialisation, unknown encodings, and re-initialisation.
#include "LvTest.h"

#include "OGFImage.h"

#include <QTest>

#include <memory>

namespace {

bool weightBytesZero(const unsigned char *data, int bytes)
{
    // With a count of 0 the loop never runs and data is not read, so the rows with unknown
    // encodings pass whatever their data pointer is.
    for (int i = 0; i < bytes; ++i)
        if (data[i])
            return false;
    return true;
}

// Counts its destructions.
int gWeightCountedGone = 0;

// Counts in the destructor, so a test can tell the moment the last reference lets go from an
// earlier release.
struct WeightCountedProbe : OGF::Counted
{
    ~WeightCountedProbe() override { ++gWeightCountedGone; }
};

} // namespace

class TstWeightImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void forms_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("depth"); // 0: the two-size form
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("dimension");
        QTest::addColumn<int>("storeDimension");
        // 4 bytes per pixel, 3 pixels per row and 2 rows give steps 4 and 12 and 24 bytes. The
        // third step stays 0 in the two-size form.
        QTest::newRow("float32 3 x 2") << 7 << 3 << 2 << 0 << 24 << QList<int>{4, 12, 0} << 2 << 2;
        // A height of 1 lowers the image's dimension to 1, while the store keeps the 2 of the form
        // used.
        QTest::newRow("float32 5 x 1") << 7 << 5 << 1 << 0 << 20 << QList<int>{4, 20, 0} << 1 << 2;
        // A depth given as 1 still fills the third step, 8 * 3 * 2 = 48, and makes the store
        // 3-dimensional, though the image counts as 2.
        QTest::newRow("float64 3 x 2 x 1") << 8 << 3 << 2 << 1 << 48 << QList<int>{8, 24, 48} << 2 << 3;
        QTest::newRow("float64 2 x 2 x 3") << 8 << 2 << 2 << 3 << 96 << QList<int>{8, 16, 32} << 3 << 3;
        QTest::newRow("rgb 4 x 3") << 2 << 4 << 3 << 0 << 36 << QList<int>{3, 12, 0} << 2 << 2;
        // Codes outside 0 to 11 have no pixel size: steps and bytes are 0, but the dimension still
        // follows from 4 x 3.
        QTest::newRow("encoding 12") << 12 << 4 << 3 << 0 << 0 << QList<int>{0, 0, 0} << 2 << 2;
        QTest::newRow("encoding -1") << -1 << 4 << 3 << 0 << 0 << QList<int>{0, 0, 0} << 2 << 2;
    }
    void forms()
    {
        QFETCH(int, encoding);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, depth);
        QFETCH(int, bytes);
        QFETCH(QList<int>, steps);
        QFETCH(int, dimension);
        QFETCH(int, storeDimension);
        const auto e = OGF::Image::ColorEncoding(encoding);
        std::unique_ptr<OGF::Image> image(depth ? new OGF::Image(e, width, height, depth)
                                                : new OGF::Image(e, width, height));
        QCOMPARE(image->ref_count, 0);
        // The product holds for the two-size form only if depth is then 1, not 0.
        QCOMPARE(image->bytes_per_pixel * image->width * image->height * image->depth, bytes);
        QCOMPARE((QList<int>{image->step[0], image->step[1], image->step[2]}), steps);
        QCOMPARE(image->dimension, dimension);
        QVERIFY(image->store);
        QCOMPARE(image->store->ref_count, 1);
        QCOMPARE(image->store->dimension, storeDimension);
        QCOMPARE(image->store->bytes_per_pixel * image->store->width * image->store->height * image->store->depth,
                 bytes);
        QCOMPARE(image->data, image->store->data);
        QVERIFY(weightBytesZero(image->data, bytes));
    }

    void oneSizeFormAndEncodingTable()
    {
        OGF::Image image(OGF::Image::FLOAT32, 2, 2);
        // Going from two sizes to one must also reset what the first form set: height falls from 2
        // to 1 and the second step from 8 to 0.
        image.initialize(OGF::Image::FLOAT64, 6);
        QCOMPARE(image.dimension, 1);
        QCOMPARE((QList<int>{image.step[0], image.step[1], image.step[2]}), (QList<int>{8, 0, 0}));
        QCOMPARE(image.store->dimension, 1);
        QCOMPARE(image.height, 1);
        QList<int> widths;
        for (int e = 0; e < 12; ++e)
            widths << OGF::Image::bytes_per_pixel_from_color_encoding(OGF::Image::ColorEncoding(e));
        QCOMPARE(widths, (QList<int>{1, 1, 3, 3, 4, 2, 4, 4, 8, 12, 16, 3}));
    }

    void initialisingAgainZeroesAndFreesTheOldStore()
    {
        OGF::Image image(OGF::Image::FLOAT32, 4, 3);
        // A non-zero mark at bytes 20 to 23, inside the 48-byte buffer, tells the old contents
        // from a zeroed buffer.
        reinterpret_cast<float *>(image.data)[5] = 2.5f;
        // A second holder keeps the old store alive past the re-initialisation.
        OGF::SmartPointer<OGF::ImageStore> old(image.store.get());
        QCOMPARE(old->ref_count, 2);
        image.initialize(OGF::Image::FLOAT32, 4, 3);
        QCOMPARE(old->ref_count, 1);
        QVERIFY(image.store.get() != old.get());
        QVERIFY(weightBytesZero(image.data, 48));
        // The mark survives, so the zeroes above are in a new buffer and the old one was not
        // cleared in place.
        QCOMPARE(reinterpret_cast<float *>(old->data)[5], 2.5f);

        // The last counted reference destroys its object, once.
        gWeightCountedGone = 0;
        auto *probe = new WeightCountedProbe;
        {
            OGF::SmartPointer<WeightCountedProbe> first(probe);
            OGF::SmartPointer<WeightCountedProbe> second = first;
            QCOMPARE(probe->ref_count, 2);
            // Takes the count from 2 to 1. The probe lives until second goes out of scope at the
            // closing brace, after which probe must not be dereferenced.
            first.reset(nullptr);
            QCOMPARE(gWeightCountedGone, 0);
        }
        QCOMPARE(gWeightCountedGone, 1);
    }
};

LV_TEST_CLASS(TstWeightImage)
#include "tst_weightimage.moc"
