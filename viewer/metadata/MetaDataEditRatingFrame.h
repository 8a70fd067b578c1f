#pragma once

#include "MetaDataEditBaseFrame.h"

#include <QList>

// The star rating: five stars and, for one file, a button that clears them.
class MetaDataEditRatingFrame : public MetaDataEditBaseFrame
{
    Q_OBJECT

public:
    explicit MetaDataEditRatingFrame(const QString &title, QWidget *parent = nullptr);

    int type() const override { return 3; }
    void setDisplayMode(bool single) override;
    bool isChanged() const override;
    QVariant value() const override;
    // 0 outside edit mode; else the stars checked in a row from the first (0 to 5).
    int rating() const;
    QList<CoIconButton *> starButtons() const { return mStars; }
    CoIconButton *clearButton() const { return mClearButton; }

public Q_SLOTS:
    void modeChanged(int mode) override;

protected:
    void loadData(const QVariantMap &map) override;

private Q_SLOTS:
    void onRatingButtonClicked();
    void onButtonClicked();

private:
    QFrame *mStarRow = nullptr;
    QList<CoIconButton *> mStars;
    CoIconButton *mClearButton = nullptr;
    QString mLoaded;
    bool mMultipleValues = false;
};
