#include "home_gallery.h"

#include "billing_gallery.h"

#include "fake_http_server.h"
#include "fake_platform.h"
#include "main_app.h"
#include "services/theme_controller.h"
#include "view/billing/member_decomptes_history_screen.h"
#include "view/billing/purchase_credits_screen.h"
#include "view/connection_info_screen.h"
#include "view/home_menus.h"
#include "view/cours/typecours_form_screen.h"
#include "view/cours/typecours_list_screen.h"
#include "view/home_screen.h"
#include "view/people/coach_form_screen.h"
#include "view/people/coachs_list_screen.h"
#include "view/people/member_form_screen.h"
#include "view/people/user_form_screen.h"
#include "view/people/users_list_screen.h"
#include "view/people/members_screen.h"
#include "view/societes/societe_form_screen.h"
#include "view/societes/societes_list_screen.h"
#include "view/screens.h"
#include "view/super_sub_menu_screen.h"
#include "widgets/choice_list.h"
#include "widgets/data_table.h"
#include "widgets/navigation_stack.h"

#include <QAction>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QUrlQuery>

namespace {

FakeHttpServer *server = nullptr;
FakeSecureStore *secure = nullptr;
bool offerUpdate = false;

QByteArray list(int n, const std::function<QByteArray(int)> &item)
{
    QByteArrayList items;
    for (int i = 0; i < n; ++i)
        items << item(i);
    return '[' + items.join(',') + ']';
}

// Two studios; under the company theme the first one carries the colours the
// gallery's company theme shows, so the screens theme themselves the same way.
QByteArray companies()
{
    const bool coloured = currentGalleryTheme() != QLatin1String("default");
    const QByteArray colours =
        coloured ? R"(,"buttoncolor":"#E91E63","backcolor":"#FFF8F0","fontcolor":"#2B2B2B")" : QByteArray();
    return R"([{"id":1,"nom":"Studio Rose","ville":"Lyon")" + colours +
           R"(},{"id":2,"nom":"Studio Océan","ville":"Nantes"}])";
}

QByteArray person(int i, const char *role)
{
    return QStringLiteral(
               R"({"id":%1,"nom":"Membre %1","prenom":"Alex","email":"membre%1@studio.fr","typeuser":"%2"})")
        .arg(100 + i)
        .arg(QLatin1String(role))
        .toUtf8();
}

// A studio of 48 members and 5 coaches, 7 courses today, 23 invoices, 11 credit
// movements and 9 courses open to registration.
FakeResponse studio(const RecordedRequest &r)
{
    const QByteArray path = r.target.split('?').first();
    if (auto billing = billingGalleryAnswer(r)) return *billing;
    if (path == "/manifest.json") {
        if (!offerUpdate) return FakeResponse::json(404, R"({"message":"Introuvable"})");
        return FakeResponse::json(200, R"({"windows":{"version":"1.4.0","url":"setup/kelumo-1.4.0.exe",)"
                                       R"("date":"2026-12-01","size":"48 Mo"}})");
    }
    if (path == "/societes/mine" || path == "/societes" || path == "/users/101/societes")
        return FakeResponse::json(200, companies());
    if (path == "/subscription-plans")
        return FakeResponse::json(200, R"([{"id":1,"nom":"Essentiel","maxClients":100,"maxCoachs":5,"maxSalles":2},)"
                                       R"({"id":2,"nom":"Premium","maxClients":500,"maxCoachs":20,"maxSalles":8}])");
    if (r.target.startsWith("/users?typeuser=Coach"))
        return FakeResponse::json(200, list(5, [](int i) { return person(i, "Coach"); }));
    if (path == "/users")
        return FakeResponse::json(200,
                                  list(53, [](int i) { return person(i, i < 48 ? "Client" : "Coach"); }));
    if (path == "/cours/available")
        return FakeResponse::json(200, list(9, [](int i) {
                                      return QByteArray(R"({"id":)") + QByteArray::number(i + 1) +
                                             R"(,"societeId":1})";
                                  }));
    if (path == "/cours")
        return FakeResponse::json(200, list(7, [](int i) {
                                      return QByteArray(R"({"id":)") + QByteArray::number(i + 1) +
                                             R"(,"nom":"Pilates","societeId":1})";
                                  }));
    if (path == "/invoices") {
        const int limit =
            QUrlQuery(QUrl(QString::fromLatin1(r.target))).queryItemValue(QStringLiteral("limit")).toInt();
        return FakeResponse::json(200, list(std::min(23, limit > 0 ? limit : 23), [](int i) {
                                      return QByteArray(R"({"id":)") + QByteArray::number(i + 1) +
                                             R"(,"societeId":1,"clientId":101})";
                                  }));
    }
    if (path == "/typecours") {
        static const char *names[] = {"Yoga", "Pilates", "Boxe anglaise", "Cardio training", "Stretching",
                                      "Aquagym", "Zumba", "Cross training", "Méditation"};
        return FakeResponse::json(200, list(9, [](int i) {
                                      return QStringLiteral(R"({"id":%1,"nom":"%2","societeId":%3,"societeNom":"%4"})")
                                          .arg(i + 1)
                                          .arg(QString::fromUtf8(names[i]))
                                          .arg(i < 7 ? 1 : 2)
                                          .arg(i < 7 ? QStringLiteral("Studio Rose") : QStringLiteral("Studio Océan"))
                                          .toUtf8();
                                  }));
    }
    if (path == "/decomptes")
        return FakeResponse::json(200, list(11, [](int) {
                                      return QByteArray(
                                          R"({"societeId":1,"clientId":101,"typeCoursId":1,"quantite":2,"montant":12})");
                                  }));
    return FakeResponse::json(404, R"({"message":"Introuvable"})");
}

void signIn(const QString &role, bool withUpdate = false)
{
    offerUpdate = withUpdate;
    const qint64 exp = QDateTime::currentSecsSinceEpoch() + 3600;
    secure->values.insert(
        QStringLiteral("auth_token"),
        makeToken(QStringLiteral(R"({"id":101,"email":"camille.laurent@studio.fr","typeuser":"%1","exp":%2})")
                      .arg(role)
                      .arg(exp)
                      .toUtf8()));
    server->setHandler(studio);
    ThemeController::instance().reset();
}

// The whole window as the user sees it after signing in: the main frame opens
// the home screen and themes itself from the company.
QWidget *homeOf(const QString &role, bool withUpdate = false)
{
    signIn(role, withUpdate);
    return new MainApp();
}

// Waits until the main frame has put the home screen in place.
HomeScreen *awaitHome(MainApp *app)
{
    QElapsedTimer clock;
    clock.start();
    while (!qobject_cast<HomeScreen *>(app->navigation()->top()) && clock.elapsed() < 3000)
        QTest::qWait(10);
    return qobject_cast<HomeScreen *>(app->navigation()->top());
}

// A screen pushed over the signed-in home screen of a role.
QWidget *overHome(const QString &role, const std::function<Screen *()> &screen)
{
    auto *app = static_cast<MainApp *>(homeOf(role));
    awaitHome(app);
    app->navigation()->show(screen());
    return app;
}

// A member with every field the member form shows.
UserDto sampleMember(const QString &role = QStringLiteral("Client"))
{
    UserDto u;
    u.id = 101;
    u.nom = QStringLiteral("Laurent");
    u.prenom = QStringLiteral("Camille");
    u.email = QStringLiteral("camille.laurent@studio.fr");
    u.typeuser = role;
    u.gsm = QStringLiteral("+33 6 12 34 56 78");
    u.adresse = QStringLiteral("12 rue des Lilas");
    u.codePostal = QStringLiteral("69003");
    u.localite = QStringLiteral("Lyon");
    u.pays = QStringLiteral("France");
    u.color = QStringLiteral("#E91E63");
    u.emailPromoOk = true;
    return u;
}

SocieteDto sampleSociete()
{
    SocieteDto s;
    s.id = 1;
    s.nom = QStringLiteral("Studio Rose");
    s.email = QStringLiteral("contact@studio-rose.fr");
    s.numTva = QStringLiteral("FR12345678901");
    s.adresse = QStringLiteral("4 place Bellecour");
    s.codePostal = QStringLiteral("69002");
    s.localite = QStringLiteral("Lyon");
    s.pays = QStringLiteral("France");
    s.buttoncolor = QStringLiteral("#E91E63");
    s.nombremaxclient = 200;
    s.nbremaxcoach = 10;
    return s;
}

// A form screen with its tab `index` shown.
template <typename Form> Form *onTab(Form *form, const char *tabs, int index)
{
    if (auto *t = form->template findChild<QTabWidget *>(QLatin1String(tabs))) t->setCurrentIndex(index);
    return form;
}

// Two packs chosen once the prices have loaded: the help lines and totals show.
void fillPurchase(Screen *screen)
{
    QElapsedTimer clock;
    clock.start();
    while (!screen->findChild<ChoiceList *>(QStringLiteral("purchase.tarif.1")) && clock.elapsed() < 3000)
        QTest::qWait(10);
    const auto choose = [screen](int type, int entry, const QString &packs) {
        auto *tarif = screen->findChild<ChoiceList *>(QStringLiteral("purchase.tarif.%1").arg(type));
        if (!tarif) return;
        tarif->setCurrentIndex(entry);
        emit tarif->activated(entry);
        if (auto *q = screen->findChild<QLineEdit *>(QStringLiteral("purchase.quantite.%1").arg(type)))
            q->setText(packs);
    };
    choose(1, 1, QStringLiteral("2"));
    choose(2, 1, QStringLiteral("1"));
}

GalleryEntry entry(const QString &name, std::function<QWidget *()> factory, int settleMs = 900)
{
    // The home screen loads its claims, companies and four statistics first.
    return {name, std::move(factory), settleMs};
}

// A screen over the home screen loads after it.
constexpr int ScreenSettleMs = 1600;

} // namespace

