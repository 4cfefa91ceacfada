#pragma once
// What a step is measured against: an outside reference run in turn with ours in the same process,
// so that both see the same load and the ratio, not a time, is the result.

#include "platform/report/Document.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <vector>

namespace referencia {

inline double mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Rounds of ours and the reference, one after the other; reported as the medians of each (ms, wall
// and the process's CPU) and the median of the rounds' ratios (`razon`, ours / reference, wall).
struct Alternancia {
    std::vector<double> nuestro, ref, nuestroCpu, refCpu;

    // Times one round of each; false when either fails.
    template <class Nuestro, class Ref> bool ronda(Nuestro &&n, Ref &&r)
    {
        const auto mide = [](auto &&paso, std::vector<double> &wall, std::vector<double> &cpu) {
            QElapsedTimer t;
            const std::clock_t c = std::clock();
            t.start();
            const bool ok = paso();
            wall.push_back(double(t.nsecsElapsed()) / 1e6);
            cpu.push_back(double(std::clock() - c) * 1000 / CLOCKS_PER_SEC);
            return ok;
        };
        const bool okN = mide(n, nuestro, nuestroCpu);
        const bool okR = mide(r, ref, refCpu);
        return okN && okR;
    }

    void reporta(benchmark::State &state, const char *nombreRef) const
    {
        std::vector<double> razones;
        for (size_t i = 0; i < nuestro.size(); ++i)
            if (ref[i] > 0)
                razones.push_back(nuestro[i] / ref[i]);
        state.counters["nuestro_ms"] = mediana(nuestro);
        state.counters[nombreRef] = mediana(ref);
        state.counters["razon"] = mediana(razones);
        state.counters["nuestro_cpu_ms"] = mediana(nuestroCpu);
        state.counters["ref_cpu_ms"] = mediana(refCpu);
    }
};

// The bytes each picture of `doc` was decoded from, in the order the pages place them: for every
// picture, the one of `fuentes` that decodes to it. Nothing when a picture comes from none of them.
inline std::optional<QList<QByteArray>> fuentesImagenes(const platform::report::Document &doc,
                                                        const QList<QByteArray> &fuentes)
{
    QList<QImage> decodificadas;
    for (const QByteArray &f : fuentes)
        decodificadas << QImage::fromData(f);
    QList<QByteArray> out;
    for (const auto &pagina : doc.pages)
        for (const auto &i : pagina.items) {
            if (i.type != platform::report::PageItem::Type::Image)
                continue;
            const qsizetype k = decodificadas.indexOf(i.image);
            if (k < 0 || i.image.isNull())
                return std::nullopt;
            out << fuentes.at(k);
        }
    return out;
}

// The floor of a PDF: a bare QPdfWriter and QPainter drawing the texts (with their backgrounds and
// borders), lines, boxes (filled, rounded) and pictures a report placed, with none of the report's work (no
// data, no layout, no checks, no safe file). Each picture is decoded here from `imagenes` (fuentesImagenes),
// the bytes the report decoded it from, as the report decodes its own each time it prints.
inline bool pdfMinimo(const platform::report::Document &doc, const QList<QByteArray> &imagenes,
                      const QString &archivo)
{
    QPdfWriter w(archivo);
    w.setResolution(1440);
    w.setPageSize(QPageSize(QPageSize::Letter));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p;
    if (!p.begin(&w))
        return false;
    qsizetype imagen = 0;
    for (int n = 0; n < doc.pages.size(); ++n) {
        if (n > 0)
            w.newPage();
        if (!doc.watermark.isNull()) {
            const QSizeF s = QSizeF(doc.watermark.size()) * 15;
            p.drawImage(
                QRectF(QPointF((doc.paper.width() - s.width()) / 2, (doc.paper.height() - s.height()) / 2),
                       s),
                doc.watermark);
        }
        for (const auto &i : doc.pages.at(n).items) {
            using T = platform::report::PageItem::Type;
            switch (i.type) {
            case T::Text:
                if (i.back.isValid())
                    p.fillRect(i.rect, i.back);
                p.setFont(i.font);
                p.setPen(i.fore);
                for (const auto &l : i.lines)
                    p.drawText(QPointF(i.rect.left() + l.x, i.rect.top() + l.baseline), l.text);
                if (i.border) {
                    p.setPen(QPen(Qt::black, 15));
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(i.rect);
                }
                break;
            case T::Line:
                p.setPen(QPen(Qt::black, i.penWidth));
                p.drawLine(i.line());
                break;
            case T::Rect:
                p.setPen(QPen(Qt::black, i.penWidth));
                p.setBrush(i.back.isValid() ? QBrush(i.back) : QBrush(Qt::NoBrush));
                if (i.rounded)
                    p.drawRoundedRect(i.rect, 150, 150);
                else
                    p.drawRect(i.rect);
                break;
            case T::Image: {
                if (imagen >= imagenes.size())
                    return false;
                const QImage decodificada = QImage::fromData(imagenes.at(imagen++));
                if (decodificada.isNull())
                    return false;
                p.drawImage(i.rect, decodificada);
                break;
            }
            }
        }
    }
    return p.end();
}

} // namespace referencia
