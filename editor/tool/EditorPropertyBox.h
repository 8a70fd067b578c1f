#pragma once

#include "ActionProperty.h"

#include <QFrame>
#include <QHash>
#include <QImage>
#include <QKeySequence>
#include <QVariant>

#include <functional>

class EditorArea;
class EditorPropertyWidget;
class QVBoxLayout;

// The host of the editor's tool property widgets, at the right edge of the editing
// context under the top frame. It shows one widget at a time and, over it, at most
// one sub-property widget (a tool another widget opened to edit one action for
// itself). Each widget is made on first use through the tool registry's maker and
// kept, keyed by its tool id, for the life of the editor; an id the maker does not
// know is remembered as having no widget.
//
// The box sizes itself from the widget shown and the context's height, routes
// Escape, the compare key, shortcuts and cancel requests to the widget shown, and
// relays the widgets' visibility, task and read-out signals. GUI thread only.
class EditorPropertyBox : public QFrame
{
    Q_OBJECT

public:
    // Makes the property widget of a tool id as a child of the context, with its
    // title set; null for an id it does not know. The tool registry sets it when it
    // loads; without one every id is unknown.
    using WidgetMaker = std::function<EditorPropertyWidget *(const QString &id, EditorArea *area)>;
    // Returns the maker it replaces.
    static WidgetMaker setWidgetMaker(WidgetMaker maker);

    explicit EditorPropertyBox(EditorArea *area);
    ~EditorPropertyBox() override;

    // The widget of id, made on the first request; null for an unknown id.
    EditorPropertyWidget *propertyWidget(const QString &id);
    // Ids asked for so far, unknown ones included.
    int count() const { return mWidgets.size(); }
    EditorPropertyWidget *currentWidget() const { return mCurrent; }
    EditorPropertyWidget *subWidget() const { return mSub; }
    int availableHeight() const { return mAvailableHeight; }
    int rightMargin() const { return mRightMargin; }
    int topMargin() const { return mTopMargin; }

    bool processEscapeKey();
    bool processCompareKey(bool pressed);
    bool processShortcut(const QKeySequence &sequence);

    void setMargin(int right, int top);
    void updateSize(const QSize &areaSize);
    void updatePosition(const QSize &areaSize);
    void updateHeight();
    void setWidgetHeight(EditorPropertyWidget *widget, int height);

    QSize sizeHint() const override;

public Q_SLOTS:
    void showPropertyWidget(const QString &id);
    void togglePropertyWidget(const QString &id);
    void hidePropertyWidget();
    bool showSubPropertyWidget(const QString &id, const QImage &image, const ActionProperty &actionProperty,
                               const QVariant &data);
    void hideSubPropertyWidget(bool ok, const ActionProperty &actionProperty);
    void cancelProcessing();
    // Every kept widget that is not shown drops the pictures it holds (the photo
    // was closed or replaced); the widgets and their settings stay.
    void releaseImages();

Q_SIGNALS:
    void propertyWidgetVisibilityChanged(QString id, bool visible);
    void propertyWidgetTaskChanged(bool running);
    void infoUpdated(QString type, QVariant value);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
    void onVisibilityChanged(bool visible);
    void onTaskChanged(bool running);

private:
    // The box hides itself with no current widget and reports a task it showed as ended.
    void _closeCurrent();
    void _endTask();
    void _refit();
    int _widgetHeight(const EditorPropertyWidget *widget) const;
    // The id of a cached widget; a null string for anything else.
    QString _idOf(const QObject *widget) const;

    EditorArea *mEditorArea;
    // The area as the widget the box lies over.
    QWidget *mAreaWidget;
    int mRightMargin = 0;
    int mTopMargin = 0;
    int mAvailableHeight = 0;
    QFrame *mInnerFrame = nullptr;
    QVBoxLayout *mInnerLayout = nullptr;
    QHash<QString, EditorPropertyWidget *> mWidgets;
    EditorPropertyWidget *mCurrent = nullptr;
    EditorPropertyWidget *mSub = nullptr;
    QVariant mSubData;
    bool mTaskRunning = false;
};
