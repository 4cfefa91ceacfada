/*
 * Decides what the issuer form accepts and stores its pictures and address settings. Key filters
 * and format tests work on single values, while RevisaEmisor runs a fixed table of rules over the
 * whole form and stops at the first finding or error. The rules lean on the helpers here: the RFC
 * and mail tests and the comparison of series, which is driven by two tables of pairs. A finding
 * is a normal result that names a control where one applies; an error means that a check could not
 * be made. Picture copying and the scrambled address are separate steps that do not run the rules
 * themselves.
 */
#include "setup/Emisor.h"

#include "companykey/LlaveEmpresa.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/Settings.h"
#include "platform/sys/SafeFile.h"
#include "shell/Archivos.h"
#include "shell/EncriptaTexto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace setup {

using platform::Error;
using platform::ErrorKind;
using platform::Icon;
using platform::Result;
using platform::Status;

namespace {

// Shared by the four key filters. The result is the key to let through, 0 meaning swallow it;
// Enter and Backspace pass whatever the set holds. The comparison is case sensitive, so "a" (97)
// gives 0 where "A" (65) gives 65.
int filtra(int tecla, const QString &conjunto)
{
    if (tecla == 13 || tecla == 8)
        return tecla;
    // Tested before the cast to 16 bits, which would drop the high bits: 0x10041 would otherwise
    // become 0x41 and pass as "A".
    if (tecla <= 0 || tecla > 0xFFFF)
        return 0;
    return conjunto.contains(QChar(char16_t(tecla))) ? tecla : 0;
}

// Also the base of the letters ConfiguraRFC accepts, so a character added here becomes valid in an
// RFC as well.
const QString kLetras = QStringLiteral("ABCDEFGHIJKLMNÑOPQRSTUVWXYZ");
// Kept apart from kLetras so that names may carry accents while the RFC and SoloLetrasSinEspacio
// go on refusing them.
const QString kAcentuadas = QStringLiteral("ÁÉÍÓÚÜ");

} // namespace

int SoloNumerosCalculos(int tecla)
{
    return filtra(tecla, QStringLiteral("0123456789."));
}

int SoloLetrasSinEspacio(int tecla)
{
    return filtra(tecla, kLetras);
}

int SoloLetras(int tecla)
{
    // State and country names are written with their accents ("MICHOACÁN", "MÉXICO"), and foreign
    // trade finds the state in the catalog by its name.
    return filtra(tecla, kLetras + kAcentuadas + QStringLiteral("/-+*. "));
}

int SoloNumerosLetras(int tecla)
{
    // Names and addresses keep their accents ("PEÑA Y ÁLVAREZ"), as the printouts show them.
    return filtra(tecla, QStringLiteral("0123456789") + kLetras + kAcentuadas + QStringLiteral("/-+*. "));
}

bool ConfiguraRFC(const QString &rfc)
{
    // Ñ is a letter of the RFC (the tax authority's own pattern has it): without it such an
    // issuer could never save its data.
    const QString letras = kLetras + QStringLiteral("&");
    // The order of the characters in these sets has no effect; they are used for membership tests
    // alone.
    const QString digitos = QStringLiteral("1234567890");
    const QString ambos = digitos + letras;
    int nLetras = 0;
    // The length fixes how many letters lead; an empty RFC or one with a stray blank that changes
    // its length ends in the last branch and is refused.
    if (rfc.size() == 12)
        nLetras = 3;
    else if (rfc.size() == 13)
        nLetras = 4;
    else
        return true;
    for (int i = 0; i < rfc.size(); ++i) {
        // For thirteen characters nLetras is 4: positions 0 to 3 take letters, 4 to 9 digits and
        // 10 to 12 either. For twelve, the bounds are 0 to 2, 3 to 8 and 9 to 11. The six digits
        // are not read as a date, so "999999" passes.
        const QString &conjunto = i < nLetras ? letras : (i < nLetras + 6 ? digitos : ambos);
        if (!conjunto.contains(rfc.at(i)))
            return true;
    }
    return false;
}