void setHomeGalleryBackend(FakeHttpServer *httpServer, FakeSecureStore *secureStore)
{
    server = httpServer;
    secure = secureStore;
}

QList<GalleryEntry> homeGalleryEntries()
{
    QList<GalleryEntry> out;
    for (const char *role : {"SuperAdmin", "Admin", "Coach", "Client"}) {
        const QString r = QLatin1String(role);
        out << entry(QStringLiteral("home-") + r.toLower(), [r] { return homeOf(r); });
    }
    out << entry(QStringLiteral("home-update-offer"), [] { return homeOf(QStringLiteral("Admin"), true); });
    out << entry(QStringLiteral("home-switch-company"), [] {
        auto *app = static_cast<MainApp *>(homeOf(QStringLiteral("SuperAdmin")));
        if (HomeScreen *home = awaitHome(app)) {
            QTest::qWait(300); // the company list arrives first
            if (auto *action = home->findChild<QAction *>(QStringLiteral("home.switchSociete")))
                action->trigger();
        }
        return app;
    });
    out << entry(QStringLiteral("menu-admin-planning"), [] {
        return overHome(QStringLiteral("Admin"), [] {
            const ModuleMenu m = modulesForRole(Role::Admin).at(1);
            return new SuperSubMenuScreen(m.title, m.icon, m.entries);
        });
    });
    out << entry(QStringLiteral("menu-superadmin-administration"), [] {
        return overHome(QStringLiteral("SuperAdmin"), [] {
            const ModuleMenu m = modulesForRole(Role::SuperAdmin).back();
            return new SuperSubMenuScreen(m.title, m.icon, m.entries);
        });
    });
    out << entry(QStringLiteral("typecours-admin"),
                 [] { return overHome(QStringLiteral("Admin"), [] { return new TypeCoursListScreen(); }); },
                 ScreenSettleMs);
    out << entry(QStringLiteral("typecours-coach"),
                 [] { return overHome(QStringLiteral("Coach"), [] { return new TypeCoursListScreen(); }); },
                 ScreenSettleMs);
    out << entry(QStringLiteral("typecours-form"), [] {
        return overHome(QStringLiteral("Admin"), [] {
            TypeCoursDto type;
            type.id = 2;
            type.nom = QStringLiteral("Pilates");
            type.societeId = 1;
            return new TypeCoursFormScreen(type);
        });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("members-admin"),
                 [] { return overHome(QStringLiteral("Admin"), [] { return new MembersScreen(); }); },
                 ScreenSettleMs);
    out << entry(QStringLiteral("member-form"), [] {
        return overHome(QStringLiteral("Admin"), [] { return new MemberFormScreen(sampleMember()); });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("member-form-new"), [] {
        return overHome(QStringLiteral("Admin"), [] { return new MemberFormScreen(std::nullopt, 1); });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("member-form-coach-readonly"), [] {
        return overHome(QStringLiteral("Coach"),
                        [] { return new MemberFormScreen(sampleMember(QStringLiteral("Admin"))); });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("member-balances"), [] {
        return overHome(QStringLiteral("Admin"), [] {
            return onTab(new MemberFormScreen(sampleMember()), "memberForm.tabs", 1);
        });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("coachs-admin"),
                 [] { return overHome(QStringLiteral("Admin"), [] { return new CoachsListScreen(); }); },
                 ScreenSettleMs);
    out << entry(QStringLiteral("coach-form"), [] {
        return overHome(QStringLiteral("Admin"), [] {
            UserDto coach = sampleMember(QStringLiteral("Coach"));
            coach.backcolor = QStringLiteral("#1E88E5");
            coach.fontcolor = QStringLiteral("#FFFFFF");
            return new CoachFormScreen(coach);
        });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("users-superadmin"),
                 [] { return overHome(QStringLiteral("SuperAdmin"), [] { return new UsersListScreen(); }); },
                 ScreenSettleMs);
    out << entry(QStringLiteral("user-form"), [] {
        return overHome(QStringLiteral("SuperAdmin"), [] { return new UserFormScreen(sampleMember()); });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("societes-superadmin"),
                 [] { return overHome(QStringLiteral("SuperAdmin"), [] { return new SocietesListScreen(); }); },
                 ScreenSettleMs);
    out << entry(QStringLiteral("societe-form-superadmin"), [] {
        return overHome(QStringLiteral("SuperAdmin"), [] { return new SocieteFormScreen(sampleSociete()); });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("societe-form-admin"), [] {
        return overHome(QStringLiteral("Admin"), [] { return new SocieteFormScreen(sampleSociete()); });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("societe-members"), [] {
        return overHome(QStringLiteral("Admin"), [] {
            return onTab(new SocieteFormScreen(sampleSociete()), "societeForm.tabs", 1);
        });
    }, ScreenSettleMs);
    out << entry(
        QStringLiteral("purchase-credits"),
        [] {
            return overHome(QStringLiteral("Admin"), [] {
                UserDto m = sampleMember();
                m.id = 102;
                return new PurchaseCreditsScreen(1, m);
            });
        },
        ScreenSettleMs);
    out << entry(
        QStringLiteral("purchase-credits-filled"),
        [] {
            UserDto m = sampleMember();
            m.id = 102;
            auto *screen = new PurchaseCreditsScreen(1, m);
            QWidget *app = overHome(QStringLiteral("Admin"), [screen] { return screen; });
            fillPurchase(screen);
            return app;
        },
        ScreenSettleMs);
    out << entry(
        QStringLiteral("decomptes-history"),
        [] {
            return overHome(QStringLiteral("Admin"), [] {
                UserDto m = sampleMember();
                m.id = 102;
                return new MemberDecomptesHistoryScreen(1, m, invoiceParamsDialog());
            });
        },
        ScreenSettleMs);
    // As it will show once the invoice dialog is part of the build: boxes on
    // the purchases not invoiced yet, one chosen.
    out << entry(
        QStringLiteral("decomptes-history-invoicing"),
        [] {
            UserDto m = sampleMember();
            m.id = 102;
            auto *screen = new MemberDecomptesHistoryScreen(
                1, m,
                [](QWidget *, int) -> QCoro::Task<std::optional<InvoiceParams>> { co_return std::nullopt; });
            QWidget *app = overHome(QStringLiteral("Admin"), [screen] { return screen; });
            QElapsedTimer clock;
            clock.start();
            while (screen->model()->state() != ListModelBase::State::Rows && clock.elapsed() < 3000)
                QTest::qWait(10);
            const QRect box = screen->table()->actionRect(3, QStringLiteral("select"));
            if (!box.isEmpty())
                QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, box.center());
            return app;
        },
        ScreenSettleMs);
    out << entry(
        QStringLiteral("decomptes-history-member"),
        [] {
            return overHome(QStringLiteral("Client"), [] {
                UserDto m = sampleMember();
                m.id = 101;
                return new MemberDecomptesHistoryScreen(1, m);
            });
        },
        ScreenSettleMs);
    out << entry(QStringLiteral("settings"),
                 [] { return overHome(QStringLiteral("Admin"), createSettingsScreen); });
    out << entry(QStringLiteral("connection-info"),
                 [] { return overHome(QStringLiteral("Admin"), [] { return new ConnectionInfoScreen(); }); });
    return out;
}
