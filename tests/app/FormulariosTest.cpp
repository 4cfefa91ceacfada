#include "app/Formularios.h"

#include "shell/ui/frmAyuda.h"
#include "support/BaseEsquema.h"
#include "support/ContextoForma.h"
#include "support/TextoCortado.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

using shell::ui::MIDZEV;

namespace {

// The forms that are built, each with the command or check that opens it.
const char *const kConstruidas[] = {
    "frmEmpresasuc",
    "frmfoliacion",
    "brwusuarios",
    "frmImportacionDatos",
    "frmImportaCatalogos40",
    "frmGridClientes",
    "frmGridArticulos",
    "frmAbout",
    "frmDescargas",
    "FrmRespaldoZEV",
    "frmGridUsuariosPac",
    "frmGridPacs",
    "frmFacturar",
    "frmCancelacionV20",
    "frmConsultaCancelacion",
    "frmDocumentos",
    "FRMREPORTES",
    "frmFacturar_Pagos",
};

// Forms that another form opens rather than a command: the document browser opens the
// cancellation, the capture form a customer's addendum and the complements, the issuer form and
// the series editor the issuer's name correction.
bool abiertaPorOtraForma(const QString &forma)
{
    static const QStringList kComplementos = {
        QStringLiteral("frmImpLocales"),          QStringLiteral("frmNotariosPublicos"),
        QStringLiteral("frmServParConstruccion"), QStringLiteral("frmComplementoIEDU"),
        QStringLiteral("frmComplementoINE"),      QStringLiteral("frmComercioExterior"),
        QStringLiteral("frmDatosNotario")};
    return forma == QStringLiteral("frmCancelacionMotivoV20") ||
           forma == QStringLiteral("FrmReinicializarSistema") ||
           forma.startsWith(QStringLiteral("frmAddenda")) || kComplementos.contains(forma);
}

// The button that closes each form. A form missing here closes with the first of the usual
// buttons (below) it has; one listed with no button has only its frame's close box.
const struct {
    const char *forma;
    const char *boton;
} kBotonCierre[] = {
    {"frmEmpresasuc", "CmdCancelar"}, {"brwusuarios", "Command4"}, {"frmGridClientes", "Command1"},
    {"frmGridArticulos", "Command1"}, {"frmAbout", "cmdOK"},       {"FrmRespaldoZEV", nullptr},
    {"frmGridUsuariosPac", nullptr},  {"frmGridPacs", nullptr},
};

// The buttons a form not listed above closes with, the first it has.
const QStringList kBotonesUsuales = {QStringLiteral("cmdSalir"), QStringLiteral("CmdSalir"),
                                     QStringLiteral("cmdCerrar"), QStringLiteral("cmdCancelar"),
                                     QStringLiteral("CmdCancelar")};

// The program's window with the program's own list of forms, the administrator signed in.
class FormulariosTest : public testsupport::BaseEsquema {
protected:
    void SetUp() override
    {
        BaseEsquema::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        estacion = std::make_unique<testsupport::ContextoForma>(sink, scratch(), QStringLiteral("ADMIN"));
        lista = app::formularios(*estacion->ctx, principal, ayuda);
        ventana = std::make_unique<MIDZEV>(*estacion->ctx, lista);
        principal = ventana.get();
    }
    void TearDown() override
    {
        ventana.reset();
        estacion.reset();
        BaseEsquema::TearDown();
    }
    QStringList abiertas() const
    {
        QStringList out;
        for (auto *m : ventana->area()->subWindowList())
            out << m->objectName();
        return out;
    }
    void cierraTodas()
    {
        for (auto *m : ventana->area()->subWindowList())
            delete m;
    }

