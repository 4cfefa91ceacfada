/*
 * Checks, stages and reloads three complements (partial construction, education and foreign
 * trade), and stages and reloads the electoral one, whose rules need no database. Each capture is
 * turned into rows of column and value, which staging::reemplaza writes under the ClaveCaptura and
 * staging::lee brings back. The Guarda functions do not validate, so the matching revisa function
 * has to run first. A load with nothing staged gives an empty optional, which callers must tell
 * apart from an error. Foreign trade is the only one spread over several tables, so only its save
 * opens a transaction here.
 */
#include "complements/Campos.h"
#include "complements/OtrosComplementos.h"

#include "cfdi/DomicilioCce.h"
#include "platform/db/Db.h"
#include "shell/CalleNumeros.h"

namespace complements {

using platform::Result;
using platform::Status;
using platform::db::Db;
using platform::db::Row;
using platform::db::Transaction;
using shell::Aviso;
using shell::Revision;

namespace {

const QString kSPC = QStringLiteral("TEMP_REGSPCONSTRUCCION");
const QString kIEDU = QStringLiteral("TEMP_REGIEDU");
const QString kINE = QStringLiteral("TEMP_REGINE");
const QString kCE = QStringLiteral("TEMP_COMERCIOEXTERIOR");
const QString kMercancias = QStringLiteral("TEMP_CE_MERCANCIA");
const QString kDescripciones = QStringLiteral("TEMP_CE_DESCESPECIFICAS");

// Serves both the length check and the save, so the text measured is the text stored. The state is
// trimmed because revisaSPConstruccion compares it trimmed with the catalog; the other texts go as
// typed.
Fila filaSPC(const DatosSPConstruccion &d)
{
    return {{QStringLiteral("VERSION"), d.version},
            {QStringLiteral("NUMPERLICOAUT"), d.numPerLicoAut},
            {QStringLiteral("IMBCALLE"), d.calle},
            {QStringLiteral("IMBNUMEXTERIOR"), d.numExterior},
            {QStringLiteral("IMBNUMINTERIOR"), d.numInterior},
            {QStringLiteral("IMBCOLONIA"), d.colonia},
            {QStringLiteral("IMBLOCALIDAD"), d.localidad},
            {QStringLiteral("IMBREFERENCIA"), d.referencia},
            {QStringLiteral("IMBMUNICIPIO"), d.municipio},
            {QStringLiteral("IMBESTADO"), d.estado.trimmed()},
            {QStringLiteral("IMBCODIGOPOSTAL"), d.codigoPostal}};
}

// The level is not trimmed, since revisaIEDU accepts it only when it equals an entry of
// nivelesEducativos exactly.
Fila filaIEDU(const DatosIEDU &d)
{
    return {{QStringLiteral("VERSION"), d.version.trimmed()},
            {QStringLiteral("NOMBREALUMNO"), d.nombreAlumno.trimmed()},
            {QStringLiteral("CURP"), d.curp.trimmed()},
            {QStringLiteral("NIVELEDUCATIVO"), d.nivelEducativo},
            {QStringLiteral("AUTRVOE"), d.autRVOE.trimmed()},
            {QStringLiteral("RFCPAGO"), d.rfcPago.trimmed()}};
}

// The header pairs supply their own column names, so each must be a real column of
// TEMP_COMERCIOEXTERIOR. They must not include TIPOCAMBIOUSD or TOTALUSD, which are added here
// from the decimals and would appear twice. The total is cut to cents, as revisaCE compares it;
// the exchange rate keeps its decimals.
Fila filaCE(const DatosCE &d)
{
    Fila f;
    for (const auto &[c, v] : d.encabezado)
        f.append({c, v.trimmed()});
    f.append({QStringLiteral("TIPOCAMBIOUSD"), d.tipoCambioUSD.toString()});
    f.append({QStringLiteral("TOTALUSD"), d.totalUSD.round(2).toString()});
    return f;
}

} // namespace

Result<Revision> revisaSPConstruccion(Db &db, const DatosSPConstruccion &d)
{
    // The order of the entries is the order in which blanks are reported. Street numbers, colony,
    // locality and reference are optional and are only measured further down.
    const std::pair<const QString *, const char *> requeridos[] = {{&d.version, "txtVersion"},
                                                                   {&d.numPerLicoAut, "txtNumPerLicoAut"},
                                                                   {&d.calle, "txtImbDireccion"},
                                                                   {&d.municipio, "TxtImbMunicipio"}};
    for (const auto &[valor, control] : requeridos)
        if (auto r = shell::requerido(QString::fromLatin1(control), *valor))
            return r;
    if (d.estado.trimmed().isEmpty())
        return aviso(QStringLiteral("TxtImbEstado"), QStringLiteral("El Estado es requerido."));
    // The writer looks the state's key up by this description: one it cannot find would leave the
    // complement without its state.
    auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM CAT_ENTIDADESFEDERATIVAS WHERE ") +
                           db.ciEquals(QStringLiteral("DESCRIPCION"), QStringLiteral("?")),
                       {d.estado.trimmed()});
    // A failed query must not fall through to the next test, which would report a good state as
    // invalid.
    if (!n)
        return n.error();
    if (n->toLongLong() == 0)
        return aviso(QStringLiteral("TxtImbEstado"), QStringLiteral("El Estado no es válido."));
    if (auto r = shell::requerido(QStringLiteral("TxtImbCodigoPostal"), d.codigoPostal))
        return r;
    // The state has no control here because its text has already been found in the catalog.
    return revisaLongitudes(db, kSPC, filaSPC(d),
                            {{QStringLiteral("VERSION"), QStringLiteral("txtVersion")},
                             {QStringLiteral("NUMPERLICOAUT"), QStringLiteral("txtNumPerLicoAut")},
                             {QStringLiteral("IMBCALLE"), QStringLiteral("txtImbDireccion")},
                             {QStringLiteral("IMBNUMEXTERIOR"), QStringLiteral("TxtImbNumExt")},
                             {QStringLiteral("IMBNUMINTERIOR"), QStringLiteral("TxtImbNumInt")},
                             {QStringLiteral("IMBCOLONIA"), QStringLiteral("txtImbColonia")},
                             {QStringLiteral("IMBLOCALIDAD"), QStringLiteral("TxtImbLocalidad")},
                             {QStringLiteral("IMBREFERENCIA"), QStringLiteral("TxtImbRef")},
                             {QStringLiteral("IMBMUNICIPIO"), QStringLiteral("TxtImbMunicipio")},
                             {QStringLiteral("IMBCODIGOPOSTAL"), QStringLiteral("TxtImbCodigoPostal")}});
}

