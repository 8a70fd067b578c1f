#pragma once

#include <QLabel>
#include <QVector>

// A hint label shown centred under a registered control while the mouse moves over
// it; it hides when the mouse leaves, the window is deactivated or the mouse moves
// onto the label itself. Each control carries its hint in the dynamic property
// "_tooltip_text". Offsets may be given as text ending in "px", as style sheets
// write them ("qproperty-offsety: 4px"); other text is ignored. Make it a window
// (for example with Qt::ToolTip): it is moved in global coordinates.
class CoTooltipLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString offsetx READ offsetxText WRITE setOffsetx)
    Q_PROPERTY(QString offsety READ offsetyText WRITE setOffsety)
    Q_PROPERTY(QString offset READ offsetyText WRITE setOffset)
    Q_PROPERTY(bool transparent READ isTransparent WRITE setTransparent)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)

public:
    explicit CoTooltipLabel(QWidget *parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    explicit CoTooltipLabel(const QString &text, QWidget *parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

    // Registers a control with its hint.
    void AddWidget(QWidget *widget, const QString &text);

    int offsetx() const { return mOffsetX; }
    int offsety() const { return mOffsetY; }
    QString offsetxText() const { return QString::number(mOffsetX) + QStringLiteral("px"); }
    QString offsetyText() const { return QString::number(mOffsetY) + QStringLiteral("px"); }
    void setOffsetx(const int &offset) { mOffsetX = offset; }
    void setOffsetx(const QString &text);
    void setOffsety(const int &offset) { mOffsetY = offset; }
    void setOffsety(const QString &text);
    // The vertical offset.
    void setOffset(const int &offset) { mOffsetY = offset; }
    void setOffset(const QString &text);
    bool isTransparent() const { return mTransparent; }
    void setTransparent(bool transparent);
    Qt::Alignment alignment() const { return mAlignment; }
    // AlignTop puts the label at the control's top instead of below it.
    void setAlignment(const Qt::Alignment &alignment) { mAlignment = alignment; }

    // Shows the hint of the control under it (hides for null or a disabled control).
    void applyPosition(QWidget *widget);
    QWidget *currentWidget() const { return mCurrent; }

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The number of a text "<n>px"; false for any other text.
    static bool parsePixels(const QString &text, int &value);

private:
    void _init();

    QVector<QWidget *> mWidgets;
    QWidget *mCurrent = nullptr;
    int mOffsetX = 0;
    int mOffsetY = 0;
    bool mTransparent = true;
    Qt::Alignment mAlignment;
};
