#pragma once

#include "GraphicsObject.h"
#include "IMGGifAnimation.h"
#include "PrintAction.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QModelIndex>
#include <QPageLayout>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QVector>

#include <memory>

class GraphicsView;
class PrintListModel;
class QGraphicsSceneMouseEvent;
class QItemSelectionModel;

// The canvas item of the Print tab: lays the photos of the print list out in a
// grid of equal cells on pages of the chosen paper, shows the pages as a vertical
// stack of sheets (cell grid, photos, captions, cell numbers, corner marks and
// page labels) and prints them page by page as the tab's PrintAction. Sizes are
// kept in millimetres and drawn in device pixels at the preview resolution or the
// printer's. It owns the layout settings ("Print/..."): read when it is made
// (bounded), written by each setter.
class PrintGraphicsItem : public GraphicsObject, public PrintAction
{
    Q_OBJECT

public:
    enum LayoutMode { SizeLayout = 0, TileLayout = 1, OneLayout = 2 };
    enum ScaleMode { FillScale = 0, FitScale = 1, StretchScale = 2, DpiScale = 3 };
    enum Orientation { Portrait = 0, Landscape = 1 };

    // Reasons of a relayout, as itemChanged reports them.
    enum ChangeCode {
        PageLayoutChanged = 0,
        CellChanged = 1,
        SpacingChanged = 2,
        ScaleModeChanged = 3,
        TitleChanged = 4,
        OrderChanged = 5,
        RowCountChanged = 6,
    };

    // The bounds of the settings; stored values outside them read as the defaults,
    // and the setters hold their arguments to them.
    static constexpr int kMaxTiles = 24;
    static constexpr int kMaxSpacing = 99;
    static constexpr int kMinScaleDpi = 72;
    static constexpr int kMaxScaleDpi = 9600;
    static constexpr int kMaxTitleTextSize = 100;
    static constexpr double kMaxCellSide = 1000.0;

    explicit PrintGraphicsItem(GraphicsView *view, QGraphicsItem *parent = nullptr);
    ~PrintGraphicsItem() override;

    void setListModel(PrintListModel *model);
    void setSelectionModel(QItemSelectionModel *selectionModel);

    QPageLayout pageLayout() const { return mPageLayout; }
    void setPageLayout(const QPageLayout &layout, int dpi);
    int previewDpi() const { return mPreviewDpi; }
    // One page at the preview resolution, with the gap below it when asked.
    QSize pagePixelSize(bool withGap) const;

    LayoutMode layoutMode() const { return mL.layoutMode; }
    void setLayoutMode(LayoutMode mode);
    bool cellIsCustomSize() const { return mL.customSize; }
    QSizeF cellPresetSize() const { return mL.presetCell; }
    QSizeF cellCustomSize() const { return mL.customCell; }
    void setCellSize(const QSizeF &size, bool custom);
    Orientation cellOrientation() const { return mL.orientation; }
    void setCellOrientation(Orientation orientation);
    QSize tileSize() const { return mL.tiles; }
    void setTileSize(const QSize &size);
    int spacing() const { return mL.spacing; }
    void setSpacing(int spacing);
    ScaleMode scaleMode() const { return mL.scaleMode; }
    int scaleDpi() const { return mL.scaleDpi; }
    void setScaleMode(ScaleMode mode, int dpi);
    bool isAutoRatate() const { return mL.autoRotate; }
    void setAutoRotate(bool on);
    bool isCellBorder() const { return mL.cellBorder; }
    void setCellBorder(bool on);
    bool titleTextEnabled() const { return mL.titleEnabled; }
    void setTitleTextEnabled(bool on);
    QFont titleTextFont() const { return mL.titleFont; }
    void setTitleTextFont(const QFont &font);
    int titleTextSize() const { return mL.titleSize; }
    void setTitleTextSize(int size);
    QColor titleTextColor() const { return mL.titleColor; }
    void setTitleTextColor(const QColor &color);
    double updateTitleHeight();

