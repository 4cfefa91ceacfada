/*
 * Checks the form and saves it. CmdGuardar_Click() tests the permission, then calls revisa(),
 * which normalises the boxes, validates them and prepares the pictures; only then are the boxes
 * read again and handed to guardaEmisor(). leeEmisor() and leeSucursal() serve both the check and
 * the save, and count on normaliza() having run first. A failure before or in the write returns
 * with the form still open and the boxes as normalised. After a good save the form takes a new
 * snapshot of its fields and closes.
 */
#include "setup/ui/frmEmpresasuc.h"

#include "masterdata/ui/CajaCatalogo.h"
#include "setup/Configuracion.h"
#include "setup/ui/frmEmpresasucComun.h"
#include "shell/ErrorGeneral.h"
#include "shell/Permisos.h"
#include "shell/TextoUtil.h"
#include "shell/Titulos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace setup::ui {

namespace {

using shell::kTituloTelorina;

} // namespace

// The boxes the save normalises, kept so even when a check then fails: doubled quotes of the
// legends, the address cleaned, and the groups switched off emptied.
void frmEmpresasuc::normaliza()
{
    // Pairs are replaced once, from the left: "D''Or" becomes "D'Or", and three quotes in a row
    // become two.
    for (auto *l : {TxtLeyenda1, TxtLeyenda2, TxtLeyenda3})
        l->setText(l->text().replace(QStringLiteral("''"), QStringLiteral("'")));
    for (auto *c :
         {txtDireccion, txtNumExterior, txtNumInterior, txtColonia, txtCiudad, txtCP, txtEstado, txtPais})
        c->setText(shell::LimpiaTexto(c->text()));
    // leeEmisor() takes the term from m_plazoInteres and not from the combo, so it must be set on
    // both paths. With the tick off an empty term is stored, which the load shows as "Ninguno".
    if (chckPagare->isChecked()) {
        m_plazoInteres = cboPlazo->currentText();
    } else {
        txtPinteres->setText(QStringLiteral("0"));
        cboPlazo->setCurrentIndex(0);
        m_plazoInteres.clear();
    }
    // An empty name is what marks the logo as off: revisa() then reads no file, and the next load
    // drops the stored bytes.
    if (!Chcklogo->isChecked())
        txtlogo->clear();
    // A server name left behind would tick chckip again at the next load, which goes by the domain
    // alone.
    if (!chckip->isChecked()) {
        txtServer->clear();
        txtPuerto->clear();
        txtEmail->clear();
    }
    if (!chckAutenticacion->isChecked()) {
        txtUsuarioCorreo->clear();
        txtPasswordCorreo->clear();
    }
    // The group mixes one-line and multi-line boxes, so it is emptied through fijaTexto(), which
    // picks the right setter for each.
    const std::pair<QCheckBox *, QWidget *> grupos[] = {{chckPromociones, txtPromociones},
                                                        {chckCupones, txtCupones},
                                                        {chckServicio, txtServicio},
                                                        {chckGarantia, txtGarantia}};
    for (const auto &[marcaGrupo, cajaGrupo] : grupos)
        if (!marcaGrupo->isChecked())
            empresa::fijaTexto(cajaGrupo, QString());
}

