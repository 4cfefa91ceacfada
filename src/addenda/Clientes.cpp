/*
 * Describes each customer's addenda as data plus a function: the form's fields, grids, limits and
 * messages, and a lineas lambda that turns a capture into XML lines. clientes() builds the list
 * once, and clientePorPalabra finds an entry in it. validaCampos names the first missing field of
 * a capture; armaAddenda does not call it, but trims the capture and hands lineas its values
 * twice, escaped for XML and raw. Escaped values go straight into the markup, while text to be cut
 * or formatted comes from the raw set and is escaped afterwards. enMascara separately judges one
 * number entry against a mask and a range.
 */
#include "addenda/Clientes.h"

#include "addenda/Texto.h"
#include "platform/text/Base64.h"
#include "platform/text/Decimal.h"

#include <QDate>
#include <QRegularExpression>

#include <optional>

namespace addenda {

namespace {

// The value goes in as it stands, so the caller must have escaped it; an empty one still gives an
// opening and a closing tag. Both arguments are replaced in a single pass, so a "%1" inside the
// value is not expanded.
QString elemento(const char *nombre, const QString &valor)
{
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(nombre), valor);
}

// A customer's form, caption, word, box caption and success message.
Cliente cliente(const char *forma, const char *titulo, const char *palabra, const char *marco,
                const char *exito)
{
    // Sets only the five texts; the fields, the lines and any special behaviour are added by the
    // customer's own function afterwards.
    Cliente c;
    c.forma = s(forma);
    c.titulo = s(titulo);
    c.palabra = s(palabra);
    c.marco = s(marco);
    c.exito = s(exito);
    return c;
}

// The values each of these inputs takes, where the customer gives a range of its own; every other
// number box takes the general one.
void rangos(Cliente &c, std::initializer_list<std::pair<const char *, Rango>> propios)
{
    // Fields are found by key among those already in c.campos, so the list has to be filled before
    // this runs; a key that matches no field changes nothing and raises no error.
    for (const auto &[clave, rango] : propios)
        for (Campo &campo : c.campos)
            if (campo.clave == QLatin1String(clave))
                campo.rango = rango;
}

// All four fields are required. Type and version become attributes of the root element, and order
// and delivery note become its two children.
Cliente gamesa()
{
    Cliente c = cliente("frmAddendaGamesa", "Addenda Gamesa", "GAMESA", "Datos Addenda Gamesa",
                        "Información de Addenda Gamesa Almacenada.");
    c.antesDelFolio = true;
    c.folioMaximo = 32767;
    // The fourth entry of a field is the message validaCampos returns when the field has no value;
    // left empty, the field is optional. The order of the list is also the order of those checks,
    // so moving a field changes which message comes first.
    c.campos = {
        {s("txtVersion"), s("Versión:"), s("1.0"), s("La \"Versión\" es requerida"), {}},
        {s("txtTipoDocumento"), s("Tipo Documento:"), s("1"), s("El \"Tipo de Documento\" es requerido"),
         s("Dato fijo, debe ser el valor: 1")},
        {s("txtOrdenCompra"), s("Orden de Compra:"), {}, s("La \"Orden de Compra\" es requerida"), {}},
        {s("txtNotaDeEntrega"), s("Nota de Entrega:"), {}, s("La \"Nota de Entrega\" es requerida"), {}}};
    // The lambda captures nothing and runs later, from armaAddenda, with values that are already
    // trimmed and escaped; that is why they can be put into the attributes without further
    // treatment.
    c.lineas = [](const Datos &d) {
        const Valores &v = d.v;
        return QStringList{
            QStringLiteral(
                "<AddendaCFDServicios xmlns=\"http://www.sat.gob.mx/cfd/2\" "
                "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" TipoDocumento=\"%1\" Version=\"%2\">")
                .arg(v.value(s("txtTipoDocumento")), v.value(s("txtVersion"))),
            elemento("OrdendeCompra", v.value(s("txtOrdenCompra"))),
            elemento("NotadeEntrega", v.value(s("txtNotaDeEntrega"))), s("</AddendaCFDServicios>")};
    };
    return c;
}

// Writes a fixed sequence of elements in which optional fields that were left blank still appear,
// as empty elements. Two choices alter the result: the document class picks the name of the cost
// centre element, and the consignment box picks the separator of the dates.
Cliente femsa()
{
    using T = Campo::Tipo;
    Cliente c = cliente("frmAddendaFemsa", "Addenda Femsa", "FEMSA", "Datos Addenda Femsa",
                        "Información de Addenda Femsa Almacenada.");
    c.antesDelFolio = true;
    c.folioMaximo = 32767;
    const QString retencion =
        s("Valor de acuerdo al tipo de Retencion. Ejemplo: Fletes, Honorarios, Arrendamientos, "
          "etc. Favor de solicitar a Mesa de Apoyo");
    // One set of choices and one hint serve both withholding fields; neither field has a message,
    // so both may stay blank.
    const QStringList retenciones{s("Fletes"), s("Honorarios"), s("Arrendamientos")};
    const QString periodo =
        s("Fecha proporcionada por Abastecimientos(Contacto que solicite el corte/Factura).");
    // The entries of CmbClaseDeDocumento have to begin with a one-character code, because lineas
    // keeps just the first character: "8=Nota de Cargo" is sent as "8".
    c.campos = {
        {s("ChkConsignacion"), s("Consignacion:"), {}, {}, {}, T::Casilla, {}},
        {s("TxtVersionAddenda"), s("Version Addenda:"), s("1"), s("La \"Versión\" es requerida"),
         s("Dato fijo, debe ser el valor: 1")},
        {s("CmbClaseDeDocumento"),
         s("Clase de Documento:"),
         {},
         s("La \"Clade del Docummento\" es requerida"),
         s("1=Factura; 2=Consignación, 3=Retención, 8=Nota de Cargo, 9=para Nota de Credito."),
         T::Lista,
         {s("1=Factura"), s("2=Consignación"), s("3=Retención"), s("8=Nota de Cargo"),
          s("9=Nota de Crédito")}},
        {s("TxtNumeroDeSociedad"),
         s("Número de Sociedad:"),
         {},
         s("El \"Número de Sociedad\" es requerido"),
         s("Identificación de la Razón Social Receptora")},
        {s("TxtNumeroDeProveedor"),
         s("Número de Proveedor:"),
         {},
         s("El \"Número de Proveedor\" es requerido"),
         s("Dato asignado por el área de Abastecimientos correspondiente.")},
        {s("TxtNumeroDePedido"),
         s("Número De Pedido:"),
         {},
         s("El \"Número de Pedido\" es requerido"),
         s("Numero de Orden de Compra de KOF.")},
        {s("CmbMoneda"),
         s("Moneda:"),
         {},
         s("La \"Moneda\" es requerida"),
         s("MXN=Pesos, USD=Dolares, EUR=Euros"),
         T::Lista,
         {s("MXN"), s("USD"), s("EUR")}},
        {s("TxtNumeroDeEntrada"),
         s("Número De Entrada:"),
         {},
         s("El \"Número de Entrada\" es requerido"),
         s("Es el Numero de Recepción del Almacén de KOF")},
        {s("TxtNumeroDeRemision"),
         s("Número De Remisión:"),
         {},
         s("El \"Número de Remisión\" es requerido"),
         s("Es el numero de remisión del documento de embarque del proveedor")},
        {s("CmbCodigoRetencion1"), s("Codigo Retencion 1:"), {}, {}, retencion, T::Lista, retenciones},
        {s("CmbCodigoRetencion2"), s("Codigo Retención 2:"), {}, {}, retencion, T::Lista, retenciones},
        {s("TxtCorreoElectronicoAddenda"),
         s("Correo Electrónico:"),
         {},
         {},
         s("Correo Electronico de Contacto")},
        {s("TxtNumeroDeSocio"),
         s("Número De Socio:"),
         {},
         s("El \"Número de Socio\" es requerido"),
         s("Dejar vacio")},
        {s("TxtCentroDeCosto"),
         s("Centro de Costo:"),
         {},
         s("El \"Centro de Costo\" es requerido"),
         s("Division a la cual aplicara el pago. Dato proporcionado por abastecimientos.")},
        {s("CmbDiaInicio"), s("Inicio Periodo Liquidación, Dia:"), {}, {}, periodo, T::Lista, {}},
        {s("CmbMesInicio"), s("Inicio Periodo Liquidación, Mes:"), {}, {}, periodo, T::Lista, {}},
        {s("CmbAnoInicio"), s("Inicio Periodo Liquidación, Año:"), {}, {}, periodo, T::Lista, {}},
        {s("CmbDiaFin"), s("Fin Periodo Liquidación, Dia:"), {}, {}, periodo, T::Lista, {}},
        {s("CmbMesFin"), s("Fin Periodo Liquidación, Mes:"), {}, {}, periodo, T::Lista, {}},
        {s("CmbAnoFin"), s("Fin Periodo Liquidación, Año:"), {}, {}, periodo, T::Lista, {}},
        {s("txtdatosadicionales"), s("Datos Adicionales:"), {}, {}, {}},
    };
    c.lineas = [](const Datos &d) {
        const Valores &v = d.v;
        const Valores &crudos = d.crudos;
        // Reads the escaped value; a key that is not in the map gives an empty string rather than
        // an error.
        auto x = [&v](const char *clave) -> QString { return v.value(s(clave)); };
        // The class is its entry's first character, escaped on its own.
        const QString clase = crudos.value(s("CmbClaseDeDocumento")).left(1);
        // The consignment box decides how both period dates are joined. With a value in it, day
        // 01, month 02 and year 2024 give "01/02/2024"; without one they give "01022024".
        const QString separador = x("ChkConsignacion").isEmpty() ? QString() : s("/");
        auto fecha = [&](const char *dia, const char *mes, const char *ano) -> QString {
            return x(dia) + separador + x(mes) + separador + x(ano);
        };
        // The cost centre goes out as "centro" for class 2 and as "centroCostos" for the rest.
        // Choosing "2=Consignación" leaves "2" in clase, so the first name is taken; with no class
        // chosen clase is empty and the second one is.
        return QStringList{
            s("<Documento>"),
            s("<FacturaFemsa>"),
            elemento("noVersAdd", x("TxtVersionAddenda")),
            elemento("claseDoc", platform::text::EscapaXML(clase)),
            elemento("noSociedad", x("TxtNumeroDeSociedad")),
            elemento("noProveedor", x("TxtNumeroDeProveedor")),
            elemento("noPedido", x("TxtNumeroDePedido")),
            elemento("moneda", x("CmbMoneda")),
            elemento("noEntrada", x("TxtNumeroDeEntrada")),
            elemento("noRemision", x("TxtNumeroDeRemision")),
            elemento("noSocio", x("TxtNumeroDeSocio")),
            elemento(clase == QLatin1String("2") ? "centro" : "centroCostos", x("TxtCentroDeCosto")),
            elemento("iniPerLiq", fecha("CmbDiaInicio", "CmbMesInicio", "CmbAnoInicio")),
            elemento("finPerLiq", fecha("CmbDiaFin", "CmbMesFin", "CmbAnoFin")),
            elemento("retencion1", x("CmbCodigoRetencion1")),
            elemento("retencion2", x("CmbCodigoRetencion2")),
            elemento("email", x("TxtCorreoElectronicoAddenda")),
            elemento("datosAdicionales", x("txtdatosadicionales")),
            s("</FacturaFemsa>"),
            s("</Documento>")};
    };
    return c;
}

// Four decimals at least, six at most ("######0.0000##"); a text that is no number as typed.
QString tipoDeCambio(const QString &texto)
{
    // The conversion follows the C locale whatever the desktop's settings, so a text with
    // thousands separators such as "1,234.5" does not convert and comes back as typed. The caller
    // must therefore escape the result.
    bool ok = false;
    const double v = texto.toDouble(&ok);
    if (!ok)
        return texto;
    // Starts from six decimals and drops trailing zeros while more than four decimals remain; the
    // 5 in the test counts the point too. 18.5 becomes "18.500000", loses two zeros and stops at
    // "18.5000", while 18.123456 keeps all six.
    QString r = QString::number(v, 'f', 6);
    while (r.endsWith(QLatin1Char('0')) && r.size() - r.indexOf(QLatin1Char('.')) > 5)
        r.chop(1);
    return r;
}

// The whole addenda is a single empty element with everything in attributes, so lineas returns a
// list of one line.
Cliente sanmina()
{
    Cliente c = cliente("frmAddendaSanmina", "Addenda Sanmina", "SANMINA", "Datos Addenda Sanmina",
                        "Información de Addenda Sanmina.");
    // The exchange rate is declared as a text field, not as T::Numero. validaCampos thus tests
    // only whether it is empty, and clientes() gives it no range by itself, which is why rangos is
    // called for it explicitly.
    c.campos = {
        {s("txtTipoCambio"), s("Tipo de Cambio:"), {}, s("El campo \"Tipo Cambio\" es requerido"), {}},
        {s("txtTipoMoneda"), s("Moneda:"), {}, s("El campo \"Moneda\" es requerido"), {}},
        {s("txtNoCliente"), s("Codigo de Cliente:"), {}, s("El campo \"Código Cliente\" es requerido"), {}},
        {s("txtNomEnLegal"),
         s("Nombre Entidad Legal:"),
         {},
         s("El campo \"Nombre de Entidad Legal\" es requerido"),
         {}},
        {s("txtMail"), s("Correo Electronico:"), {}, s("El campo \"Email\" es requerido"), {}},
        {s("txtPoNumber"), s("PONumber:"), {}, s("El campo \"PoNumber\" es requerido"), {}}};
    // A number box whose required check reads its text.
    rangos(c, {{"txtTipoCambio", kRangoGeneral}});
    // Fetches the starting values of the form from the database. A failed read is passed on as it
    // is; a good one fills only the values of the capture and leaves its grids empty.
    c.completa = [](platform::db::Db &db, const DocumentoEncontrado &d) -> platform::Result<Captura> {
        auto v = LeeDatosSanmina(db, d);
        if (!v)
            return v.error();
        return Captura{*v};
    };
    c.lineas = [](const Datos &d) {
        const Valores &v = d.v;
        // The exchange rate is taken from the raw values because tipoDeCambio has to see the text
        // before escaping; its result is escaped on the way into the template.
        const Valores &crudos = d.crudos;
        const QString ns = s("http://www.sanmina.com/partners-access");
        // The namespace fills every "%1", in the schema location and in the prefix declaration.
        // All nine arguments go in with one call, so a percent sign typed into one value cannot be
        // taken for the place of another.
        return QStringList{
            QStringLiteral(
                "<SANMINA:AP xsi:schemaLocation=\"%1 %1/addenda-sanmina.xsd\" xmlns:SANMINA=\"%1\" "
                "InternalInvoiceNumber=\"%2%3\" ExchangeRate=\"%4\" Currency=\"%5\" CustomerCode=\"%6\" "
                "LegalEntityName=\"%7\" email=\"%8\" PONumber=\"%9\"/>")
                .arg(ns, v.value(s("SerieDocumento")), v.value(s("FolioDocumento")),
                     platform::text::EscapaXML(tipoDeCambio(crudos.value(s("txtTipoCambio")))),
                     v.value(s("txtTipoMoneda")), v.value(s("txtNoCliente")), v.value(s("txtNomEnLegal")),
                     v.value(s("txtMail")), v.value(s("txtPoNumber")))};
    };
    return c;
}

// The number a text begins with once trimmed; 0 when it begins with none.
platform::Decimal leeNumero(const QString &texto)
{
    // Only the beginning has to be a number: "12.5 kg" gives 12.5 and ".5" gives 0.5. A comma ends
    // the match, so "1,234.500" gives 1; comoNumero is the one to use where grouped digits must be
    // read whole.
    static const QRegularExpression inicio(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const auto m = inicio.match(texto.trimmed());
    if (!m.hasMatch())
        return {};
    // Text that has the right shape but that parse still rejects also counts as zero, so callers
    // get a number in every case and cannot tell "zero" from "no number".
    const auto d = platform::Decimal::parse(m.captured());
    return d ? *d : platform::Decimal{};
}

// A number written in the code.
platform::Decimal cifra(const char *texto)
{
    // The result is dereferenced unchecked, so this is just for literals known to parse, such as
    // the range limits below; never pass it text that comes from a user or a database.
    return *platform::Decimal::parse(QLatin1String(texto));
}

// A number as typed or as a grid shows it ("1,234.500" too); nothing when it is none.
std::optional<platform::Decimal> comoNumero(const QString &texto)
{
    // Unlike leeNumero, it keeps a missing number apart from zero, which lets callers fall back to
    // the original text or refuse the entry. The parser's error is dropped.
    auto d = platform::Decimal::parseDisplay(texto.trimmed());
    if (!d)
        return std::nullopt;
    return *d;
}

// `texto` in `mascara` when it is a number, else as it stands.
QString conMascara(const QString &texto, const char *mascara)
{
    // Since the fallback is the caller's own text, raw input gives raw output: the result has to
    // be escaped before it goes into the XML, even though it usually looks like a plain number.
    const auto d = comoNumero(texto);
    return d ? d->format(QLatin1String(mascara)) : texto;
}

// A grid row's cell set, the row grown to reach it.
void ponCelda(QStringList &fila, int columna, const QString &valor)
{
    // The column counts from zero. Setting column 4 of a row with three cells first adds two empty
    // ones, bringing it to five, and then writes the last.
    while (fila.size() <= columna)
        fila << QString();
    fila[columna] = valor;
}

// The most characters each of these inputs takes.
void limita(Cliente &c, std::initializer_list<std::pair<const char *, int>> largos)
{
    // Like rangos, it needs c.campos filled beforehand and passes over keys that match no field.
    for (const auto &[clave, largo] : largos)
        for (Campo &campo : c.campos)
            if (campo.clave == QLatin1String(clave))
                campo.largo = largo;
}

// The leading space lets calls be chained directly after a tag name. The value must already be
// escaped, quotation marks included, since it is placed between double quotes.
QString atributo(const char *nombre, const QString &valor)
{
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(nombre), valor);
}

// Purchase orders are collected in a grid, and each row becomes one reference element. The coded
// lists show a code with its description, and lineas translates the choice back to the bare code.
Cliente dupont()
{
    using T = Campo::Tipo;
    Cliente c = cliente("frmAddendaDupont", "Addenda Dupont", "DUPONT", "Datos de la Addenda Dupont",
                        "Información de Addenda DUPONT Almacenada.");
    c.folioMaximo = 32767;
    Rejilla ordenes;
    ordenes.columnas = {s("type"), s("Valor")};
    // Adds a row from the two inputs without refusing anything. Its cells follow the order of
    // columnas, and lineas reads them by position: 0 is the type attribute and 1 the content of
    // the element.
    ordenes.fila = [](const Valores &v, qsizetype) -> platform::Result<QStringList> {
        return QStringList{v.value(s("TxtType")).trimmed(), v.value(s("CmdreferenceIdentification"))};
    };
    ordenes.botonAgregar = s("CmdAgregarOrdenDeCompra");
    ordenes.botonEliminar = s("CmdEliminarOrdenDeCompra");
    ordenes.textoEliminar = s("Eliminar");
    ordenes.sinFilas = s("No existen Ordenes de Compra Agregadas");
    ordenes.tituloSinFilas = s("VARNEL (validando partidaDUPONTS)");
    // Dupont's form shows no modify button and its button does nothing.
    ordenes.botonModificar = s("CmdModificarOrdenDeCompra");
    // The grid has to be complete by now, as it goes into this list as the last entry of
    // MSFlexGridOrdenDeCompra. Its required message is returned when there are no rows; the two
    // inputs that feed it have no message of their own.
    c.campos = {
        {s("TxtRequestForPaymentType"),
         s("Type:"),
         s("SimpleInvoiceType"),
         {},
         s("En este campo siempre se deberá mandar el valor “SimpleInvoiceType”.")},
        {s("TxtcontentVersion"),
         s("contentVersion:"),
         s("1.3.1"),
         {},
         s("En este campo deberá estar la versión de la adenda AMC7.1. El valor por default es 1.3.1 para "
           "todos los documentos.")},
        {s("TxtdocumentStructureVersion"),
         s("documentStructureVersion:"),
         s("AMC7.1"),
         {},
         s("En este campo deberá estar la versión de la estructura del documento. El valor es AMC7.1 para "
           "todos los documentos.")},
        {s("CmbdocumentStatus"),
         s("documentStatus:"),
         s("ORIGINAL"),
         {},
         s("En este campo deberá estar el estado del documento. El valor por default es “ORIGINAL”."),
         T::Lista,
         {s("ORIGINAL"), s("DELETE"), s("COPY"), s("REEMPLAZA")}},
        {s("DTPDeliveryDate"),
         s("DeliveryDate:"),
         {},
         {},
         s("En este campo deberá estar la fecha de generación del documento en el formato AAAA-MM-DD."),
         T::Fecha},
        {s("CmbentityType"),
         s("entityType:"),
         s("1 - INVOICE = Factura"),
         {},
         s("En este campo se envía el tipo de documento de acuerdo a la lista abajo descrita."),
         T::Lista,
         {s("1 - INVOICE = Factura"), s("2 - DEBIT_NOTE = Nota de debito"),
          s("3 - LEASE_RECEIPT = Recibo de arrendamiento"), s("4 - HONORARY_RECEIPT = Recibo de honorarios"),
          s("5 - AUTO_INVOICE= Auto Factura"), s("6 - PARTIAL_INVOICE = Comprobante de pago a plazos"),
          s("7 - TRANSPORT_DOCUMENT = Carta porte")}},
        {s("TxtType"), s("Type:"), s("ON"), {}, s("Se deberá capturar el identificador “ON”")},
        {s("CmdreferenceIdentification"),
         s("Orden De Compra:"),
         {},
         {},
         s("Número de orden de compra. Si se maneja más de una orden de compra, éstas deben estar dentro "
           "del mismo segmento."),
         T::Lista,
         {s("Memo Order"), s("Consigna")}},
        {s("MSFlexGridOrdenDeCompra"),
         {},
         {},
         s("El \"Orden de Identificación\" es requerida"),
         {},
         T::Rejilla,
         {},
         ordenes},
        {s("Txttext"),
         s("text: /Correo Electrónico de Proveedor:text:"),
         {},
         {},
         s("Correo electrónico de contacto del proveedor")},
        {s("Txtname"),
         s("name:"),
         {},
         {},
         s("Razón social de la empresa a donde se va a embarcar en caso de ser diferente al comprador, o el "
           "nombre de la bodega o centro de distribución")},
        {s("CmbCurrencyISOCoder"),
         s("CurrencyISOCoder:"),
         s("MXN = Peso Mexicano"),
         {},
         s("Moneda utilizada para detallar la relación de facturas:"),
         T::Lista,
         {s("MXN = Peso Mexicano"), s("USD = Dolar"), s("EUR = Euro")}},
    };
    c.lineas = [](const Datos &d) {
        auto x = [&d](const char *clave) { return d.v.value(s(clave)); };
        // The position in this list, plus one, is the digit that starts the matching entry of
        // CmbentityType, so the two lists must be kept in the same order.
        static const QStringList tipos{s("INVOICE"),           s("DEBIT_NOTE"),   s("LEASE_RECEIPT"),
                                       s("HONORARY_RECEIPT"),  s("AUTO_INVOICE"), s("PARTIAL_INVOICE"),
                                       s("TRANSPORT_DOCUMENT")};
        // Takes the digit from the raw choice: "2 - DEBIT_NOTE = Nota de debito" gives "2".
        const QString entidad = d.crudos.value(s("CmbentityType")).left(1);
        // Only 1 to 7 is let through, which keeps n - 1 inside the list: "2" gives n = 2 and
        // tipos[1], DEBIT_NOTE. An empty or unknown choice gives 0 and later an empty entityType.
        // Adding a type means raising the upper limit too.
        const int n = entidad.size() == 1 && entidad[0] >= u'1' && entidad[0] <= u'7' ? entidad.toInt() : 0;
        // The first three characters are the currency code, as in "MXN = Peso Mexicano". The value
        // is raw, and what keeps other text out of the markup is the comparison with the three
        // accepted codes further down; any other value leaves the attribute empty.
        const QString moneda = d.crudos.value(s("CmbCurrencyISOCoder")).left(3);
        QStringList l{s("<requestForPayment") + atributo("type", x("TxtRequestForPaymentType")) +
                          atributo("contentVersion", x("TxtcontentVersion")) +
                          atributo("documentStructureVersion", x("TxtdocumentStructureVersion")) +
                          atributo("documentStatus", x("CmbdocumentStatus")) +
                          atributo("DeliveryDate", x("DTPDeliveryDate")) + s(">"),
                      s("<requestForPaymentIdentification>"),
                      elemento("entityType", n ? tipos[n - 1] : QString()),
                      elemento("uniqueCreatorIdentification", x("SerieDocumento") + x("FolioDocumento")),
                      s("</requestForPaymentIdentification>"),
                      s("<orderIdentification>")};
        // The cells come from the escaped rows and go in directly. With no rows,
        // orderIdentification is written with nothing inside.
        for (const QStringList &f : d.r.value(s("MSFlexGridOrdenDeCompra")))
            l << s("<referenceIdentification") + atributo("type", f.value(0)) + s(">") + f.value(1) +
                     s("</referenceIdentification>");
        l << s("</orderIdentification>") << s("<buyer>") << s("<contactInformation>")
          << s("<personOrDepartmentName>") << elemento("text", x("Txttext")) << s("</personOrDepartmentName>")
          << s("</contactInformation>") << s("</buyer>") << s("<InvoiceCreator>") << s("<nameAndAddress>")
          << elemento("name", x("Txtname")) << s("</nameAndAddress>") << s("</InvoiceCreator>")
          << s("<currency") +
                 atributo("currencyISOCode",
                          QStringList{s("MXN"), s("USD"), s("EUR")}.contains(moneda) ? moneda : QString()) +
                 s("/>")
          << s("</requestForPayment>");
        return l;
    };
    return c;
}

// Each grid row becomes a Partida. The supplier and process of the document are taken from the
// form's fields and not from the rows, although the rows carry them too.
Cliente pilgrims()
{
    using T = Campo::Tipo;
    Cliente c =
        cliente("frmAddendaPilgrims", "Addenda Pilgrim's", "PILGRIMS",
                "Datos Addenda  Pilgrim's (*) Obligatorios", "Información de Addenda PILGRIMS Almacenada.");
    Rejilla partidas;
    partidas.columnas = {s("Proveedor"),  s("Comprador"), s("Proceso"),    s("Pedido"), s("Posición"),
                         s("Material"),   s("Cantidad"),  s("UdeM"),       s("Precio"), s("Entrada"),
                         s("Referencia"), s("Pedimento"), s("Factura P."), s("Boletas")};
    // Checks the inputs one after another and returns the first failure as a validation error in
    // place of a row, so the user sees one message at a time, in the order of the checks.
    partidas.fila = [](const Valores &v, qsizetype) -> platform::Result<QStringList> {
        auto x = [&v](const char *clave) { return v.value(s(clave)); };
        auto falta = [](const char *mensaje) {
            return platform::Error{platform::ErrorKind::Validation, s("addenda.fila"), s(mensaje), {}};
        };
        if (x("txtProveedor").trimmed().isEmpty())
            return falta("Ingrese el Proveedor");
        if (x("txtProceso").trimmed().isEmpty())
            return falta("Ingrese el Proceso");
        if (x("txtPedido").trimmed().isEmpty())
            return falta("Ingrese el Pedido");
        // A position that is blank, not a number or zero is refused, so the row built below can
        // format it without a further test.
        const auto posicion = comoNumero(x("tdbPosicion"));
        if (!posicion || posicion->isZero())
            return falta("Ingrese la posición");
        // Quantity, price and receipt are optional: a blank or unreadable one is stored as a zero
        // in its mask. lineas later leaves out the amounts that are not above zero.
        auto numero = [&](const char *clave, const char *mascara) {
            const auto d = comoNumero(x(clave));
            return (d ? *d : platform::Decimal{}).format(QLatin1String(mascara));
        };
        // The order has to match partidas.columnas, and lineas picks the cells by number. Cell 10,
        // the reference, stays blank in the grid because lineas writes the document's series and
        // folio there instead.
        return QStringList{x("txtProveedor"),
                           x("txtComprador"),
                           x("txtProceso"),
                           x("txtPedido"),
                           posicion->format(s("0")),
                           x("txtMaterial"),
                           numero("tdbCantidadAddenda", "#,###,##0.000"),
                           x("txtUdeM"),
                           numero("tdbPrecioAddenda", "###,###,##0.00###"),
                           numero("tdbEntrada", "0"),
                           QString(),
                           x("txtPedimento"),
                           x("txtFacturaPedimiento"),
                           x("txtBoletas")};
    };
    // Names the inputs that belong to a single line. Supplier, buyer and process are left out
    // because they hold for the whole addenda, and successive rows share them.
    partidas.limpia = {s("txtPedido"),    s("txtMaterial"),          s("txtUdeM"),
                       s("txtPedimento"), s("txtFacturaPedimiento"), s("txtBoletas"),
                       s("tdbPosicion"),  s("tdbCantidadAddenda"),   s("tdbPrecioAddenda"),
                       s("tdbEntrada")};
    partidas.botonAgregar = s("cmdAgregarAddenda");
    partidas.botonEliminar = s("cmdBorrarAddenda");
    partidas.textoEliminar = s("Borrar");
    partidas.tituloAviso = s("TELORIN");
    partidas.sinFilas = s("No existen partidas en la Addenda");
    partidas.tituloSinFilas = s("VARNEL (validando partidas)");
    // Order and position are marked with an asterisk but carry no required message here: the
    // grid's fila checks them when a row is added. For the addenda as a whole, supplier, process
    // and at least one row are what validaCampos demands.
    c.campos = {
        {s("txtProveedor"),
         s("* Proveedor:"),
         {},
         s("El campo \"Proveedor\" es requerido"),
         s("Número o clave de proveedor asignado por Pilgrim's Pride en el sistema SAP")},
        {s("txtComprador"),
         s("Comprador:"),
         {},
         {},
         s("Nombre del Contacto con quien se negoció la compra o cosignación en Pilgrim's")},
        {s("txtProceso"),
         s("* Proceso:"),
         {},
         s("El campo \"Proceso\" es requerido"),
         s("Para proceso de compras Generales debe ser 01")},
        {s("txtPedido"),
         s("* Pedido:"),
         {},
         {},
         s("Número de la orden de compra ó pedido a la que se hace referencia en la posición de la "
           "addenda.")},
        {s("tdbPosicion"),
         s("* Posicion:"),
         {},
         {},
         s("Número de la partida del pedido a la que se hace referencia en la posición de la addenda"),
         T::Numero},
        {s("txtMaterial"),
         s("Material:"),
         {},
         {},
         s("Identificador o código asignado al material o servicio por Pilgrim's Pride en el sistema SAP.")},
        {s("tdbCantidadAddenda"),
         s("Cantidad"),
         {},
         {},
         s("Cantidad facturada en referencia a la posición del pedido."),
         T::Numero},
        {s("txtUdeM"), s("U. de M.:"), {}, {}, s("Unidad de Medida de Facturación")},
        {s("tdbPrecioAddenda"),
         s("Precio:"),
         {},
         {},
         s("Precio unitario facturado en referencia a la posición del pedido."),
         T::Numero},
        {s("tdbEntrada"),
         s("Entrada"),
         {},
         {},
         s("Número de documento que corresponde a la entrada de la mercancía al almacén o confirmación de la "
           "recepción del servicio."),
         T::Numero},
        {s("txtPedimento"), s("Pedimento:"), {}, {}, s("Número de pedimento del agente aduanal.")},
        {s("txtFacturaPedimiento"),
         s("Factura Pedimento:"),
         {},
         {},
         s("Número de la factura del material o servicio de importación.")},
        {s("txtBoletas"), s("Boletas:"), {}, {}, s("Número de documento de recepción de ingredientes.")},
        {s("MSFGAddendaPilGrims"),
         {},
         {},
         s("Es necesario agregar Partidas en la Tabla"),
         {},
         T::Rejilla,
         {},
         partidas},
    };
    limita(c, {{"txtProveedor", 6},
               {"txtComprador", 35},
               {"txtProceso", 2},
               {"txtPedido", 10},
               {"txtMaterial", 30},
               {"txtUdeM", 2},
               {"txtPedimento", 15},
               {"txtFacturaPedimiento", 15},
               {"txtBoletas", 10}});
    // The third figure is the number of decimals enMascara accepts; with 0 it refuses the decimal
    // point itself. The wide limits are written as text through cifra so that they are exact
    // decimals and not floating-point values.
    rangos(c, {{"tdbPosicion", {-99, 99, 0}},
               {"tdbCantidadAddenda", {-cifra("99999999999.999"), cifra("99999999999.999"), 3}},
               {"tdbPrecioAddenda", {-cifra("99999999.99999"), cifra("99999999.99999"), 5}},
               {"tdbEntrada", {-cifra("9999999999"), cifra("9999999999"), 0}}});
    c.lineas = [](const Datos &d) {
        auto x = [&d](const char *clave) { return d.v.value(s(clave)); };
        // Used on raw grid cells, which may carry thousands separators. leeNumero stops at the
        // comma and reads "1,234.500" as 1, which is enough here because only the sign counts.
        auto mayorQueCero = [](const QString &texto) { return leeNumero(texto).sign() > 0; };
        QStringList l{s("<Pilgrims>"), elemento("Proveedor", x("txtProveedor"))};
        if (!x("txtComprador").isEmpty())
            l << elemento("Comprador", x("txtComprador"));
        l << elemento("Proceso", x("txtProceso"));
        // The escaped and the raw rows are parallel lists: armaAddenda adds to both in the same
        // loop, so one index serves for both. Ready text is taken from the first and numbers to be
        // tested or formatted from the second.
        const QList<QStringList> filas = d.r.value(s("MSFGAddendaPilGrims"));
        const QList<QStringList> crudas = d.rCrudas.value(s("MSFGAddendaPilGrims"));
        // The last row captured comes first.
        for (qsizetype i = filas.size() - 1; i >= 0; --i) {
            const QStringList &f = filas[i];
            const QStringList &cr = crudas[i];
            l << s("<Partida ") + atributo("Pedido", f.value(3)) + atributo("Posicion", f.value(4)) + s(">");
            if (!f.value(5).isEmpty())
                l << elemento("Material", f.value(5));
            // The raw cell is formatted again under the mask of the XML and escaped last, because
            // conMascara returns the cell's own text when it is not a number.
            if (mayorQueCero(cr.value(6)))
                l << elemento("Cantidad", platform::text::EscapaXML(conMascara(cr.value(6), "###,##0.000")));
            if (mayorQueCero(cr.value(7)))
                l << elemento("UdeM", f.value(7));
            // The grid holds the price with two to five decimals, while the mask used here has
            // two.
            if (mayorQueCero(cr.value(8)))
                l << elemento("Precio", platform::text::EscapaXML(conMascara(cr.value(8), "###,###,##0.00")));
            if (mayorQueCero(cr.value(9)))
                l << elemento("Entrada", f.value(9));
            // The same value goes into every row: series and folio joined without a separator, so
            // series A and folio 123 give "A123".
            l << elemento("Referencia", x("SerieDocumento") + x("FolioDocumento"));
            if (!f.value(11).isEmpty())
                l << elemento("Pedimento", f.value(11));
            if (!f.value(12).isEmpty())
                l << elemento("FacturaPedimento", f.value(12));
            if (!f.value(13).isEmpty())
                l << elemento("Boletas", f.value(13));
            l << s("</Partida>");
        }
        l << s("</Pilgrims>");
        return l;
    };
    return c;
}

// The document's lines as the searches of Pepsico and Mabe load them.
QStringList columnasFactura()
{
    return {s("Artículo"), s("Descripción"),  s("Cantidad"),
            s("Unidad"),   s("PrecioSinIva"), s("ImporteSinIva")};
}

// The line items of the document are not typed in; they come from the database and are written as
// Concepto elements inside one receipt.
Cliente pepsico()
{
    using T = Campo::Tipo;
    Cliente c = cliente("frmAddendaPepsico", "Addenda Pepsico", "PEPSICO", "Datos PepsiCo",
                        "Información de Addenda Pepsico Almacenada.");
    // Has column titles but no row function or buttons, unlike the grids the user fills by hand.
    Rejilla factura;
    factura.columnas = columnasFactura();
    // In the order of the checks.
    c.campos = {
        {s("txtversion"), s("Número Versión Addenda:"), {}, s("El campo \"Versión\" es requerido"), {}},
        {s("TDBNTipoDoc"),
         s("Tipo Documento:"),
         {},
         s("El campo \"Tipo Documeno\" es requerido"),
         {},
         T::Numero},
        {s("txtIdPedido"), s("ID Pedido:"), {}, s("El campo \"Pedido\" es requerido"), {}},
        {s("txtUUID"), s("UUID de la Factura:"), {}, s("El campo \"UUID\" es requerido"), {}},
        {s("txtnombreaddenda"),
         s("Nombre de Addenda:"),
         {},
         s("El campo \"Nombre Addenda\" es requerido"),
         {}},
        {s("TDBNIDProveedor"),
         s("ID Proveedor:"),
         {},
         s("El campo \"ID Proveedor\" es requerido"),
         {},
         T::Numero},
        {s("TDBNIDRecepcion"),
         s("ID Recepcion:"),
         {},
         s("El campo \"ID Recepción\" es requerido"),
         {},
         T::Numero},
        {s("MSFGFactura"), {}, {}, {}, {}, T::Rejilla, {}, factura},
    };
    c.completa = LeeDatosPepsico;
    // lineas takes its items from the grid key "Conceptos", which no field of the form has. They
    // must therefore arrive in the capture's grids, and the armaAddenda overload with a database
    // replaces that grid with the rows read here once the document has been found.
    c.relee = LeeConceptos;
    limita(c, {{"txtversion", 3}, {"txtnombreaddenda", 10}});
    // Columns of "Conceptos" as used below: 0 amount, 1 unit price, 2 description, 3 unit and 4
    // quantity. This is not the order of the titles in columnasFactura.
    c.lineas = [](const Datos &d) {
        auto x = [&d](const char *clave) { return d.v.value(s(clave)); };
        // A number box's value as a plain number.
        auto numero = [&d](const char *clave) {
            // An identifier shown with grouped digits is written without them. Text that is not a
            // number goes out as typed, hence the escaping of both outcomes.
            const auto n = comoNumero(d.crudos.value(s(clave)));
            return platform::text::EscapaXML(n ? n->toString() : d.crudos.value(s(clave)));
        };
        const QString t2 = s("\t\t"), t3 = s("\t\t\t"), t4 = s("\t\t\t\t");
        QStringList l{t2 + s("<RequestCFD") + atributo("version", x("txtversion")) +
                          atributo("idPedido", x("txtIdPedido")) + atributo("tipo", x("txtnombreaddenda")) +
                          s(">"),
                      t2 + s("<Documento") + atributo("folioUUID", x("txtUUID")) +
                          atributo("tipoDoc", numero("TDBNTipoDoc")) + s("/>"),
                      t2 + s("<Proveedor") + atributo("idProveedor", numero("TDBNIDProveedor")) + s("/>"),
                      t2 + s("<Recepciones>"),
                      t3 + s("<Recepcion") + atributo("idRecepcion", numero("TDBNIDRecepcion")) + s(">")};
        const QList<QStringList> crudas = d.rCrudas.value(s("Conceptos"));
        const QList<QStringList> filas = d.r.value(s("Conceptos"));
        for (qsizetype i = 0; i < filas.size(); ++i) {
            const QStringList &cr = crudas[i];
            // A blank unit is written as "-", so the attribute is never empty.
            const QString unidad = filas[i].value(3);
            // Amount and price have two decimals; the quantity has at least two and shows up to
            // four. Description and unit come from the escaped rows, the three numbers from the
            // raw ones.
            l << t4 + s("<Concepto") +
                     atributo("importe", platform::text::EscapaXML(conMascara(cr.value(0), "########0.00"))) +
                     atributo("valorUnitario",
                              platform::text::EscapaXML(conMascara(cr.value(1), "########0.00"))) +
                     atributo("descripcion", filas[i].value(2)) +
                     atributo("unidad", unidad.isEmpty() ? s("-") : unidad) +
                     atributo("cantidad",
                              platform::text::EscapaXML(conMascara(cr.value(4), "######0.00##"))) +
                     s("/>");
        }
        l << t3 + s("</Recepcion>") << t2 + s("</Recepciones>") << t2 + s("</RequestCFD>");
        return l;
    };
    return c;
}

// A value escaped as Sanofi's lines take it: upper-case Ñ written in lower case, blanks dropped.
QString escapaSanofi(const QString &crudo)
{
    // The letter is replaced in a copy, since replace changes the string it is called on and the
    // argument is constant. Other capitals are left alone: "AÑO" becomes "AñO".
    return platform::text::EscapaXML(QString(crudo).replace(u'Ñ', u'ñ')).trimmed();
}

const QString kNsSanofi = QStringLiteral("http://www.sanofi.com.mx/addenda");

// The most elaborate form here: header fields, a framed set of detail inputs that feed a 17-column
// grid, and two options that rewrite the rows already captured. The column numbers used in fila,
// edita, opciones and lineas all refer to the same layout, so a new column has to be followed
// through all four.
Cliente sanofi()
{
    using T = Campo::Tipo;
    Cliente c = cliente("frmAddendaSanofi", "Addenda Sanofi", "SANOFI", "Encabezado",
                        "Información de Addenda Sanofi Almacenada.");
    Rejilla detalle;
    // Counting from zero, the article and its description are columns 0 and 1, the editable data
    // runs from 2 to 10, and the six spare values take 11 to 16.
    detalle.columnas = {
        s("Artículo"), s("Descripción"), s("NumLinea"),     s("NumEntrada"), s("CuentaPuente"), s("Unidades"),
        s("Precio"),   s("Importe"),     s("UnidadMedida"), s("TasaIVA"),    s("ImporteIVA"),   s("Disp1"),
        s("Disp2"),    s("Disp3"),       s("Disp4"),        s("Disp5"),      s("Disp6")};
    // Accepts every row. Blank or unreadable numbers count as zero and are padded by their masks,
    // so an empty line number is stored as "0000" rather than as an empty cell.
    detalle.fila = [](const Valores &v, qsizetype filas) -> platform::Result<QStringList> {
        auto n = [&v](const char *clave, const char *mascara) {
            return leeNumero(v.value(s(clave))).format(QLatin1String(mascara));
        };
        // The label counts from the rows already present: with two in the grid the new one is
        // "Articulo 3". The description is left blank to keep the following cells in their
        // columns.
        QStringList f{s("Articulo %1").arg(filas + 1),    QString(),
                      n("tdbNumLinea", "0000"),           n("tdbNumEntrada", "0000000000"),
                      n("tdbCuentaPuente", "0000000000"), n("tdbUnidades", "0.00"),
                      n("tdbPrecioUnitario", "0.00"),     n("tdbImporteDetalle", "0.00"),
                      v.value(s("cmbUnidadMedida")),      n("tdbTasaIVA", "00.00"),
                      n("tdbImporteIVA", "0.00")};
        for (int i = 1; i <= 6; ++i)
            f << v.value(s("txtDisponibleDet%1").arg(i));
        return f;
    };
    detalle.limpia = {s("tdbNumLinea"), s("tdbNumEntrada"),     s("tdbCuentaPuente"),
                      s("tdbUnidades"), s("tdbPrecioUnitario"), s("tdbImporteDetalle"),
                      s("tdbTasaIVA"),  s("tdbImporteIVA"),     s("cmbUnidadMedida")};
    for (int i = 1; i <= 6; ++i)
        detalle.limpia << s("txtDisponibleDet%1").arg(i);
    // Inputs that go back to a set value instead of a blank one. The values repeat the initial
    // ones given in c.campos, so the two places should change together.
    detalle.limpiaCon = {{s("cmbUnidadMedida"), s("PZ - PIEZA")}};
    for (int i = 1; i <= 6; ++i)
        detalle.limpiaCon.insert(s("txtDisponibleDet%1").arg(i), s("0"));
    detalle.botonAgregar = s("cmdAceptarSanofi");
    detalle.textoAgregar = s("Aceptar");
    detalle.botonEliminar = s("cmdDescartarSanofi");
    detalle.textoEliminar = s("Eliminar");
    detalle.sinFilas = s("No existen partidas en la Addenda");
    detalle.tituloSinFilas = s("TELORIN (validando Partidas)");
    detalle.botonModificar = s("cmdModificarSanofi");
    // The order matters: entry k edits column k + 2. The unit of measure is entry 6 and therefore
    // column 8, and the last of the fifteen entries reaches column 16.
    const char *const editables[] = {"tdbNumLinea",       "tdbNumEntrada",     "tdbCuentaPuente",
                                     "tdbUnidades",       "tdbPrecioUnitario", "tdbImporteDetalle",
                                     "cmbUnidadMedida",   "tdbTasaIVA",        "tdbImporteIVA",
                                     "txtDisponibleDet1", "txtDisponibleDet2", "txtDisponibleDet3",
                                     "txtDisponibleDet4", "txtDisponibleDet5", "txtDisponibleDet6"};
    for (int k = 0; k < int(std::size(editables)); ++k)
        detalle.edita << qMakePair(2 + k, s(editables[k]));
    c.nombreBusqueda = s("Frame3");
    c.nombreMarco = s("Frame2");
    c.marcos = {{s("frmDetSanofi"), s("Detalle:")}};
    c.marcoOpciones = s("Frame1");
    const QStringList porLinea{s("tdbNumLinea"), s("tdbUnidades"), s("cmbUnidadMedida"), s("tdbNumEntrada")};
    // The two options carry the same two lists of inputs in swapped places, so what one does with
    // porLinea the other does with tdbCuentaPuente. Each also has a function that changes the
    // grid's rows in place.
    c.opciones = {
        {s("optOrdenCompra"),
         s("Orden de Compra"),
         s("MSFGdetalle"),
         [](QList<QStringList> &filas) {
             // Overwrites the bridge account of every row with zeros, dropping what was captured
             // there.
             for (QStringList &f : filas)
                 ponCelda(f, 4, s("0000000000"));
         },
         porLinea,
         {s("tdbCuentaPuente")}},
        {s("optSolicitudPago"),
         s("Solicitud de Pago"),
         s("MSFGdetalle"),
         [](QList<QStringList> &filas) {
             // Renumbers the rows in their present order and gives them fixed values: quantity
             // 1.00, unit "PZ - PIEZA" and a receipt number of zeros.
             for (int k = 0; k < filas.size(); ++k) {
                 // Pads the position to four digits with zeros, so the first row gets "0001" and
                 // the thirteenth "0013".
                 ponCelda(filas[k], 2, QStringLiteral("%1").arg(k + 1, 4, 10, QLatin1Char('0')));
                 ponCelda(filas[k], 5, s("1.00"));
                 ponCelda(filas[k], 8, s("PZ - PIEZA"));
                 ponCelda(filas[k], 3, s("0000000000"));
             }
         },
         {s("tdbCuentaPuente")},
         porLinea},
    };
    c.campos = {
        {s("cmbTipoDocto"),
         s("Tipo de Documento:"),
         s("01-Factura"),
         s("El campo \"Tipo Documento\" es requerido"),
         {},
         T::Lista,
         {s("01-Factura")}},
        {s("TxtMoneda"), s("Moneda:"), {}, s("El campo \"Moneda\" es requerido"), {}},
        {s("tdbNumOrden"), s("Número de Orden:"), s("0"), s("El campo \"Número de Orden\" es requerido"), {}},
        {s("tdbNumProveedor"),
         s("Número de Proveedor:"),
         s("0"),
         s("El campo \"Número de Proveedor\" es requerido"),
         {}},
        {s("tdbRetImpuesto"), s("Retención de Impuesto:"), {}, {}, {}, T::Numero},
        {s("tdbImporteTotal"), s("Importe Total:"), {}, {}, {}, T::Numero},
        {s("txtCuentaCorreo"), s("Cuenta Correo:"), {}, {}, {}},
        {s("txtObservacionesSanofi"), s("Observaciones:"), {}, {}, {}},
        {s("txtDisponibleEnc1"), s("Disponible 1:"), s("0"), {}, {}},
        {s("txtDisponibleEnc2"), s("Disponible 2:"), s("0"), {}, {}},
        {s("txtDisponibleEnc3"), s("Disponible 3:"), s("0"), {}, {}},
        {s("txtDisponibleEnc4"), s("Disponible 4:"), s("0"), {}, {}},
        {s("tdbNumLinea"), s("Número de Linea:"), {}, {}, {}, T::Numero},
        {s("tdbNumEntrada"), s("Número de Entrada:"), {}, {}, {}, T::Numero},
        {s("tdbCuentaPuente"), s("Cuenta Puente:"), {}, {}, {}, T::Numero},
        {s("tdbUnidades"), s("Unidades:"), {}, {}, {}, T::Numero},
        {s("tdbPrecioUnitario"), s("Precio Unitario:"), {}, {}, {}, T::Numero},
        {s("tdbImporteDetalle"), s("Importe:"), {}, {}, {}, T::Numero},
        {s("cmbUnidadMedida"),
         s("Unidad de Medida:"),
         s("PZ - PIEZA"),
         {},
         {},
         T::Lista,
         {s("BAG - BOLSA"),       s("BU - BILLONES DE UNIDADES"),
          s("CJ1 - CAJA"),        s("ENV - ENVASE"),
          s("FCO - FRASCO"),      s("GLN - GALON"),
          s("G - GRAMO"),         s("H - HORA"),
          s("KG - KILOGRAMO"),    s("KAC - KILOACTIVIDAD"),
          s("LB - LIBRAS"),       s("L - LITRO"),
          s("LOT - LOTE"),        s("M - METRO"),
          s("M3 - METRO CUBICO"), s("ML - MILILITRO"),
          s("THU - MILLAR"),      s("PQ - PAQUETE"),
          s("TF - PIE"),          s("PZ - PIEZA"),
          s("PUL - PULGADA"),     s("SV - SERVICIO"),
          s("TR - TAMBOR"),       s("T - TONELADA"),
          s("UN - UNIDAD")}},
        {s("tdbTasaIVA"), s("Tasa IVA:"), {}, {}, {}, T::Numero},
        {s("tdbImporteIVA"), s("Importe IVA:"), {}, {}, {}, T::Numero},
        {s("txtDisponibleDet1"), s("Disponible 1:"), s("0"), {}, {}},
        {s("txtDisponibleDet2"), s("Disponible 2:"), s("0"), {}, {}},
        {s("txtDisponibleDet3"), s("Disponible 3:"), s("0"), {}, {}},
        {s("txtDisponibleDet4"), s("Disponible 4:"), s("0"), {}, {}},
        {s("txtDisponibleDet5"), s("Disponible 5:"), s("0"), {}, {}},
        {s("txtDisponibleDet6"), s("Disponible 6:"), s("0"), {}, {}},
        {s("MSFGdetalle"),
         {},
         {},
         s("Es necesario agregar Partidas en la Tabla"),
         {},
         T::Rejilla,
         {},
         detalle},
    };
    limita(c, {{"TxtMoneda", 130},
               {"txtCuentaCorreo", 130},
               {"txtObservacionesSanofi", 50},
               {"txtDisponibleEnc1", 17},
               {"txtDisponibleEnc2", 17},
               {"txtDisponibleEnc3", 17},
               {"txtDisponibleEnc4", 17}});
    // Moves the detail inputs and the grid into the detail frame, going by the prefix of their
    // keys. A "tdb" field counts as detail unless it is one of the four named exceptions, so a new
    // numeric field for the header has to be added to them.
    for (Campo &campo : c.campos)
        if (campo.clave.startsWith(QLatin1String("txtDisponibleDet"))) {
            campo.largo = 17;
            campo.marco = s("frmDetSanofi");
        } else if (campo.clave.startsWith(QLatin1String("tdb")) &&
                   campo.clave != QLatin1String("tdbNumOrden") &&
                   campo.clave != QLatin1String("tdbNumProveedor") &&
                   campo.clave != QLatin1String("tdbRetImpuesto") &&
                   campo.clave != QLatin1String("tdbImporteTotal")) {
            campo.marco = s("frmDetSanofi");
        } else if (campo.clave == QLatin1String("cmbUnidadMedida") ||
                   campo.clave == QLatin1String("MSFGdetalle")) {
            campo.marco = s("frmDetSanofi");
        }
    // Apart from the tax rate these are whole-number masks, for which enMascara pads with zeros
    // even during typing and limits the digits to the length of the mask.
    const std::pair<const char *, const char *> mascaras[] = {
        {"tdbNumOrden", "0000000000"},   {"tdbNumProveedor", "0000000000"}, {"tdbNumLinea", "0000"},
        {"tdbNumEntrada", "0000000000"}, {"tdbCuentaPuente", "0000000000"}, {"tdbTasaIVA", "00.00"}};
    for (Campo &campo : c.campos) {
        for (const auto &[clave, mascara] : mascaras)
            if (campo.clave == QLatin1String(clave))
                campo.mascara = s(mascara);
        campo.multilinea = campo.clave == QLatin1String("txtObservacionesSanofi");
    }
    // The order and supplier numbers are number boxes too, whose required check reads their text.
    rangos(c, {{"tdbNumOrden", kRangoGeneral},
               {"tdbNumProveedor", kRangoGeneral},
               {"tdbNumLinea", {-9999, 9999}},
               {"tdbTasaIVA", {-cifra("99.99"), cifra("99.99")}}});
    c.completa = LeeDatosSanofi;
    // Builds everything from raw values except the currency, because the text fields need the
    // change made in escapaSanofi before they are escaped.
    c.lineas = [](const Datos &d) {
        auto tab = [](int n, const QString &texto) -> QString { return QString(n, u'\t') + texto; };
        // Adds the namespace prefix to both tags and indents by n tabs; the value has to arrive
        // escaped.
        auto elem = [&tab](int n, const char *nombre, const QString &valor) -> QString {
            return tab(n, QStringLiteral("<sanofi:%1>%2</sanofi:%1>").arg(QLatin1String(nombre), valor));
        };
        auto e = [&d](const char *clave) { return escapaSanofi(d.crudos.value(s(clave))); };
        // A blank or unreadable entry is not turned into zero here: it goes out as it stands, so
        // an empty amount gives an empty element.
        auto numero = [&d](const char *clave, const char *mascara) {
            const auto n = comoNumero(d.crudos.value(s(clave)));
            return platform::text::EscapaXML(n ? n->format(QLatin1String(mascara))
                                               : d.crudos.value(s(clave)));
        };
        // The document type is sent as "01" only when the choice is exactly "01-Factura"; any
        // other value leaves the element empty. The conversion factor is a constant and is not
        // taken from the form.
        QStringList l{
            QStringLiteral(
                "<sanofi:sanofi xmlns:sanofi=\"%1\" version=\"1.0\" xsi:schemaLocation=\"%1 %1/sanofi.xsd\">")
                .arg(kNsSanofi),
            tab(1, s("<sanofi:Documento>")),
            tab(2, s("<sanofi:header>")),
            elem(3, "TIPO_DOCTO", d.crudos.value(s("cmbTipoDocto")) == s("01-Factura") ? s("01") : QString()),
            elem(3, "NUM_ORDEN", numero("tdbNumOrden", "0000000000")),
            elem(3, "NUM_PROVEEDOR", numero("tdbNumProveedor", "0000000000")),
            elem(3, "FCTCONV", s("1.0000")),
            elem(3, "MONEDA", d.v.value(s("TxtMoneda"))),
            elem(3, "IMP_RETENCION", numero("tdbRetImpuesto", "0.00")),
            elem(3, "IMP_TOTAL", numero("tdbImporteTotal", "0.00")),
            elem(3, "OBSERVACIONES", e("txtObservacionesSanofi")),
            elem(3, "CTA_CORREO", e("txtCuentaCorreo")),
        };
        // The names are built at run time while the helpers take const char pointers. The
        // temporary byte arrays live until the end of the whole expression, which covers both
        // calls; keeping such a pointer in a variable would leave it dangling.
        for (int i = 1; i <= 4; ++i)
            l << elem(3, QStringLiteral("DISPONIBLE_%1").arg(i).toLatin1().constData(),
                      e(QStringLiteral("txtDisponibleEnc%1").arg(i).toLatin1().constData()));
        l << tab(2, s("</sanofi:header>"));
        // Listed in the order of grid columns 2 to 7; the loop below adds 2 to the index to find
        // the cell.
        static const char *const columnas[] = {"NUM_LINEA", "NUM_ENTRADA",     "CUENTA_PUENTE",
                                               "UNIDADES",  "PRECIO_UNITARIO", "IMPORTE"};
        // The raw rows are used, so every cell is escaped on the way out, by EscapaXML or by
        // escapaSanofi.
        for (const QStringList &f : d.rCrudas.value(s("MSFGdetalle"))) {
            l << tab(2, s("<sanofi:details>"));
            for (int k = 0; k < 6; ++k)
                l << elem(3, columnas[k], platform::text::EscapaXML(f.value(2 + k)));
            const QString unidad = f.value(8);
            // Only the code before the first " - " is sent: "CJ1 - CAJA" gives "CJ1". A unit
            // without that separator is sent whole.
            const qsizetype guion = unidad.indexOf(s(" - "));
            l << elem(3, "UNIDAD_MEDIDA", platform::text::EscapaXML(guion >= 0 ? unidad.left(guion) : unidad))
              << elem(3, "TASA_IVA", platform::text::EscapaXML(f.value(9)))
              << elem(3, "IMPORTE_IVA", platform::text::EscapaXML(f.value(10)));
            // k starts at 1, so 10 + k runs over columns 11 to 16; a row with fewer cells gives
            // empty elements.
            for (int k = 1; k <= 6; ++k)
                l << elem(3, QStringLiteral("DISPONIBLE_%1").arg(k).toLatin1().constData(),
                          escapaSanofi(f.value(10 + k)));
            l << tab(2, s("</sanofi:details>"));
        }
        l << tab(1, s("</sanofi:Documento>")) << s("</sanofi:sanofi>");
        return l;
    };
    return c;
}

// Combines fields typed by the user, totals, and line items read from the database. The date
// written is the day the addenda is built, not the date of the document.
Cliente mabe()
{
    using T = Campo::Tipo;
    Cliente c = cliente("frmAddendaMabe", "Addenda Mabe", "MABE", "Datos Addenda MABE",
                        "Información de Addenda MABE Almacenada.");
    c.cierraAlGuardar = false;
    Rejilla factura;
    factura.columnas = columnasFactura();
    // In the order of the checks.
    c.campos = {
        {s("txtVersion"), s("Versión:"), s("1.0"), s("El campo \"Versión\" es requerido"), {}},
        {s("txtTipoDocumento"),
         s("Tipo Documento:"),
         s("FACTURA"),
         s("El campo \"Tipo Documento\" es requerido"),
         {}},
        {s("txtordencompra"), s("Orden de Compra:"), {}, s("El campo \"Orden de Compra\" es requerido"), {}},
        {s("txtreferencia1"), s("Referencia1:"), {}, {}, {}},
        {s("txtreferencia2"), s("Referencia2:"), {}, {}, {}},
        {s("txtcodigoproveedor"),
         s("Codigo Proveedor:"),
         {},
         s("El campo \"Código de Proveedor\" es requerido"),
         {}},
        {s("txtcp"), s("CP:"), {}, s("El campo \"Código Postal\" es requerido"), {}},
        {s("txtnointerior"), s("No Interior:"), {}, {}, {}},
        {s("txtnoexterior"), s("No Exterior:"), {}, {}, {}},
        {s("txtcalle"), s("Calle:"), {}, {}, {}},
        {s("txtplantaentrega"),
         s("Planta Entrega:"),
         {},
         s("El campo \"Planta de Entrega\" es requerido"),
         {}},
        {s("MSFGFactura"), {}, {}, s("Las Partidas son requeridas"), {}, T::Rejilla, {}, factura},
        {s("txtMoneda"), s("Tipo de Moneda:"), {}, s("El campo \"Moneda\" es requerido"), {}, T::Lista, {}},
        {s("tdbTipoCambio"), s("Tipo de Cambio:"), {}, {}, {}, T::Numero},
        {s("txtImporteLetra"), s("Importe con letra:"), {}, {}, {}},
        {s("txttipotraslado"), s("Tipo Traslado:"), s("I.V.A"), {}, {}},
        {s("TDBNtasatraslado"), s("Tasa:"), {}, {}, {}, T::Numero},
        {s("TDBNImporteTraslado"), s("Importe:"), {}, {}, {}, T::Numero},
        {s("TDBNSubTotalImporte"), s("Subtotal Importe:"), {}, {}, {}, T::Numero},
        {s("TDBNTotalImporte"), s("Total Importe:"), {}, {}, {}, T::Numero},
    };
    c.completa = LeeDatosMabe;
    // validaCampos looks for rows under MSFGFactura, the key of the grid field, while lineas
    // writes the ones under "Conceptos". A capture needs both: the first to pass the check and the
    // second to have any detail lines.
    c.relee = LeeConceptos;
    limita(c, {{"txtcp", 5}, {"txtnointerior", 5}});
    c.lineas = [](const Datos &d) {
        auto x = [&d](const char *clave) { return d.v.value(s(clave)); };
        // A blank or unreadable total counts as zero and is written in its mask, so these
        // attributes always hold a number and need no escaping.
        auto numero = [&d](const char *clave, const char *mascara) {
            return leeNumero(d.crudos.value(s(clave))).format(QLatin1String(mascara));
        };
        const QString ns = s("http://recepcionfe.mabempresa.com/cfd/addenda/v1");
        const QString moneda = x("txtMoneda");
        // Three cases: for MXN the rate is 1 whatever was typed; for another currency a rate above
        // zero is written with four decimals; failing that, cambio stays empty and the attribute
        // is left out altogether.
        QString cambio;
        if (moneda == s("MXN"))
            cambio = atributo("tipoCambio", s("1"));
        else if (leeNumero(d.crudos.value(s("tdbTipoCambio"))).sign() > 0)
            cambio = atributo("tipoCambio", numero("tdbTipoCambio", "#######0.0000"));
        // The plant is a required field and is always written. The address parts follow only when
        // they have a value, in the order of the list below.
        QString entrega = atributo("plantaEntrega", x("txtplantaentrega"));
        for (const auto &[clave, nombre] :
             {std::pair{"txtcalle", "calle"}, std::pair{"txtnointerior", "noInterior"},
              std::pair{"txtnoexterior", "noExterior"}, std::pair{"txtcp", "codigoPostal"}})
            if (!x(clave).isEmpty())
                entrega += atributo(nombre, x(clave));
        QStringList l{s("<mabe:Factura") + atributo("xmlns:mabe", ns) +
                          atributo("xsi:schemaLocation", ns + u' ' + ns + s("/mabev1.xsd")) +
                          atributo("version", s("1.0")) + atributo("tipoDocumento", x("txtTipoDocumento")) +
                          atributo("folio", x("FolioDocumento")) +
                          atributo("fecha", QDate::currentDate().toString(s("yyyy-MM-dd"))) +
                          atributo("ordenCompra", x("txtordencompra")) +
                          atributo("referencia1", x("txtreferencia1")) +
                          atributo("referencia2", x("txtreferencia2")) + s("> "),
                      s("<mabe:Moneda") + atributo("tipoMoneda", moneda) + cambio +
                          atributo("importeConLetra", x("txtImporteLetra")) + s("/>"),
                      s("  <mabe:Proveedor") + atributo("codigo", x("txtcodigoproveedor")) + s("/>"),
                      s("  <mabe:Entrega") + entrega + s("/>"), s("<mabe:Detalles>")};
        // Amount, price, description, unit, quantity, line number, article; cut before escaping.
        for (const QStringList &f : d.rCrudas.value(s("Conceptos"))) {
            // Takes a cell by its position in the row and hides the function of the same name
            // inside this loop. A cell that is not a number passes through as text, so both
            // outcomes are escaped.
            auto cifra = [&f](int i, const char *mascara) {
                const auto n = comoNumero(f.value(i));
                return platform::text::EscapaXML(n ? n->format(QLatin1String(mascara)) : f.value(i));
            };
            // An article or a unit left blank is written as "-". Both are kept raw for the cuts
            // that follow: escaping first would turn "&" into "&amp;", and a cut could then fall
            // in the middle of it and break the XML.
            const QString articulo = f.value(6), unidad = f.value(3);
            l << s("<mabe:Detalle") + atributo("noLineaArticulo", platform::text::EscapaXML(f.value(5))) +
                     atributo("codigoArticulo",
                              articulo.isEmpty() ? s("-") : platform::text::EscapaXML(articulo.left(47))) +
                     atributo("descripcion", platform::text::EscapaXML(f.value(2).left(35))) +
                     atributo("unidad",
                              unidad.isEmpty() ? s("-") : platform::text::EscapaXML(unidad.left(3))) +
                     atributo("cantidad", cifra(4, "########0")) +
                     atributo("precioSinIva", cifra(1, "########0.00")) +
                     atributo("importeSinIva", cifra(0, "########0.00")) + s("/>");
        }
        // The amounts use masks with two decimals, and the tax rate one with none.
        l << s("</mabe:Detalles>")
          << s("<mabe:Subtotal") + atributo("importe", numero("TDBNSubTotalImporte", "#######0.00")) + s("/>")
          << s("<mabe:Traslados>")
          << s("<mabe:Traslado") + atributo("tipo", x("txttipotraslado")) +
                 atributo("tasa", numero("TDBNtasatraslado", "#######0")) +
                 atributo("importe", numero("TDBNImporteTraslado", "#######0.00")) + s("/>")
          << s("</mabe:Traslados>")
          << s("<mabe:Total") + atributo("importe", numero("TDBNTotalImporte", "#######0.00")) + s("/>")
          << s("</mabe:Factura>");
        return l;
    };
    return c;
}

// None of the fields has a required message, the grid included, so validaCampos accepts any
// capture of this customer, even one without rows.
Cliente asofarma()
{
    using T = Campo::Tipo;
    Cliente c = cliente("frmAddendaAsofarma", "Addenda Asofarma", "ASOFARMA", "Datos Addenda Asofarma",
                        "Información de Addenda ASOFARMA Almacenada.");
    Rejilla partidas;
    partidas.columnas = {s("Artículo"),        s("Partida"),      s("Ret/Tras"),
                         s("Iva Acreditable"), s("Iva Denegado"), s("Otros")};
    // Derives the kind of tax from the amounts: a creditable one above zero makes the row
    // "Traslado", otherwise a denied one above zero makes it "Retencion", and with neither the
    // cell is blank. When both are above zero the first wins.
    partidas.fila = [](const Valores &v, qsizetype filas) -> platform::Result<QStringList> {
        const platform::Decimal acreditable = leeNumero(v.value(s("TDBNIvaAcreditable")));
        const platform::Decimal devengado = leeNumero(v.value(s("TDBNIvaDevengado")));
        const QString tipo = acreditable.sign() > 0 ? s("Traslado")
                             : devengado.sign() > 0 ? s("Retencion")
                                                    : QString();
        // The row's number follows from those already in the grid: with none it is 1, and the
        // label reads "ARTICULO 1".
        const QString r = QString::number(filas + 1);
        return QStringList{s("ARTICULO ") + r,    r, tipo, acreditable.toString(), devengado.toString(),
                           v.value(s("txtOtros"))};
    };
    partidas.limpia = {s("txtOtros"), s("TDBNIvaAcreditable"), s("TDBNIvaDevengado")};
    partidas.limpiaCon = {{s("txtOtros"), s("0")}};
    partidas.botonAgregar = s("cmdRegistrar");
    partidas.textoAgregar = s("Registrar");
    partidas.botonEliminar = s("cmdElimina");
    partidas.textoEliminar = s("Eliminar");
    partidas.sinFilas = s("No existen partidas en la Addenda");
    partidas.tituloSinFilas = s("TELORIN (validando Partidas)");
    partidas.botonModificar = s("cmdModificar");
    // Pairs a column with the input that edits it, counting from zero. Article, number and kind of
    // tax have no input of their own.
    partidas.edita = {{3, s("TDBNIvaAcreditable")}, {4, s("TDBNIvaDevengado")}, {5, s("txtOtros")}};
    c.campos = {
        {s("txtNoProveedor"), s("No. Proveedor:"), {}, {}, {}},
        {s("txtTipoProveedor"), s("Tipo de Proveedor:"), {}, {}, {}},
        {s("txtOrdenCompra"), s("Orden de Compra:"), {}, {}, {}},
        {s("txtOtros"), s("Otros :"), {}, {}, {}},
        {s("TDBNIvaAcreditable"), s("IVA Acreditable: :"), {}, {}, {}, T::Numero},
        {s("TDBNIvaDevengado"), s("Iva Denegado:"), {}, {}, {}, T::Numero},
        {s("MSFGFactura"), {}, {}, {}, {}, T::Rejilla, {}, partidas},
    };
    // Both tax amounts share this range: up to thirteen whole digits, either sign, and no more
    // than two decimals.
    const Rango iva{-cifra("9999999999999.99"), cifra("9999999999999.99"), 2};
    rangos(c, {{"TDBNIvaAcreditable", iva}, {"TDBNIvaDevengado", iva}});
    c.completa = LeeDatosAsofarma;
    c.lineas = [](const Datos &d) {
        auto x = [&d](const char *clave) { return d.v.value(s(clave)); };
        const QString t2 = s("\t\t"), t4 = s("\t\t\t\t"), t5 = s("\t\t\t\t\t");
        QStringList l{t2 + s("<ASONIOSCOC") + atributo("tipoProveedor", x("txtTipoProveedor")) +
                          atributo("noProveedor", x("txtNoProveedor")) +
                          atributo("serie", x("SerieDocumento")) + atributo("folio", x("FolioDocumento")) +
                          atributo("ordenCompra", x("txtOrdenCompra")) + s(">"),
                      t4 + s("<Partidas>")};
        // Numbers the rows afresh from 1 instead of using the number stored in cell 1, so the
        // sequence in the XML has no gaps whatever happened to the grid.
        int i = 0;
        for (const QStringList &f : d.rCrudas.value(s("MSFGFactura")))
            l << t5 + s("<Partida") + atributo("noPartida", QString::number(++i)) +
                     atributo("ivaAcreditable",
                              platform::text::EscapaXML(conMascara(f.value(3), "###0.00"))) +
                     atributo("ivaDevengado", platform::text::EscapaXML(conMascara(f.value(4), "###0.00"))) +
                     s(" Otros = \"") + platform::text::EscapaXML(f.value(5)) + s("\"/>");
        l << t4 + s("</Partidas>") << t2 + s("</ASONIOSCOC>");
        return l;
    };
    return c;
}

// Two small grids, orders with their receipts and attached files, are made by one local helper.
// Four optional sections and the attachments are written only when their boxes are ticked.
Cliente commsa()
{
    using T = Campo::Tipo;
    Cliente c = cliente("frmAddendaCommsa", "Addenda Commsa", "COMMSA", "Datos de Encabezado",
                        "Información de Addenda COMMSA Almacenada.");
    c.antesDelFolio = true;
    c.folioMaximo = 32767;
    // Makes a grid whose column k is filled from the input fuentes[k]. The same list serves to add
    // a row, to edit it and to clear the inputs, so titles and inputs must be given in the same
    // order and number.
    auto rejilla = [](QStringList columnas, QStringList fuentes, const char *agregar, const char *eliminar,
                      const char *modificar) {
        Rejilla r;
        for (int k = 0; k < int(fuentes.size()); ++k)
            r.edita << qMakePair(k, fuentes[k]);
        r.botonModificar = s(modificar);
        r.columnas = std::move(columnas);
        // The list of inputs is captured by value because this function is called long after the
        // helper and its arguments are gone.
        r.fila = [fuentes](const Valores &v, qsizetype) -> platform::Result<QStringList> {
            QStringList f;
            for (const QString &k : fuentes)
                f << v.value(k);
            return f;
        };
        r.limpia = fuentes;
        r.botonAgregar = s(agregar);
        r.botonEliminar = s(eliminar);
        r.textoEliminar = s("Eliminar");
        r.sinFilas = s("No existen partidas en la Addenda");
        r.tituloSinFilas = s("TELORIN (validando Partidas)");
        return r;
    };
    // The choices start with the code that is sent, and lineas cuts it by length: one character
    // for the type, two for the class and four for the company and the division. "S001 - Altos
    // Hornos de Mexico" goes out as "S001". New choices must keep those lengths.
    c.campos = {
        {s("CmbEnviar"),
         s("Tipo:"),
         {},
         s("El campo \"Enviar\" es requerido"),
         {},
         T::Lista,
         {s("1 - Factura con pedido"), s("2 - Factura sin pedido"), s("3 - Nota de Cargo"),
          s("4 - Nota de Credito")}},
        {s("CmbClase"),
         s("Clase:"),
         {},
         s("El campo \"Clase\" es requerido"),
         {},
         T::Lista,
         {s("PE - Factura con pedido de compra"), s("PS - Factura sin pedido"),
          s("PA - Factura de pedido con anticipo"), s("AS - Factura de anticipo sin pedido"),
          s("HS - Factura con hoja de servicio o servicio de maquila"),
          s("FC - Factura de flete de compra o transporte de maquila"),
          s("FV - Factura de fkete de venta o carta porte"), s("AA - Factura de agente aduanal"),
          s("CO - Factura de consignacion"), s("KT - Factura de Felte proven"),
          s("PT - Factura de premios y castigos"), s("AC - Nota de Credito"), s("NC - Nota de Cargo")}},
        {s("CmbSociedad"),
         s("Num. de Sociedad:"),
         {},
         s("El campo \"Sociedad\" es requerido"),
         {},
         T::Lista,
         {s("S001 - Altos Hornos de Mexico"), s("S003 - Minera del Norte S.A."),
          s("S005 - Servs. Corp. AHMSA S.A."), s("S006 - Servs. Area Carbón S.A."),
          s("S008 - REDINSA S.A. de C.V."), s("S021 - Servicios ANTAIR"), s("S022 - Corporativo ANSAT"),
          s("S024 - ANTAIR"), s("S027 - Servicios Monclova S.A."), s("S028 - Tecno Servicios S.A."),
          s("S029 - Resguardo Corporativo SA")}},
        {s("CmbNumDivision"),
         s("Num. Division:"),
         {},
         s("El campo \"Num Division\" es requerido"),
         {},
         T::Lista,
         {s("D002 - Unidad MICARE"), s("D003 - Unidad MINOSA"), s("D018 - Unidad Hercules"),
          s("D020 - Unidad Cerro de Mercado"), s("DIV   - DIVISION")}},
        {s("TxtNumProv"), s("Num. Proveedor:"), s("0000000000"), {}, {}},
        {s("TxtCorreo"), s("Correo:"), {}, s("El campo \"Correo\" es requerido"), {}},
        {s("cmbTipoMoneda"),
         s("Moneda:"),
         {},
         s("El campo \"Moneda\" es requerido"),
         {},
         T::Lista,
         {s("PESOS"), s("DOLARES"), s("EUROS")}},
        {s("TxtPedido"), s("Pedido:"), {}, {}, {}},
        {s("TxtRecepcion"), s("Recepción:"), {}, {}, {}},
        {s("MSFGCommsaDet"),
         {},
         {},
         s("El Pedido y la Recepción es requerida"),
         {},
         T::Rejilla,
         {},
         rejilla({s("Pedido"), s("Recepción")}, {s("TxtPedido"), s("TxtRecepcion")}, "cmdAddDetCommsa",
                 "cmdDelDetCommsa", "cmdUpdDetCommsa")},
        {s("ChkHServicio"), s("Hoja Servicio"), {}, {}, {}, T::Casilla},
        {s("TxtHServicio"), s("Número:"), {}, {}, {}},
        {s("ChkTransporte"), s("Transporte"), {}, {}, {}, T::Casilla},
        {s("TxtTransporte"), s("Número:"), {}, {}, {}},
        {s("ChkCxPagar"), s("Cuenta Por Pagar"), {}, {}, {}, T::Casilla},
        {s("TxtCtaxPag"), s("Numero:"), {}, {}, {}},
        {s("TxtEjercicio"), s("Ejercicio:"), {}, {}, {}},
        {s("ChkLiquidacion"), s("Liquidacion"), {}, {}, {}, T::Casilla},
        {s("DTPinicio"), s("Fecha Inicio:"), {}, {}, {}, T::Fecha},
        {s("DTPfin"), s("Fecha Fin:"), {}, {}, {}, T::Fecha},
        {s("ChkAnxs"), s("Anexos"), {}, {}, {}, T::Casilla},
        {s("TxtArchivo"), s("Nombre de Archivo:"), {}, {}, {}},
        {s("MSFGCommsaAnx"),
         {},
         {},
         {},
         {},
         T::Rejilla,
         {},
         rejilla({s("Archivo")}, {s("TxtArchivo")}, "cmdAddAnxCommsa", "cmdDelAnxCommsa", "cmdUpdAnxCommsa")},
    };
    limita(c, {{"TxtNumProv", 10},
               {"TxtCorreo", 60},
               {"TxtPedido", 10},
               {"TxtHServicio", 10},
               {"TxtTransporte", 10},
               {"TxtCtaxPag", 10},
               {"TxtEjercicio", 4}});
    c.lineas = [](const Datos &d) {
        auto x = [&d](const char *clave) { return d.v.value(s(clave)); };
        // Cuts the raw text first and escapes the piece, so an escape sequence cannot be split.
        auto codigo = [&d](const char *clave, int largo) {
            return platform::text::EscapaXML(d.crudos.value(s(clave)).left(largo));
        };
        auto marcada = [&d](const char *clave) { return !d.crudos.value(s(clave)).isEmpty(); };
        // Turns "2024-03-05" into "05.03.2024". A blank or malformed date makes an invalid QDate,
        // whose text is empty, and the attribute is then written empty.
        auto fecha = [&d](const char *clave) {
            return QDate::fromString(d.crudos.value(s(clave)), s("yyyy-MM-dd")).toString(s("dd.MM.yyyy"));
        };
        const QString ns = s("http://www.ahmsa.com/xsd/AddendaAHM1");
        // The currency is looked up by the exact text of the choice; anything else, a blank
        // included, gives an empty attribute.
        const QHash<QString, QString> monedas{
            {s("PESOS"), s("MXN")}, {s("DOLARES"), s("USD")}, {s("EUROS"), s("EUR")}};
        QStringList l{s("<ahmsa:AddendaAHM") + atributo("xmlns:ahmsa", ns) +
                          atributo("xsi:schemaLocation", ns + u' ' + ns + s("/AddendaAHM.xsd")) +
                          atributo("Version", s("1.0")) + s(">"),
                      s("<ahmsa:Documento") + atributo("Tipo", codigo("CmbEnviar", 1)) +
                          atributo("Clase", codigo("CmbClase", 2)) + s(">"),
                      s("<ahmsa:Encabezado") + atributo("NumSociedad", codigo("CmbSociedad", 4)) +
                          atributo("NumDivision", codigo("CmbNumDivision", 4)) +
                          atributo("NumProveedor", x("TxtNumProv")) + atributo("Correo", x("TxtCorreo")) +
                          atributo("Moneda", monedas.value(d.crudos.value(s("cmbTipoMoneda")))) + s("/>"),
                      s("<ahmsa:Detalle>")};
        // Consecutive rows of one order share its element.
        std::optional<QString> abierto;
        for (const QStringList &f : d.r.value(s("MSFGCommsaDet"))) {
            // Only neighbouring rows are joined. Orders A, A, B, A give three elements: A with two
            // receipts, B with one, and A again with one.
            if (!abierto || *abierto != f.value(0)) {
                if (abierto)
                    l << s("</ahmsa:Pedido>");
                l << s("<ahmsa:Pedido") + atributo("Num", f.value(0)) + s(">");
                abierto = f.value(0);
            }
            l << elemento("ahmsa:Recepcion", f.value(1));
        }
        // The loop closes an element only when the next order begins, so the last one is closed
        // here; with no rows there is nothing to close.
        if (abierto)
            l << s("</ahmsa:Pedido>");
        // The box decides, not the text: a number typed with the box unticked is left out, and a
        // ticked box without a number gives an empty attribute.
        if (marcada("ChkHServicio"))
            l << s("<ahmsa:HojaServicio") + atributo("Num", x("TxtHServicio")) + s("/>");
        if (marcada("ChkTransporte"))
            l << s("<ahmsa:Transporte") + atributo("Num", x("TxtTransporte")) + s("/>");
        if (marcada("ChkCxPagar"))
            l << s("<ahmsa:CtaxPag") + atributo("Num", x("TxtCtaxPag")) +
                     atributo("Ejercicio", x("TxtEjercicio")) + s("/>");
        if (marcada("ChkLiquidacion"))
            l << s("<ahmsa:Liquidacion") + atributo("FechaInicio", fecha("DTPinicio")) +
                     atributo("FechaFin", fecha("DTPfin")) + s("/>");
        l << s("</ahmsa:Detalle>");
        // A ticked box writes the Anexos element even when the grid has no files; with the box
        // unticked, files in the grid are ignored.
        if (marcada("ChkAnxs")) {
            l << s("<ahmsa:Anexos>");
            for (const QStringList &f : d.r.value(s("MSFGCommsaAnx")))
                l << elemento("ahmsa:Anexo", f.value(0));
            l << s("</ahmsa:Anexos>");
        }
        l << s("</ahmsa:Documento>") << s("</ahmsa:AddendaAHM>");
        return l;
    };
    return c;
}

} // namespace

