#pragma once

#include <QFrame>

class CoIconButton;
class ImageInfoFrame;

namespace IMG {
class InfoHolder;
}

// A panel beside a full-screen image: a close button over the full metadata list of
// the shown file, with the list's edit button. The owner sets the maximum size to
// the height the panel may take.
class FullScreenInfoDetailView : public QFrame
{
    Q_OBJECT

public:
    explicit FullScreenInfoDetailView(QWidget *parent = nullptr);

    void setFile(const IMG::InfoHolder &info);
    void updateSize();

    ImageInfoFrame *infoFrame() const { return mInfoFrame; }
    CoIconButton *closeButton() const { return mCloseButton; }

Q_SIGNALS:
    void geometryChanged();
    void closeRequested();
    void editMetaRequested(QString filePath);

private:
    CoIconButton *mCloseButton;
    ImageInfoFrame *mInfoFrame;
};
