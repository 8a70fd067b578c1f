#pragma once

#include "EditorEffectWidget.h"

#include <array>

// "Bilateral": edge-keeping smoothing by the fast bilateral grid, one radius
// slider (5 to 300) with the noise-reduction worker's seven preset levels. The
// panel keeps the smoothing workers of the blur tool's scheme, chosen by the
// parameter "index" (plain blur, lens blur, square median, bilateral grid), and
// always records the bilateral grid; a replay runs the worker its action names,
// the grid for an index outside the table. Previews can be cancelled: a cancelled
// one puts the slider back to the last finished radius, or closes the panel when
// none has finished since it opened.
class EditorPropertyBilateral : public EditorEffectWidget
{
    Q_OBJECT

public:
    static constexpr int kWorkerCount = 4;
    // The entry every run of this panel records.
    static constexpr int kGridIndex = 3;

    explicit EditorPropertyBilateral(EditorArea *area);

    CoSliderBox *radiusBox() const { return mRadius; }
    FilterWorker *tableWorker(int index) const;

protected:
    void restoreDefaults() override;
    void fillProperty(ActionProperty &property, bool full) override;
    void showPresetMenu() override;
    void onFilterStarted(const QImage &image, ActionProperty property, bool preview) override;

private:
    CoSliderBox *mRadius;
    // Null where the worker's class is not registered.
    std::array<FilterWorker *, kWorkerCount> mWorkers{};
};
