/*
 * Builds a form as rows of captions and fields in a scrolling card, and drives its validation and
 * saving. Labelled fields all pass through cellFor, which wraps each in a cell with its error
 * label and records it in fields_; validation, hints, visibility and locking then work from those
 * records. A save goes from save() through validate() to runSave(), which keeps saving_ set while
 * the handler runs. Fields should be added before setReadOnly is called, since it locks only those
 * already recorded.
 */
#include "widgets/form_screen.h"

#include "services/errors.h"
#include "widgets/accessibility.h"
#include "widgets/app_style.h"
#include "widgets/choice_list.h"
#include "widgets/color_field.h"
#include "widgets/icons.h"
#include "widgets/toggle_switch.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

FormScreen::Rule FormScreen::required(const QString &message)
{
    return [message](const QString &value) { return value.trimmed().isEmpty() ? message : QString(); };
}

FormScreen::Rule FormScreen::email(const QString &missing, const QString &invalid)
{
    return [missing, invalid](const QString &value) {
        static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        const QString text = value.trimmed();
        if (text.isEmpty()) return missing;
        return pattern.match(text).hasMatch() ? QString() : invalid;
    };
}

FormScreen::Rule FormScreen::nonEmpty(const QString &message)
{
    return [message](const QString &value) { return value.isEmpty() ? message : QString(); };
}

FormScreen::FormScreen(const QString &title, const QString &name, QWidget *parent)
    : Screen(title, parent), name_(name)
{
    setObjectName(name);
    auto *card = new QFrame();
    setStyleRole(card, StyleRole::Card);
    card->setMaximumWidth(880);
    form_ = new QFormLayout(card);
    form_->setContentsMargins(28, 24, 28, 24);
    form_->setHorizontalSpacing(18);
    form_->setVerticalSpacing(6);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    banner_ = new QLabel();
    banner_->setObjectName(name + QStringLiteral(".banner"));
    setStyleRole(banner_, StyleRole::Warning);
    banner_->setWordWrap(true);
    form_->addRow(banner_);
    // The row has to be added before it can be hidden. Hiding the row rather than the label alone
    // also removes its spacing.
    form_->setRowVisible(banner_, false);

    auto *holder = new QWidget();
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(24, 20, 24, 20);
    // The card takes the width it may (up to its maximum), centred: a form of
    // few fields is as wide as a long one, so addresses and e-mails fit.
    auto *centred = new QHBoxLayout();
    centred->addStretch(0);
    centred->addWidget(card, 1);
    centred->addStretch(0);
    column->addLayout(centred);
    column->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(holder);
    // Kept apart from the body because pages() later moves this same scroll area into a tab, and
    // showFirstFault scrolls it.
    formPage_ = scroll;
    setBody(scroll);

    save_ = new QAction(icons::themed(QStringLiteral("save"), palette().color(QPalette::WindowText)),
                        QStringLiteral("Enregistrer"), this);
    save_->setObjectName(name + QStringLiteral(".save"));
    save_->setToolTip(QStringLiteral("Enregistrer"));
    save_->setShortcut(QKeySequence::Save);
    connect(save_, &QAction::triggered, this, [this] { save(); });
    addTitleAction(save_);
}

QString FormScreen::fieldName(const QString &key) const
{
    // In a form named "client", the key "email" gives "client.email", and its error label becomes
    // "client.email.error".
    return name_ + u'.' + key;
}

QWidget *FormScreen::cellFor(const QString &key, const QString &label, QWidget *field,
                             std::function<QString()> check, QLabel **captionOut)
{
    // A widget that arrives with a name keeps it; the error label is named after the key in either
    // case.
    if (field->objectName().isEmpty()) field->setObjectName(fieldName(key));
    auto *caption = new QLabel();
    setLiteralText(caption, label);
    labelInput(caption, field);
    auto *error = new QLabel();
    error->setObjectName(fieldName(key) + QStringLiteral(".error"));
    setStyleRole(error, StyleRole::FieldError);
    error->hide();
    auto *cell = new QWidget();
    auto *v = new QVBoxLayout(cell);
    v->setContentsMargins(0, 4, 0, 4);
    v->setSpacing(2);
    // The cell becomes the parent of both the field and its error label. setFieldVisible and
    // setFieldHint find the cell through that parent, so nothing may be put between them.
    v->addWidget(field);
    v->addWidget(error);
    // The order of this list is the order of validation, so it decides which faulty field gets the
    // focus. An empty check means that the field always passes.
    fields_.push_back({key, field, caption, error, std::move(check)});
    *captionOut = caption;
    return cell;
}