Status GuardaTempSPConstruccion(Db &db, const ClaveCaptura &clave, const DatosSPConstruccion &d)
{
    return staging::reemplaza(db, kSPC, clave, {filaSPC(d)});
}

Result<std::optional<DatosSPConstruccion>> CargaTempSPConstruccion(Db &db, const ClaveCaptura &clave)
{
    auto filas = staging::lee(db, kSPC, clave);
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<DatosSPConstruccion>();
    const QVariantMap &m = filas->first();
    // Filled by position, in the order DatosSPConstruccion declares its members. All of them are
    // texts, so the compiler would not notice two swapped columns.
    return std::optional<DatosSPConstruccion>(DatosSPConstruccion{
        txt(m, "VERSION"), txt(m, "NUMPERLICOAUT"), txt(m, "IMBCALLE"), txt(m, "IMBNUMEXTERIOR"),
        txt(m, "IMBNUMINTERIOR"), txt(m, "IMBCOLONIA"), txt(m, "IMBLOCALIDAD"), txt(m, "IMBREFERENCIA"),
        txt(m, "IMBMUNICIPIO"), txt(m, "IMBESTADO"), txt(m, "IMBCODIGOPOSTAL")});
}

// Required texts come first, then the fixed rules on CURP, level and payer's RFC, then the column
// lengths. The first finding is the one returned.
Result<Revision> revisaIEDU(Db &db, const DatosIEDU &d)
{
    const std::pair<const QString *, const char *> requeridos[] = {{&d.version, "txtVersion"},
                                                                   {&d.nombreAlumno, "txtNombreAlumno"},
                                                                   {&d.curp, "txtCURP"},
                                                                   {&d.autRVOE, "txtAutRVOE"}};
    for (const auto &[valor, control] : requeridos)
        if (auto r = shell::requerido(QString::fromLatin1(control), *valor))
            return r;
    if (d.curp.trimmed().size() != 18)
        return aviso(QStringLiteral("txtCURP"), QStringLiteral("El campo CURP debe tener 18 caracteres."));
    if (!nivelesEducativos().contains(d.nivelEducativo))
        return aviso(QStringLiteral("cmbNivelEducativo"),
                     QStringLiteral("El campo Nivel Educativo no es válido."));
    // The payer's RFC is optional, so length 0 passes; otherwise it must have 12 characters, as
    // for a company, or 13, as for an individual. Only the length is judged: 11 is refused
    // whatever the text.
    const int rfc = int(d.rfcPago.trimmed().size());
    if (rfc != 0 && rfc != 12 && rfc != 13)
        return aviso(QStringLiteral("txtRFCPago"), QStringLiteral("El campo RFC de Pago no es correcto."));
    // CURP and RFCPAGO are not listed, since the tests above already fix their lengths.
    return revisaLongitudes(db, kIEDU, filaIEDU(d),
                            {{QStringLiteral("VERSION"), QStringLiteral("txtVersion")},
                             {QStringLiteral("NOMBREALUMNO"), QStringLiteral("txtNombreAlumno")},
                             {QStringLiteral("AUTRVOE"), QStringLiteral("txtAutRVOE")}});
}

