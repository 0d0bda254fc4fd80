#pragma once

#include <QImage>
#include <QWidget>

// A round picture of a person or a company: the image when there is one,
// else the initials on a colour, else a person icon.
class Avatar : public QWidget
{
    Q_OBJECT
public:
    explicit Avatar(int diameter = 48, const QString &objectName = QStringLiteral("avatar"),
                    QWidget *parent = nullptr);

    // Image bytes in any format Qt reads; bytes that are no image leave the
    // initials or the placeholder showing. Returns whether an image is shown.
    bool setImageData(const QByteArray &bytes);
    void setImage(const QImage &image);
    void clearImage();
    bool hasImage() const { return !image_.isNull(); }

    // The initials of a name ("Marie Dupont" gives "MD"); empty for the icon.
    void setName(const QString &name);
    QString initials() const { return initials_; }
    // The colour behind the initials; none: the theme's primary colour.
    void setColor(const QColor &color);
    // Square corners rounded instead of a circle (company logos).
    void setRounded(bool rounded);

    static QString initialsOf(const QString &name);
    QSize sizeHint() const override { return {diameter_, diameter_}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int diameter_;
    QImage image_;
    QString initials_;
    QColor color_;
    bool rounded_ = false;
};
