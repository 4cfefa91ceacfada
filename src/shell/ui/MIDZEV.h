#pragma once

#include "shell/Contexto.h"
#include "shell/Permisos.h"
#include "shell/ui/Formularios.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <optional>

class QIcon;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;
class QToolButton;

namespace shell::ui {

// Who may use a command: its own flag (or p_todo), p_todo alone, or anyone.
enum class Regla { Flag, SoloTodo, Libre };

// One command of the main window: a toolbar button (by its number) or a drop-down item (by its
// text), the form it opens and who may open it.
struct Comando {
    int boton = 0;      // 1 to 14 for a button; the button that carries the item for an item
    QString elemento;   // the item's text; empty for a button
    QString formulario; // the form it opens; empty when it opens none
    Regla regla = Regla::Libre;
    std::optional<Permiso> permiso;
    QString tituloNegacion = QStringLiteral("TELORINA");
};

// The command table of the main window, in toolbar order.
const QList<Comando> &comandos();

// The program's icon, drawn at whatever size is asked for, when it is asked for.
QIcon iconoPrograma();

// The multiple-document main window. Each command reloads the operator's flags (CargaPermisos)
// and opens its form, or shows the login followed by " no tiene permisos para este modulo".
// Forms open as children of the work area, one instance each; an open form is brought forward.
class MIDZEV : public QMainWindow {
    Q_OBJECT
public:
    MIDZEV(Contexto &ctx, Formularios formularios, QWidget *parent = nullptr);
    ~MIDZEV() override;

    // The load: runs `pasos` (the schema upgrade, the downloads and the start-up checks), which
    // the program does once the window is on screen, before the operator's first command.
    void carga(const std::function<void()> &pasos);

    // The toolbar's dispatcher, by button number, and the drop-down items, by their text.
    void posiciones(int boton);
    void elemento(const QString &texto);

    // Shows the form (or brings it forward when open); its widget, or null when the program has
    // no such form.
    QWidget *abre(const QString &formulario);
    // Puts a window in the work area in a frame of its own that carries the program's icon and
    // goes away with the window, however the window closes. The frame opens at the size the
    // window asks for, within the work area (shrunk to fit when the window allows), centred, title
    // bar in sight.
    QMdiSubWindow *muestraVentana(QWidget *ventana);
    bool disponible(const QString &formulario) const { return m_formularios.contains(formulario); }

    QMdiArea *area() const { return m_area; }
    // Draws the work area's background for the size the window was given, before it shows: showing
    // then only maps it.
    void preparaFondo();
    QToolBar *barra() const { return Toolbar1; }
    QToolButton *boton(int numero) const;
    QAction *accionElemento(const QString &texto) const;
    QLabel *panel(int numero) const; // the status bar's panels 1 to 4

signals:
    // The exit command or the title bar's close button was confirmed: the program ends.
    void cierraAplicacion();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool permite(const Comando &c);
    void ejecuta(const Comando &c);
    void construyeBarra();
    void actualizaReloj();
    void pintaFondo(QSize tam);
    void encuadra(QMdiSubWindow *marco);
    bool confirmaCierre();
    // Closes every form of the work area; false when one stays open.
    bool cierraFormularios();

    Contexto &m_ctx;
    Formularios m_formularios;
    QMdiArea *m_area;
    QToolBar *Toolbar1;
    QHash<int, QToolButton *> m_botones;
    QHash<QString, QAction *> m_elementos;
    QHash<QString, QPointer<QMdiSubWindow>> m_abiertos;
    QList<QLabel *> m_paneles;
    bool m_cerrando = false;
    bool m_cierreConfirmado = false;
    bool m_encuadraPendiente = false;
    QSize m_tamFondo; // the size the background was last drawn at
};

} // namespace shell::ui