bool contieneCorreo(const QString &texto)
{
    // "\w+([\.-]?\w+)*" written as "\w+([.-]\w+)*", the same words, without the nested optional
    // that makes a failing search take exponential time.
    static const QRegularExpression re(
        QStringLiteral("[A-Za-z0-9_]+(?:[.-][A-Za-z0-9_]+)*@"
                       "[A-Za-z0-9_]+(?:[.-][A-Za-z0-9_]+)*(?:\\.[A-Za-z0-9_]{2,3})+"));
    return re.match(texto.trimmed()).hasMatch();
}

const QList<PresetCorreo> &presetsCorreo()
{
    // Built once, on the first call, and never changed, which keeps the pointers that presetCorreo
    // returns valid for the rest of the run.
    static const QList<PresetCorreo> kPresets = {
        {QStringLiteral("Otro"), QString(), QStringLiteral("25"), false, false},
        {QStringLiteral("Windows Live Hotmail"), QStringLiteral("smtp-mail.outlook.com"),
         QStringLiteral("25"), true, true},
        {QStringLiteral("Gmail"), QStringLiteral("smtp.gmail.com"), QStringLiteral("465"), true, true},
        {QStringLiteral("Yahoo"), QStringLiteral("smtp.mail.yahoo.com"), QStringLiteral("465"), true, true},
        {QStringLiteral("Prodigy Telmex"), QStringLiteral("smtp.prodigy.net.mx"), QStringLiteral("587"), true,
         false},
        {QStringLiteral("AOL"), QStringLiteral("smtp.aol.com"), QStringLiteral("587"), true, false},
    };
    return kPresets;
}

// The name must match exactly, case included. An unlisted provider gives a null pointer, which the
// caller has to test; the result belongs to the shared list and is not to be deleted.
const PresetCorreo *presetCorreo(const QString &proveedor)
{
    for (const auto &p : presetsCorreo()) {
        if (p.proveedor == proveedor)
            return &p;
    }
    return nullptr;
}

const QStringList &plazosInteres()
{
    // Terms are known by their position, so reordering the list or inserting in the middle changes
    // what an index selects: "Mensual" is 3.
    static const QStringList kPlazos = {QStringLiteral("Ninguno"),   QStringLiteral("Semanal"),
                                        QStringLiteral("Quincenal"), QStringLiteral("Mensual"),
                                        QStringLiteral("Bimestral"), QStringLiteral("Trimestral"),
                                        QStringLiteral("Anual")};
    return kPlazos;
}

// The two tests differ: p_todo has to be exactly 1, while p_modificar_contribuyente may have any
// value but 0.
bool puedeGuardarEmisor(const shell::Permisos &permisos)
{
    // Both are needed, not either.
    return permisos.valor(shell::Permiso::p_todo) == 1 &&
           permisos.valor(shell::Permiso::p_modificar_contribuyente) != 0;
}

// Pairs of series that must differ. With every series in use: the second filled and equal to the
// first (Segunda), both filled and equal (Ambas), or the payment series filled and equal to the
// other once trimmed (PagoRecortado); the first six are the "VARNEL" findings.
using S = SerieSucursal;
enum class ModoPar { Segunda, Ambas, PagoRecortado };
// The message is a UTF-8 literal, turned into a QString when the pair clashes.
struct ParSeries {
    S a;
    S b;
    ModoPar modo;
    const char *texto;
};
// Order counts twice: the first clashing row is the one reported, and comparaSeries picks the
// window title by row index. A pair inserted among the first six would push the sixth into the
// other title, unless the limit there is moved too.
const ParSeries kParesSeries[] = {
    {S::Factura, S::NotaCredito, ModoPar::Segunda,
     "La Serie Factura y Serie Nota de Credito deben ser Diferentes"},
    {S::Factura, S::NotaCargo, ModoPar::Segunda,
     "La Serie Factura y Serie Nota de Cargo deben ser Diferentes"},
    {S::Factura, S::NotaDescuento, ModoPar::Segunda,
     "La Serie Factura y Serie Nota de Descuento deben ser Diferentes"},
    {S::NotaCredito, S::NotaCargo, ModoPar::Ambas,
     "La Serie de Nota de Credito y Serie Nota de Cargo deben ser Diferentes"},
    {S::NotaCredito, S::NotaDescuento, ModoPar::Ambas,
     "La Serie de Nota de Credito y Serie Nota de Descuento deben ser Diferentes"},
    {S::NotaCargo, S::NotaDescuento, ModoPar::Ambas,
     "La Serie de Nota de  Cargo y Nota Descuento deben ser Diferentes"},
    {S::Factura, S::Pago, ModoPar::PagoRecortado, "La Serie de Factura y Serie Pago deben ser Diferentes"},
    {S::NotaCredito, S::Pago, ModoPar::PagoRecortado,
     "La Serie de Factura y Serie Pago deben ser Diferentes"},
    {S::NotaCargo, S::Pago, ModoPar::PagoRecortado, "La Serie Nota Cargo y Serie Pago deben ser Diferentes"},
    {S::NotaDescuento, S::Pago, ModoPar::PagoRecortado,
     "La Serie Nota de Descuento y Serie Pago deben ser Diferentes"},
};

