#pragma once

#include "platform/report/Document.h"

#include <QList>
#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QListWidget;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace platform::ui {

class PageView;
class ViewerRuler;

// The window that shows a report's formatted pages. Its toolbar holds, in this order, the tools
// of the page view (separators included): Tabla de contenido, |, Imprimir, |, Copiar, |, Buscar,
// |, Una página, Múltiples páginas, |, Alejar, Acercar, Tamaño (zoom list), |, Página anterior,
// Página siguiente, Ir a la página (page box), |, Atrás, Adelante. Whoever owns the report may
// insert tools of its own; a click on any tool is announced with the tool's identifier (the
// action's data), after the viewer has done its own part for its own tools. Key presses are
// announced too; the viewer does not close itself on any key.
class ReportViewer : public QWidget {
    Q_OBJECT
public:
    // Identifiers of the viewer's own tools (the owner's tools use smaller numbers).
    enum Herramienta {
        kTabla = 100,
        kImprimir,
        kCopiar,
        kBuscar,
        kUnaPagina,
        kVariasPaginas,
        kAlejar,
        kAcercar,
        kTamano,
        kAnterior,
        kSiguiente,
        kIrA,
        kAtras,
        kAdelante,
    };

    explicit ReportViewer(QWidget *parent = nullptr);
    ~ReportViewer() override;

    void setDocumento(std::shared_ptr<const report::Document> documento);
    std::shared_ptr<const report::Document> documento() const { return m_documento; }
    int paginas() const;

    QToolBar *barra() const { return m_barra; }
    QAction *herramienta(int id) const;

    // The page shown (0-based); out-of-range pages are ignored.
    int paginaActual() const { return m_pagina; }
    void muestraPagina(int indice);

    bool reglaVisible() const;
    void setReglaVisible(bool visible);

    // 1.0 shows a page at its size on a 96-dpi screen.
    double zoom() const { return m_zoom; }
    void setZoom(double factor);
    bool variasPaginas() const { return m_varias; }
    void setVariasPaginas(bool varias);
    bool tablaVisible() const;

    // Shows the next page (from the one after the shown one, then from the first) whose text holds
    // `texto`, letter case ignored; false when no page has it.
    bool busca(const QString &texto);
    void atras();
    void adelante();

    // Pages printed by the print tool, 1-based; -1 for all.
    void setRangoImpresion(int desde, int hasta);
    int paginaDesde() const { return m_desde; }
    int paginaHasta() const { return m_hasta; }
    // Prints pages desde..hasta (1-based, -1 all) on the printer.
    void imprime(QPrinter &printer, int desde = -1, int hasta = -1) const;

    // Closes the window that holds the viewer (its work-area frame, when it has one).
    void cierra();

signals:
    void herramientaPulsada(int id);
    void teclaPulsada(int tecla);
    void cerrado();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void construyeBarra();
    void alPulsar(QAction *accion);
    void irA(int indice, bool recuerda);
    void actualiza();
    void imprimeConDialogo();
    void buscaConDialogo();

    std::shared_ptr<const report::Document> m_documento;
    QToolBar *m_barra = nullptr;
    QListWidget *m_tabla = nullptr;
    QScrollArea *m_scroll = nullptr;
    PageView *m_vista = nullptr;
    ViewerRuler *m_regla = nullptr;
    QComboBox *m_zoomCombo = nullptr;
    QSpinBox *m_paginaCaja = nullptr;
    int m_pagina = 0;
    double m_zoom = 1.0;
    bool m_varias = false;
    int m_desde = -1;
    int m_hasta = -1;
    QList<int> m_historia;
    int m_posHistoria = -1;
    QString m_ultimaBusqueda;
};

} // namespace platform::ui
