/*
 * Lays out a list screen and runs its asynchronous work: loading, exporting, opening forms and
 * removing records. The constructor builds everything but the table, which needs a model;
 * bindModel adds it and wires search text, refresh, row actions and busy state, so calls that use
 * the table or the model must come after it. Row signals reach the typed subclass through two
 * virtual methods. Coroutines that carry on with the screen after a wait hold a QPointer to it,
 * because it can be deleted meanwhile, and check it before touching members again.
 */
#include "widgets/list_screen.h"

#include "platform/platform.h"
#include "services/errors.h"
#include "widgets/accessibility.h"
#include "widgets/choice_list.h"
#include "widgets/confirm_dialog.h"
#include "widgets/data_table.h"
#include "widgets/icons.h"
#include "widgets/navigation_stack.h"
#include "widgets/search_card.h"
#include "widgets/societe_choices.h"

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSaveFile>
#include <QVBoxLayout>

ListScreenBase::ListScreenBase(const QString &title, const QString &name, QWidget *parent)
    : Screen(title, parent), name_(name)
{
    setObjectName(name);
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(14);

    societeRow_ = new QWidget(body);
    auto *row = new QHBoxLayout(societeRow_);
    row->setContentsMargins(0, 0, 0, 0);
    societes_ = new ChoiceList(name + QStringLiteral(".societe"), societeRow_);
    auto *label = new QLabel(QStringLiteral("Société"), societeRow_);
    societeLabel_ = label;
    labelInput(label, societes_);
    societeText_ = new QLabel(societeRow_);
    societeText_->setObjectName(name + QStringLiteral(".societeText"));
    societeText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    societeText_->hide();
    row->addWidget(label);
    row->addWidget(societes_, 1);
    row->addWidget(societeText_, 1);
    societeRow_->hide();
    connect(societes_, &ChoiceList::valueChosen, this, [this](const QVariant &value) {
        if (value.isValid()) emit societeChosen(value.toInt());
    });
    column->addWidget(societeRow_);

    search_ = new SearchCard(QStringLiteral("Rechercher"), name + QStringLiteral(".search"), body);
    column->addWidget(search_);
    column->addSpacing(2);
    setBody(body);

    export_ = new QAction(icons::themed(QStringLiteral("file-download"), palette().color(QPalette::WindowText)),
                          QStringLiteral("Exporter (CSV)"), this);
    export_->setObjectName(name + QStringLiteral(".export"));
    export_->setToolTip(QStringLiteral("Exporter (CSV)"));
    connect(export_, &QAction::triggered, this, [this] { exportCsv(); });
}

void ListScreenBase::bindModel(ListModelBase *model)
{
    model_ = model;
    table_ = new DataTable(model, name_ + QStringLiteral(".table"), body());
    body()->layout()->addWidget(table_);
    connect(search_, &SearchCard::textChanged, model, [this](const QString &text) {
        model_->setSearchText(text);
        // Stored on each edit, so the text survives however the screen is closed.
        if (searchSlot_) *searchSlot_ = text;
    });
    connect(table_, &DataTable::refreshRequested, this, [this] { reload(); });
    // Both row handlers are pure virtual here; the connection dispatches to the subclass's
    // override at each signal.
    connect(table_, &DataTable::actionTriggered, this, &ListScreenBase::onRowAction);
    connect(table_, &DataTable::rowActivated, this, &ListScreenBase::onRowOpened);
    connect(model, &ListModelBase::stateChanged, this,
            [this](ListModelBase::State state) { setBusy(state == ListModelBase::State::Loading); });
    QAction *refresh = table_->refreshAction();
    refresh->setIcon(icons::themed(QStringLiteral("refresh"), palette().color(QPalette::WindowText)));
    addTitleAction(export_);
    addTitleAction(refresh);
}

void ListScreenBase::setRowsOpen(bool open) { table_->setRowsOpen(open); }

void ListScreenBase::setSearchHint(const QString &hint)
{
    search_->field()->setPlaceholderText(hint);
    search_->field()->setToolTip(hint);
    setInputLabel(search_->field(), hint);
}

void ListScreenBase::setEmptyText(const QString &text) { table_->setEmptyText(text); }

void ListScreenBase::keepSearchIn(QString &slot)
{
    // Only the address is kept, so the string must live for as long as this screen can still
    // report edits.
    searchSlot_ = &slot;
    search_->setText(slot);
    model_->setSearchText(slot);
}