// With one series left out (`opcion`): pairs of the others that must differ when both are filled.
struct ParSinSerie {
    // The kind marked as used without a series; the row applies under that mark alone, and neither
    // a nor b is ever that kind.
    S opcion;
    S a;
    S b;
    const char *texto;
};
// Four groups of six rows, one group for each markable kind: the six pairs that the other four
// series can form. Pago has no group because comparaSeries sends that mark to kParesSeries.
const ParSinSerie kParesSinSerie[] = {
    {S::Factura, S::NotaCredito, S::NotaCargo,
     "La serie de Nota de Credito y Nota de Cargo No pueden ser iguales"},
    {S::Factura, S::NotaCredito, S::NotaDescuento,
     "La serie de Nota de Credito y Nota de Descuento No pueden ser iguales"},
    {S::Factura, S::NotaCargo, S::NotaDescuento,
     "La serie de Nota de Cargo y Nota de Descuento No pueden ser iguales"},
    {S::Factura, S::Pago, S::NotaCredito, "La serie Pago y Serie Nota de Crédito No pueden ser iguales"},
    {S::Factura, S::Pago, S::NotaCargo, "La serie Pago y Serie Nota de Cargo No pueden ser iguales"},
    {S::Factura, S::Pago, S::NotaDescuento, "La serie Pago y Serie Nota de Descuento No pueden ser iguales"},
    {S::NotaCredito, S::Factura, S::NotaCargo, "La serie de Factura y Nota de Cargo No pueden ser iguales"},
    {S::NotaCredito, S::Factura, S::NotaDescuento,
     "La serie de Factura y Nota de Descuento No pueden ser iguales"},
    {S::NotaCredito, S::NotaCargo, S::NotaDescuento,
     "La serie de Nota de Cargo y Nota de Descuento No pueden ser iguales"},
    {S::NotaCredito, S::Pago, S::Factura, "La serie Pago y Serie Factura No pueden ser iguales"},
    {S::NotaCredito, S::Pago, S::NotaCargo, "La serie Pago y Serie Nota de Cargo No pueden ser iguales"},
    {S::NotaCredito, S::Pago, S::NotaDescuento,
     "La serie Pago y Serie Nota de Descuento No pueden ser iguales"},
    {S::NotaCargo, S::Factura, S::NotaCredito, "La serie de Factura y Nota de Credito No pueden ser iguales"},
    {S::NotaCargo, S::Factura, S::NotaDescuento,
     "La serie de Factura y Nota de Descuento No pueden ser iguales"},
    {S::NotaCargo, S::NotaCredito, S::NotaDescuento,
     "La serie de Nota de Credito y Nota de Descuento No pueden ser iguales"},
    {S::NotaCargo, S::Pago, S::Factura, "La serie Pago y Serie de Factura No pueden ser iguales"},
    {S::NotaCargo, S::Pago, S::NotaCredito, "La serie Pago y Serie Nota de Credito No pueden ser iguales"},
    {S::NotaCargo, S::Pago, S::NotaDescuento,
     "La serie Pago y Serie Nota de Descuento No pueden ser iguales"},
    {S::NotaDescuento, S::Factura, S::NotaCredito,
     "La serie de Factura y Nota de Credito No pueden ser iguales"},
    {S::NotaDescuento, S::Factura, S::NotaCargo, "La serie de Factura y Nota de Cargo No pueden ser iguales"},
    {S::NotaDescuento, S::NotaCredito, S::NotaCargo,
     "La serie de Nota de Credito y Nota de Cargo No pueden ser iguales"},
    {S::NotaDescuento, S::Pago, S::Factura, "La serie Pago y Serie de Factura No pueden ser iguales"},
    {S::NotaDescuento, S::Pago, S::NotaCredito,
     "La serie Pago y Serie Nota de Credito No pueden ser iguales"},
    {S::NotaDescuento, S::Pago, S::NotaCargo, "La serie Pago y Serie Nota Cargo No pueden ser iguales"},
};