    platform::RecordingSink sink;
    shell::ui::ModAyuda ayuda;
    MIDZEV *principal = nullptr;
    std::unique_ptr<testsupport::ContextoForma> estacion;
    shell::ui::Formularios lista;
    std::unique_ptr<MIDZEV> ventana;
};

TEST_P(FormulariosTest, everyBuiltFormIsListedAndEveryListedFormHasACommand)
{
    for (const char *f : kConstruidas)
        EXPECT_TRUE(lista.contains(QString::fromLatin1(f)))
            << f << " is built but the program does not list it";
    for (const QString &f : app::formulariosInicio())
        EXPECT_TRUE(lista.contains(f)) << f.toStdString() << ": a start-up check opens it";

    QStringList alcanzables = app::formulariosInicio();
    for (const auto &c : shell::ui::comandos())
        alcanzables << c.formulario;
    for (auto it = lista.cbegin(); it != lista.cend(); ++it)
        EXPECT_TRUE(alcanzables.contains(it.key()) || abiertaPorOtraForma(it.key()))
            << it.key().toStdString() << " is opened by nothing";
}

TEST_P(FormulariosTest, aFormOpenedFromAMaximisedOneComesInFrontOfIt)
{
    ventana->show();
    QWidget *navegador = ventana->abre(QStringLiteral("frmDocumentos"));
    ASSERT_NE(navegador, nullptr);
    auto *marco = qobject_cast<QMdiSubWindow *>(navegador->parentWidget());
    ASSERT_NE(marco, nullptr);
    marco->showMaximized();
    QCoreApplication::processEvents();
    QWidget *dialogo = ventana->abre(QStringLiteral("frmCancelacionMotivoV20"));
    ASSERT_NE(dialogo, nullptr);
    QCoreApplication::processEvents();
    auto *marcoDialogo = qobject_cast<QMdiSubWindow *>(dialogo->parentWidget());
    ASSERT_NE(marcoDialogo, nullptr);
    EXPECT_TRUE(dialogo->isVisible());
    EXPECT_EQ(ventana->area()->activeSubWindow(), marcoDialogo);
    EXPECT_EQ(ventana->area()->subWindowList(QMdiArea::StackingOrder).last(), marcoDialogo)
        << "on top of the maximised browser";
    cierraTodas();
}

TEST_P(FormulariosTest, everyCommandOpensItsForm)
{
    int abiertos = 0;
    for (const auto &c : shell::ui::comandos()) {
        if (c.formulario.isEmpty() || !lista.contains(c.formulario))
            continue;
        const std::string que =
            (c.elemento.isEmpty() ? QStringLiteral("botón %1").arg(c.boton) : c.elemento).toStdString();
        cierraTodas();
        sink.messages.clear();
        if (c.elemento.isEmpty()) {
            ASSERT_TRUE(ventana->boton(c.boton)) << que;
            EXPECT_TRUE(ventana->boton(c.boton)->isEnabled()) << que;
            ventana->posiciones(c.boton);
        } else {
            ASSERT_TRUE(ventana->accionElemento(c.elemento)) << que;
            EXPECT_TRUE(ventana->accionElemento(c.elemento)->isEnabled()) << que;
            ventana->elemento(c.elemento);
        }
        EXPECT_EQ(abiertas(), QStringList{c.formulario}) << que;
        auto *activa = ventana->area()->activeSubWindow();
        ASSERT_TRUE(activa && activa->widget()) << que;
        EXPECT_EQ(activa->widget()->objectName(), c.formulario) << que;
        ++abiertos;
    }
    EXPECT_EQ(abiertos, int(std::size(kConstruidas)));
}

TEST_P(FormulariosTest, everyFormClosesItsOwnFrameAndOpensAgain)
{
    const auto boton = [](const QString &forma) -> std::optional<QString> {
        for (const auto &b : kBotonCierre)
            if (forma == QLatin1String(b.forma))
                return b.boton ? std::optional(QString::fromLatin1(b.boton)) : std::nullopt;
        return QString();
    };
    const auto asienta = [] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    ventana->show();
    for (auto it = lista.cbegin(); it != lista.cend(); ++it) {
        const QString &forma = it.key();
        const std::string que = forma.toStdString();
        cierraTodas();
        for (int vez = 1; vez <= 2; ++vez) {
            sink.messages.clear();
            QWidget *w = ventana->abre(forma);
            ASSERT_TRUE(w) << que << ", time " << vez;
            asienta();
            auto *marco = ventana->area()->activeSubWindow();
            ASSERT_TRUE(marco) << que << ", time " << vez;
            EXPECT_EQ(marco->widget(), w) << que << ", time " << vez;
            EXPECT_TRUE(w->isVisible()) << que << ", time " << vez << " opened an empty frame";
            const auto nombre = boton(forma);
            if (nombre) {
                // A form not in the table closes through the first of the usual buttons it has.
                QAbstractButton *b = nullptr;
                for (const QString &n : nombre->isEmpty() ? kBotonesUsuales : QStringList{*nombre})
                    if (!b)
                        b = w->findChild<QAbstractButton *>(n);
                ASSERT_TRUE(b) << que << " has no button to close it";
                b->click();
            } else {
                marco->close();
            }
            asienta();
            EXPECT_EQ(abiertas(), QStringList{}) << que << ", time " << vez << " left its frame behind";
        }
    }
}

// Each form as the program first shows it on a 1280x800 screen: its frame's title bar on the work
// area, the program's icon on the frame, no text cut. With TELORINA_CAPTURAS naming a folder, the
// window is saved there as <form>.png for a person to look at.
TEST_P(FormulariosTest, everyFormOpensWholeWithItsTextUncut)
{
    const QString capturas = qEnvironmentVariable("TELORINA_CAPTURAS");
    ventana->resize(1280, 770);
    ventana->show();
    for (auto it = lista.cbegin(); it != lista.cend(); ++it) {
        const QString &forma = it.key();
        const std::string que = forma.toStdString();
        cierraTodas();
        sink.messages.clear();
        QWidget *w = ventana->abre(forma);
        ASSERT_TRUE(w) << que;
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        auto *marco = ventana->area()->activeSubWindow();
        ASSERT_TRUE(marco) << que;
        const QRect area = ventana->area()->viewport()->rect();
        EXPECT_GE(marco->y(), 0) << que << ": its title bar is above the work area";
        EXPECT_GE(marco->x(), 0) << que;
        // A frame that cannot shrink into the work area is scrolled into sight, never cut.
        EXPECT_TRUE(marco->geometry().bottom() <= area.bottom() ||
                    ventana->area()->verticalScrollBar()->isVisible())
            << que << ": taller than the work area, which does not scroll";
        EXPECT_TRUE(marco->geometry().right() <= area.right() ||
                    ventana->area()->horizontalScrollBar()->isVisible())
            << que << ": wider than the work area, which does not scroll";
        EXPECT_FALSE(marco->windowIcon().isNull()) << que;
        EXPECT_EQ(marco->windowIcon().cacheKey(), shell::ui::iconoPrograma().cacheKey()) << que;
        const QStringList cortado = testsupport::textoCortado(w);
        EXPECT_TRUE(cortado.isEmpty())
            << que << ":\n  " << cortado.join(QStringLiteral("\n  ")).toStdString();
        if (!capturas.isEmpty())
            marco->grab().save(QDir(capturas).filePath(forma + QStringLiteral(".png")));
    }
}

// The start-up checks open their forms before the window is shown: each is fitted to the work area
// the window shows, not squeezed into the one the hidden window had.
TEST_P(FormulariosTest, formsOpenedBeforeTheWindowShowsFitTheWorkAreaItShows)
{
    ventana->resize(1280, 770);
    for (const QString &forma : app::formulariosInicio())
        ASSERT_TRUE(ventana->abre(forma)) << forma.toStdString();
    ventana->show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    const QRect area = ventana->area()->viewport()->rect();
    for (auto *marco : ventana->area()->subWindowList()) {
        const std::string que = marco->objectName().toStdString();
        EXPECT_GE(marco->height(), std::min(marco->sizeHint().height(), area.height())) << que;
        EXPECT_GE(marco->width(), std::min(marco->sizeHint().width(), area.width())) << que;
        EXPECT_GE(marco->y(), 0) << que;
        EXPECT_TRUE(testsupport::textoCortado(marco->widget()).isEmpty()) << que;
    }
}

TEST_P(FormulariosTest, theIssuerCheckAtStartOpensTheIssuerForm)
{
    struct Caso {
        const char *denominacion;
        bool abre;
    };
    const Caso casos[] = {{"", true}, {"ESCUELA KEMPER URGATE", false}};
    for (const auto &c : casos) {
        cierraTodas();
        sink.messages.clear();
        ejecuta(QStringLiteral("DELETE FROM VARSIS"));
        ejecuta(QStringLiteral("INSERT INTO VARSIS (RFC, Denominacion) VALUES ('EKU9003173C9', ?)"),
                {QString::fromLatin1(c.denominacion)});
        setup::PasosCarga pasos;
        app::revisionesInicio(pasos, *estacion->ctx, *ventana);
        ASSERT_TRUE(pasos.ValidaDenominacion);
        pasos.ValidaDenominacion();
        EXPECT_EQ(abiertas().contains(QStringLiteral("frmEmpresasuc")), c.abre) << c.denominacion;
        EXPECT_EQ(sink.messages.size() == 1, c.abre) << testsupport::mensajes(sink);
    }
}

TEST_P(FormulariosTest, theIssuerFormsNotaryButtonOpensTheNotarysDataBesideIt)
{
    cierraTodas();
    QWidget *emisor = ventana->abre(QStringLiteral("frmEmpresasuc"));
    ASSERT_TRUE(emisor);
    auto *boton = emisor->findChild<QAbstractButton *>(QStringLiteral("cmdNotariosPublicos"));
    ASSERT_TRUE(boton);
    boton->click();
    // Not modal: the issuer form stays open beside the notary's data.
    EXPECT_EQ(abiertas(), (QStringList{QStringLiteral("frmEmpresasuc"), QStringLiteral("frmDatosNotario")}));
    auto *activa = ventana->area()->activeSubWindow();
    ASSERT_TRUE(activa && activa->widget());
    EXPECT_EQ(activa->widget()->objectName(), QStringLiteral("frmDatosNotario"));
    EXPECT_TRUE(activa->widget()->findChild<QWidget *>(QStringLiteral("txtCURP")));
}

TELORINA_DB_TEST_SUITE(FormulariosTest);

} // namespace