// Judges one entry and answers with the text the box should show, or with nothing when the entry
// is to be refused. While typing, unfinished entries are let through as they are; otherwise the
// number is put into its mask.
std::optional<QString> enMascara(const QString &texto, const QString &mascara, bool alTeclear,
                                 const std::optional<Rango> &rango)
{
    // Every part is optional, so the steps on the way to a number, such as "", "-" and "12.", also
    // match. A plus sign, a thousands separator or a letter is refused at once.
    static const QRegularExpression numero(QStringLiteral("^-?\\d*\\.?\\d*$"));
    const QString limpio = texto.trimmed();
    if (!numero.match(limpio).hasMatch())
        return std::nullopt;
    // A mask without a point means a whole number; an empty mask sets no such limit.
    const bool entero = !mascara.isEmpty() && !mascara.contains(u'.');
    if (entero && alTeclear && limpio.contains(u'.'))
        return std::nullopt;
    // Compares the digits after the point with the range's limit: "1.234" has three and is refused
    // where two are allowed. With a limit of 0 the point alone is refused, even as "12.".
    if (const qsizetype punto = limpio.indexOf(u'.');
        rango && rango->decimales && punto >= 0 &&
        (*rango->decimales == 0 || limpio.size() - punto - 1 > *rango->decimales))
        return std::nullopt;
    // An entry without a digit is not a number yet, so it is returned before parsing and before
    // the range, which would otherwise refuse a lone minus sign.
    if (!limpio.contains(QRegularExpression(QStringLiteral("\\d"))))
        return texto;
    // The range applies on every keystroke as well, not only at the end. A minimum above zero
    // would therefore block the first digits of a larger number; the ranges written out here all
    // reach below zero.
    const auto d = platform::Decimal::parse(limpio);
    if (!d || (rango && (*d < rango->minimo || *d > rango->maximo)))
        return std::nullopt;
    // Decimal masks wait until typing is over, since filling in decimals after each key would get
    // in the way of the next one. Whole-number masks are applied at once.
    if (mascara.isEmpty() || (alTeclear && !entero))
        return texto;
    QString hecho = d->format(mascara);
    if (entero) {
        // Counts the digit places of the mask and refuses a longer number. With "0000", typing 7
        // shows "0007", a further 5 makes "00075" and shows "0075", and 75912 is refused for its
        // five digits. A minus sign is not counted.
        const qsizetype digitos = mascara.count(u'0') + mascara.count(u'#');
        if (hecho.size() - (hecho.startsWith(u'-') ? 1 : 0) > digitos)
            return std::nullopt;
        // A minus typed before a zero stays, so a negative value can be typed digit by digit.
        if (d->isZero() && limpio.startsWith(u'-'))
            hecho.prepend(u'-');
    }
    return hecho;
}