// Chooses the table by the mark, then returns the first clash in table order. The rows differ in
// how they compare, which the choca lambda settles from the row's mode.
std::optional<AvisoSeries> comparaSeries(const SeriesSucursal &series, std::optional<SerieSucursal> sinSerie)
{
    // The enum value is the array index, so the order of SerieSucursal and that of the series
    // array must stay the same.
    const auto texto = [&](S s) { return series[std::size_t(s)]; };
    // A series of nothing but blanks counts as empty, so two blank series do not clash.
    const auto lleno = [&](S s) { return !texto(s).trimmed().isEmpty(); };
    // Segunda and Ambas compare the texts as typed, so "A" and "A " are different there;
    // PagoRecortado trims both and finds them equal. For equal texts, one being filled implies the
    // other is, so Segunda and Ambas give the same answer.
    const auto choca = [&](const ParSeries &p) {
        switch (p.modo) {
        case ModoPar::Segunda: return lleno(p.b) && texto(p.a) == texto(p.b);
        case ModoPar::Ambas: return lleno(p.a) && lleno(p.b) && texto(p.a) == texto(p.b);
        // Leaves the switch for the return below it. That return tests Pago by name, so a row with
        // this mode must have Pago as one of its two series.
        case ModoPar::PagoRecortado: break;
        }
        return lleno(S::Pago) && texto(p.a).trimmed() == texto(p.b).trimmed();
    };

    // A mark on Pago is treated like no mark at all: the full table applies, its payment pairs
    // included.
    if (!sinSerie || *sinSerie == S::Pago) {
        for (std::size_t i = 0; i < std::size(kParesSeries); ++i) {
            if (choca(kParesSeries[i]))
                return AvisoSeries{QString::fromUtf8(kParesSeries[i].texto),
                                   QString::fromLatin1(i < 6 ? "VARNEL Ingreso de Series Foliacion"
                                                             : "TELORIN Ingreso de Series Foliacion"),
                                   Icon::Information};
        }
        return std::nullopt;
    }

    for (const auto &p : kParesSinSerie) {
        // Wraps the row in a temporary ParSeries to reuse the same comparison. Under these marks
        // both series must be filled and are compared as typed, payment pairs included.
        if (p.opcion == *sinSerie && choca({p.a, p.b, ModoPar::Ambas, p.texto}))
            return AvisoSeries{QString::fromUtf8(p.texto), QStringLiteral("TELORINA"), Icon::None};
    }
    return std::nullopt;
}

// The column helps to form the place passed along with the stored value, so give the column the
// value was really read from.
Result<QString> secretoEmisor(platform::db::Db &db, const QString &guardado, const QString &columna,
                              const platform::settings::SecretStore *secretos)
{
    return companykey::AbreSecretoEmpresa(db, secretos, guardado, companykey::LugarEmisor(columna));
}

QString carpetaImagenes(const QString &carpeta)
{
    return shell::RutaArchivoPrograma(QStringLiteral("imagenes"), carpeta);
}

// The operator's message carries just the file name; the system's reason goes in the detail, which
// copiaImagen passes on. An empty file is a success with no bytes.
Result<QByteArray> leeImagen(const QString &ruta)
{
    QFile entrada(ruta);
    if (!entrada.open(QIODevice::ReadOnly))
        return Error{ErrorKind::Io, QStringLiteral("setup.imagen"),
                     QStringLiteral("No se pudo leer la imagen ") + QFileInfo(ruta).fileName(),
                     entrada.errorString()};
    return entrada.readAll();
}

