/*
 * Builds the gallery entries for the invoice screens and feeds them fixed JSON.
 * invoicesGalleryEntries first registers invoicesAnswer, which picks a record by request path,
 * then returns a list of named entries. Each entry holds a builder that puts a screen over the
 * home screen of a role through galleryOverHome, so no screen exists until its builder runs. The
 * two dialog entries go further and drive their screen with clicks, timers and typed text. The ids
 * in the records, the paths and the screen arguments must agree.
 */
#include "invoices_gallery.h"

#include "fake_http_server.h"
#include "home_gallery.h"
#include "view/billing/invoice_detail_screen.h"
#include "view/billing/invoice_params_dialog.h"
#include "view/billing/invoices_list_screen.h"
#include "view/billing/member_decomptes_history_screen.h"
#include "view/billing/member_invoices_screen.h"
#include "widgets/data_table.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// A season of the studio's invoices: made out to members by the studio or by
// a coach, one without number, one without date.
const QByteArray Invoices =
    R"([{"id":12,"societeId":1,"clientId":102,"JNL":"VEN","NUMBER":2026041,"issuerName":"Studio Rose",
         "THIRDNAME":"Camille Laurent","DATE":"2026-11-02T10:15:00","TOPAY":96.8},
        {"id":13,"societeId":1,"clientId":103,"JNL":"VEN","NUMBER":2026042,"issuerName":"Julie Moreau",
         "issuerIsCoach":true,"facturantType":"coach","facturantId":149,"THIRDNAME":"Hugo Bernard",
         "DATE":"2026-11-18T16:40:00","TOPAY":54.45},
        {"id":14,"societeId":1,"clientId":104,"JNL":"VEN","NUMBER":2026043,"issuerName":"Studio Rose",
         "THIRDNAME":"Léa Petit","DATE":"2026-12-01T09:00:00","TOPAY":72.48},
        {"id":15,"societeId":1,"clientId":105,"JNL":"VEN","issuerName":"Studio Rose",
         "THIRDNAME":"Nathan Roux","DATE":"2026-12-05T11:30:00","TOPAY":1210},
        {"id":16,"societeId":1,"clientId":102,"JNL":"VEN","NUMBER":2026044,"issuerName":"Studio Rose",
         "THIRDNAME":"Camille Laurent","TOPAY":12.1}])";

// Invoice 12 with its lines: two packs at 21 % and one line without rate.
const QByteArray Invoice12 =
    R"({"id":12,"societeId":1,"clientId":102,"JNL":"VEN","NUMBER":2026041,"issuerName":"Studio Rose",
        "facturantType":"societe","facturantId":1,"THIRDNAME":"Camille Laurent",
        "THIRDADDR":"12 rue des Lilas","THIRDZIP":"69003","THIRCITY":"Lyon","THIRDCOUNT":"France",
        "DATE":"2026-11-02T10:15:00","BASE1":80,"VATPC1":21,"VATAMT1":16.8,"TOPAY":96.8,
        "lines":[{"id":1,"docHeadId":12,"ARTNAME":"Carte 10 cours — Pilates","QTY":1,"UNITPRICE":66.12,
                  "VATPC":21,"AMOUNT":66.12,"AMTVATINC":80},
                 {"id":2,"docHeadId":12,"ARTNAME":"Séance d'essai","QTY":2,"UNITPRICE":5.79,"VATPC":21,
                  "AMOUNT":11.57,"AMTVATINC":14},
                 {"id":3,"docHeadId":12,"ARTNAME":"Serviette","QTY":1,"UNITPRICE":2.8,"AMOUNT":2.8,
                  "AMTVATINC":2.8}]})";

