/*
 * Makes the PDF of a training plan: a table of exercises with their times, and the total below.
 * build() reads the company, its logo and the coach, then passes what it got to render(), which
 * does no reading and lays out whatever is there. Each missing piece only drops its own text or
 * picture. The page flow, the repeated header and the table breaks come from pdf::render().
 */
#include "pdf/plan_pdf.h"

#include "pdf/invoice_payload.h"
#include "pdf/pdf_layout.h"
#include "services/users_service.h"

#include <QDebug>
#include <QImage>

namespace {

using namespace pdf;

BlockPtr planHeader(const std::optional<SocieteDto> &societe, const QImage &logo, const QString &coachName)
{
    QStringList lines;
    if (societe) {
        lines << societe->nom;
        const QString address =
            invoicetext::addressLine(societe->adresse, societe->codePostal, societe->localite);
        if (!address.trimmed().isEmpty()) lines << address;
        if (societe->email && !societe->email->isEmpty())
            lines << QStringLiteral("Email: ") + *societe->email;
        if (societe->gsm && !societe->gsm->isEmpty()) lines << QStringLiteral("GSM: ") + *societe->gsm;
    }
    std::vector<RowCell> left;
    // The logo and the space after it are fixed columns of 64 and 8 points, added only when there
    // is a picture; otherwise the company's text starts at the left edge.
    if (!logo.isNull()) {
        left.push_back({picture(logo, 64, 64), 64});
        left.push_back({space(0), 8});
    }
    // first() needs a line to exist, so a company that was not read is replaced by an empty block.
    // That block still holds the left half, keeping the coach on the right.
    BlockPtr company =
        lines.isEmpty() ? space(0) : column({text(lines.first(), {.bold = true}), text(lines.mid(1))});
    left.push_back({company});
    const BlockPtr coach = column({text(QStringLiteral("Coach"), {.bold = true, .align = Qt::AlignRight}),
                                   text(coachName, {.align = Qt::AlignRight})});
    return column(
        {row({{row(std::move(left), 0, VAlign::Center)}, {coach}}, 16, VAlign::Center), rule(8, 0)});
}

} // namespace

// The pause counts with every repetition: 1.5 minutes and a pause of 0.5, 5 times in 3 series,
// make (1.5 + 0.5) * 5 * 3 = 30. A missing time counts as 0 and a missing repetition or series
// count as 1, so a line without counts is done once.
double PlanPdfBuilder::lineMinutes(const PlanExerciceDto &line)
{
    return (line.dureeMinutes.value_or(0) + line.pauseMinutes.value_or(0)) * line.repetitions.value_or(1) *
           line.series.value_or(1);
}

QByteArray PlanPdfBuilder::render(const PlanDto &plan, const std::vector<PlanExerciceDto> &lines,
                                  const std::optional<SocieteDto> &societe, const QByteArray &logo,
                                  const QString &coachName)
{
    // Bytes that cannot be decoded also give a null image, which the header treats as no logo.
    const QImage image = logo.isEmpty() ? QImage() : QImage::fromData(logo);
    const BlockPtr header = planHeader(societe, image, coachName);

    std::vector<QStringList> rows;
    rows.reserve(lines.size());
    double total = 0;
    int position = 0;
    for (const PlanExerciceDto &line : lines) {
        const double minutes = lineMinutes(line);
        // Adds the minutes before amount() rounds them for display.
        total += minutes;
        // The cells must follow the order of the columns below. The last one is empty and prints
        // as a blank box under "OK".
        rows.push_back({QString::number(++position), line.titre, amount(line.dureeMinutes.value_or(0)),
                        QString::number(line.repetitions.value_or(1)),
                        QString::number(line.series.value_or(1)), amount(line.pauseMinutes.value_or(0)),
                        amount(minutes), QString()});
    }
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment centre = Qt::AlignHCenter;
    // The numbers are shares of the width and add up to 9.9, so "Exercice" with 4 gets about 221
    // of the default 547.28 points.
    const BlockPtr linesTable = table({{QStringLiteral("#"), 0.5, right},
                                       {QStringLiteral("Exercice"), 4},
                                       {QStringLiteral("Durée (min)"), 1.1, right},
                                       {QStringLiteral("Rép"), 0.6, right},
                                       {QStringLiteral("Séries"), 0.7, right},
                                       {QStringLiteral("Pause (min)"), 1.1, right},
                                       {QStringLiteral("Temps exo (min)"), 1.4, right},
                                       {QStringLiteral("OK"), 0.5, centre}},
                                      std::move(rows), TableStyle{.padLeft = 3, .padRight = 3});

    Document doc;
    doc.title = QStringLiteral("Plan: ") + plan.nom;
    // The header does not depend on the page number, so one shared block serves every page. No
    // footer is set, and the body may run down to the margin.
    doc.header = [header](int, int) { return header; };
    doc.body.push_back(space(8));
    doc.body.push_back(text(QStringLiteral("Plan: ") + plan.nom, {.size = 14, .bold = true}));
    if (!coachName.isEmpty()) doc.body.push_back(text(QStringLiteral("Coach: ") + coachName));
    doc.body.push_back(space(12));
    doc.body.push_back(linesTable);
    // In one column, the space and the total move to the next page together.
    doc.body.push_back(column({space(12), text(QStringLiteral("Temps total (min): ") + amount(total),
                                               {.size = 12, .bold = true, .align = Qt::AlignRight})}));
    // The prefix is needed: inside this class a plain render would find the member function
    // instead.
    return pdf::render(doc);
}

QCoro::Task<QByteArray> PlanPdfBuilder::build(PlanDto plan, std::vector<PlanExerciceDto> lines)
{
    std::optional<SocieteDto> societe;
    QByteArray logo;
    QString coachName;
    // Each read has its own try, so that a failed one is logged and the next still runs; the plan
    // is printed even if all three fail.
    try {
        SocietesService societes;
        societe = co_await societes.getById(plan.societeId);
    } catch (const std::exception &e) {
        qDebug() << "[PlanPdf] company" << plan.societeId << "not read:" << e.what();
    }
    try {
        SocietesService logos;
        const std::optional<QByteArray> bytes = co_await logos.getLogo(plan.societeId);
        if (bytes) logo = *bytes;
    } catch (const std::exception &e) {
        qDebug() << "[PlanPdf] logo not read:" << e.what();
    }
    if (plan.coachId) {
        try {
            UsersService users;
            const UserDto coach = co_await users.getById(*plan.coachId);
            coachName = invoicetext::coachName(coach);
        } catch (const std::exception &e) {
            qDebug() << "[PlanPdf] coach" << *plan.coachId << "not read:" << e.what();
        }
    }
    co_return render(plan, lines, societe, logo, coachName);
}