// The copy keeps the file name and drops the folder, so pictures of the same name chosen from
// different folders share one destination.
Status copiaImagen(const QString &ruta, const QString &carpeta)
{
    const QString nombre = QFileInfo(ruta).fileName();
    const QString destino = QDir(carpetaImagenes(carpeta)).filePath(nombre);
    const auto falla = [&](const QString &detalle) {
        return Error{ErrorKind::Io, QStringLiteral("setup.imagen"),
                     QStringLiteral("No se pudo copiar la imagen ") + nombre, detalle};
    };
    // Canonical paths resolve links and "..", but are empty for a file that does not exist.
    // Without the exists test, a missing source and a missing copy would compare equal and pass as
    // already copied.
    const QFileInfo a(ruta);
    const QFileInfo b(destino);
    // A picture not chosen again since the load already is the copy.
    if (b.exists() && a.canonicalFilePath() == b.canonicalFilePath())
        return Status::success();
    // Read in full before the folder is made or the destination touched, so an unreadable source
    // changes nothing.
    const auto datos = leeImagen(ruta);
    if (!datos)
        return falla(datos.error().detail);
    // mkpath also succeeds when the folder is already there, so this fails just when it cannot be
    // created.
    if (!QDir().mkpath(b.absolutePath()))
        return falla(QStringLiteral("sin carpeta ") + b.absolutePath());
    if (auto s = platform::sys::writeFile(destino, *datos); !s)
        return falla(s.error().detail);
    return Status::success();
}

Status guardaDomicilioEmisor(platform::settings::Settings &settings, const Emisor &e)
{
    // Pointers into e, which outlives the loop, spare copying the texts. The sender address
    // (remitente) is what goes under sEmail.
    const std::pair<const char *, const QString *> claves[] = {
        {"sDireccion", &e.direccion},
        {"sColonia", &e.colonia},
        {"sCiudad", &e.ciudad},
        {"sDelegacion", &e.delegacion},
        {"sEstado", &e.estado},
        {"sPais", &e.pais},
        {"sCP", &e.cp},
        {"sEmail", &e.remitente},
    };
    for (const auto &[clave, valor] : claves) {
        auto revuelto = shell::EncriptaTexto(*valor, shell::ClaveEncriptaTexto());
        if (!revuelto)
            return revuelto.error();
        settings.setValue(QString::fromLatin1(clave), *revuelto);
    }
    // Synced once after all eight keys are set, so the status returned covers the write to the
    // store and not merely the scrambling.
    return settings.sync();
}

