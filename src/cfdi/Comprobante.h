#pragma once

#include "platform/text/Decimal.h"
#include "platform/xml/XmlWriter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace cfdi {

// A CFDI 4.0 document with its values settled once: every text is the value as it goes into the
// file (codes resolved against the catalogs, cleaned, trimmed), every amount an exact Decimal
// that the writers format with the rule of its attribute. An optional member that is empty is
// an attribute or node that is not written. The original string and the XML are both written
// from this one value, so they cannot disagree.

using platform::Decimal;
using OptText = std::optional<QString>;
using OptDecimal = std::optional<Decimal>;

struct InformacionGlobal {
    QString periodicidad;
    QString meses;
    QString anio; // attribute Año
};

struct CfdiRelacionados {
    QString tipoRelacion;
    QStringList uuids;
};

struct Emisor {
    QString rfc;
    QString nombre;
    QString regimenFiscal;
    OptText facAtrAdquirente;
};

struct Receptor {
    QString rfc;
    QString nombre;
    QString domicilioFiscalReceptor;
    OptText residenciaFiscal;
    OptText numRegIdTrib;
    QString regimenFiscalReceptor;
    QString usoCFDI;
};

// A line's transferred tax; an exempt one carries neither rate nor amount.
struct Traslado {
    Decimal base;
    QString impuesto; // the three-digit code
    QString tipoFactor;
    OptDecimal tasaOCuota;
    OptDecimal importe;
};

struct Retencion {
    Decimal base;
    QString impuesto;
    QString tipoFactor;
    Decimal tasaOCuota;
    Decimal importe;
};

// Education complement of a line (iedu:instEducativas), values as stored.
struct InstEducativas {
    QString version;
    QString nombreAlumno;
    QString curp;
    QString nivelEducativo;
    QString autRVOE;
    OptText rfcPago;
};

struct Concepto {
    QString claveProdServ;
    OptText noIdentificacion;
    Decimal cantidad;
    QString claveUnidad;
    OptText unidad;
    QString descripcion;
    Decimal valorUnitario;
    Decimal importe;
    OptDecimal descuento;
    QString objetoImp;
    QList<Traslado> traslados;
    QList<Retencion> retenciones;
    QStringList numerosPedimento; // InformacionAduanera, as stored (the blanks between groups kept)
    OptText cuentaPredial;
    std::optional<InstEducativas> iedu; // ComplementoConcepto
};

// Document tax summary: groups by tax (retentions) and by tax, factor and rate (transfers).
struct RetencionResumen {
    QString impuesto;
    Decimal importe;
};

struct TrasladoResumen {
    Decimal base;
    QString impuesto;
    QString tipoFactor;
    OptDecimal tasaOCuota;
    OptDecimal importe;
};

struct Impuestos {
    QList<RetencionResumen> retenciones;
    OptDecimal totalImpuestosRetenidos;
    QList<TrasladoResumen> traslados;
    OptDecimal totalImpuestosTrasladados;
    bool vacio() const
    {
        return retenciones.isEmpty() && traslados.isEmpty() && !totalImpuestosRetenidos &&
               !totalImpuestosTrasladados;
    }
};

// Local taxes complement (implocal:ImpuestosLocales 1.0).
struct ImpuestoLocal {
    QString descripcion;
    Decimal tasa;
    Decimal importe;
};

struct ImpuestosLocales {
    QString version;
    Decimal totalRetenciones;
    Decimal totalTraslados;
    QList<ImpuestoLocal> retenciones;
    QList<ImpuestoLocal> traslados;
};

// Electoral complement (ine:INE 1.1).
struct EntidadIne {
    QString claveEntidad;
    OptText ambito;
    OptText idContabilidad; // one ine:Contabilidad
};

struct Ine {
    QString version;
    QString tipoProceso;
    OptText tipoComite;
    OptText idContabilidad;
    QList<EntidadIne> entidades;
};

// Foreign-trade complement: version 2.0 (cce20) in CFDI 4.0 documents, 1.1 (cce11) in CFDI 3.3.
namespace cce {
inline const QString kVersion11 = QStringLiteral("1.1");
inline const QString kVersion20 = QStringLiteral("2.0");
} // namespace cce

struct DomicilioCce {
    QString calle;
    OptText numeroExterior;
    OptText numeroInterior;
    OptText colonia;
    OptText localidad;
    OptText referencia;
    OptText municipio;
    QString estado;
    QString pais;
    QString codigoPostal;
};

struct DescripcionEspecifica {
    QString marca;
    OptText modelo;
    OptText subModelo;
    OptText numeroSerie;
};