Status GuardaTempIEDU(Db &db, const ClaveCaptura &clave, const DatosIEDU &d)
{
    return staging::reemplaza(db, kIEDU, clave, {filaIEDU(d)});
}

Result<std::optional<DatosIEDU>> CargaTempIEDU(Db &db, const ClaveCaptura &clave)
{
    auto filas = staging::lee(db, kIEDU, clave);
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<DatosIEDU>();
    const QVariantMap &m = filas->first();
    return std::optional<DatosIEDU>(DatosIEDU{txt(m, "VERSION"), txt(m, "NOMBREALUMNO"), txt(m, "CURP"),
                                              txt(m, "NIVELEDUCATIVO"), txt(m, "AUTRVOE"),
                                              txt(m, "RFCPAGO")});
}

// Flattens the capture into one row for each entity. JAL and CM2 give rows 1 and 2, both repeating
// the process, the committee and its accounting id; with no entities there is a single row whose
// CLAVEENTIDAD is empty, so that the process is still stored.
Status GuardaTempINE(Db &db, const ClaveCaptura &clave, const DatosINE &d)
{
    QList<Fila> filas;
    // Two accounting ids share the row: CONTABILIDAD is the one of the whole capture and
    // IDCONTABILIDAD the one of the entity.
    const auto fila = [&d](int partida, const EntidadINE &e) {
        return Fila{{QStringLiteral("FOLIO_TEMP"), 1},
                    {QStringLiteral("PARTIDA"), partida},
                    {QStringLiteral("TIPOPROCESO"), d.tipoProceso},
                    {QStringLiteral("TIPOCOMITE"), d.tipoComite},
                    {QStringLiteral("CONTABILIDAD"), d.idContabilidad.trimmed()},
                    {QStringLiteral("CLAVEENTIDAD"), e.claveEntidad},
                    {QStringLiteral("AMBITO"), e.ambito},
                    {QStringLiteral("IDCONTABILIDAD"), e.idContabilidad.trimmed()}};
    };
    // The process and committee travel on every entity's row; a national committee has one row
    // with no entity.
    if (d.entidades.isEmpty())
        filas.append(fila(1, {}));
    for (int i = 0; i < d.entidades.size(); ++i)
        filas.append(fila(i + 1, d.entidades.at(i)));
    return staging::reemplaza(db, kINE, clave, filas);
}

