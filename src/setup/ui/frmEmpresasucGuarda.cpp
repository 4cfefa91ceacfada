#include "setup/ui/frmEmpresasuc.h"

#include "setup/ui/frmEmpresasucComun.h"
#include "shell/ErrorGeneral.h"
#include "shell/TextoUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace setup::ui {

using namespace empresa;
using platform::Icon;

namespace {

const QString kTitulo = QStringLiteral("TELORINA");

} // namespace

bool frmEmpresasuc::ValidaCampo(QWidget *caja)
{
    if (!texto(caja).trimmed().isEmpty()) {
        pinta(caja, Qt::white);
        return false;
    }
    pinta(caja, shell::ui::kAmarilloRequerido);
    m_ctx.sink.warning(kTitulo, QStringLiteral("El campo ") + shell::ui::nombreCampo(caja) +
                                    QStringLiteral(" es requerido"));
    caja->setFocus(Qt::OtherFocusReason);
    return true;
}

bool frmEmpresasuc::ValidaMail(QLineEdit *caja)
{
    if (caja->text().trimmed().isEmpty())
        return ValidaCampo(caja);
    const bool mal = !contieneCorreo(caja->text());
    if (mal)
        m_ctx.sink.warning(kTitulo, QStringLiteral("El campo ") + shell::ui::nombreCampo(caja) +
                                        QStringLiteral(" esta mal escrito o es incorrecto"));
    pinta(caja, Qt::white);
    return mal;
}

bool frmEmpresasuc::validaRFC(const QString &rfc)
{
    if (!ConfiguraRFC(rfc)) {
        pinta(txtRFC, Qt::white);
        return false;
    }
    pinta(txtRFC, shell::ui::kAmarilloRequerido);
    m_ctx.sink.warning(kTitulo, QStringLiteral("Configuracíon del RFC no valida"));
    txtRFC->setFocus(Qt::OtherFocusReason);
    return true;
}

// The checks before the save, in their order; false at the first that fails. Some boxes are
// normalised on the way and stay so even when a later check fails.
bool frmEmpresasuc::revisa()
{
    for (QWidget *c :
         std::initializer_list<QWidget *>{txtEmpresa, txtDenominacion, txtContribuyente, txtDireccion,
                                          txtColonia, txtCiudad, txtCP, txtDelegacion, txtEstado, txtPais})
        if (ValidaCampo(c))
            return false;

    const QString regimen = CmbRegimen->currentText();
    const auto rechazaRegimen = [&](const char *mensaje) {
        pinta(CmbRegimen, shell::ui::kAmarilloRequerido);
        m_ctx.sink.warning(kTitulo, QString::fromUtf8(mensaje));
        CmbRegimen->setFocus(Qt::OtherFocusReason);
        return false;
    };
    if (regimen.trimmed().isEmpty())
        return rechazaRegimen("El Régimen es requerido.");
    const auto existe = existeRegimen(m_ctx.db(), regimen.left(3));
    if (!existe) {
        shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("Regimen"), existe.error(),
                                   m_ctx.ErrorInsercion);
        return false;
    }
    if (!*existe)
        return rechazaRegimen("El Régimen no es Válido.");

    if (txtCP->text().size() < 5) {
        pinta(txtCP, shell::ui::kAmarilloRequerido);
        m_ctx.sink.warning(kTitulo, QStringLiteral("El campo CP debe ser de 5 digitos"));
        txtCP->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!Option1->isChecked() && ValidaCampo(txtSerieFactura))
        return false;
    for (auto *l : {TxtLeyenda1, TxtLeyenda2, TxtLeyenda3})
        l->setText(l->text().replace(QStringLiteral("''"), QStringLiteral("'")));
    if (validaRFC(txtRFC->text()))
        return false;

    const SucursalEmisor sucursal = leeSucursal();
    if (const auto aviso = comparaSeries(sucursal.series, sucursal.sinSerie)) {
        m_ctx.sink.show({aviso->titulo, aviso->texto, aviso->icono, platform::Buttons::Ok});
        return false;
    }

    for (auto *c : {txtDireccion, txtColonia, txtCiudad, txtCP, txtEstado, txtPais})
        c->setText(shell::LimpiaTexto(c->text()));

    if (chckPagare->isChecked()) {
        m_plazoInteres = cboPlazo->currentText();
        if (txtPinteres->text().trimmed().isEmpty() || txtPinteres->text() == QLatin1String("0")) {
            pinta(txtPinteres, shell::ui::kAmarilloRequerido);
            txtPinteres->setFocus(Qt::OtherFocusReason);
            m_ctx.sink.warning(QStringLiteral("Validacion de Pagare"),
                               QStringLiteral("Debe Ingresar el Valor de Porcentaje de Interes"));
            return false;
        }
    } else {
        txtPinteres->setText(QStringLiteral("0"));
        cboPlazo->setCurrentIndex(0);
        m_plazoInteres.clear();
    }

    if (Chcklogo->isChecked()) {
        if (ValidaCampo(txtlogo))
            return false;
    } else {
        txtlogo->clear();
    }

    if (chckip->isChecked()) {
        if (ValidaCampo(txtServer) || ValidaCampo(txtPuerto) || ValidaMail(txtEmail))
            return false;
    } else {
        txtServer->clear();
        txtPuerto->clear();
        txtEmail->clear();
    }
    if (chckAutenticacion->isChecked() && !chckip->isChecked()) {
        m_ctx.sink.info(
            QStringLiteral("Ventana de Confirmacion de Datos"),
            QStringLiteral("Si usa Autenticacion de Correo, debe Especificar el Servidor SMTP de Correo y "
                           "el Correo Saliente"));
        return false;
    }
    if (chckAutenticacion->isChecked()) {
        if (ValidaCampo(txtUsuarioCorreo) || ValidaCampo(txtPasswordCorreo))
            return false;
    } else {
        txtUsuarioCorreo->clear();
        txtPasswordCorreo->clear();
    }

    const std::pair<QCheckBox *, QWidget *> grupos[] = {{chckPromociones, txtPromociones},
                                                        {chckCupones, txtCupones},
                                                        {chckServicio, txtServicio},
                                                        {chckGarantia, txtGarantia}};
    for (const auto &[marcaGrupo, cajaGrupo] : grupos) {
        if (marcaGrupo->isChecked()) {
            if (ValidaCampo(cajaGrupo))
                return false;
        } else {
            fijaTexto(cajaGrupo, QString());
        }
    }

    struct Imagen {
        QLineEdit *caja;
        const QString *ruta;
        const char *mensaje;
        const char *titulo;
    };
    const Imagen imagenes[] = {
        {txtlogo, &RutaLogotipo, "La Ruta Especificada en el Logotipo No es Correcta", "Logotipo de Imagen"},
        {txtPromociones, &RutaPromociones, "La Ruta Especificada en la Imagen Promociones No es Correcta",
         "Imagen para Promociones"},
        {txtCupones, &RutaCupones, "La Ruta Especificada en la Imagen Cupones No es Correcta",
         "Imagen para Cupones"},
    };
    for (const auto &i : imagenes) {
        if (i.caja->text().trimmed().isEmpty())
            continue;
        if (!QFileInfo(*i.ruta).isFile()) {
            m_ctx.sink.warning(QString::fromUtf8(i.titulo), QString::fromUtf8(i.mensaje));
            pinta(i.caja, shell::ui::kAmarilloRequerido);
            i.caja->setFocus(Qt::OtherFocusReason);
            return false;
        }
        // Each picture is copied as soon as it passes.
        if (const auto copia = copiaImagen(*i.ruta, m_carpeta); !copia) {
            shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("Imagen"), copia.error(),
                                       m_ctx.ErrorInsercion);
            return false;
        }
    }
    return true;
}

