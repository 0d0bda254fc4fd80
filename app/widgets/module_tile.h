#pragma once

#include "widgets/icons.h"

#include <QAbstractButton>

// A large entry of a dashboard: an icon on its accent colour, a title, a
// subtitle and a forward chevron. Clicking it opens the module.
class ModuleTile : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr QSize DefaultSize{560, 110};

    ModuleTile(Icon icon, const QString &title, const QString &subtitle, const QColor &accent,
               const QString &objectName = QStringLiteral("moduleTile"), QWidget *parent = nullptr);

    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }
    void setSubtitle(const QString &subtitle);
    QColor accent() const { return accent_; }
    void setAccent(const QColor &accent);
    // The tile's size; the dashboard narrows it to the width it has.
    void setTileSize(const QSize &size);

    QSize sizeHint() const override { return size_; }
    QSize minimumSizeHint() const override { return {240, size_.height()}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    Icon icon_;
    QString title_;
    QString subtitle_;
    QColor accent_;
    QSize size_ = DefaultSize;
};
