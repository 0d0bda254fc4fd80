#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class Avatar;
class QPushButton;

// A picture a form sends with its record (a member's photo, a company's
// logo): the preview, the button that picks an image file and the button that
// removes the picture. A file over 5 MB is kept but warned about, since the
// server will refuse it. The bytes are only held here; the form sends them.
class PictureField : public QWidget
{
    Q_OBJECT
public:
    // Children: objectName + ".preview", ".choose" and ".remove".
    PictureField(const QString &objectName, const QString &chooseText, const QString &removeText, int diameter = 72,
                 QWidget *parent = nullptr);

    static constexpr qint64 ServerLimit = 5 * 1024 * 1024;

    // The picture as loaded from the server (not "picked").
    void setLoaded(std::optional<QByteArray> bytes);
    // The bytes shown, loaded or picked; none when no picture is shown.
    std::optional<QByteArray> bytes() const { return bytes_; }
    bool hasPicture() const { return bytes_.has_value(); }
    // The user picked the bytes shown since the form opened.
    bool picked() const { return picked_; }

    // What "remove" does before the picture goes (a request to the server);
    // the picture goes when it answers true. Without it the picture simply goes.
    void setRemover(std::function<QCoro::Task<bool>()> remover) { remover_ = std::move(remover); }
    // The remove button shows only while a picture is shown and this holds.
    void setRemoveOffered(std::function<bool()> offered);
    void setRounded(bool rounded);
    void setEditable(bool editable);
    // Locks both buttons while the form saves.
    void setBusy(bool busy);

    QPushButton *chooseButton() const { return choose_; }
    QPushButton *removeButton() const { return remove_; }

    QCoro::Task<> pick();
    QCoro::Task<> removePicture();

signals:
    // A text for the screen's notice (the size warning).
    void notice(const QString &text);
    void changed();

private:
    void show(std::optional<QByteArray> bytes);
    void refreshButtons();

    Avatar *preview_;
    QPushButton *choose_;
    QPushButton *remove_;
    std::optional<QByteArray> bytes_;
    bool picked_ = false;
    bool editable_ = true;
    bool busy_ = false;
    std::function<QCoro::Task<bool>()> remover_;
    std::function<bool()> offered_;
};
