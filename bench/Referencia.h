#pragma once
// What a step is measured against: an outside reference run in turn with ours in the same process,
// so that both see the same load and the ratio, not a time, is the result.

#include "platform/report/Document.h"

#include <QElapsedTimer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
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

// Rounds of ours and the reference, one after the other; reported as the medians of each (ms) and
// the median of the rounds' ratios (`razon`, ours / reference).
struct Alternancia {
    std::vector<double> nuestro, ref;

    // Times one round of each; false when either fails.
    template <class Nuestro, class Ref> bool ronda(Nuestro &&n, Ref &&r)
    {
        QElapsedTimer t;
        t.start();
        const bool okN = n();
        nuestro.push_back(double(t.nsecsElapsed()) / 1e6);
        t.start();
        const bool okR = r();
        ref.push_back(double(t.nsecsElapsed()) / 1e6);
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
    }
};

// The floor of a PDF: a bare QPdfWriter and QPainter drawing the texts, lines, boxes and pictures a
// report placed, with none of the report's work (no data, no layout, no checks, no safe file).
inline bool pdfMinimo(const platform::report::Document &doc, const QString &archivo)
{
    QPdfWriter w(archivo);
    w.setResolution(1440);
    w.setPageSize(QPageSize(QPageSize::Letter));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p;
    if (!p.begin(&w))
        return false;
    for (int n = 0; n < doc.pages.size(); ++n) {
        if (n > 0)
            w.newPage();
        for (const auto &i : doc.pages.at(n).items) {
            using T = platform::report::PageItem::Type;
            switch (i.type) {
            case T::Text:
                p.setFont(i.font);
                p.setPen(i.fore);
                for (const auto &l : i.lines)
                    p.drawText(QPointF(i.rect.left() + l.x, i.rect.top() + l.baseline), l.text);
                break;
            case T::Line:
                p.setPen(QPen(Qt::black, i.penWidth));
                p.drawLine(i.line());
                break;
            case T::Rect:
                p.setPen(QPen(Qt::black, i.penWidth));
                p.drawRect(i.rect);
                break;
            case T::Image: p.drawImage(i.rect, i.image); break;
            }
        }
    }
    return p.end();
}

} // namespace referencia
