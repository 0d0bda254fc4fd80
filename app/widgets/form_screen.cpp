#include "widgets/form_screen.h"

#include "services/errors.h"
#include "widgets/accessibility.h"
#include "widgets/choice_list.h"
#include "widgets/color_field.h"
#include "widgets/icons.h"
#include "widgets/toggle_switch.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

FormScreen::Rule FormScreen::required(const QString &message)
{
    return [message](const QString &value) { return value.trimmed().isEmpty() ? message : QString(); };
}

FormScreen::FormScreen(const QString &title, const QString &name, QWidget *parent)
    : Screen(title, parent), name_(name)
{
    setObjectName(name);
    auto *card = new QFrame();
    card->setProperty("role", "card");
    card->setMaximumWidth(760);
    form_ = new QFormLayout(card);
    form_->setContentsMargins(28, 24, 28, 24);
    form_->setHorizontalSpacing(18);
    form_->setVerticalSpacing(6);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *holder = new QWidget();
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(24, 20, 24, 20);
    column->addWidget(card, 0, Qt::AlignHCenter);
    column->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(holder);
    setBody(scroll);

    save_ = new QAction(icons::themed(QStringLiteral("save"), palette().color(QPalette::WindowText)),
                        QStringLiteral("Enregistrer"), this);
    save_->setObjectName(name + QStringLiteral(".save"));
    save_->setToolTip(QStringLiteral("Enregistrer"));
    save_->setShortcut(QKeySequence::Save);
    connect(save_, &QAction::triggered, this, [this] { save(); });
    addTitleAction(save_);
}

QWidget *FormScreen::addRow(const QString &key, const QString &label, QWidget *field, std::function<QString()> check)
{
    field->setObjectName(name_ + u'.' + key);
    auto *caption = new QLabel();
    setLiteralText(caption, label);
    labelInput(caption, field);
    auto *error = new QLabel();
    error->setObjectName(name_ + u'.' + key + QStringLiteral(".error"));
    error->setProperty("role", "error");
    error->hide();
    auto *cell = new QWidget();
    auto *v = new QVBoxLayout(cell);
    v->setContentsMargins(0, 4, 0, 4);
    v->setSpacing(2);
    v->addWidget(field);
    v->addWidget(error);
    form_->addRow(caption, cell);
    fields_.push_back({key, field, caption, error, std::move(check)});
    return field;
}

QLineEdit *FormScreen::addTextField(const QString &key, const QString &label, Rule rule, const QString &icon)
{
    auto *edit = new QLineEdit();
    edit->setPlaceholderText(label);
    if (!icon.isEmpty())
        edit->addAction(icons::themed(icon, palette().color(QPalette::PlaceholderText), 20),
                        QLineEdit::LeadingPosition);
    edit->setClearButtonEnabled(true);
    std::function<QString()> check;
    if (rule) check = [edit, rule] { return rule(edit->text()); };
    addRow(key, label, edit, std::move(check));
    nameFieldButtons(edit);
    // Enter in a field saves, as in any desktop form.
    connect(edit, &QLineEdit::returnPressed, this, [this] { save(); });
    return edit;
}

ChoiceList *FormScreen::addChoice(const QString &key, const QString &label)
{
    auto *choice = new ChoiceList(name_ + u'.' + key);
    addRow(key, label, choice, {});
    return choice;
}

ToggleSwitch *FormScreen::addSwitch(const QString &key, const QString &label)
{
    auto *toggle = new ToggleSwitch();
    addRow(key, label, toggle, {});
    return toggle;
}

ColorField *FormScreen::addColorField(const QString &key, const QString &label)
{
    auto *color = new ColorField(name_ + u'.' + key);
    addRow(key, label, color, {});
    return color;
}

void FormScreen::addSection(const QString &title)
{
    auto *heading = new QLabel();
    setLiteralText(heading, title);
    heading->setProperty("role", "sectionTitle");
    heading->setStyleSheet(QStringLiteral("font-weight: 700; margin-top: 12px;"));
    form_->addRow(heading);
}

void FormScreen::setFieldVisible(QWidget *field, bool visible)
{
    for (const Field &f : fields_)
        if (f.widget == field) form_->setRowVisible(f.label, visible);
}

QString FormScreen::fieldError(const QString &key) const
{
    for (const Field &f : fields_)
        if (f.key == key) return f.error->isVisible() ? f.error->text() : QString();
    return {};
}

bool FormScreen::validate()
{
    QWidget *firstBad = nullptr;
    for (const Field &f : fields_) {
        const QString message = f.check && f.widget->isVisibleTo(this) ? f.check() : QString();
        f.error->setText(message);
        f.error->setVisible(!message.isEmpty());
        if (!message.isEmpty() && !firstBad) firstBad = f.widget;
    }
    if (firstBad) firstBad->setFocus();
    return !firstBad;
}

void FormScreen::setSaving(bool saving)
{
    saving_ = saving;
    save_->setEnabled(!saving);
    setBusy(saving);
}

QCoro::Task<> FormScreen::save()
{
    if (saving_ || !handler_ || !validate()) co_return;
    QPointer self(this);
    setSaving(true);
    // Copied: a lambda coroutine's captures live in the function object.
    const auto handler = handler_;
    try {
        co_await handler();
    } catch (const std::exception &e) {
        if (self) notify(noticeText(e));
    }
    if (self) setSaving(false);
}
