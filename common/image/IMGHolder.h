#pragma once

#include <QImage>
#include <QObject>
#include <QRectF>

namespace IMG {

// Keeps one picture and tells listeners when it changes, so that objects which
// sample the edited picture need not hold the item that shows it. GUI thread.
class Holder : public QObject
{
    Q_OBJECT

public:
    explicit Holder(QObject *parent = nullptr);

    virtual QImage image() const;
    // The picture's rectangle centred on the origin (halves truncated).
    virtual QRectF imageRect() const;

public Q_SLOTS:
    // Emits imageChanged() every time, also for the same picture.
    virtual void setImage(const QImage &image);

Q_SIGNALS:
    void imageChanged();

private:
    QImage mImage;
};

} // namespace IMG
