/*
 * Builds the common frame of a list screen and runs its work as coroutines. The constructor makes
 * the scope row, the search card and the export action; bindModel() then adds the table and must
 * come before anything that touches the table or the model. From there a search filters the model
 * directly, while a refresh or a change of scope goes through run() to reload(). Forms and
 * removals started from the list end in the same reload(), so the model remains the one source of
 * the rows.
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

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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

    // Named and labelled by declareScope; hidden until a screen fills it.
    scopeRow_ = new QWidget(body);
    auto *row = new QHBoxLayout(scopeRow_);
    row->setContentsMargins(0, 0, 0, 0);
    scope_ = new ChoiceList(QString(), scopeRow_);
    scopeLabel_ = new QLabel(scopeRow_);
    scopeText_ = new QLabel(scopeRow_);
    scopeText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scopeText_->hide();
    row->addWidget(scopeLabel_);
    row->addWidget(scope_, 1);
    row->addWidget(scopeText_, 1);
    scopeRow_->hide();
    // Listeners connected directly hear of the new scope before the reload starts, so a loader
    // that depends on what they store sees the new value. An invalid value is no choice and loads
    // nothing.
    connect(scope_, &ChoiceList::valueChosen, this, [this](const QVariant &value) {
        if (!value.isValid()) return;
        emit scopeChosen(value);
        run(reload());
    });
    column->addWidget(scopeRow_);

    search_ = new SearchCard(QStringLiteral("Rechercher"), name + QStringLiteral(".search"), body);
    column->addWidget(search_);
    column->addSpacing(2);
    setBody(body);

    export_ = new QAction(icons::themed(Icon::FileDownload, palette().color(QPalette::WindowText)),
                          QStringLiteral("Exporter (CSV)"), this);
    export_->setObjectName(name + QStringLiteral(".export"));
    export_->setToolTip(QStringLiteral("Exporter (CSV)"));
    connect(export_, &QAction::triggered, this, [this] { run(exportCsv()); });
}

// Completes what the constructor could not: the table needs a model, which the derived class
// creates only after this base is built.
void ListScreenBase::bindModel(ListModelBase *model)
{
    model_ = model;
    table_ = new DataTable(model, name_ + QStringLiteral(".table"), body());
    body()->layout()->addWidget(table_);
    // The model is the context object, so this connection ends with it and the lambda cannot run
    // on a deleted model.
    connect(search_, &SearchCard::textChanged, model, [this](const QString &text) {
        model_->setSearchText(text);
        if (searchSlot_) *searchSlot_ = text;
    });
    connect(table_, &DataTable::refreshRequested, this, [this] { run(reload()); });
    connect(table_, &DataTable::actionTriggered, this, &ListScreenBase::onRowAction);
    connect(table_, &DataTable::rowActivated, this, &ListScreenBase::onRowOpened);
    connect(model, &ListModelBase::stateChanged, this,
            [this](ListModelBase::State state) { setBusy(state == ListModelBase::State::Loading); });
    QAction *refresh = table_->refreshAction();
    refresh->setIcon(icons::themed(Icon::Refresh, palette().color(QPalette::WindowText)));
    addTitleAction(export_);
    addTitleAction(refresh);
    // Comes after the stateChanged connection, so that a change reported here already reaches
    // setBusy().
    model_->markLoading();
}

QCoro::Task<> ListScreenBase::opened()
{
    co_await reload();
}

void ListScreenBase::setRowsOpen(bool open)
{
    table_->setRowsOpen(open);
}

// The placeholder disappears once text is typed; the tooltip still gives the hint then.
void ListScreenBase::setSearchHint(const QString &hint)
{
    search_->field()->setPlaceholderText(hint);
    search_->field()->setToolTip(hint);
    setInputLabel(search_->field(), hint);
}

void ListScreenBase::setEmptyText(const QString &text)
{
    table_->setEmptyText(text);
}

// Keeps the address and not a copy, so the string must outlive this screen. The model is given the
// text directly as well, so its filter does not depend on the card signalling the change. Needs
// bindModel() first.
void ListScreenBase::keepSearchIn(QString &slot)
{
    searchSlot_ = &slot;
    search_->setText(slot);
    model_->setSearchText(slot);
}

// For a screen named "users" and the key "company", the choice becomes "users.company" and the
// text "users.companyText". The row stays hidden until setScopeChoices() or addToScopeRow() shows
// it.
void ListScreenBase::declareScope(const QString &key, const QString &label)
{
    scope_->setObjectName(name_ + u'.' + key);
    scopeText_->setObjectName(name_ + u'.' + key + QStringLiteral("Text"));
    scopeLabel_->setText(label);
    labelInput(scopeLabel_, scope_);
}

void ListScreenBase::setScopeChoices(const QList<Choice> &choices, const QVariant &selected, ScopeShown shown)
{
    scope_->setChoices(choices);
    scope_->setValue(selected);
    QString text;
    // Compares with the value the list now holds, not with `selected`, so the text agrees with
    // scopeValue(). Without a match the text is empty.
    for (const Choice &choice : choices)
        if (choice.value == scope_->value()) text = choice.label;
    scopeText_->setText(text);
    const bool asText = shown == ScopeShown::AsText;
    scope_->setVisible(!asText);
    scopeText_->setVisible(asText);
    // The label has to follow whichever of the two widgets is on show.
    labelInput(scopeLabel_, asText ? static_cast<QWidget *>(scopeText_) : scope_);
    scopeRow_->setVisible(shown != ScopeShown::No || scopeRowExtras_);
}

QVariant ListScreenBase::scopeValue() const
{
    return scope_->value();
}

// The flag outlasts this call: a later setScopeChoices() with ScopeShown::No would otherwise hide
// the added widget with the row.
void ListScreenBase::addToScopeRow(QWidget *widget, int stretch)
{
    scopeRowExtras_ = true;
    static_cast<QHBoxLayout *>(scopeRow_->layout())->addWidget(widget, stretch);
    scopeRow_->show();
}

QCoro::Task<> ListScreenBase::reload()
{
    // A list closed meanwhile (its form's work ending after it) has nobody to show rows to.
    if (isClosed()) co_return;
    co_await model_->reload();
}

QCoro::Task<> ListScreenBase::exportCsv()
{
    // Taken before the file dialog opens, so a reload while the user picks a path does not change
    // what is exported.
    const QByteArray csv = model_->toCsv();
    // A title "Types de cours" suggests "types-de-cours.csv".
    QString suggested = title().toLower().replace(u' ', u'-') + QStringLiteral(".csv");
    try {
        const auto path =
            co_await platform::fileSelector().saveFileName(suggested, QStringLiteral("CSV (*.csv)"));
        if (!path) co_return;
        QSaveFile file(*path);
        // QSaveFile writes to a temporary file and replaces the target only in commit(), so a
        // failed or short write leaves an existing file as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit())
            throw KelumoError(file.errorString());
        notify(QStringLiteral("Export enregistré : ") + *path);
    } catch (const std::exception &e) {
        notify(QStringLiteral("Export impossible : ") + noticeText(e));
    }
}

QAction *ListScreenBase::addTitleButton(const QString &text, Icon icon, const QString &key,
                                        std::function<QCoro::Task<>()> onTrigger)
{
    auto *action = new QAction(icons::themed(icon, palette().color(QPalette::WindowText)), text, this);
    action->setObjectName(name_ + u'.' + key);
    action->setToolTip(text);
    // The connection owns the function, so what it captured lives on between triggers; each
    // trigger calls it again for a fresh task.
    connect(action, &QAction::triggered, this,
            [this, onTrigger = std::move(onTrigger)] { run(onTrigger()); });
    addTitleAction(action);
    return action;
}

// Takes over `form`: without a navigator it is deleted at once and the caller gets an invalid
// value, the same answer as a form closed without a result. Otherwise the reload is awaited first,
// so the caller resumes after it.
QCoro::Task<QVariant> ListScreenBase::pushForm(Screen *form, Reload when)
{
    if (!navigator()) {
        delete form;
        co_return QVariant();
    }
    const QVariant result = co_await navigator()->push(form);
    if (when == Reload::Always || result.isValid()) co_await reload();
    co_return result;
}

// `action` is taken by value so that it lives in this coroutine's frame: a lambda coroutine reads
// its captures from the closure, which must exist until the await ends. Exceptions derived from
// std::exception become false, so callers test the result.
QCoro::Task<bool> ListScreenBase::runAction(std::function<QCoro::Task<>()> action)
{
    setBusy(true);
    try {
        co_await action();
        setBusy(false);
        co_return true;
    } catch (const std::exception &e) {
        setBusy(false);
        notify(noticeText(e));
        co_return false;
    }
}

// The arguments are copies because they are used after the dialog has suspended this coroutine,
// when the caller's own may be gone.
QCoro::Task<> ListScreenBase::confirmRemoval(QString title, QString question,
                                             std::function<QCoro::Task<>()> remove, QString done,
                                             QString confirmLabel)
{
    const bool confirmed = co_await confirm(this, title, question, confirmLabel);
    // `remove` runs only after a yes. If it fails, runAction() has already shown the notice, so
    // this ends without `done` or a reload.
    if (!confirmed || !co_await runAction(std::move(remove))) co_return;
    notify(done);
    co_await reload();
}
