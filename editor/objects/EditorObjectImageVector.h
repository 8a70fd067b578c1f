#pragma once

#include <QByteArray>
#include <QObject>
#include <QRectF>
#include <QSizeF>

class QPainter;
class QSvgRenderer;

// The vector content of an image object: an SVG document (plain or gzip-compressed)
// that the object draws at any size. Windows metafile data is recognised but never
// rendered: loading it leaves the content empty, as invalid data does.
class EditorObjectImageVector : public QObject
{
    Q_OBJECT

public:
    enum class Kind { None = 0, Svg = 1 };

    explicit EditorObjectImageVector(QObject *parent);
    ~EditorObjectImageVector() override;

    Kind kind() const { return mKind; }
    // The document's view box size with SVG content; (0, 0) otherwise.
    QSizeF size() const;
    void reset();
    // The view box size, or (0, 0) when the data is no valid document (then the
    // content is empty). Plain data longer than maxText, or compressed data inflating
    // past it, is invalid.
    QSizeF loadSvg(const QByteArray &data, qint64 maxText = kMaxInflatedSize);
    // Metafiles are not rendered here: always empty, (0, 0).
    QSizeF loadEmf(const QByteArray &data);
    // Scaled into rect when it has a positive size, else at the view box (in the
    // painter's coordinates).
    void render(QPainter *painter, const QRectF &rect) const;

    // Gzip data (compressed SVG), or text holding "<?xml" or "<svg"; callers may pass
    // only the first bytes of a file.
    static bool isSvg(const QByteArray &data);
    static bool isWmf(const QByteArray &data);
    static bool isEmf(const QByteArray &data);
    static QByteArray readWmf(const QString &path);
    static QByteArray readEmf(const QString &path);

    static constexpr qint64 kMaxInflatedSize = 64 * 1024 * 1024;

private:
    Kind mKind = Kind::None;
    QSvgRenderer *mRenderer;
};