// The checks before the save (RevisaEmisor), then the logo read for the database and the other
// pictures copied into the program's folder; false at the first that fails.
bool frmEmpresasuc::revisa()
{
    normaliza();
    // Needed before the typed regime is matched, and before count() below reports whether there
    // are any regimes.
    refrescaCatalogos();
    // A typed regime is the entry of the list it names; a text that names none (or that was typed
    // after an entry) is not a regime, whatever its first three characters.
    const bool deLaLista = masterdata::ui::tomaTecleado(CmbRegimen);
    // Filled by position, so the order must follow the fields of ValoresEmisor. The logo's bytes
    // in it are still those from before the file is read below.
    ValoresEmisor v{leeEmisor(),         leeSucursal(),         CmbRegimen->currentText(),
                    chckip->isChecked(), Chcklogo->isChecked(), RutaLogotipo,
                    RutaPromociones,     RutaCupones,           CmbRegimen->count() == 0};
    // RevisaEmisor() gets the regime lookup as a function. Text that is not from the list is
    // refused without a query, even if its first three characters are a real key; a query that
    // fails travels as an error, distinct from an unknown key.
    const auto revision = RevisaEmisor(v, [this, deLaLista](const QString &clave) -> platform::Result<bool> {
        if (!deLaLista)
            return false;
        return existeRegimen(m_ctx.db(), clave);
    });
    // An error here means that the checks could not be completed; a check that found something to
    // correct is told by the notice below.
    if (!revision) {
        shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("Regimen"), revision.error(),
                                   m_ctx.ErrorInsercion);
        return false;
    }
    if (shell::ui::muestraAviso(this, *revision, m_ctx.sink))
        return false;
    // Without a file at that path the bytes from the load are kept, so a workstation that lacks
    // the file still saves the stored logo.
    if (!txtlogo->text().trimmed().isEmpty() && QFileInfo(RutaLogotipo).isFile()) {
        auto datos = leeImagen(RutaLogotipo);
        if (!datos) {
            shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("Imagen"), datos.error(),
                                       m_ctx.ErrorInsercion);
            return false;
        }
        m_datosLogotipo = *datos;
    }
    const std::pair<QLineEdit *, const QString *> imagenes[] = {{txtPromociones, &RutaPromociones},
                                                                {txtCupones, &RutaCupones}};
    // These two are kept as files, so they are copied before the database is written. If the
    // second copy fails, the first one stays in the folder.
    for (const auto &[caja, ruta] : imagenes) {
        if (caja->text().trimmed().isEmpty())
            continue;
        if (const auto copia = copiaImagen(*ruta, m_carpeta); !copia) {
            shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("Imagen"), copia.error(),
                                       m_ctx.ErrorInsercion);
            return false;
        }
    }
    return true;
}

// Not everything comes from the boxes: the term, the logo's bytes and the unopened-password mark
// are members, set by normaliza(), revisa() and the load.
Emisor frmEmpresasuc::leeEmisor() const
{
    Emisor e;
    e.empresa = txtEmpresa->text();
    e.contribuyente = txtContribuyente->text();
    // The counterpart of SeparaCalle() in the load: three boxes go back into one stored address.
    e.direccion = ComponeCalle(txtDireccion->text(), txtNumExterior->text(), txtNumInterior->text());
    e.colonia = txtColonia->text();
    e.ciudad = txtCiudad->text();
    e.delegacion = txtDelegacion->text();
    e.estado = txtEstado->text();
    e.pais = txtPais->text();
    e.cp = txtCP->text();
    e.lada = txtArea->text();
    e.telefono = txtTelefono->text();
    e.telefono2 = txtTelefono2->text();
    e.fax = txtFax->text();
    e.rfc = txtRFC->text();
    e.logotipo = txtlogo->text();
    e.dominio = txtServer->text();
    e.remitente = txtEmail->text();
    e.usuarioCorreo = txtUsuarioCorreo->text();
    e.passwordCorreo = txtPasswordCorreo->text();
    // Goes along with the password so that the save can tell a box left empty on purpose from one
    // that could not be filled.
    e.correoSinAbrir = m_correoSinAbrir;
    e.puertoCorreo = txtPuerto->text();
    e.usuarioPac = txtUserPac->text();
    e.passwordPac = txtPasswordPac->text();
    // The load ticks the service, guarantee and picture boxes by their texts, not by these flags;
    // normaliza() keeps both in agreement by emptying the text of a group that is off.
    e.servicio = chckServicio->isChecked();
    e.pagare = chckPagare->isChecked();
    e.garantia = chckGarantia->isChecked();
    e.promociones = chckPromociones->isChecked();
    e.cupones = chckCupones->isChecked();
    e.tservicio = txtServicio->toPlainText();
    e.tgarantia = txtGarantia->toPlainText();
    e.tpromociones = txtPromociones->text();
    e.tcupones = txtCupones->text();
    e.limiteDia = txtLimiteDia->text();
    e.limiteDiaFolio = txtLimiteDiaFolio->text();
    e.mensajeFolio = txtMensajeFolio->toPlainText();
    e.limiteDiaArchivo = txtLimiteDiaArchivo->text();
    e.mensajeCertificado = txtMensajeCertificado->toPlainText();
    e.requiereAutenticacion = chckAutenticacion->isChecked();
    e.pinteres = txtPinteres->text();
    e.pplazo = m_plazoInteres;
    e.desgloce = chckDesgloce->isChecked();
    e.leyenda1 = TxtLeyenda1->text();
    e.leyenda2 = TxtLeyenda2->text();
    e.leyenda3 = TxtLeyenda3->text();
    e.curp = txtCurp->text();
    e.referencia = txtReferencia->text();
    e.ssl = ChkSSL->isChecked();
    e.proveedorCorreo = CmbProveedor->currentText();
    e.asuntoCorreo = TxtAsuntoCorreo->text();
    e.mensajeCorreo = txtMensajeCorreo->toPlainText();
    e.facAtrAdquirente = txtFacAtrAdquirente->text();
    e.denominacion = txtDenominacion->text();
    e.datosLogotipo = m_datosLogotipo;
    return e;
}

