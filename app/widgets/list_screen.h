#pragma once

#include "services/list_model.h"
#include "widgets/choice_list.h"
#include "widgets/icons.h"
#include "widgets/screen.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <vector>

class DataTable;
class QAction;
class QLabel;
class SearchCard;

// How a column sorts when its header is chosen.
enum class SortKey {
    None,      // it does not sort
    LowerCase, // by its text, lower-cased
    Value,     // by the value it shows (numbers, dates)
};

// The frame of a list screen: a scope row when the screen narrows its rows to
// one of a few scopes (a company), the search card with "Réinitialiser", the
// table with its states, refresh (title bar and F5) and "Exporter (CSV)". The
// typed part below adds the columns, the row actions and the loader; a screen
// is then the file of what is particular to it.
//
// Its work runs through the frame (Screen::run): row actions, title buttons,
// refresh, export and a change of scope, so that none of it needs a guard.
class ListScreenBase : public Screen
{
    Q_OBJECT
public:
    // How the scope row shows the scope chosen.
    enum class ScopeShown {
        No,       // not at all (the row still shows when widgets were added to it)
        AsChoice, // as a choice list
        AsText,   // as read-only text: nothing to choose
    };

    DataTable *table() const { return table_; }
    ListModelBase *listModel() const { return model_; }
    SearchCard *searchCard() const { return search_; }
    QAction *exportAction() const { return export_; }

    void setSearchHint(const QString &hint);
    void setEmptyText(const QString &text);
    // The search text lives in `slot`, beyond this screen: the next list opened
    // on the same slot starts with it.
    void keepSearchIn(QString &slot);

    // The scope row, above the search: `label` heads it; its choice is named
    // name + "." + key, its read-only text name + "." + key + "Text".
    void declareScope(const QString &key, const QString &label);
    // Offers `choices`, selecting `selected`, shown as `shown` says.
    void setScopeChoices(const QList<Choice> &choices, const QVariant &selected, ScopeShown shown);
    // The value of the scope chosen; invalid without one.
    QVariant scopeValue() const;
    ChoiceList *scopeChoice() const { return scope_; }
    // A widget in the scope row, after the scope (a field and its button); the
    // row then shows whatever the scope does.
    void addToScopeRow(QWidget *widget, int stretch = 0);

    // Loads the rows again.
    QCoro::Task<> reload();
    // Writes the rows shown, as filtered and sorted, to a CSV file the user picks.
    QCoro::Task<> exportCsv();

signals:
    // The user chose another scope; the rows are reloading.
    void scopeChosen(const QVariant &value);

protected:
    ListScreenBase(const QString &title, const QString &name, QWidget *parent);
    // Loads the rows once the screen shows; the list waits in its loading
    // state from the start. A screen that reads something first overrides it.
    QCoro::Task<> opened() override;
    // The typed part hands its model over once, from its constructor.
    void bindModel(ListModelBase *model);
    // An action of the title bar ("Nouveau type de cours"), named name + "." + key;
    // its work runs through run().
    QAction *addTitleButton(const QString &text, Icon icon, const QString &key,
                            std::function<QCoro::Task<>()> onTrigger);
    // Asks "question" in the dialog `title` ("Annuler" / "Supprimer"); when
    // confirmed runs `remove`, shows `done` and reloads. A refusal shows the
    // error's notice text and leaves the rows as they were.
    QCoro::Task<> confirmRemoval(QString title, QString question, std::function<QCoro::Task<>()> remove,
                                 QString done, QString confirmLabel = QStringLiteral("Supprimer"));
    // Pushes `form` over the list and reloads the rows when it closes (every
    // time, or only when it hands back a result); gives that result.
    enum class Reload { Always, WhenSaved };
    QCoro::Task<QVariant> pushForm(Screen *form, Reload when);
    // Runs a request started from the list (a removal, a toggle) with the
    // screen busy; gives false after showing the failure as a notice.
    QCoro::Task<bool> runAction(std::function<QCoro::Task<>()> action);
    void setRowsOpen(bool open);

    virtual void onRowAction(const QString &name, int sourceRow) = 0;
    virtual void onRowOpened(int sourceRow) = 0;

private:
    QString name_;
    ListModelBase *model_ = nullptr;
    DataTable *table_ = nullptr;
    SearchCard *search_;
    QWidget *scopeRow_;
    QLabel *scopeLabel_;
    ChoiceList *scope_;
    QLabel *scopeText_;
    bool scopeRowExtras_ = false;
    QAction *export_;
    QString *searchSlot_ = nullptr;
};

