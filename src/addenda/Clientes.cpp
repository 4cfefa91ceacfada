#include "addenda/Clientes.h"

#include "shell/Base64.h"

namespace addenda {

namespace {

QString s(const char *texto)
{
    return QString::fromUtf8(texto);
}

QString elemento(const char *nombre, const QString &valor)
{
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(nombre), valor);
}

Cliente gamesa()
{
    Cliente c;
    c.forma = s("frmAddendaGamesa");
    c.titulo = s("Addenda Gamesa");
    c.palabra = s("GAMESA");
    c.marco = s("Datos Addenda Gamesa");
    c.exito = s("Información de Addenda Gamesa Almacenada.");
    c.folioMaximo = 32767;
    c.campos = {
        {s("txtVersion"), s("Versión:"), s("1.0"), s("La \"Versión\" es requerida"), {}},
        {s("txtTipoDocumento"), s("Tipo Documento:"), s("1"), s("El \"Tipo de Documento\" es requerido"),
         s("Dato fijo, debe ser el valor: 1")},
        {s("txtOrdenCompra"), s("Orden de Compra:"), {}, s("La \"Orden de Compra\" es requerida"), {}},
        {s("txtNotaDeEntrega"), s("Nota de Entrega:"), {}, s("La \"Nota de Entrega\" es requerida"), {}}};
    c.lineas = [](const Valores &v, const Valores &) {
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

Cliente femsa()
{
    using T = Campo::Tipo;
    Cliente c;
    c.forma = s("frmAddendaFemsa");
    c.titulo = s("Addenda Femsa");
    c.palabra = s("FEMSA");
    c.marco = s("Datos Addenda Femsa");
    c.exito = s("Información de Addenda Femsa Almacenada.");
    c.folioMaximo = 32767;
    const QString retencion =
        s("Valor de acuerdo al tipo de Retencion. Ejemplo: Fletes, Honorarios, Arrendamientos, "
          "etc. Favor de solicitar a Mesa de Apoyo");
    const QStringList retenciones{s("Fletes"), s("Honorarios"), s("Arrendamientos")};
    const QString periodo =
        s("Fecha proporcionada por Abastecimientos(Contacto que solicite el corte/Factura).");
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
    c.lineas = [](const Valores &v, const Valores &crudos) {
        auto x = [&v](const char *clave) -> QString { return v.value(s(clave)); };
        // The class is its entry's first character, escaped on its own.
        const QString clase = crudos.value(s("CmbClaseDeDocumento")).left(1);
        const QString separador = x("ChkConsignacion").isEmpty() ? QString() : s("/");
        auto fecha = [&](const char *dia, const char *mes, const char *ano) -> QString {
            return x(dia) + separador + x(mes) + separador + x(ano);
        };
        return QStringList{
            s("<Documento>"),
            s("<FacturaFemsa>"),
            elemento("noVersAdd", x("TxtVersionAddenda")),
            elemento("claseDoc", shell::EscapaXML(clase)),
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
    bool ok = false;
    const double v = texto.toDouble(&ok);
    if (!ok)
        return texto;
    QString r = QString::number(v, 'f', 6);
    while (r.endsWith(QLatin1Char('0')) && r.size() - r.indexOf(QLatin1Char('.')) > 5)
        r.chop(1);
    return r;
}

Cliente sanmina()
{
    Cliente c;
    c.forma = s("frmAddendaSanmina");
    c.titulo = s("Addenda Sanmina");
    c.palabra = s("SANMINA");
    c.marco = s("Datos Addenda Sanmina");
    c.exito = s("Información de Addenda Sanmina.");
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
    c.completa = LeeDatosSanmina;
    c.lineas = [](const Valores &v, const Valores &crudos) {
        const QString ns = s("http://www.sanmina.com/partners-access");
        return QStringList{
            QStringLiteral(
                "<SANMINA:AP xsi:schemaLocation=\"%1 %1/addenda-sanmina.xsd\" xmlns:SANMINA=\"%1\" "
                "InternalInvoiceNumber=\"%2%3\" ExchangeRate=\"%4\" Currency=\"%5\" CustomerCode=\"%6\" "
                "LegalEntityName=\"%7\" email=\"%8\" PONumber=\"%9\"/>")
                .arg(ns, v.value(s("SerieDocumento")), v.value(s("FolioDocumento")),
                     shell::EscapaXML(tipoDeCambio(crudos.value(s("txtTipoCambio")))),
                     v.value(s("txtTipoMoneda")), v.value(s("txtNoCliente")), v.value(s("txtNomEnLegal")),
                     v.value(s("txtMail")), v.value(s("txtPoNumber")))};
    };
    return c;
}

} // namespace

const QList<Cliente> &clientes()
{
    static const QList<Cliente> todos{femsa(), gamesa(), sanmina()};
    return todos;
}

const Cliente *clientePorPalabra(const QString &palabra)
{
    for (const Cliente &c : clientes())
        if (c.palabra == palabra)
            return &c;
    return nullptr;
}

QString validaCampos(const Cliente &cliente, const Valores &valores)
{
    for (const Campo &campo : cliente.campos)
        if (!campo.requerido.isEmpty() && valores.value(campo.clave).isEmpty())
            return campo.requerido;
    return {};
}

Addenda armaAddenda(const Cliente &cliente, const Valores &valores, const DocumentoEncontrado &documento)
{
    Valores limpios{{s("SerieDocumento"), shell::EscapaXML(documento.serie)},
                    {s("FolioDocumento"), QString::number(documento.folio)}};
    Valores crudos;
    for (const Campo &campo : cliente.campos) {
        const QString v = valores.value(campo.clave).trimmed();
        crudos.insert(campo.clave, v);
        limpios.insert(campo.clave, shell::EscapaXML(v));
    }
    return Addenda{cliente.palabra, cliente.lineas(limpios, crudos)};
}

} // namespace addenda
