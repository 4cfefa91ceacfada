/*
 * Reads and writes the issuer row in VARSIS and the branch row in SUCURSALES. Reading turns
 * columns into the texts and flags of the form and opens the sealed passwords. Writing builds
 * lists of column and value pairs, from which inserta and actualiza make their statements.
 * guardaEmisor runs the save in one transaction: it sets the key's record apart, checks the
 * operator's permission, reads the stored passwords and logo, builds both lists and only then
 * changes the tables. The stored values come first because an empty box can mean that the old
 * value stays.
 */
#include "setup/Emisor.h"

#include "companykey/LlaveEmpresa.h"
#include "platform/db/Values.h"
#include "platform/settings/SecretStore.h"
#include "platform/text/Decimal.h"
#include "shell/Permisos.h"
#include "shell/TextoUtil.h"

#include <utility>

namespace setup {

using platform::Decimal;
using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;
using platform::db::Db;
using platform::db::Row;
using platform::settings::SecretStore;

namespace {

// An empty box is written as an empty text, never as NULL.
using platform::db::notNullText;

// Gives a number column as text for a box: NULL becomes an empty text, and a value that Decimal
// cannot take is shown as the database gives it rather than lost.
QString numeroTexto(const Row &r, const QString &columna)
{
    if (r.isNull(columna))
        return {};
    const auto d = Decimal::fromVariant(r.value(columna));
    return d ? d->toString() : r.text(columna);
}

// NULL counts as not marked, and a number other than 0 counts as marked.
bool marcado(const Row &r, const QString &columna)
{
    return !r.isNull(columna) && r.integer(columna) != 0;
}

// A day limit as the int column takes it: an empty box is 0.
Result<QVariant> limiteDias(const QString &texto, const char *campo)
{
    if (texto.trimmed().isEmpty())
        return QVariant(0);
    const auto n = shell::leeEntero(texto);
    // The message carries the field's name, since three limits pass through here and the operator
    // must know which one to correct.
    if (!n)
        return Error{ErrorKind::Validation,
                     QStringLiteral("setup.numero"),
                     QStringLiteral("El campo ") + QString::fromLatin1(campo) +
                         QStringLiteral(" debe ser numérico"),
                     {}};
    return QVariant(*n);
}

// What the issuer row holds now of a password.
struct Guardadas {
    // Both passwords are held as stored, sealed or not, because sellado may have to write the same
    // text back unchanged.
    QString correo;
    QString pac;
    QByteArray logotipo;
};

// A sealed password this workstation cannot open (another operator's key) was shown as an empty
// box: an empty box then keeps it rather than wipe it.
Result<QVariant> sellado(Db &db, const QString &password, const QString &guardado, const QString &columna,
                         const SecretStore *secretos)
{
    // An empty box has two outcomes. If the stored text is sealed and does not open here, it is
    // written back as it was; otherwise the operator saw the real value and emptied the box, so
    // the password is cleared.
    if (password.isEmpty()) {
        if (SecretStore::isSealed(guardado) && !secretoEmisor(db, guardado, columna, secretos))
            return QVariant(guardado);
        return notNullText(QString());
    }
    // A typed password without a store stops the save, so it is not written in clear. An empty box
    // gets by without a store.
    if (secretos == nullptr)
        return Error{ErrorKind::Crypto, QStringLiteral("setup.secretos"),
                     QStringLiteral("No se puede guardar la contraseña"),
                     QStringLiteral("sin almacén de secretos")};
    // The column's name goes into the seal, and reading hands the same name to secretoEmisor, so
    // the two must stay in step.
    auto s = companykey::SellaSecretoEmpresa(db, *secretos, password, companykey::LugarEmisor(columna));
    if (!s)
        return s.error();
    return QVariant(*s);
}

// Used for the mail's subject and message only; the other texts keep their apostrophes.
QString sinApostrofos(QString texto)
{
    return texto.remove(QLatin1Char('\''));
}

using Columnas = QList<std::pair<QString, QVariant>>;

// The 56 columns of the issuer row with their values, in the order of the statements. CUANDO
// takes the server's time in the statement itself.
Result<Columnas> columnasVarsis(Db &db, const Emisor &e, bool actualiza, const SesionUsuario &sesion,
                                const Guardadas &guardadas, const SecretStore *secretos)
{
    auto limiteDia = limiteDias(e.limiteDia, "LimiteDia");
    auto limiteDiaFolio = limiteDias(e.limiteDiaFolio, "LimiteDiaFolio");
    auto limiteDiaArchivo = limiteDias(e.limiteDiaArchivo, "LimiteDiaArchivo");
    // The three limits are read before this check, and the first failure in this order is the one
    // reported: with LimiteDia and LimiteDiaArchivo both wrong, the operator sees LimiteDia.
    for (const auto *r : {&limiteDia, &limiteDiaFolio, &limiteDiaArchivo}) {
        if (!*r)
            return r->error();
    }
    // A blank interest is 0. Other text must parse as a decimal, and the parser's detail travels
    // on under a message that names the field.
    const auto interes =
        e.pinteres.trimmed().isEmpty() ? Result<Decimal>(Decimal(0)) : Decimal::parse(e.pinteres);
    if (!interes)
        return Error{ErrorKind::Validation, QStringLiteral("setup.numero"),
                     QStringLiteral("El campo Pinteres debe ser numérico"), interes.error().detail};
    // Both passwords are sealed before the list is built, so a failure here returns before a
    // statement has changed VARSIS.
    auto passwordCorreo =
        sellado(db, e.passwordCorreo, guardadas.correo, QStringLiteral("PASSWORDCORREO"), secretos);
    if (!passwordCorreo)
        return passwordCorreo.error();
    auto passwordPac = sellado(db, e.passwordPac, guardadas.pac, QStringLiteral("PASSWORDPAC"), secretos);
    if (!passwordPac)
        return passwordPac.error();
    // Only an update trims the fields that pass through this; an insert stores them as typed.
    const auto recorta = [&](const QString &t) { return actualiza ? t.trimmed() : t; };
    const auto b = [](bool v) { return QVariant(v ? 1 : 0); };

    // A picture chosen now replaces the stored one; a logo not chosen again keeps it.
    QVariant logotipo = QVariant(QMetaType(QMetaType::QByteArray));
    // The file name decides. A blank name drops the picture, a name with new bytes stores those,
    // and a name without bytes keeps the picture read from the row at the start of the save.
    if (!e.logotipo.trimmed().isEmpty())
        logotipo = e.datosLogotipo.isEmpty() ? guardadas.logotipo : e.datosLogotipo;
    // No bytes are stored as NULL, and the variant keeps the byte array type so that the parameter
    // is still bound as binary data.
    if (logotipo.toByteArray().isEmpty())
        logotipo = QVariant(QMetaType(QMetaType::QByteArray));

    return Columnas{
        {QStringLiteral("EMPRESA"), notNullText(e.empresa)},
        {QStringLiteral("CONTRIBUYENTE"), notNullText(e.contribuyente)},
        {QStringLiteral("DIRECCION"), notNullText(e.direccion)},
        {QStringLiteral("COLONIA"), notNullText(e.colonia)},
        {QStringLiteral("CIUDAD"), notNullText(e.ciudad)},
        {QStringLiteral("DELEGACION"), notNullText(e.delegacion)},
        {QStringLiteral("ESTADO"), notNullText(e.estado)},
        {QStringLiteral("PAIS"), notNullText(e.pais)},
        {QStringLiteral("CP"), notNullText(e.cp)},
        {QStringLiteral("LADA"), notNullText(e.lada)},
        // As typed: read as numbers they lost their leading zeros.
        {QStringLiteral("TELEFONO"), notNullText(e.telefono)},
        {QStringLiteral("TELEFONO2"), notNullText(e.telefono2)},
        {QStringLiteral("FAX"), notNullText(e.fax)},
        {QStringLiteral("RFC"), notNullText(e.rfc)},
        {QStringLiteral("LOGOTIPO"), notNullText(e.logotipo)},
        {QStringLiteral("DATOSLOGOTIPO"), logotipo},
        {QStringLiteral("DOMINIO"), notNullText(e.dominio)},
        {QStringLiteral("REMITENTE"), notNullText(e.remitente)},
        {QStringLiteral("USUARIOCORREO"), notNullText(e.usuarioCorreo)},
        {QStringLiteral("PASSWORDCORREO"), *passwordCorreo},
        {QStringLiteral("PUERTOCORREO"), notNullText(e.puertoCorreo)},
        {QStringLiteral("USUARIOPAC"), notNullText(e.usuarioPac)},
        {QStringLiteral("PASSWORDPAC"), *passwordPac},
        {QStringLiteral("SERVICIO"), b(e.servicio)},
        {QStringLiteral("PAGARE"), b(e.pagare)},
        {QStringLiteral("GARANTIA"), b(e.garantia)},
        {QStringLiteral("PROMOCIONES"), b(e.promociones)},
        {QStringLiteral("CUPONES"), b(e.cupones)},
        {QStringLiteral("TSERVICIO"), notNullText(e.tservicio)},
        {QStringLiteral("TGARANTIA"), notNullText(e.tgarantia)},
        {QStringLiteral("TPROMOCIONES"), notNullText(e.tpromociones)},
        {QStringLiteral("TCUPONES"), notNullText(e.tcupones)},
        {QStringLiteral("LIMITEDIA"), *limiteDia},
        {QStringLiteral("LIMITEDIAFOLIO"), *limiteDiaFolio},
        {QStringLiteral("MENSAJEFOLIO"), notNullText(e.mensajeFolio)},
        {QStringLiteral("LIMITEDIAARCHIVO"), *limiteDiaArchivo},
        {QStringLiteral("MENSAJECERTIFICADO"), notNullText(e.mensajeCertificado)},
        {QStringLiteral("REQUIEREAUTENTICACION"), b(e.requiereAutenticacion)},
        {QStringLiteral("PINTERES"), interes->toString()},
        {QStringLiteral("PPLAZO"), notNullText(e.pplazo)},
        {QStringLiteral("DESGLOCE"), b(e.desgloce)},
        {QStringLiteral("QUE"), QStringLiteral("A")},
        {QStringLiteral("QUIEN"), notNullText(sesion.usuario)},
        {QStringLiteral("CUANDO"), QVariant()},
        {QStringLiteral("DONDE"), notNullText(sesion.equipo)},
        {QStringLiteral("LEYENDA1"), notNullText(e.leyenda1)},
        {QStringLiteral("LEYENDA2"), notNullText(e.leyenda2)},
        {QStringLiteral("LEYENDA3"), notNullText(e.leyenda3)},
        {QStringLiteral("CURP"), notNullText(e.curp)},
        {QStringLiteral("REFERENCIA"), notNullText(e.referencia)},
        {QStringLiteral("SSL"), b(e.ssl)},
        {QStringLiteral("PROVEEDORCORREO"), notNullText(recorta(e.proveedorCorreo))},
        {QStringLiteral("ASUNTOCORREO"), notNullText(sinApostrofos(e.asuntoCorreo))},
        {QStringLiteral("MENSAJECORREO"), notNullText(sinApostrofos(e.mensajeCorreo))},
        {QStringLiteral("FACATRADQUIRENTE"), notNullText(recorta(e.facAtrAdquirente))},
        {QStringLiteral("DENOMINACION"), notNullText(recorta(e.denominacion))},
    };
}

// Indexed by SerieSucursal cast to int, for reading and for writing, so the order here must follow
// that enum.
const char *kColumnasSerie[kNumSeriesSucursal] = {"SERIEFACTURA", "SERIENOTACREDITO", "SERIENOTACARGO",
                                                  "SERIENOTADESCUENTO", "SERIEPAGO"};

// The branch row's columns. In an update with a kind marked as used without a series, that
// kind's series is '' and an empty other series NULL.
Columnas columnasSucursal(const Emisor &e, const SucursalEmisor &s, bool actualiza,
                          const SesionUsuario &sesion)
{
    // The branch takes its name and address from the issuer, so both rows tell the same after a
    // save.
    Columnas c = {
        {QStringLiteral("SUCURSAL"), QStringLiteral("1")},
        {QStringLiteral("DESCRIPCION"), notNullText(e.empresa)},
        {QStringLiteral("DIRECCION"), notNullText(e.direccion)},
        {QStringLiteral("COLONIA"), notNullText(e.colonia)},
        {QStringLiteral("CIUDAD"), notNullText(e.ciudad)},
        {QStringLiteral("DELEGACION"), notNullText(e.delegacion)},
        {QStringLiteral("ESTADO"), notNullText(e.estado)},
        {QStringLiteral("PAIS"), notNullText(e.pais)},
        {QStringLiteral("CP"), notNullText(e.cp)},
        {QStringLiteral("LADA"), notNullText(e.lada)},
        {QStringLiteral("TELEFONO"), notNullText(e.telefono)},
        {QStringLiteral("TELEFONO2"), notNullText(e.telefono2)},
        {QStringLiteral("FAX"), notNullText(e.fax)},
    };
    // True only in an update where a kind other than Pago is marked as used without a series.
    // Otherwise the series are written as texts, with an empty one as ''.
    const bool marca = actualiza && s.sinSerie && *s.sinSerie != SerieSucursal::Pago;
    for (int i = 0; i < kNumSeriesSucursal; ++i) {
        QVariant valor = notNullText(s.series[std::size_t(i)]);
        // With NotaCredito marked and the series A, empty, C, empty, empty, SERIENOTACREDITO
        // becomes '', while SERIENOTADESCUENTO and SERIEPAGO become NULL. That tells the kind
        // chosen to go without a series from those that simply have none.
        if (marca) {
            QString t = s.series[std::size_t(i)];
            // Double quotes are taken out of the invoice series, and only on this path.
            if (i == int(SerieSucursal::Factura))
                t.remove(QLatin1Char('"'));
            if (SerieSucursal(i) == *s.sinSerie)
                valor = notNullText(QString());
            else
                valor = t.trimmed().isEmpty() ? QVariant() : QVariant(t);
        }
        // SERIEPAGO is left out of the loop because it closes the list, after REGIMEN.
        if (i == int(SerieSucursal::Pago))
            continue;
        c.append({QString::fromLatin1(kColumnasSerie[i]), valor});
        // Only an insert writes SERIETRASLADO; an update does not name the column, so its stored
        // value stays.
        if (i == int(SerieSucursal::NotaDescuento) && !actualiza)
            c.append({QStringLiteral("SERIETRASLADO"), notNullText(s.serieTraslado)});
    }
    QVariant pago = notNullText(s.series[std::size_t(SerieSucursal::Pago)]);
    // Pago cannot be the marked kind when marca is set, so a blank one follows the rule of the
    // others and becomes NULL.
    if (marca && pago.toString().trimmed().isEmpty())
        pago = QVariant();
    // A blank rate is read as 0. Text that does not parse is also stored as 0, unlike PINTERES,
    // where it stops the save.
    const auto iva = Decimal::parse(s.iva.trimmed().isEmpty() ? QStringLiteral("0") : s.iva);
    // The empty CUANDO value only holds the column's place; inserta and actualiza put the server's
    // time there. QUE tells a new row (A) from a changed one (C).
    c += Columnas{
        {QStringLiteral("IVA"), iva ? QVariant(iva->toString()) : QVariant(0)},
        {QStringLiteral("RETIVA"), 0},
        {QStringLiteral("RETISR"), 0},
        {QStringLiteral("QUE"), actualiza ? QStringLiteral("C") : QStringLiteral("A")},
        {QStringLiteral("QUIEN"), notNullText(sesion.usuario)},
        {QStringLiteral("CUANDO"), QVariant()},
        {QStringLiteral("DONDE"), notNullText(sesion.equipo)},
        {QStringLiteral("REGIMEN"), notNullText(s.regimen)},
        {QStringLiteral("SERIEPAGO"), pago},
    };
    return c;
}

// Builds names, marks and values in one pass so that they stay in the same order. The table and
// column names go into the text of the statement, so they must come from constants of the code and
// not from input.
Status inserta(Db &db, const QString &tabla, const Columnas &c)
{
    QStringList nombres;
    QStringList marcas;
    QVariantList valores;
    for (const auto &[nombre, valor] : c) {
        nombres << nombre;
        // CUANDO gets an SQL expression in place of a mark, and its value is skipped. For EMPRESA,
        // CUANDO, DONDE the marks are ?, the server's time, ? and two values are bound; adding a
        // third would shift the rest.
        if (nombre == QLatin1String("CUANDO")) {
            marcas << db.serverNow();
        } else {
            marcas << QStringLiteral("?");
            valores << valor;
        }
    }
    auto r = db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(tabla, nombres.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                     valores);
    return r ? Status::success() : Status(r.error());
}

// Sets each column of the list in the rows that the condition picks. The condition is added as it
// stands, so it must begin with a space and its own WHERE; without one, every row of the table is
// updated.
Status actualiza(Db &db, const QString &tabla, const Columnas &c, const QString &condicion = {},
                 const QVariantList &extra = {})
{
    QStringList asignaciones;
    QVariantList valores;
    for (const auto &[nombre, valor] : c) {
        if (nombre == QLatin1String("CUANDO")) {
            asignaciones << nombre + QStringLiteral(" = ") + db.serverNow();
        } else {
            asignaciones << nombre + QStringLiteral(" = ?");
            valores << valor;
        }
    }
    // The condition's marks come after those of the assignments, so its values must be bound last.
    auto r = db.exec(QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") +
                         asignaciones.join(QStringLiteral(", ")) + condicion,
                     valores + extra);
    return r ? Status::success() : Status(r.error());
}

// Reads one sealed column of the issuer row and opens it. With no row the password is an empty
// text, not an error; a password that does not open is an error. The column's name is joined into
// the query, so callers pass only fixed names.
Result<QString> columnaSecreta(Db &db, const QString &columna, const SecretStore *secretos)
{
    auto rows = db.query(db.limit(QStringLiteral("SELECT ") + columna + QStringLiteral(" FROM VARSIS"), 1));
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return QString();
    return secretoEmisor(db, rows->first().text(columna), columna, secretos);
}

} // namespace

// Three outcomes: an error when the query fails, an empty optional when there is no issuer yet,
// and otherwise the row. A password that does not open does not fail the read, so the form can
// still show the rest.
Result<std::optional<Emisor>> leeEmisor(Db &db, const SecretStore *secretos)
{
    auto rows = db.query(db.limit(QStringLiteral("SELECT * FROM VARSIS"), 1));
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return std::optional<Emisor>();
    const Row &r = rows->first();
    const auto t = [&](const char *c) { return r.text(QString::fromLatin1(c)); };
    const auto m = [&](const char *c) { return marcado(r, QString::fromLatin1(c)); };
    const auto n = [&](const char *c) { return numeroTexto(r, QString::fromLatin1(c)); };
    Emisor e;
    e.empresa = t("EMPRESA");
    e.contribuyente = t("CONTRIBUYENTE");
    e.direccion = t("DIRECCION");
    e.colonia = t("COLONIA");
    e.ciudad = t("CIUDAD");
    e.delegacion = t("DELEGACION");
    e.estado = t("ESTADO");
    e.pais = t("PAIS");
    e.cp = t("CP");
    e.lada = t("LADA");
    e.telefono = t("TELEFONO");
    e.telefono2 = t("TELEFONO2");
    e.fax = t("FAX");
    e.rfc = t("RFC");
    e.logotipo = t("LOGOTIPO");
    e.datosLogotipo = r.value(QStringLiteral("DATOSLOGOTIPO")).toByteArray();
    e.dominio = t("DOMINIO");
    e.remitente = t("REMITENTE");
    e.usuarioCorreo = t("USUARIOCORREO");
    // A sealed password that does not open here reads as empty, and the reason is kept for the form.
    const auto abre = [&](const char *columna, const QString &nombre, QString &destino) {
        // The stored text is opened under its own column's name, the same one used to seal it.
        auto claro = secretoEmisor(db, t(columna), QString::fromLatin1(columna), secretos);
        if (claro) {
            destino = *claro;
            return true;
        }
        // sinAbrir collects the name of each password that failed, while a reason shared by both
        // is kept once.
        e.sinAbrir << nombre;
        if (!e.porQueSinAbrir.contains(claro.error().message))
            e.porQueSinAbrir << claro.error().message;
        return false;
    };
    // The form gets a flag of its own for the mail password; the PAC one is known only through
    // sinAbrir, which is why its result is dropped below.
    e.correoSinAbrir = !abre("PASSWORDCORREO", QStringLiteral("la contraseña del correo"), e.passwordCorreo);
    e.puertoCorreo = t("PUERTOCORREO");
    e.usuarioPac = t("USUARIOPAC");
    (void)abre("PASSWORDPAC", QStringLiteral("la contraseña del PAC"), e.passwordPac);
    e.servicio = m("SERVICIO");
    e.pagare = m("PAGARE");
    e.garantia = m("GARANTIA");
    e.promociones = m("PROMOCIONES");
    e.cupones = m("CUPONES");
    e.tservicio = t("TSERVICIO");
    e.tgarantia = t("TGARANTIA");
    e.tpromociones = t("TPROMOCIONES");
    e.tcupones = t("TCUPONES");
    e.limiteDia = n("LIMITEDIA");
    e.limiteDiaFolio = n("LIMITEDIAFOLIO");
    e.mensajeFolio = t("MENSAJEFOLIO");
    e.limiteDiaArchivo = n("LIMITEDIAARCHIVO");
    e.mensajeCertificado = t("MENSAJECERTIFICADO");
    e.requiereAutenticacion = m("REQUIEREAUTENTICACION");
    e.pinteres = n("PINTERES");
    e.pplazo = t("PPLAZO");
    e.desgloce = m("DESGLOCE");
    e.leyenda1 = t("LEYENDA1");
    e.leyenda2 = t("LEYENDA2");
    e.leyenda3 = t("LEYENDA3");
    e.curp = t("CURP");
    e.referencia = t("REFERENCIA");
    e.ssl = m("SSL");
    // Only NULL becomes "Otro"; an empty text stored in the column stays empty.
    e.proveedorCorreo =
        r.isNull(QStringLiteral("PROVEEDORCORREO")) ? QStringLiteral("Otro") : t("PROVEEDORCORREO");
    e.asuntoCorreo = t("ASUNTOCORREO");
    e.mensajeCorreo = t("MENSAJECORREO");
    e.facAtrAdquirente = t("FACATRADQUIRENTE");
    e.denominacion = t("DENOMINACION");
    return std::optional<Emisor>(std::move(e));
}

// Reads one branch row with a limit of 1 and no order, so with several branches the database
// decides which one comes back.
Result<std::optional<SucursalGuardada>> leeSucursalEmisor(Db &db)
{
    // The IVA expression needs its alias: numeroTexto looks the value up by the name IVA further
    // down.
    auto rows =
        db.query(db.limit(QStringLiteral("SELECT REGIMEN, SERIEFACTURA, SERIENOTACREDITO, SERIENOTACARGO, "
                                         "SERIENOTADESCUENTO, SERIETRASLADO, ") +
                              db.coalesce(QStringLiteral("IVA"), QStringLiteral("0")) +
                              QStringLiteral(" AS IVA, SERIEPAGO FROM SUCURSALES"),
                          1));
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return std::optional<SucursalGuardada>();
    const Row &r = rows->first();
    // Keeps NULL apart from an empty text. columnasSucursal writes '' for the kind marked as used
    // without a series and NULL for other empty ones, and reading both as empty would lose that
    // mark.
    const auto opcional = [&](const QString &c) {
        return r.isNull(c) ? std::optional<QString>() : std::optional<QString>(r.text(c));
    };
    SucursalGuardada s;
    s.regimen = opcional(QStringLiteral("REGIMEN"));
    for (int i = 0; i < kNumSeriesSucursal; ++i)
        s.series[std::size_t(i)] = opcional(QString::fromLatin1(kColumnasSerie[i]));
    s.serieTraslado = opcional(QStringLiteral("SERIETRASLADO"));
    s.iva = numeroTexto(r, QStringLiteral("IVA"));
    if (s.iva.isEmpty())
        s.iva = QStringLiteral("0");
    return std::optional<SucursalGuardada>(std::move(s));
}

// Gives the key and its description joined by " - " for showing. A key that is not in the
// catalogue gives an empty optional; if several rows had the key, the last one read would stay.
Result<std::optional<QString>> ConsultaRegimen(Db &db, const QString &clave)
{
    auto rows = db.query(QStringLiteral("SELECT C_REGIMENFISCAL, DESCRIPCION FROM CAT_REGIMENFISCAL WHERE "
                                        "C_REGIMENFISCAL = ?"),
                         {clave});
    if (!rows)
        return rows.error();
    std::optional<QString> texto;
    for (const auto &r : *rows)
        texto = r.text(QStringLiteral("C_REGIMENFISCAL")) + QStringLiteral(" - ") +
                r.text(QStringLiteral("DESCRIPCION"));
    return texto;
}

Result<bool> existeRegimen(Db &db, const QString &clave)
{
    auto v = db.scalar(
        QStringLiteral("SELECT C_REGIMENFISCAL FROM CAT_REGIMENFISCAL WHERE C_REGIMENFISCAL = ?"), {clave});
    if (!v)
        return v.error();
    // The query asks for the key itself, so a valid value means that the row is there.
    return v->isValid();
}

// For callers that need just this password, without loading the whole issuer.
Result<QString> PasswordCorreoEmisor(Db &db, const SecretStore *secretos)
{
    return columnaSecreta(db, QStringLiteral("PASSWORDCORREO"), secretos);
}

Result<QString> PasswordPacEmisor(Db &db, const SecretStore *secretos)
{
    return columnaSecreta(db, QStringLiteral("PASSWORDPAC"), secretos);
}

// Option 1 replaces both rows and option 2 updates them. The result is success only after the
// commit; each failure returns before it, with the error of the step that failed.
Status guardaEmisor(Db &db, int opcion, const Emisor &emisor, const SucursalEmisor &sucursal,
                    const SesionUsuario &sesion, const SecretStore *secretos)
{
    // Other options write nothing and still report success.
    if (opcion != 1 && opcion != 2)
        return Status::success();
    const bool modifica = opcion == 2;
    // Deleting the rows before writing them again must not lose them when a write fails; the
    // passwords are sealed in the transaction that writes them, the key's record locked first.
    platform::db::Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    // Must come before columnasVarsis, which seals the passwords with the company's key.
    if (auto s = companykey::ApartaLlaveEmpresa(db); !s)
        return s;
    // The operator's standing as the database holds it now; the form read it at the button.
    if (auto vigente = shell::CompruebaPermiso(db, sesion.usuario, std::nullopt,
                                               shell::MensajeSinPermiso(sesion.usuario));
        !vigente)
        return vigente;
    // Permissions are loaded afresh into an empty object, within the transaction, and
    // puedeGuardarEmisor decides on these and not on what the form holds.
    shell::Permisos ahora;
    if (auto s = shell::CargaPermisos(db, sesion.usuario, ahora); !s)
        return s;
    if (!puedeGuardarEmisor(ahora))
        return platform::Error{ErrorKind::Validation,
                               QString::fromLatin1(shell::kSinPermiso),
                               shell::MensajeSinPermiso(sesion.usuario),
                               {}};
    // Must run before the DELETE below: option 1 also needs the old logo and any password that
    // does not open here, and after it they could no longer be read.
    auto actuales = db.query(
        db.limit(QStringLiteral("SELECT PASSWORDCORREO, PASSWORDPAC, DATOSLOGOTIPO FROM VARSIS"), 1));
    if (!actuales)
        return actuales.error();
    Guardadas guardadas;
    if (!actuales->isEmpty()) {
        guardadas.correo = actuales->first().text(QStringLiteral("PASSWORDCORREO"));
        guardadas.pac = actuales->first().text(QStringLiteral("PASSWORDPAC"));
        guardadas.logotipo = actuales->first().value(QStringLiteral("DATOSLOGOTIPO")).toByteArray();
    }
    // Validation and sealing finish here, before the first change to either table, so a wrong
    // number is reported with both rows untouched.
    auto varsis = columnasVarsis(db, emisor, modifica, sesion, guardadas, secretos);
    if (!varsis)
        return varsis.error();
    const Columnas suc = columnasSucursal(emisor, sucursal, modifica, sesion);
    // Each table is emptied before its insert, so a single issuer row and a single branch row,
    // numbered 1, remain.
    if (!modifica) {
        if (auto r = db.exec(QStringLiteral("DELETE FROM VARSIS")); !r)
            return r.error();
        if (auto s = inserta(db, QStringLiteral("VARSIS"), *varsis); !s)
            return s;
        if (auto r = db.exec(QStringLiteral("DELETE FROM SUCURSALES")); !r)
            return r.error();
        if (auto s = inserta(db, QStringLiteral("SUCURSALES"), suc); !s)
            return s;
    } else {
        // No condition is passed, since VARSIS is treated as a table of one row.
        if (auto s = actualiza(db, QStringLiteral("VARSIS"), *varsis); !s)
            return s;
        auto mayor = db.scalar(QStringLiteral("SELECT MAX(SUCURSAL) FROM SUCURSALES"));
        if (!mayor)
            return mayor.error();
        // MAX over an empty table gives NULL. With no branch there is nothing to update, and the
        // issuer's change is still committed.
        if (mayor->isValid() && !mayor->isNull()) {
            if (auto s = actualiza(db, QStringLiteral("SUCURSALES"), suc,
                                   QStringLiteral(" WHERE SUCURSAL = ?"), {mayor->toString()});
                !s)
                return s;
        }
    }
    return tx.commit();
}

} // namespace setup