    // Results of the layout.
    QSizeF cellSize() const { return mL.cell; }
    int rowsPerPage() const { return mL.rows; }
    int columnsPerPage() const { return mL.columns; }
    int cellPerPage() const { return mL.rows * mL.columns; }
    int pageCount() const override { return mL.pages; }
    QRectF rectOfIndex(const QModelIndex &index) const;

    void paint(QPainter *painter, const QRectF &exposedRect) override;
    QRectF boundingRect() const override;

    // The job prints a copy of the layout and of each photo's image and caption,
    // taken on the GUI thread, so that the list may change while pages are painted.
    void preparePrint(int dpi, const QRect &paintRect) override;
    void printPage(QPainter *painter, int page, int dpi, const QRect &paintRect) override;
    void printFinished() override;

    void enterEvent();
    void leaveEvent();
    bool isHovered() const { return mHovered; }
    bool mouseEvent(QGraphicsSceneMouseEvent *event);

public Q_SLOTS:
    void invalidate();

Q_SIGNALS:
    void itemChanged(QRectF rect, int code);
    void itemClicked(QModelIndex index, Qt::MouseButton button, QPointF scenePos);

private Q_SLOTS:
    void onFileOrderChanged();
    void onFileRowCountChanged(int rowCount);
    void onSelectionChanged();

private:
    struct Layout
    {
        LayoutMode layoutMode = SizeLayout;
        QSizeF presetCell;
        QSizeF customCell;
        bool customSize = false;
        Orientation orientation = Portrait;
        QSize tiles;
        int spacing = 1;
        ScaleMode scaleMode = FillScale;
        int scaleDpi = 72;
        bool autoRotate = false;
        bool cellBorder = false;
        bool titleEnabled = false;
        QFont titleFont;
        int titleSize = 12;
        double titleHeight = 0;
        QColor titleColor;
        QSizeF cell;
        int rows = 0;
        int columns = 0;
        int pages = 0;
        int photos = 0;
    };
    // A photo to draw: its picture, or the frame of a GIF composed when drawn.
    struct Photo
    {
        QImage image;
        IMG::GifFrame gifFrame;
        QString caption;
        QImage picture() const { return image.isNull() ? gifFrame.image() : image; }
    };
    struct Snapshot
    {
        Layout layout;
        QVector<Photo> photos;
    };

    struct PhotoPlan
    {
        bool turned = false;
        QSize target;
        QSize scaled;
    };

    // How a photo of that size goes into an image box: turned or not, the box it
    // is fitted to and its size there.
    static PhotoPlan _photoPlan(const Layout &layout, const QSize &photo, const QRectF &box, int dpi);
    // A photo to print: scaled down smoothly to its drawn size when larger.
    static QImage _printImage(const Layout &layout, const QImage &image, const QRectF &box, int dpi);
    void _readSettings();
    void _computeGrid();
    void updateRect(int code);
    int _pageGap() const;
    Photo _photo(int row) const;
    QRectF _cellRect(const Layout &layout, int k, double dpi, const QRectF &area) const;
    void paintPage(QPainter *painter, bool printing, int page, int dpi, const QRectF &area, const QRectF &exposed,
                   bool preview);
    void _drawPhoto(QPainter *painter, const Layout &layout, bool printing, QImage image, const QRectF &box,
                    int dpi) const;
    void _drawCaption(QPainter *painter, const Layout &layout, const QString &caption, const QRectF &box,
                      const QFont &font) const;

    GraphicsView *mView = nullptr;
    QPointer<PrintListModel> mModel;
    QPointer<QItemSelectionModel> mSelection;
    QRectF mRect;
    double mMargin = 0;
    Layout mL;
    QPageLayout mPageLayout;
    int mPreviewDpi = 72;
    bool mHovered = false;
    std::unique_ptr<Snapshot> mSnapshot;
};
