#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPdfDocument>
#include <QStringList>
#include <QTest>
#include <memory>

// A produced PDF read back as a reader sees it: its pages, the text of each
// (white space folded to single spaces) and a page drawn as a picture.
struct ReadPdf
{
    QByteArray bytes;
    std::unique_ptr<QBuffer> buffer;
    std::unique_ptr<QPdfDocument> document = std::make_unique<QPdfDocument>();

    explicit ReadPdf(QByteArray data) : bytes(std::move(data)), buffer(std::make_unique<QBuffer>(&bytes))
    {
        buffer->open(QIODevice::ReadOnly);
        document->load(buffer.get());
        QTest::qWaitFor([this] { return document->status() != QPdfDocument::Status::Loading; }, 5000);
    }
    bool ok() const { return document->status() == QPdfDocument::Status::Ready; }
    int pages() const { return document->pageCount(); }
    QString text(int page) const { return document->getAllText(page).text().simplified(); }
    QString allText() const
    {
        QStringList out;
        for (int p = 0; p < pages(); ++p)
            out << text(p);
        return out.join(u' ');
    }
    // Whether the page shows about `colour` at (x, y) points: rendering
    // rounds channels by a step or two.
    bool showsColour(int page, int x, int y, const QColor &colour) const
    {
        const QColor c = image(page).pixelColor(x, y);
        return qAbs(c.red() - colour.red()) < 8 && qAbs(c.green() - colour.green()) < 8 &&
               qAbs(c.blue() - colour.blue()) < 8;
    }
    // The page at one pixel per point.
    QImage image(int page) const
    {
        const QSizeF points = document->pagePointSize(page);
        return document->render(page, points.toSize());
    }
};
