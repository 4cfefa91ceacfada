/*
 * Translates a schema finding into a Spanish sentence that names the field by its label and the
 * part of the form it sits in. A fixed table maps element, optional parent element and attribute
 * to those words; one function searches it from top to bottom and fills in the sentence for a
 * missing or a refused value. Whatever the table lacks yields no message, so a field newly added
 * to a form needs its entry here.
 */
#include "capture/CampoEsquema.h"

#include <QLatin1String>

namespace capture {

namespace {

struct Campo {
    const char *atributo;
    const char *etiqueta; // as the form labels it
};

// Each element the forms fill; `padre` tells apart the addresses of foreign trade.
struct Lugar {
    const char *elemento;
    // When set, the entry applies only under this parent element.
    const char *padre; // nullptr: any
    // Ends the phrase after the field's label and so carries its own preposition, as in "Falta el
    // campo "RFC" del Receptor."
    const char *donde;
    // The arrays behind these lists live as long as kLugares because the table is initialized as a
    // plain aggregate. A constructor taking the list would lose that and leave it dangling.
    std::initializer_list<Campo> campos;
};

// The address element appears three times, told apart by parent, and the labels differ: "Calle"
// reads "Dirección" for the receiver but "Calle" for the issuer and the addressee. There is no
// address entry without a parent, so an address under cce20:Propietario finds no match. The
// receiver's entry is also shorter: a fault in its NumeroExterior gets no message.
const Lugar kLugares[] = {
    {"cfdi:Comprobante",
     nullptr,
     "de los Datos Fiscales",
     {{"Serie", "Serie"},
      {"LugarExpedicion", "Lugar de Expedición"},
      {"Moneda", "Tipo de Moneda"},
      {"TipoCambio", "Tipo de Cambio"},
      {"FormaPago", "Forma Pago"},
      {"MetodoPago", "Metodo de Pago"},
      {"TipoDeComprobante", "Tipo Comprobante"},
      {"Exportacion", "Exportación"}}},
    {"cfdi:InformacionGlobal",
     nullptr,
     "de los Datos Fiscales",
     {{"Periodicidad", "Periodicidad"}, {"Meses", "Meses"}, {"Año", "Año"}}},
    {"cfdi:CfdiRelacionados", nullptr, "de los Documentos Relacionados", {{"TipoRelacion", "Tipo Relación"}}},
    {"cfdi:CfdiRelacionado", nullptr, "de los Documentos Relacionados", {{"UUID", "UUID"}}},
    {"cfdi:Receptor",
     nullptr,
     "del Receptor",
     {{"Rfc", "RFC"},
      {"Nombre", "Nombre"},
      {"DomicilioFiscalReceptor", "Código Postal"},
      {"ResidenciaFiscal", "Residencia Fiscal"},
      {"NumRegIdTrib", "Núm. Reg. Id. Trib."},
      {"RegimenFiscalReceptor", "Rég Fiscal Receptor"},
      {"UsoCFDI", "Uso CFDI"}}},
    {"cfdi:Concepto",
     nullptr,
     "de una partida (Detalle Articulos)",
     {{"NoIdentificacion", "Artículo"},
      {"ClaveProdServ", "ClaveProdServ"},
      {"ClaveUnidad", "ClaveUnidad"},
      {"Unidad", "Unidad"},
      {"Descripcion", "Descripción"},
      {"Cantidad", "Cantidad"},
      {"ValorUnitario", "Precio"},
      {"Descuento", "Descuento"},
      {"ObjetoImp", "Objeto de Imp."}}},
    {"cfdi:CuentaPredial", nullptr, "de una partida (Detalle Articulos)", {{"Numero", "Cuenta Predial"}}},
    {"cfdi:InformacionAduanera",
     nullptr,
     "de una partida (Detalle Articulos)",
     {{"NumeroPedimento", "Número de Pedimento"}}},
    {"cce20:ComercioExterior",
     nullptr,
     "de la Operación (Comercio Exterior)",
     {{"MotivoTraslado", "Motivo de Traslado"},
      {"ClaveDePedimento", "Clave de Pedimento"},
      {"CertificadoOrigen", "Certificado de Origen"},
      {"NumCertificadoOrigen", "Núm. Certificado de Origen"},
      {"NumeroExportadorConfiable", "Núm. Exportador Confiable"},
      {"Incoterm", "Incoterm"},
      {"Observaciones", "Observaciones"},
      {"TipoCambioUSD", "Tipo de Cambio USD"},
      {"TotalUSD", "Total USD"}}},
    {"cce20:Emisor", nullptr, "del Emisor (Comercio Exterior)", {{"Curp", "CURP"}}},
    {"cce20:Domicilio",
     "cce20:Emisor",
     "del Emisor (Comercio Exterior)",
     {{"Calle", "Calle"},
      {"NumeroExterior", "Núm. Exterior"},
      {"NumeroInterior", "Núm. Interior"},
      {"Colonia", "Colonia"},
      {"Localidad", "Localidad"},
      {"Referencia", "Referencia"},
      {"Municipio", "Municipio"},
      {"Estado", "Estado"},
      {"Pais", "País"},
      {"CodigoPostal", "Código Postal"}}},
    // The receiver's address of the complement is the capture's own customer data.
    {"cce20:Domicilio",
     "cce20:Receptor",
     "de los Datos del Cliente",
     {{"Calle", "Dirección"},
      {"Colonia", "Colonia"},
      {"Localidad", "Ciudad"},
      {"Municipio", "Delegación"},
      {"Estado", "Estado"},
      {"Pais", "País"},
      {"CodigoPostal", "Código Postal"}}},
    {"cce20:Propietario",
     nullptr,
     "del Propietario (Comercio Exterior)",
     {{"NumRegIdTrib", "Núm. Reg. Id. Trib."}, {"ResidenciaFiscal", "Residencia Fiscal"}}},
    {"cce20:Destinatario",
     nullptr,
     "del Destinatario (Comercio Exterior)",
     {{"NumRegIdTrib", "Núm. Reg. Id. Trib."}, {"Nombre", "Nombre"}}},
    {"cce20:Domicilio",
     "cce20:Destinatario",
     "del Destinatario (Comercio Exterior)",
     {{"Calle", "Calle"},
      {"NumeroExterior", "Núm. Exterior"},
      {"NumeroInterior", "Núm. Interior"},
      {"Colonia", "Colonia"},
      {"Localidad", "Localidad"},
      {"Referencia", "Referencia"},
      {"Municipio", "Municipio"},
      {"Estado", "Estado"},
      {"Pais", "País"},
      {"CodigoPostal", "Código Postal"}}},
    {"cce20:Mercancia",
     nullptr,
     "de las Mercancías (Comercio Exterior)",
     {{"NoIdentificacion", "No. Identificación"},
      {"FraccionArancelaria", "Fracción Arancelaria"},
      {"CantidadAduana", "Cantidad Aduana"},
      {"UnidadAduana", "Unidad Aduana"},
      {"ValorUnitarioAduana", "Valor Unitario Aduana"},
      {"ValorDolares", "Valor Dólares"}}},
    {"cce20:DescripcionesEspecificas",
     nullptr,
     "de las Descripciones Específicas (Comercio Exterior)",
     {{"Marca", "Marca"},
      {"Modelo", "Modelo"},
      {"SubModelo", "SubModelo"},
      {"NumeroSerie", "Número de Serie"}}},
};

} // namespace

std::optional<QString> MensajeCampoFormulario(const platform::xml::SchemaFinding &h)
{
    using Fault = platform::xml::SchemaFinding::Fault;
    // Only a wrong value or a missing attribute can be blamed on one field; other faults, and
    // findings that name no attribute, are left to the caller.
    if (h.attribute.isEmpty() || (h.fault != Fault::Value && h.fault != Fault::Missing))
        return std::nullopt;
    for (const Lugar &l : kLugares) {
        // A matching element whose attribute is not listed does not end the search; the later
        // entries are still tried.
        if (h.element != QLatin1String(l.elemento) || (l.padre && h.parent != QLatin1String(l.padre)))
            continue;
        for (const Campo &c : l.campos) {
            // Attribute names are decoded as UTF-8 because "Año" is among them; read as Latin-1,
            // its ñ would become two characters and never match. The element names are plain
            // ASCII, so Latin-1 is enough for them.
            if (h.attribute != QString::fromUtf8(c.atributo))
                continue;
            const QString campo = QString::fromUtf8(c.etiqueta);
            const QString donde = QString::fromUtf8(l.donde);
            // A missing attribute has no value to quote, so this sentence names just the field and
            // its place.
            if (h.fault == Fault::Missing)
                return QStringLiteral("Falta el campo \"%1\" %2.").arg(campo, donde);
            // All four texts go in through a single arg() call, which does not look for markers in
            // the inserted text. With chained calls, a typed value such as "%4" would itself be
            // replaced by the reason.
            return QStringLiteral("El campo \"%1\" %2 no es válido: el valor \"%3\" %4.")
                .arg(campo, donde, h.value, h.reason);
        }
    }
    return std::nullopt;
}

} // namespace capture