const QList<Cliente> &clientes()
{
    // Built on the first call and kept until the program ends, so pointers and references to its
    // entries stay valid; C++ guarantees that this initialisation runs once even with several
    // threads.
    static const QList<Cliente> todos = [] {
        QList<Cliente> l{femsa(),   gamesa(),  mabe(),     dupont(), pilgrims(),
                         sanmina(), pepsico(), asofarma(), sanofi(), commsa()};
        // Comes after the customers' own functions, so a range set through rangos is kept and only
        // numeric fields without one get the general range.
        for (Cliente &c : l)
            for (Campo &campo : c.campos)
                if (campo.tipo == Campo::Tipo::Numero && !campo.rango)
                    campo.rango = kRangoGeneral;
        return l;
    }();
    return todos;
}

// The comparison is exact, capitals included. The pointer leads into the list held by clientes(),
// so the caller must not delete it, and has to expect null for an unknown word.
const Cliente *clientePorPalabra(const QString &palabra)
{
    for (const Cliente &c : clientes())
        if (c.palabra == palabra)
            return &c;
    return nullptr;
}

// Stops at the first field in list order that lacks a value and returns its message; an empty
// string means that the capture is complete.
QString validaCampos(const Cliente &cliente, const Captura &captura)
{
    for (const Campo &campo : cliente.campos) {
        if (campo.requerido.isEmpty())
            continue;
        const QString v = captura.valores.value(campo.clave);
        bool vacio = v.isEmpty();
        // A numeric field at zero counts as missing, so "0.00" fails just as a blank does, while a
        // text field holding "0" passes. For a grid only its rows count, and the text value under
        // its key is ignored.
        if (campo.tipo == Campo::Tipo::Numero)
            vacio = vacio || leeNumero(v).isZero();
        else if (campo.tipo == Campo::Tipo::Rejilla)
            vacio = captura.rejillas.value(campo.clave).isEmpty();
        if (vacio)
            return campo.requerido;
    }
    return {};
}

