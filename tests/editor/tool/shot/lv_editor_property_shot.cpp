// Shows a tool property widget in the editor tab on a real display (the test runs it
// under Xvfb): a photo, the property box at the canvas's right edge with a tool
// that lightens the photo (title with help, two sliders, a "more" group, compare
// with the split toggle, reset, cancel and apply), and the histogram frame of its
// source and result. Saves one screenshot with the group folded and one with it
// open and the split view on, per theme, into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoSliderBox.h"
#include "CoWaitingWidget.h"
#include "EditorArea.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyWidget.h"
#include "EditorWidget.h"
#include "FilterProcessor.h"
#include "FilterWorker.h"
#include "HistogramFrame.h"

#include <QAbstractButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_property_shot";

// Raises every channel towards white by "amount" (0 .. 100).
class LightenWorker : public FilterWorker
{
public:
    // The untouched input stays with the caller: the pixels are changed in a converted copy, whose
    // 32-bit format is what lets a scan line be read as QRgb.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int, int) override
    {
        const double amount = parameters.value(QStringLiteral("amount")).toDouble() / 100.0;
        QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < out.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) {
                const QRgb p = line[x];
                // Moves a channel by the given share of its distance to 255 and cuts the fraction
                // off. With amount 0.35, 100 becomes 100 + 155 * 0.35 = 154.25, so 154. Within 0
                // to 1 the result cannot pass 255, and 255 itself stays as it is.
                auto up = [amount](int c) { return int(c + (255 - c) * amount); };
                line[x] = qRgba(up(qRed(p)), up(qGreen(p)), up(qBlue(p)), qAlpha(p));
            }
        }
        return out;
    }
};

// Counts red, green and blue.
class RgbHistogramWorker : public FilterWorker
{
public:
    // The counts leave through the "histogram" parameter, a pointer to a Histogram carried as void
    // *, and not through the return value, which is the input image. Without that pointer nothing
    // is counted.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int, int) override
    {
        auto *histogram = static_cast<Histogram *>(parameters.value(QStringLiteral("histogram")).value<void *>());
        if (!histogram)
            return image;
        // The loop only adds to the bins, so counts from an earlier run would remain in the sums
        // without this.
        histogram->reset();
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x) {
                ++histogram->bins(0)[qRed(line[x])];
                ++histogram->bins(1)[qGreen(line[x])];
                ++histogram->bins(2)[qBlue(line[x])];
            }
        }
        return image;
    }
};

class LightenWidget : public EditorPropertyWidget
{
public:
    explicit LightenWidget(EditorArea *area)
        : EditorPropertyWidget(area)
        , mWorker(new LightenWorker)
    {
        adoptWorker(mWorker);
        mAmount = new CoSliderBox(CoSliderBox::Integer);
        mAmount->setPrefix(QStringLiteral("Amount"));
        mAmount->setRange(0, 100);
        mAmount->setValue(35);
        mSoftness = new CoSliderBox(CoSliderBox::Integer);
        mSoftness->setPrefix(QStringLiteral("Softness"));
        mSoftness->setValue(50);
        contentLayout()->addWidget(mAmount);
        contentLayout()->addWidget(mSoftness);
        auto *group = new QVBoxLayout;
        contentLayout()->addLayout(group);
        addMoreButton(group);
        mHighlights = new CoSliderBox(CoSliderBox::Integer);
        mHighlights->setPrefix(QStringLiteral("Highlights"));
        mHighlights->setValue(20);
        group->addWidget(mHighlights);
        // Takes the three sliders together, so it has to come after the last of them is created.
        CoSliderBox::adjustGroupLayout({mAmount, mSoftness, mHighlights});
        addCompareButton(CompareSplit);
        addResetButton();
        addCancelButton();
        addApplyButton();
        // The lambda reads mPreview at the moment of the click, so the image handed on is the
        // latest one that onFilterFinished stored.
        connect(applyButton(), &QAbstractButton::clicked, this, [this] { finishPropertyWidget(mPreview); });
        connect(cancelButton(), &QAbstractButton::clicked, this, [this] { hidePropertyWidget(); });
        setHistogramEnabled(true);
        // Kept after the creation of mHighlights, because onMoreButtonToggled uses that pointer
        // without a null check.
        setMoreButtonChecked(false, -1);
    }