Result<std::optional<DatosINE>> CargaTempINE(Db &db, const ClaveCaptura &clave)
{
    auto filas = staging::lee(db, kINE, clave, QStringLiteral("PARTIDA"));
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<DatosINE>();
    // The repeated values are equal on every row that GuardaTempINE writes, so the first row is
    // enough. Rows without CLAVEENTIDAD are skipped below, which turns the lone row of a national
    // committee back into an empty list.
    const QVariantMap &p = filas->first();
    DatosINE d{txt(p, "TIPOPROCESO"), txt(p, "TIPOCOMITE"), txt(p, "CONTABILIDAD"), {}};
    for (const QVariantMap &m : *filas)
        if (!txt(m, "CLAVEENTIDAD").isEmpty())
            d.entidades.append({txt(m, "CLAVEENTIDAD"), txt(m, "AMBITO"), txt(m, "IDCONTABILIDAD")});
    return std::optional<DatosINE>(d);
}

// Without a row in VARSIS the result is an empty list and not an error. Put into a DatosCE as it
// is, that list would make revisaDomicilioEmisorCE report the street as missing.
Result<QList<QPair<QString, QString>>> emisorCE(Db &db)
{
    auto filas = db.query(db.limit(QStringLiteral("SELECT * FROM VARSIS"), 1));
    if (!filas)
        return filas.error();
    QList<QPair<QString, QString>> out;
    if (filas->isEmpty())
        return out;
    const Row &r = filas->first();
    const auto t = [&r](const char *c) { return r.text(QString::fromLatin1(c)).trimmed(); };
    // The set-up keeps the numbers joined to the street; foreign trade writes each apart.
    const shell::CalleYNumeros calle = shell::SeparaCalle(t("DIRECCION"));
    // The names change on the way: CIUDAD feeds ELOCALIDAD, DELEGACION feeds EMUNICIPIO and CP
    // feeds ECODIGOPOSTAL. A 13-character RFC belongs to an individual, who has a CURP; for any
    // other length the column is left empty.
    out = {{QStringLiteral("ECURP"), t("RFC").size() == 13 ? t("CURP") : QString()},
           {QStringLiteral("ECALLE"), calle.calle.trimmed()},
           {QStringLiteral("ENUMEXTERIOR"), calle.numExterior.trimmed()},
           {QStringLiteral("ENUMINTERIOR"), calle.numInterior.trimmed()},
           {QStringLiteral("ECOLONIA"), t("COLONIA")},
           {QStringLiteral("ELOCALIDAD"), t("CIUDAD")},
           {QStringLiteral("EREFERENCIA"), t("REFERENCIA")},
           {QStringLiteral("EMUNICIPIO"), t("DELEGACION")},
           {QStringLiteral("EESTADO"), t("ESTADO")},
           {QStringLiteral("EPAIS"), t("PAIS")},
           {QStringLiteral("ECODIGOPOSTAL"), t("CP")}};
    return out;
}