// Gives each field of the customer an entry in both sets of values, an empty one when the capture
// has none, and then lets lineas write the addenda. It does not check required fields.
Addenda armaAddenda(const Cliente &cliente, const Captura &captura, const DocumentoEncontrado &documento)
{
    Datos d;
    // Series and folio come from the document and not from the form, under keys the lambdas read
    // like any other. The folio is a number and needs no escaping.
    d.v = {{s("SerieDocumento"), platform::text::EscapaXML(documento.serie.trimmed())},
           {s("FolioDocumento"), QString::number(documento.folio)}};
    d.crudos = {{s("SerieDocumento"), documento.serie.trimmed()},
                {s("FolioDocumento"), QString::number(documento.folio)}};
    for (const Campo &campo : cliente.campos) {
        // Goes through the customer's fields, so a captured value whose key is not among them is
        // dropped.
        const QString v = captura.valores.value(campo.clave).trimmed();
        d.crudos.insert(campo.clave, v);
        d.v.insert(campo.clave, platform::text::EscapaXML(v));
    }
    // Grids, in contrast, are all taken over, whether or not a field has their key; that is how
    // the rows under "Conceptos" reach lineas.
    for (auto it = captura.rejillas.cbegin(); it != captura.rejillas.cend(); ++it) {
        QList<QStringList> &limpias = d.r[it.key()];
        QList<QStringList> &crudas = d.rCrudas[it.key()];
        for (const QStringList &fila : it.value()) {
            // Both copies keep the same number of rows and cells, blank ones included, because the
            // lambdas find cells by position and use one index for both lists.
            QStringList l, c;
            for (const QString &celda : fila) {
                c << celda.trimmed();
                l << platform::text::EscapaXML(celda.trimmed());
            }
            limpias << l;
            crudas << c;
        }
    }
    return Addenda{cliente.palabra, cliente.lineas(d)};
}

// The capture is taken by value, so replacing its grids does not touch the caller's copy.
platform::Result<Addenda> armaAddenda(platform::db::Db &db, const Cliente &cliente, Captura captura,
                                      const DocumentoEncontrado &documento)
{
    // Rows are read again only for customers that define relee and only when the document was
    // found; otherwise the captured grids are used as they came.
    if (cliente.relee && documento.encontrado()) {
        auto rejillas = cliente.relee(db, documento);
        // A failed read ends here with its error, so no addenda is built from old rows.
        if (!rejillas)
            return rejillas.error();
        // A grid read again replaces the captured one with the same key, and the others stay.
        for (auto it = rejillas->cbegin(); it != rejillas->cend(); ++it)
            captura.rejillas.insert(it.key(), it.value());
    }
    return armaAddenda(cliente, captura, documento);
}

} // namespace addenda
