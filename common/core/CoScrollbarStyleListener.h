#pragma once

#include <QObject>

// Which kind of scroll bars is in force: transient ones that float over the content
// only while scrolling, or ones that always take room. Qt's widgets on this
// platform always draw scroll bars that take room, whatever the desktop prefers, so
// the style is never transient here and nothing announces a change by itself; the
// signal stays for callers that re-apply their style sheets on a change.
class CoScrollbarStyleListener : public QObject
{
    Q_OBJECT
public:
    static CoScrollbarStyleListener *instance();
    explicit CoScrollbarStyleListener(QObject *parent = nullptr);
    ~CoScrollbarStyleListener() override;

    bool isTransientStyle() const;
    void onScrollbarStyleChanged();

Q_SIGNALS:
    void scrollbarStyleChanged(bool transient);

private:
    static CoScrollbarStyleListener *mInstance;
};
