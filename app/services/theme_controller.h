#pragma once

#include "services/colors.h"
#include "services/societes_service.h"

#include <QObject>
#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

// The companies the user may work in and the active one, shared by every
// screen. Listeners hear "changed" whenever either changes.
class ThemeController : public QObject
{
    Q_OBJECT
public:
    static ThemeController &instance();

    // Loads the companies and the current one. A call made while a load runs
    // waits for that load instead of starting another.
    QCoro::Task<> load();
    // Makes the company current and remembers it; a company without id is ignored.
    QCoro::Task<> selectSociete(SocieteDto societe);
    // Replaces the list; keeps the current company when the list still holds its id.
    void updateSocietes(std::vector<SocieteDto> list);

    const std::vector<SocieteDto> &societes() const { return societes_; }
    const std::optional<SocieteDto> &current() const { return current_; }
    bool isLoading() const { return loading_; }

    // The window's colours for the current company.
    ColorScheme scheme() const;

    // Back to the state of a fresh process (tests).
    void reset();

signals:
    void changed();
    void loadFinished();

private:
    QCoro::Task<> loadData();

    std::vector<SocieteDto> societes_;
    std::optional<SocieteDto> current_;
    bool loading_ = false;
};

// The colour scheme of a company: seed and primary from "buttoncolor" (or the
// standard blue), surface from "backcolor", text from "fontcolor".
ColorScheme schemeForSociete(const SocieteDto *societe);