// Each step relies on the one before: no blanks, then the country's key, then the state's key
// within that country, then the postal code against that state. Changing the order would look up a
// state without knowing its country.
Result<Revision> revisaDomicilioEmisorCE(Db &db, const DatosCE &d)
{
    // Trims and treats a column missing from the header as blank, so both are reported as
    // required.
    const auto v = [&d](const char *columna) { return d.valor(QString::fromLatin1(columna)).trimmed(); };
    const struct {
        const char *columna;
        const char *control;
        const char *nombre;
    } requeridos[] = {{"ECALLE", "txtECalle", "Calle"},
                      {"EESTADO", "txtEEstado", "Estado"},
                      {"EPAIS", "txtEPais", "País"},
                      {"ECODIGOPOSTAL", "txtECodigoPostal", "Código Postal"}};
    // The labels carry accents ("País", "Código Postal"), hence fromUtf8 for them; the control
    // names are plain ASCII.
    for (const auto &q : requeridos)
        if (v(q.columna).isEmpty())
            return aviso(QString::fromLatin1(q.control),
                         QStringLiteral("El campo %1 del Emisor (Comercio Exterior) es requerido.")
                             .arg(QString::fromUtf8(q.nombre)));
    // The issuer exports from Mexico: its address is Mexican, its state one of the list.
    auto pais = cfdi::clavePaisCce(db, v("EPAIS"));
    if (!pais)
        return pais.error();
    // The comparison is with the key that the lookup returned, while the message shows the text as
    // the user typed it.
    if (*pais != QLatin1String("MEX"))
        return aviso(QStringLiteral("txtEPais"),
                     QStringLiteral("El País del Emisor (Comercio Exterior), \"%1\", debe ser México.")
                         .arg(v("EPAIS")));
    const QString estado = v("EESTADO");
    auto clave = cfdi::claveEstadoCce(db, estado, *pais);
    if (!clave)
        return clave.error();
    // An empty key means that the state was not found, which is a finding for the user; a failed
    // lookup has already left as an error.
    if (clave->isEmpty())
        return aviso(QStringLiteral("txtEEstado"),
                     QStringLiteral("El Estado del Emisor (Comercio Exterior), \"%1\", no es un estado de "
                                    "México del catálogo: escriba su nombre o elíjalo de la lista.")
                         .arg(estado));
    // The authority checks the postal code against the state.
    const QString cp = v("ECODIGOPOSTAL");
    auto estadoCp = db.scalar(
        db.limit(QStringLiteral("SELECT C_ESTADO FROM CAT_CODIGOPOSTAL WHERE C_CODIGOPOSTAL = ?"), 1), {cp});
    if (!estadoCp)
        return estadoCp.error();
    // An invalid value means that the catalog has no such postal code, which gets its own message,
    // apart from a code that belongs to another state.
    if (!estadoCp->isValid())
        return aviso(QStringLiteral("txtECodigoPostal"),
                     QStringLiteral("El Código Postal del Emisor (Comercio Exterior), %1, no está en el "
                                    "catálogo de códigos postales.")
                         .arg(cp));
    // Both sides are state keys, compared without regard to case. The typed name could not be
    // compared here, because C_ESTADO holds a key; it is used only in the message.
    if (estadoCp->toString().trimmed().compare(*clave, Qt::CaseInsensitive) != 0)
        return aviso(QStringLiteral("txtECodigoPostal"),
                     QStringLiteral("El Código Postal del Emisor (Comercio Exterior), %1, no es del Estado "
                                    "%2.")
                         .arg(cp, estado));
    return Revision();
}