SucursalEmisor frmEmpresasuc::leeSucursal() const
{
    SucursalEmisor s;
    // Same order as the box array in cargaSucursal().
    s.series = {txtSerieFactura->text(), txtnotadecredito->text(), txtSerieNCA->text(), txtSerieNDesc->text(),
                txtSeriePago->text()};
    s.serieTraslado = txtSerieTraslado->text();
    s.iva = QString::number(TDBNImpuesto->value());
    // "601 General" gives "601". This is a valid key only because revisa() has matched the text to
    // the list.
    s.regimen = CmbRegimen->currentText().left(3);
    const std::pair<QRadioButton *, SerieSucursal> opciones[] = {{Option1, SerieSucursal::Factura},
                                                                 {Option2, SerieSucursal::NotaCredito},
                                                                 {Option3, SerieSucursal::NotaCargo},
                                                                 {Option4, SerieSucursal::NotaDescuento},
                                                                 {Option6, SerieSucursal::Pago}};
    // With no option ticked, sinSerie keeps its default.
    for (const auto &[o, serie] : opciones)
        if (o->isChecked())
            s.sinSerie = serie;
    return s;
}

void frmEmpresasuc::CmdGuardar_Click()
{
    (void)shell::CargaPermisos(m_ctx.db(), m_ctx.UsuarioActual, m_ctx.PermisosUsuario);
    // Tested against the permissions loaded again at this click, not those from when the form
    // opened.
    if (!puedeGuardarEmisor(m_ctx.PermisosUsuario)) {
        m_ctx.sink.info(kTituloTelorina, shell::MensajeSinPermiso(m_ctx.UsuarioActual));
        return;
    }
    // revisa() has already told the user why.
    if (!revisa())
        return;

    // Read after revisa(), which may have replaced the logo's bytes. The same copy serves the
    // database and the settings below.
    const Emisor emisor = leeEmisor();
    const SesionUsuario sesion{m_ctx.UsuarioActual, m_ctx.NombreEquipo, m_ctx.PermisosUsuario};
    // Put back only on failure, since a good save closes the form.
    setWindowTitle(opcion == 1 ? QStringLiteral("Insertando ") : QStringLiteral("Modificando "));
    if (const auto hecho = guardaEmisor(m_ctx.db(), opcion, emisor, leeSucursal(), sesion, m_ctx.secretos);
        !hecho) {
        setWindowTitle(QStringLiteral("Datos del Contribuyente"));
        // Refused by the operator's standing read in the save: told in plain words.
        const auto &e = hecho.error();
        // Both the kind and one of these three codes must match; other validation errors take the
        // general route below.
        if (e.kind == platform::ErrorKind::Validation && (e.code == QLatin1String(shell::kSinOperador) ||
                                                          e.code == QLatin1String(shell::kOperadorInactivo) ||
                                                          e.code == QLatin1String(shell::kSinPermiso))) {
            m_ctx.sink.info(kTituloTelorina, e.message);
            return;
        }
        shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("CmdGuardar"), hecho.error(),
                                   m_ctx.ErrorInsercion);
        return;
    }
    // Runs after the database save has succeeded. A failure here is reported but neither undoes
    // that save nor keeps the form open.
    if (m_ctx.BaseDatosActual == kBaseDatosDomicilio) {
        if (const auto s = guardaDomicilioEmisor(m_ctx.settings, emisor); !s)
            shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("CmdGuardar"), s.error(),
                                       m_ctx.ErrorInsercion);
    }
    m_ctx.sink.show({kTituloTelorina, QStringLiteral("Los datos del Contribuyente han sido guardados."),
                     platform::Icon::None, platform::Buttons::Ok});
    // Must precede cierra(): closing compares the fields with this snapshot and would otherwise
    // ask about changes just saved.
    m_estadoGuardado = estadoCampos();
    cierra();
}

} // namespace setup::ui