// A button of the "Actions" column, and an entry of the row's menu, over
// records of type Row. Its work runs through the screen's run(), on a copy of
// the record (a reload may replace the rows meanwhile).
//
//   addRowAction(RowAction::edit([this](UserDto u) { return openForm(std::move(u)); }));
//   addRowAction(RowAction::remove([this](UserDto u) { return confirmRemove(u); }, hasId));
//   addRowAction(RowAction(u"unlink"_s, u"Retirer de la société"_s, Icon::LinkOff, unlink,
//   RowAction::Removal));
template <typename Row> struct RowActionOf
{
    using Run = std::function<QCoro::Task<>(Row)>;
    using Rule = std::function<bool(const Row &)>;
    enum Kind {
        Plain,
        // Painted in the warning colour, and what the Delete key does on the row.
        Removal,
    };

    QString key;  // objectName of its menu entry, the name tests use
    QString text; // tooltip, menu entry and accessible name
    Icon icon;
    Run run;
    Kind kind = Plain;
    Rule visible; // none: offered on every row
    Rule enabled; // none: usable wherever offered

    RowActionOf(QString key, QString text, Icon icon, Run run, Kind kind = Plain)
        : key(std::move(key)), text(std::move(text)), icon(icon), run(std::move(run)), kind(kind)
    {}
    // "Modifier", with the pencil.
    static RowActionOf edit(Run run, QString text = QStringLiteral("Modifier"))
    {
        return RowActionOf(QStringLiteral("edit"), std::move(text), Icon::Edit, std::move(run));
    }
    // "Supprimer", with the bin: a removal, usable where `enabled` says.
    static RowActionOf remove(Run run, Rule enabled = {})
    {
        RowActionOf action(QStringLiteral("delete"), QStringLiteral("Supprimer"), Icon::Delete,
                           std::move(run), Removal);
        action.enabled = std::move(enabled);
        return action;
    }
    // Offered only on the rows `rule` accepts.
    RowActionOf visibleWhen(Rule rule) &&
    {
        visible = std::move(rule);
        return std::move(*this);
    }
};

// The typed part: columns, row actions and the loader over records of type Row.
// See docs/screens.md, "A list screen".
template <typename Row> class ListScreen : public ListScreenBase
{
public:
    using Model = ListModel<Row>;
    using Column = typename Model::Column;
    using RowAction = RowActionOf<Row>;

    Model *model() const { return model_; }

protected:
    ListScreen(const QString &title, const QString &name, QWidget *parent = nullptr)
        : ListScreenBase(title, name, parent), model_(new Model(this))
    {
        bindModel(model_);
        setRowsOpen(false);
    }

    // A column showing `text`, sorting as `sort` says.
    void addColumn(const QString &title, std::function<QVariant(const Row &)> text,
                   SortKey sort = SortKey::None, Column options = {})
    {
        options.title = title;
        options.text = text;
        if (sort == SortKey::LowerCase)
            options.sortKey = [text](const Row &r) { return QVariant(sortText(text(r).toString())); };
        else if (sort == SortKey::Value)
            options.sortKey = text;
        columns_.push_back(std::move(options));
        model_->setColumns(columns_, actions_);
    }
    void addRowAction(RowAction action)
    {
        const bool removal = action.kind == RowAction::Removal;
        actions_.push_back({action.key, icons::name(action.icon), action.text, removal, removal,
                            std::move(action.visible), std::move(action.enabled)});
        // In the model's order: the model's index of an action is its index here.
        runs_.push_back(std::move(action.run));
        model_->setColumns(columns_, actions_);
    }
    // What a click on a row (or Enter) does; rows do not open without it.
    void setRowOpener(std::function<QCoro::Task<>(Row)> open)
    {
        opener_ = std::move(open);
        setRowsOpen(bool(opener_));
    }
    void setLoader(typename Model::Loader loader) { model_->setLoader(std::move(loader)); }
    void setSearch(std::function<bool(const Row &, const QString &needle)> search)
    {
        model_->setSearch(std::move(search));
    }
    // The search by texts of the record (see ListModel::setSearchTexts).
    void setSearchTexts(std::function<QStringList(const Row &)> texts)
    {
        model_->setSearchTexts(std::move(texts));
    }

    void onRowAction(const QString &name, int sourceRow) override
    {
        const int action = model_->actionIndex(name);
        if (action >= 0 && sourceRow >= 0) run(runs_[size_t(action)](model_->row(sourceRow)));
    }
    void onRowOpened(int sourceRow) override
    {
        if (opener_ && sourceRow >= 0) run(opener_(model_->row(sourceRow)));
    }

private:
    Model *model_;
    std::vector<Column> columns_;
    std::vector<typename Model::Action> actions_;
    std::vector<typename RowAction::Run> runs_;
    std::function<QCoro::Task<>(Row)> opener_;
};
