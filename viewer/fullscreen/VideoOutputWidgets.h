// The two kinds of video output: an OpenGL widget that converts the decoder's
// planes in its shader, and a plain widget that paints converted pictures.
#pragma once

#include "VideoOutput.h"

#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QWidget>

class QOpenGLShaderProgram;

class RasterVideoOutput : public QWidget, public VideoOutput
{
    Q_OBJECT
public:
    explicit RasterVideoOutput(QWidget *parent = nullptr);
    Kind kind() const override { return Raster; }
    QWidget *widget() override { return this; }

    // The current frame as it is painted: colour adjustments applied, not turned.
    QImage adjustedImage() const;

protected:
    void refresh() override { update(); }
    void paintEvent(QPaintEvent *event) override;
};

class GLVideoOutput : public QOpenGLWidget, public VideoOutput, protected QOpenGLFunctions
{
    Q_OBJECT
public:
    explicit GLVideoOutput(QWidget *parent = nullptr);
    ~GLVideoOutput() override;
    Kind kind() const override { return OpenGL; }
    QWidget *widget() override { return this; }

protected:
    void refresh() override { update(); }
    void initializeGL() override;
    void paintGL() override;

private:
    void _upload(const MediaFrame &frame);
    void _release();

    QOpenGLShaderProgram *mProgram = nullptr;
    GLuint mTextures[3] = {0, 0, 0};
    bool mPlanar = true;
    bool mReady = false;
};