// The coach's invoice: 45 at 21 % gives 45 × 1.21 = 54.45, the same TOPAY as entry 13 of the list.
// Its facturantId 149 is the id of the Coach record below.
const QByteArray Invoice13 =
    R"({"id":13,"societeId":1,"clientId":103,"JNL":"VEN","NUMBER":2026042,"issuerName":"Julie Moreau",
        "issuerIsCoach":true,"facturantType":"coach","facturantId":149,"THIRDNAME":"Hugo Bernard",
        "THIRDZIP":"69007","THIRCITY":"Lyon","DATE":"2026-11-18T16:40:00","TOPAY":54.45,
        "lines":[{"id":4,"docHeadId":13,"ARTNAME":"Coaching individuel","QTY":1,"UNITPRICE":45,
                  "VATPC":21,"AMOUNT":45,"AMTVATINC":54.45}]})";

// The issuer of invoice 12, whose facturantType is societe and facturantId 1.
const QByteArray Studio =
    R"({"id":1,"nom":"Studio Rose","adresse":"4 place Bellecour","codePostal":"69002","localite":"Lyon",
        "pays":"France","email":"contact@studio-rose.fr","gsm":"+33 4 78 00 00 00",
        "siteWeb":"studio-rose.fr","numTva":"FR12345678901"})";

// The issuer of invoice 13. The key here is numeroTva where the studio record has numTva, so the
// two records can't share one shape.
const QByteArray Coach =
    R"({"id":149,"nom":"Moreau","prenom":"Julie","email":"julie.moreau@studio.fr","typeuser":"Coach",
        "adresse":"8 quai Saint-Vincent","codePostal":"69001","localite":"Lyon","gsm":"+33 6 98 76 54 32",
        "numeroTva":"FR98765432109"})";

// Answers by path alone, and an empty optional leaves the request to the studio's own answers. A
// new invoice id needs both a record above and a line here.
std::optional<FakeResponse> invoicesAnswer(const RecordedRequest &r)
{
    // The query is cut off before comparing, so "/invoices?x=1" is matched as "/invoices". The
    // comparisons are exact, which is why their order doesn't matter.
    const QByteArray path = r.target.split('?').first();
    if (path == "/invoices") return FakeResponse::json(200, Invoices);
    if (path == "/invoices/12") return FakeResponse::json(200, Invoice12);
    if (path == "/invoices/13") return FakeResponse::json(200, Invoice13);
    // One above 2026044, the highest NUMBER in the list; raise it when adding a later invoice.
    if (path == "/invoices/next-number") return FakeResponse::json(200, R"({"number":2026045})");
    if (path == "/societes/1") return FakeResponse::json(200, Studio);
    if (path == "/users/149") return FakeResponse::json(200, Coach);
    return std::nullopt;
}

// Must stay above the last timer used below: the invalid-parameters entry fills its dialog at 1200
// ms, which leaves 400 ms.
constexpr int SettleMs = 1600;

// Role and screen factory are captured by value because the builder runs after this function has
// returned.
GalleryEntry over(const QString &name, const QString &role, std::function<Screen *()> screen)
{
    return {name, [role, screen] { return galleryOverHome(role, screen); }, SettleMs};
}

} // namespace

