/*
 * Builds the list of catalogs that drives the import: for each one its sheets, its table, how its
 * columns are read and written, and which of them tell duplicate rows apart. Small helpers make
 * the column records, claveDescripcion assembles the common two-column catalog, and construye puts
 * the list together, adjusting the catalogs that differ. catalogos40 builds the list at its first
 * call and adds the index expressions of each table; the search by name and the list of names read
 * that same shared list.
 */
#include "masterdata/Catalogos.h"
#include "schema/Esquema.h"

namespace masterdata {

namespace {

const QString kTituloError = QStringLiteral("Importaciòn de Catálogo");

ColumnaCatalogo llave(const char *encabezado, const char *columna, const char *mascara = "")
{
    return {QString::fromLatin1(encabezado),
            QString::fromLatin1(columna),
            Lectura::Cruda,
            QString::fromLatin1(mascara),
            Valor::Texto,
            true};
}

ColumnaCatalogo cruda(const char *encabezado, const char *columna, const char *mascara = "",
                      Valor valor = Valor::Texto)
{
    return {QString::fromLatin1(encabezado),
            QString::fromLatin1(columna),
            Lectura::Cruda,
            QString::fromLatin1(mascara),
            valor,
            false};
}

ColumnaCatalogo columnaLimpia(const char *encabezado, const char *columna, Lectura lectura = Lectura::Limpia)
{
    return {QString::fromLatin1(encabezado), QString::fromLatin1(columna), lectura, {}, Valor::Texto, false};
}

// Works on its own copy, so a column made by cruda, with whatever mask or Valor, can join the key.
ColumnaCatalogo enLlave(ColumnaCatalogo c)
{
    c.enLlave = true;
    return c;
}

// A two-column catalog of key and description.
Catalogo claveDescripcion(const char *nombre, const char *llaveSheet, const char *llaveTabla,
                          const char *mascara, ModuloCatalogo modulo = ModuloCatalogo::Base,
                          const char *descripcion = "DESCRIPCION")
{
    const QString n = QString::fromLatin1(nombre);
    // Only the foreign-trade module gets the cleaning that also turns the degree and ordinal signs
    // into letters; the payment-chain catalog is cleaned like the base ones.
    const Lectura lectura = modulo == ModuloCatalogo::ComercioExterior ? Lectura::LimpiaCE : Lectura::Limpia;
    // The table and sheet names come from nombre: "Aduana" gives CAT_ADUANA and c_Aduana. The key
    // stays at position 0 and the description at 1, because construye changes columnas[1] by
    // position.
    return {n,
            modulo,
            QStringLiteral("CAT_") + n.toUpper(),
            {QStringLiteral("c_") + n},
            {llave(llaveSheet, llaveTabla, mascara), columnaLimpia(descripcion, descripcion, lectura)},
            kTituloError};
}

// The order of the additions is the order of the list, so a new catalog goes in at its place.
// Adjust a catalog before appending it: the list holds a copy, which later changes to the local
// variable do not reach.
QList<Catalogo> construye()
{
    using M = ModuloCatalogo;
    QList<Catalogo> c;

    c << claveDescripcion("Aduana", "c_aduana", "C_ADUANA", "00");

    c << claveDescripcion("ClavePedimento", "C_CLAVEPEDIMENTO", "C_CLAVEPEDIMENTO", "", M::ComercioExterior,
                          "C_DESCRIPCION");

    // The published catalog names the same product with two keys now and then: the key, not the
    // description, tells the rows apart.
    Catalogo prodServ = claveDescripcion("ClaveProdServ", "C_CLAVEPRODSERV", "C_CLAVEPRODSERV", "00000000");
    prodServ.tituloError = QStringLiteral("Importación de Catálogo");
    c << prodServ;

    Catalogo unidad = claveDescripcion("ClaveUnidad", "C_CLAVEUNIDAD", "C_CLAVEUNIDAD", "");
    unidad.columnas[1] = columnaLimpia("Nombre", "NOMBRE");
    c << unidad;

    // The four columns together form the key: the same postal code with another municipality or
    // locality is a row of its own. The mask restores a zero that a numeric cell loses, 1000
    // becoming "01000".
    c << Catalogo{QStringLiteral("CodigoPostal"),
                  M::Base,
                  QStringLiteral("CAT_CODIGOPOSTAL"),
                  {QStringLiteral("c_CodigoPostal_Parte_1"), QStringLiteral("c_CodigoPostal_Parte_2")},
                  {llave("C_CODIGOPOSTAL", "C_CODIGOPOSTAL", "00000"), enLlave(cruda("C_ESTADO", "C_ESTADO")),
                   enLlave(cruda("C_MUNICIPIO", "C_MUNICIPIO")),
                   enLlave(cruda("C_LOCALIDAD", "C_LOCALIDAD"))},
                  kTituloError};

    // Built with cruda and not llave: no column is in the key, so sinDuplicados is false here. The
    // masks still apply, 1 becoming "0001" in CLAVECOLONIA.
    c << Catalogo{QStringLiteral("Colonia"),
                  M::ComercioExterior,
                  QStringLiteral("CAT_COLONIA"),
                  {QStringLiteral("c_Colonia_Parte_1"), QStringLiteral("c_Colonia_Parte_2"),
                   QStringLiteral("c_Colonia_Parte_3")},
                  {cruda("CLAVECOLONIA", "CLAVECOLONIA", "0000"), cruda("CLAVECP", "CLAVECP", "00000"),
                   columnaLimpia("DESCOLONIA", "DESCOLONIA", Lectura::LimpiaCE)},
                  kTituloError};

    // Kept in a named variable because TipoInmueble is made from a copy of it further down; a
    // change to the columns here changes both catalogs.
    Catalogo entidades{QStringLiteral("EntidadesFederativas"),
                       M::Notarios,
                       QStringLiteral("CAT_ENTIDADESFEDERATIVAS"),
                       {QStringLiteral("c_EntidadesFederativas")},
                       {cruda("CLAVE", "CLAVE"), columnaLimpia("DESCRIPCION", "DESCRIPCION")},
                       kTituloError};
    c << entidades;

    c << Catalogo{QStringLiteral("Estados"),
                  M::ComercioExterior,
                  QStringLiteral("CAT_ESTADOS"),
                  {QStringLiteral("c_Estados")},
                  {llave("C_ESTADO", "C_ESTADO"), cruda("C_PAIS", "C_PAIS"),
                   columnaLimpia("C_DESCRIPCION", "C_DESCRIPCION", Lectura::LimpiaCE)},
                  kTituloError};

    c << claveDescripcion("Exportacion", "C_EXPORTACION", "C_EXPORTACION", "00");
    c << claveDescripcion("FormaPago", "C_FORMAPAGO", "C_FORMAPAGO", "00");

    // The ten zeros of the mask restore a lost leading zero: a numeric cell 101210100, nine
    // digits, becomes "0101210100". This code alone is the key.
    c << Catalogo{QStringLiteral("FraccionArancelaria"),
                  M::ComercioExterior,
                  QStringLiteral("CAT_FRACCIONARANCELARIA"),
                  {QStringLiteral("c_FraccionArancelaria")},
                  {llave("C_FRACCIONARANCELARIA", "C_FRACCIONARANCELARIA", "0000000000"),
                   columnaLimpia("C_DESCRIPCION", "C_DESCRIPCION", Lectura::LimpiaCE),
                   cruda("C_CRITERIO", "C_CRITERIO"), cruda("C_UNIDAD", "C_UNIDAD", "00"),
                   cruda("C_IMPUESTO", "C_IMPUESTO"), cruda("C_EXP", "C_EXP")},
                  kTituloError};

    c << claveDescripcion("INCOTERM", "C_INCOTERM", "C_INCOTERM", "", M::ComercioExterior);

    Catalogo impuesto = claveDescripcion("Impuesto", "C_IMPUESTO", "C_IMPUESTO", "000");
    impuesto.columnas[1].enLlave = true; // the same key with another description is another row
    c << impuesto;

    // C_LOCALIDAD has a mask but no key flag, so equal numbers in different states do not count as
    // duplicates. Municipio below follows the same rule, with three digits.
    c << Catalogo{QStringLiteral("Localidad"),
                  M::ComercioExterior,
                  QStringLiteral("CAT_LOCALIDAD"),
                  {QStringLiteral("c_Localidad")},
                  {cruda("C_LOCALIDAD", "C_LOCALIDAD", "00"), cruda("C_ESTADO", "C_ESTADO"),
                   columnaLimpia("C_DESCRIPCION", "C_DESCRIPCION", Lectura::LimpiaCE)},
                  kTituloError};

    c << claveDescripcion("Meses", "C_MESES", "C_MESES", "00");
    c << claveDescripcion("MetodoPago", "C_METODOPAGO", "C_METODOPAGO", "");

    Catalogo moneda = claveDescripcion("Moneda", "C_MONEDA", "C_MONEDA", "");
    moneda.columnas.push_back(cruda("DECIMALES", "DECIMALES", "", Valor::EnteroSinComillas));
    // Spelt out in full because none of the column helpers sets both the Porcentaje reading and a
    // numeric Valor. Under that rule 0.16 and 16 both end as 16.
    moneda.columnas.push_back({QStringLiteral("PORCENTAJEVARIACION"),
                               QStringLiteral("PORCENTAJEVARIACION"),
                               Lectura::Porcentaje,
                               {},
                               Valor::EnteroSinComillas,
                               false});
    c << moneda;

    c << claveDescripcion("MotivoTraslado", "C_MOTIVOTRASLADO", "C_MOTIVOTRASLADO", "00", M::ComercioExterior,
                          "C_DESCRIPCION");

    c << Catalogo{QStringLiteral("Municipio"),
                  M::ComercioExterior,
                  QStringLiteral("CAT_MUNICIPIO"),
                  {QStringLiteral("c_Municipio")},
                  {cruda("C_MUNICIPIO", "C_MUNICIPIO", "000"), cruda("C_ESTADO", "C_ESTADO"),
                   columnaLimpia("C_DESCRIPCION", "C_DESCRIPCION", Lectura::LimpiaCE)},
                  kTituloError};

    // Two rows are duplicates only when all four columns agree. EJERCICIO has no mask; the others
    // are padded to 2, 4 and 6 digits, so a CANTIDAD of 1 becomes "000001".
    c << Catalogo{QStringLiteral("NumPedimentoAduana"),
                  M::Base,
                  QStringLiteral("CAT_NUMPEDIMENTOADUANA"),
                  {QStringLiteral("c_NumPedimentoAduana")},
                  {llave("c_aduana", "C_ADUANA", "00"), enLlave(cruda("PATENTE", "PATENTE", "0000")),
                   enLlave(cruda("Ejercicio", "EJERCICIO")),
                   enLlave(cruda("cantidad", "CANTIDAD", "000000"))},
                  kTituloError};

    c << claveDescripcion("ObjetoImp", "C_ObjetoImp", "C_OBJETOIMP", "");

    // The authority's pattern of the country's tax registration numbers, as published (a regular
    // expression: kept as it stands).
    Catalogo pais = claveDescripcion("Pais", "C_PAIS", "C_PAIS", "");
    ColumnaCatalogo formato = cruda("Formato de Registro de Identidad Tributaria", "FORMATOREGIDTRIB");
    // A load from a sheet without this column leaves no country with a pattern, the state that
    // FaltanFormatosRegistro reports.
    formato.opcional = true;
    pais.columnas.push_back(formato);
    c << pais;

    c << Catalogo{QStringLiteral("PatenteAduanal"),
                  M::Base,
                  QStringLiteral("CAT_PATENTEADUANAL"),
                  {QStringLiteral("c_PatenteAduanal")},
                  {llave("C_PATENTEADUANAL", "C_PATENTEADUANAL")},
                  kTituloError};

    c << claveDescripcion("Periodicidad", "C_PERIODICIDAD", "C_PERIODICIDAD", "00");
    c << claveDescripcion("RegimenFiscal", "C_REGIMENFISCAL", "C_REGIMENFISCAL", "");

    // All seven columns are in the key, so rows that differ in just one of them are both distinct.
    // Only the maximum is written as a bare decimal; the minimum goes in as text.
    c << Catalogo{QStringLiteral("TasaOCuota"),
                  M::Base,
                  QStringLiteral("CAT_TASAOCUOTA"),
                  {QStringLiteral("c_TasaOCuota")},
                  {enLlave(cruda("RANGOOFIJO", "RANGOOFIJO")),
                   enLlave(cruda("C_TASAOCUOTA_VALORMINIMO", "C_TASAOCUOTA_VALORMINIMO")),
                   enLlave(cruda("C_TASAOCUOTA_VALORMAXIMO", "C_TASAOCUOTA_VALORMAXIMO", "",
                                 Valor::DecimalSinComillas)),
                   enLlave(cruda("impuesto", "IMPUESTO")), enLlave(cruda("FACTOR", "FACTOR")),
                   enLlave(cruda("TRASLADO", "TRASLADO")), enLlave(cruda("RETENCION", "RETENCION"))},
                  kTituloError};

    // Only the zeros of a mask count, so "#####00" pads to two digits: 1 becomes "01" and 123
    // stays "123".
    Catalogo cadena =
        claveDescripcion("TipoCadenaPago", "C_TIPOCADENA", "C_TIPOCADENA", "#####00", M::TipoCadenaPago);
    c << cadena;

    Catalogo comprobante =
        claveDescripcion("TipoDeComprobante", "C_TIPODECOMPROBANTE", "C_TIPODECOMPROBANTE", "");
    comprobante.columnas.push_back(cruda("VALORMAXIMO", "VALORMAXIMO", "", Valor::EnteroEntreComillas));
    comprobante.columnas.push_back(cruda("VALORMAXIMONDS", "VALORMAXIMONDS", "", Valor::EnteroEntreComillas));
    c << comprobante;

    c << Catalogo{QStringLiteral("TipoFactor"),
                  M::Base,
                  QStringLiteral("CAT_TIPOFACTOR"),
                  {QStringLiteral("c_TipoFactor")},
                  {llave("C_TIPOFACTOR", "C_TIPOFACTOR")},
                  kTituloError};

    // Module, columns and error title come from entidades. Name, table and sheet all have to be
    // replaced, or this entry would still point at the other catalog's data.
    Catalogo inmueble = entidades;
    inmueble.nombre = QStringLiteral("TipoInmueble");
    inmueble.tabla = QStringLiteral("CAT_TIPOINMUEBLE");
    inmueble.hojas = {QStringLiteral("c_TipoInmueble")};
    c << inmueble;

    c << claveDescripcion("TipoOperacion", "C_TIPOOPERACION", "C_TIPOOPERACION", "", M::ComercioExterior,
                          "C_DESCRIPCION");
    c << claveDescripcion("TipoRelacion", "C_TIPORELACION", "C_TIPORELACION", "00");
    c << claveDescripcion("UnidadAduana", "C_UNIDADMEDIDA", "C_UNIDADMEDIDA", "", M::ComercioExterior,
                          "C_DESCRIPCION");

    Catalogo uso = claveDescripcion("UsoCFDI", "C_USOCFDI", "C_USOCFDI", "");
    uso.columnas.push_back(columnaLimpia("C_REGIMENFISCALRECEPTOR", "C_REGIMENFISCALRECEPTOR"));
    c << uso;

    return c;
}

} // namespace

bool Catalogo::sinDuplicados() const
{
    // One flagged column is enough. Colonia, EntidadesFederativas, Localidad, Municipio and
    // TipoInmueble have none and give false.
    for (const auto &col : columnas)
        if (col.enLlave)
            return true;
    return false;
}

const QList<Catalogo> &catalogos40()
{
    // A function-local static is built once, even if several threads arrive together, and later
    // calls return the same list.
    static const QList<Catalogo> lista = [] {
        QList<Catalogo> l = construye();
        // The indexes are looked up by table name after construye has ended, so a catalog copied
        // from another, such as TipoInmueble, gets the expressions of its own table.
        for (Catalogo &c : l)
            c.indices = schema::indicesCatalogo(c.tabla);
        return l;
    }();
    return lista;
}

// The pointer aims into the static list, so it stays valid until the program ends and the caller
// must not delete it. "aduana" finds nothing, since the stored name is "Aduana".
const Catalogo *buscaCatalogo(const QString &nombre)
{
    for (const Catalogo &c : catalogos40())
        if (c.nombre == nombre)
            return &c;
    return nullptr;
}

QStringList nombresCatalogos40()
{
    QStringList n;
    for (const Catalogo &c : catalogos40())
        n << c.nombre;
    return n;
}

} // namespace masterdata
