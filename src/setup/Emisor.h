#pragma once

#include "platform/MessageSink.h"
#include "platform/Result.h"
#include "platform/db/Db.h"
#include "setup/Usuario.h"
#include "shell/Aviso.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace platform::settings {
class SecretStore;
class Settings;
} // namespace platform::settings

namespace setup {

// The issuer's row of VARSIS as the issuer form shows it: texts as in the boxes, numbers as
// their text, NULL read as empty (and PROVEEDORCORREO as "Otro"). The mail and PAC passwords are
// in clear here; the database keeps them sealed.
struct Emisor {
    QString empresa, contribuyente, direccion, colonia, ciudad, delegacion, estado, pais, cp;
    QString lada, telefono, telefono2, fax, rfc, logotipo;
    QString dominio, remitente, usuarioCorreo, passwordCorreo, puertoCorreo;
    QString usuarioPac, passwordPac;
    bool servicio = false, pagare = false, garantia = false, promociones = false, cupones = false;
    QString tservicio, tgarantia, tpromociones, tcupones;
    QString limiteDia, limiteDiaFolio, mensajeFolio, limiteDiaArchivo, mensajeCertificado;
    bool requiereAutenticacion = false;
    QString pinteres, pplazo;
    bool desgloce = false;
    QString leyenda1, leyenda2, leyenda3, curp, referencia;
    bool ssl = false;
    QString proveedorCorreo, asuntoCorreo, mensajeCorreo, facAtrAdquirente, denominacion;
    // The logo's picture, kept in the database (DATOSLOGOTIPO) so that every workstation prints
    // it. Saving with it empty keeps the stored one; without a logo name the stored one goes.
    QByteArray datosLogotipo;
    // The passwords kept in the database that did not open here ("la contraseña del correo"...),
    // read as empty (saving with the box empty keeps the stored one), and why; and whether the
    // mail password was one of them.
    QStringList sinAbrir;
    QStringList porQueSinAbrir;
    bool correoSinAbrir = false;
};

// The five series of a branch, in the order the form pairs them with its no-series options.
enum class SerieSucursal { Factura, NotaCredito, NotaCargo, NotaDescuento, Pago };
inline constexpr int kNumSeriesSucursal = 5;
using SeriesSucursal = std::array<QString, kNumSeriesSucursal>;

// The first branch row as the issuer form loads it. A NULL series is nothing.
struct SucursalGuardada {
    std::optional<QString> regimen;
    std::array<std::optional<QString>, kNumSeriesSucursal> series;
    std::optional<QString> serieTraslado;
    QString iva = QStringLiteral("0");
};

// What the save writes into the branch row.
struct SucursalEmisor {
    SeriesSucursal series;
    QString serieTraslado;
    QString iva = QStringLiteral("0");
    QString regimen; // the regime code
    // The document kind marked as used without a series (Factura to NotaDescuento), if any;
    // the payment series' mark changes nothing in the statements.
    std::optional<SerieSucursal> sinSerie;
};

// ---- Loading ------------------------------------------------------------------------------

platform::Result<std::optional<Emisor>> leeEmisor(platform::db::Db &db,
                                                  const platform::settings::SecretStore *secretos);
platform::Result<std::optional<SucursalGuardada>> leeSucursalEmisor(platform::db::Db &db);
// "601 - General de Ley..." for a regime code of the catalog; nothing when the catalog lacks it.
platform::Result<std::optional<QString>> ConsultaRegimen(platform::db::Db &db, const QString &clave);
platform::Result<bool> existeRegimen(platform::db::Db &db, const QString &clave);

// The mail and PAC passwords of the issuer for the senders and the PAC clients, wherever they
// are kept: sealed by the secret store, or in clear as earlier editions wrote them.
platform::Result<QString> PasswordCorreoEmisor(platform::db::Db &db,
                                               const platform::settings::SecretStore *secretos);
platform::Result<QString> PasswordPacEmisor(platform::db::Db &db,
                                            const platform::settings::SecretStore *secretos);
// One stored value of VARSIS.`columna` read the same way.
platform::Result<QString> secretoEmisor(platform::db::Db &db, const QString &guardado, const QString &columna,
                                        const platform::settings::SecretStore *secretos);

// ---- Entry rules --------------------------------------------------------------------------

// The form's own key filters: the code itself when its character is in the filter's set
// (compared exactly), Enter (13) and Backspace (8), else 0.
int SoloNumerosCalculos(int tecla);  // "0123456789."
int SoloLetrasSinEspacio(int tecla); // "A" to "Z" and "Ñ"
int SoloLetras(int tecla);           // the same, the accented capitals, "/-+*." and the blank
int SoloNumerosLetras(int tecla);    // digits, "A" to "Z", "Ñ", the accented capitals, "/-+*." and the blank

// True when the RFC is NOT well formed: twelve characters (three letters, six digits, three
// letters or digits) or thirteen (four letters, six digits, three letters or digits); letters
// are "A" to "Z", "Ñ" and "&", upper case only.
bool ConfiguraRFC(const QString &rfc);
// True when the trimmed text holds a sender address anywhere in it (the pattern is searched,
// not anchored): words of letters, digits and "_" joined by "." or "-", "@", then such words
// ending in one or more parts of a "." and two or three word characters.
bool contieneCorreo(const QString &texto);

// The mail-provider presets applied when a provider is picked from the list.
struct PresetCorreo {
    QString proveedor;
    QString servidor; // empty for "Otro"
    QString puerto;
    bool autenticacion;
    bool ssl;
};
const QList<PresetCorreo> &presetsCorreo();
const PresetCorreo *presetCorreo(const QString &proveedor);

// The interest terms of the promissory note, at their list indexes.
const QStringList &plazosInteres();

// ---- Checks before saving -----------------------------------------------------------------

// True when the operator may save the issuer: p_todo 1 and p_modificar_contribuyente set.
bool puedeGuardarEmisor(const shell::Permisos &permisos);

// The first pair of series that must differ and do not, with its message; nothing when they all
// differ. Which pairs count depends on the kind marked as used without a series.
struct AvisoSeries {
    QString texto;
    QString titulo;
    platform::Icon icono;
};
std::optional<AvisoSeries> comparaSeries(const SeriesSucursal &series, std::optional<SerieSucursal> sinSerie);

// What the issuer form's save checks: the rows it would write and what the form shows besides.
struct ValoresEmisor {
    Emisor emisor;
    SucursalEmisor sucursal;
    QString regimen;       // the regime as shown ("601 - General de Ley ...")
    bool correo = false;   // the outgoing mail server is in use
    bool logotipo = false; // the printouts carry the logo
    QString rutaLogotipo;  // where each picture was chosen from
    QString rutaPromociones;
    QString rutaCupones;
    bool sinRegimenes = false; // the regime list offers nothing: the catalogs are not imported
};

// What the regime check says while the regime list is empty.
inline const QString kSinRegimenes =
    QStringLiteral("No hay regímenes fiscales que elegir: importe primero los catálogos CFDI 4.0 "
                   "(Importación Catálogos 4.0).");

// The save's checks in their order: the first that fails, naming its control. Fails only when
// `existeRegimen` (is the regime's code in the catalog?) fails.
platform::Result<shell::Revision>
RevisaEmisor(const ValoresEmisor &v,
             const std::function<platform::Result<bool>(const QString &clave)> &existeRegimen);

// ---- Saving -------------------------------------------------------------------------------

// The pictures folder: "imagenes" under the program's folder (`carpeta`, the executable's folder
// when empty).
QString carpetaImagenes(const QString &carpeta);
// A picture's contents as chosen (the logo goes into the database).
platform::Result<QByteArray> leeImagen(const QString &ruta);
// Copies a picture into the pictures folder under its own name, written whole or not at all;
// nothing to do when the path already names that copy.
platform::Status copiaImagen(const QString &ruta, const QString &carpeta);

// Writes the issuer row and the branch row in one transaction. `opcion` 1: every VARSIS and
// SUCURSALES row is replaced by the issuer's row and branch 1; 2: the issuer row is updated and
// the branch with the greatest number is rewritten as branch 1 (none when there is no branch).
// The passwords are sealed by `secretos` (without a store a password cannot be kept).
platform::Status guardaEmisor(platform::db::Db &db, int opcion, const Emisor &emisor,
                              const SucursalEmisor &sucursal, const SesionUsuario &sesion,
                              const platform::settings::SecretStore *secretos);

// The database on which the issuer's address is also kept in the settings store.
inline const QString kBaseDatosDomicilio = QStringLiteral("VEDUDADIR");
// The address keys sDireccion, sColonia, sCiudad, sDelegacion, sEstado, sPais, sCP and sEmail,
// each scrambled with the settings scrambler.
platform::Status guardaDomicilioEmisor(platform::settings::Settings &settings, const Emisor &emisor);

} // namespace setup