QList<GalleryEntry> invoicesGalleryEntries()
{
    // Done while the list is being built, so the answers are in place before any of these builders
    // can run. Each call of this function registers them once more.
    addGalleryAnswers(invoicesAnswer);
    QList<GalleryEntry> out;
    out << over(QStringLiteral("invoices-admin"), QStringLiteral("Admin"),
                [] { return new InvoicesListScreen(); });
    out << over(QStringLiteral("invoices-coach"), QStringLiteral("Coach"),
                [] { return new InvoicesListScreen(); });
    out << over(QStringLiteral("member-invoices"), QStringLiteral("Client"),
                [] { return new MemberInvoicesScreen(); });
    // The same screen as the entry before, opened under the Coach role instead of Client.
    out << over(QStringLiteral("member-invoices-refused"), QStringLiteral("Coach"),
                [] { return new MemberInvoicesScreen(); });
    // 12 and 13 are the only invoices with a detail answer in invoicesAnswer.
    out << over(QStringLiteral("invoice-detail"), QStringLiteral("Admin"),
                [] { return new InvoiceDetailScreen(12); });
    out << over(QStringLiteral("invoice-detail-coach"), QStringLiteral("Coach"),
                [] { return new InvoiceDetailScreen(13); });
    // The credit history as staff invoice from it: two purchases chosen, the
    // dialog open with the next number proposed.
    out << GalleryEntry{
        QStringLiteral("invoice-params-dialog"),
        [] {
            // Client 102 is Camille Laurent, the member that invoices 12 and 16 are made out to.
            UserDto m;
            m.id = 102;
            m.nom = QStringLiteral("Laurent");
            m.prenom = QStringLiteral("Camille");
            m.email = QStringLiteral("camille.laurent@studio.fr");
            m.typeuser = QStringLiteral("Client");
            // Created ahead of galleryOverHome because the steps below need the pointer; the
            // factory hands over this one screen instead of making a new one.
            auto *screen = new MemberDecomptesHistoryScreen(1, m, invoiceParamsDialog());
            QWidget *app = galleryOverHome(QStringLiteral("Admin"), [screen] { return screen; });
            QElapsedTimer clock;
            clock.start();
            // The rows arrive through the event loop, which qWait keeps running in 10 ms steps.
            // After 3 seconds the wait ends anyway, and the steps below go on with what is there.
            while (screen->model()->state() != ListModelBase::State::Rows && clock.elapsed() < 3000)
                QTest::qWait(10);
            // Row indexes count from 0, so these are the fourth and sixth rows of the table.
            for (int row : {3, 5}) {
                // The cell has no widget to click, so the mouse event goes to the viewport at the
                // centre of the action's rectangle. An empty rectangle skips the row.
                const QRect box = screen->table()->actionRect(row, QStringLiteral("select"));
                if (!box.isEmpty())
                    QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, box.center());
            }
            // Triggered after the clicks, so that the dialog opens on the rows chosen. Without
            // such an action the entry shows the history alone.
            if (auto *create = screen->findChild<QAction *>(QStringLiteral("decomptes.create")))
                create->trigger();
            return app;
        },
        SettleMs};
    // What the dialog says of a number and a rate that do not read.
    out << GalleryEntry{QStringLiteral("invoice-params-invalid"),
                        [] {
                            return galleryOverHome(QStringLiteral("Admin"), [] {
                                auto *screen = new Screen(QStringLiteral("Historique"));
                                // The screen is the context of both timers, so neither fires once
                                // it is destroyed. The dialog opens at 600 ms and is filled at
                                // 1200 ms; keep that order.
                                QTimer::singleShot(600, screen, [screen] {
                                    // The screen is passed as a parameter and not captured:
                                    // parameters are copied into the coroutine frame, while the
                                    // lambda object and its captures may be gone when the
                                    // coroutine resumes.
                                    screen->run([](Screen *over) -> QCoro::Task<> {
                                        co_await InvoiceParamsDialog::ask(over, 1);
                                    }(screen));
                                });
                                QTimer::singleShot(1200, screen, [screen] {
                                    // Found by type among the screen's descendants; if the dialog
                                    // isn't open yet, the entry stays without it.
                                    auto *dialog = screen->findChild<InvoiceParamsDialog *>();
                                    if (!dialog) return;
                                    dialog->findChild<QLineEdit *>(QStringLiteral("invoiceParams.number"))
                                        ->setText(QStringLiteral("12a"));
                                    dialog->findChild<QLineEdit *>(QStringLiteral("invoiceParams.vat"))
                                        ->setText(QStringLiteral("vingt"));
                                    // Runs the check directly, after both texts are set, with no
                                    // button pressed.
                                    dialog->validate();
                                });
                                return screen;
                            });
                        },
                        SettleMs};
    return out;
}