namespace {

using ExisteRegimen = std::function<platform::Result<bool>(const QString &clave)>;
using shell::Aviso;
using shell::requerido;

// A check of the save, in the order the operator meets them: the finding, or none.
using ReglaEmisor = Result<shell::Revision> (*)(const ValoresEmisor &v, const ExisteRegimen &existeRegimen);

// The first of a list of controls left empty.
shell::Revision primerVacio(std::initializer_list<std::pair<const char *, const QString *>> controles)
{
    // The list order decides which empty control is named when several are empty. The pointers
    // must stay valid during the call, as members of the form's values do.
    for (const auto &[control, texto] : controles)
        if (auto a = requerido(QString::fromLatin1(control), *texto))
            return a;
    return shell::Revision();
}

// A regime cannot be asked for while the list has none to offer: before anything else is asked
// for, the operator is told what fills it.
Result<shell::Revision> hayRegimenes(const ValoresEmisor &v, const ExisteRegimen &)
{
    if (v.sinRegimenes)
        return shell::Revision(Aviso{QStringLiteral("CmbRegimen"), kSinRegimenes});
    return shell::Revision();
}

// The RFC and the regime are absent on purpose from this list: an empty regime is caught by
// regimenDelCatalogo, and an empty RFC fails the length test of ConfiguraRFC in codigoSerieYRfc.
Result<shell::Revision> datosObligatorios(const ValoresEmisor &v, const ExisteRegimen &)
{
    const Emisor &e = v.emisor;
    return primerVacio({{"txtEmpresa", &e.empresa},
                        {"txtDenominacion", &e.denominacion},
                        {"txtContribuyente", &e.contribuyente},
                        {"txtDireccion", &e.direccion},
                        {"txtColonia", &e.colonia},
                        {"txtCiudad", &e.ciudad},
                        {"txtCP", &e.cp},
                        {"txtDelegacion", &e.delegacion},
                        {"txtEstado", &e.estado},
                        {"txtPais", &e.pais}});
}

Result<shell::Revision> regimenDelCatalogo(const ValoresEmisor &v, const ExisteRegimen &existeRegimen)
{
    const QString regimen = QStringLiteral("CmbRegimen");
    if (v.regimen.trimmed().isEmpty())
        return shell::Revision(Aviso{regimen, QStringLiteral("El Régimen es requerido.")});
    // The shown text starts with the code: "601 - General de Ley" is looked up as "601". Nothing
    // is trimmed before the cut, so the code has to stand at the very start.
    const auto existe = existeRegimen(v.regimen.left(3));
    // A lookup that fails is returned as an error, not as a finding, so that a database problem is
    // not shown to the operator as an invalid regime.
    if (!existe)
        return existe.error();
    if (!*existe)
        return shell::Revision(Aviso{regimen, QStringLiteral("El Régimen no es Válido.")});
    return shell::Revision();
}

Result<shell::Revision> codigoSerieYRfc(const ValoresEmisor &v, const ExisteRegimen &)
{
    const Emisor &e = v.emisor;
    if (e.cp.size() < 5)
        return shell::Revision(
            Aviso{QStringLiteral("txtCP"), QStringLiteral("El campo CP debe ser de 5 digitos")});
    // With no kind marked, the empty optional also differs from Factura, so the invoice series is
    // required then too. Index 0 is Factura in SerieSucursal.
    if (v.sucursal.sinSerie != SerieSucursal::Factura)
        if (auto a = requerido(QStringLiteral("txtSerieFactura"), v.sucursal.series[0]))
            return a;
    // The RFC is tested as it stands, neither trimmed nor raised to upper case.
    if (ConfiguraRFC(e.rfc))
        return shell::Revision(
            Aviso{QStringLiteral("txtRFC"), QStringLiteral("Configuracíon del RFC no valida")});
    // The control is left empty because a clash concerns two series, not a single box.
    if (const auto a = comparaSeries(v.sucursal.series, v.sucursal.sinSerie))
        return shell::Revision(Aviso{QString(), a->texto, a->titulo, a->icono});
    return shell::Revision();
}

Result<shell::Revision> pagareYLogotipo(const ValoresEmisor &v, const ExisteRegimen &)
{
    const Emisor &e = v.emisor;
    // A ticked promissory note needs its interest: an empty box, blanks or exactly "0" count as
    // missing. Without the tick the value is not looked at.
    if (e.pagare && (e.pinteres.trimmed().isEmpty() || e.pinteres == QLatin1String("0")))
        return shell::Revision(Aviso{QStringLiteral("txtPinteres"),
                                     QStringLiteral("Debe Ingresar el Valor de Porcentaje de Interes"),
                                     QStringLiteral("Validacion de Pagare")});
    // Asks just for a name here; whether it leads to a picture is settled later by
    // rutasDeImagenes.
    if (v.logotipo)
        return requerido(QStringLiteral("txtlogo"), e.logotipo);
    return shell::Revision();
}

// The outgoing mail, and its account when the server asks for one.
Result<shell::Revision> correoSaliente(const ValoresEmisor &v, const ExisteRegimen &)
{
    const Emisor &e = v.emisor;
    // Emptiness is tested before the form of the address, so an empty sender is reported as
    // required and not as badly written.
    if (v.correo) {
        if (auto a = primerVacio(
                {{"txtServer", &e.dominio}, {"txtPuerto", &e.puertoCorreo}, {"txtEmail", &e.remitente}}))
            return a;
        if (!contieneCorreo(e.remitente))
            return shell::Revision(Aviso{QStringLiteral("txtEmail"),
                                         QStringLiteral("El campo Email esta mal escrito o es incorrecto")});
    }
    if (!e.requiereAutenticacion)
        return shell::Revision();
    // Authentication without an outgoing server has nothing to log in to. No control is named, as
    // the answer may be to fill in the server or to untick the authentication.
    if (!v.correo)
        return shell::Revision(Aviso{
            QString(),
            QStringLiteral("Si usa Autenticacion de Correo, debe Especificar el Servidor SMTP de Correo y el "
                           "Correo Saliente"),
            QStringLiteral("Ventana de Confirmacion de Datos"), platform::Icon::Information});
    // A stored password that did not open here is kept as it is when the box is left empty.
    if (e.correoSinAbrir)
        return primerVacio({{"txtUsuarioCorreo", &e.usuarioCorreo}});
    return primerVacio({{"txtUsuarioCorreo", &e.usuarioCorreo}, {"txtPasswordCorreo", &e.passwordCorreo}});
}

// The texts of the printed groups that are ticked.
Result<shell::Revision> textosDeGrupos(const ValoresEmisor &v, const ExisteRegimen &)
{
    const Emisor &e = v.emisor;
    // Texts of unticked groups are not required. For promotions and coupons the text names an
    // image, which rutasDeImagenes checks afterwards, ticked or not.
    const std::tuple<bool, const char *, const QString *> grupos[] = {
        {e.promociones, "txtPromociones", &e.tpromociones},
        {e.cupones, "txtCupones", &e.tcupones},
        {e.servicio, "txtServicio", &e.tservicio},
        {e.garantia, "txtGarantia", &e.tgarantia}};
    for (const auto &[marcado, control, texto] : grupos)
        if (marcado)
            if (auto a = requerido(QString::fromLatin1(control), *texto))
                return a;
    return shell::Revision();
}

// An image named must be a file; the logo also may already be stored.
Result<shell::Revision> rutasDeImagenes(const ValoresEmisor &v, const ExisteRegimen &)
{
    const Emisor &e = v.emisor;
    // Joins the text in the box, which tells whether an image is named at all, with the path it
    // was chosen from, which is the one looked up on disk.
    struct Imagen {
        const char *control;
        const QString *texto;
        const QString *ruta;
        const char *mensaje;
        const char *titulo;
    };
    const Imagen imagenes[] = {
        {"txtlogo", &e.logotipo, &v.rutaLogotipo, "La Ruta Especificada en el Logotipo No es Correcta",
         "Logotipo de Imagen"},
        {"txtPromociones", &e.tpromociones, &v.rutaPromociones,
         "La Ruta Especificada en la Imagen Promociones No es Correcta", "Imagen para Promociones"},
        {"txtCupones", &e.tcupones, &v.rutaCupones,
         "La Ruta Especificada en la Imagen Cupones No es Correcta", "Imagen para Cupones"},
    };
    // Comparing the pointer with &e.logotipo picks out the logo's row. Its picture may come from
    // the database, so bytes in datosLogotipo are enough even when this workstation has no such
    // file; the other two images must exist on disk.
    for (const auto &i : imagenes)
        if (!i.texto->trimmed().isEmpty() && !QFileInfo(*i.ruta).isFile() &&
            !(i.texto == &e.logotipo && !e.datosLogotipo.isEmpty()))
            return shell::Revision(Aviso{QString::fromLatin1(i.control), QString::fromUtf8(i.mensaje),
                                         QString::fromUtf8(i.titulo)});
    return shell::Revision();
}

// The order is the order in which the operator meets the findings. A new check needs the same
// signature and a place in this table; hayRegimenes stays first because no regime can be chosen
// while the list is empty.
const ReglaEmisor kReglasEmisor[] = {
    hayRegimenes,    datosObligatorios, regimenDelCatalogo, codigoSerieYRfc,
    pagareYLogotipo, correoSaliente,    textosDeGrupos,     rutasDeImagenes,
};

} // namespace

platform::Result<shell::Revision>
RevisaEmisor(const ValoresEmisor &v,
             const std::function<platform::Result<bool>(const QString &clave)> &existeRegimen)
{
    for (const ReglaEmisor regla : kReglasEmisor) {
        auto hallazgo = regla(v, existeRegimen);
        // Two tests in one: the rule could not be carried out, or it worked and holds a finding.
        // Either way the result is passed on unchanged and the later rules do not run.
        if (!hallazgo || *hallazgo)
            return hallazgo;
    }
    // An empty revision means that no rule objected and the save may go on.
    return shell::Revision();
}

} // namespace setup