QWidget *FormScreen::addRow(const QString &key, const QString &label, QWidget *field,
                            std::function<QString()> check)
{
    QLabel *caption = nullptr;
    QWidget *cell = cellFor(key, label, field, std::move(check), &caption);
    form_->addRow(caption, cell);
    return field;
}

QWidget *FormScreen::addField(const QString &key, const QString &label, QWidget *field,
                              std::function<QString()> check)
{
    return addRow(key, label, field, std::move(check));
}

void FormScreen::addPair(const QString &firstKey, const QString &firstLabel, QWidget *first,
                         const QString &secondKey, const QString &secondLabel, QWidget *second,
                         std::function<QString()> firstCheck, std::function<QString()> secondCheck)
{
    QLabel *firstCaption = nullptr;
    QWidget *firstCell = cellFor(firstKey, firstLabel, first, std::move(firstCheck), &firstCaption);
    QLabel *secondCaption = nullptr;
    QWidget *secondCell = cellFor(secondKey, secondLabel, second, std::move(secondCheck), &secondCaption);
    // The second caption sits in the row, right-aligned like the form's own labels.
    secondCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *row = new QWidget();
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    h->addWidget(firstCell, 1);
    h->addWidget(secondCaption);
    h->addWidget(secondCell, 1);
    // Only the first caption becomes a label of the form layout; setFieldVisible relies on this to
    // tell the two fields of a pair apart.
    form_->addRow(firstCaption, row);
}

void FormScreen::addWide(QWidget *widget)
{
    form_->addRow(widget);
}

QPlainTextEdit *FormScreen::addTextArea(const QString &key, const QString &label, int lines)
{
    auto *edit = new QPlainTextEdit();
    edit->setPlaceholderText(label);
    // Tab moves on to the next field instead of being typed into the text. Enter still starts a
    // new line here and does not save.
    edit->setTabChangesFocus(true);
    const int line = edit->fontMetrics().lineSpacing();
    // Text lines, the document's margin above and below, and 8 pixels to spare: two lines of 17
    // pixels with a margin of 4 make 34 + 8 + 8 = 50.
    edit->setFixedHeight(lines * line + 2 * int(edit->document()->documentMargin()) + 8);
    addRow(key, label, edit, {});
    return edit;
}

QLineEdit *FormScreen::addPasswordField(const QString &key, const QString &label, Rule rule)
{
    QLineEdit *edit = addTextField(key, label, std::move(rule), QStringLiteral("lock"));
    edit->setEchoMode(QLineEdit::Password);
    // Undoes the clear button that newTextInput switches on for each text input.
    edit->setClearButtonEnabled(false);
    auto *eye =
        edit->addAction(icons::themed(QStringLiteral("eye"), palette().color(QPalette::PlaceholderText), 20),
                        QLineEdit::TrailingPosition);
    eye->setObjectName(edit->objectName() + QStringLiteral(".eye"));
    eye->setToolTip(QStringLiteral("Afficher le mot de passe"));
    connect(eye, &QAction::triggered, edit, [edit, eye] {
        // The echo mode itself is the state, so there is no separate flag to keep in step. The
        // tooltip names what the next press will do.
        const bool hidden = edit->echoMode() == QLineEdit::Password;
        edit->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        eye->setToolTip(hidden ? QStringLiteral("Masquer le mot de passe")
                               : QStringLiteral("Afficher le mot de passe"));
    });
    // addTextField made this call before the eye existed, so it is made again with the eye in
    // place.
    nameFieldButtons(edit);
    return edit;
}

void FormScreen::setFieldHint(QWidget *field, const QString &hint)
{
    for (Field &f : fields_) {
        if (f.widget != field) continue;
        // The label is made on the first hint and reused afterwards. It is added at the end of the
        // cell, below the error message, and an empty hint only hides it.
        if (!f.hint) {
            f.hint = new QLabel();
            f.hint->setObjectName(field->objectName() + QStringLiteral(".hint"));
            setStyleRole(f.hint, StyleRole::Hint);
            if (auto *v = qobject_cast<QVBoxLayout *>(f.error->parentWidget()->layout()))
                v->addWidget(f.hint);
        }
        f.hint->setText(hint);
        f.hint->setVisible(!hint.isEmpty());
    }
}