void ListScreenBase::setSocieteChoices(const std::vector<SocieteDto> &list, std::optional<int> selected, bool visible)
{
    // selectedSocieteText looks the value up among the choices, so both must be in place before
    // the text label is filled. Without a selection the value is an invalid QVariant and the label
    // is empty.
    societes_->setChoices(societeChoices(list));
    societes_->setValue(selected ? QVariant(*selected) : QVariant());
    societeText_->setText(selectedSocieteText());
    societeRow_->setVisible(visible || societeRowExtras_);
}

QString ListScreenBase::selectedSocieteText() const
{
    const QVariant v = societes_->value();
    if (!v.isValid()) return {};
    for (const auto &choice : societes_->choices())
        if (choice.value == v) return choice.label;
    return {};
}

void ListScreenBase::setSocieteReadOnly(bool readOnly)
{
    societeReadOnly_ = readOnly;
    societes_->setVisible(!readOnly);
    societeText_->setVisible(readOnly);
    // The caption has to follow whichever widget is visible, or it would label a hidden one.
    labelInput(societeLabel_, readOnly ? static_cast<QWidget *>(societeText_) : societes_);
}

void ListScreenBase::addToSocieteRow(QWidget *widget, int stretch)
{
    // Remembered so that a later setSocieteChoices with visible false does not hide the added
    // widget.
    societeRowExtras_ = true;
    static_cast<QHBoxLayout *>(societeRow_->layout())->addWidget(widget, stretch);
    societeRow_->show();
}

std::optional<int> ListScreenBase::selectedSocieteId() const
{
    const QVariant v = societes_->value();
    return v.isValid() ? std::optional<int>(v.toInt()) : std::nullopt;
}

QCoro::Task<> ListScreenBase::reload() { co_await model_->reload(); }

QCoro::Task<> ListScreenBase::exportCsv()
{
    QPointer self(this);
    // Taken before the file dialog opens, so the file holds the rows as they were when the export
    // began, even if a reload happens meanwhile.
    const QByteArray csv = model_->toCsv();
    // A screen titled "Types de cours" suggests types-de-cours.csv.
    QString suggested = title().toLower().replace(u' ', u'-') + QStringLiteral(".csv");
    try {
        const auto path = co_await platform::fileSelector().saveFileName(suggested, QStringLiteral("CSV (*.csv)"));
        if (!self || !path) co_return;
        // QSaveFile writes to a temporary file and replaces the target at commit, so a failed
        // write leaves an existing file as it was. A short write counts as a failure too.
        QSaveFile file(*path);
        if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit())
            throw KelumoError(file.errorString());
        notify(QStringLiteral("Export enregistré : ") + *path);
    } catch (const std::exception &e) {
        if (self) notify(QStringLiteral("Export impossible : ") + noticeText(e));
    }
}

QAction *ListScreenBase::addTitleButton(const QString &text, const QString &icon, const QString &key,
                                        std::function<void()> onTrigger)
{
    auto *action = new QAction(icons::themed(icon, palette().color(QPalette::WindowText)), text, this);
    action->setObjectName(name_ + u'.' + key);
    action->setToolTip(text);
    connect(action, &QAction::triggered, this, std::move(onTrigger));
    addTitleAction(action);
    return action;
}

QCoro::Task<QVariant> ListScreenBase::pushForm(Screen *form, Reload when)
{
    QPointer self(this);
    // The form belongs to this call from the start: without a navigator to take it over it is
    // deleted here, and the caller gets an invalid result, as if nothing had been saved.
    if (!navigator()) {
        delete form;
        co_return QVariant();
    }
    const QVariant result = co_await navigator()->push(form);
    if (self && (when == Reload::Always || result.isValid())) co_await reload();
    co_return result;
}

// The function is taken by value so that it sits in the coroutine frame: a lambda coroutine reads
// its captures from the closure, which has to live until the action ends.
QCoro::Task<bool> ListScreenBase::runAction(std::function<QCoro::Task<>()> action)
{
    QPointer self(this);
    setBusy(true);
    try {
        co_await action();
        if (self) setBusy(false);
        // True speaks of the action alone: the screen may be gone by now, so callers check their
        // own pointer.
        co_return true;
    } catch (const std::exception &e) {
        if (!self) co_return false;
        setBusy(false);
        notify(noticeText(e));
        co_return false;
    }
}

QCoro::Task<> ListScreenBase::confirmRemoval(QString title, QString question, std::function<QCoro::Task<>()> remove,
                                             QString done, QString confirmLabel)
{
    QPointer self(this);
    const bool confirmed = co_await confirm(this, title, question, confirmLabel);
    if (!self || !confirmed) co_return;
    // On failure runAction has already shown the notice if the screen is still there, so neither
    // the done text nor the reload follows.
    if (!co_await runAction(std::move(remove)) || !self) co_return;
    notify(done);
    co_await reload();
}
