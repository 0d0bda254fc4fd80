// The member form is every role's "Mon profil" and the server replaces the whole
// record on an update: what a save sends back must be what was loaded, key for key,
// and a refused save must keep the form and what was typed in it.
#include "test_env.h"
#include "view/people/member_form_screen.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

namespace {

// A member with every key of the record set, none at its default.
const QByteArray FullMember = R"({"id":11,"nom":"Dupont","prenom":"Marc","email":"marc@nord.be",
    "gsm":"0470 12 34 56","telephone":"02 123 45 67","numeroTva":"BE0123456789",
    "adresse":"Rue Haute 1\nBoîte 3","codePostal":"1000","localite":"Bruxelles","pays":"Belgique",
    "color":"#1E88E5","colorFont":"#FFFFFF","iban":"BE68539007547034","bic":"GKCCBEBB",
    "banqueNom":"Belfius","raisonSociale":"Dupont SRL","emailPromoOk":true,"typeuser":"Client",
    "insleep":true,"backcolor":"#336699","fontcolor":"#000000","codeJournal":"VEN2",
    "nombrePlanAchete":2})";

struct Fixture
{
    TestEnv env;
    NavigationStack stack;
    // Guarded: a form that closed when it should not have must fail the test, not crash it.
    QPointer<MemberFormScreen> form;
    int putStatus = 200;

    Fixture(int signedIn, const QString &role)
    {
        env.signIn(signedIn, role);
        env.server->setHandler([this](const RecordedRequest &r) {
            if (r.method == "GET" && r.target == "/users/11/avatar") return FakeResponse::json(404, "{}");
            if (r.method == "GET" && r.target == "/typecours") return FakeResponse::json(200, "[]");
            if (r.method == "GET" && r.target.startsWith("/decomptes")) return FakeResponse::json(200, "[]");
            if (r.method == "PUT" && r.target == "/users/11")
                return putStatus == 200
                           ? FakeResponse::json(200, r.body)
                           : FakeResponse::json(putStatus, R"({"message":"Adresse e-mail déjà utilisée"})");
            return FakeResponse::json(404, "{}");
        });
        stack.resize(1100, 800);
        stack.show(new Screen(QStringLiteral("Accueil")));
        stack.QWidget::show();
        form = new MemberFormScreen(UserDto::fromJson(Json::parse(FullMember.toStdString())), std::nullopt);
        stack.push(form);
    }
    template <typename T = QLineEdit> T *field(const char *key) const
    {
        return form->findChild<T *>(QStringLiteral("memberForm.") + QLatin1String(key));
    }
    QList<RecordedRequest> puts() const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : env.server->requests())
            if (r.method == "PUT") out << r;
        return out;
    }
    // The keys where `sent` differs from `expected`, each with both values.
    static QStringList differences(const Json &sent, const Json &expected)
    {
        QStringList out;
        for (const auto &[key, value] : expected.items())
            if (!sent.contains(key) || sent.at(key) != value)
                out << QString::fromStdString(key + ": sent " +
                                              (sent.contains(key) ? sent.at(key).dump() : "nothing") +
                                              ", loaded " + value.dump());
        for (const auto &[key, value] : sent.items())
            if (!expected.contains(key))
                out << QString::fromStdString(key + ": sent " + value.dump() + ", not loaded");
        return out;
    }
};

} // namespace

class TestMemberFormRoundtrip : public QObject
{
    Q_OBJECT
private slots:
    void anUntouchedSaveSendsBackWhatWasLoaded_data()
    {
        QTest::addColumn<int>("signedIn");
        QTest::addColumn<QString>("role");
        // The member himself cannot change his role or his sleep switch: they go back all the same.
        QTest::newRow("Mon profil") << 11 << QStringLiteral("Client");
        QTest::newRow("a coach") << 5 << QStringLiteral("Coach");
        QTest::newRow("an administrator") << 5 << QStringLiteral("Admin");
    }
    void anUntouchedSaveSendsBackWhatWasLoaded()
    {
        QFETCH(int, signedIn);
        QFETCH(QString, role);
        Fixture f(signedIn, role);
        QTRY_VERIFY(f.form->isEditable());
        f.form->saveAction()->trigger();
        QTRY_COMPARE(f.stack.depth(), 1);
        QCOMPARE(f.stack.notices()->history(), QStringList{QStringLiteral("Membre mis à jour")});
        QCOMPARE(f.puts().size(), 1);
        const QStringList differences = Fixture::differences(Json::parse(f.puts().first().body.toStdString()),
                                                             Json::parse(FullMember.toStdString()));
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral("\n"))));
    }

    // A refused update leaves the user in his form with what he typed, ready to try
    // again; the next save sends the same.
    void aRefusedUpdateKeepsTheFormAndItsValues()
    {
        Fixture f(11, QStringLiteral("Client"));
        QTRY_VERIFY(f.form->isEditable());
        f.putStatus = 409;
        f.field("prenom")->clear();
        QTest::keyClicks(f.field("prenom"), QStringLiteral("Marcel"));
        f.field("email")->clear();
        QTest::keyClicks(f.field("email"), QStringLiteral("marcel@nord.be"));
        f.form->saveAction()->trigger();
        QTRY_COMPARE(f.stack.notices()->history(), QStringList{QStringLiteral("Mise à jour échouée (409)")});
        QCOMPARE(f.stack.top(), f.form.data());
        QTRY_VERIFY(f.form && f.form->saveAction()->isEnabled());
        QCOMPARE(f.stack.top(), f.form.data());
        QCOMPARE(f.field("prenom")->text(), QStringLiteral("Marcel"));
        QCOMPARE(f.field("email")->text(), QStringLiteral("marcel@nord.be"));
        QCOMPARE(f.field("gsm")->text(), QStringLiteral("0470 12 34 56"));
        QCOMPARE(f.field<QPlainTextEdit>("adresse")->toPlainText(), QStringLiteral("Rue Haute 1\nBoîte 3"));

        f.putStatus = 200;
        f.form->saveAction()->trigger();
        QTRY_COMPARE(f.stack.depth(), 1);
        QCOMPARE(f.stack.notices()->history(), (QStringList{QStringLiteral("Mise à jour échouée (409)"),
                                                            QStringLiteral("Membre mis à jour")}));
        QCOMPARE(f.puts().size(), 2);
        QCOMPARE(f.puts().at(1).body, f.puts().at(0).body);
        Json expected = Json::parse(FullMember.toStdString());
        expected["prenom"] = "Marcel";
        expected["email"] = "marcel@nord.be";
        const QStringList differences =
            Fixture::differences(Json::parse(f.puts().at(1).body.toStdString()), expected);
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral("\n"))));
    }
};

QTEST_MAIN(TestMemberFormRoundtrip)
#include "tst_member_form_roundtrip.moc"