QTabWidget *FormScreen::pages(const QString &formTitle)
{
    // The tabs are made once: a later call returns the same widget and ignores its title.
    if (tabs_) return tabs_;
    // The scroll area has to leave the screen's body before a tab takes it in; the tabs then
    // become the body in its place.
    takeBody();
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(name_ + QStringLiteral(".tabs"));
    tabs_->setDocumentMode(true);
    tabs_->addTab(formPage_, formTitle);
    setBody(tabs_);
    return tabs_;
}

QList<QWidget *> FormScreen::fieldWidgets() const
{
    QList<QWidget *> list;
    for (const Field &f : fields_)
        list << f.widget;
    return list;
}

QLineEdit *FormScreen::newTextInput(const QString &label)
{
    auto *edit = new QLineEdit();
    edit->setPlaceholderText(label);
    edit->setClearButtonEnabled(true);
    // Enter in a field saves, as in any desktop form.
    connect(edit, &QLineEdit::returnPressed, this, [this] { save(); });
    return edit;
}

std::pair<QLineEdit *, QLineEdit *>
FormScreen::addTextPair(const QString &firstKey, const QString &firstLabel, const QString &secondKey,
                        const QString &secondLabel, Rule firstRule, Rule secondRule)
{
    QLineEdit *first = newTextInput(firstLabel);
    QLineEdit *second = newTextInput(secondLabel);
    const auto checkOf = [](QLineEdit *edit, Rule rule) -> std::function<QString()> {
        // Without a rule the check must stay empty too: validate() skips an empty check, whereas a
        // lambda around an empty rule would throw when called.
        if (!rule) return {};
        return [edit, rule] { return rule(edit->text()); };
    };
    addPair(firstKey, firstLabel, first, secondKey, secondLabel, second, checkOf(first, std::move(firstRule)),
            checkOf(second, std::move(secondRule)));
    nameFieldButtons(first);
    nameFieldButtons(second);
    return {first, second};
}

QLineEdit *FormScreen::addTextField(const QString &key, const QString &label, Rule rule, const QString &icon)
{
    QLineEdit *edit = newTextInput(label);
    if (!icon.isEmpty())
        addDecorativeIcon(edit, icons::themed(icon, palette().color(QPalette::PlaceholderText), 20));
    std::function<QString()> check;
    // The text is read when the check runs, not now, so each validation sees what is typed at that
    // moment.
    if (rule) check = [edit, rule] { return rule(edit->text()); };
    addRow(key, label, edit, std::move(check));
    nameFieldButtons(edit);
    return edit;
}

ChoiceList *FormScreen::addChoice(const QString &key, const QString &label)
{
    auto *choice = new ChoiceList(fieldName(key));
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
    auto *color = new ColorField(fieldName(key));
    addRow(key, label, color, {});
    return color;
}

QLabel *FormScreen::addSection(const QString &title)
{
    auto *heading = new QLabel();
    setLiteralText(heading, title);
    setStyleRole(heading, StyleRole::SectionTitle);
    form_->addRow(heading);
    return heading;
}

void FormScreen::setFieldVisible(QWidget *field, bool visible)
{
    for (Field &f : fields_) {
        if (f.widget != field) continue;
        // A lone field, or the first of a pair, has its caption as the label
        // of its form row: the row goes, with any field beside it. The second
        // of a pair has its caption inside that row.
        int row = -1;
        QFormLayout::ItemRole role;
        form_->getWidgetPosition(f.label, &row, &role);
        // The caption is not an item of the form itself, so this is the second field of a pair.
        // Hiding its caption and its cell, which also holds the error and the hint, leaves the
        // first field in place.
        if (row < 0) {
            f.hidden = !visible;
            f.label->setVisible(visible);
            f.widget->parentWidget()->setVisible(visible);
            return;
        }
        form_->setRowVisible(row, visible);
        QWidget *rowWidget = form_->itemAt(row, QFormLayout::FieldRole)->widget();
        // Every field inside the row takes the flag, so validate() never stops on one that went
        // away with its neighbour. For a lone field the row's widget is its own cell, and only
        // that field is marked.
        for (Field &g : fields_)
            if (rowWidget->isAncestorOf(g.widget)) g.hidden = !visible;
        return;
    }
    // A section or a wide widget.
    if (form_->indexOf(field) >= 0) form_->setRowVisible(field, visible);
}