Emisor frmEmpresasuc::leeEmisor() const
{
    Emisor e;
    e.empresa = txtEmpresa->text();
    e.contribuyente = txtContribuyente->text();
    e.direccion = txtDireccion->text();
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
    e.puertoCorreo = txtPuerto->text();
    e.usuarioPac = txtUserPac->text();
    e.passwordPac = txtPasswordPac->text();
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
    return e;
}

SucursalEmisor frmEmpresasuc::leeSucursal() const
{
    SucursalEmisor s;
    s.series = {txtSerieFactura->text(), txtnotadecredito->text(), txtSerieNCA->text(), txtSerieNDesc->text(),
                txtSeriePago->text()};
    s.serieTraslado = txtSerieTraslado->text();
    s.iva = QString::number(TDBNImpuesto->value());
    s.regimen = CmbRegimen->currentText().left(3);
    const std::pair<QRadioButton *, SerieSucursal> opciones[] = {{Option1, SerieSucursal::Factura},
                                                                 {Option2, SerieSucursal::NotaCredito},
                                                                 {Option3, SerieSucursal::NotaCargo},
                                                                 {Option4, SerieSucursal::NotaDescuento},
                                                                 {Option6, SerieSucursal::Pago}};
    for (const auto &[o, serie] : opciones)
        if (o->isChecked())
            s.sinSerie = serie;
    return s;
}

void frmEmpresasuc::CmdGuardar_Click()
{
    (void)shell::CargaPermisos(m_ctx.db(), m_ctx.UsuarioActual, m_ctx.PermisosUsuario);
    if (!puedeGuardarEmisor(m_ctx.PermisosUsuario)) {
        m_ctx.sink.info(kTitulo, shell::MensajeSinPermiso(m_ctx.UsuarioActual));
        return;
    }
    if (!revisa())
        return;

    const Emisor emisor = leeEmisor();
    const SesionUsuario sesion{m_ctx.UsuarioActual, m_ctx.NombreEquipo, m_ctx.PermisosUsuario};
    setWindowTitle(opcion == 1 ? QStringLiteral("Insertando ") : QStringLiteral("Modificando "));
    if (const auto hecho = guardaEmisor(m_ctx.db(), opcion, emisor, leeSucursal(), sesion, m_ctx.secretos);
        !hecho) {
        setWindowTitle(QStringLiteral("Datos del Contribuyente"));
        shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("CmdGuardar"), hecho.error(),
                                   m_ctx.ErrorInsercion);
        return;
    }
    if (m_ctx.BaseDatosActual == kBaseDatosDomicilio) {
        if (const auto s = guardaDomicilioEmisor(m_ctx.settings, emisor); !s)
            shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("CmdGuardar"), s.error(),
                                       m_ctx.ErrorInsercion);
    }
    cierra();
}

} // namespace setup::ui