struct MercanciaCce {
    QString noIdentificacion;
    OptText fraccionArancelaria;
    OptText cantidadAduana;
    OptText unidadAduana;
    QString valorUnitarioAduana; // already in its written form ("0.00" for unit 99)
    Decimal valorDolares;
    QList<DescripcionEspecifica> descripciones;
};

struct ComercioExterior {
    QString version; // cce::kVersion11 or cce::kVersion20: it chooses the namespace and the attributes
    OptText motivoTraslado;
    QString tipoOperacion; // 1.1 only
    OptText claveDePedimento;
    OptText certificadoOrigen;
    OptText numCertificadoOrigen;
    OptText numeroExportadorConfiable;
    OptText incoterm;
    OptText subdivision; // 1.1 only
    OptText observaciones;
    OptDecimal tipoCambioUSD;
    OptDecimal totalUSD;
    OptText curpEmisor;
    DomicilioCce domicilioEmisor;
    struct Propietario {
        QString numRegIdTrib;
        QString residenciaFiscal;
    };
    std::optional<Propietario> propietario;
    std::optional<DomicilioCce> receptor; // Receptor and its address
    struct Destinatario {
        OptText numRegIdTrib;
        OptText nombre;
        DomicilioCce domicilio;
    };
    std::optional<Destinatario> destinatario;
    std::optional<QList<MercanciaCce>> mercancias; // absent for the 1.1 operation type "A"

    bool version20() const { return version == cce::kVersion20; }
};

// Notaries complement (notariospublicos:NotariosPublicos 1.0).
struct InmuebleNotario {
    QString tipoInmueble;
    QString calle;
    OptText noExterior;
    OptText noInterior;
    OptText colonia;
    OptText localidad;
    OptText referencia;
    QString municipio;
    QString estado;
    QString pais;
    QString codigoPostal;
};

struct PersonaNotario {
    QString nombre;
    OptText apellidoPaterno;
    OptText apellidoMaterno;
    QString rfc;
    OptText curp;
    Decimal porcentaje; // written only for co-owners
};

// Sellers or buyers: one person, or a list of co-owners with their shares.
struct PartesNotario {
    bool copropiedad = false; // CoproSocConyugalE "Si"
    QList<PersonaNotario> personas;
};

struct NotariosPublicos {
    QString version;
    QList<InmuebleNotario> inmuebles;
    QString numInstrumentoNotarial;
    QString fechaInstNotarial; // yyyy-MM-dd
    Decimal montoOperacion;
    Decimal subtotal;
    Decimal iva;
    QString curpNotario;
    QString numNotaria;
    QString entidadFederativa;
    OptText adscripcion;
    std::optional<PartesNotario> enajenantes;
    std::optional<PartesNotario> adquirientes;
};

// Partial construction services complement (servicioparcial:parcialesconstruccion 1.0).
struct ServicioParcialConstruccion {
    QString version;
    QString numPerLicoAut;
    QString calle;
    OptText noExterior;
    OptText noInterior;
    OptText colonia;
    OptText localidad;
    OptText referencia;
    QString municipio;
    QString estado;
    QString codigoPostal;
};

struct Comprobante {
    // Comprobante attributes
    QString version = QStringLiteral("4.0");
    OptText serie;
    QString folio;
    QString fecha; // yyyy-MM-ddThh:mm:ss
    QString sello; // XML only
    OptText formaPago;
    QString noCertificado;
    QString certificado; // XML only: the certificate in Base64
    OptText condicionesDePago;
    Decimal subTotal;
    OptDecimal descuento;
    QString moneda;
    OptDecimal tipoCambio;
    Decimal total;
    QString tipoDeComprobante;
    QString exportacion;
    OptText metodoPago;
    QString lugarExpedicion;
    OptText confirmacion;
    // The amount mask of the currency ("#################0.00" for two decimals).
    QString mascaraImporte;

    std::optional<InformacionGlobal> informacionGlobal;
    QList<CfdiRelacionados> relacionados;
    Emisor emisor;
    Receptor receptor;
    QList<Concepto> conceptos;
    Impuestos impuestos;

    // Complements, written in this order inside one cfdi:Complemento.
    std::optional<ImpuestosLocales> impuestosLocales;
    std::optional<Ine> ine;
    std::optional<ComercioExterior> comercioExterior;
    std::optional<NotariosPublicos> notariosPublicos;
    std::optional<ServicioParcialConstruccion> servicioParcial;
    // The Liverpool detallista fragment as stored, parsed (so it is known to be well-formed);
    // carried inside cfdi:Complemento as it is.
    std::optional<platform::xml::Element> detallista;

    // The root declares the Carta Porte 2.0 namespace (a document captured with that complement
    // and without local taxes); no Carta Porte element is written.
    bool declaraCartaPorte20 = false;
};

} // namespace cfdi