void FormScreen::setReadOnly(bool readOnly, const QString &banner, const QString &refusal)
{
    readOnly_ = readOnly;
    refusal_ = refusal;
    setLiteralText(banner_, banner);
    // Without a text the banner stays out of sight even when the form is read-only.
    form_->setRowVisible(banner_, readOnly && !banner.isEmpty());
    for (const Field &f : fields_)
        f.widget->setEnabled(!readOnly);
    save_->setVisible(!readOnly);
    refreshSaveAction();
}

void FormScreen::setBannerIcon(Icon icon)
{
    // The style sheet gives the banner its colours: read them once it is polished.
    banner_->ensurePolished();
    // Made on the first call as a child of the banner, so it appears and disappears with it. Later
    // calls only change the picture, and the indent is set once.
    if (!bannerIcon_) {
        bannerIcon_ = new QLabel(banner_);
        bannerIcon_->setObjectName(name_ + QStringLiteral(".bannerIcon"));
        bannerIcon_->setFixedSize(18, 18);
        // Inside the banner's padding, beside the first line; the text moves over.
        bannerIcon_->move(13, 11);
        banner_->setIndent(26);
    }
    bannerIcon_->setPixmap(
        icons::themed(icon, banner_->palette().color(QPalette::WindowText), 18).pixmap(18));
}

QString FormScreen::fieldError(const QString &key) const
{
    for (const Field &f : fields_)
        if (f.key == key) return f.error->isHidden() ? QString() : f.error->text();
    return {};
}

bool FormScreen::validate()
{
    QWidget *firstBad = nullptr;
    for (const Field &f : fields_) {
        // A field on a page not shown is checked all the same: only the fields
        // hidden on purpose are not the user's to fill.
        const QString message = f.check && !f.hidden ? f.check() : QString();
        // There is no early exit: each pass rewrites every message, which also clears those of
        // fields corrected since the last one.
        f.error->setText(message);
        f.error->setVisible(!message.isEmpty());
        if (!message.isEmpty() && !firstBad) firstBad = f.widget;
    }
    if (firstBad) showFirstFault(firstBad);
    return !firstBad;
}

void FormScreen::showFirstFault(QWidget *field)
{
    // The page comes first: scrolling to the field and focusing it show nothing while another tab
    // is in front.
    if (tabs_) tabs_->setCurrentWidget(formPage_);
    if (auto *scroll = qobject_cast<QScrollArea *>(formPage_)) scroll->ensureWidgetVisible(field);
    field->setFocus(Qt::OtherFocusReason);
}

void FormScreen::setSaving(bool saving)
{
    // Set before the rest, because refreshSaveAction reads it and a slot on savingChanged may ask
    // isSaving().
    saving_ = saving;
    refreshSaveAction();
    setBusy(saving);
    emit savingChanged(saving);
}

void FormScreen::refreshSaveAction()
{
    // Both conditions are weighed together here so that neither caller undoes the other: if the
    // form becomes read-only during a save, the end of that save leaves the action disabled.
    save_->setEnabled(!saving_ && !readOnly_);
}

void FormScreen::save()
{
    // Enter in a field calls save() directly and so bypasses the disabled action; this test is
    // what stops a second save from starting.
    if (saving_) return;
    if (readOnly_) {
        if (!refusal_.isEmpty()) notify(refusal_);
        return;
    }
    // The handler is tested first, so a form without one shows no messages when a save is asked.
    if (!handler_ || !validate()) return;
    run(runSave(handler_));
}

// The handler is copied in: a lambda coroutine's captures live in the
// function object, which must outlive the save.
QCoro::Task<> FormScreen::runSave(std::function<QCoro::Task<>()> handler)
{
    // A QCoro task starts running as soon as it is called, so saving_ is already set before the
    // handler first waits and before save() returns.
    setSaving(true);
    try {
        co_await handler();
    } catch (const std::exception &e) {
        notify(noticeText(e));
    }
    // Reached after a success and after a caught exception alike. The catch has to stay inside
    // this coroutine: an exception leaving it would skip this line, and saving_ would block every
    // later save.
    setSaving(false);
}
