#pragma once

#include "services/list_model.h"
#include "services/societes_service.h"
#include "widgets/screen.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class ChoiceList;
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

// The frame of a list screen: a company choice when the screen offers one,
// the search card with "Réinitialiser", the table with its states, refresh
// (title bar and F5) and "Exporter (CSV)". The typed part below adds the
// columns, the row actions and the loader; a screen is then the file of what
// is particular to it.
class ListScreenBase : public Screen
{
    Q_OBJECT
public:
    DataTable *table() const { return table_; }
    ListModelBase *listModel() const { return model_; }
    SearchCard *searchCard() const { return search_; }
    // "Société" above the table, shown by setSocieteChoices.
    ChoiceList *societeChoice() const { return societes_; }
    QAction *exportAction() const { return export_; }

    void setSearchHint(const QString &hint);
    void setEmptyText(const QString &text);
    // The search text lives in `slot`, beyond this screen: the next list opened
    // on the same slot starts with it.
    void keepSearchIn(QString &slot);

    // Offers the companies in the "Société" choice (entries name (id:N)),
    // selecting `selected`; shown only when `visible`.
    void setSocieteChoices(const std::vector<SocieteDto> &list, std::optional<int> selected, bool visible);
    std::optional<int> selectedSocieteId() const;
    // The company chosen, as its entry reads ("Nom (id:N)"); empty without one.
    QString selectedSocieteText() const;
    // The company shown as text under "Société" instead of a choice.
    void setSocieteReadOnly(bool readOnly);
    // A widget in the company's row, after it (a field and its button); the
    // row then shows whatever the company choice does.
    void addToSocieteRow(QWidget *widget, int stretch = 0);

    // Loads the rows again.
    QCoro::Task<> reload();
    // Writes the rows shown, as filtered and sorted, to a CSV file the user picks.
    QCoro::Task<> exportCsv();

signals:
    // The user chose another company in the "Société" choice.
    void societeChosen(int societeId);

protected:
    ListScreenBase(const QString &title, const QString &name, QWidget *parent);
    // The typed part hands its model over once, from its constructor.
    void bindModel(ListModelBase *model);
    // An action of the title bar ("Nouveau type de cours"), named name + "." + key.
    QAction *addTitleButton(const QString &text, const QString &icon, const QString &key,
                            std::function<void()> onTrigger);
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
    QWidget *societeRow_;
    ChoiceList *societes_;
    QLabel *societeLabel_;
    QLabel *societeText_;
    bool societeReadOnly_ = false;
    bool societeRowExtras_ = false;
    QAction *export_;
    QString *searchSlot_ = nullptr;
};

// The typed part: columns, row actions and the loader over records of type Row.
//
//   TypeCoursListScreen::TypeCoursListScreen() : ListScreen(u"Types de cours"_s, u"typecours"_s)
//   {
//       addColumn(u"Nom"_s, [](const TypeCoursDto &t) { return t.nom; }, SortKey::LowerCase);
//       addRowAction(u"edit"_s, u"Modifier"_s, u"edit"_s, [this](TypeCoursDto t) { edit(t); });
//       setLoader([this] { return load(); });
//   }
template <typename Row> class ListScreen : public ListScreenBase
{
public:
    using Model = ListModel<Row>;
    using Column = typename Model::Column;
    struct ActionRules
    {
        std::function<bool(const Row &)> visible;
        std::function<bool(const Row &)> enabled;
        bool destructive = false;
        // The Delete key stands for this action (a removal).
        bool onDeleteKey = false;
    };

    Model *model() const { return model_; }

protected:
    ListScreen(const QString &title, const QString &name, QWidget *parent = nullptr)
        : ListScreenBase(title, name, parent), model_(new Model(this))
    {
        bindModel(model_);
        setRowsOpen(false);
    }

    // A column showing `text`, sorting as `sort` says.
    void addColumn(const QString &title, std::function<QVariant(const Row &)> text, SortKey sort = SortKey::None,
                   Column options = {})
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
    // A button of the "Actions" column (and an entry of the row's menu).
    void addRowAction(const QString &key, const QString &text, const QString &icon, std::function<void(Row)> run,
                      ActionRules rules = {})
    {
        actions_.push_back({key, icon, text, rules.destructive, rules.onDeleteKey, rules.visible, rules.enabled});
        runs_[key] = std::move(run);
        model_->setColumns(columns_, actions_);
    }
    // What a click on a row (or Enter) does; rows do not open without it.
    void setRowOpener(std::function<void(Row)> open)
    {
        opener_ = std::move(open);
        setRowsOpen(bool(opener_));
    }
    void setLoader(typename Model::Loader loader) { model_->setLoader(std::move(loader)); }
    void setSearch(std::function<bool(const Row &, const QString &needle)> search)
    {
        model_->setSearch(std::move(search));
    }

    void onRowAction(const QString &name, int sourceRow) override
    {
        auto it = runs_.find(name);
        // The record is copied: a reload may replace the rows while the action runs.
        if (it != runs_.end() && sourceRow >= 0) it->second(model_->row(sourceRow));
    }
    void onRowOpened(int sourceRow) override
    {
        if (opener_ && sourceRow >= 0) opener_(model_->row(sourceRow));
    }

private:
    Model *model_;
    std::vector<Column> columns_;
    std::vector<typename Model::Action> actions_;
    std::map<QString, std::function<void(Row)>> runs_;
    std::function<void(Row)> opener_;
};
