#include "LvTest.h"

#include "IMGColorProfile.h"
#include "IMGImage.h"

#include <QFile>

using IMG::ColorProfile;

// With the generic CMYK profile of the colour-profile folder in place at the first
// call, colours go through Little CMS.
class TstCmykProfile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!QFile::exists(":/res/icc/Generic CMYK Profile.icc"))
            QSKIP("no CMYK profile compiled in");
        IMG::Image::setIccPath(":/res/icc");
        // The first conversion of the process settles whether the profile is used.
        if (!ColorProfile::hasCmykProfile())
            QSKIP("conversions without a profile were settled earlier in this process");
    }
    void cleanupTestCase() { IMG::Image::setIccPath(QString()); }

    void throughTheProfile()
    {
        int c, m, y, k;
        // Black becomes a rich black of all four inks, where the formula gives
        // black ink alone.
        ColorProfile::RgbToCmyk(0, 0, 0, c, m, y, k);
        QVERIFY2(c > 100 && m > 100 && y > 100 && k > 150 && k < 255,
                 qPrintable(QString("%1 %2 %3 %4").arg(c).arg(m).arg(y).arg(k)));
        // A red taken through the profile and back is still a red.
        ColorProfile::RgbToCmyk(255, 0, 0, c, m, y, k);
        int r, g, b;
        ColorProfile::CmykToRgb(c, m, y, k, r, g, b);
        QVERIFY2(r > g && r > b, qPrintable(QString("%1 %2 %3").arg(r).arg(g).arg(b)));

        ColorProfile::RgbToCmyk(255, 255, 255, c, m, y, k);
        QVERIFY(c + m + y + k < 20);
        ColorProfile::CmykToRgb(0, 0, 0, 255, r, g, b);
        QVERIFY(r < 90 && g < 90 && b < 90);
    }
};

LV_TEST_CLASS(TstCmykProfile)
#include "tst_cmykprofile.moc"
