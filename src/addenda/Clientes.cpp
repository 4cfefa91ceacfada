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
    c.lineas = [](const Valores &v) {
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

} // namespace

const QList<Cliente> &clientes()
{
    static const QList<Cliente> todos{gamesa()};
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

Addenda armaAddenda(const Cliente &cliente, const Valores &valores)
{
    Valores limpios;
    for (const Campo &campo : cliente.campos)
        limpios.insert(campo.clave, shell::EscapaXML(valores.value(campo.clave).trimmed()));
    return Addenda{cliente.palabra, cliente.lineas(limpios)};
}

} // namespace addenda