    bool hasPreview() const { return !mPreview.isNull(); }

    // Only asks for the source image. The run itself begins in onSourceImagePrepared, goes to the
    // worker in onFilterStarted and ends in onFilterFinished, which fills mPreview.
    void enter() override
    {
        EditorPropertyWidget::enter();
        prepareSourceImage(true, QSize(-1, -1));
    }
    void leave() override
    {
        mPreview = QImage();
        EditorPropertyWidget::leave();
    }
    QImage currentImage() const override { return mPreview; }

protected:
    // Only the Amount slider is read, as a whole number from 0 to 100 that the worker divides by
    // 100. Preview and final runs get the same property.
    ActionProperty makeProperty(bool) override
    {
        return ActionProperty(QStringLiteral("Lighten"), QStringLiteral("Lighten"),
                              {{QStringLiteral("amount"), mAmount->value()}});
    }
    void onSourceImagePrepared() override { runFilter(sourceImage(), makeProperty(false)); }
    void onFilterStarted(const QImage &image, ActionProperty property, bool) override
    {
        filterProcessor()->processImage(mWorker, image, property, 0, 0, 100);
    }
    // The image is stored as it comes, so a null one turns hasPreview() back to false.
    void onFilterFinished(const QImage &image, ActionProperty &, int) override
    {
        mPreview = image;
        setPreviewImage(image);
    }
    void onMoreButtonToggled(int, bool checked) override { mHighlights->setVisible(checked); }

private:
    LightenWorker *mWorker;
    CoSliderBox *mAmount = nullptr;
    CoSliderBox *mSoftness = nullptr;
    CoSliderBox *mHighlights = nullptr;
    QImage mPreview;
};

// Returns the number of failed checks and screenshots, 0 to 3. A failure does not end the function
// early, so the makers set here are taken back in every case.
int shootTheme(const QString &out, const QString &theme)
{
    EditorPropertyWidget::setHistogramWorkerMaker([] { return new RgbHistogramWorker; });
    // Builds a widget for the id "Lighten" and answers null for others. The static_cast below
    // relies on this maker giving a LightenWidget for that id.
    EditorPropertyBox::setWidgetMaker([](const QString &id, EditorArea *area) -> EditorPropertyWidget * {
        if (id != QLatin1String("Lighten"))
            return nullptr;
        auto *widget = new LightenWidget(area);
        widget->setTitle(QStringLiteral("Lighten"), QStringLiteral("lighten"));
        return widget;
    });

    EditorShotWindow editor(QSize(4800, 3200));
    QWidget &window = editor.window;
    EditorArea *area = editor.area;

    int failures = 0;
    EditorPropertyBox *box = area->propertyBox();
    box->showPropertyWidget(QStringLiteral("Lighten"));
    auto *widget = static_cast<LightenWidget *>(box->currentWidget());
    // The preview arrives later through onFilterFinished, so this polls for it, for at most 100
    // rounds, and stops at the first round that finds one.
    for (int i = 0; i < 100 && !(widget && widget->hasPreview()); ++i)
        settle(50);
    settle(400);
    // A missing part is counted and reported, yet the screenshot is still taken and shows the
    // state that failed.
    if (!widget || !widget->hasPreview() || !box->isVisible() || !area->histogramFrame()->isVisible()) {
        std::fprintf(stderr, "%s: the tool shows no preview, box or histogram\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-property-%1.png").arg(theme), kProgram))
        ++failures;

    // The widget can still be null here, since the check above only counts the failure.
    if (widget) {
        widget->setMoreButtonChecked(true, 0);
        widget->compareSplitButton()->setChecked(true);
    }
    settle(500);
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-property-more-%1.png").arg(theme), kProgram))
        ++failures;

    // The tool is hidden while its makers are still in place; afterwards both are cleared, so the
    // next theme starts by setting its own.
    box->hidePropertyWidget();
    EditorPropertyBox::setWidgetMaker(nullptr);
    EditorPropertyWidget::setHistogramWorkerMaker(nullptr);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