// Runs the checks that need only the capture first and leaves the ones that query the database,
// the issuer's address and the column lengths, for the end.
Result<Revision> revisaCE(Db &db, const DatosCE &d)
{
    // Foreign trade 2.0 has no operation type: the customs data and the goods are always required.
    for (const auto &[columna, control, nombre] :
         {std::tuple{"CLAVEDEPEDIMENTO", "txtClaveDePedimento", "Clave de Pedimento"},
          std::tuple{"CERTIFICADOORIGEN", "cmbCertificadoOrigen", "Certificado de Origen"},
          std::tuple{"INCOTERM", "txtIncoterm", "Incoterm"}})
        if (d.valor(QString::fromLatin1(columna)).isEmpty())
            return aviso(QString::fromLatin1(control),
                         QStringLiteral("El campo %1 es requerido.").arg(QString::fromLatin1(nombre)));
    if (d.tipoCambioUSD.sign() <= 0)
        return aviso(QStringLiteral("TDBNcambio"),
                     QStringLiteral("El Tipo de Cambio USD es requerido y debe ser mayor a cero."));
    if (d.mercancias.isEmpty())
        return aviso(QStringLiteral("txtNoIdentificacion"),
                     QStringLiteral("No se han insertado Mercancías."));
    // Each line is rounded to four decimals before adding, as GuardaTempCE stores it, so the sum
    // agrees with the staged lines. Three goods of 0.00166 count as 0.0017 each and add up to
    // 0.0051, which is 0.01 to the cent; added unrounded they would give 0.00498, or 0.00.
    Decimal dolares;
    for (const MercanciaCE &m : d.mercancias) {
        if (m.noIdentificacion.trimmed().isEmpty())
            return aviso(QStringLiteral("txtNoIdentificacion"),
                         QStringLiteral("El campo No. Identificación es requerido."));
        dolares += m.valorDolares.round(4);
    }
    // The authority requires Total USD to be the sum of the goods' dollars, to the cent.
    if (d.totalUSD.round(2) != dolares.round(2))
        return aviso(
            QStringLiteral("TDBNTUSD"),
            QStringLiteral("El Total USD (%1) no es la suma del Valor Dólares de las mercancías (%2).")
                .arg(d.totalUSD.round(2).toString(), dolares.round(2).toString()));
    for (const DescripcionCE &x : d.descripciones) {
        if (x.marca.trimmed().isEmpty())
            return aviso(QStringLiteral("txtMarca"), QStringLiteral("El campo Marca es requerido."));
        // A description belongs to a good through its identification number, compared trimmed but
        // with its case. Several descriptions may name the same good, and a good may have none.
        bool conocida = false;
        for (const MercanciaCE &m : d.mercancias)
            conocida = conocida || m.noIdentificacion.trimmed() == x.noIdentificacion.trimmed();
        if (!conocida)
            return aviso(QStringLiteral("txtNoIdentificacionDesc"),
                         QStringLiteral("La descripción %1 no corresponde a ninguna mercancía.")
                             .arg(x.noIdentificacion));
    }
    // Stops on an error as well as on a finding; only a clear address goes on to the length check.
    if (auto r = revisaDomicilioEmisorCE(db, d); !r || *r)
        return r;
    // The control map is empty, so no header column is tied to a control of the form here.
    return revisaLongitudes(db, kCE, filaCE(d), {});
}

