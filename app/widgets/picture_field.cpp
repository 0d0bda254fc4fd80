#include "widgets/picture_field.h"

#include "platform/platform.h"
#include "services/errors.h"
#include "widgets/accessibility.h"
#include "widgets/avatar.h"
#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

PictureField::PictureField(const QString &objectName, const QString &chooseText, const QString &removeText,
                           int diameter, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    preview_ = new Avatar(diameter, objectName + QStringLiteral(".preview"));
    choose_ = new QPushButton(icons::themed(Icon::Image, palette().color(QPalette::ButtonText)), QString());
    setLiteralText(choose_, chooseText);
    choose_->setObjectName(objectName + QStringLiteral(".choose"));
    remove_ = new QPushButton(icons::themed(Icon::Delete, palette().color(QPalette::ButtonText)), QString());
    setLiteralText(remove_, removeText);
    remove_->setObjectName(objectName + QStringLiteral(".remove"));

    auto *buttons = new QVBoxLayout();
    buttons->setSpacing(6);
    buttons->addWidget(choose_);
    buttons->addWidget(remove_);
    buttons->addStretch(1);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(preview_, 0, Qt::AlignTop);
    row->addLayout(buttons);
    row->addStretch(1);

    connect(choose_, &QPushButton::clicked, this, [this] { pick(); });
    connect(remove_, &QPushButton::clicked, this, [this] { removePicture(); });
    refreshButtons();
}

void PictureField::setLoaded(std::optional<QByteArray> bytes)
{
    // Set before show(), which emits changed(): a slot that reads picked() must already see the
    // new value.
    picked_ = false;
    show(std::move(bytes));
}

void PictureField::setRemoveOffered(std::function<bool()> offered)
{
    offered_ = std::move(offered);
    refreshButtons();
}

void PictureField::setRounded(bool rounded)
{
    preview_->setRounded(rounded);
}

void PictureField::setEditable(bool editable)
{
    editable_ = editable;
    refreshButtons();
}

void PictureField::setBusy(bool busy)
{
    busy_ = busy;
    refreshButtons();
}

QCoro::Task<> PictureField::pick()
{
    if (!editable_ || busy_) co_return;
    // A field is not a screen: this runs outside any screen's work, and the
    // form holding the field may close while the dialog is open.
    QPointer self(this);
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await platform::imagePicker().pickImage();
    } catch (const std::exception &e) {
        if (self) emit notice(noticeText(e));
        co_return;
    }
    // An empty result leaves the current picture and picked_ as they were.
    if (!self || !bytes) co_return;
    // Strictly greater: 5 * 1024 * 1024 = 5242880 bytes give no notice, 5242881 do.
    if (bytes->size() > ServerLimit)
        emit notice(QStringLiteral("Fichier volumineux (>5MB). Il sera rejeté par le serveur."));
    picked_ = true;
    show(std::move(bytes));
}

QCoro::Task<> PictureField::removePicture()
{
    if (!editable_ || busy_ || !bytes_) co_return;
    // A field is not a screen: this runs outside any screen's work, and the
    // form holding the field may close while the dialog is open.
    QPointer self(this);
    if (remover_) {
        // Disables both buttons and makes another pick() or removePicture() return at once until
        // the remover answers.
        busy_ = true;
        refreshButtons();
        // Copied: the remover may be replaced while its request runs.
        const auto remover = remover_;
        const bool removed = co_await remover();
        if (!self) co_return;
        busy_ = false;
        // A refusal keeps the bytes and picked_. The buttons are refreshed here because show(),
        // which otherwise does it, is not reached.
        if (!removed) {
            refreshButtons();
            co_return;
        }
    }
    picked_ = false;
    show(std::nullopt);
}

void PictureField::show(std::optional<QByteArray> bytes)
{
    // Bytes that are no image show the placeholder, but are still what the form holds.
    if (bytes)
        preview_->setImageData(*bytes);
    else
        preview_->clearImage();
    bytes_ = std::move(bytes);
    refreshButtons();
    emit changed();
}

void PictureField::refreshButtons()
{
    choose_->setEnabled(editable_ && !busy_);
    // offered_ is asked only when the buttons are refreshed, so a change in its answer shows at
    // the next refresh. When it is unset, removal counts as offered.
    remove_->setVisible(bytes_.has_value() && (!offered_ || offered_()));
    remove_->setEnabled(editable_ && !busy_);
}
