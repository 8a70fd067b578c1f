#pragma once

#include <QDialog>

class JpegQualityFrame;

// A small modal dialog around the quality frame, asked before saving a JPEG: the
// caller sets the quality and the image, runs it, and reads the quality back when
// it was accepted.
class JpegQualityDialog : public QDialog
{
    Q_OBJECT

public:
    explicit JpegQualityDialog(QWidget *parent = nullptr);

    int quality() const;
    void setQuality(int quality);
    void setImage(const QImage &image);
    JpegQualityFrame *frame() const { return mFrame; }

private:
    JpegQualityFrame *mFrame;
};