// Writes header, goods and descriptions in one transaction. Any failed step returns before the
// commit, so a header is not committed without its goods.
Status GuardaTempCE(Db &db, const ClaveCaptura &clave, const DatosCE &d)
{
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    if (auto s = staging::reemplaza(db, kCE, clave, {filaCE(d)}); !s)
        return s;
    QList<Fila> mercancias;
    for (int i = 0; i < d.mercancias.size(); ++i) {
        // Decimals are fixed when stored: three for the quantity, six for the unit value and four
        // for the dollars. The last must stay equal to the rounding in revisaCE, or the checked
        // total would no longer match the staged lines.
        const MercanciaCE &m = d.mercancias.at(i);
        mercancias.append(
            {{QStringLiteral("PARTIDA"), i + 1},
             {QStringLiteral("NOIDENTIFICACION"), m.noIdentificacion.trimmed()},
             {QStringLiteral("FRACCIONARANCELARIA"), m.fraccionArancelaria.trimmed()},
             // No quantity is none, not a zero the authority refuses.
             {QStringLiteral("CANTIDADADUANA"),
              m.cantidadAduana.isZero() ? QVariant() : QVariant(m.cantidadAduana.round(3).toString())},
             {QStringLiteral("UNIDADADUANA"), m.unidadAduana.trimmed()},
             {QStringLiteral("VALORUNITARIOADUANA"), m.valorUnitarioAduana.round(6).toString()},
             {QStringLiteral("VALORDOLARES"), m.valorDolares.round(4).toString()}});
    }
    if (auto s = staging::reemplaza(db, kMercancias, clave, mercancias); !s)
        return s;
    QList<Fila> descripciones;
    // Descriptions have their own numbering from 1, unrelated to that of the goods;
    // NOIDENTIFICACION is what links the two tables.
    for (int i = 0; i < d.descripciones.size(); ++i) {
        const DescripcionCE &x = d.descripciones.at(i);
        descripciones.append({{QStringLiteral("PARTIDA"), i + 1},
                              {QStringLiteral("NOIDENTIFICACION"), x.noIdentificacion.trimmed()},
                              {QStringLiteral("MARCA"), x.marca.trimmed()},
                              {QStringLiteral("MODELO"), x.modelo.trimmed()},
                              {QStringLiteral("SUBMODELO"), x.subModelo.trimmed()},
                              {QStringLiteral("NUMEROSERIE"), x.numeroSerie.trimmed()}});
    }
    if (auto s = staging::reemplaza(db, kDescripciones, clave, descripciones); !s)
        return s;
    return tx.commit();
}

Result<std::optional<DatosCE>> CargaTempCE(Db &db, const ClaveCaptura &clave)
{
    auto encabezado = staging::lee(db, kCE, clave);
    if (!encabezado)
        return encabezado.error();
    if (encabezado->isEmpty())
        return std::optional<DatosCE>();
    const QVariantMap &e = encabezado->first();
    DatosCE d;
    // Columns that must not come back as header pairs. The two amounts have their own fields, and
    // filaCE adds them again on a save, so leaving them in would repeat the column. The names are
    // compared with their case, in capitals.
    static const QStringList kFuera = {QStringLiteral("SERIE"),         QStringLiteral("FOLIO"),
                                       QStringLiteral("QUIEN"),         QStringLiteral("CAPTURA"),
                                       QStringLiteral("TIPOCAMBIOUSD"), QStringLiteral("TOTALUSD")};
    // A QVariantMap is walked in key order, so the pairs come back sorted by column name and not
    // as they were captured. Nothing is lost by it for readers that use DatosCE::valor, which
    // searches by name.
    for (auto it = e.cbegin(); it != e.cend(); ++it)
        if (!kFuera.contains(it.key()))
            d.encabezado.append({it.key(), it.value().toString().trimmed()});
    d.tipoCambioUSD = dec(e, "TIPOCAMBIOUSD");
    d.totalUSD = dec(e, "TOTALUSD");
    auto mercancias = staging::lee(db, kMercancias, clave, QStringLiteral("PARTIDA"));
    if (!mercancias)
        return mercancias.error();
    // Filled by position in the order of MercanciaCE, where texts and decimals alternate; the
    // descriptions below are all texts, so a swap there would compile without notice.
    for (const QVariantMap &m : *mercancias)
        d.mercancias.append({txt(m, "NOIDENTIFICACION"), txt(m, "FRACCIONARANCELARIA"),
                             dec(m, "CANTIDADADUANA"), txt(m, "UNIDADADUANA"), dec(m, "VALORUNITARIOADUANA"),
                             dec(m, "VALORDOLARES")});
    auto descripciones = staging::lee(db, kDescripciones, clave, QStringLiteral("PARTIDA"));
    if (!descripciones)
        return descripciones.error();
    for (const QVariantMap &m : *descripciones)
        d.descripciones.append({txt(m, "NOIDENTIFICACION"), txt(m, "MARCA"), txt(m, "MODELO"),
                                txt(m, "SUBMODELO"), txt(m, "NUMEROSERIE")});
    return std::optional<DatosCE>(d);
}

} // namespace complements
